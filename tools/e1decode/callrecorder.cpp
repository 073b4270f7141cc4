// SPDX-License-Identifier: Apache-2.0
#include "callrecorder.h"

#include "outputerror.h"

#include "audiofile/formats.h"
#include "callrecord/recordingname.h"
#include "e1/signalling/alawtable.h"

#include <algorithm>

namespace e1decode {

namespace {
// How much sound may wait for a flush: half a second, as the board
// library's recordings.
constexpr std::uint64_t kFlushLag = wav::kSampleRate / 2;
} // namespace

CallRecorder::CallRecorder(std::filesystem::path folder, bool stereo)
    : folder_(std::move(folder)), stereo_(stereo)
{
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
    // Each copy of the name is tried by creating it: a name is taken when
    // creating it finds something there, never by a look that a link or
    // another program could make wrong before the file is made.
    const audiofile::Format &format = audiofile::defaultFormat();
    std::error_code error;
    recording.path = calls::freeRecordingPath(
        folder_, calls::channelRecordingName(call),
        [&](const std::filesystem::path &candidate) {
            recording.writer = format.make(candidate, {.channels = stereo_ ? 2 : 1}, error);
            return !recording.writer && error == std::errc::file_exists;
        },
        format);
    if (!recording.writer)
        throw OutputError("cannot create " + recording.path.string() + ": " + error.message());
}

const std::filesystem::path &CallRecorder::recordingOf(int channel) const
{
    return open_[static_cast<std::size_t>(channel)].path;
}

void CallRecorder::callAudio(const calls::CallRecord &call,
                             std::span<const std::uint8_t> fromNetwork,
                             std::span<const std::uint8_t> fromPbx)
{
    Open &recording = open_[static_cast<std::size_t>(call.channel)];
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
    write(recording, samples_);
}

void CallRecorder::write(Open &recording, std::span<const std::int16_t> samples)
{
    audiofile::Writer &writer = *recording.writer;
    const std::size_t channels = stereo_ ? 2 : 1;
    while (!samples.empty()) {
        const std::uint64_t room = kFlushLag - (writer.samples() - writer.flushedSamples());
        const std::size_t count =
            std::min<std::size_t>(samples.size(), static_cast<std::size_t>(room) * channels);
        if (!writer.append(samples.first(count)))
            fail(recording);
        samples = samples.subspan(count);
        if (writer.samples() - writer.flushedSamples() >= kFlushLag && !writer.flush())
            fail(recording);
    }
}

void CallRecorder::callEnded(const calls::CallRecord &call)
{
    Open &recording = open_[static_cast<std::size_t>(call.channel)];
    if (!recording.writer)
        return;
    if (!recording.writer->close())
        fail(recording);
    recording.writer.reset();
}

void CallRecorder::fail(const Open &recording)
{
    throw OutputError("cannot write " + recording.path.string() + ": " +
                      recording.writer->error().message());
}

} // namespace e1decode
