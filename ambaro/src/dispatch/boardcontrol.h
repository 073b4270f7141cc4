// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/control.h"
#include "config/configfile.h"
#include "model/alarms.h"
#include "model/boards.h"
#include "model/calls.h"
#include "model/capture/captureboards.h"
#include "model/scriptplayer.h"
#include "model/traffic.h"
#include "model/trunkrecorder.h"
#include "runtime/clock.h"
#include "runtime/engine.h"
#include "runtime/eventqueue.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace ambaro {

// The control: its dispatch surface over the model of the boards, with the
// configuration's answers in front of the model's own.
//
// The model waits for its consumers: its time holds while kMaxBacklog
// events or more have not been delivered, while a capture board's replay
// waits for the events it raised to be handled, and while the session's
// recorder is behind; so a window that handles events late is never far
// behind, and a replay runs no faster than it is heard.
class BoardControl final : public Dispatch
{
public:
    static constexpr std::size_t kMaxBacklog = 2000;

    BoardControl(LoadedConfig config, std::shared_ptr<const Clock> clock);
    ~BoardControl() override;

    BoardControl(const BoardControl &) = delete;
    BoardControl &operator=(const BoardControl &) = delete;

    Variant invoke(int dispid, const std::vector<Variant> &args) override;
    Variant getProperty(int dispid) override;
    void putProperty(int dispid, const Variant &value) override;
    void advise(EventSink sink) override;
    void adviseDeferred(DeferredSink sink) override;

    // The DLL functions: writes the port's call's E1 number
    // (mr_GetE1Number) or calling number (mr_GetCallerId).
    std::int32_t readCall(std::string_view function, std::int32_t port, char *buffer);

    // Waits until the model has caught up with the clock (capture boards
    // included: what became due is decoded and raised), the trunk's capture
    // (with "record") holds the model's present and every event
    // raised so far has been delivered.
    void settle();
    // Waits until the model has caught up with the clock and the capture
    // boards have raised what they decoded, or the model holds for its
    // consumers (what it raised is not waited for); true in the first case.
    bool settleModel();

private:
    // A handler per operation and property, keyed by dispatch id as in
    // members.h (dispatch/memberhandlers.cpp).
    struct Handlers;

    // The steps most operations' handlers come down to, with the
    // configuration's answers in front of the model's own
    // (dispatch/memberhandlers.cpp).
    template <typename Operation>
    Variant carryOut(std::string_view name, std::optional<int> key, Operation operation);
    template <typename Query>
    Variant query(std::string_view name, std::optional<int> key, Query query);
    // Under the engine's lock: whether the model must wait for its consumers.
    bool consumersBehind() const;
    std::int16_t enableDriver(bool force);
    std::int16_t disableDriver(bool force);
    Variant getErrorMessage(int code, char *buffer);
    Variant getVersion(char *buffer, int which);

    LoadedConfig loaded_;
    EventQueue events_;
    Engine engine_;
    Boards boards_;
    CaptureBoards captures_;
    // Why the captures could not be opened, for GetErrorMessage.
    std::string captureProblem_;
    Calls calls_;
    Traffic traffic_;
    Alarms alarms_;
    ScriptPlayer script_;
    // The "record" member's capture of the first board's trunk.
    std::unique_ptr<TrunkRecorder> recorder_;
    std::u16string configPath_;
    std::u16string stockSigPath_;
};

} // namespace ambaro
