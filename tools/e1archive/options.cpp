// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>

namespace e1archive {

namespace {

constexpr std::size_t kHelpColumn = 25;

// What the options set as the command line is read, and what the checks
// after it need.
struct Parsing
{
    Options options;
    bool roleGiven = false;
    // How many of --add-user, --remove-user, --add-site and --add-scraper
    // were given.
    int accountChanges = 0;
};

using Option = optiontable::Option<Parsing>;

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

void setListen(Parsing &parsing, const std::string &value)
{
    const auto colon = value.rfind(':');
    const auto port = colon == std::string::npos
                          ? std::nullopt
                          : wholeNumber(std::string_view(value).substr(colon + 1), 65535);
    if (!port || colon == 0)
        throw optiontable::Refused("--listen takes HOST:PORT, such as 127.0.0.1:8080, not " +
                                   value);
    parsing.options.host = value.substr(0, colon);
    parsing.options.port = *port;
}

void setSessionIdle(Parsing &parsing, const std::string &value)
{
    const auto minutes = wholeNumber(value, 7 * 24 * 60);
    if (!minutes || *minutes == 0)
        throw optiontable::Refused("--session-idle takes minutes, 1 to 10080, not " + value);
    parsing.options.sessionIdle = std::chrono::minutes(*minutes);
}

// An address as numbers, IPv4 or IPv6, as the proxy's requests come from;
// empty: no proxy is trusted (the service's default).
void setTrustedProxy(Parsing &parsing, const std::string &value)
{
    std::array<unsigned char, sizeof(in6_addr)> address{};
    if (!value.empty() && ::inet_pton(AF_INET, value.c_str(), address.data()) != 1 &&
        ::inet_pton(AF_INET6, value.c_str(), address.data()) != 1)
        throw optiontable::Refused("--trusted-proxy takes the proxy's address, such as "
                                   "127.0.0.1, or nothing for none, not " +
                                   value);
    parsing.options.trustedProxy = value;
}

void setRole(Parsing &parsing, const std::string &value)
{
    const auto role = archive::roleNamed(value);
    if (!role)
        throw optiontable::Refused("--role is viewer or admin, not " + value);
    parsing.options.role = *role;
    parsing.roleGiven = true;
}

// --add-user, --remove-user, --add-site and --add-scraper: the user, site
// or scraper they name.
optiontable::Setter<Parsing> changing(Options::Mode mode)
{
    return [mode](Parsing &parsing, const std::string &name) {
        ++parsing.accountChanges;
        parsing.options.name = name;
        parsing.options.mode = mode;
    };
}

// --help and --version, which end the reading.
optiontable::Setter<Parsing> answering(Options::Mode mode)
{
    return [mode](Parsing &parsing, const std::string &) { parsing.options.mode = mode; };
}

const std::vector<Option> &optionTable()
{
    using Mode = Options::Mode;
    static const std::vector<Option> table = {
        {"--database", "CONNECTION",
         "the PostgreSQL database, as a libpq connection\n"
         "string (\"host=/run/postgresql dbname=e1archive\")\n"
         "or URI; its schema is made or upgraded at start",
         [](Parsing &parsing, const std::string &value) { parsing.options.database = value; }},
        {"--recordings", "DIR", "where the recordings the sites send are kept",
         [](Parsing &parsing, const std::string &folder) { parsing.options.recordings = folder; }},
        {"--listen", "HOST:PORT",
         "the address to serve on (default 127.0.0.1:8080);\n"
         "TLS is the job of a reverse proxy in front",
         setListen},
        {"--session-idle", "MINUTES", "a session unused this long is closed (default 30)",
         setSessionIdle},
        {"--trusted-proxy", "ADDRESS",
         "the reverse proxy's address (127.0.0.1), if one is\n"
         "in front: requests from it come from the last\n"
         "address its X-Forwarded-For names; none by default",
         setTrustedProxy},
        {"--add-user", "NAME",
         "adds a user; its password, 12 characters at least,\n"
         "is asked for twice on a terminal, else is the first\n"
         "line of the standard input",
         changing(Mode::AddUser)},
        {"--role", "ROLE",
         "with --add-user: viewer (searches, plays, exports)\n"
         "or admin (also reads the audit)",
         setRole},
        {"--remove-user", "NAME", "removes a user and closes their sessions",
         changing(Mode::RemoveUser)},
        {"--add-site", "NAME",
         "adds a site and prints its token, the one time it\n"
         "is shown: the site sends it as a bearer token",
         changing(Mode::AddSite)},
        {"--add-scraper", "NAME",
         "adds a scraper of /metrics (a Prometheus server) and\n"
         "prints its token, the one time it is shown: the\n"
         "scraper sends it as a bearer token",
         changing(Mode::AddScraper)},
        optiontable::ending<Parsing>("--version", "show the version", answering(Mode::Version)),
        optiontable::ending<Parsing>("--help", "show this text", answering(Mode::Help)),
    };
    return table;
}

// What of the options does not go together; empty when all do.
std::string mismatch(const Parsing &parsing)
{
    const Options &options = parsing.options;
    if (options.database.empty())
        return "--database is needed";
    if (parsing.accountChanges > 1)
        return "--add-user, --remove-user, --add-site and --add-scraper go one at a time";
    if (parsing.roleGiven != (options.mode == Options::Mode::AddUser))
        return "--add-user needs --role, and --role goes with --add-user only";
    if (options.mode == Options::Mode::Serve && options.recordings.empty())
        return "--recordings is needed to serve";
    return {};
}

} // namespace

std::string usage()
{
    return R"(Usage: e1archive --database CONNECTION --recordings DIR [--listen HOST:PORT]
                 [--session-idle MINUTES] [--trusted-proxy ADDRESS]
       e1archive --database CONNECTION --add-user NAME --role viewer|admin
       e1archive --database CONNECTION --remove-user NAME
       e1archive --database CONNECTION --add-site NAME
       e1archive --database CONNECTION --add-scraper NAME
Keeps the calls of several e1logger sites in PostgreSQL and serves them:
a page to search, play and export them, and a JSON API for the sites and
for scripts.

)" + optiontable::helpText(optionTable(), kHelpColumn) +
           R"(
Exit status: 0 done, 1 the database or the address cannot be used or the
account cannot be changed, 2 bad arguments.
)";
}

std::vector<optiontable::Listing> optionListings()
{
    return optiontable::listings(optionTable());
}

ParsedOptions parseOptions(const std::vector<std::string> &arguments)
{
    return optiontable::parse(optionTable(), arguments, mismatch);
}

} // namespace e1archive
