// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "terminationsignals.h"
#include "windowfixture.h"

#include "ambaro/dispids.h"

#include <QTest>

#include <csignal>

namespace id = ambaro::dispid;

class TerminationRequests : public WindowFixture
{
protected:
    // The library runs unless told otherwise: the close guard refuses.
    void openRunning()
    {
        control().answer(id::DriverEnabled, [this](const auto &) {
            return ambaro::Variant(std::int16_t(running_ ? -1 : 0));
        });
        openWindow().show();
        window().memStatus->clearLines();
        control().clearJournal();
    }

    void laterBy(int seconds) { setClock(2024, 1, 31, 14, 23, 5 + seconds); }
    std::vector<std::string> lines() { return withoutTime(statusLines()); }

    bool running_ = true;
};

struct InsistenceCase
{
    const char *name;
    int secondsLater;
    bool stops;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const InsistenceCase &c, std::ostream *out)
{
    *out << c.name;
}

class SecondRequest : public TerminationRequests,
                      public ::testing::WithParamInterface<InsistenceCase>
{
};

TEST_P(SecondRequest, WithinTenSecondsOfARefusalStopsTheLibraryAndEndsTheProgram)
{
    openRunning();
    window().terminationRequested();
    ASSERT_EQ(boxes.seen().size(), 1);
    EXPECT_EQ(boxes.seen()[0].title, "Aviso");
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(control().journal(id::DisableDriver).empty());
    EXPECT_EQ(programEnds, 0);

    laterBy(GetParam().secondsLater);
    window().terminationRequested();
    if (GetParam().stops) {
        EXPECT_EQ(boxes.seen().size(), 1) << "no second question";
        EXPECT_EQ(control().journal(id::DisableDriver),
                  std::vector<std::string>{"DisableDriver()"});
        EXPECT_EQ(lines(), std::vector<std::string>{"A Ambaro foi finalizada com sucesso!"});
        EXPECT_EQ(programEnds, 1);
        return;
    }
    EXPECT_EQ(boxes.seen().size(), 2) << "too late: refused again, as a first request";
    EXPECT_TRUE(control().journal(id::DisableDriver).empty());
    EXPECT_EQ(programEnds, 0);

    laterBy(GetParam().secondsLater + 1);
    window().terminationRequested();
    EXPECT_EQ(control().journal(id::DisableDriver).size(), 1) << "counted from the last refusal";
    EXPECT_EQ(programEnds, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondRequest,
                         ::testing::Values(InsistenceCase{"AtOnce", 0, true},
                                           InsistenceCase{"NineSecondsLater", 9, true},
                                           InsistenceCase{"TenSecondsLater", 10, true},
                                           InsistenceCase{"ElevenSecondsLater", 11, false},
                                           InsistenceCase{"AMinuteLater", 60, false}),
                         byName);

TEST_F(TerminationRequests, WithTheLibraryStoppedTheFirstRequestClosesTheWindow)
{
    running_ = false;
    openRunning();
    window().terminationRequested();
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(boxes.seen().empty());
    EXPECT_TRUE(control().journal(id::DisableDriver).empty());
}

TEST_F(TerminationRequests, ALibraryThatFailsToStopStillLetsTheProgramEnd)
{
    openRunning();
    control().answer(id::DisableDriver, std::int16_t{-1});
    window().terminationRequested();
    window().terminationRequested();
    EXPECT_EQ(lines(), std::vector<std::string>{"Erro ao finalizar a Ambaro.nRet -1"});
    EXPECT_EQ(programEnds, 1);
}

struct SignalCase
{
    const char *name;
    int number;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const SignalCase &c, std::ostream *out)
{
    *out << c.name;
}

class TerminationSignal : public TerminationRequests,
                          public ::testing::WithParamInterface<SignalCase>
{
};

TEST_P(TerminationSignal, IsRefusedOnceThenStopsTheLibraryAndEndsTheProgram)
{
    openRunning();
    handleTerminationSignals(window());

    std::raise(GetParam().number);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !boxes.seen().empty(); }, 5000));
    EXPECT_TRUE(window().isVisible()) << "the guard refused";
    EXPECT_EQ(programEnds, 0);

    std::raise(GetParam().number);
    ASSERT_TRUE(QTest::qWaitFor([&] { return programEnds == 1; }, 5000));
    EXPECT_EQ(control().journal(id::DisableDriver), std::vector<std::string>{"DisableDriver()"});
    EXPECT_EQ(boxes.seen().size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, TerminationSignal,
                         ::testing::Values(SignalCase{"Term", SIGTERM}, SignalCase{"Int", SIGINT},
                                           SignalCase{"Hangup", SIGHUP}),
                         byName);
