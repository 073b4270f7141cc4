// SPDX-License-Identifier: Apache-2.0
#include "callstore/numberdeletion.h"

#include "recordingfile.h"

#include <algorithm>
#include <cstring>

namespace calls {

namespace {

// Whether a hold covers the call: its number is on either side, and the seizure lies in a range
// that includes `from` and excludes `to`. With 100 to 200, a seizure at 100 is kept and one at 200
// is not. A missing bound leaves that side open.
bool keeps(const KeptNumber &kept, const StoredCall &stored)
{
    const CallRecord &call = stored.call;
    return (call.callingNumber == kept.number || call.dialledNumber == kept.number) &&
           (!kept.from || call.seizure >= *kept.from) && (!kept.to || call.seizure < *kept.to);
}

} // namespace

NumberDeletion deleteCallsOfNumber(CallStore &store, const std::filesystem::path &recordings,
                                   std::int64_t order, const std::string &number,
                                   std::optional<Time> from, Time to,
                                   const std::vector<KeptNumber> &kept)
{
    using detail::RecordingFile;
    NumberDeletion done;
    for (const StoredCall &stored : store.callsOfNumber(number, from, to)) {
        if (std::any_of(kept.begin(), kept.end(),
                        [&](const KeptNumber &hold) { return keeps(hold, stored); }))
            continue;
        // A call without a recording, or whose recording is already removed, has no file to deal
        // with and goes straight to the deleted ones.
        if (!stored.call.recording.empty() && !stored.recordingRemoved) {
            const RecordingFile file(recordings, stored.call.recording);
            int error = 0;
            if (file.state() == RecordingFile::State::Refused ||
                file.state() == RecordingFile::State::Failed) {
                // The call stays in the store, so its file is still named there and a later
                // deletion can try again.
                done.failures.push_back({stored.call.recording, file.problem()});
                continue;
            }
            // A missing file counts as removed. That lets a run that stopped after removing files,
            // but before the store was changed, be repeated.
            if (file.state() == RecordingFile::State::Regular && (error = file.remove()) != 0) {
                done.failures.push_back({stored.call.recording, std::strerror(error)});
                continue;
            }
            file.removeEmptyFolders();
        }
        done.deleted.push_back({stored.id, stored.call.seizure,
                                stored.recordingRemoved ? std::string() : stored.recordingSha256});
    }
    // The store comes last, and gets only the calls whose files are gone.
    store.removeCallsOfDeletion(order, done.deleted);
    return done;
}

} // namespace calls
