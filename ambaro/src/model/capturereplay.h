#pragma once

#include "model/boards.h"
#include "model/capturesource.h"

#include "e1/capture/capturereader.h"
#include "e1/decoder/decodersink.h"
#include "e1/decoder/trunkdecoder.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ambaro {

// One capture board: its capture decoded by e1's trunk decoder, each decoded
// event raised on the board's ports as a simulated board raises it. The
// engine's lock guards it.
class CaptureReplay final : private e1::DecoderSink
{
public:
    // board: 0-based.
    CaptureReplay(int board, CaptureSource source, Boards &boards);
    ~CaptureReplay() override;

    CaptureReplay(const CaptureReplay &) = delete;
    CaptureReplay &operator=(const CaptureReplay &) = delete;

    // Opens the capture and reads its first chunk, at model time now; false,
    // with the reason in Portuguese, for a file that is missing, unreadable
    // or not a capture.
    bool open(double now, std::string &problem);
    // Decodes what the capture holds up to now (model seconds, counted at the
    // capture's own pace from open()); a followed file is read as far as it
    // has been written.
    void runUntil(double now);
    // The end of a capture that is not followed has been met.
    bool ended() const { return ended_; }

private:
    // Holds a chunk read ahead of its time; its frames are copied out of the
    // reader's buffer.
    struct HeldChunk
    {
        e1::Chunk chunk;
        std::vector<std::uint8_t> frames;
    };

    void decodeUntil(double now);
    // Hands the sound gathered during a step to the recordings, in one
    // block per channel rather than one per millisecond chunk.
    void flushSound();
    void hold(const e1::Chunk &chunk);
    void decodeHeld();
    void endOfCapture();
    void watchForData(double now, bool gotData);
    // The board's loss of signal: either direction's, or a followed file's
    // silence; raised only when the whole changes.
    void updateSignal();

    void event(const e1::Event &event) override;
    void callStarted(const e1::CallRecord &call) override;
    void registerEnded(const e1::CallRecord &call) override;
    void callEnded(const e1::CallRecord &call) override;
    void callAudio(const e1::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override;

    int channelIndex(int channel) const { return board_ * kChannelsPerBoard + channel - 1; }
    int portOf(int channel, e1::Side side) const;

    int board_;
    CaptureSource source_;
    Boards &boards_;
    std::unique_ptr<e1::CaptureReader> reader_;
    std::unique_ptr<e1::TrunkDecoder> decoder_;
    std::optional<HeldChunk> held_;
    e1::CaptureTime origin_ = 0;
    double openedAt_ = 0;
    double lastData_ = 0;
    bool starved_ = false;
    std::array<bool, 2> sideLost_{};
    bool signalLost_ = false;
    bool ended_ = false;
    // Channels whose call has been answered and has not ended (status 22 to 23).
    std::array<bool, kChannelsPerBoard + 1> answered_{};
    // Per channel (1-30): the mixed sound not yet handed to the recordings.
    std::array<std::vector<std::int16_t>, kChannelsPerBoard + 1> sound_;
};

} // namespace ambaro
