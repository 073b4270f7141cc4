// SPDX-License-Identifier: Apache-2.0
#include "callstore/csvrows.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace calls {

namespace {

// A value as the CSV writes it: none as an empty field, a Boolean as yes or
// no, a number as the shortest text that reads back as it.
std::string valueText(const Column &column, const ColumnValue &value)
{
    if (const auto *text = std::get_if<std::string>(&value))
        return csvField(*text);
    if (const auto *number = std::get_if<std::int64_t>(&value)) {
        // A Boolean is held as an integer too, so only the column's kind tells it from a number.
        if (column.kind == ColumnKind::Boolean)
            return *number != 0 ? "yes" : "no";
        return std::to_string(*number);
    }
    if (const auto *real = std::get_if<double>(&value)) {
        char text[32];
        // Without a precision, to_chars writes the shortest form that reads back the same. That is
        // at most 24 characters, as in -2.2250738585072014e-308, so 32 are enough. It adds no
        // terminating zero, hence the end pointer.
        return std::string(text, std::to_chars(text, text + sizeof text, *real).ptr);
    }
    return {};
}

const CsvColumns &everyColumn()
{
    // Made on first use, because kCallsCsvHeader already asks for it during static initialization.
    // The header and callCsvLine share it, so their columns agree.
    static const CsvColumns columns;
    return columns;
}

} // namespace

CsvColumns::CsvColumns()
{
    // Keeps pointers into kColumns, in the table's order; a column without a header is left out.
    for (const Column &column : kColumns)
        if (column.csvHeader)
            columns_.push_back(&column);
}

CsvColumns::CsvColumns(std::initializer_list<std::string_view> headers)
{
    for (const std::string_view header : headers) {
        // The header is tested before it is compared, since a column may have none. Such a column
        // can't be asked for by name.
        const auto found = std::ranges::find_if(kColumns, [&](const Column &column) {
            return column.csvHeader && column.csvHeader == header;
        });
        if (found == kColumns.end())
            throw std::logic_error("no CSV column " + std::string(header));
        // The address is that of the table's own entry, so it stays valid after the loop.
        columns_.push_back(&*found);
    }
}

std::string CsvColumns::header() const
{
    std::string text;
    for (const Column *column : columns_)
        text += (text.empty() ? "" : ",") + std::string(column->csvHeader);
    return text;
}

std::string CsvColumns::line(const StoredCall &stored) const
{
    std::string text;
    for (const Column *column : columns_) {
        // The first column is told by its address and not by an empty text, because its value may
        // be empty: an empty value followed by 5 must give ",5", not "5".
        if (column != columns_.front())
            text += ',';
        // A column's own csvText goes before its stored value. Its result is quoted here, while
        // valueText does its own quoting.
        text += column->csvText ? csvField(column->csvText(stored))
                                : valueText(*column, column->get(stored));
    }
    return text;
}

const std::string kCallsCsvHeader = everyColumn().header();

std::string callCsvLine(const StoredCall &stored)
{
    return everyColumn().line(stored);
}

const char *const kProblemsCsvHeader = "id,recording,problem,detail";

std::string csvField(std::string_view text)
{
    // A spreadsheet takes a field that begins so as a formula, and runs it
    // (OWASP's CSV injection): a single quote before it keeps it text.
    const bool formula =
        !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
    // Text with no comma, quote or line break goes out as it stands. A formula is quoted even
    // without them: =1+2 becomes "'=1+2".
    if (!formula && text.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(text);
    std::string quoted = formula ? "\"'" : "\"";
    for (const char c : text) {
        // A quote inside a quoted field is doubled, so a"b becomes "a""b" and does not end the
        // field early.
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string problemCsvLine(const RecordingProblem &problem)
{
    // Fields in the order of kProblemsCsvHeader. The problem's name needs no csvField, as
    // problemName returns one of three plain words.
    return std::to_string(problem.callId) + ',' + csvField(problem.path) + ',' +
           problemName(problem.kind) + ',' + csvField(problem.detail);
}

std::string orphanCsvLine(std::string_view path)
{
    // No call names an orphan, so its id is empty, as is its detail: a.wav gives ",a.wav,orphan,",
    // still four fields.
    return ',' + csvField(path) + ",orphan,";
}

std::string figuresCsvHeader()
{
    std::string header;
    for (const traffic::FigureColumn &column : traffic::kFigureColumns)
        header += (header.empty() ? "" : ",") + std::string(column.name);
    return header;
}

std::string figuresCsvLine(const traffic::FigureRow &row)
{
    std::string line;
    for (const traffic::FigureColumn &column : traffic::kFigureColumns) {
        // Compares addresses, so the loop must take the columns by reference. As in
        // CsvColumns::line, an empty first value still gets its comma after it.
        if (&column != traffic::kFigureColumns.data())
            line += ',';
        line += csvField(traffic::valueText(column, row));
    }
    return line;
}

} // namespace calls
