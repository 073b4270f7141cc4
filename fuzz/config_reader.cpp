// SPDX-License-Identifier: Apache-2.0
// The board library's configuration reader on arbitrary text: it must give a
// Config or refuse the text with a ConfigError. Any other exception, a crash,
// a sanitizer's report, a hang or a leak is a finding.
#include "config/config.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    try {
        ambaro::readConfig(text);
    } catch (const ambaro::ConfigError &) {
        // A refusal is an answer; anything else escapes and aborts.
    }
    return 0;
}
