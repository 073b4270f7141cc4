// SPDX-License-Identifier: Apache-2.0
#include "columnsql.h"

#include "callstore/columns.h"

#include <functional>

namespace calls::detail {

namespace {

// The columns that pass, in the table's order, each as `made` writes it
// with its place among them (from 1), joined by `separator`.
std::string joined(bool (*passes)(const Column &), const char *separator,
                   const std::function<std::string(const Column &, int)> &made)
{
    std::string text;
    int place = 0;
    for (const Column &column : kColumns) {
        if (!passes(column))
            continue;
        // The place counts the passing columns, not their position in kColumns: if the first and
        // third column pass, `made` gets 1 and 2. The separator goes before a piece and not after
        // it, so none is left over at the end, and if nothing passes the text stays empty.
        text += (place == 0 ? "" : separator) + made(column, place + 1);
        ++place;
    }
    return text;
}

bool inserted(const Column &column)
{
    return isCallColumn(column) && inStore(column);
}

// Narrows inserted(), so a column the table does not hold is not asked for. callColumnsSql and
// readStoredCall must both use this test, or values would land in the wrong columns.
bool selected(const Column &column)
{
    return inserted(column) && readBack(column);
}

bool changing(const Column &column)
{
    return inserted(column) && column.changesAfterSending;
}

void bindValue(sql::Statement &statement, int index, const ColumnValue &value)
{
    // The type held by the value picks the binding, not the column's kind. A value that holds none
    // of the three types is bound as NULL.
    if (const auto *number = std::get_if<std::int64_t>(&value))
        statement.bind(index, *number);
    else if (const auto *real = std::get_if<double>(&value))
        statement.bind(index, *real);
    else if (const auto *text = std::get_if<std::string>(&value))
        statement.bind(index, *text);
    else
        statement.bindNull(index);
}

ColumnValue readValue(const sql::Statement &row, int index, ColumnKind kind)
{
    // NULL is looked for before the kind, so an absent value comes back as a default ColumnValue
    // and not as a zero or an empty text.
    if (row.isNull(index))
        return {};
    switch (kind) {
    case ColumnKind::Integer:
    case ColumnKind::Boolean:
        return row.integer(index);
    case ColumnKind::Real:
        return row.real(index);
    case ColumnKind::Text:
    case ColumnKind::Time:
        break;
    }
    return row.text(index);
}

// Binds the value of each column that passes from `first` on.
void bindColumns(sql::Statement &statement, const StoredCall &stored,
                 bool (*passes)(const Column &), int first)
{
    // Moves on only when a column passes, in step with the places joined() hands out: the column
    // at place n gets parameter first + n - 1.
    int index = first;
    for (const Column &column : kColumns)
        if (passes(column))
            bindValue(statement, index++, column.get(stored));
}

} // namespace

const std::string &insertCallSql()
{
    // Built once, on the first call. Both lists go through `inserted`, so the n-th name meets ?n.
    // A call that conflicts on the four key columns adds no row and raises no error.
    static const std::string sql =
        "INSERT INTO calls (" +
        joined(inserted, ", ", [](const Column &column, int) { return quotedName(column); }) +
        ") VALUES (" +
        joined(inserted, ", ",
               [](const Column &, int place) { return '?' + std::to_string(place); }) +
        ") ON CONFLICT (site, board, channel, start) DO NOTHING";
    return sql;
}

void bindCall(sql::Statement &insert, const StoredCall &stored)
{
    bindColumns(insert, stored, inserted, 1);
}

const std::string &callColumnsSql()
{
    // The "c." keeps the names unambiguous when the query joins other tables.
    static const std::string sql =
        joined(selected, ", ", [](const Column &column, int) { return "c." + quotedName(column); });
    return sql;
}

StoredCall readStoredCall(const sql::Statement &row)
{
    StoredCall stored;
    // Result columns count from 0, while parameters count from 1. The row's query must therefore
    // begin with the list of callColumnsSql; further columns may follow it.
    int index = 0;
    for (const Column &column : kColumns)
        if (selected(column))
            column.set(stored, readValue(row, index++, column.kind));
    return stored;
}

const std::string &markSentSql()
{
    // A call already marked fails "sent IS NULL", so its first time stays. The separator is empty
    // because each piece brings its own " AND ".
    static const std::string sql =
        "UPDATE calls SET sent = ?1 WHERE id = ?2 AND sent IS NULL" +
        joined(changing, "", [](const Column &column, int place) {
            // IS also matches NULL with NULL, where = would match nothing and leave the call
            // unsent. ?1 and ?2 are taken, so the first changing column is ?3, which is where
            // bindSentCall starts.
            return " AND " + quotedName(column) + " IS ?" + std::to_string(place + 2);
        });
    return sql;
}

void bindSentCall(sql::Statement &update, const StoredCall &stored)
{
    // Leaves ?1, the time, for the caller to bind before the statement runs.
    update.bind(2, stored.id);
    bindColumns(update, stored, changing, 3);
}

} // namespace calls::detail
