// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callstore/storedcall.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace calls {

// A column's value: none (NULL, JSON's null, an empty CSV field), a whole
// number, a number or a text.
using ColumnValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// How a column's value is held: SQL keeps a Boolean as 0 or 1 (JSON as true
// or false, the CSV as yes or no) and a time as UTC text
// (2026-12-14T09:31:05.120Z).
enum class ColumnKind { Integer, Boolean, Real, Text, Time };

// What a call's JSON does with a column.
enum class InJson {
    No,       // not a member
    Written,  // written, not read back: the site is the token's, and a call
              // is answered when it has an answer
    Required, // written, and read: a call sent without it is refused
    Optional, // written, and read: null or missing is none, or for what a
              // site older than the column sends, the column's default
};

// One column of a call: what the store's and the archive's tables hold, the
// JSON a site sends, the CSV listings. Every list of a call's fields is made
// from the table of them, kColumns.
struct Column
{
    // In both databases and in the JSON.
    const char *name;
    // As the store's table declares it (SQLite's pragma table_info); null:
    // not in the store.
    const char *sqliteType = nullptr;
    // As the archive's table has it (information_schema's data_type); null:
    // not in the archive.
    const char *postgresType = nullptr;
    ColumnKind kind = ColumnKind::Text;
    // The stored call's value; null for a column that is not a call's (the
    // outbox's, the archive's own).
    ColumnValue (*get)(const StoredCall &) = nullptr;
    // Gives the call a value read back; null where the column follows from
    // others (`answered`).
    void (*set)(StoredCall &call, ColumnValue value) = nullptr;
    InJson json = InJson::No;
    // What a site may send: the range of a number, and what is wrong with a
    // text (empty when nothing is).
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    std::string (*problem)(const std::string &text) = nullptr;
    // Its header in the CSV listings (null: not in them), and its text there
    // where that is not its value's.
    const char *csvHeader = nullptr;
    std::string (*csvText)(const StoredCall &) = nullptr;
    // A site changes it after sending the call (a recording's hash once it
    // is closed, retention's removal): the call is sent again, and the
    // archive takes the new value.
    bool changesAfterSending = false;
};

// The columns, in the order of the CSV listings: a new one goes at the end
// of the call's columns, so that scripts that read the CSV by position keep
// working. The store's upgrades (schema.cpp) are its history; this is its
// current table.
extern const std::span<const Column> kColumns;

// A call's own column: the JSON's, the CSV's, both tables'.
inline bool isCallColumn(const Column &column)
{
    return column.get != nullptr;
}
inline bool inStore(const Column &column)
{
    return column.sqliteType != nullptr;
}
inline bool inArchive(const Column &column)
{
    return column.postgresType != nullptr;
}
// A call's column read back from a table.
inline bool readBack(const Column &column)
{
    return column.set != nullptr;
}

// The column's name in SQL: quoted, as `end` is a keyword of SQL.
inline std::string quotedName(const Column &column)
{
    return std::string("\"") + column.name + '"';
}

// The column of this name; std::logic_error for a name of none.
const Column &columnNamed(std::string_view name);

} // namespace calls
