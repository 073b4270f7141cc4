#include "model/capturereplay.h"

#include "ambaro/dispids.h"
#include "model/alarms.h"
#include "model/callplan.h"
#include "utf8.h"

#include "e1/signalling/alawtable.h"

#include <algorithm>
#include <limits>

#include <system_error>

namespace ambaro {

namespace {
// A followed file that stops growing this long (model seconds) has lost its
// signal; the recorder writes several chunks every millisecond.
constexpr double kStarvedSeconds = 2;
constexpr double kMicros = 1e6;
// Board alarms concern the whole trunk: one receiver id for both directions.
constexpr int kE1Id = 0;

std::int16_t i16(int value)
{
    return static_cast<std::int16_t>(value);
}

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

CaptureReplay::CaptureReplay(int board, CaptureSource source, Boards &boards)
    : board_(board), source_(std::move(source)), boards_(boards)
{
}

CaptureReplay::~CaptureReplay() = default;

int CaptureReplay::portOf(int channel, e1::Side side) const
{
    // The first span hears the network's direction.
    const int index = channelIndex(channel);
    return side == e1::Side::Network ? boards_.firstPort(index) : boards_.secondPort(index);
}

bool CaptureReplay::open(double now, std::string &problem)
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
    // time begins.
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
        decoder_->problem(reader_->problem());
        break;
    case e1::CaptureReader::Result::End:
        break;
    }
    return true;
}

void CaptureReplay::hold(const e1::Chunk &chunk)
{
    held_.emplace();
    held_->frames.assign(chunk.frames.begin(), chunk.frames.end());
    held_->chunk = chunk;
    held_->chunk.frames = held_->frames;
}

void CaptureReplay::decodeHeld()
{
    if (!held_)
        return;
    const HeldChunk chunk = std::move(*held_);
    held_.reset();
    e1::Chunk decoded = chunk.chunk;
    decoded.frames = chunk.frames;
    decoder_->chunk(decoded);
}

void CaptureReplay::runUntil(double now)
{
    if (!reader_ || ended_)
        return;
    decodeUntil(now);
    flushSound();
}

void CaptureReplay::flushSound()
{
    for (int channel = 1; channel <= kChannelsPerBoard; ++channel) {
        auto &sound = sound_[static_cast<std::size_t>(channel)];
        if (sound.empty())
            continue;
        boards_.feedSound(channelIndex(channel), sound);
        sound.clear();
    }
}

void CaptureReplay::decodeUntil(double now)
{
    // A followed file is read as far as it is written; a file that is not
    // followed at the capture's own pace.
    const auto due = [&](e1::CaptureTime time) {
        return source_.follow ||
               time - origin_ <= static_cast<e1::CaptureTime>((now - openedAt_) * kMicros);
    };
    if (held_) {
        if (!due(held_->chunk.time))
            return;
        decodeHeld();
    }
    bool gotData = false;
    for (;;) {
        const auto result = reader_->next();
        if (result == e1::CaptureReader::Result::End)
            break;
        gotData = true;
        if (result == e1::CaptureReader::Result::Problem) {
            decoder_->problem(reader_->problem());
            continue;
        }
        const e1::Chunk &chunk = reader_->chunk();
        if (origin_ == 0)
            origin_ = chunk.time;
        if (!due(chunk.time)) {
            hold(chunk);
            return;
        }
        decoder_->chunk(chunk);
    }
    if (source_.follow)
        watchForData(now, gotData);
    else
        endOfCapture();
}

void CaptureReplay::watchForData(double now, bool gotData)
{
    if (gotData)
        lastData_ = now;
    starved_ = now - lastData_ >= kStarvedSeconds;
    updateSignal();
}

void CaptureReplay::updateSignal()
{
    const bool lost = starved_ || ended_ || sideLost_[0] || sideLost_[1];
    if (lost == signalLost_)
        return;
    signalLost_ = lost;
    boards_.setSignalLost(board_, lost);
    boards_.raiseAlarm(board_ + 1, kE1Id, alarm::LossOfSignal, lost ? 1 : 0);
}

void CaptureReplay::endOfCapture()
{
    // The trunk falls silent for good: the board loses its signal, and the
    // calls still open end with it (callEnded without an end).
    ended_ = true;
    updateSignal();
    decoder_->finish();
}

void CaptureReplay::event(const e1::Event &event)
{
    const bool onChannel = event.channel >= 1 && event.channel <= kChannelsPerBoard;
    switch (event.kind) {
    case e1::EventKind::LineSignal:
        if (onChannel)
            boards_.raiseSignal(dispid::OnR2Received,
                                {i16(portOf(event.channel, event.side)), i16(event.value)});
        break;
    case e1::EventKind::Digit:
        if (onChannel)
            boards_.raiseSignal(dispid::OnDigitDetected,
                                {i16(portOf(event.channel, event.side)), i16(event.value)});
        break;
    case e1::EventKind::CallerId:
        if (onChannel)
            boards_.raiseSignal(dispid::OnCallerID, {i16(portOf(event.channel, e1::Side::Network)),
                                                     utf8::toUtf16(event.text)});
        break;
    case e1::EventKind::LoggerStatus:
        if (!onChannel)
            break;
        if (event.value == status::LineReady)
            answered_[static_cast<std::size_t>(event.channel)] = true;
        if (event.value == status::LineOff)
            answered_[static_cast<std::size_t>(event.channel)] = false;
        boards_.raiseLoggerEvent(portOf(event.channel, e1::Side::Network), event.value);
        break;
    case e1::EventKind::Alarm:
        if (event.value == alarm::LossOfSignal) {
            sideLost_[static_cast<std::size_t>(e1::sideIndex(event.side))] = event.on;
            updateSignal();
        } else {
            boards_.raiseAlarm(board_ + 1, kE1Id, event.value, event.on ? 1 : 0);
        }
        break;
    case e1::EventKind::Error:
        boards_.raiseSignal(dispid::OnErrorDetected, {i16(board_ + 1), i16(event.value)});
        break;
    }
}

void CaptureReplay::callStarted(const e1::CallRecord &call)
{
    boards_.setCall(channelIndex(call.channel),
                    CallRecord{call.direction == e1::CallDirection::Incoming, {}, {}});
}

void CaptureReplay::registerEnded(const e1::CallRecord &call)
{
    boards_.setCall(channelIndex(call.channel),
                    CallRecord{call.direction == e1::CallDirection::Incoming, call.ani, call.dnis});
}

void CaptureReplay::callEnded(const e1::CallRecord &call)
{
    auto &answered = answered_[static_cast<std::size_t>(call.channel)];
    // A call still open when the capture ends goes with the signal.
    if (!call.end && answered)
        boards_.raiseLoggerEvent(portOf(call.channel, e1::Side::Network), status::LineOff);
    answered = false;
}

void CaptureReplay::callAudio(const e1::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                              std::span<const std::uint8_t> fromPbx)
{
    const int index = channelIndex(call.channel);
    if (!boards_.isRecording(boards_.firstPort(index)) &&
        !boards_.isRecording(boards_.secondPort(index)))
        return;
    // A recording hears both directions mixed, as on the simulated boards.
    const auto &linear = e1::aLawToLinearTable();
    auto &sound = sound_[static_cast<std::size_t>(call.channel)];
    const std::size_t count = std::min(fromNetwork.size(), fromPbx.size());
    for (std::size_t i = 0; i < count; ++i) {
        const int sum = linear[fromNetwork[i]] + linear[fromPbx[i]];
        sound.push_back(
            static_cast<std::int16_t>(std::clamp<int>(sum, std::numeric_limits<std::int16_t>::min(),
                                                      std::numeric_limits<std::int16_t>::max())));
    }
}

} // namespace ambaro
