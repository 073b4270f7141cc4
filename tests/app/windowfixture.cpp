// SPDX-License-Identifier: Apache-2.0
#include "windowfixture.h"

#include "modulestate.h"

#include <QCoreApplication>

#include <cstring>

// Runs the real window against a host whose control, DLL functions, clock and folders belong to
// the test. The constructor resets the module state and sets the clock before a test body runs;
// openWindow() then builds the host and hands it to the window. The host's functions read the
// fixture's members at each call, so a test may change the texts or the clock while the window is
// open.
WindowFixture::WindowFixture()
{
    resetModuleState();
    setClock(2024, 1, 31, 14, 23, 5);
}

WindowFixture::~WindowFixture()
{
    // The window goes first, while the clock, maps and folders that its host refers to still
    // exist.
    window_.reset();
}

Host WindowFixture::host()
{
    Host host;
    // Ownership passes to the window, while control_ keeps pointing at the control for scripting
    // and raising events. pending_ is then empty, so a second call would return null.
    host.createControl = [this] { return std::unique_ptr<ambaro::Dispatch>(std::move(pending_)); };
    const auto scripted = [this](int pseudoId, const std::map<int, std::string> &texts) {
        return [this, pseudoId, &texts](std::int32_t port, char *buffer) {
            // Journalled before the lookup, so that a call for an unlisted port, answered -1, is
            // recorded too.
            control_->journalDll(pseudoId, port);
            const auto found = texts.find(port);
            if (found == texts.end())
                return std::int32_t{-1};
            const std::size_t size = kDllTextBufferSize;
            // A text of kDllTextBufferSize bytes or more fills the buffer and gets no terminator;
            // a shorter one is ended with a NUL.
            const std::size_t length = std::min(found->second.size(), size);
            std::memcpy(buffer, found->second.data(), length);
            if (length < size)
                buffer[length] = '\0';
            return std::int32_t{0};
        };
    };
    host.dll.GetE1Number = scripted(FakeControl::kGetE1Number, e1Numbers);
    host.dll.GetCallerId = scripted(FakeControl::kGetCallerId, callerIds);
    host.now = [this] { return now_; };
    host.programFolder = folder_.path().toStdString();
    host.driveRoot = root_.path().toStdString();
    host.settingsFile = settingsFile;
    host.browserStateFile = folder() / "chamadas.conf";
    host.hostName = "Matriz";
    host.openDocument = [this](const std::filesystem::path &document) {
        documentsOpened.push_back(document.string());
    };
    host.endProgram = [this] { ++programEnds; };
    return host;
}

TForm1Cls &WindowFixture::openWindow()
{
    window_ = std::make_unique<TForm1Cls>(host());
    return *window_;
}

void WindowFixture::setClock(int year, int month, int day, int hour, int minute, int second)
{
    using namespace std::chrono;
    const sys_days date = std::chrono::year(year) / month / day;
    now_ = date + hours(hour) + minutes(minute) + seconds(second);
}

void WindowFixture::raise(int dispid, std::vector<ambaro::Variant> args)
{
    control_->raise(dispid, std::move(args));
    processEvents();
}

void WindowFixture::processEvents()
{
    QCoreApplication::processEvents();
}

std::filesystem::path WindowFixture::folder() const
{
    return folder_.path().toStdString();
}

std::filesystem::path WindowFixture::driveRoot() const
{
    return root_.path().toStdString();
}

std::vector<std::string> WindowFixture::statusLines() const
{
    return paneLines(*window_->memStatus);
}
std::vector<std::string> WindowFixture::incomingLines() const
{
    return paneLines(*window_->memEntrantes);
}
std::vector<std::string> WindowFixture::outgoingLines() const
{
    return paneLines(*window_->memSaintes);
}

std::string WindowFixture::timeText() const
{
    return longTimeText(localTime(now_));
}
