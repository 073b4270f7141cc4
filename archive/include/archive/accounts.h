// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <pqxx/pqxx>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace archive {

// A viewer searches, plays, downloads and exports; an admin also reads the
// audit.
enum class Role { Viewer, Admin };

constexpr const char *roleName(Role role)
{
    return role == Role::Admin ? "admin" : "viewer";
}
std::optional<Role> roleNamed(std::string_view name);

struct User
{
    std::string name;
    Role role = Role::Viewer;
};

// A name taken, a user or site not there, a name that cannot be one: the
// reason for the user.
class AccountError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Users and sites: names of 1 to 64 printable characters.
void addUser(pqxx::work &work, const User &user, std::string_view password);
void removeUser(pqxx::work &work, std::string_view name);
// The user, when the password is theirs.
std::optional<User> userWithPassword(pqxx::work &work, std::string_view name,
                                     std::string_view password);

// Adds a site and returns its token, which only its hash is kept of.
std::string addSite(pqxx::work &work, std::string_view name);
// The site whose token it is.
std::optional<std::string> siteWithToken(pqxx::work &work, std::string_view token);

} // namespace archive
