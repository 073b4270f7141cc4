// SPDX-License-Identifier: Apache-2.0
#include "archive/loginthrottle.h"

namespace archive {

namespace {

// The key as text PostgreSQL takes whatever its bytes (a name sent may be
// no UTF-8 at all): its bytes in hexadecimal.
std::string keyText(const std::string &key)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const char c : key) {
        const auto byte = static_cast<unsigned char>(c);
        text += kHex[byte >> 4];
        text += kHex[byte & 0xf];
    }
    return text;
}

} // namespace

LoginThrottle::LoginThrottle(Database &database, CountedBy countedBy, int allowed,
                             std::chrono::seconds window)
    : database_(database), countedBy_(countedBy == CountedBy::Address ? "address" : "name"),
      allowed_(allowed), window_(window)
{
}

std::optional<std::int64_t> LoginThrottle::attempt(const std::string &counted,
                                                   Clock::time_point now)
{
    const std::string key = keyText(counted);
    const double at = static_cast<double>(
        std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count());
    return database_.transact([&](pqxx::work &work) -> std::optional<std::int64_t> {
        // One key's attempts are counted one at a time, whichever server
        // they reached.
        work.exec_params("SELECT pg_advisory_xact_lock(hashtextextended($1 || ':' || $2, 0))",
                         countedBy_, key);
        // Also forgets other keys' old failures, so the table stays as
        // small as the last window's attackers.
        work.exec_params("DELETE FROM login_attempts WHERE counted_by = $1 AND "
                         "at <= to_timestamp($2 / 1e6) - make_interval(secs => $3)",
                         countedBy_, at, static_cast<double>(window_.count()));
        const auto failures = work.exec_params1("SELECT count(*) FROM login_attempts "
                                                "WHERE counted_by = $1 AND key = $2",
                                                countedBy_, key)[0]
                                  .as<int>();
        if (failures >= allowed_)
            return std::nullopt;
        return work
            .exec_params1("INSERT INTO login_attempts (counted_by, key, at) "
                          "VALUES ($1, $2, to_timestamp($3 / 1e6)) RETURNING id",
                          countedBy_, key, at)[0]
            .as<std::int64_t>();
    });
}

void LoginThrottle::succeeded(std::int64_t attempt)
{
    database_.transact([&](pqxx::work &work) {
        work.exec_params("DELETE FROM login_attempts WHERE id = $1", attempt);
    });
}

} // namespace archive
