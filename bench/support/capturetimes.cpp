// SPDX-License-Identifier: Apache-2.0
#include "capturetimes.h"
#include "lagsummary.h"

#include "e1/decoder/capturedecoder.h"
#include "e1/decoder/decodersink.h"

#include <iostream>
#include <string>

namespace bench {

namespace {
// Decodes a capture to record when each logger status happened, then matches statuses arriving in
// a replay against that record to find their lag. The sink fills the CaptureTimes while decode()
// and finish() run, so the first and last times are read after both. StatusClock only refers to
// the CaptureTimes, which must outlive it.
struct StatusSink : e1::DecoderSink
{
    explicit StatusSink(CaptureTimes &times) : times_(times) {}
    void event(const e1::Event &event) override
    {
        if (event.kind == e1::EventKind::LoggerStatus)
            times_.statuses[event.channel].push_back({event.value, event.time});
    }
    CaptureTimes &times_;
};
} // namespace

std::optional<CaptureTimes> CaptureTimes::read(const std::filesystem::path &capture)
{
    CaptureTimes times;
    StatusSink sink(times);
    std::string error;
    auto decoder = e1::CaptureDecoder::open(capture, e1::DecoderOptions{}, sink, error);
    if (!decoder) {
        std::cerr << error << "\n";
        return std::nullopt;
    }
    decoder->decode();
    decoder->finish();
    times.origin = decoder->firstTime().value_or(0);
    times.last = decoder->latestTime();
    return times;
}

std::optional<double> StatusClock::arrived(int port, int status, double seconds)
{
    // Ports of every board fold onto channels 1 to 60: port 60 gives 60, port 61 gives 1.
    const int channel = (port - 1) % 60 + 1;
    const auto found = times_.statuses.find(channel);
    if (found == times_.statuses.end())
        return std::nullopt;
    const auto &statuses = found->second;
    std::size_t &index = seen_[port];
    while (index < statuses.size() && statuses[index].value != status)
        ++index;
    if (index == statuses.size())
        return std::nullopt;
    // Moves past the match, so a repeated value finds the next one. At speed 2, a status 10 s into
    // the capture is due at 5 s; arriving at 5.03 s it lags 0.03 s.
    const double captureSeconds = static_cast<double>(statuses[index++].time - times_.origin) / 1e6;
    lags_.push_back(seconds - captureSeconds / speed_);
    return captureSeconds;
}

std::string StatusClock::summary() const
{
    return lagSummary(lags_, "no statuses");
}

} // namespace bench
