#include "e1/writer/capturewriter.h"

#include "e1/capture/chunkwriter.h"
#include "e1/writer/callscripter.h"
#include "e1/writer/framecomposer.h"

#include <algorithm>
#include <array>
#include <random>

namespace e1 {

namespace {
constexpr int kFramesPerMs = kFramesPerSecond / 1000;
// Now and then the host polls late: a short chunk, then a long one.
constexpr double kLatePollShare = 0.02;
constexpr int kLatePollFrames = 4;
constexpr double kTrailingSeconds = 0.5;

std::int64_t framesOf(double seconds)
{
    return static_cast<std::int64_t>(seconds * kFramesPerSecond + 0.5);
}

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

// One direction's stream of chunks: frames are made every millisecond and
// sent as the USB would deliver them.
class ChunkStream final
{
public:
    ChunkStream(Timeline &timeline, const CapturePlan &plan, Side side, ChunkWriter &out,
                std::uint32_t seed)
        : composer_(timeline, side, plan.faults), plan_(plan), out_(out), random_(seed),
          endpoint_(side == Side::Network
                        ? plan.networkEndpoint
                        : (plan.networkEndpoint == capture::kEndpointA ? capture::kEndpointB
                                                                       : capture::kEndpointA))
    {
        for (const FaultPlan &fault : plan.faults) {
            if (fault.side == side)
                faults_.push_back(fault);
        }
    }

    void millisecond(std::int64_t ms)
    {
        const std::int64_t first = composer_.nextFrame();
        std::array<std::uint8_t, kFramesPerMs * kFrameBytes> made;
        composer_.compose(made);
        for (int i = 0; i < kFramesPerMs; ++i) {
            if (!dropped(first + i))
                pending_.insert(pending_.end(), made.begin() + i * kFrameBytes,
                                made.begin() + (i + 1) * kFrameBytes);
            else if (pending_.empty())
                ++pendingFirst_;
        }
        const CaptureTime now = plan_.start + (first + kFramesPerMs) * kFrameMicros;
        if (during(FaultPlan::Kind::NoData, first)) {
            dropPending(first + kFramesPerMs);
            return;
        }
        if (startsAt(FaultPlan::Kind::UsbError, ms)) {
            dropPending(first + kFramesPerMs);
            write(out_.writeUsbError(arrival(now), endpoint_));
            return;
        }
        if (startsAt(FaultPlan::Kind::DamagedChunk, ms)) {
            const std::array<std::uint8_t, 29> garbage{0x0D, 0x60, 0x15, 0xE1, 0xAB, 0xAB};
            write(out_.writeRaw(garbage));
        }
        std::size_t frames = pending_.size() / kFrameBytes;
        if (std::bernoulli_distribution(kLatePollShare)(random_))
            frames = std::min<std::size_t>(frames, kLatePollFrames);
        send(frames,
             now - static_cast<CaptureTime>(pending_.size() / kFrameBytes - frames) * kFrameMicros);
    }

private:
    bool during(FaultPlan::Kind kind, std::int64_t frame) const
    {
        return std::any_of(faults_.begin(), faults_.end(), [&](const FaultPlan &fault) {
            return fault.kind == kind && frame >= framesOf(fault.at) &&
                   frame < framesOf(fault.at + fault.seconds);
        });
    }
    bool startsAt(FaultPlan::Kind kind, std::int64_t ms) const
    {
        return std::any_of(faults_.begin(), faults_.end(), [&](const FaultPlan &fault) {
            return fault.kind == kind && framesOf(fault.at) / kFramesPerMs == ms;
        });
    }
    bool dropped(std::int64_t frame) const
    {
        return std::any_of(faults_.begin(), faults_.end(), [&](const FaultPlan &fault) {
            const std::int64_t from = framesOf(fault.at);
            return fault.kind == FaultPlan::Kind::Slip && frame >= from &&
                   frame < from + fault.frames;
        });
    }
    void dropPending(std::int64_t next)
    {
        pending_.clear();
        pendingFirst_ = next;
    }
    // The host stamps a chunk when it arrives, a little after its last frame.
    CaptureTime arrival(CaptureTime lastFrameEnd)
    {
        const CaptureTime stamp =
            lastFrameEnd + std::uniform_int_distribution<CaptureTime>(80, 900)(random_);
        lastStamp_ = std::max(lastStamp_ + 1, stamp);
        return lastStamp_;
    }
    void send(std::size_t frames, CaptureTime lastFrameEnd)
    {
        if (frames == 0)
            return;
        const std::size_t bytes = frames * kFrameBytes;
        write(out_.writeFrames(arrival(lastFrameEnd), endpoint_,
                               static_cast<int>(pendingFirst_ % kMultiframeFrames),
                               std::span(pending_).first(bytes)));
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(bytes));
        pendingFirst_ += static_cast<std::int64_t>(frames);
    }
    static void write(bool written)
    {
        if (!written)
            throw CaptureWriteError("cannot write the capture");
    }

    FrameComposer composer_;
    const CapturePlan &plan_;
    ChunkWriter &out_;
    std::mt19937 random_;
    std::uint8_t endpoint_;
    std::vector<FaultPlan> faults_;
    std::vector<std::uint8_t> pending_;
    std::int64_t pendingFirst_ = 0;
    CaptureTime lastStamp_ = 0;
};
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

    const std::int64_t frames =
        plan.seconds > 0 ? framesOf(plan.seconds) : timeline.end() + framesOf(kTrailingSeconds);
    auto out = ChunkWriter::create(path);
    if (!out)
        throw CaptureWriteError("cannot create " + path.string());

    ChunkStream network(timeline, plan, Side::Network, *out, plan.seed * 2 + 1);
    ChunkStream pbx(timeline, plan, Side::Pbx, *out, plan.seed * 2 + 2);
    std::mt19937 order(plan.seed);
    std::uint64_t lastChunkStart = 0;
    const std::int64_t milliseconds = (frames + kFramesPerMs - 1) / kFramesPerMs;
    for (std::int64_t ms = 0; ms < milliseconds; ++ms) {
        const bool networkFirst = std::bernoulli_distribution(0.5)(order);
        (networkFirst ? network : pbx).millisecond(ms);
        lastChunkStart = out->size();
        (networkFirst ? pbx : network).millisecond(ms);
    }
    if (plan.truncated)
        out->truncate(lastChunkStart + (out->size() - lastChunkStart) / 2);
    if (!out->close())
        throw CaptureWriteError("cannot write " + path.string());
}

} // namespace e1
