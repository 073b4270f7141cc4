// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "jsonreader/document.h"
#include "jsonreader/jsonerror.h"
#include "jsonreader/jsonnode.h"
#include "jsonreader/phrases.h"

namespace ambaro {

// The configuration is read with the shared JSON reader; its messages reach
// the window's operator, in Portuguese.
inline constexpr const jsonreader::Phrases &kConfigPhrases = jsonreader::kPortuguese;

// A configuration that cannot be used; what() names where and why.
using ConfigError = jsonreader::JsonError;
using jsonreader::JsonNode;
using jsonreader::kMaxJsonDepth;

} // namespace ambaro
