// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/capture/readersettings.h"
#include "e1/signalling/r2variants.h"
#include "e1/types.h"

namespace e1 {

struct DecoderOptions
{
    // What the capture's reader is told: the e1-tracer's endpoint that
    // carries network→PBX.
    ReaderSettings reader;
    // Gather each call's audio for DecoderReports::callAudio.
    bool audio = false;
    // The meanings of the trunk's R2 signals and its line codes.
    const R2Variant *variant = &kBrazil;
    // A register exchange that falls silent this long has failed (error 103).
    CaptureTime registerTimeout = calls::seconds(20);
};

} // namespace e1
