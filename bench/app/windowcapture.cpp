// Measures the whole program on capture boards at full load: the window,
// offscreen, over the real board library whose six boards replay an
// e1-tracer capture (e1_fullload_capture writes one: 30 channels busy) at
// speed 50. "Inicia Ambaro" and "Ativa Logger" are clicked as a user would,
// with "Com Gravação" ticked, so the window writes every line and records
// every answered call. Reports how far behind its capture time the window
// has handled each logger status, and the process's CPU time over the wall
// time, per board.
//
// Usage: window_capturereplay CAPTURE.e1cap [speed, default 50] [boards, default 6]
#include "capturetimes.h"
#include "form1.h"
#include "processcpu.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

std::uintmax_t wavBytes(const std::filesystem::path &folder)
{
    std::uintmax_t bytes = 0;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder))
        bytes += entry.path().extension() == ".wav" ? entry.file_size() : 0;
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (argc < 2) {
        std::cerr << "usage: window_capturereplay CAPTURE.e1cap [speed=50] [boards=6]\n";
        return 2;
    }
    const std::filesystem::path capture = std::filesystem::absolute(argv[1]);
    const double speed = argc > 2 ? std::atof(argv[2]) : 50.0;
    const int boards = argc > 3 ? std::atoi(argv[3]) : 6;
    if (speed <= 0 || boards < 1 || boards > 6) {
        std::cerr << "speed above 0, 1 to 6 boards\n";
        return 2;
    }
    const auto expected = bench::CaptureTimes::read(capture);
    if (!expected)
        return 1;
    bench::StatusClock statusClock(*expected, speed);

    QTemporaryDir temporary;
    const std::filesystem::path folder = temporary.path().toStdString();
    std::string captures;
    for (int board = 0; board < boards; ++board)
        captures += std::string(board ? ", " : "") + R"({"file": ")" + capture.string() + "\"}";
    std::ofstream(folder / "ambaro.json")
        << R"({"speed": )" << speed << R"(, "captures": [)" << captures << "]}";
    setenv("AMBARO_CONFIG", (folder / "ambaro.json").c_str(), 1);

    Host host = Host::system();
    host.programFolder = folder;
    host.openDocument = [](const std::filesystem::path &) {};
    TForm1Cls window(std::move(host));
    window.show();
    window.CheckBox1->setChecked(true);

    QElapsedTimer clock;
    int signalsLost = 0;
    // Connected after the window's own handlers, so each runs once the
    // window has handled the event.
    QObject::connect(window.tlx, &Tambaro::OnLoggerEvent, [&](QObject *, short port, short status) {
        const double arrived = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        statusClock.arrived(port, status, arrived);
    });
    QObject::connect(window.tlx, &Tambaro::OnE1Alarm,
                     [&](QObject *, short, short, short code, short on) {
                         signalsLost += code == 16 && on == 1 ? 1 : 0;
                     });

    const double cpuBefore = bench::processCpuSeconds();
    clock.start();
    QTest::mouseClick(window.btnInicia, Qt::LeftButton);
    QTest::mouseClick(window.btnLoggerOn, Qt::LeftButton);
    const double due = expected->seconds() / speed;
    const bool ended = QTest::qWaitFor([&] { return signalsLost == boards; },
                                       static_cast<int>((3 * due + 30) * 1000));
    const double wall = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double cpu = bench::processCpuSeconds() - cpuBefore;
    QTest::mouseClick(window.btnLoggerOff, Qt::LeftButton);
    QTest::mouseClick(window.btnFinaliza, Qt::LeftButton);
    if (!ended) {
        std::cerr << "the replay did not end within " << 3 * due + 30 << " s\n";
        return 1;
    }

    std::cout << "boards: " << boards << ", speed: " << speed
              << ", capture: " << expected->seconds() << " s each\n"
              << "replayed in " << wall << " s wall (" << due << " s due), " << cpu << " s CPU\n"
              << "logger statuses handled by the window: " << statusClock.count()
              << ", behind their capture time: " << statusClock.summary() << "\n"
              << "recordings: " << wavBytes(folder) / 1e6 << " MB\n"
              << "cost: " << 100.0 * cpu / wall << " % of one core, " << 100.0 * cpu / wall / boards
              << " % per board\n";
    return 0;
}
