// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "fakecontrol.h"
#include "form1.h"
#include "modalboxes.h"
#include "panetext.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Builds the real window over a scripted control and DLL, a fixed clock and
// a program folder of its own.
class WindowFixture : public ::testing::Test
{
protected:
    WindowFixture();
    ~WindowFixture() override;

    // The control the window will create; script it before openWindow().
    FakeControl &control() { return *control_; }
    TForm1Cls &openWindow();
    TForm1Cls &window() { return *window_; }

    // Sets the clock to a local date and time (the tests run in UTC).
    void setClock(int year, int month, int day, int hour, int minute, int second);
    // What each DLL function writes for a port; a port not listed gets no write.
    std::map<int, std::string> e1Numbers;
    std::map<int, std::string> callerIds;
    // The window's settings file, when the test writes one.
    std::optional<std::filesystem::path> settingsFile;

    // Raises an event and lets the window handle it.
    void raise(int dispid, std::vector<ambaro::Variant> args);
    void processEvents();

    std::filesystem::path folder() const;
    std::filesystem::path driveRoot() const;
    std::vector<std::string> statusLines() const;
    std::vector<std::string> incomingLines() const;
    std::vector<std::string> outgoingLines() const;
    std::vector<std::string> documentsOpened;
    // How many times the window ended the program.
    int programEnds = 0;
    // The time text of every line written while the clock stands still.
    std::string timeText() const;

    ModalBoxes boxes;

private:
    Host host();

    QTemporaryDir folder_;
    QTemporaryDir root_;
    TimePoint now_;
    std::unique_ptr<FakeControl> pending_ = std::make_unique<FakeControl>();
    FakeControl *control_ = pending_.get();
    std::unique_ptr<TForm1Cls> window_;
};
