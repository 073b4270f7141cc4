// SPDX-License-Identifier: Apache-2.0
#include "environmentvariable.h"
#include "platform/pagefile.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Checks which cache folder is chosen from XDG_CACHE_HOME and HOME. Each case sets both variables
// for the length of the test and compares the folder returned, so the outcome does not depend on
// the environment the tests run in.
struct CacheCase
{
    const char *name;
    const char *cacheHome;
    const char *home;
    std::filesystem::path expected;
};

// Listed, and named in ctest, by its name.
void PrintTo(const CacheCase &c, std::ostream *out)
{
    *out << c.name;
}

class CacheFolder : public testing::TestWithParam<CacheCase>
{
};

TEST_P(CacheFolder, IsTheUsersCacheFolderWhenOneIsNamed)
{
    const EnvironmentVariable cacheHome("XDG_CACHE_HOME", GetParam().cacheHome);
    const EnvironmentVariable home("HOME", GetParam().home);
    EXPECT_EQ(platform::cacheFolder(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CacheFolder,
    testing::Values(CacheCase{"CacheHome", "/cache", "/home/ana", "/cache/e1logger"},
                    CacheCase{"HomeOnly", nullptr, "/home/ana", "/home/ana/.cache/e1logger"},
                    CacheCase{"EmptyCacheHome", "", "/home/ana", "/home/ana/.cache/e1logger"},
                    CacheCase{"RelativeCacheHome", "cache", "/home/ana",
                              "/home/ana/.cache/e1logger"},
                    CacheCase{"CacheHomeWithoutHome", "/cache", nullptr, "/cache/e1logger"},
                    CacheCase{"RelativeHome", nullptr, "ana", ""},
                    CacheCase{"Neither", nullptr, nullptr, ""}),
    [](const testing::TestParamInfo<CacheCase> &info) { return info.param.name; });

} // namespace
