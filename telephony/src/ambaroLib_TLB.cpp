// SPDX-License-Identifier: Apache-2.0
#include "telephony/ambaroLib_TLB.h"

#include "ambaro/dispids.h"

#include <limits>
#include <string>

namespace dispid = ambaro::dispid;

namespace {

short toShort(const ambaro::Variant &value)
{
    if (const auto *number = std::get_if<std::int16_t>(&value))
        return *number;
    if (const auto *wide = std::get_if<std::int32_t>(&value)) {
        if (*wide >= std::numeric_limits<short>::min() &&
            *wide <= std::numeric_limits<short>::max())
            return static_cast<short>(*wide);
        throw OleError("Overflow while converting variant of type (Integer) into type (Smallint)");
    }
    throw OleError("Could not convert variant to type (Smallint)");
}

QString toText(const ambaro::Variant &value)
{
    if (const auto *text = std::get_if<std::u16string>(&value))
        return QString::fromStdU16String(*text);
    throw OleError("Could not convert variant to type (OleStr)");
}

ambaro::Variant wide(const QString &text)
{
    return text.toStdU16String();
}

const ambaro::Variant &argument(const std::vector<ambaro::Variant> &args, std::size_t index)
{
    if (index >= args.size())
        throw OleError("The control raised an event with too few parameters");
    return args[index];
}

} // namespace

const QString Tambaro::kStoredConfigPath = QStringLiteral("C:\\Program Files\\Ambaro4");

Tambaro::Tambaro(QWidget *parent) : TOleControl(parent) {}

ambaro::Variant Tambaro::bufferArgument(char *buffer)
{
    return ambaro::PointerInt{reinterpret_cast<std::intptr_t>(buffer)};
}

void Tambaro::initControl()
{
    setConfigPath(kStoredConfigPath);
}

short Tambaro::call(int id, const std::vector<ambaro::Variant> &args)
{
    return toShort(invoke(id, args));
}

short Tambaro::shortProperty(int id)
{
    return toShort(getProperty(id));
}

QString Tambaro::textProperty(int id)
{
    return toText(getProperty(id));
}

short Tambaro::EnableDriver()
{
    return call(dispid::EnableDriver);
}
short Tambaro::DisableDriver()
{
    return call(dispid::DisableDriver);
}

short Tambaro::SetRecordFormat(short Port, short Format)
{
    return call(dispid::SetRecordFormat, {Port, Format});
}

short Tambaro::RecordFile(short Port, const QString &FileName, const QString &Reserved)
{
    return call(dispid::RecordFile, {Port, wide(FileName), wide(Reserved)});
}

short Tambaro::StopRecordFile(short Port)
{
    return call(dispid::StopRecordFile, {Port});
}

short Tambaro::SetStartupParameter(short Parameter)
{
    return call(dispid::SetStartupParameter, {Parameter});
}

short Tambaro::GetPortCount()
{
    return call(dispid::GetPortCount);
}
short Tambaro::GetCardCount()
{
    return call(dispid::GetCardCount);
}
short Tambaro::GetCallDirection(short Port)
{
    return call(dispid::GetCallDirection, {Port});
}
short Tambaro::SetCardSync(short Card, short Mode)
{
    return call(dispid::SetCardSync, {Card, Mode});
}
short Tambaro::SetAutoAlarm(short Card, short Mode)
{
    return call(dispid::SetAutoAlarm, {Card, Mode});
}

short Tambaro::EnableInputBuffer(short Port, short Mode)
{
    return call(dispid::EnableInputBuffer, {Port, Mode});
}

short Tambaro::DisableInputBuffer(short Port)
{
    return call(dispid::DisableInputBuffer, {Port});
}

void Tambaro::GetErrorMessage(short Code, const ambaro::Variant &Buffer)
{
    invoke(dispid::GetErrorMessage, {Code, Buffer});
}

short Tambaro::GetVersion(const ambaro::Variant &Buffer, short Which)
{
    return call(dispid::GetVersion, {Buffer, Which});
}

short Tambaro::CreateLogger(short Port, short Mode)
{
    return call(dispid::CreateLogger, {Port, Mode});
}
short Tambaro::DestroyLogger(short Port)
{
    return call(dispid::DestroyLogger, {Port});
}

QString Tambaro::ConfigPath()
{
    return textProperty(dispid::ConfigPath);
}
void Tambaro::setConfigPath(const QString &path)
{
    putProperty(dispid::ConfigPath, wide(path));
}
QString Tambaro::StockSigPath()
{
    return textProperty(dispid::StockSigPath);
}
void Tambaro::setStockSigPath(const QString &path)
{
    putProperty(dispid::StockSigPath, wide(path));
}
short Tambaro::BoardCount()
{
    return shortProperty(dispid::BoardCount);
}
short Tambaro::FirmwareVersion()
{
    return shortProperty(dispid::FirmwareVersion);
}
short Tambaro::DriverVersion()
{
    return shortProperty(dispid::DriverVersion);
}
bool Tambaro::DriverEnabled()
{
    return shortProperty(dispid::DriverEnabled) != 0;
}

void Tambaro::dispatchEvent(int id, const std::vector<ambaro::Variant> &args)
{
    const auto number = [&args](std::size_t index) { return toShort(argument(args, index)); };
    switch (id) {
    case dispid::OnDigitDetected:
        emit OnDigitDetected(this, number(0), number(1));
        break;
    case dispid::OnR2Received:
        emit OnR2Received(this, number(0), number(1));
        break;
    case dispid::OnCallerID:
        emit OnCallerID(this, number(0), toText(argument(args, 1)));
        break;
    case dispid::OnRecordStart:
        emit OnRecordStart(this, number(0));
        break;
    case dispid::OnRecordStop:
        emit OnRecordStop(this, number(0), number(1));
        break;
    case dispid::OnLoggerEvent:
        emit OnLoggerEvent(this, number(0), number(1));
        break;
    case dispid::OnE1Alarm:
        emit OnE1Alarm(this, number(0), number(1), number(2), number(3));
        break;
    case dispid::OnErrorDetected:
        emit OnErrorDetected(this, number(0), number(1));
        break;
    default:
        break; // the control's other events are not bound
    }
}
