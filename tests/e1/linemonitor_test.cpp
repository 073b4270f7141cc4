// SPDX-License-Identifier: Apache-2.0
#include "framing/linemonitor.h"

#include <array>
#include <gtest/gtest.h>

namespace e1 {
namespace {

using Frame = std::array<std::uint8_t, 32>;

// Gives all 32 bytes of a frame, 256 bits, the same value.
Frame filled(std::uint8_t value)
{
    Frame frame;
    frame.fill(value);
    return frame;
}

TEST(LineMonitor, AFrameOfZerosIsLossOfSignalUntilMarksReturn)
{
    LineMonitor monitor;
    // 0xD5 has five ones in each byte, 160 marks a frame, and stands for an ordinary signal.
    monitor.push(filled(0xD5).data());
    EXPECT_FALSE(monitor.lossOfSignal());
    monitor.push(filled(0x00).data());
    EXPECT_TRUE(monitor.lossOfSignal());

    Frame sparse = filled(0x00);
    sparse[3] = 0x01; // one mark in 256 bits is not a signal
    monitor.push(sparse.data());
    EXPECT_TRUE(monitor.lossOfSignal());
    monitor.push(filled(0xD5).data());
    EXPECT_FALSE(monitor.lossOfSignal());
}

TEST(LineMonitor, NoDataIsLossOfSignal)
{
    LineMonitor monitor;
    // No frame is pushed here: the flag alone raises the loss and clears it.
    monitor.setNoData(true);
    EXPECT_TRUE(monitor.lossOfSignal());
    monitor.setNoData(false);
    EXPECT_FALSE(monitor.lossOfSignal());
}

TEST(LineMonitor, TwoFramesOfOnesAreAlarmIndication)
{
    LineMonitor monitor;
    // One frame of ones is not enough; the alarm needs the second.
    monitor.push(filled(0xFF).data());
    EXPECT_FALSE(monitor.alarmIndication());
    monitor.push(filled(0xFF).data());
    EXPECT_TRUE(monitor.alarmIndication());
    monitor.push(filled(0xD5).data());
    EXPECT_FALSE(monitor.alarmIndication());
}

TEST(LineMonitor, TwoZerosInTwoFramesAreStillAlarmIndicationButThreeAreNot)
{
    LineMonitor monitor;
    Frame twoZeros = filled(0xFF);
    // 0xFC ends in two zero bits, the only zeros in the 512 bits of both frames.
    twoZeros[5] = 0xFC;
    monitor.push(filled(0xFF).data());
    monitor.push(twoZeros.data());
    EXPECT_TRUE(monitor.alarmIndication());
    Frame threeZeros = filled(0xFF);
    // 0xF8 ends in three zero bits, so this frame alone already has more than the two the alarm
    // tolerates.
    threeZeros[5] = 0xF8;
    monitor.push(threeZeros.data());
    EXPECT_FALSE(monitor.alarmIndication());
}

} // namespace
} // namespace e1
