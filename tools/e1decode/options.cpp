// SPDX-License-Identifier: Apache-2.0
#include "options.h"

#include "e1/signalling/linecodes.h"

namespace e1decode {

namespace {

constexpr std::size_t kHelpWidth = 79;
constexpr std::size_t kHelpColumn = 20;

// What the options set as the command line is read, and what the checks
// after it need.
struct Parsing
{
    Options options;
    // Calls and events share standard output: one of them per run.
    bool modeChosen = false;
    bool variantChosen = false;
    const e1::R2Variant *variant = &e1::kBrazil;
    // Given to the variant once it is known, whatever the order they came in.
    std::vector<std::string> lineCodes;
    bool formatChosen = false;
    bool bitrateChosen = false;
};

using Option = optiontable::Option<Parsing>;

// A list of numbers, read as the option is: a list that cannot be used is a
// command line that cannot be run.
calls::NumberList numberList(const std::string &file)
{
    try {
        return calls::NumberList::read(file);
    } catch (const calls::NumberListError &error) {
        throw optiontable::Refused(error.what());
    }
}

// --calls, --events and --write-capture.
optiontable::Setter<Parsing> choosing(Options::Mode mode)
{
    return [mode](Parsing &parsing, const std::string &) {
        if (parsing.modeChosen && parsing.options.mode != mode)
            throw optiontable::Refused("choose one of --calls, --events and --write-capture");
        parsing.modeChosen = true;
        parsing.options.mode = mode;
    };
}

// --help and --version, which end the reading.
optiontable::Setter<Parsing> answering(Options::Mode mode)
{
    return [mode](Parsing &parsing, const std::string &) { parsing.options.mode = mode; };
}

void setNetwork(Parsing &parsing, const std::string &value)
{
    if (value != "0x81" && value != "0x82")
        throw optiontable::Refused("--network must be 0x81 or 0x82, not " + value);
    parsing.options.networkEndpoint = value == "0x81" ? 0x81 : 0x82;
}

void setVariant(Parsing &parsing, const std::string &value)
{
    parsing.variant = e1::variantNamed(value);
    parsing.variantChosen = true;
    if (!parsing.variant)
        throw optiontable::Refused("--variant must be one of " + e1::variantNames() + ", not " +
                                   value);
}

void setFormat(Parsing &parsing, const std::string &value)
{
    parsing.options.format = audiofile::formatWithCode(value);
    parsing.formatChosen = true;
    if (!parsing.options.format)
        throw optiontable::Refused("--format must be one of " + audiofile::formatCodes() +
                                   ", not " + value);
}

void setBitrate(Parsing &parsing, const std::string &value)
{
    std::size_t end = 0;
    int bitrate = 0;
    try {
        bitrate = std::stoi(value, &end);
    } catch (const std::logic_error &) {
        end = 0;
    }
    if (end == 0 || end != value.size() || bitrate < 0)
        throw optiontable::Refused("--bitrate needs a number of kb/s, such as 16, not " + value);
    parsing.options.bitrate = bitrate;
    parsing.bitrateChosen = true;
}

void setArchive(Parsing &parsing, const std::string &value)
{
    try {
        parsing.options.archive = archivesender::parseArchiveUrl(value);
    } catch (const archivesender::BadArchiveUrl &error) {
        throw optiontable::Refused(error.what());
    }
}

const std::vector<Option> &optionTable()
{
    using Mode = Options::Mode;
    static const std::vector<Option> table = {
        {"--calls", "",
         "one CSV line per call (the default):\n"
         "start,end,channel,direction,category,ani,dnis,result,answered,duration,\n"
         "metering_pulses",
         choosing(Mode::Calls)},
        {"--events", "", "one CSV line per event: time,channel,side,event,value,detail",
         choosing(Mode::Events)},
        {"--record", "DIR",
         "also write each call's audio to DIR, in --format\n"
         "(8 kHz, both directions mixed)",
         [](Parsing &parsing, const std::string &folder) { parsing.options.recordFolder = folder; },
         "a folder"},
        {"--stereo", "", "with --record: one direction per channel (left: network to PBX)",
         [](Parsing &parsing, const std::string &) { parsing.options.stereo = true; }},
        {"--format", "NAME",
         "with --record: wav (16-bit PCM, the default), flac\n"
         "(lossless, about 2.5 times smaller) or opus (Ogg Opus,\n"
         "16 kb/s mono, 24 kb/s stereo: 8 and 5 times smaller)",
         setFormat, "one of " + audiofile::formatCodes()},
        {"--bitrate", "KBPS", "with --format opus: kb/s, 6 to 64 mono, 24 to 128 stereo",
         setBitrate, "a number of kb/s"},
        {"--never-record", "FILE",
         "with --record: no call of a number (calling or dialled)\n"
         "of FILE is recorded; one number a line, a prefix ending in *",
         [](Parsing &parsing, const std::string &file) {
             parsing.options.recordingLists.never = numberList(file);
         },
         "a file"},
        {"--only-record", "FILE", "with --record: only the calls of a number of FILE are",
         [](Parsing &parsing, const std::string &file) {
             parsing.options.recordingLists.only = numberList(file);
         },
         "a file"},
        {"--store", "FILE.db",
         "also keep the calls in that call store (made if missing),\n"
         "with their recordings' paths and hashes under --record;\n"
         "a call already there is not kept or recorded twice",
         [](Parsing &parsing, const std::string &file) { parsing.options.storeFile = file; },
         "a file"},
        {"--archive", "URL",
         "with --store: send the store's calls, then their\n"
         "recordings, to the archive (e1archive) at URL, https://\n"
         "(http:// only to this machine); a call is marked sent in\n"
         "the store once the archive acknowledged it. What cannot\n"
         "go waits in the store for the next run; at the end of\n"
         "the captures e1decode tries for 10 s more and says how\n"
         "many calls stay unsent. With no capture it sends what\n"
         "the store holds until all went or sending stops, and\n"
         "exits",
         setArchive, "the archive's URL"},
        {"--archive-token-file", "FILE",
         "the site's token for --archive, in a file only its owner\n"
         "may read (a token on the command line would be seen by\n"
         "every user)",
         [](Parsing &parsing, const std::string &file) { parsing.options.archiveTokenFile = file; },
         "a file"},
        {"--network", "EP",
         "the tracer endpoint that carries the network to PBX\n"
         "direction (default 0x81)",
         setNetwork, "0x81 or 0x82"},
        // The variants and the line signals come from their tables.
        {"--variant", "NAME",
         optiontable::wrapped("the trunk's R2 variant: " + e1::variantList() +
                                  "; a call list for --write-capture names its own (\"variant\")",
                              kHelpWidth - kHelpColumn),
         setVariant, "one of " + e1::variantNames()},
        {"--line-code", "SIGNAL=ABCD",
         optiontable::wrapped("the trunk gives a line signal another code than its variant, "
                              "e.g. seizureAcknowledged=0001; signals: " +
                                  e1::lineSignalNames() +
                                  ". Codes outside the table are reported once per channel "
                                  "and code",
                              kHelpWidth - kHelpColumn),
         [](Parsing &parsing, const std::string &code) { parsing.lineCodes.push_back(code); },
         "SIGNAL=ABCD, e.g. seizureAcknowledged=0001"},
        {"--follow", "",
         "keep decoding FILE as it is recorded, until Ctrl+C or\n"
         "SIGTERM; SIGHUP makes the --record folder anew. With\n"
         "--store, the next run resumes FILE where this one\n"
         "stopped. A recording that cannot be written leaves its\n"
         "call without one, and recording resumes when it can",
         [](Parsing &parsing, const std::string &) { parsing.options.follow = true; }},
        {"--status", "FILE",
         "keep the trunk's state in FILE as JSON, replaced whole\n"
         "every second: each channel's state, direction and\n"
         "numbers, each span's alarms and errors of the last\n"
         "minute",
         [](Parsing &parsing, const std::string &file) { parsing.options.statusFile = file; },
         "a file"},
        {"--metrics", "FILE",
         "keep the trunk's figures in FILE in Prometheus' text\n"
         "format, replaced whole every second, for the node\n"
         "exporter's textfile collector (a .prom file in its folder)",
         [](Parsing &parsing, const std::string &file) { parsing.options.metricsFile = file; },
         "a file"},
        {"--write-capture", "", "write the capture of the calls described in a JSON file",
         choosing(Mode::WriteCapture)},
        optiontable::ending<Parsing>("--help", "show this text", answering(Mode::Help)),
        optiontable::ending<Parsing>("--version", "show the version", answering(Mode::Version)),
    };
    return table;
}

// What of the options does not go together; empty when all do.
std::string mismatch(const Parsing &parsing)
{
    const Options &options = parsing.options;
    if (options.stereo && !options.recordFolder)
        return "--stereo goes with --record";
    if ((parsing.formatChosen || parsing.bitrateChosen) && !options.recordFolder)
        return "--format and --bitrate go with --record";
    if (std::string problem =
            audiofile::bitrateProblem(*options.format, options.stereo ? 2 : 1, options.bitrate);
        !problem.empty())
        return "--bitrate: " + problem;
    if ((options.recordingLists.never || options.recordingLists.only) && !options.recordFolder)
        return "--never-record and --only-record go with --record";
    if (options.archive && !options.storeFile)
        return "--archive goes with --store: the store keeps the calls until the archive has them";
    if (options.archive.has_value() != options.archiveTokenFile.has_value())
        return "--archive and --archive-token-file go together";
    if (options.follow &&
        (options.files.size() != 1 || options.mode == Options::Mode::WriteCapture))
        return "--follow takes one capture file";
    if (options.mode != Options::Mode::WriteCapture) {
        // Sending what a store holds needs no capture, and records nothing.
        if (options.files.empty() && options.archive && !options.recordFolder &&
            !options.statusFile && !options.metricsFile)
            return {};
        return options.files.empty() ? "no capture file given" : "";
    }
    if (options.files.size() != 2)
        return "--write-capture needs a JSON file and the capture to write";
    if (options.recordFolder || options.storeFile || options.archive || options.statusFile ||
        options.metricsFile)
        return "--record, --store, --archive, --status and --metrics do not go with "
               "--write-capture";
    if (parsing.variantChosen || !parsing.lineCodes.empty())
        return "--variant and --line-code do not go with --write-capture: the call list names its "
               "variant";
    return {};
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

// The options' last step: the line codes given to the variant, once the
// options go together; a message, else empty.
std::string finish(Parsing &parsing)
{
    if (std::string problem = mismatch(parsing); !problem.empty())
        return problem;
    Options &options = parsing.options;
    options.variant = *parsing.variant;
    for (const std::string &lineCode : parsing.lineCodes) {
        if (std::string problem = parseLineCode(lineCode, options.variant.lineCodes);
            !problem.empty())
            return problem;
    }
    if (const auto clash = e1::lineCodeClash(options.variant.lineCodes))
        return "--line-code would give " + std::string(clash->signal) + " the code of " +
               std::string(clash->sameAs) + ", " + e1::abcdText(clash->abcd);
    return {};
}

} // namespace

std::string usage()
{
    return R"(Usage: e1decode [--variant NAME [--line-code SIGNAL=ABCD]...] [--network 0x81|0x82] [--calls | --events] [--record DIR [--stereo] [--format wav|flac|opus [--bitrate KBPS]] [--never-record FILE] [--only-record FILE]] [--store FILE.db [--archive URL --archive-token-file FILE]] [--status FILE] [--metrics FILE] FILE...
       e1decode [options] --follow FILE
       e1decode --store FILE.db --archive URL --archive-token-file FILE
       e1decode --write-capture CALLS.json OUT.e1cap
Decodes e1-tracer captures of an E1 trunk with MFC-R2 signalling.

)" + optiontable::helpText(optionTable(), kHelpColumn) +
           R"(
Exit status: 0 done, 1 a file could not be read or is not a capture,
2 bad arguments (a token file others may read among them), 3 an output
could not be written (standard output, a recording, the store, the capture
to write; the message names it), the archive refused the token, or, sending
without a capture, calls or recordings stay unsent (the message counts
them).
)";
}

std::vector<optiontable::Listing> optionListings()
{
    return optiontable::listings(optionTable());
}

ParsedOptions parseOptions(const std::vector<std::string> &arguments)
{
    return optiontable::parse(optionTable(), arguments, finish,
                              [](Parsing &parsing, const std::string &file) {
                                  parsing.options.files.emplace_back(file);
                              });
}

} // namespace e1decode
