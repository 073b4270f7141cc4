// SPDX-License-Identifier: Apache-2.0
#include "ambaro/members.h"
#include "dispatch/arguments.h"
#include "dispatch/boardcontrol.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// What each operation and property of the control does. The public table
// (ambaro/members.h) names and shapes the members for every reader, the
// telephony wrapper included, so it must not reach into the model; the
// private tables here, keyed by the same dispatch ids, hold a handler per
// member. Checks beside them make a member without a handler, or a handler
// without a member, fail to build.
namespace ambaro {

namespace {

// Ties a dispatch id to the code that carries it out. The handler is a plain function pointer,
// which a lambda without captures converts to, so the whole table can be a constant.
struct OperationHandler
{
    int dispid;
    Variant (*invoke)(BoardControl &control, const Arguments &args);
};

// A property either holds a text that the caller writes and reads back, or
// reads a number from the model that the configuration may answer instead.
struct PropertyHandler
{
    int dispid;
    // Exactly one of text and number is set, and getProperty chooses by testing text;
    // numbersWhereAnswered refuses a table where both or neither are.
    std::u16string BoardControl::*text;
    std::int16_t (*number)(const BoardControl &control);
};

constexpr PropertyHandler textProperty(int dispid, std::u16string BoardControl::*text)
{
    return {dispid, text, nullptr};
}

constexpr PropertyHandler numberProperty(int dispid,
                                         std::int16_t (*number)(const BoardControl &control))
{
    return {dispid, nullptr, number};
}

// A linear search, usable at compile time and enough for tables this short. The result points into
// the table; null means that no handler has the id.
template <typename Handler, std::size_t Count>
constexpr const Handler *handlerOf(const std::array<Handler, Count> &handlers, int dispid)
{
    for (const Handler &handler : handlers) {
        if (handler.dispid == dispid)
            return &handler;
    }
    return nullptr;
}

// The checks below compare values, not pointers: with the null sanitizer on,
// GCC does not evaluate a pointer test in a constant expression.
constexpr bool isMember(int dispid, Member::Kind kind)
{
    for (const Member &member : kMembers) {
        // An id of the other kind counts as no member, so a property's id in the operations' table
        // fails the build.
        if (member.dispid == dispid)
            return member.kind == kind;
    }
    return false;
}

// Every member of the kind has one handler and every handler names a member
// of the kind: there are as many handlers as members, each naming its own.
template <typename Handler, std::size_t Count>
constexpr bool oneHandlerPerMember(const std::array<Handler, Count> &handlers, Member::Kind kind)
{
    std::size_t members = 0;
    for (const Member &member : kMembers) {
        if (member.kind == kind)
            ++members;
    }
    for (std::size_t i = 0; i < Count; ++i) {
        if (!isMember(handlers[i].dispid, kind))
            return false;
        // Without this test a repeated handler could hide an absent one: for members A, B and C,
        // the handlers A, A and B also number three.
        for (std::size_t earlier = 0; earlier < i; ++earlier) {
            if (handlers[earlier].dispid == handlers[i].dispid)
                return false;
        }
    }
    return members == Count;
}

// The configuration answers exactly the properties whose value is a number.
constexpr bool numbersWhereAnswered(const auto &properties)
{
    for (const PropertyHandler &property : properties) {
        const bool number = property.number != nullptr;
        const bool text = property.text != nullptr;
        bool found = false;
        bool integer = false;
        for (const Member &member : kMembers) {
            if (member.dispid == property.dispid) {
                found = true;
                integer = member.integer;
            }
        }
        // The last test refuses a handler with both pointers or with neither. A text property
        // passes when the member is not an integer: integer and number are then both false, and
        // text is true.
        if (!found || integer != number || number == text)
            return false;
    }
    return true;
}

} // namespace

// An operation that returns a code: a non-zero answer is returned with the
// model unchanged; an answer of 0 carries the operation out as if it
// succeeded; without an answer the model decides.
template <typename Operation>
Variant BoardControl::carryOut(std::string_view name, std::optional<int> key, Operation operation)
{
    // Held to the end, so the operation and the script's reaction to it are one step for the other
    // threads. The handlers called from here therefore take no lock of their own.
    const auto lock = engine_.lock();
    // Brings the model up to the present first, so that the operation acts on the state of now and
    // not on that of the last event.
    engine_.catchUp();
    const auto answer = loaded_.config.answers.result(name, key);
    // Returns before the script and the engine are told anything, as nothing has changed.
    if (answer && *answer != 0)
        return *answer;
    // An answer still present here is 0, so has_value() is the operation's force flag: true makes
    // it go ahead where the model would have refused.
    const std::int16_t result = operation(answer.has_value());
    // A script waiting for what the operation changed goes on at once.
    script_.resume();
    engine_.notify();
    // With an answer of 0 the operation's own result is dropped, and the caller sees 0 whatever it
    // was.
    return answer ? std::int16_t{0} : result;
}

// An operation that returns a value: an answer replaces the model's.
template <typename Query>
Variant BoardControl::query(std::string_view name, std::optional<int> key, Query query)
{
    // Same lock and catching up as carryOut, but no script or engine to tell, since a query leaves
    // the boards as they are.
    const auto lock = engine_.lock();
    engine_.catchUp();
    // Here 0 is an ordinary value: any answer, zero included, replaces the model's.
    if (const auto answer = loaded_.config.answers.result(name, key))
        return *answer;
    return query();
}

// Nested in the control so that the lambdas can reach its private members, which a table outside
// the class could not.
struct BoardControl::Handlers
{
    // The handlers share one pattern: read the arguments, then call carryOut or query. Reading
    // comes first, so an argument of the wrong type throws before the lock is taken and even when
    // the configuration has an answer. The second argument is the key under which that answer is
    // looked up, a port or a card, or {} where the operation concerns neither.
    static constexpr auto operations = std::to_array<OperationHandler>({
        {dispid::EnableDriver,
         [](BoardControl &control, const Arguments &args) {
             return control.carryOut(args.operation(), {},
                                     [&](bool force) { return control.enableDriver(force); });
         }},
        {dispid::DisableDriver,
         [](BoardControl &control, const Arguments &args) {
             return control.carryOut(args.operation(), {},
                                     [&](bool force) { return control.disableDriver(force); });
         }},
        {dispid::SetRecordFormat,
         [](BoardControl &control, const Arguments &args) {
             // Read as 16-bit numbers and widened to int, which lets the port double as the
             // answer's key.
             const int port = args.number(0), format = args.number(1);
             return control.carryOut(args.operation(), port, [&](bool force) {
                 return control.boards_.setRecordFormat(port, format, force);
             });
         }},
        {dispid::RecordFile,
         [](BoardControl &control, const Arguments &args) {
             const int port = args.number(0);
             // References into the caller's arguments. They hold because carryOut runs the
             // operation before it returns and does not keep it.
             const std::u16string &path = args.text(1);
             const std::u16string &bitrate = args.text(2);
             return control.carryOut(args.operation(), port, [&](bool force) {
                 return control.boards_.recordFile(port, path, bitrate, force);
             });
         }},
        {dispid::StopRecordFile,
         [](BoardControl &control, const Arguments &args) {
             const int port = args.number(0);
             return control.carryOut(args.operation(), port, [&](bool force) {
                 return control.boards_.stopRecordFile(port, force);
             });
         }},
        {dispid::SetStartupParameter,
         [](BoardControl &control, const Arguments &args) {
             const int value = args.number(0);
             return control.carryOut(args.operation(), {}, [&](bool force) {
                 return control.boards_.setStartupParameter(value, force);
             });
         }},
        {dispid::GetPortCount,
         [](BoardControl &control, const Arguments &args) {
             // Takes no force flag: with an answer the lambda is not run at all.
             return control.query(args.operation(), {},
                                  [&] { return control.boards_.portCount(); });
         }},
        {dispid::GetCardCount,
         [](BoardControl &control, const Arguments &args) {
             return control.query(args.operation(), {},
                                  [&] { return control.boards_.boardCount(); });
         }},
        {dispid::GetCallDirection,
         [](BoardControl &control, const Arguments &args) {
             const int port = args.number(0);
             return control.query(args.operation(), port,
                                  [&] { return control.boards_.callDirection(port); });
         }},
        {dispid::SetCardSync,
         [](BoardControl &control, const Arguments &args) {
             const int card = args.number(0), mode = args.number(1);
             // The key is the card's number here, not a port's.
             return control.carryOut(args.operation(), card, [&](bool force) {
                 return control.boards_.setCardSync(card, mode, force);
             });
         }},
        {dispid::SetAutoAlarm,
         [](BoardControl &control, const Arguments &args) {
             const int card = args.number(0), mode = args.number(1);
             return control.carryOut(args.operation(), card, [&](bool force) {
                 return control.boards_.setAutoAlarm(card, mode, force);
             });
         }},
        {dispid::EnableInputBuffer,
         [](BoardControl &control, const Arguments &args) {
             const int port = args.number(0), mode = args.number(1);
             return control.carryOut(args.operation(), port, [&](bool force) {
                 return control.boards_.enableInputBuffer(port, mode, force);
             });
         }},
        {dispid::DisableInputBuffer,
         [](BoardControl &control, const Arguments &args) {
             const int port = args.number(0);
             return control.carryOut(args.operation(), port, [&](bool force) {
                 return control.boards_.disableInputBuffer(port, force);
             });
         }},
        {dispid::GetErrorMessage,
         [](BoardControl &control, const Arguments &args) {
             // Goes round carryOut and query, because the answer is a text looked up by error
             // code; getErrorMessage takes the lock itself. A buffer of address 0 is passed on as
             // null.
             return control.getErrorMessage(args.number(0), args.buffer(1));
         }},
        {dispid::GetVersion,
         [](BoardControl &control, const Arguments &args) {
             // The buffer comes first and the number second, the reverse of GetErrorMessage.
             return control.getVersion(args.buffer(0), args.number(1));
         }},
        {dispid::CreateLogger,
         [](BoardControl &control, const Arguments &args) {
             const int port = args.number(0), mode = args.number(1);
             return control.carryOut(args.operation(), port, [&](bool force) {
                 return control.boards_.createLogger(port, mode, force);
             });
         }},
        {dispid::DestroyLogger,
         [](BoardControl &control, const Arguments &args) {
             const int port = args.number(0);
             return control.carryOut(args.operation(), port, [&](bool force) {
                 return control.boards_.destroyLogger(port, force);
             });
         }},
    });

    // Text properties are fields of the control and can be written; number properties are computed
    // at each read. The member pointers name private fields, which is allowed inside this nested
    // type.
    static constexpr auto properties = std::to_array<PropertyHandler>({
        textProperty(dispid::ConfigPath, &BoardControl::configPath_),
        textProperty(dispid::StockSigPath, &BoardControl::stockSigPath_),
        numberProperty(dispid::BoardCount,
                       [](const BoardControl &control) { return control.boards_.boardCount(); }),
        numberProperty(
            dispid::FirmwareVersion,
            [](const BoardControl &control) { return control.boards_.firmwareVersion(); }),
        numberProperty(dispid::DriverVersion, [](const BoardControl &) { return kDriverVersion; }),
        numberProperty(dispid::DriverEnabled,
                       [](const BoardControl &control) -> std::int16_t {
                           // The conditional yields an int, so the lambda must state its return
                           // type to match the table's function pointer.
                           return control.boards_.driverEnabled() ? 1 : 0;
                       }),
    });

    static_assert(oneHandlerPerMember(operations, Member::Kind::Operation),
                  "every operation of members.h has one handler, and every handler an operation");
    static_assert(oneHandlerPerMember(properties, Member::Kind::Property),
                  "every property of members.h has one handler, and every handler a property");
    static_assert(numbersWhereAnswered(properties),
                  "a property is a number from the model exactly when members.h says the "
                  "configuration may answer it with an integer");
};

Variant BoardControl::invoke(int dispid, const std::vector<Variant> &args)
{
    // The id is looked up among operations only, so a property's id is refused here as unknown.
    const OperationHandler *operation = handlerOf(Handlers::operations, dispid);
    if (!operation)
        throw DispatchError("unknown operation, dispatch id " + std::to_string(dispid));
    // Cannot be null: the build checks that every handler's id is in the members' table.
    const Member &member = *findMember(dispid);
    // The temporary checks the number of arguments before the handler runs and lives until the
    // handler has returned, as the handler's reference needs. No lock is held yet; each handler's
    // path takes it.
    return operation->invoke(*this, Arguments(member.name, args, member.arguments));
}

Variant BoardControl::getProperty(int dispid)
{
    // The number functions read the boards without locking, so the lock is taken for them here.
    // Unlike query, this does not catch up first: the value is that of the model as it stands.
    const auto lock = engine_.lock();
    const PropertyHandler *property = handlerOf(Handlers::properties, dispid);
    if (!property)
        throw DispatchError("unknown property, dispatch id " + std::to_string(dispid));
    if (property->text)
        return this->*property->text;
    // value_or evaluates its argument in any case, so the model is read even when the
    // configuration's answer is the one returned; the number functions must therefore stay free of
    // side effects.
    return loaded_.config.answers.property(findMember(dispid)->name)
        .value_or(property->number(*this));
}

void BoardControl::putProperty(int dispid, const Variant &value)
{
    const auto lock = engine_.lock();
    const PropertyHandler *property = handlerOf(Handlers::properties, dispid);
    // An unknown id and a number property end in the same error, since neither has a text to
    // write.
    if (!property || !property->text)
        throw DispatchError("property " + std::to_string(dispid) + " cannot be written");
    const auto *text = std::get_if<std::u16string>(&value);
    // Nothing is converted: a variant of another type throws and leaves the stored text as it was.
    if (!text)
        throw DispatchError("property " + std::to_string(dispid) + " takes a string");
    this->*property->text = *text;
}

} // namespace ambaro
