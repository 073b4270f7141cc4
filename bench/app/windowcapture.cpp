// SPDX-License-Identifier: Apache-2.0
// Measures the whole program on capture boards at full load: the window,
// offscreen, over the real board library whose six boards replay an
// e1-tracer capture (e1_fullload_capture writes one: 30 channels busy) at
// speed 50. "Inicia Ambaro" and "Ativa Logger" are clicked as a user would,
// with "Com Gravação" ticked, so the window writes every line and records
// every answered call. Reports how far behind its capture time the window
// has handled each logger status, how long each event waited between the
// library and the window, the process's CPU time over the wall time, per
// board, and whether each recording holds its call: empty files, and WAV
// lengths against the call's span from line ready to line off. Replays
// twice in one run: first without "Troncos", then with it open.
//
// Usage: window_capturereplay CAPTURE.e1cap [speed, default 50] [boards, default 6]
#include "form1.h"
#include "handlinglag.h"
#include "processcpu.h"
#include "recordingcheck.h"
#include "replayrun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace {

// One replay of the capture on every board by a window of its own, with
// "Troncos" open or not; what it measured, or nothing when it did not end.
bool replay(const bench::ReplayRun &run, bool trunksOpen)
{
    bench::StatusClock statusClock(run.times, run.speed);

    QTemporaryDir temporary;
    const std::filesystem::path folder = temporary.path().toStdString();
    run.configure(folder);

    bench::HandlingLag handlingLag;
    Host host = Host::system();
    host.programFolder = folder;
    host.createControl = [&handlingLag, system = host.createControl] {
        return std::make_unique<bench::TimedDispatch>(system(), handlingLag);
    };
    host.openDocument = [](const std::filesystem::path &) {};
    TForm1Cls window(std::move(host));
    window.show();
    window.CheckBox1->setChecked(true);
    if (trunksOpen)
        QTest::mouseClick(window.btnTroncos, Qt::LeftButton);

    QElapsedTimer clock;
    int signalsLost = 0;
    bench::RecordingCheck recordings;
    // Connected after the window's own handlers, so each runs once the
    // window has handled the event.
    QObject::connect(window.tlx, &Tambaro::OnLoggerEvent, [&](QObject *, short port, short status) {
        const double arrived = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (const auto captureSeconds = statusClock.arrived(port, status, arrived))
            recordings.status(port, status, *captureSeconds);
    });
    QObject::connect(window.tlx, &Tambaro::OnRecordStop,
                     [&](QObject *, short, short stopStatus) { recordings.stopped(stopStatus); });
    QObject::connect(window.tlx, &Tambaro::OnErrorDetected,
                     [&](QObject *, short, short code) { recordings.error(code); });
    QObject::connect(window.tlx, &Tambaro::OnE1Alarm,
                     [&](QObject *, short, short, short code, short on) {
                         signalsLost += code == 16 && on == 1 ? 1 : 0;
                     });

    const double cpuBefore = bench::processCpuSeconds();
    clock.start();
    QTest::mouseClick(window.btnInicia, Qt::LeftButton);
    QTest::mouseClick(window.btnLoggerOn, Qt::LeftButton);
    const double due = run.times.seconds() / run.speed;
    const bool ended = QTest::qWaitFor([&] { return signalsLost == run.boards; },
                                       static_cast<int>((3 * due + 30) * 1000));
    const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    QTest::mouseClick(window.btnLoggerOff, Qt::LeftButton);
    QTest::mouseClick(window.btnFinaliza, Qt::LeftButton);
    if (!ended) {
        std::cerr << "the replay did not end within " << 3 * due + 30 << " s\n";
        return false;
    }

    std::cout << (trunksOpen ? "With \"Troncos\" open" : "Without \"Troncos\"") << ":\n"
              << "replayed in " << wall << " s wall (" << due << " s due), " << cpu << " s CPU\n"
              << "logger statuses handled by the window: " << statusClock.count()
              << ", behind their capture time: " << statusClock.summary() << "\n"
              << "events handled by the window: " << handlingLag.count()
              << ", from raised to handled: " << handlingLag.summary() << "\n"
              << recordings.report(folder) << "cost: " << 100.0 * cpu / wall << " % of one core, "
              << 100.0 * cpu / wall / run.boards << " % per board\n\n";
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    const auto run = bench::ReplayRun::parse(argc, argv);
    if (!run)
        return 2;
    std::cout << "boards: " << run->boards << ", speed: " << run->speed
              << ", capture: " << run->times.seconds() << " s each\n\n";
    // The same replay without "Troncos", then with it open, in one run.
    return replay(*run, false) && replay(*run, true) ? 0 : 1;
}
