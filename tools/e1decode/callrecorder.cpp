// SPDX-License-Identifier: Apache-2.0
#include "callrecorder.h"

#include "outputerror.h"
#include "storeledger.h"

#include "audiofile/formats.h"
#include "callrecord/recordingname.h"
#include "e1/signalling/alawtable.h"

#include <algorithm>
#include <cstdio>

namespace e1decode {

namespace {
// How much sound may wait for a flush: half a second, as the board
// library's recordings. A flush leaves less than that unwritten (a FLAC
// frame, an Opus packet), so that there is always room before the next.
constexpr std::uint64_t kFlushLag = wav::kSampleRate / 2;

// Whether anything has the name: a file, a folder, a link, even one that
// leads nowhere.
bool taken(const std::filesystem::path &name)
{
    std::error_code error;
    const auto type = std::filesystem::symlink_status(name, error).type();
    return type != std::filesystem::file_type::not_found &&
           type != std::filesystem::file_type::none;
}
} // namespace

CallRecorder::CallRecorder(std::filesystem::path folder, bool stereo,
                           const audiofile::Format &format, int bitrate, OnFailure onFailure,
                           StoreLedger *ledger, calls::RecordingLists lists)
    : folder_(std::move(folder)), stereo_(stereo), format_(format), bitrate_(bitrate),
      onFailure_(onFailure), ledger_(ledger), lists_(std::move(lists))
{
}

void CallRecorder::decide(Open &recording, const calls::CallRecord &call)
{
    recording.decided = true;
    const std::string why = lists_.whyNotRecorded(call);
    if (why.empty())
        return;
    discard(recording);
    recording.failure = why;
}

void CallRecorder::discard(Open &recording)
{
    recording.writer.reset();
    std::error_code ignored;
    std::filesystem::remove(recording.path, ignored);
    if (ledger_)
        ledger_->abandoned(recording.path);
    recording.path.clear();
}

bool CallRecorder::reopen()
{
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return std::filesystem::is_directory(folder_, error);
}

void CallRecorder::callStarted(const calls::CallRecord &call)
{
    Open &recording = open_[static_cast<std::size_t>(call.channel)];
    recording.failure.clear();
    recording.decided = false;
    // Each copy of the name is tried by creating it: a name is taken when
    // creating it finds something there, never by a look that a link or
    // another program could make wrong before the file is made. With a
    // store, a name free at a look is marked begun there before.
    const audiofile::WriterSettings settings{.channels = stereo_ ? 2 : 1, .bitrate = bitrate_};
    std::error_code error;
    recording.path = calls::freeRecordingPath(
        folder_, calls::channelRecordingName(call),
        [&](const std::filesystem::path &candidate) {
            if (ledger_ && taken(candidate))
                return true;
            if (ledger_)
                ledger_->begun(candidate);
            recording.writer = format_.make(candidate, settings, error);
            if (!recording.writer && ledger_)
                ledger_->abandoned(candidate);
            return !recording.writer && error == std::errc::file_exists;
        },
        format_);
    if (!recording.writer)
        fail(recording, "cannot create " + recording.path.string(), error);
}

const std::filesystem::path &CallRecorder::recordingOf(int channel) const
{
    return open_[static_cast<std::size_t>(channel)].path;
}

const std::string &CallRecorder::failureOf(int channel) const
{
    return open_[static_cast<std::size_t>(channel)].failure;
}

void CallRecorder::callAudio(const calls::CallRecord &call,
                             std::span<const std::uint8_t> fromNetwork,
                             std::span<const std::uint8_t> fromPbx)
{
    Open &recording = open_[static_cast<std::size_t>(call.channel)];
    if (recording.writer && !recording.decided && call.answer)
        decide(recording, call);
    if (!recording.writer)
        return;
    samples_.clear();
    if (stereo_) {
        const auto &linear = e1::aLawToLinearTable();
        for (std::size_t i = 0; i < fromNetwork.size(); ++i) {
            samples_.push_back(linear[fromNetwork[i]]);
            samples_.push_back(linear[fromPbx[i]]);
        }
    } else {
        e1::appendMixed(fromNetwork, fromPbx, samples_);
    }
    if (!write(recording, samples_))
        fail(recording, "cannot write " + recording.path.string(), recording.writer->error());
}

bool CallRecorder::write(Open &recording, std::span<const std::int16_t> samples)
{
    audiofile::Writer &writer = *recording.writer;
    const std::size_t channels = stereo_ ? 2 : 1;
    while (!samples.empty()) {
        const std::uint64_t room = kFlushLag - (writer.samples() - writer.flushedSamples());
        const std::size_t count =
            std::min<std::size_t>(samples.size(), static_cast<std::size_t>(room) * channels);
        if (!writer.append(samples.first(count)))
            return false;
        samples = samples.subspan(count);
        if (writer.samples() - writer.flushedSamples() >= kFlushLag) {
            if (!writer.flush())
                return false;
            written();
        }
    }
    return true;
}

void CallRecorder::callEnded(const calls::CallRecord &call)
{
    Open &recording = open_[static_cast<std::size_t>(call.channel)];
    if (recording.writer && !recording.decided)
        decide(recording, call);
    if (!recording.writer)
        return;
    if (!recording.writer->close()) {
        fail(recording, "cannot write " + recording.path.string(), recording.writer->error());
        return;
    }
    recording.writer.reset();
    written();
}

void CallRecorder::fail(Open &recording, const std::string &what, std::error_code error)
{
    const std::string failure = what + ": " + error.message();
    if (onFailure_ == OnFailure::EndTheRun)
        throw OutputError(failure);
    // What was written of it goes with it: no call names it.
    if (recording.writer)
        discard(recording);
    recording.path.clear();
    recording.failure = failure;
    if (!failing_)
        std::fprintf(stderr,
                     "e1decode: %s; calls go on without their recordings until one can be "
                     "written\n",
                     failure.c_str());
    failing_ = true;
}

void CallRecorder::written()
{
    if (failing_)
        std::fprintf(stderr, "e1decode: recordings are written again in %s\n", folder_.c_str());
    failing_ = false;
}

} // namespace e1decode
