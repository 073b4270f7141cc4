// SPDX-License-Identifier: Apache-2.0
#include "privacycommands.h"

#include "archive/audit.h"
#include "archive/deletions.h"
#include "archive/encryptedrecordings.h"
#include "archive/retention.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <pwd.h>
#include <unistd.h>

namespace e1archive {

namespace {

// Runs the commands that remove, hold, report on, audit or encrypt recordings, and turns each
// outcome into an exit status. runPrivacyCommand picks the command from the options' mode;
// database work goes through database.transact or the archive's own applyRetention, with results
// on standard output and failures on standard error. Commands that touch the recordings themselves
// first build a store from the options' folder and keys. Exceptions are not caught here, so they
// reach the caller.
constexpr int kOk = 0;
constexpr int kFailed = 1;

// Whole microseconds since the system clock's epoch: 1.5 seconds after it gives 1500000.
calls::Time now()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int printed(const std::string &text)
{
    std::fputs(text.c_str(), stdout);
    // Standard output may be buffered, so a write error such as a full disk can first show at the
    // flush; checking it here lets the exit status tell of it.
    if (std::fflush(stdout) == 0)
        return kOk;
    std::fprintf(stderr, "e1archive: cannot write the standard output\n");
    return kFailed;
}

archive::EncryptedRecordings recordingsOf(const Options &options)
{
    return archive::EncryptedRecordings(archive::folderRecordings(options.recordings),
                                        recordingKeys(options));
}

int applyRetention(archive::Database &database, const Options &options)
{
    // Built first, so that a key file that cannot be read ends the command before anything is
    // removed.
    archive::EncryptedRecordings recordings = recordingsOf(options);
    const archive::RetentionRun run =
        archive::applyRetention(database, recordings, now(), commandActor());
    for (const std::string &failure : run.failures)
        std::fprintf(stderr, "e1archive: %s\n", failure.c_str());
    const int status = printed(std::to_string(run.recordings) + " recordings and " +
                               std::to_string(run.calls) + " calls removed\n");
    // One failure is enough for a failed status, though the counts of what was removed are still
    // printed: 5 recordings removed and 1 failure prints the 5 and returns 1.
    return run.failures.empty() ? status : kFailed;
}

int deleteNumber(archive::Database &database, const Options &options)
{
    archive::EncryptedRecordings recordings = recordingsOf(options);
    const archive::DeletionDone done = database.transact([&](pqxx::work &work) {
        return archive::orderDeletion(work, recordings,
                                      {options.name, options.from, options.to, options.reason},
                                      commandActor());
    });
    // The id is printed only after transact has returned, so an order that throws leaves no id on
    // the output.
    return printed(std::to_string(done.id) + "\n");
}

int deletionReport(archive::Database &database, const Options &options)
{
    // The report is read and its audit entry written in one transaction, and the entry is made
    // only when the deletion exists. Asking for an unknown id therefore fails without leaving an
    // entry. The entry comes before the printing, so it stands even when the output cannot be
    // written.
    const auto report = database.transact([&](pqxx::work &work) {
        auto found = archive::deletionReport(work, options.id);
        if (found)
            archive::writeAudit(work,
                                {commandActor().name,
                                 {},
                                 archive::AuditAction::DeletionReport,
                                 std::nullopt,
                                 archive::auditDetail({{"deletion", std::to_string(options.id)}}),
                                 archive::kFromCommand});
        return found;
    });
    if (!report) {
        std::fprintf(stderr, "e1archive: there is no deletion %lld\n",
                     static_cast<long long>(options.id));
        return kFailed;
    }
    return printed(report->dump(2) + "\n");
}

int verifyAudit(archive::Database &database)
{
    const archive::AuditVerification found =
        database.transact([](pqxx::work &work) { return archive::verifyAudit(work); });
    // The problems go to standard output, being this command's result, and are flushed together
    // with the summary by printed().
    for (const std::string &problem : found.problems)
        std::printf("%s\n", problem.c_str());
    // With no entries there is no newest hash to show, so the line is "0 entries; the audit is
    // whole" when no problem was found. Any problem changes the ending and makes the status 1,
    // even when the printing succeeds.
    const int status =
        printed(std::to_string(found.entries) + " entries" +
                (found.entries > 0 ? ", the newest's SHA-256 " + found.headSha256 : std::string()) +
                (found.problems.empty() ? "; the audit is whole\n" : "; the audit was changed\n"));
    return found.problems.empty() ? status : kFailed;
}

int encryptRecordings(archive::Database &database, const Options &options)
{
    archive::EncryptedRecordings recordings = recordingsOf(options);
    const auto done = recordings.reencryptAll({});
    for (const std::string &failure : done.failures)
        std::fprintf(stderr, "e1archive: %s\n", failure.c_str());
    // Written after the run because it records the run's counts, and also when some recordings
    // failed. The key is named by its id text, or left empty when the options name no current key.
    database.transact([&](pqxx::work &work) {
        archive::writeAudit(
            work, {commandActor().name,
                   {},
                   archive::AuditAction::RecordingsEncrypted,
                   std::nullopt,
                   archive::auditDetail(
                       {{"key", options.recordingsKey ? recordingKeys(options).current->idText()
                                                      : std::string()},
                        {"encrypted", std::to_string(done.changed)},
                        {"failed", std::to_string(done.failures.size())}}),
                   archive::kFromCommand});
    });
    const int status = printed(std::to_string(done.changed) + " recordings encrypted, " +
                               std::to_string(done.already) + " were already\n");
    return done.failures.empty() ? status : kFailed;
}

} // namespace

archive::Actor commandActor()
{
    std::string name;
    // Under sudo the effective user is normally root, which would hide who asked, so sudo's
    // variable is looked at first. An empty value counts as unset. A user without a passwd entry
    // is named by number, as in "1001".
    if (const char *invoker = std::getenv("SUDO_USER"); invoker && *invoker)
        name = invoker;
    else if (const passwd *user = ::getpwuid(::geteuid()))
        name = user->pw_name;
    else
        name = std::to_string(::geteuid());
    return {name, archive::kFromCommand};
}

archive::RecordingKeys recordingKeys(const Options &options)
{
    archive::RecordingKeys keys;
    // Without a current key that field keeps its default, while the old keys are still read, in
    // the order the options give them.
    if (options.recordingsKey)
        keys.current = archive::readRecordingKey(*options.recordingsKey);
    for (const auto &file : options.oldRecordingsKeys)
        keys.old.push_back(archive::readRecordingKey(file));
    return keys;
}

int runPrivacyCommand(archive::Database &database, const Options &options)
{
    using Mode = Options::Mode;
    // Setting a site's retention and releasing a hold print nothing and return 0 once transact
    // returns; they can fail only by throwing.
    switch (options.mode) {
    case Mode::SiteRetention:
        database.transact([&](pqxx::work &work) {
            archive::setSiteRetention(work, options.name, options.retention, commandActor());
        });
        return kOk;
    case Mode::ApplyRetention:
        return applyRetention(database, options);
    case Mode::DeleteNumber:
        return deleteNumber(database, options);
    case Mode::DeletionReport:
        return deletionReport(database, options);
    case Mode::Hold: {
        const std::int64_t id = database.transact([&](pqxx::work &work) {
            return archive::setHold(work, {options.name, options.site, options.from, options.to},
                                    options.reason, commandActor());
        });
        return printed(std::to_string(id) + "\n");
    }
    case Mode::ReleaseHold:
        database.transact([&](pqxx::work &work) {
            archive::releaseHold(work, options.id, options.reason, commandActor());
        });
        return kOk;
    case Mode::VerifyAudit:
        return verifyAudit(database);
    case Mode::EncryptRecordings:
        return encryptRecordings(database, options);
    // A mode that is not handled above fails without a message.
    default:
        break;
    }
    return kFailed;
}

} // namespace e1archive
