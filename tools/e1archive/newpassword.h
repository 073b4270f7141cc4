// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace e1archive {

// The fewest characters a user's password may have: more than the 8 of
// NIST SP 800-63B, for an archive of recorded calls.
constexpr std::size_t kShortestPassword = 12;
// The most bytes a password line may have, so that an endless input ends.
constexpr std::size_t kLongestPasswordLine = 1024;

// A password that cannot be taken; the message is the one the user reads.
class PasswordRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Why `password` cannot be a user's, or empty when it can: characters are
// counted as UTF-8 code points.
std::string passwordProblem(std::string_view password);

// The password of the user to add: on a terminal, asked for twice on
// standard error with the typed characters not shown; otherwise the first
// line of the standard input. Throws PasswordRefused.
std::string readNewPassword(const std::string &user);

} // namespace e1archive
