// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <map>
#include <mutex>
#include <string>

namespace archive {

// The connections being served, per peer address and in all, within their
// limits. The trusted proxy, whose connections carry every client's
// requests, is counted in the whole only.
class AddressSlots final
{
public:
    AddressSlots(int perAddress, int inAll, std::string proxy);

    // A slot for a connection from the address; false when the address or
    // the server has none free.
    bool take(const std::string &address);
    // The connection of a slot taken has ended.
    void give(const std::string &address);

private:
    int perAddress_;
    int inAll_;
    std::string proxy_;
    std::mutex mutex_;
    int taken_ = 0;
    std::map<std::string, int> byAddress_;
};

} // namespace archive
