// SPDX-License-Identifier: Apache-2.0
#include "callstore/unfinishedrecordings.h"

#include "recordingfile.h"

namespace calls {

std::vector<std::string> discardUnfinishedRecordings(CallStore &store,
                                                     const std::filesystem::path &recordings,
                                                     std::string_view capture)
{
    std::vector<std::string> removed;
    store.write([&] {
        for (const std::string &path : store.recordingsBegun(capture)) {
            if (!store.namesRecording(path)) {
                const detail::RecordingFile file(recordings, path);
                if (file.state() == detail::RecordingFile::State::Regular && file.remove() == 0)
                    removed.push_back(path);
            }
            store.dropRecordingBegun(path);
        }
    });
    return removed;
}

} // namespace calls
