// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "telephony/olecontrol.h"

#include <QString>

#include <cstdint>

// The Ambaro telephony control: one typed method per operation and property,
// each a call by dispatch id, and one signal per event, named after it.
// Numbers are 16-bit signed; return codes are 0 for success.
class Tambaro final : public TOleControl
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tambaro)

public:
    // The configuration path the control is created with.
    static const QString kStoredConfigPath;

    explicit Tambaro(QWidget *parent = nullptr);

    // Operations
    short EnableDriver();
    short DisableDriver();
    short SetRecordFormat(short Port, short Format);
    short RecordFile(short Port, const QString &FileName, const QString &Reserved);
    short StopRecordFile(short Port);
    short SetStartupParameter(short Parameter);
    short GetPortCount();
    short GetCardCount();
    short GetCallDirection(short Port);
    short SetCardSync(short Card, short Mode);
    short SetAutoAlarm(short Card, short Mode);
    short EnableInputBuffer(short Port, short Mode);
    short DisableInputBuffer(short Port);
    void GetErrorMessage(short Code, const ambaro::Variant &Buffer);
    short GetVersion(const ambaro::Variant &Buffer, short Which);
    short CreateLogger(short Port, short Mode);
    short DestroyLogger(short Port);

    // Properties
    QString ConfigPath();
    void setConfigPath(const QString &path);
    QString StockSigPath();
    void setStockSigPath(const QString &path);
    short BoardCount();
    short FirmwareVersion();
    short DriverVersion();
    bool DriverEnabled();

    // The buffer argument of GetVersion and GetErrorMessage: the address of
    // the caller's buffer, which the control fills with NUL-terminated text.
    static ambaro::Variant bufferArgument(char *buffer);

signals:
    void OnDigitDetected(QObject *Sender, short Port, short Digit);
    void OnR2Received(QObject *Sender, short Port, short Signal);
    void OnCallerID(QObject *Sender, short Port, const QString &Number);
    void OnRecordStart(QObject *Sender, short Port);
    void OnRecordStop(QObject *Sender, short Port, short StopStatus);
    void OnLoggerEvent(QObject *Sender, short Port, short LoggerStatus);
    void OnE1Alarm(QObject *Sender, short Card, short E1Id, short AlarmCode, short AlarmData);
    void OnErrorDetected(QObject *Sender, short Card, short ErrorCode);

protected:
    void initControl() override;
    void dispatchEvent(int dispid, const std::vector<ambaro::Variant> &args) override;

private:
    short call(int dispid, const std::vector<ambaro::Variant> &args = {});
    short shortProperty(int dispid);
    QString textProperty(int dispid);
};
