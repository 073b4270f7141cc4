// SPDX-License-Identifier: Apache-2.0
#include "livestate/channel.h"

#include <array>
#include <utility>

namespace livestate {

namespace {

// Turns channel states into names and back through one table, so that both directions agree. A new
// state needs a row here and a larger array size.
constexpr std::array<std::pair<ChannelState, std::string_view>, 7> kStateNames = {{
    {ChannelState::Free, "free"},
    {ChannelState::Seized, "seized"},
    {ChannelState::Dialling, "dialling"},
    {ChannelState::Ringing, "ringing"},
    {ChannelState::Talking, "talking"},
    {ChannelState::Clearing, "clearing"},
    {ChannelState::Blocked, "blocked"},
}};

} // namespace

std::string_view stateName(ChannelState state)
{
    for (const auto &[named, name] : kStateNames)
        if (named == state)
            return name;
    // Reached only by a value that has no row in the table.
    return "free";
}

std::optional<ChannelState> stateNamed(std::string_view name)
{
    for (const auto &[state, named] : kStateNames)
        if (named == name)
            return state;
    // The match is exact: "Free" gives none.
    return std::nullopt;
}

} // namespace livestate
