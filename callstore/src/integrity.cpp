// SPDX-License-Identifier: Apache-2.0
#include "callstore/integrity.h"

#include "recordingfile.h"
#include "sha256.h"

#include "audiofile/formats.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

#include <fcntl.h>

namespace calls {

namespace {
// Recordings read from the store at a time.
constexpr std::size_t kSlice = 1000;
// A file written more recently is a recording still being made, whose call
// is not in the store yet.
constexpr auto kBeingWritten = std::chrono::minutes(1);

// The files of a recording format below the folder that no call names.
void findOrphans(const CallStore &store, const std::filesystem::path &recordings,
                 std::vector<std::string> &orphans)
{
    // With an error code the walk does not throw: a folder that can't be opened gives no orphans,
    // and an error on the way ends the loop.
    std::error_code error;
    const auto recent = std::filesystem::file_time_type::clock::now() - kBeingWritten;
    std::filesystem::recursive_directory_iterator walk(
        recordings, std::filesystem::directory_options::skip_permission_denied, error);
    for (const std::filesystem::recursive_directory_iterator end; !error && walk != end;
         walk.increment(error)) {
        const std::filesystem::directory_entry &entry = *walk;
        std::error_code unknown;
        // Links are ruled out first because is_regular_file follows them. When last_write_time
        // fails, its result is the earliest time, which looks old enough, so `unknown` has to be
        // tested after it.
        if (entry.is_symlink(unknown) || !entry.is_regular_file(unknown) ||
            !audiofile::formatOfFile(entry.path()) || entry.last_write_time(unknown) > recent ||
            unknown)
            continue;
        // The path below the folder with forward slashes, to be compared with what the store
        // names: /rec/a/b.wav below /rec becomes a/b.wav.
        const std::string path = entry.path().lexically_relative(recordings).generic_string();
        if (!store.namesRecording(path))
            orphans.push_back(path);
    }
}

std::system_error readError(const std::filesystem::path &file)
{
    // Must be called right after the failed call. The braces evaluate from left to right, so errno
    // is read before the message is built.
    return {errno, std::generic_category(), "cannot read " + file.string()};
}
} // namespace

std::string sha256OfFile(const std::filesystem::path &file)
{
    // Opens the path as given and follows links, unlike checkRecording, which goes through
    // RecordingFile.
    const detail::Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        throw readError(file);
    auto hash = detail::sha256OfDescriptor(fd.get());
    if (!hash)
        throw readError(file);
    return *hash;
}

const char *problemName(RecordingProblem::Kind kind)
{
    switch (kind) {
    case RecordingProblem::Kind::Differs:
        return "differs";
    case RecordingProblem::Kind::Missing:
        return "missing";
    case RecordingProblem::Kind::Unreadable:
        // Leaves Unreadable to the return below, so the function returns a word on every path
        // without a default case.
        break;
    }
    return "unreadable";
}

RecordingCheck checkRecording(const StoredRecording &recording,
                              const std::filesystem::path &recordings)
{
    // A problem made here counts as not hashed, so verifyRecordings reports it without adding to
    // `checked`.
    const auto problem = [&](RecordingProblem::Kind kind, std::string detail = {}) {
        return RecordingCheck{
            false, RecordingProblem{recording.callId, recording.path, kind, std::move(detail)}};
    };
    const detail::RecordingFile file(recordings, recording.path);
    if (file.state() == detail::RecordingFile::State::Missing)
        return problem(RecordingProblem::Kind::Missing);
    // Refused and Failed are both reported as unreadable, with the reason RecordingFile gives.
    if (file.state() != detail::RecordingFile::State::Regular)
        return problem(RecordingProblem::Kind::Unreadable, file.problem());
    // Without a stored hash there is nothing to compare: the file's presence is enough, and the
    // recording is not counted as checked.
    if (recording.sha256.empty())
        return {};
    const detail::Descriptor fd = file.openForReading();
    const auto hash = fd ? detail::sha256OfDescriptor(fd.get()) : std::nullopt;
    // errno still comes from the failed open or read, so nothing that could change it may go in
    // between.
    if (!hash)
        return problem(RecordingProblem::Kind::Unreadable, std::strerror(errno));
    // The file was read through, so it counts as hashed even when the hash differs.
    RecordingCheck check{true, std::nullopt};
    if (*hash != recording.sha256)
        check.problem =
            RecordingProblem{recording.callId, recording.path, RecordingProblem::Kind::Differs, {}};
    return check;
}

VerifyReport verifyRecordings(const CallStore &store, const std::filesystem::path &recordings)
{
    VerifyReport report;
    // The callId of the last recording handled is where the next slice begins, so slices must come
    // in rising callId order. With 2500 recordings there are slices of 1000, 1000 and 500, and a
    // fourth, empty one ends the loop.
    std::int64_t after = 0;
    for (auto slice = store.recordings(after, kSlice); !slice.empty();
         slice = store.recordings(after, kSlice)) {
        for (const StoredRecording &recording : slice) {
            after = recording.callId;
            RecordingCheck check = checkRecording(recording, recordings);
            if (check.hashed)
                ++report.checked;
            if (check.problem)
                report.problems.push_back(std::move(*check.problem));
        }
    }
    findOrphans(store, recordings, report.orphans);
    return report;
}

} // namespace calls
