// SPDX-License-Identifier: Apache-2.0
#include "callstore/transcode.h"

#include "callid.h"
#include "callstore/integrity.h"
#include "recordingfile.h"
#include "sha256.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace calls {

namespace {

// Recordings read from the store at a time.
constexpr std::size_t kSlice = 200;

using detail::Descriptor;
using detail::RecordingFile;

// What a run killed left: each file marked that no call names is removed
// (a new file not yet named, or an old one already replaced).
void removeLeftovers(CallStore &store, const std::filesystem::path &recordings)
{
    for (const std::string &path : store.recordingsBegun(kTranscodeMark)) {
        if (!store.namesRecording(path)) {
            const RecordingFile file(recordings, path);
            if (file.state() == RecordingFile::State::Regular)
                file.remove();
        }
        store.dropRecordingBegun(path);
    }
}

// The recording's name in the new format: its stem, then from the second
// copy on -<copy>, and the format's extension.
std::string renamed(const std::string &path, const audiofile::Format &format, int copy)
{
    std::string stem = std::filesystem::path(path).replace_extension().generic_string();
    if (copy > 1)
        stem += "-" + std::to_string(copy);
    return stem + std::string(format.extension);
}

// 0, or the error number of putting the file, then its folder, on the disk.
int sync(const std::filesystem::path &path, int flags)
{
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags));
    return fd && ::fsync(fd.get()) == 0 ? 0 : errno;
}

int syncWhole(const std::filesystem::path &path)
{
    if (const int error = sync(path, 0); error != 0)
        return error;
    return sync(path.parent_path(), O_DIRECTORY);
}

// One recording's re-encoding: done, left as it was (a problem), or a
// failure to write that stops the run.
struct Attempt
{
    std::optional<Transcoded> done;
    std::string problem;
    std::string stop;
};

Attempt leftAsItIs(const StoredRecording &recording, const std::string &why)
{
    return {std::nullopt, recording.path + ": " + why + "; left as it is", {}};
}

class Transcoding final
{
public:
    Transcoding(CallStore &store, const std::filesystem::path &recordings,
                const TranscodeRequest &request, Time now)
        : store_(store), root_(recordings), request_(request), now_(now)
    {
    }

    Attempt attempt(const StoredRecording &recording, const audiofile::Format &from)
    {
        const RecordingFile file(root_, recording.path);
        if (file.state() == RecordingFile::State::Missing)
            return leftAsItIs(recording, "missing");
        if (file.state() != RecordingFile::State::Regular)
            return leftAsItIs(recording, file.problem());
        Descriptor fd = file.openForReading();
        if (!fd)
            return leftAsItIs(recording, std::strerror(errno));
        // What is re-encoded is the recording the hash vouches for.
        const std::optional<std::string> hash = detail::sha256OfDescriptor(fd.get());
        if (!hash || ::lseek(fd.get(), 0, SEEK_SET) != 0)
            return leftAsItIs(recording, std::string("cannot be read: ") + std::strerror(errno));
        if (*hash != recording.sha256)
            return leftAsItIs(recording, "differs from its hash");
        std::string why;
        const auto reader = from.read(fd.release(), why);
        if (!reader)
            return leftAsItIs(recording, why);
        if (const std::string problem =
                audiofile::bitrateProblem(*request_.format, reader->channels(), request_.bitrate);
            !problem.empty())
            return leftAsItIs(recording, problem);

        std::error_code error;
        const std::string created = create(recording, reader->channels(), error);
        if (created.empty())
            return {std::nullopt,
                    {},
                    "cannot create a file beside " + recording.path + ": " + error.message()};
        if (Attempt stopped = write(*reader, created);
            !stopped.stop.empty() || !stopped.problem.empty()) {
            abandon(created);
            return stopped.problem.empty() ? stopped : leftAsItIs(recording, stopped.problem);
        }
        std::string sha256;
        try {
            sha256 = sha256OfFile(root_ / created);
        } catch (const std::system_error &failure) {
            abandon(created);
            return leftAsItIs(recording, failure.what());
        }
        bool replaced = false;
        store_.write([&] {
            replaced =
                store_.replaceRecording(recording, {recording.callId, created, sha256}, now_);
            if (replaced)
                store_.markRecordingBegun(recording.path, kTranscodeMark);
        });
        if (!replaced) {
            abandon(created);
            return leftAsItIs(recording, "its call changed meanwhile");
        }
        Transcoded done{recording.callId, recording.path, created, file.size(), 0};
        file.remove();
        store_.dropRecordingBegun(recording.path);
        store_.dropRecordingBegun(created);
        std::error_code unknown;
        done.nowBytes = std::filesystem::file_size(root_ / created, unknown);
        return {done, {}, {}};
    }

private:
    // The new file, marked begun before it exists; its name relative to the
    // root, or empty (error says why).
    std::string create(const StoredRecording &recording, int channels, std::error_code &error)
    {
        for (int copy = 1;; ++copy) {
            std::string name = renamed(recording.path, *request_.format, copy);
            store_.markRecordingBegun(name, kTranscodeMark);
            writer_ = request_.format->make(
                root_ / name, {.channels = channels, .bitrate = request_.bitrate}, error);
            if (writer_)
                return name;
            store_.dropRecordingBegun(name);
            if (error != std::errc::file_exists)
                return {};
        }
    }

    // The samples, into the new file, written whole and synced.
    Attempt write(audiofile::Reader &reader, const std::string &created)
    {
        std::vector<std::int16_t> samples(static_cast<std::size_t>(8000 * reader.channels()));
        while (const std::size_t got = reader.read(samples)) {
            if (!writer_->append(std::span(samples).first(got)))
                return {std::nullopt,
                        {},
                        "cannot write " + created + ": " + writer_->error().message()};
        }
        if (!reader.problem().empty())
            return {std::nullopt, "cannot be read: " + reader.problem(), {}};
        if (!writer_->close())
            return {
                std::nullopt, {}, "cannot write " + created + ": " + writer_->error().message()};
        if (const int error = syncWhole(root_ / created); error != 0)
            return {std::nullopt, {}, "cannot write " + created + ": " + std::strerror(error)};
        return {};
    }

    void abandon(const std::string &created)
    {
        writer_.reset();
        std::error_code ignored; // a file left behind is marked, and goes next run
        if (std::filesystem::remove(root_ / created, ignored))
            store_.dropRecordingBegun(created);
    }

    CallStore &store_;
    const std::filesystem::path &root_;
    const TranscodeRequest &request_;
    Time now_;
    std::unique_ptr<audiofile::Writer> writer_;
};

// Whether the recording is one to re-encode: closed, in a format read back
// that is not the one asked for.
const audiofile::Format *sourceFormat(const StoredRecording &recording,
                                      const audiofile::Format &target)
{
    const audiofile::Format *format = audiofile::formatOfFile(recording.path);
    if (recording.sha256.empty() || !format || !format->read || format == &target)
        return nullptr;
    return format;
}

} // namespace

TranscodeReport transcodeRecordings(CallStore &store, const std::filesystem::path &recordings,
                                    const TranscodeRequest &request, Time now,
                                    const std::function<void(const Transcoded &)> &done)
{
    TranscodeReport report;
    removeLeftovers(store, recordings);
    Transcoding transcoding(store, recordings, request, now);
    const std::int64_t firstYoung = detail::callIdBase(request.seizedBefore);
    std::int64_t after = 0;
    for (auto slice = store.recordings(after, kSlice); !slice.empty();
         slice = store.recordings(after, kSlice)) {
        for (const StoredRecording &recording : slice) {
            after = recording.callId;
            if (recording.callId >= firstYoung)
                return report;
            const audiofile::Format *from = sourceFormat(recording, *request.format);
            if (!from)
                continue;
            Attempt attempt = transcoding.attempt(recording, *from);
            if (!attempt.stop.empty()) {
                report.stoppedBy = attempt.stop;
                return report;
            }
            if (!attempt.problem.empty())
                report.problems.push_back(attempt.problem);
            if (attempt.done) {
                done(*attempt.done);
                ++report.files;
                report.wasBytes += attempt.done->wasBytes;
                report.nowBytes += attempt.done->nowBytes;
            }
        }
    }
    return report;
}

} // namespace calls
