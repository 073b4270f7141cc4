// SPDX-License-Identifier: Apache-2.0
#include "filesizelimit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace wav::test {
namespace {

// The test binary's output may go to a file already larger than a limit a
// test sets: what that test writes meanwhile is lost, but what later tests
// write must not be.
TEST(FileSizeLimit, StandardErrorWorksAgainAfterIt)
{
    const std::filesystem::path log =
        std::filesystem::temp_directory_path() / ("filesizelimit-" + std::to_string(::getpid()));
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::write(file, std::string(4096, 'x').data(), 4096), 4096);
    ::dup2(file, STDERR_FILENO);
    ::close(file);
    {
        FileSizeLimit limit(1024);
        std::cerr << "lost while the disk looks full" << std::endl;
    }
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::filesystem::remove(log);

    ::testing::internal::CaptureStderr();
    std::cerr << "heard again" << std::flush;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "heard again");
}

} // namespace
} // namespace wav::test
