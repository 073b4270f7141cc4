// SPDX-License-Identifier: Apache-2.0
#include "archive/s3recordings.h"

#include "archive/credentials.h"
#include "s3/s3client.h"
#include "s3/spoolfile.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

namespace archive {

namespace {

// What one GET fetches at least (the head of a recording, its first
// chunk), and at most of a part the caller said it would read.
constexpr std::uint64_t kSmallestFetch = 256 * 1024;
constexpr std::uint64_t kLargestFetch = 4 * 1024 * 1024;

// The one place where a call's object gets its name; storing, opening and removing must all go
// through it to mean the same object. held() reads the archive id back out of such keys.
std::string keyOf(const S3Location &location, std::int64_t archiveId,
                  const audiofile::Format &format)
{
    return location.prefix + recordingPath({}, archiveId, format).string();
}

// Removes the call's objects in every format but `except`'s (a recording
// re-encoded at its site replaces the others): whether there was one.
bool removeObjects(s3::Client &client, std::int64_t archiveId, const audiofile::Format *except)
{
    bool removed = false;
    for (const audiofile::Format &format : audiofile::formats()) {
        // Formats are compared by address, so `except` must point into audiofile::formats(); a
        // copy of a format would match none, and the object just stored would be removed with the
        // others. Null matches none and removes every format.
        if (&format == except)
            continue;
        const std::string key = keyOf(client.location(), archiveId, format);
        try {
            // Asking first is what lets the result tell whether there was an object at all.
            if (!client.head(key))
                continue;
        } catch (const RecordingUnavailable &error) {
            // Callers of a removal get this failure as a system_error, with its text kept.
            throw std::system_error(EIO, std::generic_category(), error.what());
        }
        client.remove(key);
        removed = true;
    }
    return removed;
}

// Takes a recording piece by piece into a spool file, hashing as it goes, and sends it as one
// object in keep(). Nothing reaches the store before that, so a sink destroyed without keep()
// leaves no object behind.
class ObjectSink final : public RecordingSink
{
public:
    ObjectSink(std::shared_ptr<s3::Client> client, std::int64_t archiveId,
               const audiofile::Format &format, const std::filesystem::path &spool)
        : client_(std::move(client)), archiveId_(archiveId), format_(format),
          key_(keyOf(client_->location(), archiveId, format)), spool_(spool)
    {
        // The key above is built from client_, not from the parameter, which has been moved from
        // by then; client_ must therefore stay declared before key_.
        crypto_hash_sha256_init(&hash_);
    }

    int write(std::string_view bytes) override
    {
        // The hash runs over the same bytes in the same order as the spool file. After a failed
        // append the two may no longer agree, so such a recording must not be kept.
        crypto_hash_sha256_update(&hash_, reinterpret_cast<const unsigned char *>(bytes.data()),
                                  bytes.size());
        return spool_.append(bytes);
    }

    // To be called once, after the last write: finishing the hash ends its state, and the upload
    // needs the digest and the size of the whole file.
    int keep() override
    {
        std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
        crypto_hash_sha256_final(&hash_, digest.data());
        // The upload comes before the removal of other formats: if it throws, the recording held
        // until now is still there.
        client_->put(key_, spool_.descriptor(), spool_.size(),
                     lowercaseHex(digest.data(), digest.size()));
        // The recording is in place; one in another format that cannot go
        // now is served no more, and goes with the call's removal.
        try {
            removeObjects(*client_, archiveId_, &format_);
        } catch (const std::exception &failure) {
            std::fprintf(stderr, "e1archive: %s\n", failure.what());
        }
        return 0;
    }

private:
    std::shared_ptr<s3::Client> client_;
    std::int64_t archiveId_;
    // A reference into audiofile::formats(), whose address removeObjects compares; it must outlive
    // the sink.
    const audiofile::Format &format_;
    std::string key_;
    s3::SpoolFile spool_;
    crypto_hash_sha256_state hash_{};
};

// Reads an object through a single window of fetched bytes: a read inside the window costs no
// request, and any other replaces the window. read() changes that window, so one source is not for
// several threads at once.
class ObjectSource final : public RecordingSource
{
public:
    ObjectSource(std::shared_ptr<s3::Client> client, std::string key, std::uint64_t size)
        : client_(std::move(client)), key_(std::move(key)), size_(size)
    {
    }

    std::uint64_t size() const override { return size_; }

    void willRead(std::uint64_t offset, std::uint64_t length) override
    {
        plannedFrom_ = offset;
        // The plan is cut at the object's end without the subtraction wrapping: of 1000 bytes, a
        // plan of 500 from 900 ends at 1000, and one from 1200 has length 0 and so matches no
        // read.
        plannedTo_ = offset + std::min(length, size_ - std::min(offset, size_));
    }

    std::size_t read(std::uint64_t offset, char *buffer, std::size_t size) override
    {
        // At or past the end there is nothing to read, and the subtraction below relies on that.
        if (offset >= size_ || size == 0)
            return 0;
        const std::uint64_t wanted = std::min<std::uint64_t>(size, size_ - offset);
        // The whole read must lie in the window; one that only overlaps it is fetched anew from
        // its own offset. At first the window is empty, so the first read always fetches.
        if (offset < fetchedAt_ || offset + wanted > fetchedAt_ + fetched_.size()) {
            std::uint64_t length = std::max(wanted, kSmallestFetch);
            // Inside the plan the fetch reaches to the plan's end, up to the largest fetch. With
            // 10 MiB planned from 0 and read in small steps, the fetches are 4, 4 and 2 MiB;
            // without a plan each would be 256 KiB. A plan of 1000 bytes fetches just those, and a
            // read larger than the limit is still fetched whole.
            if (offset >= plannedFrom_ && offset < plannedTo_)
                length = std::max(wanted, std::min(plannedTo_ - offset, kLargestFetch));
            // No range runs past the object's end, however large the smallest fetch is.
            length = std::min(length, size_ - offset);
            fetched_ = client_->getRange(key_, offset, length, size_);
            // Set only after the fetch has succeeded; when it throws, the old window and its
            // offset still belong together.
            fetchedAt_ = offset;
        }
        std::memcpy(buffer, fetched_.data() + (offset - fetchedAt_),
                    static_cast<std::size_t>(wanted));
        return static_cast<std::size_t>(wanted);
    }

private:
    std::shared_ptr<s3::Client> client_;
    std::string key_;
    std::uint64_t size_;
    std::uint64_t plannedFrom_ = 0;
    std::uint64_t plannedTo_ = 0;
    std::uint64_t fetchedAt_ = 0;
    std::vector<char> fetched_;
};

class ObjectRecordings final : public RecordingStore
{
public:
    // Without a spool folder, uploads are gathered in the system's temporary one.
    ObjectRecordings(S3Location location, std::filesystem::path spool)
        : client_(std::make_shared<s3::Client>(std::move(location))),
          spool_(spool.empty() ? std::filesystem::temp_directory_path() : std::move(spool))
    {
    }

    std::unique_ptr<RecordingSink> create(std::int64_t archiveId,
                                          const audiofile::Format &format) override
    {
        return std::make_unique<ObjectSink>(client_, archiveId, format, spool_);
    }

    // Asks only for the object's head, whose size the source needs; the bytes are fetched at the
    // first read. Null means that the store holds no such object, while a failure to find out is
    // thrown.
    std::unique_ptr<RecordingSource> open(std::int64_t archiveId,
                                          const audiofile::Format &format) override
    {
        const std::string key = keyOf(client_->location(), archiveId, format);
        std::optional<s3::ObjectHead> head;
        try {
            head = client_->head(key);
        } catch (const RecordingStoreUnavailable &) {
            // Passed on unchanged, so that the caller can tell it from the RecordingUnavailable
            // that other system errors become below.
            throw;
        } catch (const std::system_error &error) {
            throw RecordingUnavailable(error.what());
        }
        if (!head)
            return nullptr;
        return std::make_unique<ObjectSource>(client_, key, head->size);
    }

    bool remove(std::int64_t archiveId) override
    {
        return removeObjects(*client_, archiveId, nullptr);
    }

    // Finds the recordings from the object names alone, without a request for each. A call held in
    // two formats appears twice, and objects whose names are not an archive id are passed over.
    std::vector<HeldRecording> held() override
    {
        const std::string &prefix = client_->location().prefix;
        std::vector<HeldRecording> recordings;
        for (const std::string &key : client_->list(prefix)) {
            const audiofile::Format *format = audiofile::formatOfFile(key);
            const std::size_t extension = format ? format->extension.size() : 0;
            // The name needs at least one character between prefix and extension; a shorter key
            // would make the length below wrap around.
            if (!format || key.size() <= prefix.size() + extension)
                continue;
            const std::string stem =
                key.substr(prefix.size(), key.size() - prefix.size() - extension);
            // Eighteen digits always fit in 64 signed bits, so stoll cannot throw. A key in a
            // deeper folder has a '/' in its stem and is skipped here.
            if (stem.size() > 18 || stem.find_first_not_of("0123456789") != std::string::npos)
                continue;
            recordings.push_back({std::stoll(stem), format});
        }
        return recordings;
    }

private:
    // Shared with the sinks and sources, which may outlive the store.
    std::shared_ptr<s3::Client> client_;
    std::filesystem::path spool_;
};

// Plain ASCII comparisons, which do not change with the locale; capitals are refused.
bool bucketCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool prefixCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '_' || c == '-' || c == '/';
}

} // namespace

// For a location made by s3Url this gives a text that s3Url reads back as the same location.
std::string S3Location::url() const
{
    return "s3://" + bucket + '/' + prefix;
}

std::optional<S3Location> s3Url(std::string_view text)
{
    constexpr std::string_view scheme = "s3://";
    if (text.substr(0, scheme.size()) != scheme)
        return std::nullopt;
    text.remove_prefix(scheme.size());
    const auto slash = text.find('/');
    S3Location location;
    location.bucket = std::string(text.substr(0, slash));
    if (location.bucket.size() < 3 || location.bucket.size() > 63 ||
        !std::all_of(location.bucket.begin(), location.bucket.end(), bucketCharacter) ||
        location.bucket.front() == '.' || location.bucket.front() == '-')
        throw S3SettingsError("an object store's bucket is 3 to 63 of a-z, 0-9, '.' and '-', "
                              "not " +
                              location.bucket);
    std::string prefix = slash == std::string_view::npos ? "" : std::string(text.substr(slash + 1));
    if (!prefix.empty() &&
        (!std::all_of(prefix.begin(), prefix.end(), prefixCharacter) || prefix.front() == '/' ||
         prefix.find("//") != std::string::npos || prefix.find("..") != std::string::npos))
        throw S3SettingsError("a prefix in the object store is letters, digits and . _ - / "
                              "(no // nor ..), not " +
                              prefix);
    // The slash closes the prefix, so that "site1" lists "site1/" and not also what lies under
    // "site10/".
    if (!prefix.empty() && prefix.back() != '/')
        prefix += '/';
    location.prefix = prefix;
    return location;
}

std::string s3Endpoint(std::string_view text)
{
    const bool web = text.substr(0, 7) == "http://" || text.substr(0, 8) == "https://";
    // Only meaningful when `web` holds, which is why the condition below tests that first and the
    // length before it looks at the character.
    const auto host = text.find("//") + 2;
    if (!web || text.size() <= host || text.find_first_of("?# \t\r\n") != std::string_view::npos ||
        text[host] == '/' || text.find('@') != std::string_view::npos)
        throw S3SettingsError("--s3-endpoint takes the store's http:// or https:// address, such "
                              "as https://s3.example.net or http://127.0.0.1:8081, not " +
                              std::string(text));
    while (text.back() == '/')
        text.remove_suffix(1);
    return std::string(text);
}

std::unique_ptr<RecordingStore> s3Recordings(S3Location location, std::filesystem::path spool)
{
    return std::make_unique<ObjectRecordings>(std::move(location), std::move(spool));
}

// Uses a client of its own for this one check, so no store or spool folder has to exist yet.
void checkS3Bucket(const S3Location &location)
{
    s3::Client(location).checkBucket();
}

} // namespace archive
