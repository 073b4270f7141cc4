// SPDX-License-Identifier: Apache-2.0
// Recordings kept as the law asks: retention per site that leaves what a
// hold keeps, viewers limited to their sites on every route, an audit
// whose changed or removed entries e1archive --verify-audit finds.
#include "archive/credentials.h"
#include "archive/deletions.h"
#include "archive/encryptedrecordings.h"
#include "archive/holds.h"
#include "archive/retention.h"
#include "samplecalls.h"
#include "serverfixture.h"
#include "shellrun.h"

#include "callrecord/utctime.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using archive::Role;
using nlohmann::json;

// "2026-12-14T09:00:00Z" as the archive's clock would read it, days later.
calls::Time daysAfter(const std::string &time, int days)
{
    // Widened to 64 bits before the multiplication; 45 days give 3,888,000 seconds. The time must
    // be one that parseUtc accepts, as its result is used unchecked.
    return *calls::parseUtc(time) + calls::seconds(std::int64_t{days} * 86400);
}

// Each test plays the sites and viewers over HTTP, and calls the archive's retention, hold and
// deletion functions directly on the same database and recordings folder. What is left is then
// read from the tables and the disk, not from what those functions report alone.
class Privacy : public ServerFixture
{
protected:
    // Sends the call of the site with a recording, kept by the archive:
    // its archive id.
    std::int64_t sendRecorded(const httplib::Headers &site, calls::StoredCall call)
    {
        // The calling number makes the bytes, and so the SHA-256, differ between callers. The
        // deletion test rebuilds this same text to check the digest in its report.
        const std::string recording = "RIFF....WAVE" + call.call.callingNumber;
        call.recordingSha256 = archive::sha256Hex(recording);
        // The call goes first, because its recording is then uploaded under the site's own id for
        // it. The archive's id, which the tests use from there on, comes back in the upload's
        // answer.
        EXPECT_EQ(sendCalls(site, {call})->status, 200);
        const auto kept = client().Put("/api/sites/recordings/" + std::to_string(call.id), site,
                                       recording, "audio/wav");
        EXPECT_EQ(kept->status, 200) << kept->body;
        return json::parse(kept->body)["archive_id"].get<std::int64_t>();
    }
    bool callKept(std::int64_t archiveId)
    {
        return count("SELECT count(*) FROM calls WHERE archive_id = " +
                     std::to_string(archiveId)) == 1;
    }
    bool recordingKept(std::int64_t archiveId)
    {
        // True when the row says a recording was received and its file exists. False does not tell
        // which of the two is missing, so tests that need the file gone look for it on the disk as
        // well.
        return count("SELECT count(*) FROM calls WHERE recording_received IS NOT NULL AND "
                     "archive_id = " +
                     std::to_string(archiveId)) == 1 &&
               std::filesystem::exists(
                   archive::recordingPath(recordings_, archiveId, audiofile::defaultFormat()));
    }
    archive::Actor admin_{"ana", "127.0.0.1"};
};

TEST_F(Privacy, RetentionLeavesHeldCalls)
{
    const auto site = addSite("Recife");
    const std::string start = "2026-12-14T09:00:00Z";
    const auto held = sendRecorded(site, sampleCall(start, "8133445566", "1"));
    const auto old = sendRecorded(site, sampleCall("2026-12-14T09:01:00Z", "8177778888", "1"));
    // 77 days after the start, so still ahead of the clock in both the 45-day and the 61-day runs:
    // neither limit can reach it.
    const auto recent = sendRecorded(site, sampleCall("2027-03-01T09:00:00Z", "8177778888", "1"));
    database_.archive().transact([&](pqxx::work &work) {
        // Recordings are kept 30 days and calls 60, so day 45 falls between the two limits and day
        // 61 past both.
        archive::setSiteRetention(work, "Recife", {30, 60}, admin_);
        // With no dates, the hold covers the number's calls at Recife whenever they were made.
        archive::setHold(work, {"8133445566", "Recife", std::nullopt, std::nullopt}, "processo 123",
                         admin_);
    });
    // Opened over the folder the server stores uploads in, so the runs below remove the very files
    // that sendRecorded sent.
    archive::EncryptedRecordings recordings(archive::folderRecordings(recordings_), {});

    // 45 days on: the old recording goes, its call stays; the held one stays whole.
    auto run =
        archive::applyRetention(database_.archive(), recordings, daysAfter(start, 45), admin_);
    EXPECT_EQ(run.recordings, 1);
    EXPECT_EQ(run.calls, 0);
    EXPECT_TRUE(callKept(old));
    EXPECT_FALSE(recordingKept(old));
    EXPECT_TRUE(recordingKept(held));
    EXPECT_TRUE(recordingKept(recent));

    // 61 days on, the old call goes too; the held one still stays.
    run = archive::applyRetention(database_.archive(), recordings, daysAfter(start, 61), admin_);
    // The old call started a minute after the start, so it is 60 days, 23 hours and 59 minutes old
    // here: just short of 61 days but past the limit of 60.
    EXPECT_EQ(run.calls, 1);
    EXPECT_FALSE(callKept(old));
    EXPECT_TRUE(recordingKept(held));
    // One audit entry for each of the two runs so far, not one for each call deleted.
    EXPECT_EQ(count("SELECT count(*) FROM audit WHERE action = 'retention'"), 2);

    // Released, it goes at the next run.
    database_.archive().transact([&](pqxx::work &work) {
        // This test sets a single hold, so the first row is the one to release.
        const auto id = work.exec("SELECT id FROM holds")[0][0].as<std::int64_t>();
        archive::releaseHold(work, id, "processo encerrado", admin_);
    });
    // The clock is the same as in the run before, so only the release can explain that the call
    // now goes.
    run = archive::applyRetention(database_.archive(), recordings, daysAfter(start, 61), admin_);
    EXPECT_EQ(run.calls, 1);
    EXPECT_FALSE(callKept(held));
    EXPECT_FALSE(std::filesystem::exists(
        archive::recordingPath(recordings_, held, audiofile::defaultFormat())));
    EXPECT_TRUE(recordingKept(recent));
}

TEST_F(Privacy, ADeletionLeavesHeldCallsAndRefusesTheNumbersCallsThatArriveLater)
{
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    const auto first = sendRecorded(recife, sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"));
    // Here the number is the one called, not the caller: the deletion has to match it on either
    // side.
    const auto dialled =
        sendRecorded(natal, sampleCall("2026-12-15T09:00:00Z", "8400001111", "8133445566"));
    const auto held = sendRecorded(natal, sampleCall("2026-12-16T09:00:00Z", "8133445566", "2"));
    const auto other = sendRecorded(recife, sampleCall("2026-12-14T09:05:00Z", "8177778888", "1"));
    const auto done = database_.archive().transact([&](pqxx::work &work) {
        // The hold starts at midnight on the 16th and has no end. It covers the Natal call of that
        // morning, but not the one dialled at Natal the day before, which must go.
        archive::setHold(
            work, {"8133445566", "Natal", *calls::parseUtc("2026-12-16T00:00:00Z"), std::nullopt},
            "processo 123", admin_);
        archive::EncryptedRecordings recordings(archive::folderRecordings(recordings_), {});
        // Ordered in the transaction that set the hold, so the hold is already visible to it. The
        // number alone picks the calls: three match, two are deleted and one is held.
        return archive::orderDeletion(work, recordings, {"8133445566", {}, {}, "pedido do titular"},
                                      admin_);
    });
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(done.recordings, 2);
    EXPECT_EQ(done.held, 1);
    EXPECT_FALSE(callKept(first));
    EXPECT_FALSE(callKept(dialled));
    EXPECT_FALSE(std::filesystem::exists(
        archive::recordingPath(recordings_, first, audiofile::defaultFormat())));
    EXPECT_TRUE(recordingKept(held));
    EXPECT_TRUE(recordingKept(other));
    // The site sends it again before it deleted its own: taken, not kept.
    const calls::StoredCall again = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    const auto answer = sendCalls(recife, {again});
    // The site is told that the call was taken, though no row is added for it. The one row counted
    // below is the held call; the dialled one had another caller, so it would not count here even
    // if it were kept.
    EXPECT_EQ(json::parse(answer->body)["taken"], json::array({again.id}));
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE ani = '8133445566'"), 1);

    const auto report = database_.archive().transact(
        [&](pqxx::work &work) { return *archive::deletionReport(work, done.id); });
    EXPECT_EQ(report["number"], "8133445566");
    EXPECT_EQ(report["reason"], "pedido do titular");
    ASSERT_EQ(report["archive_deleted"].size(), 2u);
    EXPECT_EQ(report["archive_deleted"][0]["site"], "Recife");
    // The digest outlives the recording, so the report can still say which recording was deleted
    // after its file has gone.
    EXPECT_EQ(report["archive_deleted"][0]["recording_sha256"],
              archive::sha256Hex("RIFF....WAVE8133445566"));
    EXPECT_EQ(report["sites"].size(), 2u);
    // Both sites are listed as having to delete their own copies, and no site has answered yet in
    // this test.
    EXPECT_TRUE(report["sites"][0]["confirmed_at"].is_null());
}

// A viewer limited to a site sees, plays and exports its calls only: any
// other site's call is one the archive does not have, for them.
TEST_F(Privacy, ASiteLimitedViewerSeesOnlyItsSites)
{
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    const auto ofRecife =
        sendRecorded(recife, sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"));
    const auto ofNatal = sendRecorded(natal, sampleCall("2026-12-14T09:01:00Z", "8433445566", "1"));
    database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"rita", Role::Viewer, {"Recife"}}, "rita-password");
    });
    const auto answer = login("rita", "rita-password");
    ASSERT_EQ(answer->status, 303);
    const std::string cookie = answer->get_header_value("Set-Cookie");
    // Set-Cookie carries attributes after the first semicolon; a request sends back just the name
    // and value before it.
    const httplib::Headers rita{{"Cookie", cookie.substr(0, cookie.find(';'))}};

    const json me = json::parse(client().Get("/api/me", rita)->body);
    EXPECT_EQ(me["sites"], json::array({"Recife"}));
    const json found = json::parse(client().Get("/api/calls", rita)->body);
    ASSERT_EQ(found["calls"].size(), 1u);
    EXPECT_EQ(found["calls"][0]["archive_id"], ofRecife);
    // Asking for another site by name gives an empty list, not an error that would confirm the
    // site has calls.
    EXPECT_EQ(json::parse(client().Get("/api/calls?site=Natal", rita)->body)["calls"].size(), 0u);
    // 33445566 is part of both 8133445566 and 8433445566, so the filter matches both calls and
    // only the limit to Recife can keep Natal's out.
    const auto csv = client().Get("/api/calls.csv?number=33445566", rita);
    ASSERT_EQ(csv->status, 200);
    EXPECT_NE(csv->body.find("8133445566"), std::string::npos);
    EXPECT_EQ(csv->body.find("8433445566"), std::string::npos);
    EXPECT_EQ(csv->body.find("Natal"), std::string::npos);
    const auto theirs = client().Get("/recordings/" + std::to_string(ofNatal), rita);
    EXPECT_EQ(theirs->status, 404);
    EXPECT_EQ(json::parse(theirs->body)["error"], "the archive holds no recording of this call");
    EXPECT_EQ(client().Get("/recordings/" + std::to_string(ofNatal) + "?download=1", rita)->status,
              404);
    // With the same cookie and route, her own site's recording plays, so the 404s above come from
    // the limit.
    EXPECT_EQ(client().Get("/recordings/" + std::to_string(ofRecife), rita)->status, 200);
    // An unlimited viewer sees both.
    const auto vera = signIn("vera", Role::Viewer);
    EXPECT_EQ(json::parse(client().Get("/api/calls", vera)->body)["calls"].size(), 2u);
}

TEST_F(Privacy, OnlyAViewerIsLimitedToSitesAndEachIsASite)
{
    addSite("Recife");
    // Olinda was never added as a site. Below, Recife was, so there the admin role alone is the
    // reason for the refusal.
    EXPECT_THROW(database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"rita", Role::Viewer, {"Olinda"}}, "rita-password");
    }),
                 archive::AccountError);
    EXPECT_THROW(database_.archive().transact([](pqxx::work &work) {
        archive::addUser(work, {"ana", Role::Admin, {"Recife"}}, "ana-password");
    }),
                 archive::AccountError);
}

ShellRun verifyAudit(const TestDatabase &database)
{
    // The quotes keep a connection string with spaces as one argument, and 2>&1 brings error
    // messages into the output that the tests search.
    return runShell(std::string(E1ARCHIVE_PATH) + " --database '" + database.connectionString() +
                    "' --verify-audit 2>&1");
}

// The audit takes no change or removal; done past its guard, by someone
// who may change the tables, either is found.
TEST_F(Privacy, AChangedOrRemovedAuditEntryIsFoundByVerifyAudit)
{
    const auto viewer = signIn("vera", Role::Viewer);
    // Together with the sign-in these four searches make the 5 entries expected below, and leave
    // entries on both sides of those changed and removed later.
    for (const char *number : {"81", "82", "83", "84"})
        ASSERT_EQ(client().Get(std::string("/api/calls?number=") + number, viewer)->status, 200);
    const ShellRun whole = verifyAudit(database_);
    EXPECT_EQ(whole.status, 0) << whole.output;
    EXPECT_NE(whole.output.find("5 entries, the newest's SHA-256 "), std::string::npos)
        << whole.output;
    EXPECT_NE(whole.output.find("; the audit is whole\n"), std::string::npos) << whole.output;
    EXPECT_THROW(database_.execute("UPDATE audit SET filter = 'number=99' WHERE filter = "
                                   "'number=82'"),
                 pqxx::sql_error);
    EXPECT_THROW(database_.execute("DELETE FROM audit"), pqxx::sql_error);
    // The refused statements left no trace: the audit still verifies.
    EXPECT_EQ(verifyAudit(database_).status, 0);

    // count returns the first column as a number, here the entry's id. It is read before the
    // change, after which this filter no longer finds the entry.
    const int changed = count("SELECT id FROM audit WHERE filter = 'number=82'");
    // The trigger stays disabled for the rest of the test, which is why the later UPDATE and
    // DELETE go through.
    database_.execute("ALTER TABLE audit DISABLE TRIGGER audit_append_only; "
                      "UPDATE audit SET filter = 'number=99' WHERE filter = 'number=82'");
    const ShellRun found = verifyAudit(database_);
    EXPECT_EQ(found.status, 1);
    EXPECT_NE(found.output.find("entry " + std::to_string(changed) +
                                " was changed: its fields are not those it was written with\n"),
              std::string::npos)
        << found.output;
    EXPECT_NE(found.output.find("; the audit was changed\n"), std::string::npos) << found.output;

    // With its old value back the entry matches what it was written with, so the removal below
    // starts from a whole audit and is the only thing to find.
    database_.execute("UPDATE audit SET filter = 'number=82' WHERE filter = 'number=99'");
    EXPECT_EQ(verifyAudit(database_).status, 0);
    // A removed entry cannot be named itself, so the gap is reported by the entry that follows it:
    // number=83 goes, and the one for number=84 tells of 1 missing.
    const int after = count("SELECT id FROM audit WHERE filter = 'number=84'");
    database_.execute("DELETE FROM audit WHERE filter = 'number=83'");
    const ShellRun removed = verifyAudit(database_);
    EXPECT_EQ(removed.status, 1);
    EXPECT_NE(
        removed.output.find("1 entries before entry " + std::to_string(after) + " were removed"),
        std::string::npos)
        << removed.output;
}

} // namespace
