// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "callstore/storedcall.h"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace calls {

// Which calls a search wants. Every member left empty matches every call.
struct CallFilter
{
    // Calls whose seizure is at or after `from` and before `to`.
    std::optional<Time> from;
    std::optional<Time> to;
    // Digits found anywhere in the calling or the dialled number. Three
    // digits or more go through the numbers' index; one or two are looked
    // for in the calls newest first, which stops as soon as the page is full.
    std::string number;
    // The calls on this port (onPort).
    std::optional<int> port;
    std::optional<Direction> direction;
    bool answeredOnly = false;
    std::optional<std::string> site;
};

// Whether a filter's port takes the call: a call on that port, or one heard
// outside the boards (board 0, port 0: e1decode's and the capture service's)
// on the channel of that number, as the first board's port N is its channel
// N.
bool onPort(const CallRecord &call, int port);

// Whether a search with this filter would find the call: what a list of
// calls asks of one that arrives after its search. A number part that is not
// digits only matches nothing, where a search refuses it.
bool matches(const CallFilter &filter, const StoredCall &call);

// The orders a search can give, each with its index. Start is the seizure,
// the default, newest first.
enum class SortColumn { Start, Port, Direction, CallingNumber, DialledNumber, Result, Duration };

// Where a page begins: just after the call with this sort value and id, in
// the search's order (keyset paging: as fast deep in ten million calls as at
// the top). Made by pageKey() from the last call of the page before.
struct PageKey
{
    using Value = std::variant<std::int64_t, double, std::string>;
    Value value;
    std::int64_t id = 0;
};

struct CallQuery
{
    CallFilter filter;
    SortColumn sortBy = SortColumn::Start;
    bool descending = true;
    std::optional<PageKey> after;
    int limit = 100;
};

// The key of a call in a search sorted by `column`. A call without a B
// signal sorts as if its result were 0.
PageKey pageKey(const StoredCall &call, SortColumn column);

// The calls a filter matches, counted up to a cap: counting every match of
// ten million is a scan, and a browser only needs "more than 10 000".
struct MatchCount
{
    std::int64_t calls = 0;
    // The cap was reached: there are at least `calls`.
    bool atLeast = false;
};

} // namespace calls
