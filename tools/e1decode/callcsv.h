// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "lineoutput.h"

#include "e1/decoder/decodersink.h"

#include <string>

namespace e1decode {

// The columns of the store's listing that a capture gives (no site, id,
// board, port nor recording), in an order of e1decode's own.
extern const std::string kCallCsvHeader;

// One CSV line for a call (no line end).
std::string callCsvLine(const calls::CallRecord &call);

// Prints each call as it ends.
class CallCsv final : public e1::DecoderSink
{
public:
    explicit CallCsv(LineOutput &out) : out_(out) {}
    void callEnded(const calls::CallRecord &call) override;

private:
    LineOutput &out_;
};

} // namespace e1decode
