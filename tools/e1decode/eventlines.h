#pragma once

#include "e1/decoder/decodersink.h"

#include <cstdio>
#include <string>

namespace e1decode {

extern const char *const kEventCsvHeader;

// One CSV line for an event (no line end): time,channel,side,event,value,detail.
std::string eventCsvLine(const e1::Event &event);

class EventLines final : public e1::DecoderSink
{
public:
    explicit EventLines(std::FILE *out) : out_(out) {}
    void event(const e1::Event &event) override;

private:
    std::FILE *out_;
};

} // namespace e1decode
