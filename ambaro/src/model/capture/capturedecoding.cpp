// SPDX-License-Identifier: Apache-2.0
#include "model/capture/capturedecoding.h"

#include "e1/signalling/alawtable.h"

#include <system_error>

namespace ambaro {

namespace {
// A followed file that stops growing this long (model seconds) has lost its
// signal; the recorder writes several chunks every millisecond.
constexpr double kStarvedSeconds = 2;
// The items decoded before what they gave is handed over: about half a
// second of the trunk (each direction sends a chunk about every
// millisecond), so that a long stretch, such as a followed file's backlog,
// is raised as it is decoded rather than gathered whole.
constexpr std::size_t kItemsPerPass = 1000;

std::string openProblem(const std::filesystem::path &file)
{
    std::error_code error;
    if (!std::filesystem::exists(file, error))
        return "o arquivo não existe";
    if (std::filesystem::is_directory(file, error))
        return "é uma pasta, não um arquivo";
    return "não foi possível abrir o arquivo";
}
} // namespace

CaptureDecoding::CaptureDecoding(CaptureSource source) : source_(std::move(source)) {}

CaptureDecoding::~CaptureDecoding() = default;

bool CaptureDecoding::open(double now, std::string &problem)
{
    std::string reason;
    std::error_code error;
    if (!std::filesystem::is_regular_file(source_.file, error)) {
        problem = openProblem(source_.file);
        return false;
    }
    e1::DecoderOptions options;
    options.reader.tracerNetworkEndpoint = source_.networkEndpoint;
    options.variant = &source_.variant;
    // Each call's sound, for the ports that record it.
    options.audio = true;
    e1::DecoderSink &sink = *this;
    capture_ = e1::CaptureDecoder::open(source_.file, options, sink, reason);
    if (!capture_) {
        problem = openProblem(source_.file);
        return false;
    }
    capture_->setFollow(source_.follow);
    openedAt_ = now;
    lastData_ = now;
    // The first item tells whether the file is a capture, and where its
    // time begins; it is decoded with the first step, and a problem after
    // it is the decoder's to report.
    capture_->readAhead();
    itemsAtLastLook_ = capture_->itemsRead();
    if (const auto &failure = capture_->failure()) {
        problem = failure->kind == e1::ReadProblem::Kind::NotACapture
                      ? "não é uma captura do " + std::string(failure->format)
                      : "não foi possível ler o arquivo";
        return false;
    }
    return true;
}

bool CaptureDecoding::decodeUntil(double now, ReplayBatch &batch)
{
    batch_ = &batch;
    const bool done = ended_ || readUntil(now);
    batch.starved = starved_;
    if (capture_->firstTime())
        batch.reached = capture_->latestTime();
    ++batch.passes;
    batch_ = nullptr;
    return done;
}

bool CaptureDecoding::readUntil(double now)
{
    // A followed file is read as far as it is written; a file that is not
    // followed at the capture's own pace.
    e1::CaptureDecoder::Pass pass;
    pass.maxItems = kItemsPerPass;
    pass.cancelled = &cancelled_;
    if (!source_.follow)
        pass.upTo = calls::fromSeconds(now - openedAt_);
    switch (capture_->decode(pass)) {
    case e1::CaptureDecoder::Stop::PassFull:
        return false;
    case e1::CaptureDecoder::Stop::NotDue:
    case e1::CaptureDecoder::Stop::Cancelled:
        return true;
    case e1::CaptureDecoder::Stop::End:
        break;
    }
    if (source_.follow) {
        // What the file held when it was opened is data of that moment,
        // however late the first look at it.
        if (capture_->itemsRead() != itemsAtLastLook_)
            lastData_ = looked_ ? now : openedAt_;
        itemsAtLastLook_ = capture_->itemsRead();
        looked_ = true;
        starved_ = now - lastData_ >= kStarvedSeconds;
    } else {
        // The trunk falls silent for good: the calls still open end with it
        // (callEnded without an end).
        ended_ = true;
        batch_->items.emplace_back(ReplayBatch::CaptureEnd{});
        capture_->finish();
    }
    return true;
}

void CaptureDecoding::event(const e1::Event &event)
{
    batch_->items.emplace_back(event);
}

void CaptureDecoding::callStarted(const calls::CallRecord &call)
{
    batch_->items.emplace_back(ReplayBatch::CallItem{ReplayBatch::CallChange::Started, call});
}

void CaptureDecoding::registerEnded(const calls::CallRecord &call)
{
    batch_->items.emplace_back(ReplayBatch::CallItem{ReplayBatch::CallChange::RegisterEnded, call});
}

void CaptureDecoding::callEnded(const calls::CallRecord &call)
{
    batch_->items.emplace_back(ReplayBatch::CallItem{ReplayBatch::CallChange::Ended, call});
}

void CaptureDecoding::callAudio(const calls::CallRecord &call,
                                std::span<const std::uint8_t> fromNetwork,
                                std::span<const std::uint8_t> fromPbx)
{
    // A recording hears both directions mixed, as on the simulated boards;
    // mixed here, off the engine's thread. Every channel's sound is held,
    // for the decoding runs ahead of the events: a logger armed now may be
    // asked to record a call whose answer is still to be raised.
    mixed_.clear();
    e1::appendMixed(fromNetwork, fromPbx, mixed_);
    batch_->addSound(call.channel, call.seizure, mixed_);
}

} // namespace ambaro
