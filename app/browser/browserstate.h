// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"

#include <QByteArray>

#include <filesystem>

// What the browser remembers between openings: its size, its columns (width,
// order, the column sorted and how) and its last filter.
struct BrowserState
{
    QByteArray geometry;
    QByteArray columns;
    calls::CallFilter filter;
};

// Read from and written to an INI file through QSettings; a file that is
// missing or unreadable gives an empty state, and a bad value is dropped.
BrowserState readBrowserState(const std::filesystem::path &file);
void writeBrowserState(const std::filesystem::path &file, const BrowserState &state);
