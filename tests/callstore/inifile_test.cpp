// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "inifile.h"

#include <gtest/gtest.h>

namespace calls::detail {
namespace {

// Runs iniValue over small INI texts, asking each for the key file in the section store. A case
// pairs a text with the value it must give, or with nullopt where no such key stands in that
// section.
struct IniCase
{
    std::string name;
    std::string text;
    std::optional<std::string> file;
};

class IniValueTest : public ::testing::TestWithParam<IniCase>
{
};

TEST_P(IniValueTest, ReadsStoreFile)
{
    EXPECT_EQ(iniValue(GetParam().text, "store", "file"), GetParam().file);
}

// In Escapes the text holds /data/\"x\"\\y.db between quotes and reads as /data/"x"\y.db. In
// LastOneCounts the section comes twice and the later /b.db wins. Comments shows that lines
// starting with ; or # give no value, even inside the right section.
INSTANTIATE_TEST_SUITE_P(
    Texts, IniValueTest,
    ::testing::Values(
        IniCase{"Plain", "[store]\nfile=/var/lib/e1logger/Chamadas.db\n",
                "/var/lib/e1logger/Chamadas.db"},
        IniCase{"Spaces", "  [ store ]  \n  file =  /data/c.db  \n", "/data/c.db"},
        IniCase{"WindowsLineEnds", "[store]\r\nfile=/data/c.db\r\n", "/data/c.db"},
        IniCase{"NoLineEnd", "[store]\nfile=/data/c.db", "/data/c.db"},
        IniCase{"Quoted", "[store]\nfile=\"/data/a, b.db\"\n", "/data/a, b.db"},
        IniCase{"Escapes", "[store]\nfile=\"/data/\\\"x\\\"\\\\y.db\"\n", "/data/\"x\"\\y.db"},
        IniCase{"AmongOthers",
                "[General]\nfile=/wrong.db\n[store]\nretention=30\nfile=/data/c.db\n[window]\n"
                "file=/also-wrong.db\n",
                "/data/c.db"},
        IniCase{"LastOneCounts", "[store]\nfile=/a.db\n[store]\nfile=/b.db\n", "/b.db"},
        IniCase{"Comments", "; [store]\n[store]\n# file=/a.db\n;file=/b.db\n", std::nullopt},
        IniCase{"OtherSectionOnly", "[General]\nfile=/a.db\n", std::nullopt},
        IniCase{"KeyNotSection", "store/file=/a.db\n", std::nullopt},
        IniCase{"Empty", "", std::nullopt}),
    byName);

} // namespace
} // namespace calls::detail
