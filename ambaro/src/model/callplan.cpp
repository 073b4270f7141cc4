// SPDX-License-Identifier: Apache-2.0
#include "model/callplan.h"

#include "audio/sound.h"
#include "e1/signalling/mfsignal.h"

#include <algorithm>

namespace ambaro {

namespace {
// MF register signals as the boards report them: their characters, '1' to
// '9', '0' for 10, 'B' to 'F' for 11 to 15.
template <typename Meaning> constexpr int signalOf(Meaning meaning)
{
    return e1::mfCharacter(kVariant.signalFor(meaning).value());
}
constexpr int kNextDigit = signalOf(e1::GroupA::NextDialledDigit);
constexpr int kAddressComplete = signalOf(e1::GroupA::AddressComplete);
constexpr int kSendCalling = signalOf(e1::GroupA::CategoryThenCallingDigit);
constexpr int kEndOfCalling = signalOf(e1::GroupI::EndOfCallingNumber);
constexpr int kOrdinarySubscriber = signalOf(e1::GroupII::Subscriber);

class Planner
{
public:
    Planner(Random &random) : random_(random) {}

    void add(CallStep::Kind kind, CallStep::Side side = CallStep::Side::Forward, int value = 0)
    {
        steps_.push_back(CallStep{t_, kind, side, value});
    }
    void sound(SoundPhase phase) { add(CallStep::Kind::Sound, {}, static_cast<int>(phase)); }
    void line(CallStep::Side side, int value) { add(CallStep::Kind::Line, side, value); }
    void wait(double seconds) { t_ += seconds; }
    void waitBetween(double low, double high) { t_ += random_.uniform(low, high); }

    // One compelled cycle: the forward signal, and the backward answer once
    // the forward one is recognised; a cycle takes 70 to 150 ms.
    void cycle(int forward, int backward)
    {
        const double length = random_.uniform(0.070, 0.150);
        add(CallStep::Kind::Digit, CallStep::Side::Forward, forward);
        const double start = t_;
        t_ += length * random_.uniform(0.45, 0.6);
        add(CallStep::Kind::Digit, CallStep::Side::Backward, backward);
        t_ = start + length;
    }

    // Clear-forward, then the backward side's release guard frees the line.
    void clearForward() { line(CallStep::Side::Forward, abcd::Idle); }
    void release()
    {
        waitBetween(0.1, 0.3);
        line(CallStep::Side::Backward, abcd::Idle);
        add(CallStep::Kind::End);
    }

    std::vector<CallStep> steps() { return std::move(steps_); }

private:
    Random &random_;
    std::vector<CallStep> steps_;
    double t_ = 0;
};

void registerPhase(Planner &plan, const CallSpec &call)
{
    const std::string dialled = digitsOf(call.dialledNumber);
    const std::string calling = digitsOf(call.callingNumber);
    // The backward side asks for the category and calling number after the
    // first digit (or the last, as the variant has it), and for the remaining
    // digits after the calling number.
    const std::size_t before =
        std::min(kVariant.callingNumberAfterFirstDigit ? 1 : dialled.size(), dialled.size());
    std::size_t next = 0;
    while (next < before) {
        const char digit = dialled[next++];
        plan.cycle(digit, next == before ? kSendCalling : kNextDigit);
    }
    plan.cycle(kOrdinarySubscriber, kSendCalling);
    for (const char digit : calling)
        plan.cycle(digit, kSendCalling);
    plan.cycle(kEndOfCalling, next < dialled.size() ? kNextDigit : kAddressComplete);
    while (next < dialled.size()) {
        const char digit = dialled[next++];
        plan.cycle(digit, next < dialled.size() ? kNextDigit : kAddressComplete);
    }
    plan.cycle(kOrdinarySubscriber, e1::mfCharacter(call.bSignal));
}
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

bool isFreeLine(int bSignal)
{
    return e1::isFree(kVariant.meaningB(bSignal));
}

std::vector<CallStep> planCall(const CallSpec &call, Random &random)
{
    using Side = CallStep::Side;
    using Kind = CallStep::Kind;
    Planner plan(random);
    plan.line(Side::Forward, abcd::Seized);
    plan.waitBetween(0.05, 0.12);
    plan.line(Side::Backward, abcd::Acknowledged);
    plan.waitBetween(0.1, 0.25);
    registerPhase(plan, call);
    plan.waitBetween(0.05, 0.15);
    plan.add(Kind::CallerId);
    plan.wait(0.01);
    plan.add(Kind::Status, {}, static_cast<int>(kVariant.meaningB(call.bSignal)));

    if (!isFreeLine(call.bSignal) || !call.answered) {
        plan.sound(isFreeLine(call.bSignal) ? SoundPhase::Ringback : SoundPhase::Busy);
        plan.wait(call.ringSeconds);
        plan.clearForward();
        plan.sound(SoundPhase::Idle);
        plan.release();
        return plan.steps();
    }

    plan.sound(SoundPhase::Ringback);
    plan.wait(call.ringSeconds);
    plan.line(Side::Backward, abcd::Answered);
    plan.add(Kind::Status, {}, e1::status::Answer);
    plan.sound(SoundPhase::Talk);
    plan.wait(call.holdSeconds);
    if (call.calledHangsUp) {
        plan.line(Side::Backward, abcd::Acknowledged); // clear-back
        plan.add(Kind::Status, {}, e1::status::ClearBack);
        plan.sound(SoundPhase::Idle);
        plan.waitBetween(1.0, 3.0);
        if (call.calledComesBack) {
            plan.line(Side::Backward, abcd::Answered);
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
