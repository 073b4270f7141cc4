#include "model/callplan.h"

#include "audio/sound.h"
#include "e1/signalling/mfsignal.h"

namespace ambaro {

namespace {
// MF register signals as the boards report them: their characters, '1' to
// '9', '0' for 10, 'B' to 'F' for 11 to 15.
constexpr int kNextDigit = e1::mfCharacter(e1::mf::NextDigit);
constexpr int kSwitchToGroupB = e1::mfCharacter(e1::mf::ChangeToGroupB);
constexpr int kSendCalling = e1::mfCharacter(e1::mf::CategoryThenCallingDigit);
constexpr int kEndOfCalling = e1::mfCharacter(e1::mf::EndOfCallingNumber);
constexpr int kOrdinarySubscriber = e1::mfCharacter(e1::mf::OrdinarySubscriber);

int bSignal(int result)
{
    return '0' + result;
}

std::string digitsOf(const std::string &text)
{
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    return digits;
}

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
    const std::string dialled = digitsOf(call.e1Number);
    const std::string calling = digitsOf(call.callerId);
    std::size_t next = 0;
    // The backward side asks for the category and calling number after the
    // first digit, and for the remaining digits after the calling number.
    if (!dialled.empty())
        plan.cycle(dialled[next++], kSendCalling);
    plan.cycle(kOrdinarySubscriber, kSendCalling);
    for (const char digit : calling)
        plan.cycle(digit, kSendCalling);
    plan.cycle(kEndOfCalling, next < dialled.size() ? kNextDigit : kSwitchToGroupB);
    while (next < dialled.size()) {
        const char digit = dialled[next++];
        plan.cycle(digit, next < dialled.size() ? kNextDigit : kSwitchToGroupB);
    }
    plan.cycle(kOrdinarySubscriber, bSignal(call.result));
}
} // namespace

bool isFreeResult(int result)
{
    return result == 1 || result == 5 || result == 6;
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
    plan.add(Kind::Status, {}, call.result);

    if (!isFreeResult(call.result) || !call.answered) {
        plan.sound(isFreeResult(call.result) ? SoundPhase::Ringback : SoundPhase::Busy);
        plan.wait(call.ringSeconds);
        plan.clearForward();
        plan.sound(SoundPhase::Idle);
        plan.release();
        return plan.steps();
    }

    plan.sound(SoundPhase::Ringback);
    plan.wait(call.ringSeconds);
    plan.line(Side::Backward, abcd::Answered);
    plan.add(Kind::Status, {}, status::LineReady);
    plan.sound(SoundPhase::Talk);
    plan.wait(call.holdSeconds);
    if (call.calledHangsUp) {
        plan.line(Side::Backward, abcd::Acknowledged); // clear-back
        plan.add(Kind::Status, {}, status::CalledHungUp);
        plan.sound(SoundPhase::Idle);
        plan.waitBetween(1.0, 3.0);
        if (call.calledComesBack) {
            plan.line(Side::Backward, abcd::Answered);
            plan.add(Kind::Status, {}, status::CalledCameBack);
            plan.sound(SoundPhase::Talk);
            plan.waitBetween(3.0, 15.0);
        }
    }
    plan.clearForward();
    plan.add(Kind::Status, {}, status::LineOff);
    plan.sound(SoundPhase::Idle);
    plan.release();
    return plan.steps();
}

} // namespace ambaro
