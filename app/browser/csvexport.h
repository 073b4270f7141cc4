// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>

enum class CsvEncoding { Windows1252, Utf8 };

struct ExportResult
{
    std::int64_t calls = 0;
    // Empty when the file was written.
    std::string error;
};

// Writes every call the query finds (not a page: the whole list, in its
// order) to `file` as CSV, in the columns e1calls writes, lines ended by
// CR LF. The file is written whole beside its name and put in its place at
// the end: a failed or stopped export leaves what was there. `stop` is
// looked at between pages.
ExportResult exportCalls(const std::filesystem::path &store, calls::CallQuery query,
                         CsvEncoding encoding, const std::filesystem::path &file,
                         const std::atomic<bool> &stop);
