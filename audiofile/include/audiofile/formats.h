// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "audiofile/reader.h"
#include "audiofile/writer.h"
#include "wav/wavwriter.h"

#include <filesystem>
#include <memory>
#include <span>
#include <string>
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
    // In kb/s, for a format whose size is chosen (Format::bitrates); 0 is
    // its default. One the format does not take is the caller's mistake:
    // check it with bitrateProblem() first.
    int bitrate = 0;
};

// The bitrates a format may be asked for, in kb/s, for one channel count.
struct BitrateRange
{
    int lowest = 0;
    int highest = 0;
    int byDefault = 0;
};

// The bitrates of a format whose size is chosen; none (every range empty)
// for a format whose size follows from its samples.
struct Bitrates
{
    BitrateRange mono;
    BitrateRange stereo;

    bool chosen() const { return mono.highest > 0; }
    const BitrateRange &of(int channels) const { return channels == 2 ? stereo : mono; }
};

// A format recordings can be written in: a row of the table below.
struct Format
{
    // The name a user chooses it by.
    std::string_view code;
    // The end of its files' names, with its dot.
    std::string_view extension;
    std::string_view mimeType;
    Bitrates bitrates;
    // A writer of a new file at path; nullptr when the file cannot be
    // created, and error says why (EEXIST: the name is taken, and whatever
    // has it is left as it was; a link is never written through).
    std::unique_ptr<Writer> (*make)(const std::filesystem::path &path,
                                    const WriterSettings &settings, std::error_code &error);
    // A reader of a file of the format, open for reading (the reader owns
    // the descriptor from then on); nullptr, and problem says why, when it
    // is not one. Null for a format whose files only players read (Opus:
    // what it dropped cannot come back, so nothing re-encodes it).
    std::unique_ptr<Reader> (*read)(int descriptor, std::string &problem) = nullptr;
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
// The codes, for a message that names the choices: "wav, flac, opus".
std::string formatCodes();

// What is wrong with asking the format for a bitrate (kb/s; 0 asks for its
// default) for recordings of this many channels, as a message naming the
// choices; empty when nothing is.
std::string bitrateProblem(const Format &format, int channels, int bitrate);

} // namespace audiofile
