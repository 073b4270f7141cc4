// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/formats.h"

namespace audiofile {

// What an Opus recording may be asked for: below 6 kb/s Opus has nothing
// to give, and past 64 kb/s a channel of telephone speech sounds no better.
// Each side of a stereo recording is a stream of its own with half, at
// least 12 kb/s.
inline constexpr Bitrates kOpusBitrates{.mono = {6, 64, 16}, .stereo = {24, 128, 24}};

// The Opus row's writer: Ogg Opus (RFC 7845), libopus's packets at 8 kHz in
// libogg's pages, written as the call goes.
std::unique_ptr<Writer> makeOpusWriter(const std::filesystem::path &path,
                                       const WriterSettings &settings, std::error_code &error);

} // namespace audiofile
