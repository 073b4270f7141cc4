// SPDX-License-Identifier: Apache-2.0
#include "calls/callaudio.h"

#include <gtest/gtest.h>
#include <vector>

namespace e1 {
namespace {

// Feeds CallAudio the two sides of a call at unequal pace and gathers what it delivers, to show
// that both directions always come out equally long, with idle filling the side that lacks bytes.
struct AudioCollector final : DecoderSink
{
    void callAudio(const calls::CallRecord &, std::span<const std::uint8_t> network,
                   std::span<const std::uint8_t> pbx) override
    {
        ASSERT_EQ(network.size(), pbx.size());
        fromNetwork.insert(fromNetwork.end(), network.begin(), network.end());
        fromPbx.insert(fromPbx.end(), pbx.begin(), pbx.end());
    }
    std::vector<std::uint8_t> fromNetwork, fromPbx;
};

TEST(CallAudio, HandsOverBothDirectionsInStep)
{
    CallAudio audio;
    AudioCollector sink;
    const calls::CallRecord call;
    audio.start();
    const std::uint8_t network = 1;
    const std::uint8_t pbx = 2;
    // With a step of 0 the one byte is read 3000 times.
    audio.push(Side::Network, &network, 0, 3000);
    audio.deliver(call, sink);
    EXPECT_TRUE(sink.fromNetwork.empty());
    audio.push(Side::Pbx, &pbx, 0, 2000);
    audio.deliver(call, sink);
    EXPECT_EQ(sink.fromNetwork, std::vector<std::uint8_t>(2000, 1));
    EXPECT_EQ(sink.fromPbx, std::vector<std::uint8_t>(2000, 2));
    // Hands over the 1000 network bytes that had no counterpart, so both sides end at 3000.
    audio.finish(call, sink);
    EXPECT_EQ(sink.fromNetwork.size(), 3000u);
    EXPECT_EQ(sink.fromPbx.back(), kIdleALaw);
}

TEST(CallAudio, ADirectionThatStopsIsFilledWithIdleSoTheOtherFlows)
{
    CallAudio audio;
    AudioCollector sink;
    const calls::CallRecord call;
    audio.start();
    const std::uint8_t pbx = 3;
    // Five seconds of one side alone; at least three must have come out, so at most two are held
    // back.
    for (int i = 0; i < 5 * kFramesPerSecond; ++i) {
        audio.push(Side::Pbx, &pbx, 0, 1);
        if (i % 8 == 7)
            audio.deliver(call, sink);
    }
    EXPECT_GE(sink.fromPbx.size(), 3u * kFramesPerSecond);
    EXPECT_EQ(sink.fromNetwork.front(), kIdleALaw);
}

} // namespace
} // namespace e1
