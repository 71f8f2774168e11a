#pragma once
#include <QSerialPort>
#include <memory>

#include "platform/serial_port.h"

// The serial port over Qt SerialPort.
class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    bool Open(const SerialSettings& s) override;
    void Close() override;
    bool IsOpen() const override;
    void Purge() override;
    qint64 BytesWaiting() override;
    qint64 Read(char* dst, qint64 max) override;
    QByteArray ReadTimed(qint64 max, int timeoutMs) override;
    bool Write(const QByteArray& data, int timeoutMs) override;
    QString ErrorString() const override;

private:
    std::unique_ptr<QSerialPort> port_;
};
