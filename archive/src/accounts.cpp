// SPDX-License-Identifier: Apache-2.0
#include "archive/accounts.h"

#include "archive/credentials.h"
#include "prepared.h"

#include <algorithm>

namespace archive {

namespace {

// Keeps the archive's users and sites as rows in PostgreSQL, inside a transaction that the caller
// owns and commits. Secrets are stored only as hashes: a password through hashPassword, a site's
// token as its SHA-256, so the token addSite returns cannot be read back later. A refused addition
// or removal throws AccountError, while a lookup that finds nothing returns an empty optional.
constexpr std::size_t kLongestName = 64;

// The length is counted in bytes, not letters: 33 letters of two UTF-8 bytes each make 66 and are
// refused.
void checkName(std::string_view kind, std::string_view name)
{
    const bool printable = std::all_of(name.begin(), name.end(), [](char c) {
        // Without the cast, a UTF-8 byte such as 0xC3 would be negative where char is signed and
        // be taken for a control character.
        return static_cast<unsigned char>(c) >= 0x20 && c != 0x7f;
    });
    if (name.empty() || name.size() > kLongestName || !printable)
        throw AccountError(std::string(kind) + " names are 1 to 64 printable characters");
}

} // namespace

// Compares with roleName, the text addUser stores, so a role's spelling is kept in one place. The
// match is exact, case included.
std::optional<Role> roleNamed(std::string_view name)
{
    for (const Role role : {Role::Viewer, Role::Auditor, Role::Admin})
        if (name == roleName(role))
            return role;
    return std::nullopt;
}

void addUser(pqxx::work &work, const User &user, std::string_view password)
{
    checkName("user", user.name);
    if (password.empty())
        throw AccountError("the password is empty");
    // A name already taken inserts no row instead of failing the statement, which would abort the
    // whole transaction.
    const auto taken =
        work.exec_params("INSERT INTO users (name, password_hash, role) VALUES ($1, $2, $3) "
                         "ON CONFLICT (name) DO NOTHING",
                         user.name, hashPassword(password), roleName(user.role));
    if (taken.affected_rows() == 0)
        throw AccountError("there is already a user " + user.name);
    // The user's row is already inserted by now, so a caller that catches this error, or the one
    // for an unknown site, must not commit.
    if (!user.sites.empty() && user.role != Role::Viewer)
        throw AccountError("only a viewer is limited to sites: an auditor sees no calls, and an "
                           "admin sees every site's");
    for (const std::string &site : user.sites) {
        if (work.exec_params("SELECT 1 FROM sites WHERE name = $1", site).empty())
            throw AccountError("there is no site " + site);
        work.exec_params("INSERT INTO user_sites (user_name, site) VALUES ($1, $2) "
                         "ON CONFLICT DO NOTHING",
                         user.name, site);
    }
}

// Empty for a name no user has as well as for a user without sites, so an empty list does not show
// that the user exists.
std::vector<std::string> sitesOfUser(pqxx::work &work, const std::string &name)
{
    std::vector<std::string> sites;
    for (const auto &row :
         work.exec_params("SELECT site FROM user_sites WHERE user_name = $1 ORDER BY site", name))
        sites.push_back(row[0].as<std::string>());
    return sites;
}

void removeUser(pqxx::work &work, std::string_view name)
{
    if (work.exec_params("DELETE FROM users WHERE name = $1", std::string(name)).affected_rows() ==
        0)
        throw AccountError("there is no user " + std::string(name));
}

std::optional<User> userWithPassword(pqxx::work &work, std::string_view name,
                                     std::string_view password)
{
    // A name no user has costs a password check too, so that how long the
    // answer takes does not tell which names are users.
    static const std::string noUsersHash = hashPassword(newSecret());
    const auto rows = work.exec_params("SELECT password_hash, role FROM users WHERE name = $1",
                                       std::string(name));
    if (rows.empty()) {
        passwordMatches(noUsersHash, password);
        return std::nullopt;
    }
    if (!passwordMatches(rows[0][0].as<std::string>(), password))
        return std::nullopt;
    // A role that roleNamed does not know falls back to Viewer. The sites are not read here: their
    // empty list says nothing of the user's limits, which sitesOfUser gives.
    return User{
        std::string(name), roleNamed(rows[0][1].as<std::string>()).value_or(Role::Viewer), {}};
}

std::string addSite(pqxx::work &work, std::string_view name)
{
    checkName("site", name);
    std::string token = newSecret();
    // When the name is taken, the existing site's row and token hash stay as they were, and the
    // new token is dropped.
    const auto taken = work.exec_params("INSERT INTO sites (name, token_sha256) VALUES ($1, $2) "
                                        "ON CONFLICT (name) DO NOTHING",
                                        std::string(name), sha256Hex(token));
    if (taken.affected_rows() == 0)
        throw AccountError("there is already a site " + std::string(name));
    return token;
}

std::optional<std::string> siteWithToken(pqxx::work &work, std::string_view token)
{
    // Found by its hash's index, as a thousand sites need. The time of the
    // lookup tells at most how close the hash of the token tried came to a
    // site's, which brings no token nearer: it would need SHA-256 undone.
    static const std::string lookup = "SELECT name FROM sites WHERE token_sha256 = $1";
    const auto rows = execPrepared(work, "site_with_token", lookup, sha256Hex(token));
    if (rows.empty())
        return std::nullopt;
    return rows[0][0].as<std::string>();
}

} // namespace archive
