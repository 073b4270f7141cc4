// SPDX-License-Identifier: Apache-2.0
#include "callstore/storelocation.h"

#include "callstore/callstore.h"
#include "inifile.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace calls {

namespace {

// XDG base directories must be absolute; anything else is ignored.
std::optional<std::filesystem::path> absoluteVariable(const Environment &environment,
                                                      const std::string &name)
{
    const auto value = environment(name);
    if (!value || value->empty() || std::filesystem::path(*value).is_relative())
        return std::nullopt;
    return std::filesystem::path(*value);
}

// POSIX leaves open whether getgroups() lists the effective group, so that one is compared first.
bool userInGroup(gid_t group)
{
    if (group == ::getegid())
        return true;
    // A size of 0 asks for the number of groups and writes nothing.
    const int count = ::getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    // A failed getgroups() gives -1, so the loop does not run and the answer is false.
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    return false;
}

// The first class that matches decides alone, as in the kernel's own check: a folder of mode 0575
// refuses its owner, though its group may write.
bool modeGrantsWriting(const struct stat &status)
{
    if (status.st_uid == ::geteuid())
        return (status.st_mode & S_IWUSR) != 0;
    if (userInGroup(status.st_gid))
        return (status.st_mode & S_IWGRP) != 0;
    return (status.st_mode & S_IWOTH) != 0;
}

// A settings file is a few lines; anything longer is not one.
constexpr std::streamsize kLongestSettings = 1 << 20;

std::optional<std::string> storeSetting(const std::filesystem::path &settings)
{
    std::ifstream in(settings, std::ios::binary);
    // The buffer is made at full size and then cut to the bytes read, so a file that cannot be
    // read gives an empty text and no exception.
    std::string text(static_cast<std::size_t>(kLongestSettings), '\0');
    in.read(text.data(), kLongestSettings);
    text.resize(static_cast<std::size_t>(in.gcount()));
    auto value = detail::iniValue(text, "store", "file");
    // An empty name counts as no setting: joined to the data folder it would name the folder
    // itself.
    if (value && value->empty())
        return std::nullopt;
    return value;
}

} // namespace

// The value is copied because a later setenv() may overwrite what getenv() points to.
std::optional<std::string> processEnvironment(const std::string &name)
{
    if (const char *value = std::getenv(name.c_str()))
        return std::string(value);
    return std::nullopt;
}

// Picks a path and creates nothing. With an unwritable program folder, no XDG_DATA_HOME and
// HOME=/home/a the result is /home/a/.local/share/e1logger.
std::filesystem::path chooseDataFolder(const std::filesystem::path &programFolder,
                                       bool programFolderWritable, const Environment &environment)
{
    if (programFolderWritable)
        return programFolder;
    if (const auto dataHome = absoluteVariable(environment, "XDG_DATA_HOME"))
        return *dataHome / "e1logger";
    if (const auto home = absoluteVariable(environment, "HOME"))
        return *home / ".local" / "share" / "e1logger";
    return programFolder;
}

// The mode bits are asked before the probe because root can create files in a folder of mode 0555,
// which should still count as unwritable. The probe then finds what the bits cannot show, such as
// a read-only mount.
bool folderWritable(const std::filesystem::path &folder)
{
    struct stat status
    {
    };
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) ||
        !modeGrantsWriting(status))
        return false;
    // mkstemp() writes the final name over the X's, so it needs a buffer of its own. It never
    // opens an existing file.
    std::string probe = (folder / ".e1logger-XXXXXX").string();
    const int file = ::mkstemp(probe.data());
    if (file < 0)
        return false;
    ::close(file);
    ::unlink(probe.c_str());
    return true;
}

// For /opt/e1/bin the installed place is /opt/e1/share/doc/e1logger/Leiame.txt. With neither file
// there, the path beside the program is returned, so the result need not exist.
std::filesystem::path readmeFile(const std::filesystem::path &programFolder)
{
    auto beside = programFolder / "Leiame.txt";
    auto installed = programFolder.parent_path() / "share" / "doc" / "e1logger" / "Leiame.txt";
    std::error_code error;
    if (!std::filesystem::exists(beside, error) && std::filesystem::exists(installed, error))
        return installed;
    return beside;
}

// The layout is tested first, so an installed program gets false without a probe file being made
// in its folder.
bool dataBesideProgram(const std::filesystem::path &programFolder)
{
    return readmeFile(programFolder) == programFolder / "Leiame.txt" &&
           folderWritable(programFolder);
}

std::optional<std::filesystem::path> findSettingsFile(const std::filesystem::path &programFolder,
                                                      const Environment &environment,
                                                      const std::filesystem::path &systemFolder)
{
    // The first regular file wins and nothing is merged. HOME is consulted when XDG_CONFIG_HOME
    // gives no absolute path, not when its folder lacks the file.
    std::vector<std::filesystem::path> candidates{programFolder / kSettingsFileName};
    if (const auto configHome = absoluteVariable(environment, "XDG_CONFIG_HOME"))
        candidates.push_back(*configHome / "e1logger" / kSettingsFileName);
    else if (const auto home = absoluteVariable(environment, "HOME"))
        candidates.push_back(*home / ".config" / "e1logger" / kSettingsFileName);
    candidates.push_back(systemFolder / kSettingsFileName);
    for (const auto &candidate : candidates) {
        // With an error code, a folder that cannot be searched is passed over instead of ending
        // the search with an exception.
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate;
    }
    return std::nullopt;
}

StoreLocation storeLocation(const std::filesystem::path &programFolder, bool programFolderWritable,
                            const Environment &environment,
                            const std::filesystem::path &systemFolder)
{
    const auto dataFolder = chooseDataFolder(programFolder, programFolderWritable, environment);
    std::optional<std::string> named;
    if (const auto settings = findSettingsFile(programFolder, environment, systemFolder))
        named = storeSetting(*settings);
    // Joining keeps an absolute name as it is: "a.db" lands in the data folder, "/srv/a.db" does
    // not. The data folder returned is the same in both cases.
    return {named ? dataFolder / *named : dataFolder / kStoreFileName, dataFolder};
}

} // namespace calls
