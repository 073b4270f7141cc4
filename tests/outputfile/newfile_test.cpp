// SPDX-License-Identifier: Apache-2.0
#include "outputfile/newfile.h"

#include "casenames.h"
#include "filebytes.h"
#include "takennames.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <unistd.h>

namespace outputfile {
namespace {

using ::test::Taken;

// Checks that a new file is made only where nothing has its name, both as a descriptor and as a
// stream that starts with a given head. Each test works in a folder of its own process under the
// temporary directory, removed afterwards. The parameterised tests first take the name in one of
// several ways, then expect both functions to refuse with EEXIST and whatever has the name to be
// unchanged.
class NewFileTest : public ::testing::Test
{
protected:
    // Makes folder_ too, as the parent of elsewhere_.
    NewFileTest() { std::filesystem::create_directories(elsewhere_); }
    ~NewFileTest() override { std::filesystem::remove_all(folder_); }

    // Must stay declared before the two paths below, which are built from it.
    std::filesystem::path folder_ =
        std::filesystem::temp_directory_path() / ("newfile-" + std::to_string(::getpid()));
    std::filesystem::path elsewhere_ = folder_ / "elsewhere";
    std::filesystem::path name_ = folder_ / "new.wav";
};

TEST_F(NewFileTest, IsCreatedWhereNothingHasTheName)
{
    const int descriptor = createNew(name_);
    ASSERT_GE(descriptor, 0);
    EXPECT_EQ(::write(descriptor, "new", 3), 3);
    ::close(descriptor);
    EXPECT_EQ(fileBytes(name_), "new");
}

TEST_F(NewFileTest, AsAStreamHasItsNameOnlyWithItsHead)
{
    const std::string head = "RIFF";
    std::FILE *stream =
        createNewStream(name_, {reinterpret_cast<const unsigned char *>(head.data()), head.size()});
    ASSERT_NE(stream, nullptr);
    // Read while the stream is still open and before anything is written to it, so the head is
    // already in the file and not just in the stream's buffer.
    EXPECT_EQ(fileBytes(name_), "RIFF");
    EXPECT_GE(std::fputs("data", stream), 0);
    EXPECT_EQ(std::fclose(stream), 0);
    EXPECT_EQ(fileBytes(name_), "RIFFdata");
    // No unnamed file or other name is left in the folder.
    int entries = 0;
    for ([[maybe_unused]] const auto &entry : std::filesystem::directory_iterator(folder_))
        ++entries;
    EXPECT_EQ(entries, 2); // the file and the folder "elsewhere"
}

class NewFileOverATakenNameTest : public NewFileTest, public ::testing::WithParamInterface<Taken>
{
};

TEST_P(NewFileOverATakenNameTest, IsRefusedAndWhatHasTheNameIsKept)
{
    ::test::take(name_, GetParam(), elsewhere_);
    // Cleared so that an EEXIST left by taking the name cannot pass for createNew's.
    errno = 0;
    EXPECT_EQ(createNew(name_), -1);
    EXPECT_EQ(errno, EEXIST);
    const unsigned char head[] = {'h', 'e', 'a', 'd'};
    EXPECT_EQ(createNewStream(name_, head), nullptr);
    EXPECT_EQ(errno, EEXIST);
    ::test::expectUntouched(name_, GetParam(), elsewhere_);
}

INSTANTIATE_TEST_SUITE_P(Names, NewFileOverATakenNameTest, ::testing::ValuesIn(::test::kTakenNames),
                         byCaseName);

} // namespace
} // namespace outputfile
