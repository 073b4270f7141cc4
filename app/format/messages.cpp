// SPDX-License-Identifier: Apache-2.0
#include "messages.h"

#include "buffertext.h"
#include "encoding/cp1252.h"
#include "outsidetext.h"

#include "audiofile/formats.h"

namespace msg {

namespace {

// Pieces of the lines below, which only the functions here put together.
const std::string DllVersion = cp1252::fromUtf8("Versão DLL -> ");
// A whole line: dllVersionText returns it without the code, so it has no "nRet" ending for a
// number to follow.
const std::string DllVersionFailed = cp1252::fromUtf8("Versão DLL -> Falha");
const std::string OcxVersion = cp1252::fromUtf8("Versão OCX -> ");
const std::string OcxVersionFailed = cp1252::fromUtf8("Versão OCX -> Falha");
// The texts ending in "nRet " keep that last space because withCode puts the number straight after
// it: code -5 gives "...placa.nRet -5".
const std::string StartFailed = cp1252::fromUtf8("Nao foi possivel inicializar a placa.nRet ");
const std::string DriverVersion = cp1252::fromUtf8("Versao Driver= ");
const std::string FirmwareVersion = cp1252::fromUtf8("Versao Firmware= ");
const std::string CardSyncConfigured =
    cp1252::fromUtf8("Sincronismo da placa configurado com sucesso");
const std::string CardSyncFailed =
    cp1252::fromUtf8("Erro ao configurar o sincronismo da placa.nRet ");
const std::string AutoAlarmConfigured =
    cp1252::fromUtf8("Alarme automatico configurado com sucesso");
const std::string AutoAlarmFailed =
    cp1252::fromUtf8("Erro ao configurar o alarme automatico.nRet ");
const std::string StopFailed = cp1252::fromUtf8("Erro ao finalizar a Ambaro.nRet ");
const std::string Stopped = cp1252::fromUtf8("A Ambaro foi finalizada com sucesso!");
const std::string CreateLoggerFailed = cp1252::fromUtf8("Erro ao criar controle de gravação.nRet ");
const std::string SetRecordFormatFailed =
    cp1252::fromUtf8("Erro ao setar formato de gravação como WavePCM.nRet ");
const std::string EnableSamplesFailed =
    cp1252::fromUtf8("Erro ao habilitar amostras para a placa.nRet ");
const std::string DestroyLoggerFailed =
    cp1252::fromUtf8("Erro ao desativar controle de gravação.nRet ");
const std::string LoggerDestroyed = cp1252::fromUtf8("Controle de gravação *Desativado*");
// The folder's path goes between this piece and the next; with no folder to name,
// linesInMemoryText uses the whole line of LinesInMemoryNoFolder instead.
const std::string LinesInMemoryAt =
    cp1252::fromUtf8("Aviso: não foi possível guardar as linhas do log em ");
const std::string LinesInMemoryAtEnd = cp1252::fromUtf8("; elas ficam na memória");
const std::string LinesInMemoryNoFolder = cp1252::fromUtf8(
    "Aviso: sem pasta de cache para guardar as linhas do log; elas ficam na memória");
const std::string LineReady = cp1252::fromUtf8("(OnLoggerEvent) - Logger LineReady ");
// Both line-ready texts share the two direction words; only the labels around the numbers differ
// between the status pane and the direction's pane.
const std::string Incoming = cp1252::fromUtf8("Entrante");
const std::string Outgoing = cp1252::fromUtf8("Sainte");
// Opens a parenthesis that lineReadyStatusText closes after the second number; PaneCallerId does
// the same for lineReadyPaneText.
const std::string StatusCallerId = cp1252::fromUtf8("(Caller ID: ");
const std::string StatusE1Number = cp1252::fromUtf8(", E1 Number: ");
const std::string PaneCallerId = cp1252::fromUtf8("(ID: ");
const std::string PaneE1Number = cp1252::fromUtf8(", E1 Nº: ");
const std::string EnableInputBufferFailed = cp1252::fromUtf8("Erro ao habilitar InputBuffer.nRet ");
const std::string RecordFileFailed =
    cp1252::fromUtf8("(OnLoggerEvent) - Erro ao gravar arquivo.nRet ");
const std::string RecordingStarted = cp1252::fromUtf8("(OnLoggerEvent) - Iniciando gravação");
const std::string StopRecordFileFailed =
    cp1252::fromUtf8("(OnLoggerEvent) - Erro ao interromper gravação.nRet ");
const std::string RecordingFinished = cp1252::fromUtf8("(OnLoggerEvent) - Gravação finalizada");
const std::string RecordingStopped = cp1252::fromUtf8("(OnRecordStop) - Parou de gravar");
const std::string RecordingFailed =
    cp1252::fromUtf8("(OnRecordStop) - Erro ao gravar arquivo.nRet ");
const std::string DisableInputBufferFailed =
    cp1252::fromUtf8("(OnRecordStop) - Erro ao desabilitar InputBuffer.nRet ");
const std::string InputBufferDisabled =
    cp1252::fromUtf8("(OnRecordStop) - InputBuffer desabilitado com sucesso");

// Ends in a space because a file's path follows at once; the pieces that come after the path bring
// their own ": ".
const std::string Settings = cp1252::fromUtf8("Configuração ");
const std::string SettingsUnreadable =
    cp1252::fromUtf8(": o arquivo não pode ser lido; usados os valores padrão");
const std::string SettingRejected = cp1252::fromUtf8(": valor inválido em ");
// The parenthesis opened here is closed by the first character of SettingDefaultKept, so the two
// pieces have to stay together and in this order.
const std::string SettingExpected = cp1252::fromUtf8(" (esperado ");
const std::string SettingDefaultKept = cp1252::fromUtf8("); usado o padrão: ");
const std::string RecordingListUnusable =
    cp1252::fromUtf8("; nenhuma chamada é gravada até que a lista possa ser usada");
const std::string Store = cp1252::fromUtf8("Banco de chamadas ");
// Opens the parenthesis around the reason; StoreFailingKept closes it.
const std::string StoreFailing = cp1252::fromUtf8(": não foi possível gravar (");
const std::string StoreFailingKept = cp1252::fromUtf8("); as chamadas aguardam e seguem nos logs");
const std::string StoreDropping =
    cp1252::fromUtf8(": a fila está cheia, chamadas novas estão sendo perdidas");
const std::string StoreWritingAgain = cp1252::fromUtf8(": gravando novamente");
const std::string StoreLost = cp1252::fromUtf8(" chamadas perdidas");
// For the store line that names no file, hence the colon where Store leaves room for a path.
const std::string StoreRefused = cp1252::fromUtf8("Banco de chamadas: ");
const std::string StoreBuildingFigures =
    cp1252::fromUtf8(": construindo as estatísticas de tráfego a partir das chamadas: ");
const std::string StoreBuildingOf = cp1252::fromUtf8(" de ");
const std::string StoreFiguresBuilt =
    cp1252::fromUtf8(": estatísticas de tráfego construídas a partir de ");
const std::string StoreFiguresCalls = cp1252::fromUtf8(" chamadas");
const std::string Archive = cp1252::fromUtf8("Arquivo central: ");
// Follows Settings and the file's path, not Archive, so it begins with its own colon.
const std::string ArchiveTokenExposed = cp1252::fromUtf8(
    ": archive/token pode ser lido por outros usuários além do dono; envio ao arquivo central "
    "desativado (deixe o arquivo legível só pelo dono: chmod 600)");
// Left open for the text of archiveProblemText; ArchiveStoppedKept closes the parenthesis.
// ArchiveTokenRefused and ArchiveTokenRefusedStop pair up in the same way.
const std::string ArchiveStopped = cp1252::fromUtf8("envio interrompido (");
const std::string ArchiveStoppedKept =
    cp1252::fromUtf8("); as chamadas aguardam no banco e seguem quando ele responder");
const std::string ArchiveResumed = cp1252::fromUtf8("envio retomado");
const std::string ArchiveTokenRefused = cp1252::fromUtf8("o token do site foi recusado (");
const std::string ArchiveTokenRefusedStop =
    cp1252::fromUtf8("); envio parado: verifique archive/token");
const std::string ArchiveUnreachable = cp1252::fromUtf8("o arquivo em ");
const std::string ArchiveNoAnswer = cp1252::fromUtf8(" não responde: ");
const std::string ArchiveAnswered = cp1252::fromUtf8("o arquivo respondeu ");
const std::string ArchiveNoneTaken =
    cp1252::fromUtf8("o arquivo não confirmou nenhuma das chamadas enviadas");
const std::string ArchiveStoreFailed = cp1252::fromUtf8("o banco de chamadas falhou: ");
const std::string ArchiveRecording = cp1252::fromUtf8("a gravação ");
const std::string ArchiveOfCall = cp1252::fromUtf8(" da chamada ");
// This piece, ArchiveRecordingRefused and ArchiveCallRefused leave their parenthesis to the
// function that uses them, which adds the ")" after the detail.
const std::string ArchiveRecordingUnreadable =
    cp1252::fromUtf8(" não será enviada: não pode ser lida (");
const std::string ArchiveRecordingRefused =
    cp1252::fromUtf8(" não será enviada: o arquivo a recusou (");
// Closed by ArchiveRecordingGoesLater, which also carries the promise of a later try, so no ")" is
// added in the function.
const std::string ArchiveRecordingUnreadableNow = cp1252::fromUtf8(" não pode ser lida agora (");
const std::string ArchiveRecordingGoesLater =
    cp1252::fromUtf8("); será enviada quando puder ser lida");
const std::string ArchiveCall = cp1252::fromUtf8("a chamada ");
const std::string ArchiveCallRefused = cp1252::fromUtf8(" não será enviada: o arquivo a recusou (");
const std::string ArchiveDeletion = cp1252::fromUtf8("pedido de exclusão ");
const std::string ArchiveDeletionDone = cp1252::fromUtf8(" chamadas excluídas deste local");
// Begins with "; " because it is repeated for each recording left behind, after the count of
// calls.
const std::string ArchiveDeletionFailed =
    cp1252::fromUtf8("; não foi possível excluir a gravação ");
const std::string ArchiveDeletionAgain =
    cp1252::fromUtf8("; nova tentativa na próxima consulta ao arquivo");
const std::string RetentionSweep = cp1252::fromUtf8("Retenção: ");
const std::string RetentionRemoved = cp1252::fromUtf8(" gravações removidas, ");
const std::string RetentionBytes = cp1252::fromUtf8(" bytes");

// What settingRejectedText needs to know of one setting. The two strings are already in
// Windows-1252 and must not be converted a second time.
struct SettingText
{
    // Points at a string literal, so it stays valid for the whole run; the keys are plain ASCII
    // and need no conversion.
    const char *key;
    std::string expected;
    std::string kept;
};

// "wav, flac ou opus", from the table of formats.
std::string recordingFormatChoices()
{
    // Built in UTF-8; settingText converts the finished list.
    std::string text;
    const auto formats = audiofile::formats();
    // The first entry is tested before the last, so a table of one format gives its code alone,
    // with no " ou " before it.
    for (std::size_t i = 0; i < formats.size(); ++i)
        text += (i == 0                    ? ""
                 : i + 1 == formats.size() ? " ou "
                                           : ", ") +
                std::string(formats[i].code);
    return text;
}

// "com format=opus, um número de kb/s de 6 a 64", for each format whose
// bitrate is chosen; the window records mono.
std::string recordingBitrateChoices()
{
    // Also UTF-8 until settingText converts it.
    std::string text;
    for (const audiofile::Format &format : audiofile::formats()) {
        // Formats with no bitrate to choose are left out, which is why the separator below depends
        // on whether the text is still empty and not on the position in the table.
        if (!format.bitrates.chosen())
            continue;
        const audiofile::BitrateRange &mono = format.bitrates.mono;
        // With a range of 6 to 64 and a default of, say, 24, the piece ends in "de 6 a 64 (padrão
        // 24)"; a second such format follows after "; ".
        text += (text.empty() ? "com format=" : "; com format=") + std::string(format.code) +
                ", um número de kb/s de " + std::to_string(mono.lowest) + " a " +
                std::to_string(mono.highest) + " (padrão " + std::to_string(mono.byDefault) + ")";
    }
    return text;
}

// Gives the key, the values accepted and the default for a refused setting. These words only
// describe the rules, so a change to a default or a range where the settings are read has to be
// made here too, except for the formats and bitrates, which come from the table.
SettingText settingText(Setting setting)
{
    // There is no default label, so a compiler that checks enum switches can point out a new
    // Setting with no case here. Without a case it would be reported as retention/gigabytes.
    switch (setting) {
    case Setting::Site:
        return {"site", cp1252::fromUtf8("um nome"), cp1252::fromUtf8("o nome da máquina")};
    case Setting::StoreFile:
        return {"store/file", cp1252::fromUtf8("um arquivo"),
                cp1252::fromUtf8("Chamadas.db na pasta dos logs")};
    case Setting::RetentionDays:
        return {"retention/days", cp1252::fromUtf8("um número inteiro de dias, 1 ou mais"),
                cp1252::fromUtf8("manter todas as gravações")};
    case Setting::RecordingFormat:
        // The choices and the default both come from audiofile, so a format added to its table
        // shows up in this text by itself.
        return {"recording/format", cp1252::fromUtf8(recordingFormatChoices()),
                std::string(audiofile::defaultFormat().code)};
    case Setting::RecordingBitrate:
        return {"recording/bitrate", cp1252::fromUtf8(recordingBitrateChoices()),
                cp1252::fromUtf8("a taxa do formato")};
    case Setting::ArchiveUrl:
        return {"archive/url", cp1252::fromUtf8("uma URL https:// (http:// só para esta máquina)"),
                cp1252::fromUtf8("não enviar ao arquivo central")};
    case Setting::ArchiveToken:
        return {"archive/token", cp1252::fromUtf8("o token do site, com archive/url"),
                cp1252::fromUtf8("não enviar ao arquivo central")};
    // Leaves the switch for the return below it, which gives the function a result on every path.
    case Setting::RetentionGigabytes:
        break;
    }
    return {"retention/gigabytes", cp1252::fromUtf8("um número de gigabytes maior que 0"),
            cp1252::fromUtf8("manter todas as gravações")};
}

// A path or a reason from outside, UTF-8, as it may go into a line.
std::string outsideUtf8(std::string_view text)
{
    // Conversion comes first, so the control characters are looked for in the very bytes that go
    // into the line: a line feed among them becomes "?". Text already in Windows-1252 goes to
    // outsideText directly, since its accented bytes are not valid UTF-8.
    return outsideText(cp1252::fromUtf8(text));
}

std::string withCode(const std::string &message, std::int32_t code)
{
    // Nothing is put between the two, so the message has to end in whatever should separate it
    // from the number. Negative codes keep their sign.
    return message + std::to_string(code);
}

// Any code but 0, negative ones included, counts as a failure. The failure text comes before the
// success text, and as both are strings a swapped pair would still compile.
std::string outcome(std::int32_t code, const std::string &failed, const std::string &done)
{
    return code != 0 ? withCode(failed, code) : done;
}

// Why sending stopped, in the window's words; the archive's and the
// errors' own in theirs.
std::string archiveProblemText(const archivesender::SendingProblem &problem)
{
    using Kind = archivesender::SendingProblem::Kind;
    // Each kind uses its own fields of the problem: the origin and detail for Unreachable, the
    // status and detail for Answered, none for NoneTaken. The result is a fragment without a full
    // stop, since its callers set it inside parentheses.
    switch (problem.kind) {
    case Kind::Unreachable:
        return ArchiveUnreachable + outsideUtf8(problem.origin) + ArchiveNoAnswer +
               outsideUtf8(problem.detail);
    case Kind::Answered:
        // Status 503 with the detail "busy" reads "o arquivo respondeu 503: busy".
        return ArchiveAnswered + std::to_string(problem.status) + ": " +
               outsideUtf8(problem.detail);
    case Kind::NoneTaken:
        return ArchiveNoneTaken;
    case Kind::StoreFailed:
        // StoreFailed shares the return after the switch, so a value outside the enumeration would
        // also read as a failure of the call store.
        break;
    }
    return ArchiveStoreFailed + outsideUtf8(problem.detail);
}

} // namespace

std::string dllVersionText(std::int32_t code, std::span<const char> version)
{
    // The buffer is read only when the code is 0. bufferText ends the text at its first zero byte
    // before outsideText masks control characters; in the other order the zero bytes would turn
    // into "?" and the end would be lost. The bytes are not converted, so they are taken as being
    // in the panes' code page.
    return code != 0 ? DllVersionFailed : DllVersion + outsideText(bufferText(version));
}

std::string ocxVersionText(std::int32_t code, std::span<const char> version)
{
    // Same order of steps as in dllVersionText, and the code is likewise left out of the failure
    // line.
    return code != 0 ? OcxVersionFailed : OcxVersion + outsideText(bufferText(version));
}

std::string startFailedText(std::int32_t code, std::span<const char> errorText)
{
    // With code 5 and the text "no board" the line ends in "nRet 5 (no board) ", the space after
    // the parenthesis included.
    return withCode(StartFailed, code) + " (" + outsideText(bufferText(errorText)) + ") ";
}

std::string driverVersionText(std::int32_t version)
{
    // withCode serves here only to append a number; the version is not tested, so 0 or a negative
    // value is written as it comes.
    return withCode(DriverVersion, version);
}

std::string firmwareVersionText(std::int32_t version)
{
    return withCode(FirmwareVersion, version);
}

std::string cardSyncText(std::int32_t code)
{
    // The failure goes first, in the order outcome expects.
    return outcome(code, CardSyncFailed, CardSyncConfigured);
}

std::string autoAlarmText(std::int32_t code)
{
    return outcome(code, AutoAlarmFailed, AutoAlarmConfigured);
}

std::string driverStopText(std::int32_t code)
{
    return outcome(code, StopFailed, Stopped);
}

std::string createLoggerFailedText(std::int32_t code)
{
    // There is no success branch: code 0 would also read as a failure, so this is to be called
    // only once the step has failed. The other functions named ...FailedText that take just a code
    // work the same way.
    return withCode(CreateLoggerFailed, code);
}

std::string setRecordFormatFailedText(std::int32_t code)
{
    return withCode(SetRecordFormatFailed, code);
}

std::string enableSamplesFailedText(std::int32_t code)
{
    return withCode(EnableSamplesFailed, code);
}

std::string destroyLoggerText(std::int32_t code)
{
    return outcome(code, DestroyLoggerFailed, LoggerDestroyed);
}

std::string linesInMemoryText(std::string_view cacheFolder)
{
    // An empty path stands for having no cache folder, not for a folder whose name is unknown.
    if (cacheFolder.empty())
        return LinesInMemoryNoFolder;
    return LinesInMemoryAt + outsideText(cp1252::fromUtf8(cacheFolder)) + LinesInMemoryAtEnd;
}

std::string lineReadyStatusText(bool incoming, std::string_view callingNumber,
                                std::string_view dialledNumber)
{
    // The numbers are masked but not converted. An incoming call from 1133 to 2000 gives
    // "(OnLoggerEvent) - Logger LineReady Entrante(Caller ID: 1133, E1 Number: 2000)", with no
    // space before the parenthesis. An empty number leaves its label with nothing after it.
    return LineReady + (incoming ? Incoming : Outgoing) + StatusCallerId +
           outsideText(callingNumber) + StatusE1Number + outsideText(dialledNumber) + ")";
}

std::string lineReadyPaneText(bool incoming, std::string_view callingNumber,
                              std::string_view dialledNumber)
{
    // The same call reads "(OnLoggerEvent) - Entrante(ID: 1133, E1 Nº: 2000)" here.
    return LoggerEventPrefix + (incoming ? Incoming : Outgoing) + PaneCallerId +
           outsideText(callingNumber) + PaneE1Number + outsideText(dialledNumber) + ")";
}

std::string callCountText(std::int32_t count)
{
    // The bare number, with no label around it.
    return std::to_string(count);
}

std::string enableInputBufferFailedText(std::int32_t code)
{
    return withCode(EnableInputBufferFailed, code);
}

std::string recordFileText(std::int32_t code)
{
    return outcome(code, RecordFileFailed, RecordingStarted);
}

std::string stopRecordFileText(std::int32_t code)
{
    return outcome(code, StopRecordFileFailed, RecordingFinished);
}

std::string recordStopText(std::int32_t stopStatus)
{
    constexpr std::int32_t kFileNotWritten = 3;
    // Unlike the codes passed to outcome, a non-zero status is not a failure in itself: 1 or 2
    // gives the plain "Parou de gravar" line, without the number, and only 3 gives the error.
    return stopStatus == kFileNotWritten ? withCode(RecordingFailed, stopStatus) : RecordingStopped;
}

std::string disableInputBufferText(std::int32_t code)
{
    return outcome(code, DisableInputBufferFailed, InputBufferDisabled);
}

const std::string LogSaved = cp1252::fromUtf8("Log salvo com sucesso");

const std::string StartingBoard = cp1252::fromUtf8("Iniciando Placa...");
const std::string BoardStarted = cp1252::fromUtf8("Placa inicializada com sucesso");
const std::string LoggerCreated = cp1252::fromUtf8("Criou controle de gravação");

const std::string LineOff = cp1252::fromUtf8("(OnLoggerEvent) - Logger LineOff");

const std::string Recording = cp1252::fromUtf8("(OnRecordStart) - Gravando...");

// Shared by lineReadyPaneText and by loggerStatusText in signalling.cpp, so a change of wording
// shows in both.
const std::string LoggerEventPrefix = cp1252::fromUtf8("(OnLoggerEvent) - ");

// The arrows tell the spans apart at a glance: long for the first span of a
// board, short for the second.
const std::string R2FirstSpan = "R2 " + std::string(26, '-') + "> ";
// The count comes before the character in this constructor; the other way round it would still
// compile, as 45 copies of a control character. The signal's number follows the closing space: "R2
// ---> 5" for signal 5 on a second span.
const std::string R2SecondSpan = "R2 " + std::string(3, '-') + "> ";
const std::string MfFirstSpan = "MF " + std::string(21, '-') + "> ";
const std::string MfSecondSpan = "MF " + std::string(8, '-') + "> ";
// No space after the colon, so the number follows it directly.
const std::string CallerId = cp1252::fromUtf8("(OnCallerID) - CallerID:");
// e1AlarmText adds the card's number and a text that brings its own leading space: "(OnE1Alarm) -
// Placa 2 ->Perda de sinal ON".
const std::string AlarmBoard = cp1252::fromUtf8("(OnE1Alarm) - Placa ");
const std::string ErrorDetected = cp1252::fromUtf8("(OnErrorDetected) - Erro: ");

std::string settingsUnreadableText(std::string_view file)
{
    return Settings + outsideUtf8(file) + SettingsUnreadable;
}

std::string settingRejectedText(std::string_view file, Setting setting, std::string_view value)
{
    const SettingText text = settingText(setting);
    // The value is quoted so that an empty one or one with spaces at its ends can be seen. The
    // value "0" for retention/days gives: valor inválido em retention/days = "0" (esperado um
    // número inteiro de dias, 1 ou mais); usado o padrão: manter todas as gravações. Only the file
    // and the value come from outside, so only they pass through outsideUtf8.
    return Settings + outsideUtf8(file) + SettingRejected + text.key + " = \"" +
           outsideUtf8(value) + "\"" + SettingExpected + text.expected + SettingDefaultKept +
           text.kept;
}

std::string recordingListUnusableText(std::string_view file, std::string_view key,
                                      std::string_view reason)
{
    // The key is masked and converted like the reason, as it arrives from the caller and not from
    // settingText.
    return Settings + outsideUtf8(file) + ": " + outsideUtf8(key) + ": " + outsideUtf8(reason) +
           RecordingListUnusable;
}

std::string storeFailingText(std::string_view file, std::string_view reason)
{
    // The reason sits inside the parentheses that the pieces on either side of it open and close.
    return Store + outsideUtf8(file) + StoreFailing + outsideUtf8(reason) + StoreFailingKept;
}

std::string storeDroppingText(std::string_view file)
{
    return Store + outsideUtf8(file) + StoreDropping;
}

std::string storeWritingAgainText(std::string_view file, std::int64_t lost)
{
    const std::string writing = Store + outsideUtf8(file) + StoreWritingAgain;
    // The count is added only when calls were lost: 4 gives ": gravando novamente; 4 chamadas
    // perdidas", while 0 ends the line at "novamente".
    return lost > 0 ? writing + "; " + std::to_string(lost) + StoreLost : writing;
}

std::string storeRefusedText(std::string_view problem)
{
    return StoreRefused + outsideUtf8(problem);
}

std::string storeBuildingFiguresText(std::string_view file, std::int64_t done, std::int64_t total)
{
    // Progress reads as "500 de 2000"; the two numbers are written as given, with no check that
    // the first is the smaller.
    return Store + outsideUtf8(file) + StoreBuildingFigures + std::to_string(done) +
           StoreBuildingOf + std::to_string(total);
}

std::string storeFiguresBuiltText(std::string_view file, std::int64_t total)
{
    return Store + outsideUtf8(file) + StoreFiguresBuilt + std::to_string(total) +
           StoreFiguresCalls;
}

std::string archiveTokenExposedText(std::string_view file)
{
    // Starts like the settings lines because the file named is the settings file that holds the
    // token.
    return Settings + outsideUtf8(file) + ArchiveTokenExposed;
}

std::string archiveStoppedText(const archivesender::SendingProblem &problem)
{
    // The problem's text is already converted and masked by archiveProblemText, so it is joined as
    // it is; a second conversion would garble its accents.
    return Archive + ArchiveStopped + archiveProblemText(problem) + ArchiveStoppedKept;
}

std::string archiveResumedText()
{
    return Archive + ArchiveResumed;
}

std::string archiveTokenRefusedText(const archivesender::SendingProblem &problem)
{
    // The same problem text as in archiveStoppedText with another ending: here sending waits for
    // the token to be checked, there the calls go on when the archive answers.
    return Archive + ArchiveTokenRefused + archiveProblemText(problem) + ArchiveTokenRefusedStop;
}

std::string archiveRecordingRefusedText(const archivesender::RefusedRecording &refused)
{
    // Covers both ways a recording is given up for good: it cannot be read here, or the archive
    // turned it down. The flag picks the wording, and the detail is the reason in either case.
    return Archive + ArchiveRecording + outsideUtf8(refused.path) + ArchiveOfCall +
           std::to_string(refused.callId) +
           (refused.unreadable ? ArchiveRecordingUnreadable : ArchiveRecordingRefused) +
           outsideUtf8(refused.detail) + ")";
}

std::string archiveRecordingUnreadableText(const archivesender::UnreadableRecording &unreadable)
{
    // For a recording that may still go later; one given up as unreadable is reported by
    // archiveRecordingRefusedText with its flag set.
    return Archive + ArchiveRecording + outsideUtf8(unreadable.path) + ArchiveOfCall +
           std::to_string(unreadable.callId) + ArchiveRecordingUnreadableNow +
           outsideUtf8(unreadable.detail) + ArchiveRecordingGoesLater;
}

std::string archiveCallRefusedText(const archivesender::RefusedCall &refused)
{
    return Archive + ArchiveCall + std::to_string(refused.callId) + ArchiveCallRefused +
           outsideUtf8(refused.detail) + ")";
}

std::string archiveDeletionText(const archivesender::DeletionCarriedOut &done)
{
    // Order 7 with 3 calls and no failures gives "Arquivo central: pedido de exclusão 7: 3
    // chamadas excluídas deste local".
    std::string text = Archive + ArchiveDeletion + std::to_string(done.order) + ": " +
                       std::to_string(done.calls) + ArchiveDeletionDone;
    // Every failure goes into the same line, so its length grows with the number of recordings
    // that stayed.
    for (const calls::UndeletedRecording &failure : done.failures)
        text += ArchiveDeletionFailed + outsideUtf8(failure.path) + " (" +
                outsideUtf8(failure.reason) + ")";
    // The note about another try is added once, after the last failure, and only if there was one.
    return done.failures.empty() ? text : text + ArchiveDeletionAgain;
}

std::string retentionSweepText(std::int64_t files, std::uint64_t bytes)
{
    // Both figures are written in full, without units scaled or digits grouped: "Retenção: 12
    // gravações removidas, 3456 bytes".
    return RetentionSweep + std::to_string(files) + RetentionRemoved + std::to_string(bytes) +
           RetentionBytes;
}

std::string retentionFailureText(std::string_view problem)
{
    // Shares its prefix with the sweep's own line, so the two kinds can be found together in a
    // log.
    return RetentionSweep + outsideUtf8(problem);
}

} // namespace msg
