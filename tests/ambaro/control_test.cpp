// SPDX-License-Identifier: Apache-2.0
#include "ambaro/members.h"
#include "casenames.h"
#include "controlfixture.h"
#include "encoding/cp1252.h"
#include "model/codes.h"

#include <functional>
#include <set>

namespace ambaro::test {
namespace {

using Control = ControlFixture;

TEST_F(Control, DriverStartsAndStopsOnce)
{
    create();
    EXPECT_EQ(get(dispid::DriverEnabled), 0);
    EXPECT_EQ(code(call(dispid::DisableDriver)), code::DriverNotEnabled);
    EXPECT_EQ(code(call(dispid::EnableDriver)), code::Ok);
    EXPECT_NE(get(dispid::DriverEnabled), 0);
    EXPECT_EQ(code(call(dispid::EnableDriver)), code::DriverAlreadyEnabled);
    EXPECT_EQ(code(call(dispid::DisableDriver)), code::Ok);
    EXPECT_EQ(get(dispid::DriverEnabled), 0);
}

TEST_F(Control, CountsAndVersionsComeFromTheRunningDriver)
{
    create(R"({"boards": 3, "traffic": {"callsPerMinute": 0}})");
    EXPECT_EQ(get(dispid::BoardCount), 0);
    EXPECT_EQ(code(call(dispid::GetPortCount)), 0);
    EXPECT_EQ(get(dispid::FirmwareVersion), 0);
    EXPECT_EQ(get(dispid::DriverVersion), kDriverVersion);
    enableDriver();
    EXPECT_EQ(get(dispid::BoardCount), 3);
    EXPECT_EQ(code(call(dispid::GetCardCount)), 3);
    EXPECT_EQ(code(call(dispid::GetPortCount)), 180);
    EXPECT_EQ(get(dispid::FirmwareVersion), kFirmwareVersion);
}

TEST_F(Control, NoBoardsMeansTheDriverCannotStart)
{
    create(R"({"boards": 0})");
    EXPECT_EQ(code(call(dispid::EnableDriver)), code::NoBoards);
    EXPECT_EQ(get(dispid::DriverEnabled), 0);
}

// Every operation on a port or card, with valid other arguments.
struct PortOperation
{
    const char *name;
    std::function<Variant(ControlFixture &, int)> call;
};

std::vector<PortOperation> portOperations()
{
    return {
        {"CreateLogger",
         [](ControlFixture &f, int p) { return f.call(dispid::CreateLogger, p, 1); }},
        {"DestroyLogger",
         [](ControlFixture &f, int p) { return f.call(dispid::DestroyLogger, p); }},
        {"SetRecordFormat",
         [](ControlFixture &f, int p) { return f.call(dispid::SetRecordFormat, p, 2); }},
        {"EnableInputBuffer",
         [](ControlFixture &f, int p) { return f.call(dispid::EnableInputBuffer, p, 0); }},
        {"DisableInputBuffer",
         [](ControlFixture &f, int p) { return f.call(dispid::DisableInputBuffer, p); }},
        {"RecordFile", [](ControlFixture &f,
                          int p) { return f.call(dispid::RecordFile, p, u"/tmp/x.wav", u""); }},
        {"StopRecordFile",
         [](ControlFixture &f, int p) { return f.call(dispid::StopRecordFile, p); }},
        {"GetCallDirection",
         [](ControlFixture &f, int p) { return f.call(dispid::GetCallDirection, p); }},
        {"SetCardSync", [](ControlFixture &f, int c) { return f.call(dispid::SetCardSync, c, 1); }},
        {"SetAutoAlarm",
         [](ControlFixture &f, int c) { return f.call(dispid::SetAutoAlarm, c, 2); }},
    };
}

TEST_F(Control, EveryOperationFailsWhileTheDriverIsStopped)
{
    create();
    for (const PortOperation &operation : portOperations())
        EXPECT_EQ(code(operation.call(*this, 1)), code::DriverNotEnabled) << operation.name;
    EXPECT_EQ(code(call(dispid::SetStartupParameter, 623)), code::DriverNotEnabled);
}

TEST_F(Control, PortsAndCardsOutsideTheBoardsAreRefused)
{
    create(R"({"boards": 2, "traffic": {"callsPerMinute": 0}})");
    enableDriver();
    for (const PortOperation &operation : portOperations()) {
        const bool card = std::string(operation.name).starts_with("SetCard") ||
                          std::string(operation.name) == "SetAutoAlarm";
        const std::int16_t refusal = card ? code::UnknownCard : code::UnknownPort;
        for (const int number : {0, -1, card ? 3 : 121, 32767})
            EXPECT_EQ(code(operation.call(*this, number)), refusal)
                << operation.name << " " << number;
    }
}

TEST_F(Control, StartUpAndArmingSequenceOfTheProgramSucceeds)
{
    create(R"({"boards": 2, "traffic": {"callsPerMinute": 0}})");
    enableDriver();
    EXPECT_EQ(code(call(dispid::SetStartupParameter, 623)), 0);
    for (const int card : {1, 2}) {
        EXPECT_EQ(code(call(dispid::SetCardSync, card, 1)), 0);
        EXPECT_EQ(code(call(dispid::SetAutoAlarm, card, 2)), 0);
    }
    for (const int port : {1, 30, 61, 90}) {
        EXPECT_EQ(code(call(dispid::CreateLogger, port, 1)), 0);
        EXPECT_EQ(code(call(dispid::SetRecordFormat, port, 2)), 0);
        EXPECT_EQ(code(call(dispid::EnableInputBuffer, port, 0)), 0);
        EXPECT_EQ(code(call(dispid::EnableInputBuffer, port, 1)), 0);
        EXPECT_EQ(code(call(dispid::DisableInputBuffer, port)), 0);
        EXPECT_EQ(code(call(dispid::DestroyLogger, port)), 0);
    }
}

TEST_F(Control, LoggersExistOncePerPort)
{
    create();
    enableDriver();
    EXPECT_EQ(code(call(dispid::DestroyLogger, 5)), code::NoLogger);
    EXPECT_EQ(code(call(dispid::CreateLogger, 5, 1)), code::Ok);
    EXPECT_EQ(code(call(dispid::CreateLogger, 5, 1)), code::LoggerExists);
    EXPECT_EQ(code(call(dispid::DestroyLogger, 5)), code::Ok);
    EXPECT_EQ(code(call(dispid::DestroyLogger, 5)), code::NoLogger);
}

TEST_F(Control, StoppingTheDriverReleasesTheLoggers)
{
    create();
    enableDriver();
    ASSERT_EQ(code(call(dispid::CreateLogger, 5, 1)), code::Ok);
    ASSERT_EQ(code(call(dispid::DisableDriver)), code::Ok);
    enableDriver();
    EXPECT_EQ(code(call(dispid::DestroyLogger, 5)), code::NoLogger);
}

struct ParameterCase
{
    int dispid;
    int value;
    std::int16_t expected;
};

void PrintTo(const ParameterCase &c, std::ostream *os)
{
    *os << findMember(c.dispid)->name << " with " << c.value << " answers " << c.expected;
}

class Parameters : public ControlFixture, public ::testing::WithParamInterface<ParameterCase>
{
};

TEST_P(Parameters, OnlyTheBoardsModesAndFormatsAreAccepted)
{
    create();
    enableDriver();
    const ParameterCase &c = GetParam();
    const Variant result = c.dispid == dispid::SetStartupParameter ? call(c.dispid, c.value)
                                                                   : call(c.dispid, 1, c.value);
    EXPECT_EQ(code(result), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Values, Parameters,
    ::testing::Values(ParameterCase{dispid::CreateLogger, 1, code::Ok},
                      ParameterCase{dispid::CreateLogger, 0, code::InvalidParameter},
                      ParameterCase{dispid::CreateLogger, 2, code::InvalidParameter},
                      ParameterCase{dispid::SetRecordFormat, 1, code::Ok},
                      ParameterCase{dispid::SetRecordFormat, 3, code::Ok},
                      ParameterCase{dispid::SetRecordFormat, 0, code::InvalidParameter},
                      ParameterCase{dispid::SetRecordFormat, 4, code::InvalidParameter},
                      ParameterCase{dispid::EnableInputBuffer, 1, code::Ok},
                      ParameterCase{dispid::EnableInputBuffer, 2, code::InvalidParameter},
                      ParameterCase{dispid::EnableInputBuffer, -1, code::InvalidParameter},
                      ParameterCase{dispid::SetCardSync, 0, code::Ok},
                      ParameterCase{dispid::SetCardSync, 3, code::InvalidParameter},
                      ParameterCase{dispid::SetAutoAlarm, 0, code::Ok},
                      ParameterCase{dispid::SetAutoAlarm, 3, code::InvalidParameter},
                      ParameterCase{dispid::SetStartupParameter, 0, code::Ok},
                      ParameterCase{dispid::SetStartupParameter, -1, code::InvalidParameter}),
    [](const auto &info) {
        return std::string(ambaro::findMember(info.param.dispid)->name) + "_" +
               numberName(info.param.value);
    });

TEST_F(Control, EveryReturnedCodeHasItsOwnText)
{
    create();
    std::set<std::string> texts;
    const std::string unknown = "Código de erro desconhecido: ";
    for (int value = -14; value <= 0; ++value) {
        char buffer[256];
        EXPECT_TRUE(
            std::holds_alternative<std::monostate>(call(dispid::GetErrorMessage, value, buffer)));
        const std::string text(buffer);
        EXPECT_FALSE(text.empty()) << value;
        EXPECT_FALSE(text.starts_with(cp1252::fromUtf8(unknown))) << value;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 15u);
    char buffer[256];
    call(dispid::GetErrorMessage, 555, buffer);
    EXPECT_EQ(std::string(buffer), cp1252::fromUtf8(unknown + "555"));
}

TEST_F(Control, ErrorTextsAreWindows1252)
{
    create();
    char buffer[256];
    call(dispid::GetErrorMessage, code::DriverNotEnabled, buffer);
    EXPECT_EQ(std::string(buffer), "O driver da placa n\xE3o est\xE1 habilitado");
}

TEST_F(Control, VersionTextsOfTheDllAndTheControl)
{
    create();
    char dll[256], control[256];
    EXPECT_EQ(code(call(dispid::GetVersion, dll, 0)), 0);
    EXPECT_EQ(code(call(dispid::GetVersion, control, 1)), 0);
    EXPECT_EQ(std::string(dll), "Ambaro DLL 4.2.1 (placas E1 simuladas)");
    EXPECT_EQ(std::string(control), "Ambaro ActiveX 4.2.1 (placas E1 simuladas)");
    EXPECT_EQ(code(call(dispid::GetVersion, dll, 2)), code::InvalidParameter);
}

TEST_F(Control, NullBuffersAreNeverWritten)
{
    create();
    char *none = nullptr;
    EXPECT_EQ(code(call(dispid::GetVersion, none, 0)), code::InvalidParameter);
    EXPECT_NO_THROW(call(dispid::GetErrorMessage, 0, none));
}

TEST_F(Control, PathPropertiesAreKeptAsWritten)
{
    create();
    EXPECT_EQ(control->getProperty(dispid::ConfigPath), Variant(std::u16string()));
    control->putProperty(dispid::ConfigPath, std::u16string(u"C:\\Arquivos de programas\\Ambaro4"));
    control->putProperty(dispid::StockSigPath, std::u16string(u"sinais"));
    EXPECT_EQ(control->getProperty(dispid::ConfigPath),
              Variant(std::u16string(u"C:\\Arquivos de programas\\Ambaro4")));
    EXPECT_EQ(control->getProperty(dispid::StockSigPath), Variant(std::u16string(u"sinais")));
}

TEST_F(Control, ThirtyTwoBitNumbersAreTakenWhenTheyFit)
{
    create();
    enableDriver();
    EXPECT_EQ(code(control->invoke(dispid::CreateLogger, {std::int32_t{7}, std::int32_t{1}})), 0);
    EXPECT_THROW(control->invoke(dispid::CreateLogger, {std::int32_t{70000}, std::int16_t{1}}),
                 DispatchError);
}

struct BadCall
{
    const char *what;
    std::function<void(Dispatch &)> call;
};

TEST_F(Control, CallsThatCannotBeCarriedOutThrow)
{
    create();
    const std::vector<BadCall> calls = {
        {"unknown operation", [](Dispatch &d) { d.invoke(5, {}); }},
        {"too few arguments",
         [](Dispatch &d) { d.invoke(dispid::CreateLogger, {std::int16_t{1}}); }},
        {"too many arguments",
         [](Dispatch &d) { d.invoke(dispid::EnableDriver, {std::int16_t{1}}); }},
        {"text for a number",
         [](Dispatch &d) { d.invoke(dispid::DestroyLogger, {std::u16string(u"1")}); }},
        {"number for a buffer",
         [](Dispatch &d) {
             d.invoke(dispid::GetVersion, {std::int16_t{0}, std::int16_t{0}});
         }},
        {"number for a path",
         [](Dispatch &d) {
             d.invoke(dispid::RecordFile, {std::int16_t{1}, std::int16_t{0}, std::u16string()});
         }},
        {"empty argument",
         [](Dispatch &d) { d.invoke(dispid::DestroyLogger, {std::monostate{}}); }},
        {"unknown property", [](Dispatch &d) { d.getProperty(9); }},
        {"read-only property",
         [](Dispatch &d) { d.putProperty(dispid::BoardCount, std::int16_t{2}); }},
        {"number for a path property",
         [](Dispatch &d) { d.putProperty(dispid::ConfigPath, std::int16_t{2}); }},
    };
    for (const BadCall &bad : calls)
        EXPECT_THROW(bad.call(*control), DispatchError) << bad.what;
}

} // namespace
} // namespace ambaro::test
