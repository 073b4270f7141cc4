// SPDX-License-Identifier: Apache-2.0
#include "callrecord/utctime.h"

#include <gtest/gtest.h>

namespace calls {
namespace {

TEST(UtcTime, FormatsToTheMillisecond)
{
    EXPECT_EQ(formatUtc(1'796'549'400'000'000), "2026-12-06T09:30:00.000Z");
    EXPECT_EQ(formatUtc(1'796'549'400'120'999), "2026-12-06T09:30:00.120Z");
}

TEST(UtcTime, ParsesWhatItFormats)
{
    EXPECT_EQ(parseUtc("2026-12-14T09:31:05.120Z"),
              parseUtc("2026-12-14T09:31:05Z").value() + 120'000);
    EXPECT_EQ(formatUtc(parseUtc("2026-12-14T09:31:05.120Z").value()), "2026-12-14T09:31:05.120Z");
}

TEST(UtcTime, RefusesOtherForms)
{
    for (const char *text :
         {"", "2026-12-14", "2026-12-14T09:31:05", "2026-12-14T09:31:05+01:00",
          "2026-12-14T09:31:05.12Z", "2026-12-14T09:31:05.abcZ", "2026-1-14T09:31:05Z",
          "2026-12-14T9:31:05Z", "+026-12-14T09:31:05Z", "2026-12-14 09:31:05Z"})
        EXPECT_FALSE(parseUtc(text)) << text;
}

TEST(UtcTime, RefusesFieldsOutOfTheirRange)
{
    for (const char *text : {"2026-13-01T00:00:00Z", "2026-00-10T00:00:00Z", "2026-02-29T00:00:00Z",
                             "2026-12-32T00:00:00Z", "2026-12-14T24:00:00Z", "2026-12-14T09:60:05Z",
                             "2026-12-14T09:31:60Z"})
        EXPECT_FALSE(parseUtc(text)) << text;
    EXPECT_TRUE(parseUtc("2028-02-29T23:59:59.999Z"));
}

} // namespace
} // namespace calls
