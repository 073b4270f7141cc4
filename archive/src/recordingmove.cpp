// SPDX-License-Identifier: Apache-2.0
#include "archive/recordingmove.h"

#include "archive/credentials.h"

#include <sodium.h>

#include <array>
#include <optional>
#include <system_error>

namespace archive {

namespace {

// Moves recordings from one store to another, one call at a time, removing a source only once the
// other store reads back with the same SHA-256. A recording already there with the same size and
// hash is not copied again, so a move that was cut short can be run again. Each reading goes in
// pieces of at most 1 MiB, hashed on the way. A recording that fails is noted in the result and
// the loop goes on to the next.
constexpr std::size_t kPiece = 1024 * 1024;

std::string callText(std::int64_t archiveId)
{
    return "the recording of call " + std::to_string(archiveId);
}

// Reads the whole source in order, each piece handed on; its SHA-256.
std::string readWhole(RecordingSource &source, std::int64_t archiveId,
                      const std::function<void(std::string_view)> &piece)
{
    crypto_hash_sha256_state hash;
    crypto_hash_sha256_init(&hash);
    source.willRead(0, source.size());
    std::vector<char> buffer(kPiece);
    // `at` advances by what was read, not by what was asked for, so short reads are fine: 2.5 MiB
    // may come as 1, 1 and 0.5. Nothing read before the end means that the source has shrunk, and
    // going on would loop for ever.
    for (std::uint64_t at = 0; at < source.size();) {
        const std::size_t got = source.read(at, buffer.data(), buffer.size());
        if (got == 0)
            throw RecordingUnavailable(callText(archiveId) + " was cut short while it was read");
        crypto_hash_sha256_update(&hash, reinterpret_cast<const unsigned char *>(buffer.data()),
                                  got);
        if (piece)
            piece(std::string_view(buffer.data(), got));
        at += got;
    }
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256_final(&hash, digest.data());
    return lowercaseHex(digest.data(), digest.size());
}

// The SHA-256 of what `to` holds of the call, if it holds as many bytes.
std::optional<std::string> heldHash(RecordingStore &to, std::int64_t archiveId,
                                    const audiofile::Format &format, std::uint64_t size)
{
    const auto held = to.open(archiveId, format);
    // The sizes are compared first, which spares reading a whole file that cannot match.
    if (!held || held->size() != size)
        return std::nullopt;
    return readWhole(*held, archiveId, {});
}

// Copies the source to `to`; the SHA-256 of what was copied.
std::string copied(RecordingSource &source, RecordingStore &to, std::int64_t archiveId,
                   const audiofile::Format &format)
{
    auto sink = to.create(archiveId, format);
    int error = 0;
    // After a failed write the source is still read to its end, but nothing more is written; the
    // first error is kept, keep() is not called, and the error is thrown below.
    std::string sha256 = readWhole(source, archiveId, [&](std::string_view piece) {
        if (error == 0)
            error = sink->write(piece);
    });
    if (error == 0)
        error = sink->keep();
    if (error != 0)
        throw std::system_error(error, std::generic_category(),
                                "cannot write " + callText(archiveId));
    return sha256;
}

} // namespace

RecordingsMoved
moveRecordings(RecordingStore &from, RecordingStore &to,
               const std::function<void(std::int64_t archiveId, bool already)> &moved)
{
    RecordingsMoved done;
    for (const auto &[id, format] : from.held()) {
        try {
            const auto source = from.open(id, *format);
            // A recording that is listed but no longer opens is passed over: it counts neither as
            // moved nor as a failure.
            if (!source)
                continue;
            const std::uint64_t size = source->size();
            const std::optional<std::string> held = heldHash(to, id, *format, size);
            // The source is read here only when the other store holds a recording of the same
            // size.
            const bool already = held && *held == readWhole(*source, id, {});
            if (!already) {
                const std::string sha256 = copied(*source, to, id, *format);
                // The copy is read back from the store rather than trusted from the writing. A
                // missing copy or one of another size gives nullopt, which differs from any hash
                // and so fails too.
                if (heldHash(to, id, *format, size) != sha256)
                    throw RecordingUnavailable(callText(id) +
                                               " does not read back with its SHA-256 " + sha256 +
                                               " where it was moved; its file stays");
            }
            from.remove(id);
            ++(already ? done.already : done.moved);
            if (moved)
                moved(id, already);
        } catch (const std::exception &error) {
            done.failures.push_back(error.what());
        }
    }
    return done;
}

} // namespace archive
