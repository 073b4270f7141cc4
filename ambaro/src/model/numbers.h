// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "runtime/random.h"

#include <string>

namespace ambaro {

// Telephone numbers as Brazilian trunks carry them.

// A subscriber's number with its area code: 10 digits for a fixed line,
// 11 for a mobile (which begins with 9).
std::string randomSubscriberNumber(Random &random);

// An extension of the PBX, as the network dials it: 4 digits.
std::string randomExtension(Random &random);

// The PBX's own number for an extension, as it sends it as calling number.
std::string pbxNumber(const std::string &extension);

} // namespace ambaro
