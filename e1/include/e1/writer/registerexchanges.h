// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/signalling/r2variant.h"
#include "e1/writer/captureplan.h"

#include <vector>

namespace e1 {

// One compelled cycle of the register: the forward signal and the backward
// signal that answers it.
struct RegisterExchange
{
    int forward = 0; // 0: the backward signal is pulsed on its own
    int backward = 0;
};

// The register's cycles for a call in a variant, in order, by the meanings
// the variant gives its signals: the first dialled digit, the category and
// the calling number when the variant asks for them, the rest of the
// dialled number, the category again and the call's B signal. The capture
// writer plays them; the simulated boards report them as digits. Throws
// std::invalid_argument for a call the variant cannot signal.
std::vector<RegisterExchange> registerExchanges(const CallPlan &call, const R2Variant &variant);

} // namespace e1
