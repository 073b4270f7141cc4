#pragma once

#include "ambaro/dispids.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace ambaro {

// The control's operations: the name the configuration answers them by,
// their dispatch id and how many arguments they take. All but two return a
// code or a count, which an answer replaces with an integer; GetErrorMessage
// and GetVersion fill a text buffer instead.
struct Operation
{
    std::string_view name;
    int dispid;
    std::size_t arguments;
    bool returnsInteger;
};

inline constexpr std::array<Operation, 17> kOperations = {{
    {"EnableDriver", dispid::EnableDriver, 0, true},
    {"DisableDriver", dispid::DisableDriver, 0, true},
    {"SetRecordFormat", dispid::SetRecordFormat, 2, true},
    {"RecordFile", dispid::RecordFile, 3, true},
    {"StopRecordFile", dispid::StopRecordFile, 1, true},
    {"SetStartupParameter", dispid::SetStartupParameter, 1, true},
    {"GetPortCount", dispid::GetPortCount, 0, true},
    {"GetCardCount", dispid::GetCardCount, 0, true},
    {"GetCallDirection", dispid::GetCallDirection, 1, true},
    {"SetCardSync", dispid::SetCardSync, 2, true},
    {"SetAutoAlarm", dispid::SetAutoAlarm, 2, true},
    {"EnableInputBuffer", dispid::EnableInputBuffer, 2, true},
    {"DisableInputBuffer", dispid::DisableInputBuffer, 1, true},
    {"GetErrorMessage", dispid::GetErrorMessage, 2, false},
    {"GetVersion", dispid::GetVersion, 2, false},
    {"CreateLogger", dispid::CreateLogger, 2, true},
    {"DestroyLogger", dispid::DestroyLogger, 1, true},
}};

// The operation of a dispatch id, or none.
constexpr const Operation *findOperation(int dispid)
{
    for (const Operation &operation : kOperations) {
        if (operation.dispid == dispid)
            return &operation;
    }
    return nullptr;
}

// Whether the configuration may answer the named operation with an integer.
constexpr bool returnsInteger(std::string_view name)
{
    for (const Operation &operation : kOperations) {
        if (operation.name == name)
            return operation.returnsInteger;
    }
    return false;
}

} // namespace ambaro
