// SPDX-License-Identifier: Apache-2.0
#pragma once

// spandsp's headers without <spandsp.h>, which pulls in libtiff: each of
// these needs the ones before it (and the C types they assume), so their
// order must stay.
// clang-format off
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <spandsp/telephony.h>
#include <spandsp/complex.h>
#include <spandsp/bit_operations.h>
#include <spandsp/tone_detect.h>
#include <spandsp/super_tone_rx.h>
#include <spandsp/logging.h>
#include <spandsp/dtmf.h>
#include <spandsp/bell_r2_mf.h>
#include <spandsp/g711.h>
// clang-format on

// telephony.h redefines lrint and lrintf for C++ as truncating casts; the
// standard functions are taken back for the code that includes this.
#undef lrint
#undef lrintf
