// SPDX-License-Identifier: Apache-2.0
#include "e1/writer/capturewriter.h"

#include "e1/writer/capturestream.h"
#include "writer/callscripter.h"

namespace e1 {

namespace {
// Turns a whole plan into a capture file: the calls are scripted onto one timeline, checked for
// overlaps on a channel, joined by the blockings and handed to a CaptureStream that replaces the
// file. The check needs the seizure and end frames that play() returns, so it runs after scripting
// but before the file is touched.
void checkChannelsAreFree(const std::vector<CallPlan> &calls,
                          const std::vector<WrittenCall> &written)
{
    for (std::size_t a = 0; a < calls.size(); ++a) {
        for (std::size_t b = 0; b < calls.size(); ++b) {
            // Testing b's seizure against a's span is enough, as the loops visit each pair both
            // ways round. The bounds are inclusive: a seizure on the very frame where the other
            // call ends is an overlap.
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
    CallScripter scripter(timeline, plan.start, plan.seed, *plan.variant, plan.registers);
    std::vector<WrittenCall> written;
    for (const CallPlan &call : plan.calls)
        written.push_back(scripter.play(call));
    checkChannelsAreFree(plan.calls, written);
    for (const BlockingPlan &blocking : plan.blockings)
        scripter.block(blocking);
    writeTimeline(std::move(timeline), plan, path);
    return written;
}

void writeTimeline(Timeline timeline, const CapturePlan &plan, const std::filesystem::path &path)
{
    CaptureStream stream(plan, path, std::move(timeline), CaptureStream::Creation::Replacing);
    stream.finish();
}

} // namespace e1
