#include "dispatch/boardcontrol.h"

#include "ambaro/members.h"
#include "ambaro/textbuffer.h"
#include "dispatch/arguments.h"
#include "dispatch/registry.h"
#include "encoding/cp1252.h"
#include "model/codes.h"

#include <stdexcept>

namespace ambaro {

namespace {
constexpr const char *kDllVersion = "Ambaro DLL 4.2.1 (placas E1 simuladas)";
constexpr const char *kControlVersion = "Ambaro ActiveX 4.2.1 (placas E1 simuladas)";
} // namespace

BoardControl::BoardControl(LoadedConfig config, std::shared_ptr<const Clock> clock)
    : loaded_(std::move(config)), engine_(std::move(clock), loaded_.config.speed),
      boards_(loaded_.config.boards, engine_.timeline(), events_, loaded_.config.speed),
      captures_(loaded_.config.captures, boards_, engine_.timeline(), loaded_.config.speed),
      calls_(boards_, engine_.timeline()),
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
            recorder_ = std::make_unique<TrunkRecorder>(loaded_.config.record, boards_, calls_,
                                                        engine_.timeline());
        traffic_.start();
        alarms_.start();
        // The script starts at the control's creation, model time 0.
        engine_.timeline().schedule(0, [this] { script_.resume(); });
    }
    engine_.start();
    registry::add(this);
}

BoardControl::~BoardControl()
{
    registry::remove(this);
    engine_.stop();
    events_.stop();
    {
        const auto lock = engine_.lock();
        boards_.closeRecordings();
    }
    // The calls still going are written to their end.
    recorder_.reset();
}

void BoardControl::advise(EventSink sink)
{
    events_.advise(std::move(sink));
}

void BoardControl::settle()
{
    engine_.settle();
    {
        const auto lock = engine_.lock();
        captures_.settle();
    }
    if (recorder_)
        recorder_->settle();
    events_.flush();
}

// An operation that returns a code: a non-zero answer is returned with the
// model unchanged; an answer of 0 carries the operation out as if it
// succeeded; without an answer the model decides.
template <typename Operation>
Variant BoardControl::carryOut(std::string_view name, std::optional<int> key, Operation operation)
{
    const auto lock = engine_.lock();
    engine_.catchUp();
    const auto answer = loaded_.config.answers.result(name, key);
    if (answer && *answer != 0)
        return *answer;
    const std::int16_t result = operation(answer.has_value());
    // A script waiting for what the operation changed goes on at once.
    script_.resume();
    engine_.notify();
    return answer ? std::int16_t{0} : result;
}

// An operation that returns a value: an answer replaces the model's.
template <typename Query>
Variant BoardControl::query(std::string_view name, std::optional<int> key, Query query)
{
    const auto lock = engine_.lock();
    engine_.catchUp();
    if (const auto answer = loaded_.config.answers.result(name, key))
        return *answer;
    return query();
}

std::int16_t BoardControl::enableDriver(bool force)
{
    if (!force && !loaded_.valid())
        return code::InvalidConfiguration;
    const bool starting = !boards_.driverEnabled();
    const std::int16_t result = boards_.enableDriver(force);
    if (result != code::Ok || !starting || captures_.empty())
        return result;
    // Capture boards are found only when their captures can be read.
    if (!captures_.start(captureProblem_)) {
        boards_.disableDriver(true);
        return force ? code::Ok : code::CaptureUnusable;
    }
    return code::Ok;
}

std::int16_t BoardControl::disableDriver(bool force)
{
    const std::int16_t result = boards_.disableDriver(force);
    if (!boards_.driverEnabled())
        captures_.stop();
    return result;
}

Variant BoardControl::invoke(int dispid, const std::vector<Variant> &args)
{
    const Member *operation = findMember(dispid);
    if (!operation || operation->kind != Member::Kind::Operation)
        throw DispatchError("unknown operation, dispatch id " + std::to_string(dispid));
    const Arguments a(operation->name, args, operation->arguments);
    const std::string_view name = operation->name;
    switch (dispid) {
    case dispid::EnableDriver:
        return carryOut(name, {}, [&](bool force) { return enableDriver(force); });
    case dispid::DisableDriver:
        return carryOut(name, {}, [&](bool force) { return disableDriver(force); });
    case dispid::SetRecordFormat: {
        const int port = a.number(0), format = a.number(1);
        return carryOut(name, port,
                        [&](bool force) { return boards_.setRecordFormat(port, format, force); });
    }
    case dispid::RecordFile: {
        const int port = a.number(0);
        const std::u16string &path = a.text(1);
        a.text(2); // a reserved text; these boards ignore it
        return carryOut(name, port,
                        [&](bool force) { return boards_.recordFile(port, path, force); });
    }
    case dispid::StopRecordFile: {
        const int port = a.number(0);
        return carryOut(name, port,
                        [&](bool force) { return boards_.stopRecordFile(port, force); });
    }
    case dispid::SetStartupParameter: {
        const int value = a.number(0);
        return carryOut(name, {},
                        [&](bool force) { return boards_.setStartupParameter(value, force); });
    }
    case dispid::GetPortCount:
        return query(name, {}, [&] { return boards_.portCount(); });
    case dispid::GetCardCount:
        return query(name, {}, [&] { return boards_.boardCount(); });
    case dispid::GetCallDirection: {
        const int port = a.number(0);
        return query(name, port, [&] { return boards_.callDirection(port); });
    }
    case dispid::SetCardSync: {
        const int card = a.number(0), mode = a.number(1);
        return carryOut(name, card,
                        [&](bool force) { return boards_.setCardSync(card, mode, force); });
    }
    case dispid::SetAutoAlarm: {
        const int card = a.number(0), mode = a.number(1);
        return carryOut(name, card,
                        [&](bool force) { return boards_.setAutoAlarm(card, mode, force); });
    }
    case dispid::EnableInputBuffer: {
        const int port = a.number(0), mode = a.number(1);
        return carryOut(name, port,
                        [&](bool force) { return boards_.enableInputBuffer(port, mode, force); });
    }
    case dispid::DisableInputBuffer: {
        const int port = a.number(0);
        return carryOut(name, port,
                        [&](bool force) { return boards_.disableInputBuffer(port, force); });
    }
    case dispid::GetErrorMessage:
        return getErrorMessage(a.number(0), a.buffer(1));
    case dispid::GetVersion:
        return getVersion(a.buffer(0), a.number(1));
    case dispid::CreateLogger: {
        const int port = a.number(0), mode = a.number(1);
        return carryOut(name, port,
                        [&](bool force) { return boards_.createLogger(port, mode, force); });
    }
    case dispid::DestroyLogger: {
        const int port = a.number(0);
        return carryOut(name, port, [&](bool force) { return boards_.destroyLogger(port, force); });
    }
    default:
        break;
    }
    // The operation table and the cases above name the same operations.
    throw std::logic_error("no handler for " + std::string(name));
}

Variant BoardControl::getErrorMessage(int code, char *buffer)
{
    const auto lock = engine_.lock();
    std::string text;
    if (const auto answer = loaded_.config.answers.errorText(code))
        text = *answer;
    else if (code == code::InvalidConfiguration && !loaded_.valid())
        text = loaded_.errorText();
    else if (code == code::CaptureUnusable && !captureProblem_.empty())
        text = captureProblem_;
    else
        text = errorText(code);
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
        return answer->code;
    }
    if (!buffer || (which != 0 && which != 1))
        return code::InvalidParameter;
    writeText(buffer, kControlBufferSize, which == 0 ? kDllVersion : kControlVersion);
    return code::Ok;
}

std::int16_t BoardControl::property(int dispid, std::int16_t model)
{
    return loaded_.config.answers.property(findMember(dispid)->name).value_or(model);
}

Variant BoardControl::getProperty(int dispid)
{
    const auto lock = engine_.lock();
    switch (dispid) {
    case dispid::ConfigPath:
        return configPath_;
    case dispid::StockSigPath:
        return stockSigPath_;
    case dispid::BoardCount:
        return property(dispid::BoardCount, boards_.boardCount());
    case dispid::FirmwareVersion:
        return property(dispid::FirmwareVersion, boards_.firmwareVersion());
    case dispid::DriverVersion:
        return property(dispid::DriverVersion, kDriverVersion);
    case dispid::DriverEnabled:
        return property(dispid::DriverEnabled,
                        static_cast<std::int16_t>(boards_.driverEnabled() ? 1 : 0));
    default:
        throw DispatchError("unknown property, dispatch id " + std::to_string(dispid));
    }
}

void BoardControl::putProperty(int dispid, const Variant &value)
{
    const auto lock = engine_.lock();
    std::u16string *target = dispid == dispid::ConfigPath     ? &configPath_
                             : dispid == dispid::StockSigPath ? &stockSigPath_
                                                              : nullptr;
    if (!target)
        throw DispatchError("property " + std::to_string(dispid) + " cannot be written");
    const auto *text = std::get_if<std::u16string>(&value);
    if (!text)
        throw DispatchError("property " + std::to_string(dispid) + " takes a string");
    *target = *text;
}

std::int32_t BoardControl::readCall(std::string_view function, std::int32_t port, char *buffer)
{
    const auto lock = engine_.lock();
    engine_.catchUp();
    if (!buffer)
        return code::InvalidParameter;
    if (const auto answer = loaded_.config.answers.dllText(function, port)) {
        writeText(buffer, kDllBufferSize, cp1252::fromUtf8(*answer));
        return code::Ok;
    }
    if (!boards_.validPort(port))
        return code::UnknownPort;
    const auto call = boards_.lastCall(port);
    if (!call)
        return code::NoCall;
    writeText(buffer, kDllBufferSize,
              cp1252::fromUtf8(function == exports::GetE1Number ? call->dialledNumber
                                                                : call->callingNumber));
    return code::Ok;
}

} // namespace ambaro
