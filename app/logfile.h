// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <filesystem>

class LogPane;

// Writes the pane's lines to the file, each followed by CR LF, replacing the
// file only once they are all on the disk. Throws ApplicationError when the
// file cannot be created or written; the previous file is then untouched.
void saveLog(const LogPane &pane, const std::filesystem::path &file);
