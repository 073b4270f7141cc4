// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "config/jsonreader.h"

#include "e1/signalling/r2variant.h"

namespace ambaro {

// A "variant" member: the name of a known R2 variant ("br"). Throws
// ConfigError, whose text lists the known names.
const e1::R2Variant *parseVariant(const JsonNode &node);

} // namespace ambaro
