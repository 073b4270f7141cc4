#pragma once

#include <filesystem>

class LogPane;

// Writes the pane's lines to the file, each followed by CR LF, replacing the
// file. Throws ApplicationError when the file cannot be created or written.
void saveLog(const LogPane &pane, const std::filesystem::path &file);
