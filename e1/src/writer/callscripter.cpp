// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/callscripter.h"

#include "e1/signalling/mfsignal.h"
#include "e1/writer/frametime.h"
#include "e1/writer/mftonesource.h"

#include <stdexcept>

namespace e1 {

namespace {
int digitSignal(char digit)
{
    const auto value = mfSignal(digit);
    if (!value || *value > 10)
        throw std::invalid_argument(std::string("not a digit: ") + digit);
    return *value;
}

} // namespace

CallScripter::CallScripter(Timeline &timeline, CaptureTime start, std::uint32_t seed,
                           const R2Variant &variant, RegisterStyle registers)
    : timeline_(timeline), start_(start), random_(seed), variant_(variant),
      codes_(variant.lineCodes), registers_(std::move(registers))
{
}

std::shared_ptr<AudioSource> CallScripter::tone(bool forward, int signal) const
{
    if (registers_.tone)
        return registers_.tone(forward, signal);
    return std::make_shared<MfToneSource>(forward, signal);
}

template <typename... Meanings> int CallScripter::signal(Meanings... meanings) const
{
    if (const auto found = variant_.signalForAny(meanings...))
        return *found;
    throw std::invalid_argument("the R2 variant " + std::string(variant_.name) +
                                " has no signal for a step of this call");
}

std::int64_t CallScripter::randomMs(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(random_) * kFramesPerMs;
}

void CallScripter::send(const CallPlan &call, bool forward, std::int64_t frame, std::uint8_t abcd)
{
    const Side side =
        forward ? forwardSide(call.direction) : otherSide(forwardSide(call.direction));
    timeline_.signal(call.channel, side, frame, abcd);
}

std::vector<CallScripter::Exchange> CallScripter::registerExchanges(const CallPlan &call) const
{
    std::vector<int> dialled;
    for (const char digit : call.dialledNumber)
        dialled.push_back(digitSignal(digit));
    if (dialled.empty())
        throw std::invalid_argument("a call needs a dialled number");
    if (call.congestion)
        return {{dialled[0], signal(GroupA::Congestion)}};

    // The backward register's requests in this variant. Where the request
    // for the category changes to group C, the calling number is asked for
    // there, and group C hands back to group A or on to group B.
    const int nextDigit = signal(GroupA::NextDialledDigit, GroupA::NextDigit);
    const int askCategory =
        signal(GroupA::CategoryThenCallingDigit, GroupA::Category, GroupA::CategoryThenGroupC);
    const bool groupC = variant_.meaningA(askCategory) == GroupA::CategoryThenGroupC;
    const int askCalling = groupC ? signal(GroupC::NextCallingDigit)
                                  : signal(GroupA::NextCallingDigit,
                                           GroupA::CategoryThenCallingDigit, GroupA::NextDigit);
    const int nextDigitAfterCalling = groupC ? signal(GroupC::NextDialledDigit) : nextDigit;
    const int addressComplete = signal(GroupA::AddressComplete);
    const int addressCompleteAfterCalling =
        groupC ? signal(GroupC::AddressComplete) : addressComplete;

    std::vector<Exchange> callingNumber{{call.category, askCalling}};
    if (!call.callingNumberRestricted) {
        for (const char digit : call.callingNumber)
            callingNumber.push_back({digitSignal(digit), askCalling});
    }
    const auto endOfCalling = call.callingNumberRestricted ? variant_.callingNumberRestricted()
                                                           : variant_.endOfCallingNumber();
    if (!endOfCalling)
        throw std::invalid_argument("the R2 variant " + std::string(variant_.name) +
                                    " cannot end the calling number");
    // Where dialling ends by time-out, the last digit is asked for the next
    // one; the forward register answers with the end of the dialled number
    // where the variant has it, else the backward one pulses its next request.
    const auto endOfDialling = [&](int next) {
        return Exchange{variant_.endOfDialledNumber().value_or(0), next};
    };

    std::vector<Exchange> exchanges;
    if (call.callingNumberFirst) {
        exchanges.push_back({dialled[0], askCategory});
        exchanges.insert(exchanges.end(), callingNumber.begin(), callingNumber.end());
        const bool moreDigits = dialled.size() > 1 || call.pulsedEnd;
        exchanges.push_back(
            {*endOfCalling, moreDigits ? nextDigitAfterCalling : addressCompleteAfterCalling});
        for (std::size_t i = 1; i < dialled.size(); ++i) {
            const bool last = i + 1 == dialled.size();
            exchanges.push_back(
                {dialled[i], last && !call.pulsedEnd ? addressComplete : nextDigit});
        }
        if (call.pulsedEnd)
            exchanges.push_back(endOfDialling(addressComplete));
    } else {
        for (std::size_t i = 0; i < dialled.size(); ++i) {
            const bool last = i + 1 == dialled.size();
            exchanges.push_back({dialled[i], last && !call.pulsedEnd ? askCategory : nextDigit});
        }
        if (call.pulsedEnd)
            exchanges.push_back(endOfDialling(askCategory));
        exchanges.insert(exchanges.end(), callingNumber.begin(), callingNumber.end());
        exchanges.push_back({*endOfCalling, addressCompleteAfterCalling});
    }
    exchanges.push_back({call.category, call.bSignal});
    return exchanges;
}

std::int64_t CallScripter::compelled(const CallPlan &call, std::int64_t at, Exchange exchange)
{
    // Each step waits for the other register to recognise the last one.
    const std::int64_t forwardOn = at;
    const std::int64_t backwardOn = forwardOn + step();
    const std::int64_t forwardOff = backwardOn + step();
    const std::int64_t backwardOff = forwardOff + step();
    const Side forward = forwardSide(call.direction);
    timeline_.clip(call.channel, forward, forwardOn, forwardOff, tone(true, exchange.forward));
    timeline_.clip(call.channel, otherSide(forward), backwardOn, backwardOff,
                   tone(false, exchange.backward));
    return backwardOff + step();
}

std::int64_t CallScripter::pulsed(const CallPlan &call, std::int64_t at, int backward)
{
    const std::int64_t on = at + framesOf(call.endTimeoutSeconds);
    const std::int64_t off = on + randomMs(130, 170);
    timeline_.clip(call.channel, otherSide(forwardSide(call.direction)), on, off,
                   tone(false, backward));
    return off + step();
}

std::int64_t CallScripter::conversation(const CallPlan &call, std::int64_t answer)
{
    const Side forward = forwardSide(call.direction);
    const std::int64_t clear = answer + framesOf(call.holdSeconds);
    auto silence = std::shared_ptr<AudioSource>(makeSilence());
    timeline_.clip(call.channel, forward, answer, clear,
                   call.callerAudio ? call.callerAudio : silence);
    timeline_.clip(call.channel, otherSide(forward), answer, clear,
                   call.calledAudio ? call.calledAudio : silence);

    std::int64_t afterLastPulse = answer;
    if (call.doubleAnswer) {
        const std::int64_t clearBack = answer + randomMs(300, 500);
        send(call, false, clearBack, codes_.clearBack);
        afterLastPulse = clearBack + randomMs(300, 600);
        send(call, false, afterLastPulse, codes_.answer);
    }
    for (int pulse = 0; pulse < call.meteringPulses; ++pulse) {
        const std::int64_t on =
            afterLastPulse + (clear - afterLastPulse) * (pulse + 1) / (call.meteringPulses + 1);
        send(call, false, on, codes_.clearBack);
        send(call, false, on + randomMs(120, 180), codes_.answer);
    }
    return clear;
}

WrittenCall CallScripter::play(const CallPlan &call)
{
    if (call.channel < 1 || call.channel > kChannels)
        throw std::invalid_argument("channel must be 1 to 30");
    WrittenCall written;
    const std::int64_t seizure = framesOf(call.at);
    written.seizure = timeOf(seizure);
    send(call, true, seizure, codes_.seizure);

    std::int64_t acknowledgement = seizure + randomMs(20, 60);
    if (call.glare) {
        const std::int64_t otherSeizure = seizure + randomMs(1, 8);
        send(call, false, otherSeizure, codes_.seizure);
        const std::int64_t givesWay = otherSeizure + randomMs(60, 100);
        send(call, false, givesWay, codes_.idle);
        acknowledgement = givesWay + randomMs(30, 60);
    }
    send(call, false, acknowledgement, codes_.seizureAcknowledged);

    std::int64_t at = acknowledgement + randomMs(40, 120);
    for (const Exchange exchange : registerExchanges(call))
        at = exchange.forward ? compelled(call, at, exchange) : pulsed(call, at, exchange.backward);

    std::int64_t clear = at + framesOf(call.ringSeconds);
    const Side backward = otherSide(forwardSide(call.direction));
    const bool free = !call.congestion && isFree(variant_.meaningB(call.bSignal));
    if (free)
        timeline_.clip(call.channel, backward, at, clear, makeCadence(425, -10, 1000, 4000));
    if (call.answered && free) {
        written.answer = timeOf(clear);
        send(call, false, clear, codes_.answer);
        clear = conversation(call, clear);
    }
    written.clear = timeOf(clear);

    std::int64_t forwardIdle = clear;
    if (written.answer && call.clears == calls::Party::Called) {
        send(call, false, clear, codes_.clearBack);
        forwardIdle = clear + randomMs(300, 1000);
        if (call.forcedRelease) {
            send(call, false, clear + randomMs(150, 250), codes_.forcedRelease);
            forwardIdle += randomMs(200, 400);
        }
    }
    send(call, true, forwardIdle, codes_.idle);
    const std::int64_t end = forwardIdle + randomMs(100, 300);
    send(call, false, end, codes_.idle);
    written.end = timeOf(end);
    return written;
}

void CallScripter::block(const BlockingPlan &blocking)
{
    timeline_.signal(blocking.channel, blocking.side, framesOf(blocking.at), codes_.blocked);
    timeline_.signal(blocking.channel, blocking.side, framesOf(blocking.at + blocking.seconds),
                     codes_.idle);
}

} // namespace e1
