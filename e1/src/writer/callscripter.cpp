// SPDX-License-Identifier: Apache-2.0
#include "writer/callscripter.h"

#include "e1/writer/frametime.h"
#include "e1/writer/mftonesource.h"
#include "e1/writer/registerexchanges.h"

#include <algorithm>
#include <stdexcept>

namespace e1 {

// Writes planned calls onto a timeline as line signals and audio clips, each placed by its frame.
// A call runs from seizure and acknowledgement through the register exchanges, ringing and
// conversation to clearing, each stage starting from the frame the one before it handed on. Random
// gaps are drawn from one seeded generator shared by all calls played, so adding, dropping or
// reordering a draw changes the timing of what follows, even in later calls.
CallScripter::CallScripter(Timeline &timeline, CaptureTime start, std::uint32_t seed,
                           const R2Variant &variant, RegisterStyle registers)
    : timeline_(timeline), start_(start), random_(seed), variant_(variant),
      codes_(variant.lineCodes), registers_(std::move(registers))
{
}

std::shared_ptr<AudioSource> CallScripter::tone(bool forward, int signal) const
{
    // A register style may bring its own tones; without them the standard source is made for each
    // clip.
    if (registers_.tone)
        return registers_.tone(forward, signal);
    return std::make_shared<MfToneSource>(forward, signal);
}

std::int64_t CallScripter::randomMs(int low, int high)
{
    // Both limits can be drawn, in whole milliseconds, and the result is in frames.
    return std::uniform_int_distribution<int>(low, high)(random_) * kFramesPerMs;
}

void CallScripter::send(const CallPlan &call, bool forward, std::int64_t frame, std::uint8_t abcd)
{
    // Forward means from the caller's end, so the side it stands for depends on the call's
    // direction.
    const Side side =
        forward ? forwardSide(call.direction) : otherSide(forwardSide(call.direction));
    timeline_.signal(call.channel, side, frame, abcd);
}

// Returns the frame where the next exchange may start. If each step took 100 frames, the forward
// tone would last from 0 to 200, the backward one from 100 to 300, and the next exchange would
// start at 400.
std::int64_t CallScripter::compelled(const CallPlan &call, std::int64_t at,
                                     RegisterExchange exchange)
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

// The backward signal comes as a pulse of 130 to 170 ms with no forward tone, once the end timeout
// has passed. The frame returned leaves one step after the pulse.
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
    // Both directions may share this one source, because silence keeps no state between fills.
    auto silence = std::shared_ptr<AudioSource>(makeSilence());
    timeline_.clip(call.channel, forward, answer, clear,
                   call.callerAudio ? call.callerAudio : silence);
    timeline_.clip(call.channel, otherSide(forward), answer, clear,
                   call.calledAudio ? call.calledAudio : silence);

    std::int64_t afterLastPulse = answer;
    if (call.doubleAnswer) {
        const std::int64_t clearBack = answer + randomMs(300, 500);
        send(call, false, clearBack, codes_.clearBack);
        // Longer than a metering pulse where the variant meters calls, so
        // that the answer again is not read as the end of a pulse.
        const int shortest = std::max(300, variant_.timers.meteringPulse + 100);
        afterLastPulse = clearBack + randomMs(shortest, shortest + 300);
        send(call, false, afterLastPulse, codes_.answer);
    }
    const std::uint8_t pulseCode =
        call.forcedReleasePulses ? codes_.forcedRelease : codes_.clearBack;
    for (int pulse = 0; pulse < call.meteringPulses; ++pulse) {
        // Divides the time left into one part more than there are pulses, so that none falls on
        // the answer or the clearing: three pulses in 40,000 frames begin at 10,000, 20,000 and
        // 30,000. Multiplying before dividing keeps the rounding from adding up.
        const std::int64_t on =
            afterLastPulse + (clear - afterLastPulse) * (pulse + 1) / (call.meteringPulses + 1);
        send(call, false, on, pulseCode);
        // Each pulse ends by going back to the answered state after 120 to 180 ms.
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

    if (call.registerOffsetSamples < 0)
        throw std::invalid_argument("the register offset must not be negative");
    std::int64_t acknowledgement =
        seizure + randomMs(registers_.acknowledgementMinMs, registers_.acknowledgementMaxMs);
    // Both ends seize almost at once: the other side follows within 1 to 8 ms, gives way 60 to 100
    // ms later, and only then acknowledges. This replaces the acknowledgement drawn above, whose
    // draw has still been taken from the generator.
    if (call.glare) {
        const std::int64_t otherSeizure = seizure + randomMs(1, 8);
        send(call, false, otherSeizure, codes_.seizure);
        const std::int64_t givesWay = otherSeizure + randomMs(60, 100);
        send(call, false, givesWay, codes_.idle);
        acknowledgement = givesWay + randomMs(30, 60);
    }
    send(call, false, acknowledgement, codes_.seizureAcknowledged);

    // The offset is added in samples as it stands, since a frame carries one sample of each
    // channel; it shifts all the register tones against the line signals.
    std::int64_t at = acknowledgement +
                      randomMs(registers_.firstSignalMinMs, registers_.firstSignalMaxMs) +
                      call.registerOffsetSamples;
    for (const RegisterExchange exchange : registerExchanges(call, variant_))
        at = exchange.forward ? compelled(call, at, exchange) : pulsed(call, at, exchange.backward);

    // The ringing time passes even when the called party is not free, but then without a ringing
    // tone.
    std::int64_t clear = at + framesOf(call.ringSeconds);
    const Side backward = otherSide(forwardSide(call.direction));
    const bool free = !call.congestion && isFree(variant_.meaningB(call.bSignal));
    if (free)
        timeline_.clip(call.channel, backward, at, clear, makeCadence(425, -10, 1000, 4000));
    if (call.answered && free) {
        // The end of ringing is the moment of answer; the conversation then moves clear on to its
        // own end.
        written.answer = timeOf(clear);
        send(call, false, clear, codes_.answer);
        clear = conversation(call, clear);
    }
    written.clear = timeOf(clear);

    // When the caller clears, or nobody answered, the forward side goes idle at the clearing
    // itself.
    std::int64_t forwardIdle = clear;
    // Here forced release takes the place of clear-back, where the branch below sends clear-back
    // first.
    if (written.answer && call.clears == calls::Party::Called && call.forcedReleaseFromAnswer) {
        send(call, false, clear, codes_.forcedRelease);
        forwardIdle = clear + randomMs(300, 1000);
    } else if (written.answer && call.clears == calls::Party::Called) {
        send(call, false, clear, codes_.clearBack);
        forwardIdle = clear + randomMs(300, 1000);
        if (call.forcedRelease) {
            send(call, false, clear + randomMs(150, 250), codes_.forcedRelease);
            // Forced release comes at most 250 ms after the clearing, and the forward side now
            // goes idle at least 500 ms after it, so the order holds whatever is drawn.
            forwardIdle += randomMs(200, 400);
        }
    }
    send(call, true, forwardIdle, codes_.idle);
    // The backward side goes idle last, 100 to 300 ms after the forward one, and that ends the
    // call.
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
