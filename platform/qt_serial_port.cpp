#include "platform/qt_serial_port.h"

#include <QElapsedTimer>
#include <QSerialPortInfo>
#include <QThread>
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>

namespace korvantis::platform {

QStringList SerialPortNames()
{
    QStringList names;
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        names << info.systemLocation();
    std::sort(names.begin(), names.end());
    return names;
}

QtSerialPort::QtSerialPort() : port_(std::make_unique<QSerialPort>())
{
    QObject::connect(port_.get(), &QSerialPort::errorOccurred, port_.get(),
                     [this](QSerialPort::SerialPortError e) { Failed(e); });
}

QtSerialPort::~QtSerialPort() { Close(); }

void QtSerialPort::Failed(QSerialPort::SerialPortError error)
{
    if (!lost_.isEmpty() || !port_->isOpen())
        return;
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError)
        return;
    // A read that found the line hung up took 0 bytes and set no error
    // number of its own (Qt then tells a read error, or a resource error
    // with whatever error number was left over, such as EAGAIN's): the
    // hang-up is the device's input/output error.
    QString reason = port_->errorString();
    const int fd = static_cast<int>(port_->handle());
    pollfd p{fd, POLLIN, 0};
    const bool hungUp = fd >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR)) != 0;
    if (hungUp || reason == QString::fromLocal8Bit(std::strerror(EAGAIN)))
        reason = QString::fromLocal8Bit(std::strerror(EIO));
    lost_ = reason.isEmpty() ? QString::fromLocal8Bit(std::strerror(EIO)) : reason;
    error_ = lost_;
    // Let go of the descriptor once Qt's read handler has returned.
    QMetaObject::invokeMethod(
        port_.get(),
        [this] {
            if (!lost_.isEmpty() && port_->isOpen())
                port_->close();
        },
        Qt::QueuedConnection);
}

bool QtSerialPort::Open(const SerialSettings& s)
{
    if (IsOpen())
        Close();
    error_.clear();
    port_->setPortName(s.Port);
    if (!port_->open(QIODevice::ReadWrite)) {
        error_ = port_->errorString();
        return false;
    }
    if (!port_->setBaudRate(s.BaudRate) || !port_->setDataBits(QSerialPort::Data8) ||
        !port_->setParity(QSerialPort::NoParity) || !port_->setStopBits(QSerialPort::OneStop) ||
        !port_->setFlowControl(s.HardwareFlow ? QSerialPort::HardwareControl : QSerialPort::NoFlowControl)) {
        error_ = port_->errorString();
        port_->close();
        return false;
    }
    // Modem lines are missing on some devices (pseudo-terminals); that is
    // no reason to refuse the port.
    port_->setDataTerminalReady(s.Dtr);
    if (!s.HardwareFlow)
        port_->setRequestToSend(s.Rts);
    port_->clearError();
    port_->setReadBufferSize(s.InputBufferSize);
    return true;
}

void QtSerialPort::Close()
{
    lost_.clear();
    if (!port_->isOpen())
        return;
    // Both buffers are cleared before every close.
    port_->clear(QSerialPort::AllDirections);
    port_->close();
}

bool QtSerialPort::IsOpen() const { return port_->isOpen() || !lost_.isEmpty(); }

void QtSerialPort::Purge()
{
    if (!port_->isOpen())
        return;
    port_->clear(QSerialPort::AllDirections);
    port_->readAll();
}

void QtSerialPort::PurgeInput()
{
    if (!port_->isOpen())
        return;
    port_->clear(QSerialPort::Input);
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

qint64 QtSerialPort::DriverQueued() const
{
    const int fd = static_cast<int>(port_->handle());
    if (fd < 0)
        return 0;
    int queued = 0;
    if (::ioctl(fd, TIOCOUTQ, &queued) != 0)
        return 0;
    return std::max(queued, 0);
}

qint64 QtSerialPort::WriteCount(const QByteArray& data, int timeoutMs)
{
    if (!port_->isOpen())
        return 0;
    if (data.isEmpty())
        return 0;
    if (port_->write(data) != data.size()) {
        error_ = port_->errorString();
        return 0;
    }
    QElapsedTimer t;
    t.start();
    // Out of Qt's buffer ...
    while (port_->bytesToWrite() > 0) {
        const int left = timeoutMs - static_cast<int>(t.elapsed());
        if (left <= 0 || !port_->waitForBytesWritten(left))
            break;
    }
    // ... and out of the driver, so that a purge that follows loses nothing.
    qint64 queued = DriverQueued();
    while (port_->bytesToWrite() == 0 && queued > 0 && t.elapsed() < timeoutMs) {
        QThread::msleep(1);
        queued = DriverQueued();
    }
    const qint64 pending = port_->bytesToWrite() + queued;
    return std::max<qint64>(0, data.size() - std::min<qint64>(pending, data.size()));
}

bool QtSerialPort::Write(const QByteArray& data, int timeoutMs)
{
    return WriteCount(data, timeoutMs) == data.size();
}

QString QtSerialPort::ErrorString() const
{
    return error_.isEmpty() ? port_->errorString() : error_;
}

}  // namespace korvantis::platform
