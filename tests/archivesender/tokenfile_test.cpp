// SPDX-License-Identifier: Apache-2.0
#include "archivesender/tokenfile.h"

#include "storefixture.h"

#include <gtest/gtest.h>

namespace archivesender {
namespace {

using std::filesystem::perms;

// Writes a token file with chosen text and permissions and compares what readTokenFile makes of
// it: the token without its line end, or an UnsafeSecretFile whose message names the file and the
// reason.
class TokenFileTest : public ::testing::Test
{
protected:
    std::filesystem::path write(std::string_view text, perms permissions)
    {
        calls::test::writeFile(file_, text);
        // Replaces the whole mode rather than adding to it, so the bits the file was created with
        // do not count.
        std::filesystem::permissions(file_, permissions);
        return file_;
    }
    std::string refusal()
    {
        try {
            readTokenFile(file_);
        } catch (const UnsafeSecretFile &error) {
            return error.what();
        }
        // Stands for no exception, so a file wrongly accepted fails the comparison with the
        // expected message.
        return "taken";
    }

    calls::test::TempFolder folder_;
    std::filesystem::path file_ = folder_ / "token";
};

TEST_F(TokenFileTest, TheOwnersFileGivesItsLine)
{
    write("0f3a9c\n", perms::owner_read | perms::owner_write);
    EXPECT_EQ(readTokenFile(file_), "0f3a9c");
}

TEST_F(TokenFileTest, AFileOthersMayReadIsRefused)
{
    // Either bit alone is enough for a refusal; the text is a good token, so only the permissions
    // can be the cause.
    for (const perms others : {perms::group_read, perms::others_read}) {
        write("0f3a9c\n", perms::owner_read | others);
        EXPECT_EQ(refusal(), file_.string() +
                                 " may be read by others than its owner, and it holds the "
                                 "archive's token: make it readable by its owner only (chmod 600)");
    }
}

TEST_F(TokenFileTest, AFileWithoutOneTokenIsRefused)
{
    for (const char *text : {"", "\n", "two words\n"}) {
        write(text, perms::owner_read);
        EXPECT_EQ(refusal(), file_.string() + " does not hold a token (one line, no blanks)")
            << text;
    }
}

TEST_F(TokenFileTest, AFolderIsRefused)
{
    std::filesystem::create_directory(file_);
    EXPECT_EQ(refusal(), file_.string() + " is not a regular file");
}

} // namespace
} // namespace archivesender
