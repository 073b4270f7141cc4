#include "messages.h"

#include "buffertext.h"
#include "encoding/cp1252.h"
#include "outsidetext.h"

namespace msg {

namespace {

// Pieces of the lines below, which only the functions here put together.
const std::string DllVersion = cp1252::fromUtf8("Versão DLL -> ");
const std::string DllVersionFailed = cp1252::fromUtf8("Versão DLL -> Falha");
const std::string OcxVersion = cp1252::fromUtf8("Versão OCX -> ");
const std::string OcxVersionFailed = cp1252::fromUtf8("Versão OCX -> Falha");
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
const std::string LinesInMemoryAt =
    cp1252::fromUtf8("Aviso: não foi possível guardar as linhas do log em ");
const std::string LinesInMemoryAtEnd = cp1252::fromUtf8("; elas ficam na memória");
const std::string LinesInMemoryNoFolder = cp1252::fromUtf8(
    "Aviso: sem pasta de cache para guardar as linhas do log; elas ficam na memória");
const std::string LineReady = cp1252::fromUtf8("(OnLoggerEvent) - Logger LineReady ");
const std::string Incoming = cp1252::fromUtf8("Entrante");
const std::string Outgoing = cp1252::fromUtf8("Sainte");
const std::string StatusCallerId = cp1252::fromUtf8("(Caller ID: ");
const std::string StatusE1Number = cp1252::fromUtf8(", E1 Number: ");
const std::string LoggerEventPrefix = cp1252::fromUtf8("(OnLoggerEvent) - ");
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

std::string withCode(const std::string &message, std::int32_t code)
{
    return message + std::to_string(code);
}

std::string outcome(std::int32_t code, const std::string &failed, const std::string &done)
{
    return code != 0 ? withCode(failed, code) : done;
}

} // namespace

std::string dllVersionText(std::int32_t code, std::span<const char> version)
{
    return code != 0 ? DllVersionFailed : DllVersion + outsideText(bufferText(version));
}

std::string ocxVersionText(std::int32_t code, std::span<const char> version)
{
    return code != 0 ? OcxVersionFailed : OcxVersion + outsideText(bufferText(version));
}

std::string startFailedText(std::int32_t code, std::span<const char> errorText)
{
    return withCode(StartFailed, code) + " (" + outsideText(bufferText(errorText)) + ") ";
}

std::string driverVersionText(std::int32_t version)
{
    return withCode(DriverVersion, version);
}

std::string firmwareVersionText(std::int32_t version)
{
    return withCode(FirmwareVersion, version);
}

std::string cardSyncText(std::int32_t code)
{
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
    if (cacheFolder.empty())
        return LinesInMemoryNoFolder;
    return LinesInMemoryAt + outsideText(cp1252::fromUtf8(cacheFolder)) + LinesInMemoryAtEnd;
}

std::string lineReadyStatusText(bool incoming, std::string_view callingNumber,
                                std::string_view dialledNumber)
{
    return LineReady + (incoming ? Incoming : Outgoing) + StatusCallerId +
           outsideText(callingNumber) + StatusE1Number + outsideText(dialledNumber) + ")";
}

std::string lineReadyPaneText(bool incoming, std::string_view callingNumber,
                              std::string_view dialledNumber)
{
    return LoggerEventPrefix + (incoming ? Incoming : Outgoing) + PaneCallerId +
           outsideText(callingNumber) + PaneE1Number + outsideText(dialledNumber) + ")";
}

std::string callCountText(std::int32_t count)
{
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

// The arrows tell the spans apart at a glance: long for the first span of a
// board, short for the second.
const std::string R2FirstSpan = "R2 " + std::string(26, '-') + "> ";
const std::string R2SecondSpan = "R2 " + std::string(3, '-') + "> ";
const std::string MfFirstSpan = "MF " + std::string(21, '-') + "> ";
const std::string MfSecondSpan = "MF " + std::string(8, '-') + "> ";
const std::string CallerId = cp1252::fromUtf8("(OnCallerID) - CallerID:");
const std::string AlarmBoard = cp1252::fromUtf8("(OnE1Alarm) - Placa ");
const std::string ErrorDetected = cp1252::fromUtf8("(OnErrorDetected) - Erro: ");

} // namespace msg
