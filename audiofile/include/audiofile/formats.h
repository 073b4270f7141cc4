// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/writer.h"
#include "wav/wavwriter.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>
#include <system_error>

namespace audiofile {

// What a writer is made for besides its path.
struct WriterSettings
{
    int channels = 1; // 1, or 2
    // How WAV codes the samples (wav::format); the formats that code them
    // their own way leave it.
    int wavCoding = wav::format::Pcm16;
};

// A format recordings can be written in: a row of the table below.
struct Format
{
    // The name a user chooses it by.
    std::string_view code;
    // The end of its files' names, with its dot.
    std::string_view extension;
    std::string_view mimeType;
    // A writer of a new file at path; nullptr when the file cannot be
    // created, and error says why (EEXIST: the name is taken, and whatever
    // has it is left as it was; a link is never written through).
    std::unique_ptr<Writer> (*make)(const std::filesystem::path &path,
                                    const WriterSettings &settings, std::error_code &error);
};

// Every format, the default first.
std::span<const Format> formats();
// The one recordings are made in unless another is chosen: WAV.
const Format &defaultFormat();
// nullptr when no format has the code, or the extension (exactly: ".wav",
// not "wav" nor ".WAV").
const Format *formatWithCode(std::string_view code);
const Format *formatWithExtension(std::string_view extension);
// The format of a file, by its name's extension.
const Format *formatOfFile(const std::filesystem::path &name);

} // namespace audiofile
