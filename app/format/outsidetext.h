// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

// Text that comes from outside the program (the library, the exchange) as
// it may go into a line: every control character, below 32 and 127, shows
// as "?", so that such a text can neither end a line nor forge another.
inline std::string outsideText(std::string_view text)
{
    std::string shown(text);
    for (char &c : shown) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x20 || code == 0x7F)
            c = '?';
    }
    return shown;
}
