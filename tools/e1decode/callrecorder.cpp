#include "callrecorder.h"

#include "e1/capture/utctime.h"
#include "e1/signalling/alawtable.h"

#include <algorithm>

namespace e1decode {

std::string recordingName(const e1::CallRecord &call)
{
    std::string stamp;
    for (const char c : e1::formatUtc(call.start)) {
        if (c != '-' && c != ':')
            stamp += c;
    }
    char channel[8];
    std::snprintf(channel, sizeof channel, "%02d", call.channel);
    return stamp + "-ch" + channel + '-' +
           (call.direction == e1::CallDirection::Incoming ? "incoming" : "outgoing") + ".wav";
}

CallRecorder::CallRecorder(std::filesystem::path folder, bool stereo)
    : folder_(std::move(folder)), stereo_(stereo)
{
}

std::filesystem::path CallRecorder::freePath(const e1::CallRecord &call) const
{
    const std::string name = recordingName(call);
    std::filesystem::path path = folder_ / name;
    const std::string stem = name.substr(0, name.size() - 4);
    for (int copy = 2; std::filesystem::exists(path); ++copy)
        path = folder_ / (stem + '-' + std::to_string(copy) + ".wav");
    return path;
}

void CallRecorder::callStarted(const e1::CallRecord &call)
{
    const std::filesystem::path path = freePath(call);
    auto writer = wav::WavWriter::create(path, wav::format::Pcm16, stereo_ ? 2 : 1);
    if (!writer) {
        failures_.push_back("cannot create " + path.string());
        return;
    }
    open_[call.id] = std::move(writer);
}

void CallRecorder::callAudio(const e1::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                             std::span<const std::uint8_t> fromPbx)
{
    const auto found = open_.find(call.id);
    if (found == open_.end())
        return;
    const auto &linear = e1::aLawToLinearTable();
    samples_.clear();
    for (std::size_t i = 0; i < fromNetwork.size(); ++i) {
        const int network = linear[fromNetwork[i]];
        const int pbx = linear[fromPbx[i]];
        if (stereo_) {
            samples_.push_back(static_cast<std::int16_t>(network));
            samples_.push_back(static_cast<std::int16_t>(pbx));
        } else {
            samples_.push_back(static_cast<std::int16_t>(std::clamp(network + pbx, -32768, 32767)));
        }
    }
    if (!found->second->append(samples_)) {
        failures_.push_back("cannot write the recording of the call on channel " +
                            std::to_string(call.channel) + " at " + e1::formatUtc(call.start));
        open_.erase(found);
    }
}

void CallRecorder::callEnded(const e1::CallRecord &call)
{
    const auto found = open_.find(call.id);
    if (found == open_.end())
        return;
    if (!found->second->close())
        failures_.push_back("cannot finish the recording of the call on channel " +
                            std::to_string(call.channel) + " at " + e1::formatUtc(call.start));
    open_.erase(found);
}

} // namespace e1decode
