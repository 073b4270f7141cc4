// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "filebytes.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// What may already have the name of a file a program is about to create,
// for the tests of every writer: it must be left as it was, and nothing
// written where a link leads.
namespace test {

enum class Taken { File, Folder, LinkToNothing, LinkToAFile };

inline std::string caseName(Taken taken)
{
    switch (taken) {
    case Taken::File:
        return "File";
    case Taken::Folder:
        return "Folder";
    case Taken::LinkToNothing:
        return "LinkToNothing";
    case Taken::LinkToAFile:
        return "LinkToAFile";
    }
    return "Unknown";
}

inline void PrintTo(Taken taken, std::ostream *out)
{
    *out << caseName(taken);
}

inline const std::vector<Taken> kTakenNames = {Taken::File, Taken::Folder, Taken::LinkToNothing,
                                               Taken::LinkToAFile};

// Gives the name to what the case says; links lead into the folder elsewhere.
inline void take(const std::filesystem::path &name, Taken taken,
                 const std::filesystem::path &elsewhere)
{
    switch (taken) {
    case Taken::File:
        std::ofstream(name) << "before";
        break;
    case Taken::Folder:
        std::filesystem::create_directory(name);
        break;
    case Taken::LinkToNothing:
        std::filesystem::create_symlink(elsewhere / "nothing", name);
        break;
    case Taken::LinkToAFile:
        std::ofstream(elsewhere / "kept") << "kept";
        std::filesystem::create_symlink(elsewhere / "kept", name);
        break;
    }
}

inline void expectUntouched(const std::filesystem::path &name, Taken taken,
                            const std::filesystem::path &elsewhere)
{
    switch (taken) {
    case Taken::File:
        EXPECT_EQ(fileBytes(name), "before") << name;
        break;
    case Taken::Folder:
        EXPECT_TRUE(std::filesystem::is_directory(name)) << name;
        break;
    case Taken::LinkToNothing:
        EXPECT_EQ(std::filesystem::read_symlink(name), elsewhere / "nothing") << name;
        EXPECT_FALSE(std::filesystem::exists(elsewhere / "nothing")) << "written through " << name;
        break;
    case Taken::LinkToAFile:
        EXPECT_EQ(std::filesystem::read_symlink(name), elsewhere / "kept") << name;
        EXPECT_EQ(fileBytes(elsewhere / "kept"), "kept") << "written through " << name;
        break;
    }
}

} // namespace test
