// SPDX-License-Identifier: Apache-2.0
#include "datafolder.h"

#include <system_error>

// Prefers the Leiame.txt beside the program and returns the installed one only when it alone
// exists; with neither, the path beside the program comes back, so callers must expect a missing
// file.
std::filesystem::path readmeFile(const std::filesystem::path &programFolder)
{
    auto beside = programFolder / "Leiame.txt";
    auto installed = programFolder.parent_path() / "share" / "doc" / "e1logger" / "Leiame.txt";
    std::error_code error;
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
        return installed;
    return beside;
}
