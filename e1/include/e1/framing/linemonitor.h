// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace e1 {

// Loss of signal and alarm indication (G.775) from the bits of whole frames.
// Loss of signal: a frame of zeros (over 255 bit times without a mark), or no
// data at all, until a frame carries marks at 12.5 % density. Alarm
// indication: fewer than three zeros in two frames, unframed.
class LineMonitor final
{
public:
    void push(const std::uint8_t *frame);
    // The capture brings no data for this direction.
    void setNoData(bool noData) { noData_ = noData; }

    bool lossOfSignal() const { return zeros_ || noData_; }
    bool alarmIndication() const { return alarmIndication_; }

private:
    bool zeros_ = false;
    bool noData_ = false;
    bool alarmIndication_ = false;
    int previousZeroBits_ = 256;
};

} // namespace e1
