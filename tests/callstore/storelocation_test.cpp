// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "storefixture.h"

#include "callstore/storelocation.h"

#include <gtest/gtest.h>

#include <map>

namespace calls {
namespace {

// A machine laid out in a scratch folder: the program's folder, a home with
// its XDG folders, and the machine's settings folder. Each case puts
// settings files in some of them.
struct LocationCase
{
    std::string name;
    // Handed to storeLocation as a plain answer. The scratch folder itself stays writable in every
    // case, so the tests do not depend on permissions or on the user who runs them.
    bool programFolderWritable;
    // Settings file contents by where they are: "program", "config" (the
    // XDG config home), "home" (~/.config), "system".
    std::map<std::string, std::string> settings;
    // When false, XDG_CONFIG_HOME is missing from the environment, not empty, and the settings are
    // looked for under HOME.
    bool xdgConfigHome;
    // The same for XDG_DATA_HOME, whose default is .local/share under HOME.
    bool xdgDataHome;
    // Relative to the scratch folder.
    std::string store;
    // Follows the data folder even when the settings put the store elsewhere: a store named in
    // /srv/calls still has its recordings beside the program or in the data home.
    std::string recordings;
};

// Each case gets a new instance and so an empty scratch folder; settings files of one case cannot
// be found by the next.
class StoreLocationTest : public ::testing::TestWithParam<LocationCase>
{
protected:
    test::TempFolder folder_;
};

// Lays out the machine of the case, answers environment lookups from a map, and compares the two
// paths that storeLocation returns with the expected ones.
TEST_P(StoreLocationTest, FollowsTheWindowsSettingsThenItsDataFolder)
{
    const LocationCase &c = GetParam();
    const auto root = folder_.path();
    // The keys are the ones the cases use in their settings; at() below throws on a misspelt key,
    // so such a case fails and does not pass as a machine without settings.
    const std::map<std::string, std::filesystem::path> places = {
        {"program", root / "opt" / "e1logger"},
        {"config", root / "xdg-config" / "e1logger"},
        {"home", root / "home" / ".config" / "e1logger"},
        {"system", root / "etc" / "e1logger"}};
    for (const auto &[place, text] : c.settings)
        test::writeFile(places.at(place) / kSettingsFileName, text);
    // writeFile makes this folder only for cases with settings beside the program; the others need
    // it made here. It does no harm when the folder exists.
    std::filesystem::create_directories(places.at("program"));

    // HOME is set in every case, as both default folders are built from it.
    std::map<std::string, std::string> variables = {{"HOME", (root / "home").string()}};
    if (c.xdgConfigHome)
        variables["XDG_CONFIG_HOME"] = (root / "xdg-config").string();
    if (c.xdgDataHome)
        variables["XDG_DATA_HOME"] = (root / "xdg-data").string();
    // Stands in for the process environment, so the XDG variables of the user who runs the tests
    // have no effect. It holds the map by reference and must not outlive it.
    const Environment environment = [&](const std::string &name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        // A variable that is not in the map comes back as nullopt, which is different from one set
        // to empty text.
        return found == variables.end() ? std::nullopt : std::optional(found->second);
    };

    const StoreLocation location = storeLocation(places.at("program"), c.programFolderWritable,
                                                 environment, places.at("system"));
    // An absolute expected path is compared as it stands, and any other is put under the scratch
    // folder first, whose name changes from run to run.
    EXPECT_EQ(location.file, c.store.starts_with("/") ? c.store : (root / c.store).string());
    EXPECT_EQ(location.recordings, root / c.recordings);
}

// An absolute name, so the expected store is the same whichever folder the settings file was found
// in.
const std::string kNamed = "[store]\nfile=/srv/calls/Chamadas.db\n";

// The cases go from no settings at all, through a settings file in each of the four places, to
// several files at once. With files beside the program, in the config home and for the machine,
// /first.db wins; without the first, /second.db does. A file that has only a [window] section
// still ends the search: the machine's file names /srv/calls/Chamadas.db, yet the default in the
// data home is expected. A relative name, archive/calls.db, is taken from the data folder, and an
// empty one counts as no name.
INSTANTIATE_TEST_SUITE_P(
    Machines, StoreLocationTest,
    ::testing::Values(LocationCase{"BesideAWritableProgram",
                                   true,
                                   {},
                                   true,
                                   true,
                                   "opt/e1logger/Chamadas.db",
                                   "opt/e1logger"},
                      LocationCase{"InTheDataHome",
                                   false,
                                   {},
                                   true,
                                   true,
                                   "xdg-data/e1logger/Chamadas.db",
                                   "xdg-data/e1logger"},
                      LocationCase{"InTheDefaultDataHome",
                                   false,
                                   {},
                                   false,
                                   false,
                                   "home/.local/share/e1logger/Chamadas.db",
                                   "home/.local/share/e1logger"},
                      LocationCase{"NamedBesideTheProgram",
                                   true,
                                   {{"program", kNamed}},
                                   true,
                                   true,
                                   "/srv/calls/Chamadas.db",
                                   "opt/e1logger"},
                      LocationCase{"NamedInTheConfigHome",
                                   false,
                                   {{"config", kNamed}},
                                   true,
                                   true,
                                   "/srv/calls/Chamadas.db",
                                   "xdg-data/e1logger"},
                      LocationCase{"NamedInTheDefaultConfigHome",
                                   false,
                                   {{"home", kNamed}},
                                   false,
                                   true,
                                   "/srv/calls/Chamadas.db",
                                   "xdg-data/e1logger"},
                      LocationCase{"NamedForTheMachine",
                                   false,
                                   {{"system", kNamed}},
                                   true,
                                   false,
                                   "/srv/calls/Chamadas.db",
                                   "home/.local/share/e1logger"},
                      LocationCase{"TheProgramsSettingsComeFirst",
                                   true,
                                   {{"program", "[store]\nfile=/first.db\n"},
                                    {"config", "[store]\nfile=/second.db\n"},
                                    {"system", "[store]\nfile=/third.db\n"}},
                                   true,
                                   true,
                                   "/first.db",
                                   "opt/e1logger"},
                      LocationCase{"TheUsersBeforeTheMachines",
                                   false,
                                   {{"config", "[store]\nfile=/second.db\n"},
                                    {"system", "[store]\nfile=/third.db\n"}},
                                   true,
                                   true,
                                   "/second.db",
                                   "xdg-data/e1logger"},
                      LocationCase{"TheFirstSettingsFileDecidesEvenWithoutTheKey",
                                   false,
                                   {{"config", "[window]\nfont=10\n"}, {"system", kNamed}},
                                   true,
                                   true,
                                   "xdg-data/e1logger/Chamadas.db",
                                   "xdg-data/e1logger"},
                      LocationCase{"ARelativeNameIsInTheDataFolder",
                                   true,
                                   {{"program", "[store]\nfile=archive/calls.db\n"}},
                                   true,
                                   true,
                                   "opt/e1logger/archive/calls.db",
                                   "opt/e1logger"},
                      LocationCase{"AnEmptyNameIsTheDefault",
                                   true,
                                   {{"program", "[store]\nfile=\n"}},
                                   true,
                                   true,
                                   "opt/e1logger/Chamadas.db",
                                   "opt/e1logger"}),
    byName);

TEST(FolderWritable, TellsAWritableFolderFromAMissingOne)
{
    test::TempFolder folder;
    EXPECT_TRUE(folderWritable(folder.path()));
    // A folder that does not exist is reported as not writable, though its parent would allow
    // making it.
    EXPECT_FALSE(folderWritable(folder / "missing"));
    test::writeFile(folder / "file", "x");
    // A plain file can be written to but is no folder, so nothing could be created in it.
    EXPECT_FALSE(folderWritable(folder / "file"));
    // The one entry is the file written above. This shows that asking leaves nothing behind,
    // neither a trial file in the folder nor a newly made "missing".
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                            std::filesystem::directory_iterator()),
              1);
}

} // namespace
} // namespace calls
