// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/columns.h"
#include "callstore/integrity.h"
#include "callstore/storedcall.h"
#include "trafficstats/figurecolumns.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace calls {

// The columns of a CSV listing of calls, in its order.
class CsvColumns
{
public:
    // Every column with a CSV header, in the table's order: e1calls', the
    // call browser's and the archive's listings.
    CsvColumns();
    // The columns of these headers, in this order; a header of no column is
    // a std::logic_error.
    explicit CsvColumns(std::initializer_list<std::string_view> headers);

    std::string header() const;
    // One line (no line end).
    std::string line(const StoredCall &stored) const;

private:
    std::vector<const Column *> columns_;
};

// The listing of every column with a CSV header.
extern const std::string kCallsCsvHeader;
std::string callCsvLine(const StoredCall &stored);

extern const char *const kProblemsCsvHeader;

// A CSV field: in double quotes, its quotes doubled, when it holds a comma,
// a quote or a line break; after a single quote, in double quotes, when it
// begins as a spreadsheet's formula (=, +, -, @, a tab, a carriage return).
std::string csvField(std::string_view text);

// One line (no line end) of the recordings' problems.
std::string problemCsvLine(const RecordingProblem &problem);
// The line of a file no call names: no id, the problem "orphan".
std::string orphanCsvLine(std::string_view path);

// The traffic figures (e1calls --stats, the window's "Estatísticas"): a
// column per figure of trafficstats' kFigureColumns, named as /api/stats
// names its members.
std::string figuresCsvHeader();
std::string figuresCsvLine(const traffic::FigureRow &row);

} // namespace calls
