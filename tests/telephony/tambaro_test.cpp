// SPDX-License-Identifier: Apache-2.0
#include "fakecontrol.h"
#include "telephony/ambaroLib_TLB.h"

#include "ambaro/dispids.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace id = ambaro::dispid;

class TambaroTest : public ::testing::Test
{
protected:
    TambaroTest()
    {
        // tlx takes ownership of the control through the factory, so a plain pointer is kept here
        // for scripting answers and reading the journal.
        auto control = std::make_unique<FakeControl>();
        fake = control.get();
        // The factory captures a local by reference and moves it out, so it can deliver the
        // control once, and only while this constructor runs. That is why a property is read right
        // below: left to a test's first call, creation would reach for a variable that is gone.
        tlx.setDispatchFactory(
            [&control] { return std::unique_ptr<ambaro::Dispatch>(std::move(control)); });
        tlx.DriverEnabled(); // first use creates the control
        // Creation makes calls of its own, such as the put of ConfigPath, which would shift the
        // lists the tests compare.
        fake->clearJournal();
    }

    Tambaro tlx;
    FakeControl *fake = nullptr;
};

// The calls and the expected list run in parallel: the n-th call must produce the n-th entry, so
// an operation added to one goes at the same place in the other.
TEST_F(TambaroTest, EachOperationCallsItsDispatchIdWithTypedArguments)
{
    std::array<char, 256> buffer{};
    const ambaro::Variant address = Tambaro::bufferArgument(buffer.data());
    fake->answer(id::StockSigPath, [](const auto &) { return ambaro::Variant(std::u16string()); });
    tlx.EnableDriver();
    tlx.DisableDriver();
    tlx.SetRecordFormat(5, 2);
    tlx.RecordFile(5, "/rec/07/GLogger05.wav", "");
    tlx.StopRecordFile(5);
    tlx.SetStartupParameter(623);
    tlx.GetPortCount();
    tlx.GetCardCount();
    tlx.GetCallDirection(61);
    tlx.SetCardSync(1, 1);
    tlx.SetAutoAlarm(1, 2);
    tlx.EnableInputBuffer(5, 1);
    tlx.DisableInputBuffer(5);
    tlx.GetErrorMessage(-3, address);
    tlx.GetVersion(address, 1);
    tlx.CreateLogger(30, 1);
    tlx.DestroyLogger(30);
    tlx.setConfigPath("/Program Files/Ambaro4");
    tlx.BoardCount();
    tlx.FirmwareVersion();
    tlx.DriverVersion();
    tlx.DriverEnabled();
    tlx.StockSigPath();

    // The numbers are written out instead of taken from ambaro::dispid, so a changed constant
    // there fails here. Methods go out as Invoke; a property is a Put when set and a Get when
    // read.
    const std::vector<std::pair<FakeControl::Kind, int>> expected = {
        {FakeControl::Kind::Invoke, 1},   {FakeControl::Kind::Invoke, 2},
        {FakeControl::Kind::Invoke, 24},  {FakeControl::Kind::Invoke, 36},
        {FakeControl::Kind::Invoke, 37},  {FakeControl::Kind::Invoke, 100},
        {FakeControl::Kind::Invoke, 119}, {FakeControl::Kind::Invoke, 120},
        {FakeControl::Kind::Invoke, 146}, {FakeControl::Kind::Invoke, 153},
        {FakeControl::Kind::Invoke, 168}, {FakeControl::Kind::Invoke, 179},
        {FakeControl::Kind::Invoke, 180}, {FakeControl::Kind::Invoke, 224},
        {FakeControl::Kind::Invoke, 252}, {FakeControl::Kind::Invoke, 253},
        {FakeControl::Kind::Invoke, 254}, {FakeControl::Kind::Put, 7},
        {FakeControl::Kind::Get, 132},    {FakeControl::Kind::Get, 142},
        {FakeControl::Kind::Get, 143},    {FakeControl::Kind::Get, 155},
        {FakeControl::Kind::Get, 8}};
    const auto calls = fake->calls();
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].kind, expected[i].first) << i;
        EXPECT_EQ(calls[i].dispid, expected[i].second) << i;
    }
    EXPECT_EQ(fake->journal(id::RecordFile),
              std::vector<std::string>{"RecordFile(5,\"/rec/07/GLogger05.wav\",\"\")"});
    EXPECT_EQ(fake->journal(id::GetErrorMessage),
              std::vector<std::string>{"GetErrorMessage(-3,buffer)"});
    // The buffer travels as a pointer-sized integer holding its address.
    const auto &bufferArg = std::get<ambaro::PointerInt>(calls[13].args.at(1));
    // Entry 13, counted from 0, is GetErrorMessage (224); its argument 0 is the code -3 and
    // argument 1 the address.
    EXPECT_EQ(reinterpret_cast<char *>(bufferArg.value), buffer.data());
}

TEST_F(TambaroTest, ResultsAreSixteenBitSigned)
{
    // A wider integer is accepted when its value fits, as the 32-bit 2 does, and -1, the
    // automation value for true, makes DriverEnabled true.
    fake->answer(id::GetPortCount, std::int16_t{-3});
    fake->answer(id::BoardCount, [](const auto &) { return ambaro::Variant(std::int32_t{2}); });
    fake->answer(id::DriverEnabled, std::int16_t{-1});
    EXPECT_EQ(tlx.GetPortCount(), -3);
    EXPECT_EQ(tlx.BoardCount(), 2);
    EXPECT_TRUE(tlx.DriverEnabled());

    // 70000 is beyond 32767, the largest 16-bit signed value, so it must raise an error and not
    // wrap to 4464.
    fake->answer(id::DriverVersion,
                 [](const auto &) { return ambaro::Variant(std::int32_t{70000}); });
    EXPECT_THROW(tlx.DriverVersion(), OleError);
    fake->answer(id::EnableDriver,
                 [](const auto &) { return ambaro::Variant(std::u16string(u"0")); });
    EXPECT_THROW(tlx.EnableDriver(), OleError);
}

TEST_F(TambaroTest, DispatchFailureBecomesTheHostsError)
{
    fake->failWith(id::CreateLogger, "Invalid number of parameters");
    try {
        tlx.CreateLogger(1, 1);
        // Without this the test would pass when CreateLogger returns normally, as the check sits
        // in the handler.
        FAIL() << "no error";
    } catch (const OleError &error) {
        EXPECT_STREQ(error.what(), "Invalid number of parameters");
    }
}

// Not on the fixture, which clears the journal after creation: the put checked here is that
// journal's first entry.
TEST(TambaroCreation, StoredConfigPathIsPutAtCreation)
{
    auto control = std::make_unique<FakeControl>();
    FakeControl *fake = control.get();
    Tambaro tlx;
    tlx.setDispatchFactory(
        [&control] { return std::unique_ptr<ambaro::Dispatch>(std::move(control)); });
    // The test sets no path, so this one comes from Tambaro itself. Reading it is also the first
    // use, which runs the factory and makes the put checked next.
    EXPECT_EQ(tlx.ConfigPath(), "C:\\Program Files\\Ambaro4");
    EXPECT_EQ(fake->journal().front(), "put ConfigPath=\"C:\\Program Files\\Ambaro4\"");

    Tambaro unbound;
    EXPECT_THROW(unbound.EnableDriver(), OleError);
}

TEST_F(TambaroTest, EventsFromAnyThreadArriveOnTheUiThreadInOrder)
{
    // Filled by the handlers and read by the test without a lock, which holds as long as the
    // handlers run on the test's thread; record checks that for each event.
    std::vector<std::string> received;
    const auto record = [&](const std::string &what) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        received.push_back(what);
    };
    // A handler connected without a context object runs in the thread that emits the signal, so
    // Tambaro has to bring the event over before emitting; Qt does not do it for these
    // connections.
    QObject::connect(&tlx, &Tambaro::OnLoggerEvent, [&](QObject *sender, short port, short status) {
        EXPECT_EQ(sender, &tlx);
        record("logger " + std::to_string(port) + " " + std::to_string(status));
    });
    QObject::connect(&tlx, &Tambaro::OnCallerID, [&](QObject *, short port, const QString &number) {
        record("callerid " + std::to_string(port) + " " + number.toStdString());
    });
    QObject::connect(&tlx, &Tambaro::OnE1Alarm,
                     [&](QObject *, short card, short e1, short code, short data) {
                         record("alarm " + std::to_string(card) + std::to_string(e1) +
                                std::to_string(code) + std::to_string(data));
                     });
    QObject::connect(&tlx, &Tambaro::OnDigitDetected, [&](QObject *, short port, short digit) {
        record("digit " + std::to_string(port) + " " + std::to_string(digit));
    });
    QObject::connect(&tlx, &Tambaro::OnR2Received, [&](QObject *, short port, short signal) {
        record("r2 " + std::to_string(port) + " " + std::to_string(signal));
    });
    QObject::connect(&tlx, &Tambaro::OnRecordStart,
                     [&](QObject *, short port) { record("start " + std::to_string(port)); });
    QObject::connect(&tlx, &Tambaro::OnRecordStop, [&](QObject *, short port, short status) {
        record("stop " + std::to_string(port) + " " + std::to_string(status));
    });
    QObject::connect(&tlx, &Tambaro::OnErrorDetected, [&](QObject *, short card, short code) {
        record("error " + std::to_string(card) + " " + std::to_string(code));
    });

    // The hundred numbered events come first, so a lost, repeated or swapped one shows by its
    // port. One event of each other kind follows.
    std::thread library([this] {
        for (std::int16_t i = 0; i < 100; ++i)
            fake->raise(id::OnLoggerEvent, {i, std::int16_t{22}});
        fake->raise(id::OnCallerID, {std::int16_t{3}, std::u16string(u"1133224455")});
        fake->raise(id::OnE1Alarm,
                    {std::int16_t{1}, std::int16_t{2}, std::int16_t{3}, std::int16_t{4}});
        fake->raise(id::OnDigitDetected, {std::int16_t{31}, std::int16_t{'5'}});
        fake->raise(id::OnR2Received, {std::int16_t{31}, std::int16_t{9}});
        fake->raise(id::OnRecordStart, {std::int16_t{7}});
        fake->raise(id::OnRecordStop, {std::int16_t{7}, std::int16_t{-2}});
        fake->raise(id::OnErrorDetected, {std::int16_t{2}, std::int16_t{-9}});
        fake->raise(999, {}); // not bound: ignored
    });
    // Joined first, so every event has been raised before the list is checked. It is still empty
    // then because delivery waits for processEvents on this thread.
    library.join();
    EXPECT_TRUE(received.empty()) << "nothing runs on the library's thread";
    QCoreApplication::processEvents();

    // 100 logger events and the 7 that follow; the unbound 999 adds none.
    ASSERT_EQ(received.size(), 107);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(received[i], "logger " + std::to_string(i) + " 22");
    EXPECT_EQ(std::vector<std::string>(received.begin() + 100, received.end()),
              (std::vector<std::string>{"callerid 3 1133224455", "alarm 1234", "digit 31 53",
                                        "r2 31 9", "start 7", "stop 7 -2", "error 2 -9"}));
}
