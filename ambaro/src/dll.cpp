// The two plain C exports of the library.
#include "ambaro/dll.h"

#include "registry.h"

std::int32_t mr_GetE1Number(std::int32_t port, char *buffer)
{
    return ambaro::registry::readCall("mr_GetE1Number", port, buffer);
}

std::int32_t mr_GetCallerId(std::int32_t port, char *buffer)
{
    return ambaro::registry::readCall("mr_GetCallerId", port, buffer);
}
