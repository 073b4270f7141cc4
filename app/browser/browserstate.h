// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/callquery.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <filesystem>

// What the browser remembers between openings: its size, its columns (width,
// order, the column sorted and how; which show) and its last filter.
struct BrowserState
{
    QByteArray geometry;
    QByteArray columns;
    // Whether each column shows, by its key (columnKey); a column not named
    // here shows as its default has it.
    QMap<QString, bool> columnsShown;
    calls::CallFilter filter;
};

// Read from and written to an INI file through QSettings; a file that is
// missing or unreadable gives an empty state, and a bad value is dropped.
BrowserState readBrowserState(const std::filesystem::path &file);
void writeBrowserState(const std::filesystem::path &file, const BrowserState &state);
