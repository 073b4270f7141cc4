// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace archive {

// A viewer searches, plays, downloads and exports calls; an auditor reads
// the audit and the deletions' reports, and no call or recording; an admin
// does both, and orders deletions and holds.
enum class Role { Viewer, Auditor, Admin };

constexpr const char *roleName(Role role)
{
    switch (role) {
    case Role::Viewer:
        break;
    case Role::Auditor:
        return "auditor";
    case Role::Admin:
        return "admin";
    }
    return "viewer";
}
std::optional<Role> roleNamed(std::string_view name);

struct User
{
    std::string name;
    Role role = Role::Viewer;
    // The sites whose calls a viewer is limited to; empty: every site.
    std::vector<std::string> sites{};

    // Whether the user may see the site's calls and recordings.
    bool sees(const std::string &site) const
    {
        return sites.empty() || std::find(sites.begin(), sites.end(), site) != sites.end();
    }
};

// A name taken, a user or site not there, a name that cannot be one: the
// reason for the user.
class AccountError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Users and sites: names of 1 to 64 printable characters. A user limited
// to sites is a viewer, and each of them is a site of the archive.
void addUser(pqxx::work &work, const User &user, std::string_view password);
// The sites the user is limited to; none: every site.
std::vector<std::string> sitesOfUser(pqxx::work &work, const std::string &name);
void removeUser(pqxx::work &work, std::string_view name);
// The user, when the password is theirs.
std::optional<User> userWithPassword(pqxx::work &work, std::string_view name,
                                     std::string_view password);

// Adds a site and returns its token, which only its hash is kept of.
std::string addSite(pqxx::work &work, std::string_view name);
// The site whose token it is.
std::optional<std::string> siteWithToken(pqxx::work &work, std::string_view token);

} // namespace archive
