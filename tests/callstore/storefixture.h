// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "callstore/callstore.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace calls::test {

// A folder of its own for each test, removed after it.
class TempFolder final
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A moment written as the store writes it: 2026-12-14T09:31:05.120Z.
Time at(std::string_view utc);

// An answered incoming call on board 1, seized at `seizure`, answered 5 s
// later and cleared after `talk`, back to idle a second after.
CallRecord answeredCall(std::string_view seizure, int channel, std::string calling,
                        std::string dialled, Time talk = seconds(30));

// Writes `bytes` to a file, making its folders.
void writeFile(const std::filesystem::path &file, std::string_view bytes);

// Keeps an answered call of the site Matriz seized at `seizure` in the store
// (made if missing) with a recording of `bytes` bytes, hashed, at `path` inside `recordings`;
// `sent` marks the call as acknowledged, so that its recording is the next
// to go. The call's id.
std::int64_t addRecordedCall(const std::filesystem::path &store,
                             const std::filesystem::path &recordings, std::string_view seizure,
                             const std::string &path, std::size_t bytes, bool sent);

// Keeps `count` answered calls of the site Matriz in the store (made if
// missing), one a second from 2026-12-14T09:00:00Z, round the 30 channels,
// in one transaction.
void addAnsweredCalls(const std::filesystem::path &store, int count);

// The last schema version before the store kept traffic figures (version 6
// keeps them; an older store's are built from its calls as it is brought
// up to date).
inline constexpr int kVersionBeforeTraffic = 5;

// Makes `file` a store of the older schema `version` (2 or later), as an
// e1logger of that version left it, holding `calls` (each with its site) in
// the columns every such version has.
void makeOlderStore(const std::filesystem::path &file, int version,
                    const std::vector<std::pair<std::string, CallRecord>> &calls);

// Why the call of the dialled number has no recording, as the store keeps
// it (recording_failure); empty when it says nothing.
std::string recordingFailureOf(const std::filesystem::path &store, const std::string &dnis);

// Damages a page of the store's file (counted from 1, of SQLite's default
// 4096 bytes), as a disk that lost it would: page 2 is the root of the
// table of calls, which every search reads.
void damagePage(const std::filesystem::path &store, std::uint64_t page = 2);

// Polls `condition` until it holds or `limit` passes: whether it held.
bool waitUntil(const std::function<bool()> &condition,
               std::chrono::milliseconds limit = std::chrono::seconds(20));

} // namespace calls::test
