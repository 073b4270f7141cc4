// SPDX-License-Identifier: Apache-2.0
// The archive server with its recordings in a real S3 store: a site's
// upload kept as an object and played back in parts, encrypted at rest
// there, removed by retention and deletion orders; a store that cannot be
// reached or fails answers the site 503, and no call is marked kept
// without its object.
#include "samplecalls.h"
#include "serverfixture.h"
#include "shellrun.h"
#include "testobjectstore.h"

#include "archive/credentials.h"
#include "archive/deletions.h"
#include "archive/keptrecordings.h"
#include "archive/retention.h"
#include "callstore/callstore.h"

#include "loopbackport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

namespace {

using nlohmann::json;

// Builds the test recording: the four letters "RIFF", then bytes worked out from their index
// alone, so a test can call it again with the same size to get the bytes it expects back. The
// shifted index keeps one run of 256 from repeating the last: index 256 gives 3328 ^ 1, whose low
// byte is 1, where 256 * 13 alone would give 0. A size below 4 still gives the four letters.
std::string wavLike(std::size_t size)
{
    std::string bytes = "RIFF";
    for (std::size_t i = bytes.size(); i < size; ++i)
        bytes += static_cast<char>((i * 13) ^ (i >> 8));
    return bytes;
}

// The time must parse, since the result is dereferenced unchecked. The day count is widened before
// it is multiplied, as an int would overflow past 24,855 days; 45 days are 3,888,000 seconds.
calls::Time daysAfter(const std::string &time, int days)
{
    return *calls::parseUtc(time) + calls::seconds(std::int64_t{days} * 86400);
}

// A server whose recordings are in the tests' object store, under a prefix
// of its own.
class S3Archive : public ServerFixture
{
protected:
    // The store goes into the settings before the base's SetUp runs. A derived fixture that wants
    // another store or a key must therefore set it first and call this one last.
    void SetUp() override
    {
        settings_.objectStore = store_;
        ServerFixture::SetUp();
    }

    // Sends the call and its recording; the upload's answer.
    httplib::Result sendRecorded(const httplib::Headers &site, calls::StoredCall call,
                                 const std::string &recording)
    {
        // The hash travels with the call, ahead of the bytes; the upload itself names only the
        // call's id. The call is taken by value, so the caller's copy stays without it and can be
        // sent again.
        call.recordingSha256 = archive::sha256Hex(recording);
        // EXPECT and not ASSERT, because an ASSERT returns nothing and so only works in a void
        // function.
        EXPECT_EQ(sendCalls(site, {call})->status, 200);
        return client().Put("/api/sites/recordings/" + std::to_string(call.id), site, recording,
                            "audio/wav");
    }
    // The id the archive gave the recording, which names its object and its playback address; the
    // site's own call.id is used for the upload only. An answer without the field throws instead
    // of giving 0.
    std::int64_t archiveIdOf(const httplib::Result &kept)
    {
        return json::parse(kept->body)["archive_id"].get<std::int64_t>();
    }
    // The object as the store holds it, in the clear or not; empty when none.
    std::optional<std::string> object(std::int64_t archiveId)
    {
        // Opens the store directly and not through the server, so an encrypted object comes back
        // as its stored bytes. No object gives a null source and so nullopt, which keeps it apart
        // from an object that is empty.
        const auto source =
            archive::s3Recordings(store_)->open(archiveId, audiofile::defaultFormat());
        return source ? std::optional<std::string>(readAll(*source)) : std::nullopt;
    }
    // Counts over every site in the test's database: a call is marked kept when its
    // recording_received is set.
    int keptRecordings()
    {
        return count("SELECT count(*) FROM calls WHERE recording_received IS NOT NULL");
    }

    // Set when the fixture is constructed, before any SetUp, so a derived SetUp can still change
    // it.
    archive::S3Location store_ = testObjectStore();
};

// Looks at the upload from both ends: first the object itself, read past the server, then what a
// signed-in viewer gets from the server, in part and whole.
TEST_F(S3Archive, AnUploadIsKeptAsAnObjectAndPlayedBackInParts)
{
    const auto site = addSite("Recife");
    const std::string recording = wavLike(300'000);
    const auto kept =
        sendRecorded(site, sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"), recording);
    ASSERT_EQ(kept->status, 200) << kept->body;
    const std::int64_t id = archiveIdOf(kept);
    EXPECT_EQ(object(id), recording);
    // With an object store set, the upload must leave no file behind in the local recordings
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(recordings_));

    const auto viewer = signIn("vera", archive::Role::Viewer);
    httplib::Headers ranged = viewer;
    // Both ends of a byte range count, so 100000-100999 is 1,000 bytes, and the answer's
    // Content-Range adds the full size of 300,000.
    ranged.emplace("Range", "bytes=100000-100999");
    const auto part = client().Get("/recordings/" + std::to_string(id), ranged);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->get_header_value("Content-Range"), "bytes 100000-100999/300000");
    EXPECT_EQ(part->body, recording.substr(100'000, 1'000));
    const auto whole = client().Get("/recordings/" + std::to_string(id), viewer);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, recording);
}

TEST_F(S3Archive, AnUploadWithAnotherHashLeavesNoObject)
{
    const auto site = addSite("Recife");
    calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    // Set by hand instead of through sendRecorded, which would hash the very bytes it uploads and
    // so could never disagree with them.
    call.recordingSha256 = archive::sha256Hex("the recording the site hashed");
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    const auto refused = client().Put("/api/sites/recordings/" + std::to_string(call.id), site,
                                      wavLike(1000), "audio/wav");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 422);
    // Lists the whole prefix, so an object left under any id would show, not just one under an id
    // the test knows.
    EXPECT_TRUE(archive::s3Recordings(store_)->held().empty());
    EXPECT_EQ(keptRecordings(), 0);
}

// Three recordings over two numbers: the first and third share a number and differ in age, the
// second has a number of its own. Retention must pick by age and the order by number, each leaving
// the others in place.
TEST_F(S3Archive, RetentionAndADeletionOrderRemoveTheObjects)
{
    const auto site = addSite("Recife");
    const std::string start = "2026-12-14T09:00:00Z";
    const auto old = sendRecorded(site, sampleCall(start, "8177778888", "1"), wavLike(2000));
    const auto ordered =
        sendRecorded(site, sampleCall("2027-01-02T09:00:00Z", "8133445566", "1"), wavLike(3000));
    const auto recent =
        sendRecorded(site, sampleCall("2027-01-03T09:00:00Z", "8177778888", "1"), wavLike(4000));
    ASSERT_EQ(old->status, 200);
    ASSERT_EQ(ordered->status, 200);
    ASSERT_EQ(recent->status, 200);
    const archive::Actor admin{"ana", "127.0.0.1"};
    database_.archive().transact([&](pqxx::work &work) {
        // The run below is dated 45 days after the first call, 28 January 2027. That recording is
        // past 30 days but short of 60, while the other two are 26 and 25 days old and stay.
        archive::setSiteRetention(work, "Recife", {30, 60}, admin);
    });
    const auto recordings = archive::keptRecordings({}, store_, {});

    const auto run =
        archive::applyRetention(database_.archive(), *recordings, daysAfter(start, 45), admin);
    EXPECT_EQ(run.recordings, 1);
    // The message is only evaluated when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(run.failures.empty()) << run.failures.front();
    EXPECT_FALSE(object(archiveIdOf(old)));
    EXPECT_TRUE(object(archiveIdOf(ordered)));

    const auto done = database_.archive().transact([&](pqxx::work &work) {
        // The order names 8133445566, the number of the second call only. It runs inside the
        // transaction, and its result is handed out through transact.
        return archive::orderDeletion(work, *recordings,
                                      {"8133445566", {}, {}, "pedido do titular"}, admin);
    });
    EXPECT_EQ(done.recordings, 1);
    EXPECT_FALSE(object(archiveIdOf(ordered)));
    EXPECT_EQ(object(archiveIdOf(recent)), wavLike(4000));
}

// A site's e1decode sends its calls and recordings; each recording is an
// object whose bytes are the site's file, and plays back in parts.
TEST_F(S3Archive, ASitesSendingEndsInTheStoreAndPlaysBack)
{
    // Beside the server's recordings folder and not inside it, because that folder is checked to
    // be empty further down.
    const auto folder = recordings_.string() + "-site";
    std::filesystem::create_directory(folder);
    // One incoming call with a tone as the caller's audio, which is why exactly one kept recording
    // is expected later.
    std::ofstream(folder + "/calls.json") << R"({
  "start": "2026-12-14T09:31:05Z",
  "calls": [
    {"channel": 1, "direction": "incoming", "at": 0.12, "ani": "1140041234", "dnis": "2000",
     "ring": 0.5, "hold": 1.5, "callerAudio": {"type": "tone", "frequency": 700}}
  ]
})";
    const auto site = addSite("Recife");
    // The header's value is "Bearer " and the token; the file gets only what follows those seven
    // characters.
    std::ofstream(folder + "/token")
        << site.find("Authorization")->second.substr(std::string("Bearer ").size()) << '\n';
    ::chmod((folder + "/token").c_str(), 0600);
    const std::string e1decode = E1DECODE_PATH;
    ASSERT_EQ(runShell(e1decode + " --write-capture " + folder + "/calls.json " + folder +
                       "/trunk.e1cap 2>&1")
                  .status,
              0);
    // The order of the redirections matters: stderr goes to the captured output first, and only
    // then is stdout dropped. The output therefore holds errors alone, and must be empty.
    const ShellRun sent = runShell(
        e1decode + " --record " + folder + "/rec --store " + folder +
        "/calls.db --archive http://127.0.0.1:" + std::to_string(port()) +
        " --archive-token-file " + folder + "/token " + folder + "/trunk.e1cap 2>&1 >/dev/null");
    EXPECT_EQ(sent.status, 0) << sent.output;
    EXPECT_EQ(sent.output, "");
    ASSERT_EQ(keptRecordings(), 1);

    // The site's own call database tells the name of the recording's file, relative to the folder.
    const auto stored = calls::CallStore(folder + "/calls.db").search({});
    ASSERT_EQ(stored.size(), 1u);
    std::ifstream file(folder + "/" + stored[0].call.recording, std::ios::binary);
    const std::string recording((std::istreambuf_iterator<char>(file)), {});
    // Also stops the test when the file could not be read, since substr(44) on a shorter string
    // would throw.
    ASSERT_GT(recording.size(), 1000u);
    const int id = count("SELECT archive_id FROM calls");
    EXPECT_EQ(object(id), recording);
    EXPECT_TRUE(std::filesystem::is_empty(recordings_));

    httplib::Headers ranged = signIn("vera", archive::Role::Viewer);
    // A range without an end runs to the last byte, so all but the first 44 bytes come back.
    ranged.emplace("Range", "bytes=44-");
    const auto part = client().Get("/recordings/" + std::to_string(id), ranged);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, recording.substr(44));
    std::filesystem::remove_all(folder);
}

// Encrypted before the store: the object is not the WAV, and plays back as
// it.
class EncryptedS3Archive : public S3Archive
{
protected:
    // The key has to be in the settings before S3Archive::SetUp goes on to the server's own. Its
    // bytes are fixed, so the test needs no key file.
    void SetUp() override
    {
        archive::RecordingKey key;
        std::fill(key.bytes.begin(), key.bytes.end(), 0x42);
        std::fill(key.id.begin(), key.id.end(), 0x07);
        settings_.keys.current = key;
        S3Archive::SetUp();
    }
};

TEST_F(EncryptedS3Archive, TheObjectIsNotTheRecordingAndPlaysAsIt)
{
    const auto site = addSite("Recife");
    const std::string recording = wavLike(150'000);
    const auto kept =
        sendRecorded(site, sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"), recording);
    ASSERT_EQ(kept->status, 200) << kept->body;
    const std::int64_t id = archiveIdOf(kept);
    const auto stored = object(id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->substr(0, 8), "E1ARCENC");
    EXPECT_EQ(stored->find("RIFF"), std::string::npos);
    // A piece from the middle as well, since a missing "RIFF" would only speak for the beginning.
    EXPECT_EQ(stored->find(recording.substr(80'000, 100)), std::string::npos);

    httplib::Headers ranged = signIn("vera", archive::Role::Viewer);
    // A range with only a last number asks for that many bytes from the end, here 149,500 to
    // 149,999. They are counted in the recording as it was uploaded, not in the stored object.
    ranged.emplace("Range", "bytes=-500");
    const auto part = client().Get("/recordings/" + std::to_string(id), ranged);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, recording.substr(recording.size() - 500));
}

// A store that cannot be reached: the site's upload is answered 503, which
// it sends again later, and the call is not marked kept.
class UnreachableS3Archive : public S3Archive
{
protected:
    void SetUp() override
    {
        // Changed before S3Archive::SetUp copies the location into the settings; afterwards the
        // server would keep the working endpoint. Nothing is expected to listen on the free port.
        store_.endpoint = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
        S3Archive::SetUp();
    }
};

// Only the upload fails: sendRecorded still expects the call itself to be taken with 200, as that
// goes to the database and not to the store.
TEST_F(UnreachableS3Archive, AnUploadIsAnswered503AndNothingIsKept)
{
    const auto site = addSite("Recife");
    const auto answer =
        sendRecorded(site, sampleCall("2026-12-14T09:00:00Z", "8133445566", "1"), wavLike(5000));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503) << answer->body;
    EXPECT_EQ(keptRecordings(), 0);
}

// The store answers 5xx (its object server gone): 503 as well; once it is
// back, the upload sent again is kept.
TEST_F(S3Archive, AStoreAnswering5xxMakesTheUpload503UntilItIsBack)
{
    // A store for this test alone, as its object server is killed and store_ must still work at
    // the end.
    OwnSwift failing;
    ASSERT_TRUE(failing.started());
    // The server is stopped while its store is changed and takes the new one up when it serves
    // again.
    stopServing();
    settings_.objectStore = failing.location();
    serveAgain();
    const auto site = addSite("Recife");
    const calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
    failing.killObjectServer();
    const auto refused = sendRecorded(site, call, wavLike(5000));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503) << refused->body;
    EXPECT_EQ(keptRecordings(), 0);

    // The return of the store is played by pointing the server at store_. That is also where
    // object() looks, so the last check reads what the second upload left.
    stopServing();
    settings_.objectStore = store_;
    serveAgain();
    // The same call, with the same id, is sent a second time: the archive must accept it again and
    // end with one kept recording, not two.
    const auto kept = sendRecorded(site, call, wavLike(5000));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->status, 200) << kept->body;
    EXPECT_EQ(keptRecordings(), 1);
    EXPECT_EQ(object(archiveIdOf(kept)), wavLike(5000));
}

} // namespace
