// SPDX-License-Identifier: Apache-2.0
#include "resumepoint.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace e1decode {

namespace {
// How far before a seizure a resumed decoder begins: the time it needs to
// find the frames' alignment and learn each line's state, many times over.
constexpr e1::CaptureTime kMargin = calls::seconds(2);
// Samples of where the decoder stood are kept this far apart at least.
constexpr e1::CaptureTime kSampleStep = calls::seconds(1);
// How often the place is saved when no call ends.
constexpr e1::CaptureTime kSaveStep = calls::seconds(10);

std::string firstBytesOf(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    std::string bytes(ResumePoint::kFirstBytes, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}
} // namespace

ResumePoint::ResumePoint(std::filesystem::path capture, Save save)
    : capture_(std::move(capture)), save_(std::move(save))
{
}

void ResumePoint::callStarted(const calls::CallRecord &call)
{
    open_[static_cast<std::size_t>(call.channel)] = call.seizure;
}

void ResumePoint::callEnded(const calls::CallRecord &call)
{
    open_[static_cast<std::size_t>(call.channel)].reset();
    save();
}

void ResumePoint::passed(e1::CaptureTime time, std::uint64_t position)
{
    if (samples_.empty() || time >= samples_.back().time + kSampleStep)
        samples_.push_back({time, position});
    // One sample at or before the bound is all a resumption needs.
    while (samples_.size() > 1 && samples_[1].time <= bound())
        samples_.pop_front();
    if (time >= savedAt_ + kSaveStep) {
        savedAt_ = time;
        save();
    }
}

void ResumePoint::fileChanged()
{
    samples_.clear();
    firstBytes_.clear();
    saved_.reset();
}

e1::CaptureTime ResumePoint::bound() const
{
    e1::CaptureTime oldest = samples_.empty() ? 0 : samples_.back().time;
    for (const auto &seizure : open_) {
        if (seizure)
            oldest = std::min(oldest, *seizure);
    }
    return oldest - kMargin;
}

std::uint64_t ResumePoint::offset() const
{
    const e1::CaptureTime limit = bound();
    const auto after = std::find_if(samples_.begin(), samples_.end(),
                                    [&](const Sample &sample) { return sample.time > limit; });
    return after == samples_.begin() ? 0 : std::prev(after)->position;
}

void ResumePoint::save()
{
    if (firstBytes_.size() < kFirstBytes)
        firstBytes_ = firstBytesOf(capture_);
    const std::uint64_t at = offset();
    if (firstBytes_.empty() || saved_ == at)
        return;
    saved_ = at;
    save_({firstBytes_, at});
}

} // namespace e1decode
