// SPDX-License-Identifier: Apache-2.0
#include "dispatch/registry.h"

#include "dispatch/boardcontrol.h"
#include "model/codes.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace ambaro::registry {

namespace {
std::mutex &mutex()
{
    static std::mutex instance;
    return instance;
}

std::vector<BoardControl *> &controls()
{
    static std::vector<BoardControl *> instance;
    return instance;
}
} // namespace

void add(BoardControl *control)
{
    std::lock_guard lock(mutex());
    controls().push_back(control);
}

void remove(BoardControl *control)
{
    std::lock_guard lock(mutex());
    std::erase(controls(), control);
}

std::int32_t readCall(std::string_view function, std::int32_t port, char *buffer)
{
    std::lock_guard lock(mutex());
    if (controls().empty())
        return code::NoControl;
    return controls().back()->readCall(function, port, buffer);
}

} // namespace ambaro::registry
