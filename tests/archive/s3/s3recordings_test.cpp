// SPDX-License-Identifier: Apache-2.0
// The recordings as objects of a real S3 store (Swift with s3api): put,
// read back in parts, listed, removed; a store that cannot be reached or
// fails is RecordingStoreUnavailable, one that refuses is told apart.
#include "testobjectstore.h"

#include "archive/encryptedrecordings.h"
#include "archive/recordingkeys.h"
#include "archive/recordingmove.h"
#include "archive/s3recordings.h"

#include "loopbackport.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace {

using archive::RecordingStore;
using archive::RecordingStoreUnavailable;

// Bytes that differ from their neighbours, so that a part misplaced shows.
std::string patternedBytes(std::size_t size)
{
    std::string text;
    // The low byte of i * 7 comes round every 256 bytes, and the shifted index changes it from one
    // block of 512 to the next: index 0 gives 0 and index 512 gives 3584 ^ 1, whose low byte is 1.
    for (std::size_t i = 0; i < size; ++i)
        text += static_cast<char>((i * 7) ^ (i >> 9));
    return text;
}

// Stores one recording through the interface, so it serves the encrypted store as well as the
// plain one. Zero is success for both write() and keep(). Empty bytes make no write at all, only
// the keep(). A failed ASSERT leaves this helper, not the test that called it.
void keep(RecordingStore &store, std::int64_t id, const std::string &bytes,
          const audiofile::Format &format = audiofile::defaultFormat())
{
    auto sink = store.create(id, format);
    // In pieces, as an upload arrives.
    for (std::size_t at = 0; at < bytes.size(); at += 10'000)
        ASSERT_EQ(sink->write(std::string_view(bytes).substr(at, 10'000)), 0);
    // Only this makes the recording one that the store holds; a sink dropped before it leaves
    // nothing.
    ASSERT_EQ(sink->keep(), 0);
}

// Reads length bytes from first, or as many as there are. A read may give fewer bytes than asked,
// so it goes on from where the last one ended until the part is full or a read gives 0. Asking 100
// bytes of a 16-byte recording returns 16.
std::string readPart(archive::RecordingSource &source, std::uint64_t first, std::size_t length)
{
    std::string part(length, '\0');
    // Tells the source the whole range ahead of the single reads, as the store's users are to do
    // before they read a part.
    source.willRead(first, length);
    std::size_t got = 0;
    while (got < length) {
        const std::size_t read = source.read(first + got, part.data() + got, length - got);
        if (read == 0)
            break;
        got += read;
    }
    part.resize(got);
    return part;
}

// Members are initialised in the order they are declared, so location_ has to stay above store_,
// which is opened from it.
class S3Recordings : public ::testing::Test
{
protected:
    archive::S3Location location_ = testObjectStore();
    std::unique_ptr<RecordingStore> store_ = archive::s3Recordings(location_);
};

TEST_F(S3Recordings, AKeptRecordingReadsBackInAnyPart)
{
    // Larger than one fetch, so that the parts come from several GETs.
    const std::string recording = patternedBytes(5 * 1024 * 1024 + 123);
    // 5,243,003 bytes: the odd 123 at the end make the last piece shorter than the others, both
    // when written and when read.
    keep(*store_, 41, recording);
    const auto source = store_->open(41, audiofile::defaultFormat());
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), recording.size());
    EXPECT_EQ(readPart(*source, 0, recording.size()), recording);
    // Parts chosen for their edges: one near the start that is not at 0, one with ten bytes on
    // either side of the 4 MiB mark, the very last five bytes, and a long one from the middle.
    for (const auto &[first, length] : {std::pair<std::uint64_t, std::size_t>{1, 99},
                                        {4 * 1024 * 1024 - 10, 20},
                                        {recording.size() - 5, 5},
                                        {300'000, 1'000'000}})
        EXPECT_EQ(readPart(*source, first, length), recording.substr(first, length)) << first;
    // Past the end, nothing.
    char byte = 0;
    EXPECT_EQ(source->read(recording.size(), &byte, 1), 0u);
}

TEST_F(S3Recordings, RemovedItIsNoLongerThereAndASecondRemoveSaysSo)
{
    // Two recordings, so that removing one also shows that the other is left alone.
    keep(*store_, 7, "RIFF....WAVE");
    keep(*store_, 8, "RIFF....WAVE");
    auto held = store_->held();
    // Sorted by id because the test does not count on the order in which the store lists its
    // objects.
    std::sort(held.begin(), held.end(),
              [](const auto &a, const auto &b) { return a.archiveId < b.archiveId; });
    EXPECT_EQ(held, (std::vector<archive::HeldRecording>{{7, &audiofile::defaultFormat()},
                                                         {8, &audiofile::defaultFormat()}}));
    EXPECT_TRUE(store_->remove(7));
    EXPECT_FALSE(store_->open(7, audiofile::defaultFormat()));
    // Removing what is not there is answered with false and is no error, so a removal can be
    // repeated.
    EXPECT_FALSE(store_->remove(7));
    EXPECT_EQ(store_->held(),
              (std::vector<archive::HeldRecording>{{8, &audiofile::defaultFormat()}}));
}

TEST_F(S3Recordings, ARecordingNotKeptLeavesNoObject)
{
    {
        // The sink goes out of scope at the closing brace with bytes written but without keep(),
        // as when an upload breaks off.
        auto sink = store_->create(9, audiofile::defaultFormat());
        ASSERT_EQ(sink->write("half of a recording"), 0);
    }
    EXPECT_FALSE(store_->open(9, audiofile::defaultFormat()));
    EXPECT_TRUE(store_->held().empty());
}

TEST_F(S3Recordings, AnEmptyRecordingIsKeptAndReadAsEmpty)
{
    keep(*store_, 10, "");
    const auto source = store_->open(10, audiofile::defaultFormat());
    // A recording that is empty still has a source, of size 0; a null source is kept for one that
    // is not there.
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), 0u);
    EXPECT_EQ(readPart(*source, 0, 0), "");
}

// A recording in another format (re-encoded at its site) takes the place
// of the one held: the store then holds the call's in that format only,
// and a removal removes it whatever its format.
TEST_F(S3Recordings, ARecordingInAnotherFormatReplacesTheOneHeld)
{
    // The codes must be known ones, as the result is dereferenced unchecked. The formats are later
    // compared by the same pointers, which held() gives back.
    const audiofile::Format &flac = *audiofile::formatWithCode("flac");
    const audiofile::Format &opus = *audiofile::formatWithCode("opus");
    keep(*store_, 14, "fLaC, as first made", flac);
    keep(*store_, 14, "OggS, re-encoded", opus);
    // open() is asked for one format at a time, so the old format must now find nothing although
    // the id is still held.
    EXPECT_FALSE(store_->open(14, flac));
    const auto source = store_->open(14, opus);
    ASSERT_TRUE(source);
    EXPECT_EQ(readPart(*source, 0, 100), "OggS, re-encoded");
    EXPECT_EQ(store_->held(), (std::vector<archive::HeldRecording>{{14, &opus}}));
    // Takes the id alone: the caller need not know in which format the recording is held.
    EXPECT_TRUE(store_->remove(14));
    EXPECT_FALSE(store_->open(14, opus));
    EXPECT_TRUE(store_->held().empty());
}

// A folder's recordings move to the object store each in its own format.
TEST_F(S3Recordings, AFoldersRecordingsMoveInTheirFormats)
{
    const auto folder =
        std::filesystem::temp_directory_path() / ("e1archive-move-" + std::to_string(::getpid()));
    // The process id in the name keeps runs side by side from sharing the folder.
    std::filesystem::create_directories(folder);
    const audiofile::Format &flac = *audiofile::formatWithCode("flac");
    const audiofile::Format &opus = *audiofile::formatWithCode("opus");
    std::ofstream(archive::recordingPath(folder, 15, flac), std::ios::binary) << "fLaC fifteen";
    std::ofstream(archive::recordingPath(folder, 16, opus), std::ios::binary) << "OggS sixteen";
    // Folder and object store are both a RecordingStore, so the move is called here directly,
    // without the program around it.
    const auto done = archive::moveRecordings(*archive::folderRecordings(folder), *store_, {});
    EXPECT_EQ(done.moved, 2);
    EXPECT_TRUE(done.failures.empty());
    // Each file must be gone after its move, not merely copied.
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    auto held = store_->held();
    std::sort(held.begin(), held.end(),
              [](const auto &a, const auto &b) { return a.archiveId < b.archiveId; });
    EXPECT_EQ(held, (std::vector<archive::HeldRecording>{{15, &flac}, {16, &opus}}));
    const auto source = store_->open(16, opus);
    ASSERT_TRUE(source);
    EXPECT_EQ(readPart(*source, 0, 100), "OggS sixteen");
    std::filesystem::remove_all(folder);
}

// Each store's prefix is its own: another prefix in the same bucket sees
// none of its objects.
TEST_F(S3Recordings, APrefixHoldsItsOwnRecordingsOnly)
{
    keep(*store_, 11, "mine");
    // A second call to testObjectStore() gives a location with another prefix. The same id is
    // asked for there, so a store that ignored its prefix would find the first one's object.
    auto other = archive::s3Recordings(testObjectStore());
    EXPECT_FALSE(other->open(11, audiofile::defaultFormat()));
    EXPECT_TRUE(other->held().empty());
}

TEST_F(S3Recordings, AStoreThatCannotBeReachedIsUnavailable)
{
    archive::S3Location nowhere = location_;
    nowhere.endpoint = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
    const auto store = archive::s3Recordings(nowhere);
    // Creating the sink and writing to it succeed with no store there: the outage only shows at
    // keep(), so a caller has to be ready for the exception at that point.
    auto sink = store->create(12, audiofile::defaultFormat());
    ASSERT_EQ(sink->write("RIFF"), 0);
    EXPECT_THROW(sink->keep(), RecordingStoreUnavailable);
    // An exception and not a null source, or a caller would take a recording it cannot reach for
    // one that does not exist.
    EXPECT_THROW(store->open(12, audiofile::defaultFormat()), RecordingStoreUnavailable);
    EXPECT_THROW(store->remove(12), RecordingStoreUnavailable);
    EXPECT_THROW(archive::checkS3Bucket(nowhere), RecordingStoreUnavailable);
}

// A wrong secret is a refusal, not an outage: it is told, and never the
// secret itself.
TEST_F(S3Recordings, AWrongSecretIsRefusedWithoutShowingIt)
{
    // A copy with only the secret changed, so the refusal can have no other cause.
    archive::S3Location wrong = location_;
    wrong.credentials.secret = "not-the-secret-at-all";
    const auto store = archive::s3Recordings(wrong);
    auto sink = store->create(13, audiofile::defaultFormat());
    ASSERT_EQ(sink->write("RIFF"), 0);
    try {
        sink->keep();
        ADD_FAILURE() << "kept with a wrong secret";
    } catch (const RecordingStoreUnavailable &error) {
        // Caught ahead of std::system_error, so that an outage is reported as the wrong kind of
        // error and does not end up among the refusals below.
        ADD_FAILURE() << "a refusal taken for an outage: " << error.what();
    } catch (const std::system_error &error) {
        const std::string what = error.what();
        // The message has to name the request and the status, which tell a refusal from other
        // failures.
        EXPECT_NE(what.find("refused PUT"), std::string::npos) << what;
        EXPECT_NE(what.find("403"), std::string::npos) << what;
        EXPECT_EQ(what.find(wrong.credentials.secret), std::string::npos) << what;
    }
    try {
        // The bucket check reports the same refusal as a settings error, as it is the
        // configuration that has to be put right.
        archive::checkS3Bucket(wrong);
        ADD_FAILURE() << "a wrong secret's bucket was taken";
    } catch (const archive::S3SettingsError &error) {
        const std::string what = error.what();
        EXPECT_NE(what.find("refuses the access key " + wrong.credentials.accessKey),
                  std::string::npos)
            << what;
        EXPECT_EQ(what.find(wrong.credentials.secret), std::string::npos) << what;
    }
    EXPECT_FALSE(location_.credentials.secret.empty());
}

TEST_F(S3Recordings, ABucketThatIsNotThereIsTold)
{
    // Endpoint and credentials stay the right ones, so only the bucket's name can be at fault.
    archive::S3Location missing = location_;
    missing.bucket = "no-such-bucket-here";
    try {
        archive::checkS3Bucket(missing);
        ADD_FAILURE() << "a missing bucket was taken";
    } catch (const archive::S3SettingsError &error) {
        EXPECT_EQ(std::string(error.what()),
                  "the object store at " + missing.endpoint + " has no bucket no-such-bucket-here");
    }
    // The unchanged location passes the same check, which shows that the error above came from the
    // name.
    EXPECT_NO_THROW(archive::checkS3Bucket(location_));
}

// The object server gone, the proxy answers 503: an outage too, and
// nothing is kept.
TEST(S3StoreFailing, A5xxIsUnavailableAndKeepsNothing)
{
    // A server of its own and no fixture, as the test kills part of it.
    OwnSwift swift;
    ASSERT_TRUE(swift.started());
    const auto store = archive::s3Recordings(swift.location());
    // Kept while everything runs, which proves that the store worked and leaves an object to ask
    // for after the kill.
    keep(*store, 20, "before");
    swift.killObjectServer();
    auto sink = store->create(21, audiofile::defaultFormat());
    ASSERT_EQ(sink->write("RIFF"), 0);
    try {
        sink->keep();
        ADD_FAILURE() << "kept without an object server";
    } catch (const RecordingStoreUnavailable &error) {
        // The proxy still answers here, unlike a port where nobody listens, so the message must
        // carry its status and the request.
        EXPECT_NE(std::string(error.what()).find("answered 503 to PUT"), std::string::npos)
            << error.what();
    }
    // Recording 20 was kept, so a null source would be a false answer: the failure has to come out
    // as an outage.
    EXPECT_THROW(store->open(20, audiofile::defaultFormat()), RecordingStoreUnavailable);
}

// Encrypted before the store: the object holds no byte of the recording
// in the clear, and reads back, in parts, through the key.
TEST_F(S3Recordings, EncryptedTheObjectIsNotTheRecording)
{
    archive::RecordingKeys keys;
    // The current key is optional and must be given a value before its bytes can be filled through
    // the arrow.
    keys.current = archive::RecordingKey{};
    std::fill(keys.current->bytes.begin(), keys.current->bytes.end(), 0x5a);
    std::fill(keys.current->id.begin(), keys.current->id.end(), 0x01);
    // A second store over the same location, wrapped in the encryption. store_ stays unwrapped and
    // sees the same objects as they are stored.
    archive::EncryptedRecordings encrypted(archive::s3Recordings(location_), keys);
    const std::string recording = "RIFF" + patternedBytes(200'000);
    keep(encrypted, 30, recording);

    const auto raw = store_->open(30, audiofile::defaultFormat());
    ASSERT_TRUE(raw);
    // Read to the length the object itself reports, since the stored form need not be as long as
    // the recording.
    const std::string object = readPart(*raw, 0, static_cast<std::size_t>(raw->size()));
    EXPECT_EQ(object.substr(0, 8), "E1ARCENC");
    EXPECT_EQ(object.find("RIFF"), std::string::npos);
    // A stretch from far inside, so that encrypting the beginning alone would not pass.
    EXPECT_EQ(object.find(recording.substr(100'000, 64)), std::string::npos);

    const auto decrypted = encrypted.open(30, audiofile::defaultFormat());
    ASSERT_TRUE(decrypted);
    EXPECT_EQ(readPart(*decrypted, 0, recording.size()), recording);
    // Offsets are those of the recording in the clear, so the wrapper has to find the matching
    // place in the object by itself.
    EXPECT_EQ(readPart(*decrypted, 70'000, 1'000), recording.substr(70'000, 1'000));
}

} // namespace
