#pragma once

#define AMBARO_EXPORT __attribute__((visibility("default")))
