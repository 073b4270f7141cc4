// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "model/capture/capturesource.h"
#include "model/capture/replaybatch.h"

#include "e1/decoder/capturedecoder.h"
#include "e1/decoder/decodersink.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ambaro {

// A capture board's decoding: reads its capture at the capture's own pace
// (or as far as a followed file has been written) and gathers what e1's
// trunk decoder reports into a batch. It shares nothing with the boards,
// so it runs on a thread of its own.
class CaptureDecoding final : private e1::DecoderSink
{
public:
    explicit CaptureDecoding(CaptureSource source);
    ~CaptureDecoding() override;

    CaptureDecoding(const CaptureDecoding &) = delete;
    CaptureDecoding &operator=(const CaptureDecoding &) = delete;

    // Opens the capture and reads its first item, at model time now; false,
    // with the reason in Portuguese, for a file that is missing, unreadable
    // or not a capture.
    bool open(double now, std::string &problem);
    // Decodes what the capture holds up to now (model seconds, counted at
    // the capture's own pace from open()) into batch; false when it stopped
    // after a pass's worth of items with more due (call again).
    bool decodeUntil(double now, ReplayBatch &batch);
    // Makes a step in progress return early: the board is going away.
    void cancel() { cancelled_ = true; }

private:
    bool readUntil(double now);

    void event(const e1::Event &event) override;
    void callStarted(const calls::CallRecord &call) override;
    void registerEnded(const calls::CallRecord &call) override;
    void callEnded(const calls::CallRecord &call) override;
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override;

    CaptureSource source_;
    std::unique_ptr<e1::CaptureDecoder> capture_;
    double openedAt_ = 0;
    double lastData_ = 0;
    // What a followed file had given when its end was last met, and whether
    // it has been met.
    std::uint64_t itemsAtLastLook_ = 0;
    bool looked_ = false;
    bool starved_ = false;
    bool ended_ = false;
    std::atomic<bool> cancelled_ = false;
    // Where the decoder's reports go during a step.
    ReplayBatch *batch_ = nullptr;
    std::vector<std::int16_t> mixed_;
};

} // namespace ambaro
