// SPDX-License-Identifier: Apache-2.0
// Recordings of every format, kept under the archive's id with their
// format's extension and served with its MIME type; a recording a site
// re-encoded replaces the one the archive holds, its old hash kept.
#include "archive/credentials.h"
#include "archive/deletions.h"
#include "archive/encryptedrecordings.h"
#include "archive/retention.h"
#include "calljson/calljson.h"
#include "callrecord/utctime.h"
#include "casenames.h"
#include "filebytes.h"
#include "samplecalls.h"
#include "serverfixture.h"

namespace {

using nlohmann::json;

// Tests against a running archive that look at it from three sides: the answers to the site, the
// list of calls a viewer gets, and the names of the files in the recordings folder. A call is sent
// before its recording, as the upload is checked against the hash the call gave.
class RecordingFormats : public ServerFixture
{
protected:
    // A call of the site whose recording, named with the extension, holds
    // the bytes, sent and stored; the archive's id of it.
    std::int64_t stored(const httplib::Headers &site, calls::StoredCall &call,
                        const std::string &bytes)
    {
        // Written into the caller's call, so that a test can read the hash of the stored bytes
        // from it afterwards.
        call.recordingSha256 = archive::sha256Hex(bytes);
        EXPECT_EQ(sendCalls(site, {call})->status, 200);
        const auto answer = put(site, call.id, bytes);
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value; a
        // refused upload gives 0 instead of reading an id from an error's body.
        EXPECT_EQ(answer->status, 200) << answer->body;
        return answer->status == 200 ? json::parse(answer->body)["archive_id"].get<std::int64_t>()
                                     : 0;
    }
    // Each format is uploaded with the same neutral type, so the MIME type served later cannot be
    // an echo of the upload's.
    httplib::Result put(const httplib::Headers &site, std::int64_t id, const std::string &bytes)
    {
        return client().Put("/api/sites/recordings/" + std::to_string(id), site, bytes,
                            "application/octet-stream");
    }
    std::vector<std::string> files()
    {
        std::vector<std::string> found;
        for (const auto &entry : std::filesystem::directory_iterator(recordings_))
            found.push_back(entry.path().filename().string());
        // A directory is walked in no set order; sorted, the names can be compared with a fixed
        // list.
        std::sort(found.begin(), found.end());
        return found;
    }
    // Looks the call up by the archive's id in the viewer's list, of which at most 1000 calls are
    // asked. The result is a JSON null where the list lacks it.
    json archived(const httplib::Headers &viewer, std::int64_t archiveId)
    {
        const json found = json::parse(client().Get("/api/calls?limit=1000", viewer)->body);
        for (const json &call : found["calls"])
            if (call["archive_id"] == archiveId)
                return call;
        return nullptr;
    }

    // The bytes stand for a recording: the archive keeps bytes, whatever
    // they are.
    const std::string flac_ = "fLaC" + std::string(30'000, '\x21');
    // Differs from the FLAC bytes in content and length, so the two hashes differ and an upload of
    // one cannot pass for the other.
    const std::string opus_ = "OggS" + std::string(9'000, '\x42');
};

struct Served
{
    // With its dot: it ends the site's name for the recording and the archive's file name alike,
    // and the test's name is made from it.
    const char *extension;
    const char *mimeType;
};

// Googletest finds this by the argument's type and prints the extension, where it would otherwise
// print the struct's raw bytes.
void PrintTo(const Served &served, std::ostream *out)
{
    *out << served.extension;
}

// Only this class takes a parameter; the base stays a plain fixture, so the other tests can use it
// with TEST_F.
class EachFormat : public RecordingFormats, public ::testing::WithParamInterface<Served>
{
};

TEST_P(EachFormat, IsKeptWithItsExtensionAndServedWithItsTypeWholeAndInParts)
{
    const auto site = addSite("Recife");
    const auto viewer = signIn("vera", archive::Role::Viewer);
    auto call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    // The format is told by this name alone: the bytes below are no audio of any kind.
    call.call.recording = std::string("20261214T090000-ch07-incoming") + GetParam().extension;
    // Starting with the extension, each format's bytes and hash are its own.
    const std::string bytes = std::string(GetParam().extension) + std::string(20'000, '\x33');
    const std::int64_t archiveId = stored(site, call, bytes);
    // The file is named by the archive's id and keeps only the extension of the site's name for
    // the recording.
    EXPECT_EQ(files(), std::vector<std::string>{std::to_string(archiveId) + GetParam().extension});

    const std::string path = "/recordings/" + std::to_string(archiveId);
    const auto whole = client().Get(path, viewer);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Type"), GetParam().mimeType);
    EXPECT_EQ(whole->body, bytes);
    // A copy, so that the download asked for below carries no Range.
    httplib::Headers ranged = viewer;
    ranged.emplace("Range", "bytes=100-199");
    const auto part = client().Get(path, ranged);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Type"), GetParam().mimeType);
    // For .wav the total is 4 + 20,000 = 20,004 bytes. The part keeps the recording's own type,
    // not one for parts.
    EXPECT_EQ(part->get_header_value("Content-Range"),
              "bytes 100-199/" + std::to_string(bytes.size()));
    EXPECT_EQ(part->body, bytes.substr(100, 100));
    const auto download = client().Get(path + "?download=1", viewer);
    EXPECT_EQ(download->get_header_value("Content-Disposition"),
              "attachment; filename=\"" + std::to_string(archiveId) + GetParam().extension + "\"");
}

// The extension's dot is not allowed in a test's name, so the name is spelled by a helper.
INSTANTIATE_TEST_SUITE_P(Formats, EachFormat,
                         ::testing::Values(Served{".wav", "audio/wav"},
                                           Served{".flac", "audio/flac"},
                                           Served{".opus", "audio/ogg"}),
                         [](const auto &info) { return spelledName(info.param.extension); });

// The site re-encoded the recording (e1calls --transcode) and sends the
// call again: its new name and hash, and the hash of the recording it
// replaced. The archive awaits the new recording, serves it once it came,
// removes the file it replaced and keeps the old hash and the time.
TEST_F(RecordingFormats, ARecordingReEncodedAtItsSiteReplacesTheOneHeldAndItsHashIsKept)
{
    const auto site = addSite("Recife");
    const auto viewer = signIn("vera", archive::Role::Viewer);
    auto call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    call.call.recording = "20261214T090000-ch07-incoming.flac";
    const std::int64_t archiveId = stored(site, call, flac_);
    // Kept apart, because the call's own hash is overwritten below while the old one is still
    // compared to the end of the test.
    const std::string flacSha256 = call.recordingSha256;

    call.call.recording = "20261214T090000-ch07-incoming.opus";
    call.recordingReplacedSha256 = flacSha256;
    call.recordingReplaced = calls::parseUtc("2027-01-14T03:00:00Z");
    call.recordingSha256 = archive::sha256Hex(opus_);
    // Sent with the same id, the call changes the entry the archive has: the entry is looked up by
    // the same archive id afterwards.
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    const json awaiting = archived(viewer, archiveId);
    EXPECT_EQ(awaiting["recording"], "20261214T090000-ch07-incoming.opus");
    EXPECT_EQ(awaiting["recording_sha256"], call.recordingSha256);
    EXPECT_EQ(awaiting["recording_replaced_sha256"], flacSha256);
    EXPECT_EQ(awaiting["recording_replaced"], "2027-01-14T03:00:00.000Z");
    EXPECT_EQ(awaiting["recording_kept"], false) << "the new recording is awaited";

    // The bytes are checked against the hash the call gives now, so a late upload of the old
    // recording cannot bring it back.
    EXPECT_EQ(put(site, call.id, flac_)->status, 422) << "the old bytes are no longer the call's";
    ASSERT_EQ(put(site, call.id, opus_)->status, 200);
    // A single file is left: the new one under the same id, the .flac gone.
    EXPECT_EQ(files(), std::vector<std::string>{std::to_string(archiveId) + ".opus"});
    const auto served = client().Get("/recordings/" + std::to_string(archiveId), viewer);
    EXPECT_EQ(served->get_header_value("Content-Type"), "audio/ogg");
    EXPECT_EQ(served->body, opus_);
    EXPECT_EQ(archived(viewer, archiveId)["recording_kept"], true);
    // The audit tells it, once, by the site.
    const std::string audited = "SELECT count(*) FROM audit WHERE action = 'recording_replaced' "
                                "AND user_name = 'Recife' AND call = " +
                                std::to_string(archiveId);
    // The audit's entry names both hashes, the replaced one first, so the change can be followed
    // from one recording to the other.
    EXPECT_EQ(count(audited + " AND filter = 'replaced=" + flacSha256 +
                    "&sha256=" + call.recordingSha256 + "'"),
              1);
    ASSERT_EQ(put(site, call.id, opus_)->status, 200) << "sent again, as after a lost answer";
    // The repeated upload is answered 200 yet adds no second entry, so a site may send again
    // without harm to the count.
    EXPECT_EQ(count(audited), 1);

    // Re-encoded again, its replaced hash is still the first recording's.
    const std::string wavBytes = "RIFF" + std::string(5'000, '\x61');
    // The call still names the FLAC's hash as replaced, though the archive now holds the Opus
    // bytes. It is taken all the same, unlike a hash the archive does not know, which the next
    // test sends.
    call.call.recording = "20261214T090000-ch07-incoming.wav";
    call.recordingSha256 = archive::sha256Hex(wavBytes);
    call.recordingReplaced = calls::parseUtc("2027-02-14T03:00:00Z");
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    ASSERT_EQ(put(site, call.id, wavBytes)->status, 200);
    EXPECT_EQ(files(), std::vector<std::string>{std::to_string(archiveId) + ".wav"});
    EXPECT_EQ(archived(viewer, archiveId)["recording_replaced_sha256"], flacSha256);
    // One entry for each replacement: FLAC by Opus, then Opus by WAV.
    EXPECT_EQ(count(audited), 2);
}

// A call sent again with another hash for a recording the archive holds,
// that does not name the held one as the recording it replaced, changes
// nothing: the archive keeps what it holds, and refuses other bytes.
TEST_F(RecordingFormats, AnotherHashThatReplacesNothingHeldIsNotTaken)
{
    const auto site = addSite("Recife");
    const auto viewer = signIn("vera", archive::Role::Viewer);
    auto call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    call.call.recording = "20261214T090000-ch07-incoming.flac";
    const std::int64_t archiveId = stored(site, call, flac_);
    const std::string flacSha256 = call.recordingSha256;

    // The second claim has the 64 digits of a SHA-256 but is not the held recording's hash: a
    // well-formed claim is not enough.
    for (const std::string &claimed : {std::string(), std::string(64, 'f')}) {
        // A fresh copy each round: `call` keeps describing the FLAC held, and the second claim
        // starts from the same state as the first.
        auto changed = call;
        changed.call.recording = "20261214T090000-ch07-incoming.opus";
        changed.recordingSha256 = archive::sha256Hex(opus_);
        changed.recordingReplacedSha256 = claimed;
        // Sending the call still succeeds, so the status alone does not tell the site that its
        // change was passed over; the upload's 422 does.
        ASSERT_EQ(sendCalls(site, {changed})->status, 200);
        const json held = archived(viewer, archiveId);
        EXPECT_EQ(held["recording"], "20261214T090000-ch07-incoming.flac");
        EXPECT_EQ(held["recording_sha256"], flacSha256);
        EXPECT_EQ(held["recording_replaced_sha256"], nullptr);
        EXPECT_EQ(held["recording_kept"], true);
        // These bytes match the hash just sent, but not the held recording's, and the held one
        // decides.
        EXPECT_EQ(put(site, call.id, opus_)->status, 422);
    }
    EXPECT_EQ(files(), std::vector<std::string>{std::to_string(archiveId) + ".flac"});
}

// A deletion order, or the archive's retention, removes a call's recording
// whatever its format.
TEST_F(RecordingFormats, ADeletionOrRetentionRemovesARecordingOfAnyFormat)
{
    const auto site = addSite("Recife");
    auto flac = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    flac.call.recording = "20261214T090000-ch07-incoming.flac";
    auto opus = sampleCall("2026-12-14T09:05:00Z", "8133445566", "1");
    opus.call.recording = "20261214T090500-ch07-incoming.opus";
    // Another number and an earlier day: the deletion order must pass this call by, and the
    // retention run then has it left to remove.
    auto older = sampleCall("2026-12-10T09:00:00Z", "8177778888", "1");
    older.call.recording = "20261210T090000-ch07-incoming.opus";
    const std::int64_t flacId = stored(site, flac, flac_);
    const std::int64_t opusId = stored(site, opus, opus_);
    // The added text gives this recording bytes and a hash of its own.
    const std::int64_t olderId = stored(site, older, opus_ + "older");
    ASSERT_EQ(files().size(), 3u);

    const archive::Actor admin{"ana", "127.0.0.1"};
    // Opened on the folder the server writes to, so that the order and the retention run are
    // called directly here and their effect shows in `files()`.
    archive::EncryptedRecordings recordings(archive::folderRecordings(recordings_), {});
    const auto done = database_.archive().transact([&](pqxx::work &work) {
        return archive::orderDeletion(work, recordings, {"8133445566", {}, {}, "pedido do titular"},
                                      admin);
    });
    // The two calls of the number ordered, one FLAC and one Opus; the third, of 8177778888, keeps
    // its file.
    EXPECT_EQ(done.calls, 2);
    EXPECT_EQ(done.recordings, 2);
    EXPECT_EQ(files(), std::vector<std::string>{std::to_string(olderId) + ".opus"});
    EXPECT_NE(flacId, opusId);

    database_.archive().transact([&](pqxx::work &work) {
        archive::setSiteRetention(work, "Recife", {3, std::nullopt}, admin);
    });
    // The time of the run is passed in, not read from the clock, so the outcome is the same
    // whenever the test runs.
    const auto run = archive::applyRetention(database_.archive(), recordings,
                                             *calls::parseUtc("2026-12-15T00:00:00Z"), admin);
    // Just one, as the deletion order had already removed the other two recordings.
    EXPECT_EQ(run.recordings, 1);
    EXPECT_EQ(files(), std::vector<std::string>());
}

// A recording the archive's retention removed is not taken again when its
// site re-encodes it and sends its call again: the site is told why.
TEST_F(RecordingFormats, ARecordingRetentionRemovedIsNotTakenBackReEncoded)
{
    const auto site = addSite("Recife");
    auto call = sampleCall("2026-12-10T09:00:00Z", "8133445566", "1");
    call.call.recording = "20261210T090000-ch07-incoming.flac";
    const std::int64_t archiveId = stored(site, call, flac_);
    const archive::Actor admin{"ana", "127.0.0.1"};
    archive::EncryptedRecordings recordings(archive::folderRecordings(recordings_), {});
    database_.archive().transact([&](pqxx::work &work) {
        archive::setSiteRetention(work, "Recife", {3, std::nullopt}, admin);
    });
    // Fatal if not exactly one was removed: the rest of the test is about a recording that is
    // gone.
    ASSERT_EQ(archive::applyRetention(database_.archive(), recordings,
                                      *calls::parseUtc("2026-12-20T00:00:00Z"), admin)
                  .recordings,
              1);

    call.call.recording = "20261210T090000-ch07-incoming.opus";
    // Copied before the new hash overwrites it two lines below; in the other order the call would
    // name the new recording as the one it replaced.
    call.recordingReplacedSha256 = call.recordingSha256;
    call.recordingReplaced = calls::parseUtc("2027-01-10T03:00:00Z");
    call.recordingSha256 = archive::sha256Hex(opus_);
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    const auto answer = put(site, call.id, opus_);
    ASSERT_TRUE(answer);
    // Refused although the bytes match the hash just sent and the call names the right replaced
    // recording: the removal outweighs both.
    EXPECT_EQ(answer->status, 422);
    EXPECT_EQ(json::parse(answer->body)["error"],
              "the call's recording was removed by retention; the archive takes it no more");
    EXPECT_EQ(files(), std::vector<std::string>());
    // The call itself stays in the archive, marked as having no recording received and its removal
    // still recorded, so the new call sent did not clear that mark.
    EXPECT_EQ(count("SELECT count(*) FROM calls WHERE recording_received IS NULL AND "
                    "recording_removed IS NOT NULL AND archive_id = " +
                    std::to_string(archiveId)),
              1);
}

} // namespace
