// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "controlfixture.h"

#include "e1/writer/captureplan.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ambaro::test {

// A control whose boards are capture boards, over captures the test writes
// with e1's capture writer.
class CaptureFixture : public ControlFixture
{
public:
    // Writes the plan's capture into the test's folder; written holds the
    // times the writer gave its calls.
    std::filesystem::path writeCapture(const e1::CapturePlan &plan, const std::string &name);
    // Seconds from the capture's start to a time the writer gave.
    static double secondsInto(const e1::CapturePlan &plan, e1::CaptureTime time)
    {
        return static_cast<double>(time - plan.start) / 1e6;
    }

    std::vector<e1::WrittenCall> written;
    // Creates the control with one capture board per file; extra is more
    // JSON members, such as "\"speed\": 10, ".
    void createWithCaptures(const std::vector<std::filesystem::path> &files,
                            const std::string &extra = {}, const std::string &captureMembers = {});
    // Enables the driver, arms every first-span port's logger and replays
    // for the given model seconds; the arming's own events are left out.
    std::vector<std::string> replay(double seconds);
};

// A call of the capture writer with the numbers the tests use.
e1::CallPlan plannedCall(int channel, calls::Direction direction, double at);

// The lines of an event kind on one port ("LS", 1): their values.
std::vector<std::string> valuesOf(const std::vector<std::string> &lines, const std::string &kind,
                                  int port);
// The MF digits a port heard, as one text.
std::string digitsOf(const std::vector<std::string> &lines, int port);

} // namespace ambaro::test
