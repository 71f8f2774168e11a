#pragma once
#include <QSerialPort>
#include <memory>

#include "platform/serial_port.h"
#include "platform/layer.h"

namespace korvantis::platform {

// The serial port over Qt SerialPort.  No call runs the event loop; every
// wait is bounded by the caller's time-out.
//
// A device that goes away (a hang-up or a failed read) is let go at once,
// so that its descriptor, readable for ever with nothing to read, does not
// keep the event loop turning; the port counts as open, with nothing to
// read and the reason in LossReason, until its owner closes it.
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
    QString LossReason() const override { return lost_; }

private:
    // Qt's report of a failure; a read that failed lets the device go.
    void Failed(QSerialPort::SerialPortError error);
    // Bytes still queued in the driver for sending, or 0 when unknown.
    qint64 DriverQueued() const;
    std::unique_ptr<QSerialPort> port_;
    QString error_;
    QString lost_;
};

}  // namespace korvantis::platform
