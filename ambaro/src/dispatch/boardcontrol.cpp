// SPDX-License-Identifier: Apache-2.0
#include "dispatch/boardcontrol.h"

#include "ambaro/members.h"
#include "ambaro/textbuffer.h"
#include "dispatch/registry.h"
#include "encoding/cp1252.h"
#include "model/codes.h"

namespace ambaro {

namespace {
constexpr const char *kDllVersion = "Ambaro DLL 4.2.1 (placas E1 simuladas)";
constexpr const char *kControlVersion = "Ambaro ActiveX 4.2.1 (placas E1 simuladas)";
} // namespace

// Members are built in the order of their declaration, not of this list: loaded_ comes first
// because config is moved into it, then the event queue and the engine that the model parts refer
// to. Reordering the fields in the header would hand them unbuilt objects.
BoardControl::BoardControl(LoadedConfig config, std::shared_ptr<const Clock> clock)
    : loaded_(std::move(config)), engine_(std::move(clock), loaded_.config.speed),
      boards_(loaded_.config.boards, engine_.timeline(), events_, loaded_.config.speed),
      captures_(loaded_.config.captures, boards_, engine_.timeline(), loaded_.config.speed),
      calls_(boards_, engine_.timeline(), *loaded_.config.variant),
      traffic_(loaded_.config.traffic, boards_, calls_, engine_.timeline()),
      alarms_(loaded_.config.traffic, boards_, calls_, engine_.timeline()),
      script_(loaded_.config.script, loaded_.config.traffic.seed, boards_, calls_,
              engine_.timeline())
{
    // With a configuration it cannot use, the driver never starts: no
    // traffic is worth making.
    if (loaded_.valid()) {
        const auto lock = engine_.lock();
        if (!loaded_.config.record.empty())
            recorder_ =
                std::make_unique<TrunkRecorder>(loaded_.config.record, *loaded_.config.variant,
                                                boards_, calls_, engine_.timeline());
        traffic_.start();
        alarms_.start();
        // The script starts at the control's creation, model time 0.
        engine_.timeline().schedule(0, [this] { script_.resume(); });
        // Works with the next line: consumersBehind makes model time hold, and each delivery of
        // events notifies the engine so that it looks again.
        engine_.holdWhile([this] { return consumersBehind(); });
        events_.onDelivered([this] { engine_.notify(); });
    }
    // Started only once the hooks are in place, and with an invalid configuration too, though
    // nothing has been scheduled then.
    engine_.start();
    // Last, since the exported functions reach the control through the registry and must find it
    // complete.
    registry::add(this);
}

BoardControl::~BoardControl()
{
    // Undoes the constructor in reverse: no new export call first, then no model time, then no
    // deliveries. The delivery callback uses engine_, which is destroyed before events_, so the
    // queue must have stopped by then.
    registry::remove(this);
    engine_.stop();
    events_.stop();
    const auto lock = engine_.lock();
    boards_.closeRecordings();
    // The session recorded ends with the control.
    if (recorder_)
        recorder_->end();
}

void BoardControl::advise(EventSink sink)
{
    events_.advise(std::move(sink));
}

void BoardControl::adviseDeferred(DeferredSink sink)
{
    events_.adviseDeferred(std::move(sink));
}

bool BoardControl::consumersBehind() const
{
    // Exactly kMaxBacklog undelivered events already hold the model.
    return (recorder_ && recorder_->behind()) || events_.backlog() >= kMaxBacklog ||
           captures_.waiting();
}

void BoardControl::settle()
{
    // A model that holds for its consumers goes on once they have caught up,
    // until the replays have raised everything due: a consumer that caught
    // up after the last look lets the rest through on the next.
    for (;;) {
        // Kept from before the flush: if the model was holding, delivering the events lets it move
        // again, and another round must pick up what it then raises.
        const bool caughtUp = settleModel();
        if (recorder_)
            recorder_->settle();
        events_.flush();
        if (caughtUp && !captures_.holdingEvents())
            return;
    }
}

bool BoardControl::settleModel()
{
    const bool caughtUp = engine_.settle();
    const auto lock = engine_.lock();
    captures_.settle();
    // Asked after the captures have raised their events, since those alone can fill the backlog.
    return caughtUp && !consumersBehind();
}

// Takes no lock itself; it runs inside carryOut, which holds it. force means the configuration
// answers 0, so the result is Ok even when a configuration or a capture is unusable.
std::int16_t BoardControl::enableDriver(bool force)
{
    if (!force && !loaded_.valid())
        return code::InvalidConfiguration;
    // Read before the boards change: enabling a driver that is already on must not start the
    // captures again.
    const bool starting = !boards_.driverEnabled();
    const std::int16_t result = boards_.enableDriver(force);
    if (result != code::Ok || !starting || captures_.empty())
        return result;
    // Capture boards are found only when their captures can be read.
    if (!captures_.start(captureProblem_)) {
        // Rolls the boards back, so that the driver is not left on without its captures;
        // captureProblem_ keeps the reason for getErrorMessage.
        boards_.disableDriver(true);
        return force ? code::Ok : code::CaptureUnusable;
    }
    return code::Ok;
}

std::int16_t BoardControl::disableDriver(bool force)
{
    // Tells a real stop from a call on a driver already off, which must not end the recording
    // again.
    const bool running = boards_.driverEnabled();
    const std::int16_t result = boards_.disableDriver(force);
    if (!boards_.driverEnabled())
        captures_.stop();
    // The session recorded ends with the driver.
    if (running && !boards_.driverEnabled() && recorder_)
        recorder_->end();
    return result;
}

Variant BoardControl::getErrorMessage(int code, char *buffer)
{
    const auto lock = engine_.lock();
    std::string text;
    // The configured text comes first, then the detailed cause if one is known, and the general
    // text of the code last.
    if (const auto answer = loaded_.config.answers.errorText(code))
        text = *answer;
    else if (code == code::InvalidConfiguration && !loaded_.valid())
        text = loaded_.errorText();
    else if (code == code::CaptureUnusable && !captureProblem_.empty())
        text = captureProblem_;
    else
        text = errorText(code);
    // Texts are UTF-8 inside and Windows-1252 in the caller's buffer. A null buffer is passed
    // over, and the empty variant is returned either way.
    if (buffer)
        writeText(buffer, kControlBufferSize, cp1252::fromUtf8(text));
    return std::monostate{};
}

Variant BoardControl::getVersion(char *buffer, int which)
{
    const auto lock = engine_.lock();
    if (const auto answer = loaded_.config.answers.version(which)) {
        if (answer->text && buffer)
            writeText(buffer, kControlBufferSize, cp1252::fromUtf8(*answer->text));
        // A configured code is returned even when there is no buffer to write to.
        return answer->code;
    }
    if (!buffer || (which != 0 && which != 1))
        return code::InvalidParameter;
    // Both constants are plain ASCII, so they need no conversion.
    writeText(buffer, kControlBufferSize, which == 0 ? kDllVersion : kControlVersion);
    return code::Ok;
}

std::int32_t BoardControl::readCall(std::string_view function, std::int32_t port, char *buffer)
{
    const auto lock = engine_.lock();
    engine_.catchUp();
    if (!buffer)
        return code::InvalidParameter;
    // Looked up before the port is checked, so the configuration can answer for a port the boards
    // do not have.
    if (const auto answer = loaded_.config.answers.dllText(function, port)) {
        writeText(buffer, kDllBufferSize, cp1252::fromUtf8(*answer));
        return code::Ok;
    }
    if (!boards_.validPort(port))
        return code::UnknownPort;
    const auto call = boards_.lastCall(port);
    if (!call)
        return code::NoCall;
    // The two exports differ only here; a name other than GetE1Number gets the calling number.
    writeText(buffer, kDllBufferSize,
              cp1252::fromUtf8(function == exports::GetE1Number ? call->dialledNumber
                                                                : call->callingNumber));
    return code::Ok;
}

} // namespace ambaro
