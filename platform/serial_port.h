#pragma once
// The serial port as the program uses it: open with settings, close (with
// both buffers cleared first), purge, writes that wait a bounded time until
// the bytes are out, timed reads, the count of waiting bytes and the list of
// port names.  Implementations: TtySerialPort (platform/tty_serial_port.h,
// a reader thread of its own that loses nothing while the caller is busy)
// and QtSerialPort (platform/qt_serial_port.h, over Qt SerialPort).
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/layer.h"

namespace korvantis::platform {

// The longest a port with a reader of its own lets received bytes gather in
// the driver before it takes them, ms.  The caller's reads take in what the
// driver holds, so the gathering delays nothing the caller reads; it bounds
// how long bytes wait in the driver while no caller reads.
inline constexpr int kReaderGatherMs = 500;

struct SerialSettings {
    QString Port;            // e.g. "/dev/ttyUSB0"
    int BaudRate = 115200;   // any rate; the driver takes it as a custom rate
    bool Rts = true;         // RTS line active (ignored with HardwareFlow)
    bool Dtr = true;         // DTR line active
    bool HardwareFlow = false;  // RTS/CTS handshake
    int InputBufferSize = 16384;
    // Bytes a port with a reader of its own keeps for the caller; what
    // comes while it is full is dropped and counted.
    int ReaderBufferSize = 4 * 1024 * 1024;
    // How long that reader lets bytes gather in the driver after a read,
    // at most (0: it takes them as they come).  The line's rate shortens
    // the wait so that no more than a quarter of InputBufferSize, what the
    // driver is counted on to hold, gathers meanwhile; a line that fills that quarter in
    // less than 64 ms is read as its bytes come.
    int ReaderGatherMs = kReaderGatherMs;
};

class SerialPort {
public:
    virtual ~SerialPort() = default;
    virtual bool Open(const SerialSettings& s) = 0;
    // Clears both buffers, then closes.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Clears the input and the output buffer.
    virtual void Purge() = 0;
    // Clears the input buffer only; what was written stays on its way.
    virtual void PurgeInput() { Purge(); }
    // Number of received bytes waiting to be read.
    virtual qint64 BytesWaiting() = 0;
    // Reads up to max waiting bytes into dst; answers how many were read.
    virtual qint64 Read(char* dst, qint64 max) = 0;
    // Reads up to max bytes, waiting at most timeoutMs in all.
    virtual QByteArray ReadTimed(qint64 max, int timeoutMs) = 0;
    // Writes and waits at most timeoutMs until the bytes are out of the
    // program and the driver; false when they are not all out in time.
    virtual bool Write(const QByteArray& data, int timeoutMs) = 0;
    // As Write, answering the number of bytes that went out in time.
    virtual qint64 WriteCount(const QByteArray& data, int timeoutMs)
    {
        return Write(data, timeoutMs) ? data.size() : 0;
    }
    // Received bytes dropped since the last call because the port's
    // buffer was full (0 for a port that leaves that to the driver).
    virtual qint64 TakeOverflow() { return 0; }
    virtual QString ErrorString() const = 0;
    // Why the device went away while the port was open (a hang-up, as an
    // unplugged USB device or a closed pseudo-terminal shows, or a failed
    // read), in the system's words; empty while it is there and once the
    // port is closed.  The port stays open for its owner to close.
    virtual QString LossReason() const = 0;
};

// The names of the serial ports of this machine, sorted; empty when they
// cannot be read.
QStringList SerialPortNames();

}  // namespace korvantis::platform
