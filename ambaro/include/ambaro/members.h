// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "ambaro/dispids.h"

#include <array>
#include <cstddef>
#include <string_view>

// The members of the control's dispatch interface, each once: its name, its
// dispatch id and its shape. Dispatch, the configuration's answers and
// script events, and the tests' fake control all look members up here, so a
// member's name is written nowhere else.
namespace ambaro {

struct Member
{
    enum class Kind { Operation, Property, Event };

    // A parameter of an event: a 16-bit integer, or a wide text.
    struct Parameter
    {
        std::string_view name;
        bool text = false;
    };

    std::string_view name;
    int dispid = 0;
    Kind kind = Kind::Operation;
    // Operations: the arguments they take; events: the parameters they carry.
    std::size_t arguments = 0;
    // An operation that returns a code or a count, or a property whose value
    // is a number: the configuration may answer it with an integer.
    // GetErrorMessage and GetVersion fill a text buffer instead.
    bool integer = false;
    // Events: their parameters in order; empty names end the list.
    std::array<Parameter, 4> parameters{};
};

namespace member_shapes {
constexpr Member operation(std::string_view name, int dispid, std::size_t arguments,
                           bool answersInteger = true)
{
    return {name, dispid, Member::Kind::Operation, arguments, answersInteger, {}};
}

constexpr Member property(std::string_view name, int dispid, bool integer)
{
    return {name, dispid, Member::Kind::Property, 0, integer, {}};
}

constexpr Member event(std::string_view name, int dispid,
                       std::array<Member::Parameter, 4> parameters)
{
    std::size_t count = 0;
    while (count < parameters.size() && !parameters[count].name.empty())
        ++count;
    return {name, dispid, Member::Kind::Event, count, false, parameters};
}

inline constexpr bool kText = true;
} // namespace member_shapes

inline constexpr std::array<Member, 31> kMembers = [] {
    using namespace member_shapes;
    return std::array<Member, 31>{{
        operation("EnableDriver", dispid::EnableDriver, 0),
        operation("DisableDriver", dispid::DisableDriver, 0),
        operation("SetRecordFormat", dispid::SetRecordFormat, 2),
        operation("RecordFile", dispid::RecordFile, 3),
        operation("StopRecordFile", dispid::StopRecordFile, 1),
        operation("SetStartupParameter", dispid::SetStartupParameter, 1),
        operation("GetPortCount", dispid::GetPortCount, 0),
        operation("GetCardCount", dispid::GetCardCount, 0),
        operation("GetCallDirection", dispid::GetCallDirection, 1),
        operation("SetCardSync", dispid::SetCardSync, 2),
        operation("SetAutoAlarm", dispid::SetAutoAlarm, 2),
        operation("EnableInputBuffer", dispid::EnableInputBuffer, 2),
        operation("DisableInputBuffer", dispid::DisableInputBuffer, 1),
        operation("GetErrorMessage", dispid::GetErrorMessage, 2, false),
        operation("GetVersion", dispid::GetVersion, 2, false),
        operation("CreateLogger", dispid::CreateLogger, 2),
        operation("DestroyLogger", dispid::DestroyLogger, 1),

        property("ConfigPath", dispid::ConfigPath, false),
        property("StockSigPath", dispid::StockSigPath, false),
        property("BoardCount", dispid::BoardCount, true),
        property("FirmwareVersion", dispid::FirmwareVersion, true),
        property("DriverVersion", dispid::DriverVersion, true),
        property("DriverEnabled", dispid::DriverEnabled, true),

        event("OnDigitDetected", dispid::OnDigitDetected, {{{"Port"}, {"Digit"}}}),
        event("OnR2Received", dispid::OnR2Received, {{{"Port"}, {"Signal"}}}),
        event("OnCallerID", dispid::OnCallerID, {{{"Port"}, {"Number", kText}}}),
        event("OnRecordStart", dispid::OnRecordStart, {{{"Port"}}}),
        event("OnRecordStop", dispid::OnRecordStop, {{{"Port"}, {"StopStatus"}}}),
        event("OnLoggerEvent", dispid::OnLoggerEvent, {{{"Port"}, {"LoggerStatus"}}}),
        event("OnE1Alarm", dispid::OnE1Alarm, {{{"Card"}, {"E1Id"}, {"AlarmCode"}, {"AlarmData"}}}),
        event("OnErrorDetected", dispid::OnErrorDetected, {{{"Card"}, {"ErrorCode"}}}),
    }};
}();

namespace member_shapes {
constexpr bool eachOnce()
{
    for (std::size_t i = 0; i < kMembers.size(); ++i) {
        for (std::size_t k = i + 1; k < kMembers.size(); ++k) {
            if (kMembers[i].dispid == kMembers[k].dispid || kMembers[i].name == kMembers[k].name)
                return false;
        }
    }
    return true;
}
} // namespace member_shapes
static_assert(member_shapes::eachOnce(), "every member has a dispatch id and a name of its own");

// The member of a dispatch id, or none.
constexpr const Member *findMember(int dispid)
{
    for (const Member &member : kMembers) {
        if (member.dispid == dispid)
            return &member;
    }
    return nullptr;
}

// The member of a kind with a name, or none.
constexpr const Member *findMember(Member::Kind kind, std::string_view name)
{
    for (const Member &member : kMembers) {
        if (member.kind == kind && member.name == name)
            return &member;
    }
    return nullptr;
}

// The names of the library's two C exports (see ambaro/dll.h), as the
// configuration answers them.
namespace exports {
inline constexpr std::string_view GetE1Number = "mr_GetE1Number";
inline constexpr std::string_view GetCallerId = "mr_GetCallerId";
inline constexpr std::array<std::string_view, 2> kAll = {GetE1Number, GetCallerId};
} // namespace exports

} // namespace ambaro
