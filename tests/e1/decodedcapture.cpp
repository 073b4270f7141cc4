// SPDX-License-Identifier: Apache-2.0
#include "decodedcapture.h"

#include "e1/decoder/capturedecoder.h"
#include "e1/writer/capturewriter.h"

#include <atomic>
#include <unistd.h>

namespace e1::test {

// Gives tests a folder of their own and takes a plan through writer and decoder into a sink they
// can inspect. The process number and a counter make the folder's name, so neither parallel
// processes nor several folders in one process collide. writeAndDecode() writes the capture and
// hands it to decodeFile(), and the two filters pick events from the result in their order.
ScratchFolder::ScratchFolder()
{
    static std::atomic<int> count{0};
    path_ = std::filesystem::temp_directory_path() /
            ("e1_tests-" + std::to_string(getpid()) + "-" + std::to_string(count++));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    // The overload with an error code doesn't throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CollectingSink decodeFile(const std::filesystem::path &file, const DecoderOptions &options)
{
    CollectingSink sink;
    std::string error;
    auto capture = CaptureDecoder::open(file, options, sink, error);
    if (!capture) {
        // A file that can't be opened ends up as the sink's only problem, so tests look for every
        // failure in one place.
        sink.problems.push_back(error);
        return sink;
    }
    // Set before decode() so that problems met while decoding are caught. It refers to the local
    // sink, which outlives both calls below.
    capture->onProblem(
        [&](const ReadProblem &problem) { sink.problems.push_back(problem.message); });
    capture->decode();
    capture->finish();
    return sink;
}

DecodedCapture writeAndDecode(const CapturePlan &plan, const ScratchFolder &folder,
                              const DecoderOptions &options)
{
    // The name is fixed, so a second capture in the same folder takes the place of the first.
    const auto file = folder / "capture.e1cap";
    DecodedCapture capture;
    capture.written = writeCapture(plan, file);
    capture.decoded = decodeFile(file, options);
    return capture;
}

std::vector<Event> eventsOf(const std::vector<Event> &events, EventKind kind)
{
    std::vector<Event> found;
    for (const Event &event : events) {
        if (event.kind == kind)
            found.push_back(event);
    }
    return found;
}

std::vector<std::string> alarmStates(const std::vector<Event> &events, int code, Side side)
{
    std::vector<std::string> states;
    for (const Event &event : events) {
        // The kind is checked as well because value has other meanings in other events, such as a
        // status in LoggerStatus. Repeats are kept, so an alarm told twice shows as two entries.
        if (event.kind == EventKind::Alarm && event.value == code && event.side == side)
            states.push_back(event.on ? "ON" : "OFF");
    }
    return states;
}

} // namespace e1::test
