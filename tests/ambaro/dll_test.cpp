// SPDX-License-Identifier: Apache-2.0
#include "ambaro/dll.h"
#include "controlfixture.h"
#include "model/codes.h"

#include <cstring>

namespace ambaro::test {
namespace {

using DllFunctions = ControlFixture;

using DllFunction = std::int32_t (*)(std::int32_t, char *);

// Both functions share one signature, so one loop covers them. With no control in existence the
// answer has to be the error code alone, for a valid port too.
TEST(DllWithoutControl, ReturnsAnErrorAndLeavesTheBufferUntouched)
{
    for (const DllFunction function : {&mr_GetE1Number, &mr_GetCallerId}) {
        char buffer[257];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(function(1, buffer), code::NoControl);
        // The buffer holds 257 '#' and no zero byte, so the comparison passes its size; reading it
        // as a C string would run past its end.
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(257, '#'));
    }
}

TEST_F(DllFunctions, ReadTheMostRecentlyCreatedControlThatStillExists)
{
    create(R"({"answers": {"mr_GetE1Number": {"1": "first"}}})");
    // Moving the first control out keeps it alive while create() puts the second one in its place.
    auto older = std::move(control);
    create(R"({"answers": {"mr_GetE1Number": {"1": "second"}}})");
    char buffer[257];
    EXPECT_EQ(mr_GetE1Number(1, buffer), 0);
    EXPECT_EQ(std::string(buffer), "second");
    control.reset();
    EXPECT_EQ(mr_GetE1Number(1, buffer), 0);
    EXPECT_EQ(std::string(buffer), "first");
    older.reset();
    EXPECT_EQ(mr_GetE1Number(1, buffer), code::NoControl);
}

TEST_F(DllFunctions, APortWithoutACallOrOutsideTheBoardsGivesAnError)
{
    create();
    char buffer[257] = "kept";
    EXPECT_EQ(mr_GetCallerId(1, buffer), code::NoCall);
    EXPECT_EQ(mr_GetE1Number(61, buffer), code::UnknownPort);
    EXPECT_EQ(mr_GetE1Number(0, buffer), code::UnknownPort);
    // Port 1 exists here, so the null buffer is the only thing wrong.
    EXPECT_EQ(mr_GetE1Number(1, nullptr), code::InvalidParameter);
    EXPECT_EQ(std::string(buffer), "kept");
}

TEST_F(DllFunctions, ATextOfTheBuffersSizeFillsItWithoutAZeroByte)
{
    const std::string text(257, '7');
    create(R"({"answers": {"mr_GetCallerId": {"2": ")" + text + R"("}}})");
    // One byte more than the text: the last '#' shows that nothing, not even a terminator, is
    // written past 257 bytes.
    std::string buffer(258, '#');
    EXPECT_EQ(mr_GetCallerId(2, buffer.data()), 0);
    EXPECT_EQ(buffer, text + "#");
}

TEST_F(DllFunctions, TextsAreWrittenInWindows1252)
{
    // The escapes are JSON's, since the C++ literal is raw. Each character becomes one byte: 0xE3
    // and 0x80.
    create(R"({"answers": {"mr_GetCallerId": {"2": "Jo\u00e3o \u20ac"}}})");
    char buffer[257];
    EXPECT_EQ(mr_GetCallerId(2, buffer), 0);
    EXPECT_EQ(std::string(buffer), "Jo\xE3o \x80");
}

} // namespace
} // namespace ambaro::test
