// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archivesender/archivesender.h"

#include <atomic>
#include <filesystem>
#include <string>

namespace e1decode {

// Sends the calls of the store e1decode keeps to the archive as they are
// stored, and what waits there from earlier runs; says on standard error
// when sending stops and resumes.
class ArchiveOutput final
{
public:
    ArchiveOutput(const std::filesystem::path &store, const archivesender::ArchiveUrl &url,
                  const std::string &token);

    // A call was stored.
    void callStored() { sender_.wake(); }
    struct Finish
    {
        // The archive refused the site's token.
        bool tokenRefused = false;
        // What stays unsent, for the user; empty when everything went.
        std::string unsent;
    };
    // Whether the archive takes what is sent (false while sending stops).
    bool sending() const { return sending_; }
    // Tries to send what is left for a bounded time.
    Finish finish();
    // Sends what the store holds until all went or sending stops.
    Finish sendAll();

private:
    Finish left(bool allWent) const;

    std::filesystem::path store_;
    std::atomic<bool> tokenRefused_ = false;
    std::atomic<bool> sending_ = true;
    archivesender::ArchiveSender sender_;
};

} // namespace e1decode
