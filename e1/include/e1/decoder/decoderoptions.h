#pragma once

#include "e1/capture/chunk.h"
#include "e1/signalling/linecodes.h"

#include <cstdint>

namespace e1 {

struct DecoderOptions
{
    // The tracer's endpoint that carries the network→PBX direction.
    std::uint8_t networkEndpoint = capture::kEndpointA;
    // Gather each call's audio for DecoderSink::callAudio.
    bool audio = false;
    LineCodes lineCodes = kBrazilianLineCodes;
    // A register exchange that falls silent this long has failed (error 103).
    CaptureTime registerTimeout = 20'000'000;
};

} // namespace e1
