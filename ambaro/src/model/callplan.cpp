// SPDX-License-Identifier: Apache-2.0
#include "model/callplan.h"

#include "audio/sound.h"
#include "model/bsignal.h"

#include "e1/signalling/mfsignal.h"
#include "e1/writer/registerexchanges.h"

namespace ambaro {

namespace {
class Planner
{
public:
    Planner(const e1::LineCodes &codes, Random &random) : codes_(codes), random_(random) {}

    void add(CallStep::Kind kind, CallStep::Side side = CallStep::Side::Forward, int value = 0)
    {
        steps_.push_back(CallStep{t_, kind, side, value});
    }
    void sound(SoundPhase phase) { add(CallStep::Kind::Sound, {}, static_cast<int>(phase)); }
    void line(CallStep::Side side, int value) { add(CallStep::Kind::Line, side, value); }
    void wait(double seconds) { t_ += seconds; }
    void waitBetween(double low, double high) { t_ += random_.uniform(low, high); }

    // The line codes of the call's variant.
    const e1::LineCodes &codes() const { return codes_; }

    // One compelled cycle: the forward signal, and the backward answer once
    // the forward one is recognised; a cycle takes 70 to 150 ms. Digits are
    // reported as their characters.
    void cycle(e1::RegisterExchange exchange)
    {
        const double length = random_.uniform(0.070, 0.150);
        add(CallStep::Kind::Digit, CallStep::Side::Forward, e1::mfCharacter(exchange.forward));
        const double start = t_;
        t_ += length * random_.uniform(0.45, 0.6);
        add(CallStep::Kind::Digit, CallStep::Side::Backward, e1::mfCharacter(exchange.backward));
        t_ = start + length;
    }

    // Clear-forward, then the backward side's release guard frees the line.
    void clearForward() { line(CallStep::Side::Forward, codes_.idle); }
    void release()
    {
        waitBetween(0.1, 0.3);
        line(CallStep::Side::Backward, codes_.idle);
        add(CallStep::Kind::End);
    }

    std::vector<CallStep> steps() { return std::move(steps_); }

private:
    const e1::LineCodes &codes_;
    Random &random_;
    std::vector<CallStep> steps_;
    double t_ = 0;
};

} // namespace

std::string digitsOf(const std::string &text)
{
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    return digits;
}

e1::CallPlan capturePlanOf(const CallSpec &call, const e1::R2Variant &variant)
{
    e1::CallPlan plan;
    plan.direction = call.incoming ? calls::Direction::Incoming : calls::Direction::Outgoing;
    plan.callingNumber = digitsOf(call.callingNumber);
    plan.dialledNumber = digitsOf(call.dialledNumber);
    plan.callingNumberFirst = variant.callingNumberAfterFirstDigit;
    plan.category = variant.signalFor(e1::GroupII::Subscriber).value();
    plan.bSignal = bSignalFor(variant, call.result);
    plan.answered = e1::isFree(variant.meaningB(plan.bSignal)) && call.answered;
    plan.ringSeconds = call.ringSeconds;
    plan.holdSeconds = call.holdSeconds;
    // The called party that comes back: clear-back and answer again, then
    // the caller clears; one that does not: the called party clears.
    plan.doubleAnswer = call.calledHangsUp && call.calledComesBack;
    plan.clears =
        call.calledHangsUp && !call.calledComesBack ? calls::Party::Called : calls::Party::Caller;
    return plan;
}

std::vector<CallStep> planCall(const CallSpec &call, const e1::R2Variant &variant, Random &random)
{
    using Side = CallStep::Side;
    using Kind = CallStep::Kind;
    const e1::CallPlan captured = capturePlanOf(call, variant);
    const e1::GroupB result = variant.meaningB(captured.bSignal);
    Planner plan(variant.lineCodes, random);
    plan.line(Side::Forward, plan.codes().seizure);
    plan.waitBetween(0.05, 0.12);
    plan.line(Side::Backward, plan.codes().seizureAcknowledged);
    plan.waitBetween(0.1, 0.25);
    for (const e1::RegisterExchange exchange : e1::registerExchanges(captured, variant))
        plan.cycle(exchange);
    plan.waitBetween(0.05, 0.15);
    plan.add(Kind::CallerId);
    plan.wait(0.01);
    plan.add(Kind::Status, {}, static_cast<int>(result));

    if (!captured.answered) {
        plan.sound(e1::isFree(result) ? SoundPhase::Ringback : SoundPhase::Busy);
        plan.wait(call.ringSeconds);
        plan.clearForward();
        plan.sound(SoundPhase::Idle);
        plan.release();
        return plan.steps();
    }

    plan.sound(SoundPhase::Ringback);
    plan.wait(call.ringSeconds);
    plan.line(Side::Backward, plan.codes().answer);
    plan.add(Kind::Status, {}, e1::status::Answer);
    plan.sound(SoundPhase::Talk);
    plan.wait(call.holdSeconds);
    if (call.calledHangsUp) {
        plan.line(Side::Backward, plan.codes().clearBack);
        plan.add(Kind::Status, {}, e1::status::ClearBack);
        plan.sound(SoundPhase::Idle);
        plan.waitBetween(1.0, 3.0);
        if (call.calledComesBack) {
            plan.line(Side::Backward, plan.codes().answer);
            plan.add(Kind::Status, {}, e1::status::ReAnswer);
            plan.sound(SoundPhase::Talk);
            plan.waitBetween(3.0, 15.0);
        }
    }
    plan.clearForward();
    plan.add(Kind::Status, {}, e1::status::AnsweredCallEnded);
    plan.sound(SoundPhase::Idle);
    plan.release();
    return plan.steps();
}

} // namespace ambaro
