// SPDX-License-Identifier: Apache-2.0
#include "archive/credentials.h"
#include "calljson/calljson.h"
#include "samplecalls.h"
#include "serverfixture.h"

#include "filebytes.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using archive::Role;
using nlohmann::json;

// Drives the archive's HTTP interface for sites as a site would: a batch of calls is posted first,
// then a recording is put under the site's own id of its call. The answer to the recording gives
// the archive's id, and that id is what a signed-in user plays or downloads. The tests check the
// answer and then what lies behind it: rows counted by SQL, files in the recordings folder, audit
// entries. For a refusal that second look matters as much as the status, since it shows that
// nothing was left behind.
class SitesApi : public ServerFixture
{
protected:
    // A call of `site` whose recording is `recording_`.
    calls::StoredCall recordedCall(const httplib::Headers &site)
    {
        calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
        call.recordingSha256 = archive::sha256Hex(recording_);
        // EXPECT and not ASSERT, as a fatal assertion can stand only in a function that returns
        // void.
        EXPECT_EQ(sendCalls(site, {call})->status, 200);
        return call;
    }
    // The id is the one the site gave the call, not the archive's. The result is handed back
    // unchecked, because many tests expect a refusal.
    httplib::Result putRecording(const httplib::Headers &site, std::int64_t id,
                                 const std::string &bytes)
    {
        return client().Put("/api/sites/recordings/" + std::to_string(id), site, bytes,
                            "audio/wav");
    }
    std::vector<std::filesystem::path> files()
    {
        // Names without their folder, in no set order; the tests compare a list of at most one
        // file.
        std::vector<std::filesystem::path> found;
        for (const auto &entry : std::filesystem::directory_iterator(recordings_))
            found.push_back(entry.path().filename());
        return found;
    }

    // Not a real WAV: the archive keeps bytes, whatever they are.
    const std::string recording_ = std::string("RIFF....WAVE") + std::string(70'000, '\x55');
};

TEST_F(SitesApi, ABatchSentTwiceIsStoredOnceAndTakenBothTimes)
{
    const auto site = addSite("Recife");
    const auto first = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    const auto second = sampleCall("2026-12-14T09:01:00Z", "8133445566", "2");
    // The second round must answer with both ids as well: a site that missed the first answer
    // learns from it that the calls have been taken.
    for (int time = 0; time < 2; ++time) {
        const auto answer = sendCalls(site, {first, second});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(json::parse(answer->body), json({{"taken", {first.id, second.id}}}));
    }
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 2);
}

TEST_F(SitesApi, AnUnknownTokenIsAnswered401AndNothingIsStored)
{
    addSite("Recife");
    const auto call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    // Three ways to lack a token: no header, a bearer of the right form that belongs to no site,
    // and another scheme.
    for (const httplib::Headers &forged :
         {httplib::Headers(), httplib::Headers{{"Authorization", "Bearer " + std::string(64, 'a')}},
          httplib::Headers{{"Authorization", "Basic cmVjaWZlOg=="}}}) {
        const auto answer = sendCalls(forged, {call});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 401);
        // The call was not stored, yet the answer is 401 and not the 404 of an unknown call: the
        // token is judged before the call is looked up.
        EXPECT_EQ(putRecording(forged, call.id, recording_)->status, 401);
    }
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 0);
}

// A user's session is not a site's token.
TEST_F(SitesApi, AUserCannotSendCalls)
{
    addSite("Recife");
    // Even an admin's session gets 401 here, so a user's role gives no way in.
    const auto admin = signIn("ana", Role::Admin);
    EXPECT_EQ(sendCalls(admin, {sampleCall("2026-12-14T09:00:00Z", "1", "2")})->status, 401);
}

TEST_F(SitesApi, ABatchWithABadCallIsRefusedWhole)
{
    const auto site = addSite("Recife");
    json good = calls::callJson(sampleCall("2026-12-14T09:00:00Z", "1", "2"));
    json bad = calls::callJson(sampleCall("2026-12-14T09:01:00Z", "1", "3"));
    // The member is spoilt in the JSON, after callJson has written a valid call. The bad call
    // stands second, so the error must name index 1, counted from 0, and the good call before it
    // must not stay stored.
    bad["channel"] = 0;
    const auto answer = client().Post("/api/sites/calls", site, json{{"calls", {good, bad}}}.dump(),
                                      "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(json::parse(answer->body)["error"],
              "calls[1].channel: must be an integer from 1 to 30");
    // A body cut off in the middle is not JSON at all, and is answered 400 like a bad call.
    EXPECT_EQ(client().Post("/api/sites/calls", site, "{\"calls\": [", "application/json")->status,
              400);
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 0);
}

// A site older than the variants sends none: its calls were numbered as
// Brazil's. A variant of no known name is refused, naming the member.
TEST_F(SitesApi, ACallWithoutItsVariantIsBrazilsAndAnUnknownOneIsRefused)
{
    const auto site = addSite("Recife");
    json older = calls::callJson(sampleCall("2026-12-14T09:00:00Z", "1", "2"));
    // The sample call does write its variant, so it is taken out to give the JSON of an older
    // site.
    older.erase("variant");
    ASSERT_EQ(
        client()
            .Post("/api/sites/calls", site, json{{"calls", {older}}}.dump(), "application/json")
            ->status,
        200);
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE variant = 'br'"), 1);

    json unknown = calls::callJson(sampleCall("2026-12-14T09:01:00Z", "1", "3"));
    unknown["variant"] = "pt";
    const auto answer = client().Post("/api/sites/calls", site, json{{"calls", {unknown}}}.dump(),
                                      "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(json::parse(answer->body)["error"],
              "calls[0].variant: one of br, itu, ar, mx, cn, co, ve, ec, ph, cz, not pt");
    // Still the one call of the first half; the refused one added none.
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 1);
}

// A call found says what its B signal means in its variant, valued as the
// window's logger status: China's B-5 is an unallocated number (Brazil's
// B-7), Mexico's B-7 means nothing.
TEST_F(SitesApi, ACallFoundSaysWhatItsBSignalMeansInItsVariant)
{
    const auto site = addSite("Recife");
    // The last argument makes the call unanswered. The start times are a minute apart so that the
    // order of the calls found is known.
    auto chinese = sampleCall("2026-12-14T09:00:00Z", "1", "2", false);
    chinese.call.bSignal = 5;
    chinese.call.variant = "cn";
    auto mexican = sampleCall("2026-12-14T09:01:00Z", "1", "3", false);
    mexican.call.bSignal = 7;
    mexican.call.variant = "mx";
    auto brazilian = sampleCall("2026-12-14T09:02:00Z", "1", "4", false);
    brazilian.call.bSignal = 5;
    auto unsignalled = sampleCall("2026-12-14T09:03:00Z", "1", "5", false);
    // A call can end with no B signal at all; it must be found too, with a null meaning.
    unsignalled.call.bSignal.reset();
    ASSERT_EQ(sendCalls(site, {chinese, mexican, brazilian, unsignalled})->status, 200);
    const auto viewer = signIn("vera", Role::Viewer);
    const json found = json::parse(client().Get("/api/calls", viewer)->body)["calls"];
    ASSERT_EQ(found.size(), 4u);
    // The latest call comes first, so the four are found in the reverse of the order sent:
    // unsignalled, Brazilian, Mexican, Chinese. "result" keeps the signal as it was received,
    // while "b_meaning" gives it in Brazil's numbering: the Chinese call has result 5 and meaning
    // 7, the Brazilian one means 5 by its own 5.
    EXPECT_TRUE(found[0]["b_meaning"].is_null());
    EXPECT_EQ(found[1]["b_meaning"], 5);
    EXPECT_EQ(found[1]["variant"], "br");
    EXPECT_TRUE(found[2]["b_meaning"].is_null());
    EXPECT_EQ(found[2]["result"], 7);
    EXPECT_EQ(found[2]["variant"], "mx");
    EXPECT_EQ(found[3]["b_meaning"], 7);
    EXPECT_EQ(found[3]["result"], 5);
}

// The body is read with the shared JSON reader's rules.
TEST_F(SitesApi, ABatchWithARepeatedMemberIsRefused)
{
    const auto site = addSite("Recife");
    std::string body = calls::callsJson({sampleCall("2026-12-14T09:00:00Z", "1", "2")}).dump();
    // A json object cannot hold a member twice, so the text is edited after the dump. The 11
    // characters replaced are "channel":7, quotes and colon included; this relies on the sample's
    // channel being 7 and on dump() writing no spaces.
    body.replace(body.find("\"channel\":7"), 11, "\"channel\":7,\"channel\":8");
    const auto answer = client().Post("/api/sites/calls", site, body, "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400);
    EXPECT_EQ(json::parse(answer->body)["error"], "calls[0]: repeated member \"channel\"");
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 0);
}

// The site is the token's, not what a call says.
TEST_F(SitesApi, ACallIsStoredAsTheTokensSite)
{
    const auto site = addSite("Recife");
    calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "1", "2");
    // The call claims another site than the one whose token sends it.
    call.site = "Natal";
    sendCalls(site, {call});
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE site = 'Recife'"), 1);
}

// A number is of a register's signs (badinput_test refuses anything else); markup and
// SQL in the texts a site may name freely come back as the texts they are.
TEST_F(SitesApi, MarkupAndSqlInSiteNamesAndRecordingsComeBackAsText)
{
    const std::string siteName = "<script>alert(1)</script>'; DROP TABLE calls; --";
    const std::string recording = "<img src=x onerror=alert(1)>' OR '1'='1.wav";
    const auto site = addSite(siteName);
    calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "2000");
    call.call.recording = recording;
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    const auto viewer = signIn("vera", Role::Viewer);
    // The site's name goes in as a search value too, encoded for the URL, so its quotes and
    // semicolons reach the query as well as the insert. "3344" lies in the middle of 8133445566: a
    // part of a number is enough to find it.
    httplib::Params query{{"site", siteName}, {"number", "3344"}};
    const auto answer =
        client().Get("/api/calls?" + httplib::detail::params_to_query_str(query), viewer);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    // Served as JSON and not as HTML, the markup in the names is data to a browser.
    EXPECT_EQ(answer->get_header_value("Content-Type"), "application/json");
    const json found = json::parse(answer->body)["calls"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["site"], siteName);
    EXPECT_EQ(found[0]["recording"], recording);
    // The table is still there with its one row, so the DROP TABLE in the name was not run.
    EXPECT_EQ(count("SELECT count(*) FROM calls"), 1);
}

TEST_F(SitesApi, ARecordingWhoseHashDiffersIsRefusedAndNothingIsKept)
{
    const auto site = addSite("Recife");
    const auto call = recordedCall(site);
    // One byte more than the recording the call's hash was taken of.
    const auto answer = putRecording(site, call.id, recording_ + "x");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 422);
    // The bytes had reached the server before the hash could be known to differ, so the folder
    // must hold no remains of them either.
    EXPECT_TRUE(files().empty());
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE recording_received IS NOT NULL"), 0);
}

TEST_F(SitesApi, ARecordingIsKeptUnderTheArchivesIdAndPlaysWithRanges)
{
    const auto site = addSite("Recife");
    const auto call = recordedCall(site);
    const auto answer = putRecording(site, call.id, recording_);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->status, 200);
    const std::int64_t archiveId = json::parse(answer->body)["archive_id"];
    // The file takes its name from the archive's id, the one in the answer, not from the id the
    // site used in the URL.
    const auto kept = std::vector<std::filesystem::path>{std::to_string(archiveId) + ".wav"};
    EXPECT_EQ(files(), kept);
    EXPECT_EQ(fileBytes(recordings_ / kept[0]), recording_);

    const auto viewer = signIn("vera", Role::Viewer);
    const std::string path = "/recordings/" + std::to_string(archiveId);
    const auto whole = client().Get(path, viewer);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, recording_);
    httplib::Headers seek = viewer;
    // Both ends of a byte range are included: 1000-1999 is 1000 bytes, the same as substr(1000,
    // 1000). The total in Content-Range is that of the whole recording, 12 + 70000 = 70012 bytes.
    seek.emplace("Range", "bytes=1000-1999");
    const auto part = client().Get(path, seek);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, recording_.substr(1000, 1000));
    EXPECT_EQ(part->get_header_value("Content-Range"),
              "bytes 1000-1999/" + std::to_string(recording_.size()));
    const auto download = client().Get(path + "?download=1", viewer);
    ASSERT_TRUE(download);
    EXPECT_EQ(download->body, recording_);
    EXPECT_NE(download->get_header_value("Content-Disposition").find("attachment"),
              std::string::npos);

    // One play (the seek is part of it) and one download.
    const auto admin = signIn("ana", Role::Admin);
    // Three requests were made for the recording, but two entries are expected.
    const json plays = auditOf(admin, "play");
    const json downloads = auditOf(admin, "download");
    ASSERT_EQ(plays.size(), 1u);
    ASSERT_EQ(downloads.size(), 1u);
    for (const json &entry : {plays[0], downloads[0]}) {
        EXPECT_EQ(entry["user"], "vera");
        EXPECT_EQ(entry["call"], archiveId);
        // 24 characters is a UTC time to the millisecond, as 2026-12-14T09:00:00.000Z.
        EXPECT_EQ(entry["at"].get<std::string>().size(), 24u);
    }
}

// A recording is served as the format its name's extension says, and
// downloaded under the archive's name for it; a name of no format the
// archive knows is an error, not a guess.
TEST_F(SitesApi, ARecordingIsServedAsItsNamesFormatAndANameOfNoFormatIsAnError)
{
    const auto site = addSite("Recife");
    auto unknown = sampleCall("2026-12-14T10:00:00Z", "8133445566", "2");
    // The hash is right and only the extension is unknown, so the archive takes the recording; the
    // error comes when it is asked for.
    unknown.call.recording = "20261214T100000-ch07-incoming.mp3";
    unknown.recordingSha256 = archive::sha256Hex(recording_);
    ASSERT_EQ(sendCalls(site, {unknown})->status, 200);
    const auto viewer = signIn("vera", Role::Viewer);
    // The recording's download, once the site has sent it.
    const auto download = [&](const calls::StoredCall &call) {
        const auto answer = putRecording(site, call.id, recording_);
        EXPECT_EQ(answer->status, 200);
        const std::int64_t archiveId = json::parse(answer->body)["archive_id"];
        // The archive's id goes back with the answer, since the name of the download is made from
        // it.
        return std::pair(
            archiveId,
            client().Get("/recordings/" + std::to_string(archiveId) + "?download=1", viewer));
    };

    const auto [archiveId, wav] = download(recordedCall(site));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->status, 200);
    EXPECT_EQ(wav->get_header_value("Content-Type"), "audio/wav");
    EXPECT_EQ(wav->get_header_value("Content-Disposition"),
              "attachment; filename=\"" + std::to_string(archiveId) + ".wav\"");
    const auto refused = download(unknown).second;
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 500);
    // The error must not carry the recording's bytes under another status.
    EXPECT_NE(refused->body, recording_);
}

TEST_F(SitesApi, ARecordingGoesOnlyToTheSendingSitesCall)
{
    const auto recife = addSite("Recife");
    const auto natal = addSite("Natal");
    const auto call = recordedCall(recife);
    // The call and the hash are right, but another site's token sends them: to Natal the call does
    // not exist, so the answer is 404, as for an id nobody sent.
    EXPECT_EQ(putRecording(natal, call.id, recording_)->status, 404);
    EXPECT_EQ(putRecording(recife, call.id + 1, recording_)->status, 404);
    EXPECT_TRUE(files().empty());
}

TEST_F(SitesApi, ARecordingOfACallWithoutAHashIsRefused)
{
    const auto site = addSite("Recife");
    const auto call = sampleCall("2026-12-14T09:00:00Z", "1", "2");
    sendCalls(site, {call});
    // The call is known, so this is not a 404; but it named no hash to check the bytes against.
    EXPECT_EQ(putRecording(site, call.id, recording_)->status, 422);
    EXPECT_TRUE(files().empty());
}

TEST_F(SitesApi, ACallWithoutItsRecordingHasNothingToPlay)
{
    const auto site = addSite("Recife");
    recordedCall(site);
    const auto viewer = signIn("vera", Role::Viewer);
    const json found = json::parse(client().Get("/api/calls", viewer)->body)["calls"];
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]["recording_kept"], false);
    // The call is listed with its archive id before its recording has come, so a user can ask for
    // it; dump() writes the number as its digits.
    EXPECT_EQ(client().Get("/recordings/" + found[0]["archive_id"].dump(), viewer)->status, 404);
    // A request that played nothing leaves no trace in the audit as a play or a download.
    EXPECT_EQ(count("SELECT count(*) FROM audit WHERE action IN ('play', 'download')"), 0);
}

} // namespace
