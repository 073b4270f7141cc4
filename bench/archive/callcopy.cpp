// SPDX-License-Identifier: Apache-2.0
#include "callcopy.h"

#include "runtimes.h"

#include "callstore/columns.h"

#include <array>
#include <optional>
#include <stdexcept>

namespace bench {

namespace {

// Both the column names and each row's values are picked with this test while walking
// calls::kColumns in its order, so the value at position i belongs to the name at position i.
bool copied(const calls::Column &column)
{
    return calls::isCallColumn(column) && calls::inArchive(column);
}

// Gives a column's value as text for COPY. A variant holding neither a number nor a string gives
// nullopt, which ends up as a null pointer in the row. std::to_string writes a double with six
// decimals, so 1.5 becomes 1.500000.
std::optional<std::string> text(const calls::ColumnValue &value)
{
    if (const auto *number = std::get_if<std::int64_t>(&value))
        return std::to_string(*number);
    if (const auto *real = std::get_if<double>(&value))
        return std::to_string(*real);
    if (const auto *words = std::get_if<std::string>(&value))
        return *words;
    return std::nullopt;
}

// pqxx streams a row of a fixed number of fields: the archive's columns
// that a site's batch writes.
constexpr std::size_t kCopiedColumns = 23;

} // namespace

double copyCalls(archive::Database &database, const std::string &site,
                 const std::vector<calls::StoredCall> &sent)
{
    std::vector<std::string> names;
    for (const calls::Column &column : calls::kColumns)
        if (copied(column))
            names.push_back(calls::quotedName(column));
    // The row below has a fixed length and reads values[i] up to it, so a count that differs must
    // stop the run before anything is written.
    if (names.size() != kCopiedColumns) {
        std::fprintf(stderr,
                     "archive_scale_bench: the archive's calls have %zu columns a site "
                     "writes, not %zu: change kCopiedColumns\n",
                     names.size(), kCopiedColumns);
        std::exit(1);
    }
    database.transact([&](pqxx::work &work) {
        work.exec_params("INSERT INTO sites (name, token_sha256) VALUES ($1, $2)", site,
                         "copied " + site);
    });
    // The clock starts after the site's row is committed, so the figure covers the COPY and its
    // commit only.
    const auto start = Clock::now();
    database.transact([&](pqxx::work &work) {
        pqxx::stream_to stream(work, "calls", names);
        std::vector<std::optional<std::string>> values;
        std::array<const char *, kCopiedColumns> row{};
        for (calls::StoredCall stored : sent) {
            stored.site = site;
            values.clear();
            for (const calls::Column &column : calls::kColumns)
                if (copied(column))
                    values.push_back(text(column.get(stored)));
            // The row borrows pointers into the strings of values, so it must be streamed before
            // the next call clears them.
            for (std::size_t i = 0; i < row.size(); ++i)
                row[i] = values[i] ? values[i]->c_str() : nullptr;
            stream << row;
        }
        stream.complete();
    });
    return millisecondsSince(start) / 1000;
}

} // namespace bench
