// SPDX-License-Identifier: Apache-2.0
#include "model/scriptplayer.h"

namespace ambaro {

namespace {
// Scripted calls draw their signal timing from a stream of their own, one
// per step, so that they do not shift the generated traffic.
constexpr std::uint64_t kScriptStream = 1000;

template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Clang before 17 does not deduce an aggregate's arguments by itself.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;
} // namespace

ScriptPlayer::ScriptPlayer(std::vector<ScriptStep> steps, std::uint64_t seed, Boards &boards,
                           Calls &calls, Timeline &timeline)
    : steps_(std::move(steps)), seed_(seed), boards_(boards), calls_(calls), timeline_(timeline)
{
}

void ScriptPlayer::resume()
{
    while (next_ < steps_.size() && timeline_.now() >= sleepUntil_) {
        if (!play(steps_[next_]))
            return;
        ++next_;
    }
}

bool ScriptPlayer::play(const ScriptStep &step)
{
    return std::visit(Overloaded{
                          [&](const SleepStep &sleep) {
                              sleepUntil_ = timeline_.now() + sleep.seconds;
                              timeline_.schedule(sleepUntil_, [this] { resume(); });
                              return true;
                          },
                          [&](const WaitStep &wait) {
                              switch (wait.until) {
                              case WaitStep::Until::Driver:
                                  return boards_.driverEnabled();
                              case WaitStep::Until::Logger:
                                  return boards_.hasLogger(wait.port);
                              case WaitStep::Until::Recording:
                                  return boards_.isRecording(wait.port);
                              }
                              return false;
                          },
                          [&](const EventStep &event) {
                              boards_.raise(event.dispid, event.args);
                              return true;
                          },
                          [&](const CallScriptStep &call) {
                              calls_.place(boards_.channelOf(call.port), call.call,
                                           Random::derive(seed_, kScriptStream + next_));
                              return true;
                          },
                      },
                      step);
}

} // namespace ambaro
