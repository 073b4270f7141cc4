// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "archive/encryptedrecordings.h"
#include "archive/s3recordings.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace archive {

// The archive's recordings where it keeps them: in the object store when
// one is named, else in the folder; encrypted before either with the keys
// (in the clear without a current one).
std::unique_ptr<EncryptedRecordings> keptRecordings(const std::filesystem::path &folder,
                                                    const std::optional<S3Location> &objectStore,
                                                    const RecordingKeys &keys);

} // namespace archive
