// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "e1/signalling/linecodes.h"

#include <vector>

namespace e1decode {

namespace {

constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpIndent = 20;

// Where text may break: at a space outside parentheses and not before one,
// so that "ph (the Philippines)" stays on one line.
std::vector<std::string> unbreakableParts(const std::string &text)
{
    std::vector<std::string> parts(1);
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (c == ' ' && depth == 0 && (i + 1 == text.size() || text[i + 1] != '('))
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// An option's explanation, wrapped at the help's width under its column.
std::string explanation(const std::string &text)
{
    std::string wrapped;
    std::size_t column = kHelpIndent;
    for (const std::string &part : unbreakableParts(text)) {
        if (column > kHelpIndent && column + 1 + part.size() > kHelpWidth) {
            wrapped += "\n" + std::string(kHelpIndent, ' ');
            column = kHelpIndent;
        } else if (column > kHelpIndent) {
            wrapped += ' ';
            ++column;
        }
        wrapped += part;
        column += part.size();
    }
    return wrapped + "\n";
}

} // namespace

std::string usage()
{
    // The variants and the line signals come from their tables.
    return R"(Usage: e1decode [--variant NAME [--line-code SIGNAL=ABCD]...] [--network 0x81|0x82] [--calls | --events] [--record DIR [--stereo]] [--store FILE.db [--archive URL --archive-token-file FILE]] FILE...
       e1decode [options] --follow FILE
       e1decode --write-capture CALLS.json OUT.e1cap
Decodes e1-tracer captures of an E1 trunk with MFC-R2 signalling.

  --calls           one CSV line per call (the default):
                    start,end,channel,direction,category,ani,dnis,result,answered,duration,
                    metering_pulses
  --events          one CSV line per event: time,channel,side,event,value,detail
  --record DIR      also write each call's audio to DIR as a WAV file
                    (16-bit PCM, 8 kHz, both directions mixed)
  --stereo          with --record: one direction per channel (left: network to PBX)
  --store FILE.db   also keep the calls in that call store (made if missing),
                    with their recordings' paths and hashes under --record;
                    a call already there is not kept twice
  --archive URL     with --store: send the store's calls, then their
                    recordings, to the archive (e1archive) at URL, https://
                    (http:// only to this machine); a call is marked sent in
                    the store once the archive acknowledged it. What cannot
                    go waits in the store for the next run; at the end of
                    the captures e1decode tries for 10 s more and says how
                    many calls stay unsent
  --archive-token-file FILE
                    the site's token for --archive, in a file only its owner
                    may read (a token on the command line would be seen by
                    every user)
  --network EP      the tracer endpoint that carries the network to PBX
                    direction (default 0x81)
  --variant NAME    )" +
           explanation("the trunk's R2 variant: " + e1::variantList() +
                       "; a call list for --write-capture names its own (\"variant\")") +
           "  --line-code SIGNAL=ABCD\n" + std::string(kHelpIndent, ' ') +
           explanation("the trunk gives a line signal another code than its variant, e.g. "
                       "seizureAcknowledged=0001; signals: " +
                       e1::lineSignalNames() +
                       ". Codes outside the table are reported once per channel and code") +
           R"(  --follow          keep decoding FILE as it is recorded, until Ctrl+C or
                    SIGTERM; SIGHUP makes the --record folder anew
  --write-capture   write the capture of the calls described in a JSON file
  --help            show this text
  --version         show the version

Exit status: 0 done, 1 a file could not be read or is not a capture,
2 bad arguments (a token file others may read among them), 3 an output
could not be written (standard output, a recording, the store, the capture
to write; the message names it) or the archive refused the token.
)";
}
namespace {
ParsedOptions failure(std::string message)
{
    return {Options(), std::move(message)};
}

// "seizureAcknowledged=0001" into the codes; an error message, else empty.
std::string parseLineCode(const std::string &text, e1::LineCodes &codes)
{
    const auto equals = text.find('=');
    switch (e1::giveLineCode(codes, std::string_view(text).substr(0, equals),
                             equals == std::string::npos ? "" : text.substr(equals + 1))) {
    case e1::LineCodeProblem::UnknownSignal:
        return "--line-code needs SIGNAL=ABCD, a signal of " + e1::lineSignalNames() + ", not " +
               text;
    case e1::LineCodeProblem::NotFourBits:
        return "--line-code needs four ABCD bits after the signal, e.g. answer=0101, not " + text;
    case e1::LineCodeProblem::None:
        break;
    }
    return {};
}
} // namespace

ParsedOptions parseOptions(const std::vector<std::string> &arguments)
{
    Options options;
    // Calls and events share standard output: one of them per run.
    bool modeChosen = false;
    bool variantChosen = false;
    const e1::R2Variant *variant = &e1::kBrazil;
    std::vector<std::string> lineCodes;
    auto chooseMode = [&](Options::Mode mode) {
        if (modeChosen && options.mode != mode)
            return false;
        modeChosen = true;
        options.mode = mode;
        return true;
    };
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string &argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--help" || argument == "-h") {
            Options help;
            help.mode = Options::Mode::Help;
            return {help, {}};
        } else if (argument == "--version") {
            Options version;
            version.mode = Options::Mode::Version;
            return {version, {}};
        } else if (argument == "--calls" || argument == "--events" ||
                   argument == "--write-capture") {
            const auto mode = argument == "--calls"    ? Options::Mode::Calls
                              : argument == "--events" ? Options::Mode::Events
                                                       : Options::Mode::WriteCapture;
            if (!chooseMode(mode))
                return failure("choose one of --calls, --events and --write-capture");
        } else if (argument == "--network") {
            if (!hasValue)
                return failure("--network needs 0x81 or 0x82");
            const std::string &value = arguments[++i];
            if (value != "0x81" && value != "0x82")
                return failure("--network must be 0x81 or 0x82, not " + value);
            options.networkEndpoint = value == "0x81" ? 0x81 : 0x82;
        } else if (argument == "--variant") {
            if (!hasValue)
                return failure("--variant needs one of " + e1::variantNames());
            const std::string &value = arguments[++i];
            variant = e1::variantNamed(value);
            variantChosen = true;
            if (!variant)
                return failure("--variant must be one of " + e1::variantNames() + ", not " + value);
        } else if (argument == "--line-code") {
            if (!hasValue)
                return failure("--line-code needs SIGNAL=ABCD, e.g. seizureAcknowledged=0001");
            lineCodes.push_back(arguments[++i]);
        } else if (argument == "--record") {
            if (!hasValue)
                return failure("--record needs a folder");
            options.recordFolder = arguments[++i];
        } else if (argument == "--store") {
            if (!hasValue)
                return failure("--store needs a file");
            options.storeFile = arguments[++i];
        } else if (argument == "--archive") {
            if (!hasValue)
                return failure("--archive needs the archive's URL");
            try {
                options.archive = archivesender::parseArchiveUrl(arguments[++i]);
            } catch (const archivesender::BadArchiveUrl &error) {
                return failure(error.what());
            }
        } else if (argument == "--archive-token-file") {
            if (!hasValue)
                return failure("--archive-token-file needs a file");
            options.archiveTokenFile = arguments[++i];
        } else if (argument == "--stereo") {
            options.stereo = true;
        } else if (argument == "--follow") {
            options.follow = true;
        } else if (argument.size() > 1 && argument[0] == '-') {
            // A lone "-" is left to be a file name.
            return failure("unknown option " + argument);
        } else {
            options.files.emplace_back(argument);
        }
    }
    if (options.stereo && !options.recordFolder)
        return failure("--stereo goes with --record");
    if (options.archive && !options.storeFile)
        return failure("--archive goes with --store: the store keeps the calls until the archive "
                       "has them");
    if (options.archive.has_value() != options.archiveTokenFile.has_value())
        return failure("--archive and --archive-token-file go together");
    if (options.follow &&
        (options.files.size() != 1 || options.mode == Options::Mode::WriteCapture))
        return failure("--follow takes one capture file");
    if (options.mode == Options::Mode::WriteCapture) {
        if (options.files.size() != 2)
            return failure("--write-capture needs a JSON file and the capture to write");
        if (options.recordFolder || options.storeFile || options.archive)
            return failure("--record, --store and --archive do not go with --write-capture");
        if (variantChosen || !lineCodes.empty())
            return failure("--variant and --line-code do not go with --write-capture: the call "
                           "list names its variant");
    } else if (options.files.empty()) {
        return failure("no capture file given");
    }
    // The codes apply to the variant whatever the order they were given in.
    options.variant = *variant;
    for (const std::string &lineCode : lineCodes) {
        if (std::string problem = parseLineCode(lineCode, options.variant.lineCodes);
            !problem.empty())
            return failure(std::move(problem));
    }
    if (const auto clash = e1::lineCodeClash(options.variant.lineCodes))
        return failure("--line-code would give " + std::string(clash->signal) + " the code of " +
                       std::string(clash->sameAs) + ", " + e1::abcdText(clash->abcd));
    return {options, {}};
}

} // namespace e1decode
