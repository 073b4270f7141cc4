// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "sqlite.h"

#include "callstore/storedcall.h"

#include <string>

// The store's statements over a call's columns, made from kColumns: each
// names the columns in the table's order and binds or reads them in it.
namespace calls::detail {

// Keeps a call (its id, site and hash given), unless the store has one of
// the same site, board, channel and seizure.
const std::string &insertCallSql();
void bindCall(sql::Statement &insert, const StoredCall &stored);

// The columns a call is read back from, of the table named c; the order
// readStoredCall reads them in.
const std::string &callColumnsSql();
StoredCall readStoredCall(const sql::Statement &row);

// Marks a call sent (?1 the time, ?2 its id) unless what a site changes
// after sending it changed since it was read.
const std::string &markSentSql();
void bindSentCall(sql::Statement &update, const StoredCall &stored);

} // namespace calls::detail
