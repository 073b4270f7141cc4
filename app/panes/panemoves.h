// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "paneposition.h"

#include <cstddef>

// Where the cursor goes for each movement key of a pane, apart from the keys
// and the widget so that it can be checked case by case.

enum class PaneMove {
    PreviousCharacter,
    NextCharacter,
    PreviousRow,
    NextRow,
    PreviousPage,
    NextPage,
    StartOfRow,
    EndOfRow,
    StartOfText,
    EndOfText,
};

// The display row a position is on: the columns it spans, and whether it is
// the last row of its line (a line wraps into several rows).
struct PaneRow
{
    std::size_t start;
    std::size_t end;
    bool last;
};

// What a move needs from the text as the pane lays it out; the pane holds at
// least one line.
class PaneRows
{
public:
    virtual ~PaneRows() = default;
    virtual std::size_t lineCount() const = 0;
    virtual std::size_t lineLength(std::size_t line) const = 0;
    virtual PaneRow rowAt(PanePosition position) const = 0;
    // The position the given number of display rows away (negative: up), as
    // near the same horizontal place as that row allows, stopping at the
    // first and the last row of the text.
    virtual PanePosition rowsAway(PanePosition from, long long rows) const = 0;
    // The rows a page move covers: the rows the view shows in full.
    virtual long long pageRows() const = 0;
};

PanePosition movedPosition(PanePosition from, PaneMove move, const PaneRows &rows);
