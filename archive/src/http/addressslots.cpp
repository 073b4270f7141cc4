// SPDX-License-Identifier: Apache-2.0
#include "http/addressslots.h"

namespace archive {

// Counts connections in all and per address under one mutex, so that checking a limit and taking
// the slot are one step. Each successful take() needs one give() with the same address.
AddressSlots::AddressSlots(int perAddress, int inAll, std::string proxy)
    : perAddress_(perAddress), inAll_(inAll), proxy_(std::move(proxy))
{
}

bool AddressSlots::take(const std::string &address)
{
    const std::lock_guard lock(mutex_);
    if (taken_ >= inAll_)
        return false;
    if (address != proxy_) {
        int &held = byAddress_[address];
        if (held >= perAddress_)
            return false;
        ++held;
    }
    ++taken_;
    return true;
}

void AddressSlots::give(const std::string &address)
{
    const std::lock_guard lock(mutex_);
    --taken_;
    if (address == proxy_)
        return;
    const auto held = byAddress_.find(address);
    // The last slot given back removes the entry, so addresses long gone don't pile up.
    if (held != byAddress_.end() && --held->second <= 0)
        byAddress_.erase(held);
}

} // namespace archive
