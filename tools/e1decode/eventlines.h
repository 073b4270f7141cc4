// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "lineoutput.h"

#include "e1/decoder/decodersink.h"

#include <string>

namespace e1decode {

extern const char *const kEventCsvHeader;

// One CSV line for an event (no line end): time,channel,side,event,value,detail.
std::string eventCsvLine(const e1::Event &event);

class EventLines final : public e1::DecoderSink
{
public:
    explicit EventLines(LineOutput &out) : out_(out) {}
    void event(const e1::Event &event) override;

private:
    LineOutput &out_;
};

} // namespace e1decode
