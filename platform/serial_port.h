#pragma once
// The serial port as the program uses it: open with settings, close, purge,
// writes that wait a bounded time until the bytes are out, timed reads, the
// count of waiting bytes and the list of port names.
#include <QByteArray>
#include <QString>
#include <QStringList>

struct SerialSettings {
    QString Port;            // e.g. "/dev/ttyUSB0"
    int BaudRate = 115200;
    bool Rts = true;
    bool Dtr = true;
    int InputBufferSize = 16384;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual bool Open(const SerialSettings& s) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    virtual void Purge() = 0;
    // Number of received bytes waiting to be read.
    virtual qint64 BytesWaiting() = 0;
    // Reads up to max waiting bytes into dst; answers how many were read.
    virtual qint64 Read(char* dst, qint64 max) = 0;
    // Reads up to max bytes, waiting at most timeoutMs for the first ones.
    virtual QByteArray ReadTimed(qint64 max, int timeoutMs) = 0;
    // Writes and waits at most timeoutMs until the bytes are out.
    virtual bool Write(const QByteArray& data, int timeoutMs) = 0;
    virtual QString ErrorString() const = 0;
};

// The names of the serial ports of this machine, sorted.
QStringList SerialPortNames();
