// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <string>
#include <utility>

namespace archive {

// Runs `sql` as the connection's prepared statement `name`: PostgreSQL
// parses and plans it once a connection, not at each of a site's batches.
// libpqxx prepares it on the connection's first use of the name (again on
// a new connection); the same name always stands for the same text. Only
// for a statement whose plan stays good as its tables grow: a lookup by a
// unique key, an insert of the batch's rows. PostgreSQL keeps a prepared
// join's plan, made over a table of a few rows, until the table is next
// analysed: a scan of all of it at each batch meanwhile.
template <typename... Args>
pqxx::result execPrepared(pqxx::work &work, const std::string &name, const std::string &sql,
                          Args &&...args)
{
    work.conn().prepare(name, sql);
    return work.exec_prepared(name, std::forward<Args>(args)...);
}

} // namespace archive
