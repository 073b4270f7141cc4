// SPDX-License-Identifier: Apache-2.0
// The no-record and record-only lists: numbers whole or by their prefix,
// either number of a call, and a list that cannot be used refused with
// its line.
#include "callrecord/recordinglists.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

namespace {

class RecordingListsTest : public ::testing::Test
{
protected:
    void TearDown() override { std::filesystem::remove(file_); }
    calls::NumberList list(const std::string &text)
    {
        std::ofstream(file_) << text;
        return calls::NumberList::read(file_);
    }
    static calls::CallRecord call(const std::string &calling, const std::string &dialled)
    {
        calls::CallRecord record;
        record.callingNumber = calling;
        record.dialledNumber = dialled;
        return record;
    }
    const std::filesystem::path file_ =
        std::filesystem::temp_directory_path() / ("numbers-" + std::to_string(::getpid()) + ".txt");
};

TEST_F(RecordingListsTest, TakesWholeNumbersAndPrefixes)
{
    const calls::NumberList numbers = list("# the legal department\n8133445566\n\n  0800*  \r\n");
    EXPECT_TRUE(numbers.has("8133445566"));
    EXPECT_FALSE(numbers.has("81334455661"));
    EXPECT_FALSE(numbers.has("813344556"));
    EXPECT_TRUE(numbers.has("0800"));
    EXPECT_TRUE(numbers.has("08007654321"));
    EXPECT_FALSE(numbers.has("0880"));
    EXPECT_FALSE(numbers.has(""));
}

TEST_F(RecordingListsTest, NeverTakesEitherNumberAndOnlyNeedsOne)
{
    calls::RecordingLists lists;
    lists.never = list("8133445566\n");
    EXPECT_EQ(lists.whyNotRecorded(call("8133445566", "2000")),
              "not recorded: 8133445566 is on the no-record list " + file_.string());
    EXPECT_EQ(lists.whyNotRecorded(call("1140041234", "8133445566")),
              "not recorded: 8133445566 is on the no-record list " + file_.string());
    EXPECT_EQ(lists.whyNotRecorded(call("1140041234", "2000")), "");
    lists.only = list("2*\n");
    lists.never.reset();
    EXPECT_EQ(lists.whyNotRecorded(call("1140041234", "2000")), "");
    EXPECT_EQ(lists.whyNotRecorded(call("2111", "31")), "");
    EXPECT_EQ(lists.whyNotRecorded(call("1140041234", "31")),
              "not recorded: neither number is on the record-only list " + file_.string());
}

TEST_F(RecordingListsTest, ALineThatIsNoNumberIsRefusedWithItsPlace)
{
    try {
        list("8133445566\n81 3344-5566\n");
        ADD_FAILURE() << "a list with a line that is no number was taken";
    } catch (const calls::NumberListError &error) {
        EXPECT_EQ(std::string(error.what()),
                  file_.string() + ":2: a number (digits, the R2 signs B to F), or a prefix "
                                   "ending in *, not 81 3344-5566");
    }
    EXPECT_THROW(calls::NumberList::read("/nonexistent/list.txt"), calls::NumberListError);
}

} // namespace
