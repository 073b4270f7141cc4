// SPDX-License-Identifier: Apache-2.0
#include "newpassword.h"
#include "options.h"
#include "privacycommands.h"
#include "retentionschedule.h"

#include "archive/accounts.h"
#include "archive/audit.h"
#include "archive/credentials.h"
#include "archive/database.h"
#include "archive/holds.h"
#include "archive/recordingkeys.h"
#include "archive/schema.h"
#include "archive/scrapers.h"
#include "archive/server.h"
#include "e1logger/version.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// Runs one command of the archive, or its server, and turns the outcome into the exit status.
// main() parses the options, answers help, version and key making without a database, then checks
// the keys, opens the database and upgrades its schema before it hands over to serve(),
// changeAccounts() or the privacy commands. What they throw comes back to main(), which prints it
// through failed().
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

int failed(const std::string &message)
{
    std::fprintf(stderr, "e1archive: %s\n", message.c_str());
    return kFailed;
}

// SIGTERM (systemd's stop) and SIGINT end the server once its requests
// are answered.
int serve(archive::Database &database, const e1archive::Options &options)
{
    archive::ServerSettings settings;
    settings.objectStore = e1archive::objectStore(options);
    std::error_code error;
    // The error_code overload makes a missing or unreadable folder count as no folder instead of
    // throwing. With an object store the folder is not looked at.
    if (!settings.objectStore && !std::filesystem::is_directory(options.recordings, error))
        return failed("the recordings' folder " + options.recordings.string() + " is not a folder");
    // Settings the store refuses stop the start; a store that cannot be
    // reached yet does not: the sites' uploads wait for it (503).
    if (settings.objectStore) {
        try {
            archive::checkS3Bucket(*settings.objectStore);
        } catch (const archive::RecordingStoreUnavailable &unavailable) {
            std::fprintf(stderr, "e1archive: %s; recordings are refused until it answers\n",
                         unavailable.what());
        }
    }
    settings.recordings = options.recordings;
    settings.sessionIdle = options.sessionIdle;
    settings.trustedProxy = options.trustedProxy;
    settings.keys = e1archive::recordingKeys(options);
    archive::Server server(database, settings);
    if (!server.bind(options.host, options.port))
        return failed("cannot listen on " + options.host + ':' + std::to_string(options.port));
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Blocked before the stopper starts, because a new thread inherits the mask: the signal then
    // stays pending for sigwait() instead of ending the process by its default action. Threads
    // that this one starts later inherit it too.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.stop();
    });
    std::fprintf(stderr, "e1archive: serving on %s:%d\n", options.host.c_str(), options.port);
    // Lives until serve() returns, so it spans the whole of run(); it is destroyed before the
    // server and the settings, which are declared earlier.
    const e1archive::RetentionSchedule retention(database, settings);
    const bool served = server.run();
    // run() also returns when serving fails; the stopper still waits. The
    // signal ends its sigwait, which takes it: no thread is terminated.
    pthread_kill(stopper.native_handle(), SIGTERM); // NOLINT(bugprone-bad-signal-to-kill-thread)
    // The stopper uses stopSignals and server by reference, and destroying a thread not yet joined
    // would terminate the program, so it must end before this function returns.
    stopper.join();
    if (!served)
        return failed("serving on " + options.host + ':' + std::to_string(options.port) +
                      " failed");
    return kOk;
}

// Each change audited, as the system's user who made it.
void auditChange(pqxx::work &work, archive::AuditAction action, std::string detail)
{
    // Written through the caller's transaction, so the entry and the change it tells of are
    // committed together or not at all.
    archive::writeAudit(work, {e1archive::commandActor().name,
                               {},
                               action,
                               std::nullopt,
                               std::move(detail),
                               archive::kFromCommand});
}

// The sites a user or scraper is limited to, as the audit tells them.
std::string commaJoined(const std::vector<std::string> &sites)
{
    // No comma goes before the first name: recife and natal give "recife,natal", and no sites give
    // an empty text.
    std::string joined;
    for (const std::string &site : sites)
        joined += (joined.empty() ? "" : ",") + site;
    return joined;
}

// Makes the change and its audit entry in one transaction, then prints the token if a site or
// scraper was added. main() sends four modes here, so the last branch takes AddSite and
// AddScraper.
int changeAccounts(archive::Database &database, const e1archive::Options &options)
{
    using Mode = e1archive::Options::Mode;
    using archive::AuditAction;
    if (options.mode == Mode::AddUser) {
        // Read before the transaction opens, so that none stays open while someone types, and a
        // refused password leaves the accounts untouched.
        const std::string password = e1archive::readNewPassword(options.name);
        database.transact([&](pqxx::work &work) {
            archive::addUser(work, {options.name, options.role, options.sites}, password);
            auditChange(work, AuditAction::UserAdded,
                        archive::auditDetail({{"user", options.name},
                                              {"role", archive::roleName(options.role)},
                                              {"sites", commaJoined(options.sites)}}));
        });
    } else if (options.mode == Mode::RemoveUser) {
        database.transact([&](pqxx::work &work) {
            archive::removeUser(work, options.name);
            auditChange(work, AuditAction::UserRemoved,
                        archive::auditDetail({{"user", options.name}}));
        });
    } else {
        const bool scraper = options.mode == Mode::AddScraper;
        const std::string token = database.transact([&](pqxx::work &work) {
            if (scraper) {
                auto made = archive::addScraper(work, {options.name, options.sites});
                auditChange(work, AuditAction::ScraperAdded,
                            archive::auditDetail({{"scraper", options.name},
                                                  {"sites", commaJoined(options.sites)}}));
                return made;
            }
            auto made = archive::addSite(work, options.name);
            auditChange(work, AuditAction::SiteAdded,
                        archive::auditDetail({{"site", options.name}}));
            return made;
        });
        // Printed only after transact() has returned, so no token is shown for an addition that
        // failed.
        std::printf("%s\n", token.c_str());
        // printf() may only fill a buffer; the flush shows whether the token really got out. The
        // addition is already stored by now, so the message tells how to undo it.
        if (std::fflush(stdout) != 0)
            return failed(scraper ? "cannot write the token; the scraper is added without a "
                                    "token known, so remove it from the database's scrapers "
                                    "table and add it again"
                                  : "cannot write the token; the site is added without a token "
                                    "known, so remove it from the database's sites table and "
                                    "add it again");
    }
    return kOk;
}

} // namespace

int main(int argc, char **argv)
{
    const auto parsed = e1archive::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "e1archive: %s\n%s", parsed.error.c_str(), e1archive::usage().c_str());
        return kBadArguments;
    }
    const e1archive::Options &options = parsed.options;
    if (options.mode == e1archive::Options::Mode::Help) {
        std::fputs(e1archive::usage().c_str(), stdout);
        // A write error, such as a full disk, may show only at the flush, and makes the status 1.
        return std::fflush(stdout) == 0 ? kOk : kFailed;
    }
    if (options.mode == e1archive::Options::Mode::Version) {
        std::printf("e1archive %s\n", e1logger::kVersion);
        return std::fflush(stdout) == 0 ? kOk : kFailed;
    }
    using Mode = e1archive::Options::Mode;
    // Handlers are tried in order, so the specific ones must stand before std::exception, which
    // would take PasswordRefused too and lose the user's name from its message.
    try {
        archive::startSodium();
        // Key making is the one command mismatch() lets through without --database, so it must
        // return before the database is opened.
        if (options.mode == Mode::MakeKey) {
            archive::makeRecordingKey(options.name);
            return kOk;
        }
        // A key or credentials that cannot be used are told before anything
        // is done.
        e1archive::recordingKeys(options);
        // Both results are dropped: the calls are made here for what they throw, and serve()
        // builds the values again.
        e1archive::objectStore(options);
        archive::Database database(options.database);
        // Runs for every mode that gets this far, so the commands below can count on the current
        // schema.
        database.transact([](pqxx::work &work) {
            archive::schema::bringUpToDate(work, archive::schema::upgrades());
        });
        switch (options.mode) {
        case Mode::Serve:
            return serve(database, options);
        case Mode::AddUser:
        case Mode::RemoveUser:
        case Mode::AddSite:
        case Mode::AddScraper:
            return changeAccounts(database, options);
        default:
            return e1archive::runPrivacyCommand(database, options);
        }
    } catch (const archive::KeyFileError &error) {
        return failed(error.what());
    } catch (const archive::S3SettingsError &error) {
        return failed(error.what());
    } catch (const archive::OrderRefused &error) {
        return failed(error.what());
    } catch (const archive::schema::Refused &error) {
        return failed(std::string("the database cannot be an archive: ") + error.what());
    } catch (const archive::AccountError &error) {
        return failed(error.what());
    } catch (const e1archive::PasswordRefused &error) {
        return failed(error.what() + std::string("; ") + options.name + " is not added");
    } catch (const std::exception &error) {
        return failed(error.what());
    }
}
