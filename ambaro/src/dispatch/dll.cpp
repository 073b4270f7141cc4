// SPDX-License-Identifier: Apache-2.0
// The two plain C exports of the library.
#include "ambaro/dll.h"

#include "ambaro/members.h"
#include "dispatch/registry.h"

std::int32_t mr_GetE1Number(std::int32_t port, char *buffer)
{
    return ambaro::registry::readCall(ambaro::exports::GetE1Number, port, buffer);
}

std::int32_t mr_GetCallerId(std::int32_t port, char *buffer)
{
    return ambaro::registry::readCall(ambaro::exports::GetCallerId, port, buffer);
}
