// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/decoderoptions.h"
#include "e1/decoder/decodersink.h"

#include <filesystem>
#include <functional>

namespace e1decode {

class StoreLedger;
class StoreOutput;

// What decoding one capture file needs besides the file.
struct CaptureDecoding
{
    const e1::DecoderOptions &options;
    e1::DecoderReports &sink;
    // Keep decoding as the file grows, until a stop is asked for.
    bool follow = false;
    // Called when SIGHUP asks for the output files anew.
    std::function<void()> reopen;
    // With a store: what it holds of the capture, and where a followed
    // capture's resume point is kept.
    StoreLedger *ledger = nullptr;
    StoreOutput *store = nullptr;
};

// Decodes one file, from where the last run that followed it had got to
// when it is followed again; false when it could not be read or is not a
// capture.
bool decodeCaptureFile(const std::filesystem::path &path, const CaptureDecoding &decoding);

} // namespace e1decode
