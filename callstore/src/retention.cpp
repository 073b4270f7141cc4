// SPDX-License-Identifier: Apache-2.0
#include "callstore/retention.h"

#include "callid.h"
#include "recordingfile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace calls {

namespace {
// Recordings read from the store at a time; their marks are one transaction.
constexpr std::size_t kSlice = 1000;
constexpr double kBytesPerGigabyte = 1e9;
constexpr Time kDay = seconds(24 * 60 * 60);

using detail::RecordingFile;

// The bytes of every recording the store still keeps.
std::uintmax_t keptBytes(const CallStore &store, const std::filesystem::path &recordings)
{
    // Reading in slices keeps memory bounded. The last id read is the place to go on from, and an
    // empty slice ends the walk.
    std::uintmax_t total = 0;
    std::int64_t after = 0;
    for (auto slice = store.recordings(after, kSlice); !slice.empty();
         slice = store.recordings(after, kSlice)) {
        for (const StoredRecording &recording : slice) {
            after = recording.callId;
            const RecordingFile file(recordings, recording.path);
            // A recording whose file is not a regular one adds nothing, so the total is what
            // removal could free.
            if (file.state() == RecordingFile::State::Regular)
                total += file.size();
        }
    }
    return total;
}
} // namespace

SweepResult sweepRecordings(CallStore &store, const std::filesystem::path &recordings,
                            const RetentionPolicy &policy, Time now, const RecordingOpen &isOpen)
{
    // Marks through the store itself: a time marks the calls removed, no time marks them kept
    // again. One write covers the whole list.
    return sweepRecordings(
        store, recordings, policy, now, isOpen,
        [&store](const std::vector<std::int64_t> &callIds, std::optional<Time> when) {
            store.write([&] {
                for (const std::int64_t id : callIds) {
                    if (when)
                        store.markRecordingRemoved(id, *when);
                    else
                        store.markRecordingKept(id);
                }
            });
        });
}

SweepResult sweepRecordings(const CallStore &store, const std::filesystem::path &recordings,
                            const RetentionPolicy &policy, Time now, const RecordingOpen &isOpen,
                            const MarkRemoved &markRemoved)
{
    SweepResult result;
    // A rule not set keeps everything.
    const std::int64_t firstKeptId = policy.days ? detail::callIdBase(now - *policy.days * kDay)
                                                 : std::numeric_limits<std::int64_t>::min();
    // 1.5 gives 1,500,000,000 bytes. A negative setting becomes 0, since a negative double has no
    // unsigned value to convert to.
    const std::uintmax_t limit =
        policy.gigabytes
            ? static_cast<std::uintmax_t>(std::max(0.0, *policy.gigabytes) * kBytesPerGigabyte)
            : std::numeric_limits<std::uintmax_t>::max();
    std::uintmax_t total = policy.gigabytes ? keptBytes(store, recordings) : 0;

    std::int64_t after = 0;
    bool done = false;
    while (!done) {
        const auto slice = store.recordings(after, kSlice);
        if (slice.empty())
            break;
        // The slice's recordings that go: marked first, then removed.
        std::vector<const StoredRecording *> going;
        for (const StoredRecording &recording : slice) {
            // Moved on before any `continue`, so that a recording passed over below is not read
            // again in the next slice.
            after = recording.callId;
            const bool tooOld = recording.callId < firstKeptId;
            // With a limit of 10 and a total of 12, files of 1, 2 and 3 bytes: the first leaves
            // 11, the second 9, and the third is kept.
            const bool overSize = total > limit;
            // Oldest first: once one is kept, so are all after it.
            if (!tooOld && !overSize) {
                done = true;
                break;
            }
            // An open recording stays in the total, so newer ones may go in its place to meet the
            // limit.
            if (isOpen(recording.path))
                continue;
            const RecordingFile file(recordings, recording.path);
            // Other states go on, even when there is no regular file: the call is still marked,
            // and there is nothing to delete.
            if (file.state() == RecordingFile::State::Refused ||
                file.state() == RecordingFile::State::Failed) {
                result.failures.push_back("cannot remove " + recording.path + ": " +
                                          file.problem());
                continue;
            }
            // The total stops at 0 instead of wrapping round: it is 0 throughout without a size
            // rule, and a file may have grown since it was counted.
            total -= std::min(total, file.size());
            // The pointers lead into `slice`, which lives unchanged until this turn of the loop
            // ends.
            going.push_back(&recording);
        }
        if (going.empty())
            continue;
        std::vector<std::int64_t> marked;
        for (const StoredRecording *recording : going)
            marked.push_back(recording->callId);
        // If marking throws, no file of this slice has been touched yet.
        markRemoved(marked, now);

        std::vector<std::int64_t> kept;
        for (const StoredRecording *recording : going) {
            // The file is looked at afresh: if it is no longer regular by now, its mark stands and
            // it is not counted as removed.
            const RecordingFile file(recordings, recording->path);
            if (file.state() == RecordingFile::State::Regular) {
                if (const int error = file.remove(); error != 0) {
                    result.failures.push_back("cannot remove " + recording->path + ": " +
                                              std::strerror(error));
                    // The file is still there, so its mark must be taken back once the slice is
                    // done.
                    kept.push_back(recording->callId);
                    continue;
                }
                ++result.files;
                result.bytes += file.size();
            }
            file.removeEmptyFolders();
        }
        if (!kept.empty())
            markRemoved(std::move(kept), std::nullopt);
    }
    return result;
}

} // namespace calls
