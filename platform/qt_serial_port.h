#pragma once
#include <QSerialPort>
#include <memory>

#include "platform/serial_port.h"
#include "platform/layer.h"

namespace korvantis::platform {

// The serial port over Qt SerialPort.  No call runs the event loop; every
// wait is bounded by the caller's time-out.
class QtSerialPort : public SerialPort {
public:
    QtSerialPort();
    ~QtSerialPort() override;
    bool Open(const SerialSettings& s) override;
    void Close() override;
    bool IsOpen() const override;
    void Purge() override;
    void PurgeInput() override;
    qint64 BytesWaiting() override;
    qint64 Read(char* dst, qint64 max) override;
    QByteArray ReadTimed(qint64 max, int timeoutMs) override;
    bool Write(const QByteArray& data, int timeoutMs) override;
    qint64 WriteCount(const QByteArray& data, int timeoutMs) override;
    QString ErrorString() const override;

private:
    // Bytes still queued in the driver for sending, or 0 when unknown.
    qint64 DriverQueued() const;
    std::unique_ptr<QSerialPort> port_;
    QString error_;
};

}  // namespace korvantis::platform
