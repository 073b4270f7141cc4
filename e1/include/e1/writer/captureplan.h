// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "e1/capture/readersettings.h"
#include "e1/signalling/r2variants.h"
#include "e1/types.h"
#include "e1/writer/audiosource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace e1 {

// One call as the capture writer plays it. Times are seconds from the start
// of the capture.
struct CallPlan
{
    int channel = 1;
    calls::Direction direction = calls::Direction::Incoming;
    double at = 0; // seizure
    int category = 1;
    std::string callingNumber;
    bool callingNumberRestricted = false; // sends I-12 instead of the calling number
    std::string dialledNumber = "2000";
    int bSignal = 1;
    // The exchange answers the first digit with A-4 instead: no B signal.
    bool congestion = false;
    bool answered = true;
    // Ringing before the answer; unanswered, how long the caller waits.
    double ringSeconds = 1;
    double holdSeconds = 2;
    calls::Party clears = calls::Party::Caller;
    // The calling number is asked for after the first dialled digit (as
    // Brazilian exchanges do), else after the last one.
    bool callingNumberFirst = true;
    // Dialling ends by time-out: the last digit is asked for the next one.
    // The forward register answers with the end of the dialled number where
    // the variant has it; else, after the time-out, the backward one pulses
    // its next request (A-3, or the request for the category when the
    // calling number comes last).
    bool pulsedEnd = false;
    double endTimeoutSeconds = 1;
    bool doubleAnswer = false;
    int meteringPulses = 0;
    // The metering pulses are short forced releases (the backward side's
    // forced release code, then the answer again) instead of short
    // clear-backs, as some exchanges send them.
    bool forcedReleasePulses = false;
    // The called side forces release after its clear-back.
    bool forcedRelease = false;
    // The called side forces release straight from the answer, with no
    // clear-back first (when it clears, instead of forcedRelease).
    bool forcedReleaseFromAnswer = false;
    // Samples (of 125 µs) the first forward signal waits beyond the
    // registers' delay, to place the register cycles at a chosen offset
    // against a receiver's blocks of samples.
    int registerOffsetSamples = 0;
    // The other side seizes at the same moment and gives way.
    bool glare = false;
    // What each party says in conversation; silence when null.
    std::shared_ptr<AudioSource> callerAudio;
    std::shared_ptr<AudioSource> calledAudio;
};

// A side holding a channel blocked (1101 from idle).
struct BlockingPlan
{
    int channel = 1;
    Side side = Side::Pbx;
    double at = 0;
    double seconds = 1;
};

struct FaultPlan
{
    enum class Kind {
        LossOfSignal,    // all-zero frames
        AlarmIndication, // all-ones frames
        RemoteAlarm,     // A bit set
        Slip,            // frames frames dropped
        UsbError,        // a USB error chunk in place of a chunk of frames
        NoData,          // no chunks at all
        Timeslot16Alarm, // TS16 all ones
        MultiframeLoss,  // TS16 multiframe alignment word broken
        FrameLoss,       // TS0 alignment words broken
        DamagedChunk,    // garbage bytes between two chunks
        WrongTime,       // chunks stamped shift seconds away from their time
    };
    Kind kind = Kind::LossOfSignal;
    Side side = Side::Network;
    double at = 0;
    double seconds = 0.5;
    int frames = 64;
    // WrongTime: seconds added to the chunks' stamps (negative: earlier).
    double shift = 0;
};

// How the registers send their MF signals: each signal's tone, how long
// each step of a compelled cycle takes (from one register's change to the
// other's answer to it), and how soon the backward side acknowledges the
// seizure and the forward register sends its first signal after that. Each
// is drawn between its least and most, in whole milliseconds; the fastest
// registers step in 15 to 20 ms (signals of 30 to 40 ms) and send their first
// signal within 5 ms of the acknowledgement.
struct RegisterStyle
{
    // The tone of a forward or backward signal; spandsp's MF transmitter
    // when empty.
    std::function<std::shared_ptr<AudioSource>(bool forward, int signal)> tone;
    int stepMinMs = 35;
    int stepMaxMs = 65;
    int acknowledgementMinMs = 20;
    int acknowledgementMaxMs = 60;
    int firstSignalMinMs = 40;
    int firstSignalMaxMs = 120;
};

struct CapturePlan
{
    // The meanings and line codes of the trunk's R2 signals.
    const R2Variant *variant = &kBrazil;
    CaptureTime start = 1'796'549'400'000'000; // 2026-12-06T09:30:00Z
    // 0: until half a second after the last call has ended.
    double seconds = 0;
    std::uint32_t seed = 1;
    std::uint8_t networkEndpoint = capture::kEndpointA;
    std::vector<CallPlan> calls;
    std::vector<BlockingPlan> blockings;
    std::vector<FaultPlan> faults;
    // The file ends in the middle of its last chunk, as when the recorder is killed.
    bool truncated = false;
    // Trunks without CRC-4 send their Si bits as ones.
    bool crc4 = true;
    RegisterStyle registers;
};

// The times the writer gave a call, for comparison with what is decoded.
struct WrittenCall
{
    CaptureTime seizure = 0;
    std::optional<CaptureTime> answer;
    CaptureTime clear = 0;
    CaptureTime end = 0;
};

} // namespace e1
