#include "platform/qt_serial_port.h"

#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <algorithm>

QStringList SerialPortNames()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    std::sort(names.begin(), names.end());
    return names;
}

QtSerialPort::QtSerialPort() : port_(std::make_unique<QSerialPort>()) {}
QtSerialPort::~QtSerialPort() { Close(); }

bool QtSerialPort::Open(const SerialSettings& s)
{
    if (port_->isOpen())
        port_->close();
    port_->setPortName(s.Port);
    if (!port_->open(QIODevice::ReadWrite))
        return false;
    if (!port_->setBaudRate(s.BaudRate) || !port_->setDataBits(QSerialPort::Data8) ||
        !port_->setParity(QSerialPort::NoParity) || !port_->setStopBits(QSerialPort::OneStop) ||
        !port_->setFlowControl(QSerialPort::NoFlowControl)) {
        port_->close();
        return false;
    }
    port_->setDataTerminalReady(s.Dtr);
    port_->setRequestToSend(s.Rts);
    port_->setReadBufferSize(s.InputBufferSize);
    return true;
}

void QtSerialPort::Close()
{
    if (port_->isOpen())
        port_->close();
}

bool QtSerialPort::IsOpen() const { return port_->isOpen(); }

void QtSerialPort::Purge()
{
    if (!port_->isOpen())
        return;
    port_->clear(QSerialPort::AllDirections);
    port_->readAll();
}

qint64 QtSerialPort::BytesWaiting()
{
    if (!port_->isOpen())
        return 0;
    // Pick up what the driver holds without running the event loop.
    port_->waitForReadyRead(0);
    return port_->bytesAvailable();
}

qint64 QtSerialPort::Read(char* dst, qint64 max)
{
    if (!port_->isOpen() || max <= 0)
        return 0;
    const qint64 n = port_->read(dst, max);
    return n < 0 ? 0 : n;
}

QByteArray QtSerialPort::ReadTimed(qint64 max, int timeoutMs)
{
    QByteArray out;
    if (!port_->isOpen())
        return out;
    QElapsedTimer t;
    t.start();
    while (out.size() < max) {
        if (port_->bytesAvailable() == 0) {
            const int left = timeoutMs - static_cast<int>(t.elapsed());
            if (left <= 0 || !port_->waitForReadyRead(left))
                break;
        }
        out += port_->read(max - out.size());
    }
    return out;
}

bool QtSerialPort::Write(const QByteArray& data, int timeoutMs)
{
    if (!port_->isOpen())
        return false;
    if (port_->write(data) != data.size())
        return false;
    QElapsedTimer t;
    t.start();
    while (port_->bytesToWrite() > 0) {
        const int left = timeoutMs - static_cast<int>(t.elapsed());
        if (left <= 0 || !port_->waitForBytesWritten(left))
            return port_->bytesToWrite() == 0;
    }
    return true;
}

QString QtSerialPort::ErrorString() const { return port_->errorString(); }
