// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/accounts.h"

#include <pqxx/pqxx>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace archive {

// Opens a session for the user; its id, which only its hash is kept of.
// Closes every session idle longer than `idle`.
std::string openSession(pqxx::work &work, const std::string &user, std::chrono::seconds idle);
// The user of a session used within `idle`; the session is then used now.
// A session idle longer is closed.
std::optional<User> sessionUser(pqxx::work &work, std::string_view id, std::chrono::seconds idle);
void closeSession(pqxx::work &work, std::string_view id);

} // namespace archive
