// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/decodersink.h"

#include <vector>

namespace e1decode {

// Hands every report to each of several sinks, in the order they were
// added. It implements the decoder's whole interface, whose callbacks are
// all pure: one added there and not forwarded here leaves this class
// abstract, and e1decode does not build.
class FanoutSink final : public e1::DecoderReports
{
public:
    void add(e1::DecoderReports &sink) { sinks_.push_back(&sink); }
    void event(const e1::Event &event) override
    {
        for (auto *sink : sinks_)
            sink->event(event);
    }
    void callStarted(const calls::CallRecord &call) override
    {
        for (auto *sink : sinks_)
            sink->callStarted(call);
    }
    void registerEnded(const calls::CallRecord &call) override
    {
        for (auto *sink : sinks_)
            sink->registerEnded(call);
    }
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override
    {
        for (auto *sink : sinks_)
            sink->callAudio(call, fromNetwork, fromPbx);
    }
    void callEnded(const calls::CallRecord &call) override
    {
        for (auto *sink : sinks_)
            sink->callEnded(call);
    }

private:
    std::vector<e1::DecoderReports *> sinks_;
};

} // namespace e1decode
