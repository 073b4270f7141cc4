// SPDX-License-Identifier: Apache-2.0
#include "archive/keptrecordings.h"

namespace archive {

// Picks the store for recordings, the object store when one is given and otherwise the folder, and
// wraps it in EncryptedRecordings with the keys.
std::unique_ptr<EncryptedRecordings> keptRecordings(const std::filesystem::path &folder,
                                                    const std::optional<S3Location> &objectStore,
                                                    const RecordingKeys &keys)
{
    return std::make_unique<EncryptedRecordings>(
        objectStore ? s3Recordings(*objectStore) : folderRecordings(folder), keys);
}

} // namespace archive
