// SPDX-License-Identifier: Apache-2.0
// The factory of the control: the process's boards as the configuration
// found at start describes them, in real time.
#include "ambaro/control.h"

#include "config/configfile.h"
#include "dispatch/boardcontrol.h"

namespace ambaro {

std::unique_ptr<Dispatch> createControl()
{
    return std::make_unique<BoardControl>(loadConfig(), std::make_shared<SteadyClock>());
}

} // namespace ambaro
