// SPDX-License-Identifier: Apache-2.0
#include "ambaro/dll.h"
#include "controlfixture.h"
#include "model/codes.h"

namespace ambaro::test {
namespace {

using Answers = ControlFixture;

TEST_F(Answers, AnIntegerAnswersEveryCall)
{
    create(R"({"answers": {"CreateLogger": -30, "GetPortCount": 120}})");
    enableDriver();
    EXPECT_EQ(code(call(dispid::CreateLogger, 1, 1)), -30);
    EXPECT_EQ(code(call(dispid::CreateLogger, 2, 1)), -30);
    EXPECT_EQ(code(call(dispid::GetPortCount)), 120);
}

TEST_F(Answers, AnObjectAnswersPerPortWithAStarForTheRest)
{
    create(R"({"answers": {
        "DestroyLogger": {"3": -5, "*": 7},
        "SetRecordFormat": {"4": 9},
        "SetCardSync": {"1": -2}}})");
    enableDriver();
    EXPECT_EQ(code(call(dispid::DestroyLogger, 3)), -5);
    EXPECT_EQ(code(call(dispid::DestroyLogger, 4)), 7);
    EXPECT_EQ(code(call(dispid::SetRecordFormat, 4, 2)), 9);
    // Not in the object and no "*": the model answers.
    EXPECT_EQ(code(call(dispid::SetRecordFormat, 5, 2)), 0);
    EXPECT_EQ(code(call(dispid::SetRecordFormat, 5, 7)), code::InvalidParameter);
    EXPECT_EQ(code(call(dispid::SetCardSync, 1, 1)), -2);
    EXPECT_EQ(code(call(dispid::SetCardSync, 2, 1)), code::UnknownCard);
}

TEST_F(Answers, ANonZeroAnswerLeavesTheModelUnchanged)
{
    create(R"({"answers": {"CreateLogger": {"1": -1}, "EnableDriver": 3}})");
    EXPECT_EQ(code(call(dispid::EnableDriver)), 3);
    EXPECT_EQ(get(dispid::DriverEnabled), 0);
}

TEST_F(Answers, ANonZeroAnswerLeavesTheLoggerUncreated)
{
    create(R"({"answers": {"CreateLogger": {"1": -1}}})");
    enableDriver();
    EXPECT_EQ(code(call(dispid::CreateLogger, 1, 1)), -1);
    EXPECT_EQ(code(call(dispid::DestroyLogger, 1)), code::NoLogger);
}

TEST_F(Answers, AZeroAnswerCarriesTheOperationOutAsIfItSucceeded)
{
    create(R"({"boards": 0, "answers": {"EnableDriver": 0, "CreateLogger": 0}})");
    // No boards: the model would refuse to start, and twice.
    EXPECT_EQ(code(call(dispid::EnableDriver)), 0);
    EXPECT_EQ(code(call(dispid::EnableDriver)), 0);
    EXPECT_NE(get(dispid::DriverEnabled), 0);
    EXPECT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
}

TEST_F(Answers, AZeroAnswerCreatesTheLoggerTheModelWouldRefuse)
{
    create(R"({"answers": {"CreateLogger": 0}})");
    enableDriver();
    EXPECT_EQ(code(call(dispid::CreateLogger, 1, 9)), 0); // a mode the boards lack
    EXPECT_EQ(code(call(dispid::CreateLogger, 1, 1)), 0);
    EXPECT_EQ(code(call(dispid::DestroyLogger, 1)), 0);
    EXPECT_EQ(code(call(dispid::DestroyLogger, 1)), code::NoLogger);
}

TEST_F(Answers, PropertiesAnswerWithTheirInteger)
{
    create(R"({"answers": {"BoardCount": 2, "DriverVersion": -7, "FirmwareVersion": 300,
                           "DriverEnabled": 1}})");
    EXPECT_EQ(get(dispid::BoardCount), 2);
    EXPECT_EQ(get(dispid::DriverVersion), -7);
    EXPECT_EQ(get(dispid::FirmwareVersion), 300);
    EXPECT_EQ(get(dispid::DriverEnabled), 1);
    // The answer does not start the driver.
    EXPECT_EQ(code(call(dispid::CreateLogger, 1, 1)), code::DriverNotEnabled);
}

TEST_F(Answers, VersionTextsAndCodes)
{
    create(R"({"answers": {"GetVersion": {"0": "DLL ação", "1": {"code": 4}}}})");
    char dll[256];
    char controlText[256] = "untouched";
    EXPECT_EQ(code(call(dispid::GetVersion, dll, 0)), 0);
    EXPECT_EQ(std::string(dll), "DLL a\xE7\xE3o");
    EXPECT_EQ(code(call(dispid::GetVersion, controlText, 1)), 4);
    EXPECT_EQ(std::string(controlText), "untouched");
}

TEST_F(Answers, VersionTextOfTheBufferSizeHasNoZeroByte)
{
    const std::string text(300, 'v');
    create(R"({"answers": {"GetVersion": {"1": {"code": 2, "text": ")" + text + R"("}}}})");
    std::string buffer(257, '#');
    EXPECT_EQ(code(call(dispid::GetVersion, buffer.data(), 1)), 2);
    EXPECT_EQ(buffer, std::string(256, 'v') + "#");
}

TEST_F(Answers, ErrorTextsPerCode)
{
    create(R"({"answers": {"GetErrorMessage": {"-1": "sem driver", "0": "tudo certo"}}})");
    char buffer[256];
    call(dispid::GetErrorMessage, -1, buffer);
    EXPECT_EQ(std::string(buffer), "sem driver");
    call(dispid::GetErrorMessage, 0, buffer);
    EXPECT_EQ(std::string(buffer), "tudo certo");
    call(dispid::GetErrorMessage, -4, buffer);
    EXPECT_EQ(std::string(buffer), "Porta inexistente");
}

TEST_F(Answers, CountsAndDirectionAreReplaced)
{
    create(R"({"answers": {"GetCardCount": -3, "GetCallDirection": {"5": 1, "6": 2}}})");
    EXPECT_EQ(code(call(dispid::GetCardCount)), -3);
    EXPECT_EQ(code(call(dispid::GetCallDirection, 5)), 1);
    EXPECT_EQ(code(call(dispid::GetCallDirection, 6)), 2);
    EXPECT_EQ(code(call(dispid::GetCallDirection, 7)), code::DriverNotEnabled);
}

TEST_F(Answers, DllTextsPerPort)
{
    create(
        R"({"answers": {"mr_GetE1Number": {"5": "4321"}, "mr_GetCallerId": {"5": "11987654321"}}})");
    char buffer[257] = {};
    EXPECT_EQ(mr_GetE1Number(5, buffer), 0);
    EXPECT_EQ(std::string(buffer), "4321");
    EXPECT_EQ(mr_GetCallerId(5, buffer), 0);
    EXPECT_EQ(std::string(buffer), "11987654321");
    EXPECT_EQ(mr_GetCallerId(6, buffer), code::NoCall);
}

} // namespace
} // namespace ambaro::test
