// SPDX-License-Identifier: Apache-2.0
// Recordings encrypted at rest: kept as ciphertext, served as they came,
// any part of them decrypted by its chunks alone; a key missing, or a file
// others may read, is told and nothing is served as it lies on the disk.
#include "archive/credentials.h"
#include "archive/encryptedrecordings.h"
#include "archive/recordingkeys.h"
#include "samplecalls.h"
#include "serverfixture.h"
#include "shellrun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace {

// Bytes that differ from their neighbours over several chunks of 64 KB.
std::string patternedBytes(std::size_t size)
{
    // The second term keeps the chunks apart. i * 7 alone repeats every 256 bytes, and 65536 is a
    // multiple of 256, so whole chunks would be equal; with i / 251 added, chunks 0, 1 and 2 begin
    // with the bytes 0, 5 and 10. A chunk served in place of another is thus noticed.
    std::string text;
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>((i * 7 + i / 251) & 0xff);
    return text;
}

std::string fileText(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class EncryptedRecordingsTest : public ServerFixture
{
protected:
    // The key is in settings_ before ServerFixture::SetUp runs, so that the server starts with it;
    // a test that changes the keys later goes through stopServing and serveAgain. The call is sent
    // first and its recording after, since the recording is put under the call's id.
    void SetUp() override
    {
        keyFile_ =
            std::filesystem::temp_directory_path() / ("e1archive-key-" + archive::newSecret());
        archive::startSodium();
        archive::makeRecordingKey(keyFile_);
        settings_.keys.current = archive::readRecordingKey(keyFile_);
        ServerFixture::SetUp();
        const auto site = addSite("Recife");
        calls::StoredCall call = sampleCall("2026-12-14T09:00:00Z", "8133445566", "1");
        call.recordingSha256 = archive::sha256Hex(recording_);
        ASSERT_EQ(sendCalls(site, {call})->status, 200);
        const auto kept = client().Put("/api/sites/recordings/" + std::to_string(call.id), site,
                                       recording_, "audio/wav");
        ASSERT_EQ(kept->status, 200) << kept->body;
        // The archive has an id of its own for the call, and it is this one, not the site's, that
        // get() and stored() go by.
        archiveId_ = nlohmann::json::parse(kept->body)["archive_id"].get<std::int64_t>();
        viewer_ = signIn("vera", archive::Role::Viewer);
    }
    // Removes the key that SetUp made. A test that makes a second one, its name ending in "-new",
    // removes that itself.
    void TearDown() override
    {
        ServerFixture::TearDown();
        std::filesystem::remove(keyFile_);
    }
    httplib::Result get(const std::string &range = {})
    {
        httplib::Headers headers = viewer_;
        if (!range.empty())
            headers.emplace("Range", range);
        return client().Get("/recordings/" + std::to_string(archiveId_), headers);
    }
    std::filesystem::path stored() const
    {
        return archive::recordingPath(recordings_, archiveId_, audiofile::defaultFormat());
    }

    // Over three chunks, the last one short.
    const std::string recording_ = patternedBytes(3 * 65536 + 1234);
    std::filesystem::path keyFile_;
    std::int64_t archiveId_ = 0;
    httplib::Headers viewer_;
};

TEST_F(EncryptedRecordingsTest, TheFileHoldsNoneOfTheRecordingsBytes)
{
    const std::string kept = fileText(stored());
    EXPECT_EQ(kept.substr(0, 8), "E1ARCENC");
    // Byte 70000 lies in the second chunk, so the piece looked for comes from inside the
    // recording, past the first chunk.
    EXPECT_EQ(kept.find(recording_.substr(70'000, 64)), std::string::npos);
    EXPECT_GT(kept.size(), recording_.size());
}

// Each range, within a chunk, across two, the last bytes, is the clear
// file's.
TEST_F(EncryptedRecordingsTest, ARangeIsTheClearFilesBytes)
{
    // Chunks start at 0, 65536, 131072 and 196608. Bytes 10-99 stay within the first, 65000-70000
    // cross from it into the second, and 131072-131072 is a single byte, the first of the third.
    // "bytes=-100" asks for the last 100 of 197842 bytes, so it runs from 197742 to 197841.
    for (const auto &[range, first, last] :
         {std::tuple{"bytes=10-99", 10, 99}, std::tuple{"bytes=65000-70000", 65000, 70000},
          std::tuple{"bytes=-100", 3 * 65536 + 1134, 3 * 65536 + 1233},
          std::tuple{"bytes=131072-131072", 131072, 131072}}) {
        const auto answer = get(range);
        ASSERT_TRUE(answer) << range;
        EXPECT_EQ(answer->status, 206) << range;
        EXPECT_EQ(answer->get_header_value("Content-Range"), "bytes " + std::to_string(first) +
                                                                 '-' + std::to_string(last) + '/' +
                                                                 std::to_string(recording_.size()))
            << range;
        EXPECT_EQ(answer->body, recording_.substr(first, last - first + 1)) << range;
    }
    const auto whole = get();
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, recording_);
}

// Served by an archive that was not given its key, the recording is an
// error that names the key, never its ciphertext.
TEST_F(EncryptedRecordingsTest, AMissingKeyFailsClearly)
{
    stopServing();
    // Leaves neither a current key nor old ones. The key file itself stays on the disk and is read
    // below, for the id that the message must name.
    settings_.keys = {};
    serveAgain();
    const auto answer = get();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 500);
    const std::string error = nlohmann::json::parse(answer->body)["error"];
    EXPECT_EQ(error, "the recording of call " + std::to_string(archiveId_) +
                         " is encrypted with the key " +
                         archive::readRecordingKey(keyFile_).idText() +
                         ", which the archive was not given (--recordings-key, "
                         "--old-recordings-key)");
    EXPECT_EQ(answer->body.find("E1ARCENC"), std::string::npos);
}

// A chunk changed on the disk is found, and not served.
TEST_F(EncryptedRecordingsTest, AChangedChunkIsNotServed)
{
    {
        // Opened for reading as well as writing: with std::ios::out alone the file would be
        // emptied. The block closes the file, so the byte is written out before the request.
        std::fstream file(stored(), std::ios::in | std::ios::out | std::ios::binary);
        // This is offset 65697, in what is stored for the second chunk, which the message calls
        // part 1, as parts count from 0. The range asked for next, 65600-65700, needs that part.
        file.seekp(20 + 65536 + 41 + 100);
        file.put('\x55');
    }
    const auto changed = get("bytes=65600-65700");
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 500);
    EXPECT_EQ(nlohmann::json::parse(changed->body)["error"],
              "the recording of call " + std::to_string(archiveId_) +
                  " is damaged: its part 1 does not decrypt");
    // Bytes 0-99 need part 0 alone, so the damage in part 1 does not keep them from being served.
    const auto untouched = get("bytes=0-99");
    ASSERT_TRUE(untouched);
    EXPECT_EQ(untouched->body, recording_.substr(0, 100));
}

// A new key takes over: the recordings are encrypted again with it while
// the old one still reads them, and then the old one is no longer needed.
TEST_F(EncryptedRecordingsTest, ARotatedKeyReencryptsEveryRecording)
{
    const auto newKeyFile = keyFile_.string() + "-new";
    archive::makeRecordingKey(newKeyFile);
    archive::RecordingKeys keys;
    keys.current = archive::readRecordingKey(newKeyFile);
    // The old key has to be given as well: the files must be read with it before they can be
    // written with the new one.
    keys.old.push_back(archive::readRecordingKey(keyFile_));
    archive::EncryptedRecordings rotating(archive::folderRecordings(recordings_), keys);
    const auto done = rotating.reencryptAll({});
    EXPECT_EQ(done.changed, 1);
    EXPECT_TRUE(done.failures.empty());
    // A second pass finds nothing to change and counts the recording as already done, so the work
    // can be repeated.
    EXPECT_EQ(rotating.reencryptAll({}).already, 1);
    stopServing();
    // The server now has the new key alone, so a right answer shows that nothing depends on the
    // old one.
    settings_.keys = {keys.current, {}};
    serveAgain();
    const auto answer = get("bytes=65000-70000");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, recording_.substr(65000, 5001));
    std::filesystem::remove(newKeyFile);
}

// A recording its site re-encoded (e1calls --transcode) replaces the one
// held, encrypted as it was: its file is the new format's, holds none of
// its bytes, is served as it came, and is encrypted again with a new key.
TEST_F(EncryptedRecordingsTest, ARecordingReEncodedAtItsSiteIsKeptEncryptedInItsFormat)
{
    const auto site = addSite("Natal");
    calls::StoredCall call = sampleCall("2026-12-14T10:00:00Z", "8433445566", "1");
    call.call.recording = "20261214T100000-ch07-incoming.flac";
    const std::string flac = "fLaC" + patternedBytes(2 * 65536);
    call.recordingSha256 = archive::sha256Hex(flac);
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    const auto put = [&](const std::string &bytes) {
        return client().Put("/api/sites/recordings/" + std::to_string(call.id), site, bytes,
                            "application/octet-stream");
    };
    const auto kept = put(flac);
    ASSERT_EQ(kept->status, 200) << kept->body;
    archiveId_ = nlohmann::json::parse(kept->body)["archive_id"].get<std::int64_t>();

    // The pattern starts three bytes in, so that it is not the FLAC's at the same offsets. The
    // size is 4 + 65610 = 65614 bytes, which leaves 78 for the second chunk.
    const std::string opus = "OggS" + patternedBytes(65536 + 77).substr(3);
    call.call.recording = "20261214T100000-ch07-incoming.opus";
    // Takes over the old hash before recordingSha256 is overwritten; in the other order the call
    // would name the new recording as the one replaced.
    call.recordingReplacedSha256 = call.recordingSha256;
    call.recordingReplaced = calls::parseUtc("2027-01-14T03:00:00Z");
    call.recordingSha256 = archive::sha256Hex(opus);
    ASSERT_EQ(sendCalls(site, {call})->status, 200);
    ASSERT_EQ(put(opus)->status, 200);
    const auto *opusFormat = audiofile::formatWithCode("opus");
    EXPECT_FALSE(std::filesystem::exists(
        archive::recordingPath(recordings_, archiveId_, *audiofile::formatWithCode("flac"))));
    const std::string file = fileText(archive::recordingPath(recordings_, archiveId_, *opusFormat));
    EXPECT_EQ(file.substr(0, 8), "E1ARCENC");
    EXPECT_EQ(file.find(opus.substr(1000, 64)), std::string::npos);
    const auto served = get();
    ASSERT_TRUE(served);
    EXPECT_EQ(served->get_header_value("Content-Type"), "audio/ogg");
    EXPECT_EQ(served->body, opus);

    const auto newKeyFile = keyFile_.string() + "-new";
    archive::makeRecordingKey(newKeyFile);
    archive::RecordingKeys keys;
    keys.current = archive::readRecordingKey(newKeyFile);
    keys.old.push_back(archive::readRecordingKey(keyFile_));
    archive::EncryptedRecordings rotating(archive::folderRecordings(recordings_), keys);
    const auto done = rotating.reencryptAll({});
    EXPECT_EQ(done.changed, 2) << "the fixture's WAV and this Opus recording";
    EXPECT_TRUE(done.failures.empty());
    stopServing();
    settings_.keys = {keys.current, {}};
    serveAgain();
    // 613 bytes that run from the first chunk into the second, so both have to decrypt with the
    // new key.
    const auto again = get("bytes=65000-65612");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->body, opus.substr(65000, 613));
    std::filesystem::remove(newKeyFile);
}

TEST(RecordingKeyFile, OthersMayNotReadIt)
{
    archive::startSodium();
    const auto file =
        std::filesystem::temp_directory_path() / ("e1archive-key-" + archive::newSecret());
    archive::makeRecordingKey(file);
    struct stat status = {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // A key file that is there is not written over: what was encrypted with the lost key could not
    // be read again.
    EXPECT_THROW(archive::makeRecordingKey(file), archive::KeyFileError);
    ::chmod(file.c_str(), 0640);
    // Caught by hand because the message is compared too. Without ADD_FAILURE, a key that was
    // accepted would pass unnoticed.
    try {
        archive::readRecordingKey(file);
        ADD_FAILURE() << "a key others may read was taken";
    } catch (const archive::KeyFileError &error) {
        EXPECT_EQ(std::string(error.what()),
                  "the recordings' key " + file.string() +
                      " may be used by others than its owner: make it readable by the service's "
                      "user only (chmod 600)");
    }
    std::filesystem::remove(file);
}

TEST(RecordingKeyFile, AKeyFileThatIsNotThereIsToldAtStart)
{
    // The database named here is not needed: the key's error is all that is told, and the program
    // ends with it.
    const ShellRun run =
        runShell(std::string(E1ARCHIVE_PATH) + " --database 'dbname=none' --recordings /tmp "
                                               "--recordings-key /nonexistent/key 2>&1");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.output, "e1archive: cannot read the recordings' key /nonexistent/key: No such "
                          "file or directory\n");
}

} // namespace
