// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "e1/decoder/decoderoptions.h"
#include "e1/decoder/decodersink.h"
#include "e1/writer/captureplan.h"

#include <filesystem>
#include <string>
#include <vector>

namespace e1::test {

// Everything a decoder reported.
struct CollectingSink final : DecoderSink
{
    void event(const Event &event) override { events.push_back(event); }
    void callEnded(const calls::CallRecord &call) override { calls.push_back(call); }

    std::vector<Event> events;
    std::vector<calls::CallRecord> calls;
    std::vector<std::string> problems;
};

// A folder of its own for each test, removed after it.
class ScratchFolder final
{
public:
    ScratchFolder();
    ~ScratchFolder();
    const std::filesystem::path &path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Decodes a capture file to the end.
CollectingSink decodeFile(const std::filesystem::path &file, const DecoderOptions &options = {});

// Writes the plan's capture into the folder and decodes it.
struct DecodedCapture
{
    std::vector<WrittenCall> written;
    CollectingSink decoded;
};
DecodedCapture writeAndDecode(const CapturePlan &plan, const ScratchFolder &folder,
                              const DecoderOptions &options = {});

std::vector<Event> eventsOf(const std::vector<Event> &events, EventKind kind);
// Alarm events with the code, as "ON"/"OFF" in order.
std::vector<std::string> alarmStates(const std::vector<Event> &events, int code, Side side);

} // namespace e1::test
