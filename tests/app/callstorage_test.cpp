// SPDX-License-Identifier: Apache-2.0
// The window keeps each call that ends in its store, with its recording's
// hash once the recording stops, and tells the settings it refuses.
#include "windowfixture.h"

#include "ambaro/dispids.h"
#include "callrecord/utctime.h"
#include "callstore/callstore.h"
#include "callstore/integrity.h"
#include "casenames.h"
#include "fakearchive.h"
#include "filebytes.h"
#include "loopbackport.h"
#include "storefixture.h"

#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <fstream>

#include <unistd.h>

namespace id = ambaro::dispid;

namespace {

constexpr int kSeizure = 0b0001;

// Polls the window's store, turning the event loop, until `condition`
// holds for the calls found, or 20 s pass.
bool storeShows(const std::filesystem::path &file,
                const std::function<bool(const std::vector<calls::StoredCall> &)> &condition)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20'000) {
        std::error_code missing;
        if (std::filesystem::exists(file, missing)) {
            try {
                const calls::CallStore store(file, calls::CallStore::OpenMode::ReadOnly);
                if (condition(store.search({})))
                    return true;
            } catch (const calls::StoreError &) {
                // Not made yet: the writer opens it on its own thread.
            }
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return false;
}

class StoredCalls : public WindowFixture
{
protected:
    void writeSettings(const std::string &text)
    {
        settingsFile = folder() / "e1logger.conf";
        std::ofstream(*settingsFile) << text;
    }
    std::filesystem::path store() const { return folder() / "Chamadas.db"; }
};

TEST_F(StoredCalls, AnEndedCallIsKeptWithItsRecordingsHash)
{
    openWindow();
    e1Numbers[5] = "4002";
    callerIds[5] = "1133224455";
    control().answer(id::GetCallDirection, std::int16_t{1});
    raise(id::OnR2Received, {std::int16_t{5}, std::int16_t{kSeizure}});
    raise(id::OnLoggerEvent, {std::int16_t{5}, std::int16_t{22}});
    const std::string recording = "14/GLogger05-20240131_142305.wav";
    std::ofstream(folder() / recording) << "RIFF and the call's sound";
    setClock(2024, 1, 31, 14, 24, 35);
    raise(id::OnLoggerEvent, {std::int16_t{5}, std::int16_t{23}});
    raise(id::OnRecordStop, {std::int16_t{5}, std::int16_t{0}});

    const std::string sha256 = calls::sha256OfFile(folder() / recording);
    ASSERT_TRUE(storeShows(store(), [&](const std::vector<calls::StoredCall> &found) {
        return found.size() == 1 && !found[0].recordingSha256.empty();
    }));
    const calls::StoredCall stored = calls::CallStore(store()).search({}).at(0);
    EXPECT_EQ(stored.site, "Matriz");
    EXPECT_EQ(stored.call.port, 5);
    EXPECT_EQ(stored.call.direction, calls::Direction::Incoming);
    EXPECT_EQ(stored.call.callingNumber, "1133224455");
    EXPECT_EQ(stored.call.dialledNumber, "4002");
    EXPECT_EQ(stored.call.recording, recording);
    EXPECT_EQ(stored.recordingSha256, sha256);
}

// A store of the version before the traffic figures builds them once as
// the window opens it, on the writer's thread: the status pane tells the
// build from its start to its end, and the first retention sweep waits for
// it rather than find a store of an older version.
TEST_F(StoredCalls, AnOlderStoreTellsTheBuildOfItsFiguresInTheStatusPane)
{
    writeSettings("[retention]\ndays=30\n");
    std::vector<std::pair<std::string, calls::CallRecord>> older;
    for (int i = 0; i < 300; ++i)
        older.emplace_back(
            i % 3 == 0 ? "Filial" : "Matriz",
            calls::test::answeredCall(calls::formatUtc(calls::test::at("2024-01-30T08:00:00.000Z") +
                                                       calls::seconds(60 * i)),
                                      1 + i % 30, "1133224455", "4002"));
    calls::test::makeOlderStore(store(), calls::test::kVersionBeforeTraffic, older);
    openWindow();
    const std::string built = cp("<14:23:05>Banco de chamadas " + store().string() +
                                 ": estatísticas de tráfego construídas a partir de 300 chamadas");
    const auto storeLines = [&] {
        std::vector<std::string> lines;
        for (const std::string &line : statusLines())
            if (line.starts_with(cp("<14:23:05>Banco de chamadas")))
                lines.push_back(line);
        return lines;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !storeLines().empty() && storeLines().back() == built; }, 20000))
        << (storeLines().empty() ? "" : storeLines().back());
    const std::vector<std::string> told = {
        cp("<14:23:05>Banco de chamadas " + store().string() +
           ": construindo as estatísticas de tráfego a partir das chamadas: 0 de 300"),
        built};
    EXPECT_EQ(storeLines(), told);
    EXPECT_EQ(
        calls::CallStore(store(), calls::CallStore::OpenMode::ReadOnly).trafficTrunks().size(), 2u);
    const std::string swept = cp("<14:23:05>Retenção: 0 gravações removidas, 0 bytes");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto lines = statusLines();
            return std::find(lines.begin(), lines.end(), swept) != lines.end();
        },
        20000));
    const auto lines = statusLines();
    EXPECT_LT(std::find(lines.begin(), lines.end(), built),
              std::find(lines.begin(), lines.end(), swept));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string &line) {
                                return line.find(cp("Retenção")) != std::string::npos;
                            }),
              1);
}

TEST_F(StoredCalls, TheSettingsNameTheSiteAndTheStore)
{
    writeSettings("site=Filial Norte\n[store]\nfile=calls/Norte.db\n");
    std::filesystem::create_directories(folder() / "calls");
    openWindow();
    raise(id::OnR2Received, {std::int16_t{3}, std::int16_t{kSeizure}});
    raise(id::OnR2Received, {std::int16_t{3}, std::int16_t{0b1001}});
    raise(id::OnR2Received, {std::int16_t{33}, std::int16_t{0b1001}});
    ASSERT_TRUE(storeShows(folder() / "calls" / "Norte.db",
                           [](const std::vector<calls::StoredCall> &found) {
                               return found.size() == 1 && found[0].site == "Filial Norte";
                           }));
}

// The example the README shows, docs/examples/e1logger.conf, as it is
// shipped: every value taken, the archive left off.
TEST_F(StoredCalls, TheExampleSettingsAreTakenWithoutAProblem)
{
    settingsFile = folder() / "e1logger.conf";
    std::ofstream(*settingsFile, std::ios::binary)
        << fileBytes(std::filesystem::path(EXAMPLES_FOLDER) / "e1logger.conf");
    openWindow();
    raise(id::OnR2Received, {std::int16_t{3}, std::int16_t{kSeizure}});
    raise(id::OnR2Received, {std::int16_t{3}, std::int16_t{0b1001}});
    raise(id::OnR2Received, {std::int16_t{33}, std::int16_t{0b1001}});
    ASSERT_TRUE(storeShows(store(), [](const std::vector<calls::StoredCall> &found) {
        return found.size() == 1 && found[0].site == "Matriz";
    }));
    // Retention is on: its first sweep reports.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto lines = statusLines();
            return std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
                return line.find(cp("Retenção: 0 gravações removidas")) != std::string::npos;
            });
        },
        20000));
    for (const std::string &line : statusLines()) {
        EXPECT_EQ(line.find(cp("Configuração")), std::string::npos) << line;
        EXPECT_EQ(line.find(cp("Arquivo central")), std::string::npos) << line;
    }
}

struct BadSetting
{
    std::string name;
    std::string file;
    std::string line;
};

void PrintTo(const BadSetting &setting, std::ostream *out)
{
    *out << setting.name;
}

class BadSettings : public StoredCalls, public ::testing::WithParamInterface<BadSetting>
{
};

TEST_P(BadSettings, AreToldWithTheirFileKeyAndValueAndTheDefaultIsKept)
{
    writeSettings(GetParam().file);
    openWindow();
    const std::string file = settingsFile->string();
    EXPECT_EQ(statusLines().back(),
              cp("<14:23:05>Configuração " + file + ": valor inválido em " + GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(
    Values, BadSettings,
    ::testing::Values(
        BadSetting{"DaysNotANumber", "[retention]\ndays=ten\n",
                   "retention/days = \"ten\" (esperado um número inteiro de dias, 1 ou mais); "
                   "usado o padrão: manter todas as gravações"},
        BadSetting{"NoDays", "[retention]\ndays=0\n",
                   "retention/days = \"0\" (esperado um número inteiro de dias, 1 ou mais); "
                   "usado o padrão: manter todas as gravações"},
        BadSetting{"GigabytesWithAComma", "[retention]\ngigabytes=1,5\n",
                   "retention/gigabytes = \"1, 5\" (esperado um número de gigabytes maior que "
                   "0); usado o padrão: manter todas as gravações"},
        BadSetting{"UnknownRecordingFormat", "[recording]\nformat=mp3\n",
                   "recording/format = \"mp3\" (esperado wav, flac ou opus); usado o padrão: "
                   "wav"},
        BadSetting{"BitrateOfWav", "[recording]\nbitrate=16\n",
                   "recording/bitrate = \"16\" (esperado com format=opus, um número de kb/s de "
                   "6 a 64 (padrão 16)); usado o padrão: a taxa do formato"},
        BadSetting{"OpusBitrateTooHigh", "[recording]\nformat=opus\nbitrate=96\n",
                   "recording/bitrate = \"96\" (esperado com format=opus, um número de kb/s de "
                   "6 a 64 (padrão 16)); usado o padrão: a taxa do formato"},
        BadSetting{"EmptySite", "site=\n",
                   "site = \"\" (esperado um nome); usado o padrão: o nome da máquina"},
        BadSetting{"ArchiveOverPlainHttp", "[archive]\nurl=http://archive.example\ntoken=ab12\n",
                   "archive/url = \"http://archive.example\" (esperado uma URL https:// "
                   "(http:// só para esta máquina)); usado o padrão: não enviar ao arquivo "
                   "central"},
        BadSetting{"ArchiveWithoutToken", "[archive]\nurl=https://archive.example\n",
                   "archive/token = \"\" (esperado o token do site, com archive/url); usado o "
                   "padrão: não enviar ao arquivo central"}),
    byName);

// [recording] chooses the format the library records in, by the name the
// window gives it, and an Opus recording's bitrate, RecordFile's third text.
TEST_F(StoredCalls, TheSettingsChooseTheRecordingsFormatAndBitrate)
{
    writeSettings("[recording]\nformat=opus\nbitrate=24\n");
    openWindow();
    control().clearJournal();
    raise(id::OnLoggerEvent, {std::int16_t{5}, std::int16_t{22}});
    const std::string file = (folder() / "14/GLogger05-20240131_142305.opus").string();
    EXPECT_EQ(control().journal(id::RecordFile),
              std::vector<std::string>{"RecordFile(5,\"" + file + "\",\"24\")"});
    for (const std::string &line : statusLines())
        EXPECT_EQ(line.find(cp("Configuração")), std::string::npos) << line;
}

// A call of the window's ports, from 1133224455 to 4002 on port 5, from
// its line ready to its end: whether the window gave it RecordFile.
class ListedCalls : public StoredCalls
{
protected:
    void writeList(const std::string &name, const std::string &text)
    {
        std::ofstream(folder() / name) << text;
    }
    bool callRecorded()
    {
        openWindow();
        control().clearJournal();
        e1Numbers[5] = "4002";
        callerIds[5] = "1133224455";
        control().answer(id::GetCallDirection, std::int16_t{1});
        raise(id::OnR2Received, {std::int16_t{5}, std::int16_t{kSeizure}});
        raise(id::OnLoggerEvent, {std::int16_t{5}, std::int16_t{22}});
        const bool recorded = !control().journal(id::RecordFile).empty();
        setClock(2024, 1, 31, 14, 24, 35);
        raise(id::OnLoggerEvent, {std::int16_t{5}, std::int16_t{23}});
        if (recorded)
            raise(id::OnRecordStop, {std::int16_t{5}, std::int16_t{0}});
        EXPECT_TRUE(storeShows(store(), [](const std::vector<calls::StoredCall> &found) {
            return found.size() == 1;
        }));
        return recorded;
    }
    // The stored call's recording, and why it has none.
    std::string storedRecording() const
    {
        const auto found = calls::CallStore(store()).search({});
        return found.empty() ? "no call" : found[0].call.recording;
    }
    std::string whyNotRecorded() const { return calls::test::recordingFailureOf(store(), "4002"); }
};

struct ListCase
{
    const char *name;
    // The [recording] group and its lists' files.
    std::string settings;
    std::vector<std::pair<std::string, std::string>> lists;
    bool recorded;
    // Why not, before the list's path.
    std::string why;
    std::string list;
};

void PrintTo(const ListCase &c, std::ostream *out)
{
    *out << c.name;
}

class RecordingLists : public ListedCalls, public ::testing::WithParamInterface<ListCase>
{
};

// e1logger.conf's [recording] lists: a call whose calling or dialled
// number is on never= is stored without a recording and with why, and with
// only= only those of its numbers are recorded; never= wins.
TEST_P(RecordingLists, SayWhichCallsAreRecorded)
{
    writeSettings(GetParam().settings);
    for (const auto &[name, text] : GetParam().lists)
        writeList(name, text);
    EXPECT_EQ(callRecorded(), GetParam().recorded);
    if (GetParam().recorded) {
        EXPECT_EQ(storedRecording(), "14/GLogger05-20240131_142305.wav");
        EXPECT_EQ(whyNotRecorded(), "");
    } else {
        EXPECT_EQ(storedRecording(), "");
        EXPECT_EQ(whyNotRecorded(), GetParam().why + (folder() / GetParam().list).string());
    }
    for (const std::string &line : statusLines())
        EXPECT_EQ(line.find(cp("Configuração")), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Lists, RecordingLists,
    ::testing::Values(ListCase{"NeverHasTheDialledNumber",
                               "[recording]\nnever=never.txt\n",
                               {{"never.txt",
                                 "# pediram para não ser gravados\n8133445566\n4002\n"}},
                               false,
                               "not recorded: 4002 is on the no-record list ",
                               "never.txt"},
                      ListCase{"NeverHasAPrefixOfTheCaller",
                               "[recording]\nnever=never.txt\n",
                               {{"never.txt", "11332*\n"}},
                               false,
                               "not recorded: 1133224455 is on the no-record list ",
                               "never.txt"},
                      ListCase{"NeverHasNeither",
                               "[recording]\nnever=never.txt\n",
                               {{"never.txt", "4003\n1134*\n"}},
                               true,
                               "",
                               ""},
                      ListCase{"OnlyHasTheDialledNumber",
                               "[recording]\nonly=only.txt\n",
                               {{"only.txt", "4002\n"}},
                               true,
                               "",
                               ""},
                      ListCase{"OnlyHasNeither",
                               "[recording]\nonly=only.txt\n",
                               {{"only.txt", "4003\n8133*\n"}},
                               false,
                               "not recorded: neither number is on the record-only list ",
                               "only.txt"},
                      ListCase{"NeverWinsOverOnly",
                               "[recording]\nnever=never.txt\nonly=only.txt\n",
                               {{"never.txt", "4002\n"}, {"only.txt", "4002\n"}},
                               false,
                               "not recorded: 4002 is on the no-record list ",
                               "never.txt"}),
    byName);

struct UnusableListCase
{
    const char *name;
    // The list's text; none: the file is not there.
    std::optional<std::string> text;
    // The list's fault, which names its file.
    std::function<std::string(const std::string &file)> fault;
};

void PrintTo(const UnusableListCase &c, std::ostream *out)
{
    *out << c.name;
}

class UnusableLists : public ListedCalls, public ::testing::WithParamInterface<UnusableListCase>
{
};

// A list that cannot be used is told in the status pane, and no call is
// recorded, not even one the other list would record: each is stored
// saying why.
TEST_P(UnusableLists, AreToldAndNothingIsRecorded)
{
    writeSettings("[recording]\nnever=never.txt\nonly=only.txt\n");
    writeList("only.txt", "4002\n");
    if (GetParam().text)
        writeList("never.txt", *GetParam().text);
    EXPECT_FALSE(callRecorded());
    EXPECT_EQ(storedRecording(), "");
    EXPECT_EQ(whyNotRecorded(), "not recorded: a list of the settings' [recording] cannot be used");
    const std::string list = (folder() / "never.txt").string();
    const auto lines = statusLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         cp("<14:23:05>Configuração " + settingsFile->string() +
                            ": recording/never: " + GetParam().fault(list) +
                            "; nenhuma chamada é gravada até que a lista possa ser usada")),
              1)
        << (lines.empty() ? "" : lines.front());
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UnusableLists,
    ::testing::Values(UnusableListCase{"Missing", std::nullopt,
                                       [](const std::string &file) {
                                           return "the number list " + file + " is not a file";
                                       }},
                      UnusableListCase{
                          "ALineThatIsNoNumber", "4002\n40-02\n",
                          [](const std::string &file) {
                              return file +
                                     ":2: a number (digits, the R2 signs B to F), or a prefix "
                                     "ending in *, not 40-02";
                          }}),
    byName);

TEST_F(StoredCalls, ATokenInSettingsOthersMayReadIsNotUsed)
{
    writeSettings("[archive]\nurl=https://archive.example\ntoken=ab12\n");
    std::filesystem::permissions(*settingsFile, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write |
                                                    std::filesystem::perms::others_read);
    openWindow();
    EXPECT_EQ(statusLines().back(),
              cp("<14:23:05>Configuração " + settingsFile->string() +
                 ": archive/token pode ser lido por outros usuários além do dono; envio ao "
                 "arquivo central desativado (deixe o arquivo legível só pelo dono: chmod 600)"));
}

// An archive that cannot be reached: the status pane says so, and the
// call waits in the store.
TEST_F(StoredCalls, SendingThatStopsIsToldAndTheCallWaits)
{
    const std::string url = "http://127.0.0.1:" + std::to_string(freeLoopbackPort());
    writeSettings("[archive]\nurl=" + url + "\ntoken=ab12\n");
    std::filesystem::permissions(*settingsFile, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
    openWindow();
    raise(id::OnR2Received, {std::int16_t{3}, std::int16_t{kSeizure}});
    raise(id::OnR2Received, {std::int16_t{3}, std::int16_t{0b1001}});
    const std::string stopped =
        cp("Arquivo central: envio interrompido (o arquivo em " + url + " não responde: ");
    const auto stoppedLines = [&] {
        const auto lines = statusLines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::string &line) {
            return line.find(stopped) != std::string::npos;
        });
    };
    QElapsedTimer waited;
    waited.start();
    while (stoppedLines() == 0 && waited.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(stoppedLines(), 1) << (statusLines().empty() ? "" : statusLines().back());
    EXPECT_EQ(calls::CallStore(store()).unsentCount(), 1);
}

// The archive answers an upload before reading it and hangs up: the window
// lives on, the status pane tells the outage and its end, and the
// recording goes.
TEST_F(StoredCalls, AnUploadTheArchiveHangsUpOnIsAnOutageAndGoesLater)
{
    FakeArchive archive;
    archive.hangUpOnUploads(1);
    // Far more than a connection's buffers hold: the upload is being
    // written when the archive hangs up.
    constexpr std::size_t kRecordingBytes = 16 * 1024 * 1024;
    const std::int64_t id =
        calls::test::addRecordedCall(store(), folder(), "2024-01-31T10:00:00Z",
                                     "10/GLogger01-20240131_100000.wav", kRecordingBytes, true);
    writeSettings("[archive]\nurl=" + archive.url() + "\ntoken=ab12\n");
    std::filesystem::permissions(*settingsFile, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
    openWindow();
    const std::string stopped =
        cp("Arquivo central: envio interrompido (o arquivo em " + archive.url() +
           " não responde: it closed the connection while the recording "
           "was sent); as chamadas aguardam no banco e seguem quando ele "
           "responder");
    const std::string resumed = cp("Arquivo central: envio retomado");
    const auto told = [&](const std::string &text) {
        const auto lines = statusLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string &line) { return line.ends_with(text); });
    };
    QElapsedTimer waited;
    waited.start();
    while (told(resumed) == 0 && waited.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(told(stopped), 1) << (statusLines().empty() ? "" : statusLines().back());
    EXPECT_EQ(told(resumed), 1);
    ASSERT_TRUE(archive.recordings().contains(id));
    EXPECT_EQ(archive.recordings().at(id), kRecordingBytes);
}

// The archive orders a number's calls deleted: the window's sender deletes
// them and their recordings from its store, confirms with them, and the
// status pane says so once, without the number.
TEST_F(StoredCalls, ADeletionTheArchiveOrdersIsCarriedOutAndTold)
{
    FakeArchive archive;
    const std::string recording = "10/GLogger01-20240131_100000.wav";
    const std::int64_t id = calls::test::addRecordedCall(store(), folder(), "2024-01-31T10:00:00Z",
                                                         recording, 100, true);
    const std::string sha256 = calls::sha256OfFile(folder() / recording);
    const std::int64_t kept =
        calls::CallStore(store())
            .add("Matriz", calls::test::answeredCall("2024-01-31T11:00:00Z", 2, "1133334444", "31"))
            .id;
    archive.orderDeletion(7, "2000");
    writeSettings("[archive]\nurl=" + archive.url() + "\ntoken=ab12\n");
    std::filesystem::permissions(*settingsFile, std::filesystem::perms::owner_read |
                                                    std::filesystem::perms::owner_write);
    openWindow();
    const std::string done =
        cp("Arquivo central: pedido de exclusão 7: 1 chamadas excluídas deste local");
    const auto told = [&] {
        const auto lines = statusLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string &line) { return line.ends_with(done); });
    };
    QElapsedTimer waited;
    waited.start();
    while (told() == 0 && waited.elapsed() < 20'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(told(), 1) << (statusLines().empty() ? "" : statusLines().back());
    ASSERT_TRUE(archive.confirmations().contains(7));
    EXPECT_EQ(archive.confirmations().at(7),
              (std::vector<FakeArchive::ConfirmedCall>{{id, "2024-01-31T10:00:00.000Z", sha256}}));
    EXPECT_FALSE(std::filesystem::exists(folder() / recording));
    const auto left = calls::CallStore(store()).search({});
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, kept);
}

} // namespace
