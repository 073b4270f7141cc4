// SPDX-License-Identifier: Apache-2.0
// Writes the capture of one E1 trunk at full load: all 30 channels busy in
// both directions, a new call about every 20 s on each channel, each with its
// register exchange, ringing and a conversation of tone bursts. Its MF tones
// are spandsp's, the same samples each time a signal is sent, as a switch's
// tones come on a digital trunk; or, with "noisy", spandsp's with a faint
// noise (±4 of 32 767), so that no block of a tone is ever the same again.

#include "e1/signalling/r2variants.h"
#include "e1/writer/capturewriter.h"
#include "e1/writer/mftonesource.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

// spandsp's MF tone with a faint noise of its own.
class NoisyTone final : public e1::AudioSource
{
public:
    NoisyTone(bool forward, int signal, std::uint32_t seed) : tone_(forward, signal), random_(seed)
    {
    }

    void fill(std::span<std::int16_t> samples) override
    {
        tone_.fill(samples);
        for (auto &sample : samples)
            sample = static_cast<std::int16_t>(sample + noise_(random_));
    }

private:
    e1::MfToneSource tone_;
    std::mt19937 random_;
    std::uniform_int_distribution<int> noise_{-4, 4};
};

e1::CapturePlan fullLoad(double minutes, const e1::R2Variant &variant, bool noisyTones)
{
    e1::CapturePlan plan;
    plan.variant = &variant;
    if (noisyTones) {
        plan.registers.tone = [tones = std::uint32_t{0}](bool forward, int signal) mutable {
            return std::make_shared<NoisyTone>(forward, signal, ++tones);
        };
    }
    plan.seconds = minutes * 60;
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> hold(9, 12);
    std::uniform_real_distribution<double> ring(0.5, 1.5);
    for (int channel = 1; channel <= e1::kChannels; ++channel) {
        double at = 0.05 + 0.6 * channel;
        for (int call = 0; at + 20 < plan.seconds; ++call) {
            e1::CallPlan plan_call;
            plan_call.channel = channel;
            plan_call.direction =
                (channel + call) % 2 ? calls::Direction::Incoming : calls::Direction::Outgoing;
            plan_call.at = at;
            plan_call.callingNumber = std::to_string(11'987'000'000LL + channel * 1000 + call);
            plan_call.dialledNumber = plan_call.direction == calls::Direction::Incoming
                                          ? std::to_string(2000 + channel)
                                          : std::to_string(2'125'550'000LL + call);
            plan_call.ringSeconds = ring(random);
            plan_call.holdSeconds = hold(random);
            plan_call.clears = call % 3 ? calls::Party::Caller : calls::Party::Called;
            plan_call.callerAudio = e1::makeCadence(600 + 10 * channel, -18, 1200, 1000);
            plan_call.calledAudio = e1::makeCadence(450 + 10 * channel, -20, 1000, 1200, 1100);
            plan.calls.push_back(plan_call);
            at += 20;
        }
    }
    return plan;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 5) {
        std::fprintf(stderr, "Usage: e1_fullload_capture OUT.e1cap [minutes=10] [variant=br] "
                             "[tones=spandsp|noisy]\n");
        return 2;
    }
    const double minutes = argc >= 3 ? std::atof(argv[2]) : 10;
    if (!(minutes > 0.5)) {
        std::fprintf(stderr, "e1_fullload_capture: minutes must be above 0.5\n");
        return 2;
    }
    const e1::R2Variant *variant = e1::variantNamed(argc >= 4 ? argv[3] : "br");
    if (!variant) {
        std::fprintf(stderr, "e1_fullload_capture: the variant must be one of %s\n",
                     e1::variantNames().c_str());
        return 2;
    }
    const std::string tones = argc == 5 ? argv[4] : "spandsp";
    if (tones != "spandsp" && tones != "noisy") {
        std::fprintf(stderr, "e1_fullload_capture: the tones must be spandsp or noisy\n");
        return 2;
    }
    const e1::CapturePlan plan = fullLoad(minutes, *variant, tones == "noisy");
    try {
        e1::writeCapture(plan, argv[1]);
    } catch (const std::exception &problem) {
        std::fprintf(stderr, "e1_fullload_capture: %s\n", problem.what());
        return 1;
    }
    std::printf("%zu calls in %.0f s written to %s\n", plan.calls.size(), plan.seconds, argv[1]);
    return 0;
}
