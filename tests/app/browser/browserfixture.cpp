// SPDX-License-Identifier: Apache-2.0
#include "browserfixture.h"

#include "browser/recordingplayer.h"

#include "audiofile/formats.h"
#include "callstore/integrity.h"
#include "wav/wavwriter.h"

#include <QLabel>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <numbers>

// Fills a call store on disk and opens a CallBrowser over the same file, so that tests work the
// browser's widgets and read back what its list shows. Calls go in through add or addAll, and
// recorded writes sound files into the folder that also holds the store. openBrowser then stores
// the missing recording hashes, builds the browser and waits for its list. The accessors of the
// list, the player and the status line go through browser_, so they need openBrowser first and
// must not be used after closeBrowser.
BrowserFixture::BrowserFixture()
    : store_(std::make_unique<calls::CallStore>(storeFile(),
                                                calls::CallStore::OpenMode::CreateIfMissing))
{
}

BrowserFixture::~BrowserFixture() = default;

std::int64_t BrowserFixture::add(const calls::CallRecord &call, const std::string &site)
{
    return store_->add(site, call).id;
}

void BrowserFixture::addAll(const std::vector<calls::CallRecord> &calls, const std::string &site)
{
    store_->write([&] {
        for (const calls::CallRecord &call : calls)
            store_->add(site, call);
    });
}

calls::CallRecord BrowserFixture::recorded(calls::CallRecord call, const std::string &relative,
                                           int milliseconds)
{
    const std::filesystem::path file = recordings() / relative;
    std::filesystem::create_directories(file.parent_path());
    // In the format of the name's extension; a WAV in A-law, as a trunk
    // carries it.
    const audiofile::Format *format = audiofile::formatOfFile(file);
    std::error_code error;
    // An extension of no known format gives a null writer too, so it ends in the same exception as
    // a file that cannot be made.
    auto writer = format ? format->make(file, {.wavCoding = wav::format::ALaw}, error) : nullptr;
    if (!writer)
        throw std::runtime_error("cannot write " + file.string());
    // Samples per millisecond times the length: at a rate of 8000, 300 ms are 8 * 300 = 2400
    // samples.
    std::vector<std::int16_t> tone(
        static_cast<std::size_t>(wav::kSampleRate / 1000 * milliseconds));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] =
            static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 *
                                                      static_cast<double>(i) / wav::kSampleRate));
    writer->append(tone);
    writer->close();
    // The path kept is the relative one, and the call returned is not in the store yet: the test
    // still has to add it.
    call.recording = relative;
    return call;
}

CallBrowser &BrowserFixture::openBrowser()
{
    store_->write([] {});
    // Recordings written for the calls are closed now: their hashes go in.
    for (const auto &recording : store_->recordings(0, 1000)) {
        // A call may name a recording no test wrote; its hash then stays empty.
        if (recording.sha256.empty() && std::filesystem::exists(recordings() / recording.path))
            store_->setRecordingHash(recording.path,
                                     calls::sha256OfFile(recordings() / recording.path));
    }
    browser_ = std::make_unique<CallBrowser>(BrowserSetup{
        storeFile(), recordings(), stateFile(),
        [this](const std::filesystem::path &folder) { foldersOpened.push_back(folder); }});
    browser_->show();
    waitForList();
    return *browser_;
}

void BrowserFixture::closeBrowser()
{
    // The widget gets its close event before it is deleted; the next openBrowser builds a new one
    // over the same state file.
    browser_->close();
    browser_.reset();
}

void BrowserFixture::waitForList()
{
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser_->settled(); }, 20'000));
}

QTableView &BrowserFixture::list()
{
    return control<QTableView>("calls");
}

RecordingPlayer &BrowserFixture::player()
{
    return control<RecordingPlayer>("player");
}

QStringList BrowserFixture::column(CallColumn column)
{
    QStringList texts;
    // Only the rows loaded so far are read, which for a long list is fewer than the calls that
    // match.
    const QAbstractItemModel *model = list().model();
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, static_cast<int>(column)).data().toString();
    return texts;
}

QString BrowserFixture::status()
{
    return control<QLabel>("status").text();
}

calls::CallRecord callAt(const std::string &seizure, int port, std::string calling,
                         std::string dialled, int talkSeconds)
{
    calls::CallRecord call = calls::test::answeredCall(
        seizure, port, std::move(calling), std::move(dialled), calls::seconds(talkSeconds));
    call.port = port;
    // Thirty channels to a trunk, counted from 1: port 30 is channel 30, port 31 channel 1 and
    // port 37 channel 7.
    call.channel = (port - 1) % 30 + 1;
    return call;
}
