// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"

namespace audiofile {

// The WAV row's writer, wav::WavWriter, whose header update is its flush;
// and its reader, of the samples the header describes.
std::unique_ptr<Writer> makeWavWriter(const std::filesystem::path &path,
                                      const WriterSettings &settings, std::error_code &error);
std::unique_ptr<Reader> readWav(int descriptor, std::string &problem);

} // namespace audiofile
