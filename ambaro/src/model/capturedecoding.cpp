#include "model/capturedecoding.h"

#include "e1/signalling/alawtable.h"

#include <system_error>

namespace ambaro {

namespace {
// A followed file that stops growing this long (model seconds) has lost its
// signal; the recorder writes several chunks every millisecond.
constexpr double kStarvedSeconds = 2;
// The chunks decoded before what they gave is handed over: about half a
// second of the trunk (each direction sends a chunk about every
// millisecond), so that a long stretch, such as a followed file's backlog,
// is raised as it is decoded rather than gathered whole.
constexpr std::size_t kChunksPerPass = 1000;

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

CaptureDecoding::CaptureDecoding(int board, CaptureSource source, const Boards &boards)
    : board_(board), source_(std::move(source)), boards_(boards)
{
}

CaptureDecoding::~CaptureDecoding() = default;

bool CaptureDecoding::open(double now, std::string &problem)
{
    std::string reason;
    std::error_code error;
    if (!std::filesystem::is_regular_file(source_.file, error)) {
        problem = openProblem(source_.file);
        return false;
    }
    reader_ = e1::CaptureReader::open(source_.file, reason);
    if (!reader_) {
        problem = openProblem(source_.file);
        return false;
    }
    reader_->setFollow(source_.follow);
    e1::DecoderOptions options;
    options.networkEndpoint = source_.networkEndpoint;
    // Each call's sound, for the ports that record it.
    options.audio = true;
    e1::DecoderSink &sink = *this;
    decoder_ = std::make_unique<e1::TrunkDecoder>(options, sink);
    openedAt_ = now;
    lastData_ = now;
    // The first chunk tells whether the file is a capture, and where its
    // time begins; a problem after that is the decoder's to report.
    switch (reader_->next()) {
    case e1::CaptureReader::Result::Chunk:
        origin_ = reader_->chunk().time;
        hold(reader_->chunk());
        break;
    case e1::CaptureReader::Result::Problem:
        if (reader_->problem().kind == e1::ReadProblem::Kind::NotACapture) {
            problem = "não é uma captura do e1-tracer";
            return false;
        }
        if (reader_->problem().kind == e1::ReadProblem::Kind::Unreadable) {
            problem = "não foi possível ler o arquivo";
            return false;
        }
        // Damage at the very start: reported with the first step.
        earlyProblem_ = reader_->problem();
        break;
    case e1::CaptureReader::Result::End:
        break;
    }
    return true;
}

void CaptureDecoding::hold(const e1::Chunk &chunk)
{
    held_.emplace();
    held_->frames.assign(chunk.frames.begin(), chunk.frames.end());
    held_->chunk = chunk;
    held_->chunk.frames = held_->frames;
}

void CaptureDecoding::decodeHeld()
{
    if (!held_)
        return;
    const HeldChunk chunk = std::move(*held_);
    held_.reset();
    e1::Chunk decoded = chunk.chunk;
    decoded.frames = chunk.frames;
    decoder_->chunk(decoded);
}

bool CaptureDecoding::decodeUntil(double now, ReplayBatch &batch)
{
    batch_ = &batch;
    if (earlyProblem_) {
        decoder_->problem(*earlyProblem_);
        earlyProblem_.reset();
    }
    const bool done = ended_ || readUntil(now);
    batch.starved = starved_;
    batch_ = nullptr;
    return done;
}

bool CaptureDecoding::readUntil(double now)
{
    // A followed file is read as far as it is written; a file that is not
    // followed at the capture's own pace.
    const auto due = [&](e1::CaptureTime time) {
        return source_.follow || time - origin_ <= calls::fromSeconds(now - openedAt_);
    };
    if (held_) {
        if (!due(held_->chunk.time))
            return true;
        decodeHeld();
    }
    for (std::size_t chunks = 0; !cancelled_; ++chunks) {
        if (chunks == kChunksPerPass)
            return false;
        const auto result = reader_->next();
        if (result == e1::CaptureReader::Result::End)
            break;
        gotData_ = true;
        if (result == e1::CaptureReader::Result::Problem) {
            decoder_->problem(reader_->problem());
            continue;
        }
        const e1::Chunk &chunk = reader_->chunk();
        if (origin_ == 0)
            origin_ = chunk.time;
        if (!due(chunk.time)) {
            hold(chunk);
            return true;
        }
        decoder_->chunk(chunk);
    }
    if (cancelled_)
        return true;
    if (source_.follow) {
        // What the file held when it was opened is data of that moment,
        // however late the first look at it.
        if (gotData_)
            lastData_ = looked_ ? now : openedAt_;
        gotData_ = false;
        looked_ = true;
        starved_ = now - lastData_ >= kStarvedSeconds;
    } else {
        // The trunk falls silent for good: the calls still open end with it
        // (callEnded without an end).
        ended_ = true;
        batch_->items.emplace_back(ReplayBatch::CaptureEnd{});
        decoder_->finish();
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
    // mixed here, off the engine's thread, and only while a port records.
    if (!boards_.channelRecorded(board_ * kChannelsPerBoard + call.channel - 1))
        return;
    e1::appendMixed(fromNetwork, fromPbx, batch_->sound[static_cast<std::size_t>(call.channel)]);
}

} // namespace ambaro
