// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "calls/callaudio.h"
#include "calls/listeningchannels.h"
#include "calls/recentframes.h"
#include "e1/decoder/decoderoptions.h"
#include "e1/decoder/decodersink.h"
#include "signalling/casreceiver.h"
#include "signalling/linesignalling.h"
#include "signalling/mfreceiver.h"
#include "signalling/registerdecoder.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace e1 {

// One channel of the trunk, both directions: its line signalling, the
// register exchange of the call in progress and the call's record and audio.
class ChannelTracker final
{
public:
    // recent: the frames both directions carried last, heard again from a
    // seizure's start when the register phase begins.
    ChannelTracker(int channel, const DecoderOptions &options, DecoderReports &sink,
                   ListeningChannels &listening, const RecentFramesBySide &recent,
                   MfBlockJudges &judges);

    // A stable ABCD state from the CAS receiver.
    void lineChange(Side side, std::uint8_t abcd, CaptureTime since, bool initial);
    // A register signal heard in a run of frames, applied once every
    // listening channel has taken the run, in the order the frames carried
    // them.
    struct HeardSignal
    {
        int frame = 0; // within the run
        int channel = 0;
        MfReceiver::Onset onset;
    };
    using HeardSignals = std::vector<HeardSignal>;

    // This channel's samples of a run of frames in alignment, from its
    // timeslot in the first frame on, one every kFrameBytes; firstTime is the
    // first frame's time. Only while the channel is listening. The register
    // signals recognised are added to heard, for hear().
    void voice(Side side, const std::uint8_t *samples, int count, CaptureTime firstTime,
               HeardSignals &heard)
    {
        if (registerPhase_) {
            (side == forwardSide_ ? forwardReceiver_ : backwardReceiver_)
                .push(samples, kFrameBytes, count, firstTime,
                      [&](int frame, MfReceiver::Onset onset) {
                          heard.push_back({frame, channel_, onset});
                      });
        }
        if (options_.audio && call_)
            audio_.push(side, samples, kFrameBytes, count);
    }
    // A signal from voice(); one heard after the register phase ended earlier
    // in the same run is not the register's.
    void hear(Side side, MfReceiver::Onset onset)
    {
        if (registerPhase_)
            registerSignal(side, side == forwardSide_, onset);
    }
    // After each block: hands over audio and watches the register's time.
    void afterBlock(CaptureTime now);
    // The end of the capture: reports a call still open.
    void finish();

private:
    void startCall(Side forward, CaptureTime since);
    // The register signals in the channel's samples since the seizure began,
    // which was known only once it had held: the registers may have started.
    void hearSinceSeizure(CaptureTime since);
    void endCall(CaptureTime since);
    // Hands over the open call's last audio and the call itself, and listens
    // for the next seizure.
    void closeCall();
    void registerSignal(Side side, bool forward, MfReceiver::Onset onset);
    void endRegisterPhase(CaptureTime time);
    void emitCallerId(CaptureTime time);
    void emit(EventKind kind, CaptureTime time, Side side, int value, std::string text = {});
    void onSignal(LineSignalling::Signal signal, Side side, CaptureTime since);
    // The called side's clear in the conversation: a clear-back, or a forced
    // release straight from the answer.
    void clearBack(Side side, CaptureTime since, bool forcedRelease);
    void reAnswer(Side side, CaptureTime since);
    // Reports a held clear-back as the called party hanging up; a forced
    // release stays one.
    void releaseHeldClearBack();
    void updateListening();

    int channel_;
    const DecoderOptions &options_;
    DecoderReports &sink_;
    ListeningChannels &listening_;
    const RecentFramesBySide &recent_;

    LineSignalling line_;
    MfReceiver forwardReceiver_;
    MfReceiver backwardReceiver_;
    RegisterDecoder register_{*options_.variant};
    CallAudio audio_;

    std::optional<calls::CallRecord> call_;
    Side forwardSide_ = Side::Network;
    bool registerPhase_ = false;
    bool callerIdSent_ = false;
    CaptureTime lastRegisterActivity_ = 0;
    std::optional<CaptureTime> clearBack_;
    // A clear-back (or a forced release straight from the answer) not
    // reported yet: an answer again before until makes it a metering pulse
    // or the second answer of a double answer.
    struct HeldClearBack
    {
        CaptureTime since = 0;
        Side side = Side::Network;
        CaptureTime until = 0;
        bool mayBeDoubleAnswer = false;
        bool forcedRelease = false;
    };
    std::optional<HeldClearBack> heldClearBack_;
    bool clearedBackSinceAnswer_ = false;
    // The codes outside the variant's table already reported, one bit each.
    std::uint16_t unknownCodesReported_ = 0;
};

} // namespace e1
