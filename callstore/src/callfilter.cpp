// SPDX-License-Identifier: Apache-2.0
#include "callstore/callquery.h"

#include "callid.h"
#include "storable.h"

#include <algorithm>

namespace calls {

namespace {

bool holdsNumber(const CallRecord &call, const std::string &number)
{
    if (!std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return call.callingNumber.find(number) != std::string::npos ||
           call.dialledNumber.find(number) != std::string::npos;
}

} // namespace

bool onPort(const CallRecord &call, int port)
{
    return call.port == port ||
           (call.board == 0 && call.channel == port && detail::isChannel(port));
}

// The terms of the search's SQL (searchsql.cpp), in the same words: the
// time bounds are on the id, which follows the seizure to the millisecond.
bool matches(const CallFilter &filter, const StoredCall &stored)
{
    const CallRecord &call = stored.call;
    if (filter.from && stored.id < detail::firstIdFrom(*filter.from))
        return false;
    if (filter.to && stored.id >= detail::firstIdFrom(*filter.to))
        return false;
    if (!filter.number.empty() && !holdsNumber(call, filter.number))
        return false;
    if (filter.port && !onPort(call, *filter.port))
        return false;
    if (filter.direction && call.direction != *filter.direction)
        return false;
    if (filter.answeredOnly && !call.answered())
        return false;
    return !filter.site || stored.site == *filter.site;
}

} // namespace calls
