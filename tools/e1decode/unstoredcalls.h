// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "fanoutsink.h"
#include "storeledger.h"

#include "e1/types.h"

#include <array>

namespace e1decode {

// Hands its sinks only the calls the store does not keep yet: a capture
// decoded again, or followed again from before where the last run stopped,
// records, keeps and lists none of those twice. Each call is judged as it
// starts, by its site, board, channel and seizure.
class UnstoredCalls final : public e1::DecoderSink
{
public:
    explicit UnstoredCalls(StoreLedger &ledger) : ledger_(ledger) {}

    // The sinks it hands the calls on to.
    FanoutSink &sinks() { return sinks_; }

    void callStarted(const calls::CallRecord &call) override
    {
        kept_[index(call)] = ledger_.keeps(call);
        if (!kept_[index(call)])
            sinks_.callStarted(call);
    }
    void callAudio(const calls::CallRecord &call, std::span<const std::uint8_t> fromNetwork,
                   std::span<const std::uint8_t> fromPbx) override
    {
        if (!kept_[index(call)])
            sinks_.callAudio(call, fromNetwork, fromPbx);
    }
    void callEnded(const calls::CallRecord &call) override
    {
        if (!kept_[index(call)])
            sinks_.callEnded(call);
    }

private:
    static std::size_t index(const calls::CallRecord &call)
    {
        return static_cast<std::size_t>(call.channel);
    }

    StoreLedger &ledger_;
    FanoutSink sinks_;
    // Whether the store kept the channel's call in progress already.
    std::array<bool, e1::kChannels + 1> kept_{};
};

} // namespace e1decode
