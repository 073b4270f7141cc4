// SPDX-License-Identifier: Apache-2.0
#include "storeledger.h"

#include "callstore/unfinishedrecordings.h"

#include <climits>
#include <cstdio>

#include <unistd.h>

namespace e1decode {

namespace {
// The path is absolute because named() makes each recording absolute before measuring it against
// this folder. A store given as a bare file name has an empty parent path, so "." takes its place.
std::filesystem::path folderOf(const std::filesystem::path &file)
{
    const auto folder = file.parent_path();
    return std::filesystem::absolute(folder.empty() ? std::filesystem::path(".") : folder);
}
} // namespace

std::string thisSite()
{
    char name[HOST_NAME_MAX + 1] = {};
    // gethostname gets one byte less than the zeroed buffer holds, so even a name cut short ends
    // in '\0'.
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0')
        return "e1decode";
    return name;
}

StoreLedger::StoreLedger(const std::filesystem::path &store, std::string site, WriterReady ready)
    : file_(store), folder_(folderOf(store)), site_(std::move(site)), ready_(std::move(ready))
{
}

calls::CallStore *StoreLedger::store()
{
    // A failed attempt leaves store_ empty, so the next call tries again. StoreError is caught
    // here, which lets callers call store() outside their own try blocks.
    if (!store_) {
        try {
            if (!ready_())
                return nullptr;
            store_.emplace(file_, calls::CallStore::OpenMode::MustExist);
        } catch (const calls::StoreError &) {
            return nullptr;
        }
    }
    return &*store_;
}

std::string StoreLedger::named(const std::filesystem::path &recording) const
{
    // This works on the text of the paths alone, so the recording need not exist yet: with the
    // store in /data, /data/rec/a.wav becomes rec/a.wav.
    return std::filesystem::absolute(recording).lexically_relative(folder_).generic_string();
}

std::optional<calls::CaptureResume> StoreLedger::begin(const std::string &capture)
{
    // Set before the store is tried, so that begun() marks recordings with this capture even if
    // the store only opens later.
    capture_ = capture;
    calls::CallStore *calls = store();
    if (!calls)
        return std::nullopt;
    try {
        const auto removed = calls::discardUnfinishedRecordings(*calls, folder_, capture);
        if (!removed.empty())
            std::fprintf(stderr,
                         "e1decode: %s: %zu recordings left unfinished by a run that ended "
                         "early were removed; their calls are recorded again\n",
                         capture.c_str(), removed.size());
        return calls->captureResume(capture);
    } catch (const calls::StoreError &) {
        // Dropping the connection makes the next store() open a new one instead of going on with
        // one that has just failed.
        store_.reset();
        return std::nullopt;
    }
}

bool StoreLedger::keeps(const calls::CallRecord &call)
{
    calls::CallStore *calls = store();
    try {
        // No connection gives false as well, so the caller treats the call as new.
        return calls && calls->has(site_, call);
    } catch (const calls::StoreError &) {
        store_.reset();
        return false;
    }
}

void StoreLedger::begun(const std::filesystem::path &recording)
{
    calls::CallStore *calls = store();
    try {
        if (calls)
            calls->markRecordingBegun(named(recording), capture_);
    } catch (const calls::StoreError &) {
        // A full disk, say: the recording is made all the same, unmarked.
        store_.reset();
    }
}

void StoreLedger::abandoned(const std::filesystem::path &recording)
{
    calls::CallStore *calls = store();
    try {
        if (calls)
            calls->dropRecordingBegun(named(recording));
    } catch (const calls::StoreError &) {
        store_.reset();
    }
}

} // namespace e1decode
