// SPDX-License-Identifier: Apache-2.0
#include "archive/encryptedrecordings.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace archive {

namespace {

// An encrypted recording begins with this head: the mark, the key's id and
// the chunks' size; the chunks follow, each the secretstream's header and
// its one message, tagged final.
constexpr std::array<unsigned char, 8> kMark = {'E', '1', 'A', 'R', 'C', 'E', 'N', 'C'};
// 8 bytes of mark, 8 of key id and 4 of chunk size: 20 bytes.
constexpr std::size_t kHeadSize = kMark.size() + 8 + 4;
// The reader counts with this constant and not with the size in the head, so changing it would
// make existing recordings of more than one chunk unreadable.
constexpr std::size_t kChunk = 64 * 1024;
// 24 bytes of header and 17 of tag and authentication, so a full chunk of 65,536 bytes takes
// 65,577 when sealed.
constexpr std::size_t kChunkOverhead = crypto_secretstream_xchacha20poly1305_HEADERBYTES +
                                       crypto_secretstream_xchacha20poly1305_ABYTES;
constexpr std::size_t kSealedChunk = kChunk + kChunkOverhead;

using Head = std::array<unsigned char, kHeadSize>;

Head headOf(const RecordingKey &key)
{
    Head head{};
    std::copy(kMark.begin(), kMark.end(), head.begin());
    std::copy(key.id.begin(), key.id.end(), head.begin() + kMark.size());
    // Lowest byte first: 65,536 is written as 0, 0, 1, 0.
    for (std::size_t i = 0; i < 4; ++i)
        head[kMark.size() + 8 + i] = static_cast<unsigned char>(kChunk >> (8 * i));
    return head;
}

// Lowest byte first, by shifts, so the result does not depend on the machine's byte order.
void appendNumber(std::vector<unsigned char> &bytes, std::uint64_t number)
{
    for (std::size_t i = 0; i < 8; ++i)
        bytes.push_back(static_cast<unsigned char>(number >> (8 * i)));
}

// What each chunk is bound to: the recording's head, its call, its place
// and whether it ends the recording.
std::vector<unsigned char> boundTo(const Head &head, std::int64_t archiveId, std::uint64_t index,
                                   bool last)
{
    // These 37 bytes (20 + 8 + 8 + 1) are authenticated with the chunk but not stored, so writer
    // and reader must build them alike. A chunk moved to another place or another call then fails
    // to decrypt.
    std::vector<unsigned char> data(head.begin(), head.end());
    appendNumber(data, static_cast<std::uint64_t>(archiveId));
    appendNumber(data, index);
    data.push_back(last ? 1 : 0);
    return data;
}

std::string callText(std::int64_t archiveId)
{
    return "the recording of call " + std::to_string(archiveId);
}

// Collects clear audio, seals it chunk by chunk and passes the result to the sink it owns. Writes
// may have whatever size; keep must come last, since it seals the remainder as the final chunk.
class EncryptingSink final : public RecordingSink
{
public:
    EncryptingSink(std::unique_ptr<RecordingSink> inner, const RecordingKey &key,
                   std::int64_t archiveId)
        : inner_(std::move(inner)), key_(key), head_(headOf(key)), archiveId_(archiveId)
    {
    }
    // Overwrites the audio still in the buffer before its memory is freed.
    ~EncryptingSink() override { sodium_memzero(plain_.data(), plain_.size()); }
    EncryptingSink(const EncryptingSink &) = delete;
    EncryptingSink &operator=(const EncryptingSink &) = delete;

    int write(std::string_view bytes) override
    {
        plain_.insert(plain_.end(), bytes.begin(), bytes.end());
        // A full chunk is sealed once more follows it: only then is it
        // known not to be the last.
        std::size_t taken = 0;
        int error = 0;
        // Strictly more than a chunk: 65,536 bytes stay in the buffer, because keep may come next
        // and must seal them as the last. Of 150,000 bytes written at once, two chunks are sealed
        // and 18,928 bytes wait.
        while (error == 0 && plain_.size() - taken > kChunk) {
            error = seal(taken, kChunk, false);
            taken += kChunk;
        }
        // Erased once after the loop, so the remainder is moved a single time however many chunks
        // were sealed.
        plain_.erase(plain_.begin(), plain_.begin() + static_cast<std::ptrdiff_t>(taken));
        return error;
    }

    // Seals what is left, even when that is nothing: an empty recording becomes the head and one
    // empty chunk, 61 bytes, which the reader accepts as size 0. If sealing fails, the inner sink
    // is not told to keep.
    int keep() override
    {
        const int error = seal(0, plain_.size(), true);
        return error != 0 ? error : inner_->keep();
    }

private:
    int seal(std::size_t from, std::size_t size, bool last)
    {
        // Written with the first chunk, whichever call seals it, so the head comes before the
        // chunks and an empty recording gets one too.
        if (!headWritten_) {
            if (const int error = inner_->write(
                    std::string_view(reinterpret_cast<const char *>(head_.data()), head_.size()));
                error != 0)
                return error;
            headWritten_ = true;
        }
        std::vector<unsigned char> sealed(size + kChunkOverhead);
        // A new stream for each chunk, with its own header, lets the reader decrypt a chunk
        // without those before it. That is what makes reading from the middle possible.
        crypto_secretstream_xchacha20poly1305_state state;
        crypto_secretstream_xchacha20poly1305_init_push(&state, sealed.data(), key_.bytes.data());
        const auto data = boundTo(head_, archiveId_, chunks_, last);
        // The final tag ends this chunk's own stream, not the recording; the end of the recording
        // is told by the last flag in the bound data.
        crypto_secretstream_xchacha20poly1305_push(
            &state, sealed.data() + crypto_secretstream_xchacha20poly1305_HEADERBYTES, nullptr,
            plain_.data() + from, size, data.data(), data.size(),
            crypto_secretstream_xchacha20poly1305_TAG_FINAL);
        ++chunks_;
        return inner_->write(
            std::string_view(reinterpret_cast<const char *>(sealed.data()), sealed.size()));
    }

    std::unique_ptr<RecordingSink> inner_;
    // A reference into the keys of EncryptedRecordings, which must therefore outlive its sinks and
    // sources.
    const RecordingKey &key_;
    Head head_;
    std::int64_t archiveId_;
    std::vector<unsigned char> plain_;
    std::uint64_t chunks_ = 0;
    bool headWritten_ = false;
};

// Gives an encrypted recording the look of a clear one that can be read from whatever offset. It
// works out the clear size from the stored size and keeps one decrypted chunk. Reading changes
// that chunk, so two threads must not read from one source at once.
class DecryptingSource final : public RecordingSource
{
public:
    DecryptingSource(std::unique_ptr<RecordingSource> inner, const RecordingKey &key,
                     const Head &head, std::int64_t archiveId)
        : inner_(std::move(inner)), key_(key), head_(head), archiveId_(archiveId)
    {
        // encryptedHead has found a whole head before this is built, so the subtraction cannot go
        // below zero.
        const std::uint64_t body = inner_->size() - kHeadSize;
        // Rounded up, as the last chunk may be short. A body of 100,000 bytes is 2 chunks, the
        // last of 34,423 bytes, and the clear size is 65,536 + 34,382 = 99,918.
        chunks_ = (body + kSealedChunk - 1) / kSealedChunk;
        lastSealed_ = body - (chunks_ - 1) * kSealedChunk;
        // An empty body needs its own test: with chunks_ at 0 the unsigned sum above wraps round
        // to a full chunk and would pass the second one.
        if (body == 0 || lastSealed_ < kChunkOverhead)
            throw RecordingUnavailable(callText(archiveId_) + " is damaged: it was cut short");
        size_ = (chunks_ - 1) * kChunk + (lastSealed_ - kChunkOverhead);
    }
    ~DecryptingSource() override { sodium_memzero(plain_.data(), plain_.size()); }
    DecryptingSource(const DecryptingSource &) = delete;
    DecryptingSource &operator=(const DecryptingSource &) = delete;

    std::uint64_t size() const override { return size_; }

    // The sealed chunks that hold the part.
    void willRead(std::uint64_t offset, std::uint64_t length) override
    {
        if (length == 0 || offset >= size_)
            return;
        const std::uint64_t first = offset / kChunk;
        // The last byte wanted, not the one after it. For 1,000 bytes from offset 65,000 it is
        // 65,999, so chunks 0 and 1 are announced, from stored byte 20 on.
        const std::uint64_t last = std::min(offset + length, size_) - 1;
        inner_->willRead(kHeadSize + first * kSealedChunk,
                         (last / kChunk - first + 1) * kSealedChunk);
    }

    std::size_t read(std::uint64_t offset, char *buffer, std::size_t size) override
    {
        std::size_t got = 0;
        while (got < size && offset + got < size_) {
            const std::uint64_t at = offset + got;
            // After this plain_ is the chunk that holds the offset. A read across a border goes
            // round again for the next chunk, and one that reaches the end returns fewer bytes
            // than asked.
            open(at / kChunk);
            const std::size_t within = static_cast<std::size_t>(at % kChunk);
            const std::size_t part = std::min(size - got, plain_.size() - within);
            std::memcpy(buffer + got, plain_.data() + within, part);
            got += part;
        }
        return got;
    }

private:
    // Decrypts the chunk, unless it is the one held.
    void open(std::uint64_t index)
    {
        // Small reads one after another thus decrypt a chunk once. held_ starts at UINT64_MAX,
        // which is no chunk's index.
        if (index == held_)
            return;
        // Must agree with the flag the writer bound. When whole chunks are missing from the end,
        // an inner chunk takes the last place here and fails to decrypt, so the loss is noticed.
        const bool last = index + 1 == chunks_;
        const std::size_t sealedSize = last ? lastSealed_ : kSealedChunk;
        std::vector<unsigned char> sealed(sealedSize);
        if (inner_->read(kHeadSize + index * kSealedChunk, reinterpret_cast<char *>(sealed.data()),
                         sealedSize) != sealedSize)
            throw RecordingUnavailable(callText(archiveId_) + " is damaged: it was cut short");
        crypto_secretstream_xchacha20poly1305_state state;
        plain_.resize(sealedSize - kChunkOverhead);
        unsigned long long length = 0;
        unsigned char tag = 0;
        const auto data = boundTo(head_, archiveId_, index, last);
        if (crypto_secretstream_xchacha20poly1305_init_pull(&state, sealed.data(),
                                                            key_.bytes.data()) != 0 ||
            crypto_secretstream_xchacha20poly1305_pull(
                &state, plain_.data(), &length, &tag,
                sealed.data() + crypto_secretstream_xchacha20poly1305_HEADERBYTES,
                sealedSize - crypto_secretstream_xchacha20poly1305_HEADERBYTES, data.data(),
                data.size()) != 0 ||
            tag != crypto_secretstream_xchacha20poly1305_TAG_FINAL || length != plain_.size()) {
            // plain_ has been resized and perhaps overwritten, so it no longer is the chunk that
            // held_ names. Forgetting it keeps a later read from serving the leftovers.
            held_ = UINT64_MAX;
            throw RecordingUnavailable(callText(archiveId_) + " is damaged: its part " +
                                       std::to_string(index) + " does not decrypt");
        }
        held_ = index;
    }

    std::unique_ptr<RecordingSource> inner_;
    const RecordingKey &key_;
    Head head_;
    std::int64_t archiveId_;
    std::uint64_t chunks_ = 0;
    std::uint64_t lastSealed_ = 0;
    std::uint64_t size_ = 0;
    std::vector<unsigned char> plain_;
    std::uint64_t held_ = UINT64_MAX;
};

// The head of an encrypted recording; none for one in the clear.
std::optional<Head> encryptedHead(RecordingSource &source)
{
    Head head{};
    // A recording shorter than a head, or without the mark, counts as clear and is served as it
    // is.
    if (source.size() < kHeadSize ||
        source.read(0, reinterpret_cast<char *>(head.data()), head.size()) != head.size() ||
        !std::equal(kMark.begin(), kMark.end(), head.begin()))
        return std::nullopt;
    return head;
}

bool encryptedWith(const Head &head, const RecordingKey &key)
{
    return std::equal(key.id.begin(), key.id.end(), head.begin() + kMark.size());
}

} // namespace

EncryptedRecordings::EncryptedRecordings(std::unique_ptr<RecordingStore> inner, RecordingKeys keys)
    : inner_(std::move(inner)), keys_(std::move(keys))
{
}

std::unique_ptr<RecordingSink> EncryptedRecordings::create(std::int64_t archiveId,
                                                           const audiofile::Format &format)
{
    auto sink = inner_->create(archiveId, format);
    // Without a current key new recordings are stored in the clear, even if old keys were given.
    if (!keys_.current)
        return sink;
    return std::make_unique<EncryptingSink>(std::move(sink), *keys_.current, archiveId);
}

// Clear and encrypted recordings may lie side by side, as the head decides for each one. nullptr
// means that there is no recording; one whose key is not among those given throws instead.
std::unique_ptr<RecordingSource> EncryptedRecordings::open(std::int64_t archiveId,
                                                           const audiofile::Format &format)
{
    auto source = inner_->open(archiveId, format);
    if (!source)
        return nullptr;
    const auto head = encryptedHead(*source);
    if (!head)
        return source;
    if (keys_.current && encryptedWith(*head, *keys_.current))
        return std::make_unique<DecryptingSource>(std::move(source), *keys_.current, *head,
                                                  archiveId);
    // By reference, because the source keeps a reference to the key: a copy made for the loop
    // would be gone when the source is read.
    for (const RecordingKey &key : keys_.old)
        if (encryptedWith(*head, key))
            return std::make_unique<DecryptingSource>(std::move(source), key, *head, archiveId);
    // Filled with the id alone, so that idText can name the key that is needed.
    RecordingKey named;
    std::copy_n(head->begin() + kMark.size(), named.id.size(), named.id.begin());
    throw RecordingUnavailable(callText(archiveId) + " is encrypted with the key " +
                               named.idText() +
                               ", which the archive was not given (--recordings-key, "
                               "--old-recordings-key)");
}

bool EncryptedRecordings::remove(std::int64_t archiveId)
{
    return inner_->remove(archiveId);
}

std::vector<HeldRecording> EncryptedRecordings::held()
{
    return inner_->held();
}

// Brings the held recordings, clear ones too, under the current key. Each is handled by itself: a
// failure is noted and the next one follows. A second run skips those already done, so an
// interrupted run can be repeated.
EncryptedRecordings::Reencrypted
EncryptedRecordings::reencryptAll(const std::function<void(std::int64_t archiveId)> &changed)
{
    if (!keys_.current)
        throw std::logic_error("recordings are encrypted again with a current key only");
    Reencrypted done;
    // The list is complete before the first recording is rewritten, so replacing recordings does
    // not disturb the walk.
    for (const auto &[id, format] : held()) {
        try {
            // Opened through the inner store to see the head itself; this class's own open would
            // hide it.
            auto raw = inner_->open(id, *format);
            // Removed since the list was made, which is no failure.
            if (!raw)
                continue;
            const auto head = encryptedHead(*raw);
            if (head && encryptedWith(*head, *keys_.current)) {
                ++done.already;
                continue;
            }
            // This class's own open and create: one decrypts with the key the head names, or
            // passes clear audio on, and the other encrypts with the current key.
            auto source = open(id, *format);
            auto sink = create(id, *format);
            std::vector<char> buffer(kChunk);
            int error = 0;
            for (std::uint64_t at = 0; error == 0 && at < source->size();) {
                const std::size_t got = source->read(at, buffer.data(), buffer.size());
                // Without this a source that ends before its stated size would keep the loop going
                // for ever.
                if (got == 0)
                    throw RecordingUnavailable(callText(id) + " was cut short while it was read");
                error = sink->write(std::string_view(buffer.data(), got));
                at += got;
            }
            if (error == 0)
                error = sink->keep();
            if (error != 0)
                throw std::system_error(error, std::generic_category(),
                                        "cannot write " + callText(id));
            ++done.changed;
            // Called after keep has succeeded. It runs inside the try, so an exception from it is
            // listed among the failures and does not stop the run.
            if (changed)
                changed(id);
        } catch (const std::exception &error) {
            done.failures.push_back(error.what());
        }
    }
    return done;
}

} // namespace archive
