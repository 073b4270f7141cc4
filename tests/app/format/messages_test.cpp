// SPDX-License-Identifier: Apache-2.0
#include "casenames.h"

#include "format/messages.h"

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

namespace {

// Expected lines are written as the Windows-1252 bytes the panes hold.
struct MessageCase
{
    // Becomes the last part of the test's name, so it must be unique within its own instantiation;
    // GoogleTest stops on a duplicate.
    const char *name;
    // Called inside the test rather than while the table is built, so an exception thrown by a
    // message function counts against its own row. The return type also lets a row yield a fixed
    // message such as msg::LogSaved through the same interface as the built ones.
    std::function<std::string()> text;
    // One accented letter is one byte here, so \xe3 stands for the a with tilde. A hex escape
    // takes in every hex digit that follows it, which is why some literals are split: in "tr\xe1"
    // "fego" the f would otherwise become part of the escape. Joining such pieces changes the text
    // or fails to compile.
    std::string bytes;
};

// Listed, and named in ctest, by its name rather than its bytes.
void PrintTo(const MessageCase &c, std::ostream *out)
{
    *out << c.name;
}

// Holds no state, so the rows share nothing through it. The Table, Store and Archive
// instantiations below all run the one test body, and their prefixes keep the test names apart.
class Messages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(Messages, WholeLineBytes)
{
    // Compares std::string with std::string, so length and every byte count, including trailing
    // spaces such as the one after the closing parenthesis in the StartFailed rows.
    EXPECT_EQ(GetParam().text(), GetParam().bytes);
}

// A library buffer: its text up to the first zero byte counts, whatever follows.
std::array<char, 16> buffer(std::string_view text)
{
    // Zero-filled first, so a text shorter than 16 bytes is followed by a terminator: "5.1" leaves
    // 13 zero bytes after it.
    std::array<char, 16> bytes{};
    // The smaller size keeps the copy inside both ranges. A text of 16 bytes or more fills the
    // array and leaves no terminator.
    std::copy_n(text.begin(), std::min(text.size(), bytes.size()), bytes.begin());
    return bytes;
}

// The text has to end at the array's own size: the row expects all four characters, "4002", and
// reading on for a zero byte would leave the array. It is also shorter than what buffer returns,
// so ocxVersionText is exercised with two array sizes.
const std::array<char, 4> kFull = {'4', '0', '0', '2'}; // no zero byte at all

// A code of 0 selects the success wording and other codes the failure, mostly with the number
// after nRet. recordStopText differs: 0, 1, 2 and even -3 read as a normal stop, and 3 is the
// failure. Version rows need an explicit length of 6 to carry bytes past the zero; a view made
// from the bare literal would end at "5.1". Control characters become one question mark each, so
// \r\n\x1b\x7f\t gives five, while \xe9 stays. Paths arrive as UTF-8 and are converted: \xc3\xa9
// becomes \xe9, and the three bytes of the euro sign become \x80.
INSTANTIATE_TEST_SUITE_P(
    Table, Messages,
    ::testing::Values(
        MessageCase{"DllVersion",
                    [] { return msg::dllVersionText(0, buffer(std::string_view("5.1\0xx", 6))); },
                    "Vers\xe3o DLL -> 5.1"},
        MessageCase{"DllVersionFailed", [] { return msg::dllVersionText(-3, buffer("5.1")); },
                    "Vers\xe3o DLL -> Falha"},
        MessageCase{"OcxVersion", [] { return msg::ocxVersionText(0, kFull); },
                    "Vers\xe3o OCX -> 4002"},
        MessageCase{"OcxVersionFailed", [] { return msg::ocxVersionText(1, kFull); },
                    "Vers\xe3o OCX -> Falha"},
        MessageCase{"DllVersionControlCharacters",
                    [] { return msg::dllVersionText(0, buffer("5.1\r\n\x1b\x7f\t\xe9")); },
                    "Vers\xe3o DLL -> 5.1?????\xe9"},
        MessageCase{"OcxVersionControlCharacters",
                    [] {
                        // Split because 4 is a hex digit: "\x014" would be the single character
                        // 0x14. As written, the input is a control character, a 4 and another
                        // control character, which gives ?4?.
                        return msg::ocxVersionText(0, buffer("\x01"
                                                             "4\x1f"));
                    },
                    "Vers\xe3o OCX -> ?4?"},
        MessageCase{"LogSaved", [] { return msg::LogSaved; }, "Log salvo com sucesso"},
        MessageCase{"LinesInMemory",
                    [] { return msg::linesInMemoryText("/home/jos\xc3\xa9/.cache/e1logger"); },
                    "Aviso: n\xe3o foi poss\xedvel guardar as linhas do log em "
                    "/home/jos\xe9/.cache/e1logger; elas ficam na mem\xf3ria"},
        MessageCase{"LinesInMemoryControlCharacters",
                    [] { return msg::linesInMemoryText("/tmp/a\nb\xe2\x82\xac"); },
                    "Aviso: n\xe3o foi poss\xedvel guardar as linhas do log em /tmp/a?b\x80; "
                    "elas ficam na mem\xf3ria"},
        MessageCase{"LinesInMemoryWithoutCacheFolder", [] { return msg::linesInMemoryText(""); },
                    "Aviso: sem pasta de cache para guardar as linhas do log; elas ficam na "
                    "mem\xf3ria"},
        MessageCase{"StartingBoard", [] { return msg::StartingBoard; }, "Iniciando Placa..."},
        MessageCase{"StartFailed", [] { return msg::startFailedText(-2, buffer("Sem placa")); },
                    "Nao foi possivel inicializar a placa.nRet -2 (Sem placa) "},
        MessageCase{"StartFailedWithoutText", [] { return msg::startFailedText(7, buffer("")); },
                    "Nao foi possivel inicializar a placa.nRet 7 () "},
        MessageCase{"StartFailedControlCharacters",
                    [] { return msg::startFailedText(-1, buffer("Sem\r\nplaca\x7f")); },
                    "Nao foi possivel inicializar a placa.nRet -1 (Sem??placa?) "},
        MessageCase{"BoardStarted", [] { return msg::BoardStarted; },
                    "Placa inicializada com sucesso"},
        MessageCase{"DriverVersion", [] { return msg::driverVersionText(-1); },
                    "Versao Driver= -1"},
        MessageCase{"FirmwareVersion", [] { return msg::firmwareVersionText(310); },
                    "Versao Firmware= 310"},
        MessageCase{"CardSyncConfigured", [] { return msg::cardSyncText(0); },
                    "Sincronismo da placa configurado com sucesso"},
        MessageCase{"CardSyncFailed", [] { return msg::cardSyncText(-5); },
                    "Erro ao configurar o sincronismo da placa.nRet -5"},
        MessageCase{"AutoAlarmConfigured", [] { return msg::autoAlarmText(0); },
                    "Alarme automatico configurado com sucesso"},
        MessageCase{"AutoAlarmFailed", [] { return msg::autoAlarmText(7); },
                    "Erro ao configurar o alarme automatico.nRet 7"},
        MessageCase{"DriverStopped", [] { return msg::driverStopText(0); },
                    "A Ambaro foi finalizada com sucesso!"},
        MessageCase{"DriverStopFailed", [] { return msg::driverStopText(-32768); },
                    "Erro ao finalizar a Ambaro.nRet -32768"},
        MessageCase{"CreateLoggerFailed", [] { return msg::createLoggerFailedText(4); },
                    "Erro ao criar controle de grava\xe7\xe3o.nRet 4"},
        MessageCase{"LoggerCreated", [] { return msg::LoggerCreated; },
                    "Criou controle de grava\xe7\xe3o"},
        MessageCase{"SetRecordFormatFailed", [] { return msg::setRecordFormatFailedText(-5); },
                    "Erro ao setar formato de grava\xe7\xe3o como WavePCM.nRet -5"},
        MessageCase{"EnableSamplesFailed", [] { return msg::enableSamplesFailedText(9); },
                    "Erro ao habilitar amostras para a placa.nRet 9"},
        MessageCase{"LoggerDestroyed", [] { return msg::destroyLoggerText(0); },
                    "Controle de grava\xe7\xe3o *Desativado*"},
        MessageCase{"DestroyLoggerFailed", [] { return msg::destroyLoggerText(3); },
                    "Erro ao desativar controle de grava\xe7\xe3o.nRet 3"},
        MessageCase{"LineReadyStatusIncoming",
                    [] { return msg::lineReadyStatusText(true, "1133224455", "4002"); },
                    "(OnLoggerEvent) - Logger LineReady Entrante(Caller ID: 1133224455, "
                    "E1 Number: 4002)"},
        MessageCase{"LineReadyStatusOutgoingEmpty",
                    [] { return msg::lineReadyStatusText(false, "", ""); },
                    "(OnLoggerEvent) - Logger LineReady Sainte(Caller ID: , E1 Number: )"},
        MessageCase{"LineReadyPaneIncoming",
                    [] { return msg::lineReadyPaneText(true, "1133224455", "4002"); },
                    "(OnLoggerEvent) - Entrante(ID: 1133224455, E1 N\xba: 4002)"},
        MessageCase{"LineReadyPaneOutgoing",
                    [] { return msg::lineReadyPaneText(false, "\xe9", "7"); },
                    "(OnLoggerEvent) - Sainte(ID: \xe9, E1 N\xba: 7)"},
        MessageCase{"LineReadyStatusControlCharacters",
                    [] {
                        return msg::lineReadyStatusText(
                            true, std::string_view("11\r\n<1:2:3>x\0\x1b", 14), "40\n02\x7f");
                    },
                    "(OnLoggerEvent) - Logger LineReady Entrante(Caller ID: 11?"
                    "?<1:2:3>x??, "
                    "E1 Number: 40?02?)"},
        MessageCase{"LineReadyPaneControlCharacters",
                    [] { return msg::lineReadyPaneText(false, "\t\xe9\xff", "\r7\x80"); },
                    "(OnLoggerEvent) - Sainte(ID: ?\xe9\xff, E1 N\xba: ?7\x80)"},
        MessageCase{"LineOff", [] { return msg::LineOff; }, "(OnLoggerEvent) - Logger LineOff"},
        MessageCase{"CallCount", [] { return msg::callCountText(12); }, "12"},
        MessageCase{"EnableInputBufferFailed", [] { return msg::enableInputBufferFailedText(-1); },
                    "Erro ao habilitar InputBuffer.nRet -1"},
        MessageCase{"RecordingStarted", [] { return msg::recordFileText(0); },
                    "(OnLoggerEvent) - Iniciando grava\xe7\xe3o"},
        MessageCase{"RecordFileFailed", [] { return msg::recordFileText(2); },
                    "(OnLoggerEvent) - Erro ao gravar arquivo.nRet 2"},
        MessageCase{"RecordingFinished", [] { return msg::stopRecordFileText(0); },
                    "(OnLoggerEvent) - Grava\xe7\xe3o finalizada"},
        MessageCase{"StopRecordFileFailed", [] { return msg::stopRecordFileText(-9); },
                    "(OnLoggerEvent) - Erro ao interromper grava\xe7\xe3o.nRet -9"},
        MessageCase{"Recording", [] { return msg::Recording; }, "(OnRecordStart) - Gravando..."},
        MessageCase{"RecordingStopped", [] { return msg::recordStopText(0); },
                    "(OnRecordStop) - Parou de gravar"},
        MessageCase{"RecordingStoppedWithLogger", [] { return msg::recordStopText(1); },
                    "(OnRecordStop) - Parou de gravar"},
        MessageCase{"RecordingStoppedWithDriver", [] { return msg::recordStopText(2); },
                    "(OnRecordStop) - Parou de gravar"},
        MessageCase{"RecordingFailed", [] { return msg::recordStopText(3); },
                    "(OnRecordStop) - Erro ao gravar arquivo.nRet 3"},
        MessageCase{"RecordingStoppedUnknownStatus", [] { return msg::recordStopText(-3); },
                    "(OnRecordStop) - Parou de gravar"},
        MessageCase{"InputBufferDisabled", [] { return msg::disableInputBufferText(0); },
                    "(OnRecordStop) - InputBuffer desabilitado com sucesso"},
        MessageCase{"DisableInputBufferFailed", [] { return msg::disableInputBufferText(6); },
                    "(OnRecordStop) - Erro ao desabilitar InputBuffer.nRet 6"}),
    byName);

// An older store's traffic figures built as the window opens it; the
// store's path is outside text.
INSTANTIATE_TEST_SUITE_P(
    Store, Messages,
    ::testing::Values(
        MessageCase{
            "BuildingFigures",
            [] { return msg::storeBuildingFiguresText("/dados/Chamadas.db", 300000, 1000000); },
            "Banco de chamadas /dados/Chamadas.db: construindo as estat\xedsticas de "
            "tr\xe1"
            "fego a partir das chamadas: 300000 de 1000000"},
        MessageCase{"FiguresBuilt",
                    [] {
                        // The path is UTF-8, so the four bytes \xc3\xa7\xc3\xa3 come out as the
                        // two bytes \xe7\xe3. The count is written without digit grouping, as in
                        // the progress row above.
                        return msg::storeFiguresBuiltText("/dados/a\xc3\xa7\xc3\xa3o/Chamadas.db",
                                                          1000000);
                    },
                    "Banco de chamadas /dados/a\xe7\xe3o/Chamadas.db: estat\xedsticas de "
                    "tr\xe1"
                    "fego constru\xed"
                    "das a partir de 1000000 chamadas"}),
    byName);

using Problem = archivesender::SendingProblem;

// Why sending to the archive stopped, in the window's words around the
// archive's and the errors' own, which are outside text.
INSTANTIATE_TEST_SUITE_P(
    Archive, Messages,
    ::testing::Values(
        MessageCase{"Unreachable",
                    [] {
                        // The address and the error text both appear in this wording, while the
                        // status of 0 does not, as there was no reply to take one from.
                        return msg::archiveStoppedText({Problem::Kind::Unreachable,
                                                        "https://arquivo.example", 0,
                                                        "Connection"});
                    },
                    "Arquivo central: envio interrompido (o arquivo em https://arquivo.example "
                    "n\xe3o responde: Connection); as chamadas aguardam no banco e seguem quando "
                    "ele responder"},
        MessageCase{"Answered",
                    [] {
                        // With a reply, the status and its text are shown and the address is left
                        // out. The text is cleaned and converted as well: the line feed becomes a
                        // question mark and the two UTF-8 bytes \xc3\xa9 become the single \xe9.
                        return msg::archiveStoppedText(
                            {Problem::Kind::Answered, "https://a", 503, "busy\n\xc3\xa9"});
                    },
                    "Arquivo central: envio interrompido (o arquivo respondeu 503: busy?\xe9); as "
                    "chamadas aguardam no banco e seguem quando ele responder"},
        MessageCase{
            "NoneTaken",
            [] {
                // The kind alone decides this wording; the address and the 0 are not shown, and
                // the empty text leaves no colon or empty parentheses behind.
                return msg::archiveStoppedText({Problem::Kind::NoneTaken, "https://a", 0, {}});
            },
            "Arquivo central: envio interrompido (o arquivo n\xe3o confirmou nenhuma das "
            "chamadas enviadas); as chamadas aguardam no banco e seguem quando ele "
            "responder"},
        MessageCase{"StoreFailed",
                    [] {
                        // The failure is in the local store, so the address is empty and the
                        // reason names the database. The closing words about waiting calls are the
                        // same as for the other kinds.
                        return msg::archiveStoppedText(
                            {Problem::Kind::StoreFailed, {}, 0, "database is locked"});
                    },
                    "Arquivo central: envio interrompido (o banco de chamadas falhou: database "
                    "is locked); as chamadas aguardam no banco e seguem quando ele responder"},
        MessageCase{"TokenRefused",
                    [] {
                        // The reason in parentheses has the same form as in the Answered row, but
                        // this function puts another message around it: sending has stopped until
                        // the token is looked at, and there is no promise that calls follow once
                        // the archive responds.
                        return msg::archiveTokenRefusedText(
                            {Problem::Kind::Answered, "https://a", 401, "unknown site token"});
                    },
                    "Arquivo central: o token do site foi recusado (o arquivo respondeu 401: "
                    "unknown site token); envio parado: verifique archive/token"},
        MessageCase{"RecordingUnreadable",
                    [] {
                        // The flag true selects the wording for a recording that could not be read
                        // here, and false, in the next row, the one for a recording the archive
                        // turned down. Both say it will not be sent. Only the path is converted
                        // from UTF-8 in this row, since the reason is plain ASCII.
                        return msg::archiveRecordingRefusedText(
                            {"2026/12/14/09/a\xc3\xa7.wav", 7, true, "No such file"});
                    },
                    "Arquivo central: a grava\xe7\xe3o 2026/12/14/09/a\xe7.wav da chamada 7 n\xe3o "
                    "ser\xe1 enviada: n\xe3o pode ser lida (No such file)"},
        MessageCase{"RecordingRefused",
                    [] {
                        // The number printed is the call's, 12, and the reason follows the refusal
                        // in parentheses instead of the reading error.
                        return msg::archiveRecordingRefusedText(
                            {"x.wav", 12, false, "the SHA-256 differs"});
                    },
                    "Arquivo central: a grava\xe7\xe3o x.wav da chamada 12 n\xe3o ser\xe1 "
                    "enviada: o arquivo a recusou (the SHA-256 differs)"},
        MessageCase{"RecordingUnreadableNow",
                    [] {
                        // A recording that can't be read for now takes a separate function, whose
                        // message promises a later sending where the two rows above rule it out.
                        // The reason repeats the path, so the conversion has to reach both places,
                        // and the line feed at its end shows as a question mark before the closing
                        // parenthesis.
                        return msg::archiveRecordingUnreadableText(
                            {"14/a\xc3\xa7.wav", 9, "14/a\xc3\xa7.wav: no such file\n"});
                    },
                    "Arquivo central: a grava\xe7\xe3o 14/a\xe7.wav da chamada 9 n\xe3o pode ser "
                    "lida agora (14/a\xe7.wav: no such file?); ser\xe1 enviada quando puder ser "
                    "lida"},
        MessageCase{"CallRefused",
                    [] {
                        // Here it is the call itself that is refused, so no recording path takes
                        // part; the archive's own explanation is passed on in its original
                        // language.
                        return msg::archiveCallRefusedText(
                            {31, "channel: must be an integer from 1 to 30"});
                    },
                    "Arquivo central: a chamada 31 n\xe3o ser\xe1 enviada: o arquivo a recusou "
                    "(channel: must be an integer from 1 to 30)"},
        MessageCase{"DeletionCarriedOut",
                    [] {
                        // The first number is the request's and the third value the count of calls
                        // deleted. The second value, 8133445566, does not appear in the line. An
                        // empty list of failures ends the message right after the count, with no
                        // mention of another try.
                        return msg::archiveDeletionText({7, "8133445566", 12, {}});
                    },
                    "Arquivo central: pedido de exclus\xe3o 7: 12 chamadas exclu\xed"
                    "das deste local"},
        MessageCase{"DeletionOfNone",
                    [] {
                        // A request that matched no calls still produces a line, with 0 as its
                        // count, so the log shows it was carried out.
                        return msg::archiveDeletionText({3, "2000", 0, {}});
                    },
                    "Arquivo central: pedido de exclus\xe3o 3: 0 chamadas exclu\xed"
                    "das deste local"},
        MessageCase{"DeletionWithRecordingsLeft",
                    [] {
                        // Each recording that could not be deleted adds its own clause after a
                        // semicolon, in list order, with its path and reason. The notice of a new
                        // try comes once, after the last clause, however many there are. Paths and
                        // reasons are both outside text: \xc3\xa7 in the first path becomes \xe7,
                        // and the line feed in the second reason becomes a question mark. The noun
                        // stays plural for a count of 1, so the wording around the number is
                        // fixed.
                        return msg::archiveDeletionText({8,
                                                         "2000",
                                                         1,
                                                         {{"09/a\xc3\xa7.wav", "Permission denied"},
                                                          {"10/b.wav", "it is a link\n"}}});
                    },
                    "Arquivo central: pedido de exclus\xe3o 8: 1 chamadas exclu\xed"
                    "das deste local; n\xe3o foi poss\xedvel excluir a grava\xe7\xe3o 09/a\xe7.wav "
                    "(Permission denied); n\xe3o foi poss\xedvel excluir a grava\xe7\xe3o "
                    "10/b.wav (it is a link?); nova tentativa na pr\xf3xima consulta ao arquivo"}),
    byName);

} // namespace
