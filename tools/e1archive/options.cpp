// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "archive/searchrequest.h"

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace e1archive {

namespace {

// Turns the command line into Options, or into a refusal the user can read. One table holds the
// options, each with its help text and the setter that stores its value; usage(), optionListings()
// and parseOptions() share it. Setters check a value on its own and throw optiontable::Refused,
// while mismatch() judges the options together once they are read. Parsing carries facts from one
// to the other, such as how many commands were given. --recordings stays raw text until then,
// since it means days with --site-retention and a folder otherwise, and the command may come after
// it.
constexpr std::size_t kHelpColumn = 25;

// What the options set as the command line is read, and what the checks
// after it need.
struct Parsing
{
    Options options;
    // Lets mismatch() tell a role that was given from one left as it was.
    bool roleGiven = false;
    // How many of the commands (--add-user, --delete-number, …) were given.
    int commands = 0;
    // --recordings and --calls as given: a folder, or with --site-retention
    // days.
    std::optional<std::string> recordingsGiven;
    std::optional<std::string> callsGiven;
    // Set even for an empty text, so an empty --reason beside a command that takes none is still
    // refused.
    bool reasonGiven = false;
    // Shared by --from and --to: either one sets it, as both go with the same commands.
    bool spanGiven = false;
};

using Option = optiontable::Option<Parsing>;

// Reads plain decimal digits from 0 to highest, or gives nothing. With highest 65535, "8080" gives
// 8080 and "007" gives 7, while "", "+5", "-5", "80a" and "65536" give nothing. Callers that
// cannot take 0 must refuse it themselves, as setSessionIdle() and retentionDays() do.
std::optional<int> wholeNumber(std::string_view text, int highest)
{
    int value = 0;
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // More digits than an int can hold come back as an error here, so a huge number is refused and
    // does not wrap round to a small one.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value > highest)
        return std::nullopt;
    return value;
}

// Splits at the last colon, so that a host with colons of its own stays whole: [::1]:8080 gives
// the host [::1] and the port 8080. The host is stored as typed; whether it can be listened on
// shows when the server binds.
void setListen(Parsing &parsing, const std::string &value)
{
    const auto colon = value.rfind(':');
    const auto port = colon == std::string::npos
                          ? std::nullopt
                          : wholeNumber(std::string_view(value).substr(colon + 1), 65535);
    // Without a colon the port is already empty, so colon == 0 only adds the case of a missing
    // host, as in :8080.
    if (!port || colon == 0)
        throw optiontable::Refused("--listen takes HOST:PORT, such as 127.0.0.1:8080, not " +
                                   value);
    parsing.options.host = value.substr(0, colon);
    parsing.options.port = *port;
}

void setSessionIdle(Parsing &parsing, const std::string &value)
{
    // Seven days are 10080 minutes, the figure in the message below; both must change together.
    // "90" passes, "0" and "10081" do not.
    const auto minutes = wholeNumber(value, 7 * 24 * 60);
    if (!minutes || *minutes == 0)
        throw optiontable::Refused("--session-idle takes minutes, 1 to 10080, not " + value);
    parsing.options.sessionIdle = std::chrono::minutes(*minutes);
}

// An address as numbers, IPv4 or IPv6, as the proxy's requests come from;
// empty: no proxy is trusted (the service's default).
void setTrustedProxy(Parsing &parsing, const std::string &value)
{
    // Sized for the longer address, as inet_pton() writes 4 bytes for IPv4 and 16 for IPv6. The
    // bytes are not used after the check: the text is what is kept, and a host name is refused.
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
        throw optiontable::Refused("--role is viewer, auditor or admin, not " + value);
    parsing.options.role = *role;
    parsing.roleGiven = true;
}

// A command that names what it acts on: a user, a site, a number, a file.
optiontable::Setter<Parsing> changing(Options::Mode mode)
{
    return [mode](Parsing &parsing, const std::string &name) {
        // Each command counts itself, so mismatch() can refuse two of them; the mode and name
        // alone would show just the last one.
        ++parsing.commands;
        parsing.options.name = name;
        parsing.options.mode = mode;
    };
}

// A command that names an order or a hold by its id.
optiontable::Setter<Parsing> naming(Options::Mode mode, const char *option)
{
    // The option's name is captured as a bare pointer for as long as the setter lives, so callers
    // must pass a string literal or text that lives as long.
    return [mode, option](Parsing &parsing, const std::string &value) {
        const auto id = wholeNumber(value, std::numeric_limits<int>::max());
        if (!id)
            throw optiontable::Refused(std::string(option) + " takes an id, such as 12, not " +
                                       value);
        ++parsing.commands;
        parsing.options.id = *id;
        parsing.options.mode = mode;
    };
}

// A command of its own alone.
optiontable::Setter<Parsing> acting(Options::Mode mode)
{
    return [mode](Parsing &parsing, const std::string &) {
        ++parsing.commands;
        parsing.options.mode = mode;
    };
}

// Adds each name between commas to the sites. For "recife,natal" the first turn takes 0 to 6 and
// moves to 7; the second finds no comma, takes the rest up to 12 and moves to 13, past the end. An
// empty value, a doubled comma or one at either end is refused.
void setSites(Parsing &parsing, const std::string &value)
{
    std::size_t at = 0;
    // The size itself is included: after "recife," at is 7, the size, and one more turn must see
    // the empty name there to refuse it.
    while (at <= value.size()) {
        const std::size_t comma = std::min(value.find(',', at), value.size());
        const std::string site = value.substr(at, comma - at);
        if (site.empty())
            throw optiontable::Refused("--sites takes site names apart by commas, such as "
                                       "recife,natal, not " +
                                       value);
        parsing.options.sites.push_back(site);
        at = comma + 1;
    }
}

// A UTC time or a date, the start of its day.
optiontable::Setter<Parsing> spanning(bool from)
{
    return [from](Parsing &parsing, const std::string &value) {
        const auto time = archive::timeOrDate(value);
        if (!time)
            throw optiontable::Refused(std::string(from ? "--from" : "--to") +
                                       " takes a date such as 2026-12-14 or a UTC time such as "
                                       "2026-12-14T09:31:05Z, not " +
                                       value);
        (from ? parsing.options.from : parsing.options.to) = time;
        parsing.spanGiven = true;
    };
}

// Days of a retention: 1 to kLongestRetentionDays, or forever.
std::optional<int> retentionDays(const std::string &option, const std::string &value)
{
    // An empty result means no limit, so forever is taken before the digits are read, and 0 is
    // refused rather than taken for either.
    if (value == "forever")
        return std::nullopt;
    const auto days = wholeNumber(value, archive::kLongestRetentionDays);
    if (!days || *days == 0)
        throw optiontable::Refused(option + " takes days, 1 to " +
                                   std::to_string(archive::kLongestRetentionDays) +
                                   ", or forever, not " + value);
    return days;
}

// --help and --version, which end the reading.
optiontable::Setter<Parsing> answering(Options::Mode mode)
{
    // Leaves the count of commands alone: help and version are not among those that go one at a
    // time.
    return [mode](Parsing &parsing, const std::string &) { parsing.options.mode = mode; };
}

// Builds the table on the first call and gives the same one afterwards, so the reference stays
// valid while the program runs. A new command needs its entry here, a place in mismatch()'s list
// of commands, a line in usage()'s synopsis and, if it works on the recordings' folder, a case in
// folderUse().
const std::vector<Option> &optionTable()
{
    using Mode = Options::Mode;
    static const std::vector<Option> table = {
        {"--database", "CONNECTION",
         "the PostgreSQL database, as a libpq connection\n"
         "string (\"host=/run/postgresql dbname=e1archive\")\n"
         "or URI; its schema is made or upgraded at start",
         [](Parsing &parsing, const std::string &value) { parsing.options.database = value; }},
        {"--recordings", "DIR",
         "where the recordings the sites send are kept;\n"
         "with --site-retention, DAYS their recordings are kept",
         [](Parsing &parsing, const std::string &value) { parsing.recordingsGiven = value; }},
        // An empty FILE is none, as the service passes its settings.
        {"--recordings-key", "FILE",
         "encrypts the recordings at rest with the key in FILE,\n"
         "which only the service's user may read (empty: none)",
         [](Parsing &parsing, const std::string &file) {
             if (file.empty())
                 parsing.options.recordingsKey.reset();
             else
                 parsing.options.recordingsKey = file;
         }},
        {"--old-recordings-key", "FILE",
         "also reads the recordings encrypted with this key\n"
         "(as many times as there are old keys; empty: none)",
         [](Parsing &parsing, const std::string &file) {
             // An empty FILE adds nothing and leaves the old keys already given, unlike
             // --recordings-key, where it clears the key.
             if (!file.empty())
                 parsing.options.oldRecordingsKeys.emplace_back(file);
         }},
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
         "with --add-user: viewer (searches, plays, exports),\n"
         "auditor (reads the audit, no calls) or admin (both)",
         setRole},
        {"--sites", "SITES",
         "with --add-user and a viewer: the sites, apart by\n"
         "commas, whose calls alone they see",
         setSites},
        {"--remove-user", "NAME", "removes a user and closes their sessions",
         changing(Mode::RemoveUser)},
        {"--add-site", "NAME",
         "adds a site and prints its token, the one time it\n"
         "is shown: the site sends it as a bearer token",
         changing(Mode::AddSite)},
        {"--site-retention", "SITE",
         "keeps the site's recordings --recordings DAYS and its\n"
         "calls --calls DAYS from their seizure (forever: no limit)",
         changing(Mode::SiteRetention)},
        {"--calls", "DAYS", "with --site-retention: how long calls are kept",
         [](Parsing &parsing, const std::string &value) { parsing.callsGiven = value; }},
        {"--apply-retention", "", "removes now what the sites' retention no longer keeps",
         acting(Mode::ApplyRetention), ""},
        {"--delete-number", "NUMBER",
         "deletes every call of the number (calling or dialled)\n"
         "at every site, and prints the order's id",
         changing(Mode::DeleteNumber)},
        {"--from", "TIME", "", spanning(true)},
        {"--to", "TIME",
         "with --delete-number or --hold: calls seized from, and\n"
         "before, a date (2026-12-14) or a UTC time",
         spanning(false)},
        {"--reason", "TEXT", "why a deletion, a hold or its release is made",
         [](Parsing &parsing, const std::string &value) {
             parsing.options.reason = value;
             parsing.reasonGiven = true;
         }},
        {"--deletion-report", "ID", "prints the report of the deletion order ID",
         naming(Mode::DeletionReport, "--deletion-report")},
        {"--hold", "NUMBER",
         "keeps the number's calls from retention and deletions\n"
         "until released; prints the hold's id",
         changing(Mode::Hold)},
        {"--site", "SITE", "with --hold: of this site only",
         [](Parsing &parsing, const std::string &value) { parsing.options.site = value; }},
        {"--release-hold", "ID", "releases the hold ID",
         naming(Mode::ReleaseHold, "--release-hold")},
        {"--verify-audit", "", "checks that no entry of the audit was changed or removed",
         acting(Mode::VerifyAudit), ""},
        {"--make-key", "FILE", "makes a new recordings' key in FILE (no --database)",
         changing(Mode::MakeKey)},
        {"--encrypt-recordings", "",
         "encrypts with --recordings-key every recording not yet\n"
         "(in the clear, or under an --old-recordings-key)",
         acting(Mode::EncryptRecordings), ""},
        optiontable::ending<Parsing>("--version", "show the version", answering(Mode::Version)),
        optiontable::ending<Parsing>("--help", "show this text", answering(Mode::Help)),
    };
    return table;
}

// The modes that act on the recordings' folder, and what they do there.
const char *folderUse(Options::Mode mode)
{
    // The texts end the sentence "--recordings is needed ..." in mismatch(), and a null pointer
    // marks a mode that does not use the folder. Without a case here, mismatch() refuses a mode's
    // --recordings folder and its keys.
    switch (mode) {
    case Options::Mode::Serve:
        return "to serve";
    case Options::Mode::ApplyRetention:
        return "with --apply-retention, which removes recordings there";
    case Options::Mode::DeleteNumber:
        return "with --delete-number, which deletes recordings there";
    case Options::Mode::EncryptRecordings:
        return "with --encrypt-recordings";
    default:
        return nullptr;
    }
}

// What of the options does not go together; empty when all do.
std::string mismatch(Parsing &parsing)
{
    // Not const, because this function also fills in the retention and the recordings' folder once
    // it knows the mode. The first mismatch found is the one told, so the order of the checks
    // decides which message the user reads.
    Options &options = parsing.options;
    using Mode = Options::Mode;
    if (options.database.empty() && options.mode != Mode::MakeKey)
        return "--database is needed";
    if (parsing.commands > 1)
        return "--add-user, --remove-user, --add-site, --site-retention, --apply-retention, "
               "--delete-number, --deletion-report, --hold, --release-hold, --verify-audit, "
               "--make-key and --encrypt-recordings go one at a time";
    // Comparing the two catches both mistakes at once: --role without --add-user, and --add-user
    // without --role.
    if (parsing.roleGiven != (options.mode == Mode::AddUser))
        return "--add-user needs --role, and --role goes with --add-user only";
    if (!options.sites.empty() && options.mode != Mode::AddUser)
        return "--sites goes with --add-user only";
    if (parsing.callsGiven.has_value() != (options.mode == Mode::SiteRetention) ||
        (options.mode == Mode::SiteRetention && !parsing.recordingsGiven))
        return "--site-retention needs --recordings DAYS and --calls DAYS, and --calls goes "
               "with it only";
    const bool ordering = options.mode == Mode::DeleteNumber || options.mode == Mode::Hold ||
                          options.mode == Mode::ReleaseHold;
    // An empty reason counts as none for these three commands, so that each order carries some
    // text.
    if (parsing.reasonGiven != ordering || (ordering && options.reason.empty()))
        return "--delete-number, --hold and --release-hold need a --reason, and --reason goes "
               "with them only";
    if (parsing.spanGiven && options.mode != Mode::DeleteNumber && options.mode != Mode::Hold)
        return "--from and --to go with --delete-number and --hold only";
    if (options.site && options.mode != Mode::Hold)
        return "--site goes with --hold only";
    // Both texts are there, as the check above refused the rest. Returning from this branch keeps
    // --recordings, days in this mode, from being stored as a folder below.
    if (options.mode == Mode::SiteRetention) {
        try {
            options.retention = {retentionDays("--recordings", *parsing.recordingsGiven),
                                 retentionDays("--calls", *parsing.callsGiven)};
        } catch (const optiontable::Refused &refused) {
            // retentionDays() throws as the setters do, but this function tells a refusal by
            // returning its text, so the exception is turned into one.
            return refused.what();
        }
        return {};
    }
    if (parsing.recordingsGiven)
        options.recordings = *parsing.recordingsGiven;
    const char *use = folderUse(options.mode);
    // Tests the stored folder and not recordingsGiven, so an empty DIR is refused like a missing
    // one.
    if (use && options.recordings.empty())
        return std::string("--recordings is needed ") + use;
    if (!use && parsing.recordingsGiven)
        return "--recordings goes with serving, --apply-retention, --delete-number and "
               "--encrypt-recordings only";
    if (options.mode == Mode::EncryptRecordings && !options.recordingsKey)
        return "--encrypt-recordings needs --recordings-key, the key to encrypt with";
    // Keys matter only to the modes that work on the folder, so --make-key together with
    // --recordings-key, for example, is refused.
    if ((options.recordingsKey || !options.oldRecordingsKeys.empty()) && !use)
        return "--recordings-key and --old-recordings-key go with --recordings only";
    return {};
}

} // namespace

// Joins three parts: the synopsis written by hand, the options drawn from the table, and the exit
// statuses, which must agree with the constants in main.cpp. A new option shows up by itself in
// the middle part only.
std::string usage()
{
    return R"(Usage: e1archive --database CONNECTION --recordings DIR [--listen HOST:PORT]
                 [--session-idle MINUTES] [--trusted-proxy ADDRESS]
                 [--recordings-key FILE [--old-recordings-key FILE]...]
       e1archive --database CONNECTION --add-user NAME --role viewer|auditor|admin
                 [--sites SITE,...]
       e1archive --database CONNECTION --remove-user NAME
       e1archive --database CONNECTION --add-site NAME
       e1archive --database CONNECTION --site-retention SITE --recordings DAYS --calls DAYS
       e1archive --database CONNECTION --recordings DIR --apply-retention
       e1archive --database CONNECTION --recordings DIR --delete-number NUMBER
                 [--from TIME] [--to TIME] --reason TEXT
       e1archive --database CONNECTION --deletion-report ID
       e1archive --database CONNECTION --hold NUMBER [--site SITE] [--from TIME]
                 [--to TIME] --reason TEXT
       e1archive --database CONNECTION --release-hold ID --reason TEXT
       e1archive --database CONNECTION --verify-audit
       e1archive --make-key FILE
       e1archive --database CONNECTION --recordings DIR --recordings-key FILE
                 [--old-recordings-key FILE]... --encrypt-recordings
Keeps the calls of several e1logger sites in PostgreSQL and serves them:
a page to search, play and export them, and a JSON API for the sites and
for scripts.

)" + optiontable::helpText(optionTable(), kHelpColumn) +
           R"(
Exit status: 0 done, 1 the database, the address or a key cannot be used,
the account or order cannot be made, or --verify-audit found the audit
changed, 2 bad arguments.
)";
}

std::vector<optiontable::Listing> optionListings()
{
    return optiontable::listings(optionTable());
}

// mismatch() is handed over as a function, for parse() to call with what the setters gathered.
// main() looks at the error of the result first and uses the options only when it is empty.
ParsedOptions parseOptions(const std::vector<std::string> &arguments)
{
    return optiontable::parse(optionTable(), arguments, mismatch);
}

} // namespace e1archive
