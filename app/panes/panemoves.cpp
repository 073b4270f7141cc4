// SPDX-License-Identifier: Apache-2.0
#include "panemoves.h"

// Computes where a movement key takes the cursor, without changing anything. Character moves and
// the ends of the text follow from line lengths, while row and page moves go to the caller's
// PaneRows. EndOfText subtracts one from the line count, so there must be a line.
PanePosition movedPosition(PanePosition from, PaneMove move, const PaneRows &rows)
{
    switch (move) {
    case PaneMove::PreviousCharacter:
        if (from.column > 0)
            return {from.line, from.column - 1};
        // The line break counts as one step, from column 0 to the end of the line above.
        if (from.line > 0)
            return {from.line - 1, rows.lineLength(from.line - 1)};
        return from;
    case PaneMove::NextCharacter:
        if (from.column < rows.lineLength(from.line))
            return {from.line, from.column + 1};
        if (from.line + 1 < rows.lineCount())
            return {from.line + 1, 0};
        return from;
    case PaneMove::PreviousRow:
        return rows.rowsAway(from, -1);
    case PaneMove::NextRow:
        return rows.rowsAway(from, 1);
    case PaneMove::PreviousPage:
        return rows.rowsAway(from, -rows.pageRows());
    case PaneMove::NextPage:
        return rows.rowsAway(from, rows.pageRows());
    case PaneMove::StartOfRow:
        return {from.line, rows.rowAt(from).start};
    case PaneMove::EndOfRow: {
        const PaneRow row = rows.rowAt(from);
        // A wrapped row's end is the next row's start: stop before its break.
        const bool wrapped = !row.last && row.end > row.start;
        // A row from 0 to 80 gives 79 if the line goes on, else 80.
        return {from.line, wrapped ? row.end - 1 : row.end};
    }
    case PaneMove::StartOfText:
        return {};
    case PaneMove::EndOfText: {
        const std::size_t last = rows.lineCount() - 1;
        return {last, rows.lineLength(last)};
    }
    }
    return from;
}
