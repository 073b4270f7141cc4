/*
 * Turns a plan into a capture file in two stages. Each call, then each blocking, is first scripted
 * onto one shared timeline; the timeline is then sorted and written millisecond by millisecond
 * through one stream per side, both into the same file. Overlapping calls are refused before the
 * file is created.
 */
#include "e1/writer/capturewriter.h"

#include "e1/capture/chunkwriter.h"
#include "e1/writer/callscripter.h"
#include "e1/writer/chunkstream.h"
#include "e1/writer/frametime.h"

#include <random>

namespace e1 {

namespace {
constexpr double kTrailingSeconds = 0.5;

// Expects written[i] to belong to calls[i]. Trying both orders of a pair lets the plan list calls
// in any time order. The end is inclusive: after a call over frames 100 to 200, a seizure at 200
// overlaps and one at 201 does not.
void checkChannelsAreFree(const std::vector<CallPlan> &calls,
                          const std::vector<WrittenCall> &written)
{
    for (std::size_t a = 0; a < calls.size(); ++a) {
        for (std::size_t b = 0; b < calls.size(); ++b) {
            if (a != b && calls[a].channel == calls[b].channel &&
                written[a].seizure <= written[b].seizure && written[b].seizure <= written[a].end)
                throw std::invalid_argument("calls " + std::to_string(a + 1) + " and " +
                                            std::to_string(b + 1) + " overlap on channel " +
                                            std::to_string(calls[a].channel));
        }
    }
}

} // namespace

std::vector<WrittenCall> writeCapture(const CapturePlan &plan, const std::filesystem::path &path)
{
    Timeline timeline;
    CallScripter scripter(timeline, plan.start, plan.seed);
    std::vector<WrittenCall> written;
    for (const CallPlan &call : plan.calls)
        written.push_back(scripter.play(call));
    checkChannelsAreFree(plan.calls, written);
    for (const BlockingPlan &blocking : plan.blockings)
        scripter.block(blocking);
    writeTimeline(timeline, plan, path);
    return written;
}

void writeTimeline(Timeline &timeline, const CapturePlan &plan, const std::filesystem::path &path)
{
    timeline.sort();

    // Without a positive length in the plan, the capture runs to the timeline's end plus the
    // trailing time.
    const std::int64_t frames =
        plan.seconds > 0 ? framesOf(plan.seconds) : timeline.end() + framesOf(kTrailingSeconds);
    auto out = ChunkWriter::create(path);
    if (!out)
        throw CaptureWriteError("cannot create " + path.string());

    // Seeds 2n+1 and 2n+2 differ between the sides and between neighbouring plan seeds: 0 gives 1
    // and 2, 1 gives 3 and 4.
    ChunkStream network(timeline, plan, Side::Network, *out, plan.seed * 2 + 1);
    ChunkStream pbx(timeline, plan, Side::Pbx, *out, plan.seed * 2 + 2);
    std::mt19937 order(plan.seed);
    std::uint64_t lastChunkStart = 0;
    // Rounded up, so a last partial millisecond is still written.
    const std::int64_t milliseconds = (frames + kFramesPerMs - 1) / kFramesPerMs;
    for (std::int64_t ms = 0; ms < milliseconds; ++ms) {
        const bool networkFirst = std::bernoulli_distribution(0.5)(order);
        (networkFirst ? network : pbx).millisecond(ms);
        lastChunkStart = out->size();
        (networkFirst ? pbx : network).millisecond(ms);
    }
    // Cuts halfway through what the last stream call wrote: from 1000 to 1400 bytes, the file ends
    // at 1200.
    if (plan.truncated)
        out->truncate(lastChunkStart + (out->size() - lastChunkStart) / 2);
    if (!out->close())
        throw CaptureWriteError("cannot write " + path.string());
}

} // namespace e1
