#include "callrecorder.h"

#include "callstore/recordingname.h"
#include "callstore/utctime.h"
#include "e1/signalling/alawtable.h"

namespace e1decode {

CallRecorder::CallRecorder(std::filesystem::path folder, bool stereo)
    : folder_(std::move(folder)), stereo_(stereo)
{
}

void CallRecorder::fail(const std::string &what, const calls::CallRecord &call)
{
    failures_.push_back(what + " the recording of the call on channel " +
                        std::to_string(call.channel) + " at " + calls::formatUtc(call.seizure));
}

bool CallRecorder::reopen()
{
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    return std::filesystem::is_directory(folder_, error);
}

void CallRecorder::callStarted(const calls::CallRecord &call)
{
    const std::filesystem::path path = calls::freeRecordingPath(
        folder_, calls::channelRecordingName(call),
        [](const std::filesystem::path &candidate) { return std::filesystem::exists(candidate); });
    auto writer = wav::WavWriter::create(path, wav::format::Pcm16, stereo_ ? 2 : 1);
    if (!writer) {
        failures_.push_back("cannot create " + path.string());
        return;
    }
    open_[static_cast<std::size_t>(call.channel)] = std::move(writer);
}

void CallRecorder::callAudio(const calls::CallRecord &call,
                             std::span<const std::uint8_t> fromNetwork,
                             std::span<const std::uint8_t> fromPbx)
{
    auto &writer = open_[static_cast<std::size_t>(call.channel)];
    if (!writer)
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
    if (!writer->append(samples_)) {
        fail("cannot write", call);
        writer.reset();
    }
}

void CallRecorder::callEnded(const calls::CallRecord &call)
{
    auto &writer = open_[static_cast<std::size_t>(call.channel)];
    if (!writer)
        return;
    if (!writer->close())
        fail("cannot finish", call);
    writer.reset();
}

} // namespace e1decode
