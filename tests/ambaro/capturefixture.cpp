// SPDX-License-Identifier: Apache-2.0
#include "capturefixture.h"

#include "e1/writer/capturewriter.h"

#include <sstream>

namespace ambaro::test {

// Each call replaces written, so after several captures it holds only the times of the last one.
std::filesystem::path CaptureFixture::writeCapture(const e1::CapturePlan &plan,
                                                   const std::string &name)
{
    auto path = folder() / name;
    written = e1::writeCapture(plan, path);
    return path;
}

// Both optional texts are pasted in as they are, so extra must end with a comma and captureMembers
// begin with one: with "\"speed\": 10, " and ", \"follow\": true", the file a.e1cap gives
// {"speed": 10, "captures": [{"file": "a.e1cap", "follow": true}]}.
void CaptureFixture::createWithCaptures(const std::vector<std::filesystem::path> &files,
                                        const std::string &extra, const std::string &captureMembers)
{
    std::string captures;
    for (const auto &file : files)
        captures += std::string(captures.empty() ? "" : ", ") + R"({"file": ")" + file.string() +
                    "\"" + captureMembers + "}";
    create("{" + extra + R"("captures": [)" + captures + "]}");
}

std::vector<std::string> CaptureFixture::replay(double seconds)
{
    enableDriver();
    // Read after enabling, as a stopped driver counts no boards.
    const int ports = get(dispid::BoardCount) * kPortsPerBoard;
    for (int port = 1; port <= ports; ++port) {
        // The remainder is the port's place within its own board, from 0, so the first
        // kChannelsPerBoard ports of every board are armed, not just those of board 1.
        if ((port - 1) % kPortsPerBoard < kChannelsPerBoard) {
            EXPECT_EQ(code(call(dispid::CreateLogger, port, 1)), 0);
        }
    }
    // Must come before the clock moves, or it would throw away events of the replay too.
    takeEvents();
    advance(seconds);
    return describe(takeEvents());
}

// The short ring and hold keep replays brief; tests needing a longer conversation raise
// holdSeconds afterwards.
e1::CallPlan plannedCall(int channel, calls::Direction direction, double at)
{
    e1::CallPlan call;
    call.channel = channel;
    call.direction = direction;
    call.at = at;
    call.callingNumber = direction == calls::Direction::Incoming ? "1133224455" : "1130302001";
    call.dialledNumber = direction == calls::Direction::Incoming ? "2001" : "21255500";
    call.ringSeconds = 1;
    call.holdSeconds = 2;
    return call;
}

std::vector<std::string> valuesOf(const std::vector<std::string> &lines, const std::string &kind,
                                  int port)
{
    // The closing space keeps port 1 from matching port 10 or 31. A value is the whole rest of the
    // line: "AL 1 0 16 1" gives "0 16 1".
    const std::string prefix = kind + " " + std::to_string(port) + " ";
    std::vector<std::string> values;
    for (const std::string &line : lines) {
        if (line.starts_with(prefix))
            values.push_back(line.substr(prefix.size()));
    }
    return values;
}

std::string digitsOf(const std::vector<std::string> &lines, int port)
{
    std::string digits;
    for (const std::string &value : valuesOf(lines, "MF", port))
        digits += value;
    return digits;
}

} // namespace ambaro::test
