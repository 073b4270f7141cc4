// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"
#include "format/signalling.h"
#include "panetext.h"

#include <gtest/gtest.h>

#include <ostream>

TEST(Span, FirstThirtyPositionsOfEachBoard)
{
    for (int port : {1, 30, 61, 90, 121, 150, 0, -1, -61, 301, 330})
        EXPECT_TRUE(isFirstSpan(port)) << port;
    for (int port : {31, 60, 91, 120, 151, 180, 360, 331})
        EXPECT_FALSE(isFirstSpan(port)) << port;
}

TEST(SignallingText, ArrowsMarkTheSpan)
{
    EXPECT_EQ(r2SignalText(1, 9), "R2 --------------------------> 9");
    EXPECT_EQ(r2SignalText(31, -5), "R2 ---> -5");
    EXPECT_EQ(r2SignalText(0, 1), "R2 --------------------------> 1");
    EXPECT_EQ(mfDigitText(61, 53), "MF ---------------------> 5");
    EXPECT_EQ(mfDigitText(120, 'F'), "MF --------> F");
    EXPECT_EQ(mfDigitText(-3, 0x141), "MF ---------------------> A") << "the low byte only";
    EXPECT_EQ(mfDigitText(1, 10), "MF ---------------------> ?") << "a control code";
    EXPECT_EQ(mfDigitText(1, 0x100), "MF ---------------------> ?") << "a low byte of 0";
    EXPECT_EQ(r2SignalText(1, 9).substr(3, 26), std::string(26, '-'));
}

TEST(SignallingText, CallerIdIsConvertedToTheCodePage)
{
    EXPECT_EQ(callerIdText(u""), "(OnCallerID) - CallerID:");
    EXPECT_EQ(callerIdText(u"1133224455"), "(OnCallerID) - CallerID:1133224455");
    EXPECT_EQ(callerIdText(u"Jos\u00e9 \u0416<b>"), "(OnCallerID) - CallerID:Jos\xe9 ?<b>");
}

TEST(SignallingText, CallerIdControlCharactersShowAsQuestionMarks)
{
    EXPECT_EQ(callerIdText(std::u16string(u"11\r\n\0\x1b\x7f\x1f 2", 10)),
              "(OnCallerID) - CallerID:11?????? 2");
}

struct AlarmCase
{
    std::int16_t code, data;
    const char *text; // nullptr: no line
};

std::string caseName(const AlarmCase &c)
{
    return "Code" + numberName(c.code) + "Data" + numberName(c.data);
}

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const AlarmCase &c, std::ostream *out)
{
    *out << caseName(c);
}

class E1Alarm : public ::testing::TestWithParam<AlarmCase>
{
};

TEST_P(E1Alarm, TextForCodeAndState)
{
    const AlarmCase &c = GetParam();
    const auto text = e1AlarmText(2, c.code, c.data);
    if (!c.text) {
        EXPECT_FALSE(text.has_value());
        return;
    }
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text, cp(std::string("(OnE1Alarm) - Placa 2") + c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, E1Alarm,
    ::testing::Values(
        AlarmCase{1, 1, " ->Escorregamento (problema de sincronismo)"}, AlarmCase{1, 0, nullptr},
        AlarmCase{1, 2, nullptr}, AlarmCase{2, 1, " ->Alarme remoto ON"},
        AlarmCase{2, 0, " ->Alarme remoto OFF"}, AlarmCase{4, 1, " ->Indicação de alarme ON"},
        AlarmCase{4, -1, " ->Indicação de alarme OFF"},
        AlarmCase{8, 1, " ->Indicação de alarme canal 16 ON"},
        AlarmCase{8, 0, " ->Indicação de alarme canal 16 OFF"},
        AlarmCase{16, 1, " ->Perda de sinal ON"}, AlarmCase{16, 0, " ->Perda de sinal OFF"},
        AlarmCase{16, 2, " ->Perda de sinal OFF"}, AlarmCase{32, 1, " ->Reservado ON"},
        AlarmCase{32, 0, " ->Reservado OFF"}, AlarmCase{64, 1, " ->Sincronismo de multiquadro ON"},
        AlarmCase{64, 0, " ->Sincronismo de multiquadro OFF"},
        AlarmCase{128, 1, " ->Sincronismo de quadro ON"},
        AlarmCase{128, 0, " ->Sincronismo de quadro OFF"}, AlarmCase{0, 1, nullptr},
        AlarmCase{3, 1, nullptr}, AlarmCase{256, 1, nullptr}, AlarmCase{-1, 1, nullptr},
        AlarmCase{255, 0, nullptr}),
    byCaseName);

TEST(E1AlarmCard, CardIsWrittenSigned)
{
    EXPECT_EQ(e1AlarmText(-3, 2, 1), cp("(OnE1Alarm) - Placa -3 ->Alarme remoto ON"));
    EXPECT_EQ(errorDetectedText(-7), "(OnErrorDetected) - Erro: -7");
}

struct StatusCase
{
    std::int16_t status;
    const char *text; // nullptr: ignored or handled by its own steps
};

std::string caseName(const StatusCase &c)
{
    return "Status" + numberName(c.status);
}

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const StatusCase &c, std::ostream *out)
{
    *out << caseName(c);
}

class LoggerStatus : public ::testing::TestWithParam<StatusCase>
{
};

TEST_P(LoggerStatus, Message)
{
    const auto text = loggerStatusText(GetParam().status);
    if (GetParam().text)
        EXPECT_EQ(text, cp(GetParam().text));
    else
        EXPECT_FALSE(text.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoggerStatus,
    ::testing::Values(
        StatusCase{1, "(OnLoggerEvent) - Linha de Assinante Livre com Tarifação"},
        StatusCase{2, "(OnLoggerEvent) - Ocupada"},
        StatusCase{3, "(OnLoggerEvent) - Linha de assinante mudado"},
        StatusCase{4, "(OnLoggerEvent) - Congestionamento"},
        StatusCase{5, "(OnLoggerEvent) - Assinante Livre sem tarifação"},
        StatusCase{6,
                   "(OnLoggerEvent) - Assinante Livre com tarifação e colocar retensão sob ctrl do "
                   "assinante chamado"},
        StatusCase{7, "(OnLoggerEvent) - Nível ou Numero Vago"},
        StatusCase{20, "(OnLoggerEvent) - Assinante B desligou"},
        StatusCase{21, "(OnLoggerEvent) - Assinante B retornou a ligação"}, StatusCase{22, nullptr},
        StatusCase{23, nullptr}, StatusCase{0, nullptr}, StatusCase{8, nullptr},
        StatusCase{19, nullptr}, StatusCase{24, nullptr}, StatusCase{100, nullptr},
        StatusCase{-1, nullptr}),
    byCaseName);

class BSignalMeaning : public ::testing::TestWithParam<StatusCase>
{
};

// The call browser's results are the status pane's words for B signals,
// without the event's name; the called party's line signals are no result.
TEST_P(BSignalMeaning, IsTheStatusPanesWords)
{
    const char *meaning = bSignalMeaning(GetParam().status);
    if (GetParam().text)
        EXPECT_STREQ(meaning, GetParam().text);
    else
        EXPECT_EQ(meaning, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, BSignalMeaning,
                         ::testing::Values(StatusCase{1, "Linha de Assinante Livre com Tarifação"},
                                           StatusCase{2, "Ocupada"},
                                           StatusCase{4, "Congestionamento"},
                                           StatusCase{7, "Nível ou Numero Vago"},
                                           StatusCase{0, nullptr}, StatusCase{8, nullptr},
                                           StatusCase{20, nullptr}, StatusCase{21, nullptr}),
                         byCaseName);
