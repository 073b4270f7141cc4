// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "browser/callbrowser.h"
#include "browser/callcolumns.h"
#include "storefixture.h"

#include "callstore/callstore.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QTableView;
class RecordingPlayer;

// A call store in a folder of its own, filled by the test, and the browser
// opened over it as the window opens it.
class BrowserFixture : public ::testing::Test
{
protected:
    BrowserFixture();
    ~BrowserFixture() override;

    // Keeps a call of the site; its id.
    std::int64_t add(const calls::CallRecord &call, const std::string &site = "Matriz");
    // Keeps many calls in one transaction.
    void addAll(const std::vector<calls::CallRecord> &calls, const std::string &site);
    calls::CallStore &store() { return *store_; }
    // Writes a short recording (`milliseconds` of a tone) for the call at
    // `relative` in the recordings' folder, in the format its extension
    // names, and keeps its hash in the store.
    calls::CallRecord recorded(calls::CallRecord call, const std::string &relative,
                               int milliseconds = 300);

    CallBrowser &openBrowser();
    CallBrowser &browser() { return *browser_; }
    void closeBrowser();
    // Waits until the list has answered its last search.
    void waitForList();

    QTableView &list();
    RecordingPlayer &player();
    template <typename Widget> Widget &control(const char *name);
    // One column of the list, top to bottom.
    QStringList column(CallColumn column);
    // The list's status line.
    QString status();

    std::filesystem::path storeFile() const { return folder_ / "Chamadas.db"; }
    std::filesystem::path recordings() const { return folder_.path(); }
    std::filesystem::path stateFile() const { return folder_ / "chamadas.conf"; }
    std::vector<std::filesystem::path> foldersOpened;

private:
    calls::test::TempFolder folder_;
    std::unique_ptr<calls::CallStore> store_;
    std::unique_ptr<CallBrowser> browser_;
};

template <typename Widget> Widget &BrowserFixture::control(const char *name)
{
    auto *widget = browser_->findChild<Widget *>(QString::fromLatin1(name));
    if (!widget)
        throw std::logic_error(std::string("no control ") + name);
    return *widget;
}

// A call seized at `seizure` (UTC text) on `port`, answered and talked for
// `talkSeconds`, between two numbers.
calls::CallRecord callAt(const std::string &seizure, int port, std::string calling,
                         std::string dialled, int talkSeconds = 30);
