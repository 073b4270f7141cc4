// SPDX-License-Identifier: Apache-2.0
#include "archive/sessions.h"

#include "archive/credentials.h"

namespace archive {

// Opens, recognises and closes users' sessions. openSession hands back a new secret as the id
// while the table holds only its SHA-256, so the other functions hash the id they are given to
// find the row. Each successful sessionUser moves last_seen on, so a session lasts while the gaps
// between its uses stay within the idle time.
std::string openSession(pqxx::work &work, const std::string &user, std::chrono::seconds idle)
{
    // Sessions left idle are closed here too: one never presented again
    // would otherwise stay in the table.
    work.exec_params("DELETE FROM sessions WHERE last_seen < now() - make_interval(secs => $1)",
                     static_cast<double>(idle.count()));
    std::string id = newSecret();
    work.exec_params("INSERT INTO sessions (id_sha256, user_name) VALUES ($1, $2)", sha256Hex(id),
                     user);
    return id;
}

std::optional<User> sessionUser(pqxx::work &work, std::string_view id, std::chrono::seconds idle)
{
    const std::string hash = sha256Hex(id);
    // This must come before the update, which would set last_seen to now and so revive a session
    // already idle too long.
    work.exec_params("DELETE FROM sessions WHERE id_sha256 = $1 AND "
                     "last_seen < now() - make_interval(secs => $2)",
                     hash, static_cast<double>(idle.count()));
    const auto rows = work.exec_params(
        "UPDATE sessions SET last_seen = now() FROM users "
        "WHERE id_sha256 = $1 AND users.name = sessions.user_name RETURNING users.name, users.role",
        hash);
    if (rows.empty())
        return std::nullopt;
    // A stored role that roleNamed does not recognise is taken as Viewer.
    User user{rows[0][0].as<std::string>(),
              roleNamed(rows[0][1].as<std::string>()).value_or(Role::Viewer),
              {}};
    user.sites = sitesOfUser(work, user.name);
    return user;
}

void closeSession(pqxx::work &work, std::string_view id)
{
    work.exec_params("DELETE FROM sessions WHERE id_sha256 = $1", sha256Hex(id));
}

} // namespace archive
