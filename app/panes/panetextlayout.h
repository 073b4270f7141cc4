// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "encoding/cp1252.h"

#include <QString>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string_view>

// Shared by the pane's view (logpane.cpp) and its selection and input
// (logpaneinput.cpp).
namespace panetext {

// A line's bytes as the Unicode text that is laid out and copied.
inline QString toUnicode(std::string_view bytes)
{
    return QString::fromStdU16String(cp1252::toUtf16(bytes));
}

// Qt counts in int; a column past INT_MAX is at the end of any laid-out text.
inline int toInt(std::size_t value)
{
    return static_cast<int>(std::min<std::size_t>(value, INT_MAX));
}

// The display row of a laid-out line that holds the column; the last row for
// a column past its end.
inline QTextLine rowLine(const QTextLayout &layout, std::size_t column)
{
    const QTextLine line = layout.lineForTextPosition(toInt(column));
    return line.isValid() ? line : layout.lineAt(layout.lineCount() - 1);
}

} // namespace panetext
