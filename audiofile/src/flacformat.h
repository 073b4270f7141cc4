// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"

namespace audiofile {

// The FLAC row's writer and reader: libFLAC's, frames written whole as
// the call goes and the header's totals set at close.
std::unique_ptr<Writer> makeFlacWriter(const std::filesystem::path &path,
                                       const WriterSettings &settings, std::error_code &error);
std::unique_ptr<Reader> readFlac(int descriptor, std::string &problem);

} // namespace audiofile
