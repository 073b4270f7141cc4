// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include <algorithm>
#include <charconv>

namespace e1archive {

const char *const kUsage =
    R"(Usage: e1archive --database CONNECTION --recordings DIR [--listen HOST:PORT]
                 [--session-idle MINUTES] [--trusted-proxy ADDRESS]
       e1archive --database CONNECTION --add-user NAME --role viewer|admin
       e1archive --database CONNECTION --remove-user NAME
       e1archive --database CONNECTION --add-site NAME
Keeps the calls of several e1logger sites in PostgreSQL and serves them:
a page to search, play and export them, and a JSON API for the sites and
for scripts.

  --database CONNECTION  the PostgreSQL database, as a libpq connection
                         string ("host=/run/postgresql dbname=e1archive")
                         or URI; its schema is made or upgraded at start
  --recordings DIR       where the recordings the sites send are kept
  --listen HOST:PORT     the address to serve on (default 127.0.0.1:8080);
                         TLS is the job of a reverse proxy in front
  --session-idle MINUTES a session unused this long is closed (default 30)
  --trusted-proxy ADDRESS
                         the reverse proxy's address (127.0.0.1): requests
                         from it come from the last address its
                         X-Forwarded-For names, for the login throttle
  --add-user NAME        adds a user whose password is the first line of
                         the standard input
  --role ROLE            with --add-user: viewer (searches, plays, exports)
                         or admin (also reads the audit)
  --remove-user NAME     removes a user and closes their sessions
  --add-site NAME        adds a site and prints its token, the one time it
                         is shown: the site sends it as a bearer token
  --version              show the version
  --help                 show this text

Exit status: 0 done, 1 the database or the address cannot be used or the
account cannot be changed, 2 bad arguments.
)";

namespace {

ParsedOptions failure(std::string message)
{
    return {Options(), std::move(message)};
}

std::optional<int> wholeNumber(std::string_view text, int highest)
{
    int value = 0;
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > highest)
        return std::nullopt;
    return value;
}

} // namespace

ParsedOptions parseOptions(const std::vector<std::string> &arguments)
{
    Options options;
    bool roleGiven = false;
    int modes = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        const bool takesValue = argument == "--database" || argument == "--recordings" ||
                                argument == "--listen" || argument == "--session-idle" ||
                                argument == "--trusted-proxy" || argument == "--add-user" ||
                                argument == "--role" || argument == "--remove-user" ||
                                argument == "--add-site";
        if (takesValue && i + 1 == arguments.size())
            return failure(argument + " needs a value");
        const std::string value = takesValue ? arguments[++i] : std::string();
        if (argument == "--help" || argument == "-h" || argument == "--version") {
            Options asked;
            asked.mode = argument == "--version" ? Options::Mode::Version : Options::Mode::Help;
            return {asked, {}};
        } else if (argument == "--database") {
            options.database = value;
        } else if (argument == "--recordings") {
            options.recordings = value;
        } else if (argument == "--listen") {
            const auto colon = value.rfind(':');
            const auto port = colon == std::string::npos
                                  ? std::nullopt
                                  : wholeNumber(std::string_view(value).substr(colon + 1), 65535);
            if (!port || colon == 0)
                return failure("--listen takes HOST:PORT, such as 127.0.0.1:8080, not " + value);
            options.host = value.substr(0, colon);
            options.port = *port;
        } else if (argument == "--session-idle") {
            const auto minutes = wholeNumber(value, 7 * 24 * 60);
            if (!minutes || *minutes == 0)
                return failure("--session-idle takes minutes, 1 to 10080, not " + value);
            options.sessionIdle = std::chrono::minutes(*minutes);
        } else if (argument == "--trusted-proxy") {
            options.trustedProxy = value;
        } else if (argument == "--add-user" || argument == "--remove-user" ||
                   argument == "--add-site") {
            ++modes;
            options.name = value;
            options.mode = argument == "--add-user"      ? Options::Mode::AddUser
                           : argument == "--remove-user" ? Options::Mode::RemoveUser
                                                         : Options::Mode::AddSite;
        } else if (argument == "--role") {
            const auto role = archive::roleNamed(value);
            if (!role)
                return failure("--role is viewer or admin, not " + value);
            options.role = *role;
            roleGiven = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            return failure("unknown option " + argument);
        } else {
            return failure("unexpected argument " + argument);
        }
    }
    if (options.database.empty())
        return failure("--database is needed");
    if (modes > 1)
        return failure("--add-user, --remove-user and --add-site go one at a time");
    if (roleGiven != (options.mode == Options::Mode::AddUser))
        return failure("--add-user needs --role, and --role goes with --add-user only");
    if (options.mode == Options::Mode::Serve && options.recordings.empty())
        return failure("--recordings is needed to serve");
    return {options, {}};
}

} // namespace e1archive
