// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "callrecord/callrecord.h"
#include "callstore/callstore.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace e1decode {

// The name this machine's calls are kept under.
std::string thisSite();

// What the store already holds of the captures e1decode decodes into it,
// read and marked on the decoding thread through a connection of its own:
// the calls it keeps (a capture decoded again, or resumed, records none of
// them again), the recordings begun that no call names yet, and where a
// followed capture resumes. A store that cannot be used for a moment is
// taken as holding nothing: calls are recorded, unmarked.
class StoreLedger final
{
public:
    // Whether the store's writer has made the store, or found it: the
    // ledger opens the store only then, never while it is being made.
    using WriterReady = std::function<bool()>;

    StoreLedger(const std::filesystem::path &store, std::string site, WriterReady ready);

    // A capture's decoding begins (its path as the store names it): the
    // recordings a killed run left unfinished of it go, and where the last
    // run that followed it had got to, if one did.
    std::optional<calls::CaptureResume> begin(const std::string &capture);
    // Whether the store keeps the call already.
    bool keeps(const calls::CallRecord &call);
    // A recording of the capture is about to be created, or will not be
    // after all.
    void begun(const std::filesystem::path &recording);
    void abandoned(const std::filesystem::path &recording);

private:
    // The connection, opened when first needed; none while it cannot be.
    calls::CallStore *store();
    // The recording's path as calls name it: relative to the store's folder.
    std::string named(const std::filesystem::path &recording) const;

    std::filesystem::path file_;
    std::filesystem::path folder_;
    std::string site_;
    WriterReady ready_;
    std::string capture_;
    std::optional<calls::CallStore> store_;
};

} // namespace e1decode
