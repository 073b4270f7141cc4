#include "decodedcapture.h"

#include "e1/capture/capturereader.h"
#include "e1/decoder/trunkdecoder.h"
#include "e1/writer/capturewriter.h"

#include <atomic>
#include <unistd.h>

namespace e1::test {

ScratchFolder::ScratchFolder()
{
    static std::atomic<int> count{0};
    path_ = std::filesystem::temp_directory_path() /
            ("e1_tests-" + std::to_string(getpid()) + "-" + std::to_string(count++));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CollectingSink decodeFile(const std::filesystem::path &file, const DecoderOptions &options)
{
    CollectingSink sink;
    std::string error;
    auto reader = CaptureReader::open(file, error);
    if (!reader) {
        sink.problems.push_back(error);
        return sink;
    }
    TrunkDecoder decoder(options, sink);
    for (;;) {
        const auto result = reader->next();
        if (result == CaptureReader::Result::End)
            break;
        if (result == CaptureReader::Result::Problem) {
            sink.problems.push_back(reader->problem().message);
            decoder.problem(reader->problem());
        } else {
            decoder.chunk(reader->chunk());
        }
    }
    decoder.finish();
    return sink;
}

DecodedCapture writeAndDecode(const CapturePlan &plan, const ScratchFolder &folder,
                              const DecoderOptions &options)
{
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
        if (event.kind == EventKind::Alarm && event.value == code && event.side == side)
            states.push_back(event.on ? "ON" : "OFF");
    }
    return states;
}

} // namespace e1::test
