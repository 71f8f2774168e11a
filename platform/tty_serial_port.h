#pragma once
// The serial port on the terminal device itself (Linux), with a reader
// thread of its own.  From the open to the close the thread takes every
// byte the device receives into a large bounded buffer, so nothing is lost
// while the main thread is busy (a 16 KiB driver buffer lasts about 55 ms
// at 3 Mbaud).  Read, ReadTimed, BytesWaiting and the purges work on that
// buffer; a full buffer drops what comes and counts it (TakeOverflow).
// Writes go out from the caller's thread with the bounded wait.
//
// On a slow line the reader does not wake for every few bytes the line
// hands over: after a read it lets the bytes gather in the driver as long
// as the line takes to fill a quarter of InputBufferSize (355 ms at 115200
// baud with the defaults), at most ReaderGatherMs, and goes on at once
// after a read that took that much.  InputBufferSize is what we count on
// the driver holding, not a size set on the device: the kernel's line
// buffer is 4 KiB and its buffers behind it hold more, so a gathering
// loses nothing in raw mode.  A faster line (a quarter in less than 64 ms:
// beyond about 640 kbaud) is read as its bytes come.  BytesWaiting, and
// Read and ReadTimed when the buffer holds less than asked for, first take
// in what the driver holds, so the caller never sees older bytes than
// without the gathering; a timed read that waits ends the gathering.
//
// Settings: 8N1, raw, any baud rate (set as a custom rate), RTS/DTR lines,
// RTS/CTS handshake.  The device is locked as the serial ports of this
// machine are (a lock file and exclusive mode); the close clears both
// buffers and restores the line's former settings.
//
// A device that goes away (unplugged, the other side of a pseudo-terminal
// closed) ends the reader; the port stays open, what was received can
// still be read, and ErrorString reports the device's error, until Close.
//
// Every call but the reader's comes from one thread, the owner's.
#include <QLockFile>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/serial_port.h"
#include "platform/layer.h"

namespace korvantis::platform {

class TtySerialPort : public SerialPort {
public:
    TtySerialPort();
    ~TtySerialPort() override;
    TtySerialPort(const TtySerialPort&) = delete;
    TtySerialPort& operator=(const TtySerialPort&) = delete;

    bool Open(const SerialSettings& s) override;
    void Close() override;
    bool IsOpen() const override { return fd_ >= 0; }
    void Purge() override;
    void PurgeInput() override;
    qint64 BytesWaiting() override;
    qint64 Read(char* dst, qint64 max) override;
    QByteArray ReadTimed(qint64 max, int timeoutMs) override;
    bool Write(const QByteArray& data, int timeoutMs) override;
    qint64 WriteCount(const QByteArray& data, int timeoutMs) override;
    qint64 TakeOverflow() override;
    QString ErrorString() const override;
    QString LossReason() const override;

    // Whether the reader thread runs (it ends with the close or when the
    // device goes away).
    bool ReaderRunning() const { return readerRunning_.load(); }
    // How many times the reader thread has gone back to the line (its
    // polls) since the open.
    qint64 ReaderWakeups() const { return readerWakeups_.load(); }

private:
    void ReaderLoop(int fd, int wake, std::chrono::microseconds gather, size_t gatherBytes);
    // Moves up to max buffered bytes to dst; with mu_ held.
    qint64 TakeLocked(char* dst, qint64 max);
    // Reads what the driver holds into the buffer (what does not fit is
    // counted as dropped); with mu_ held.  Answers the bytes read; error
    // is the system's error number when the device is gone (a hang-up or
    // a failed read), else 0.
    size_t DrainLocked(int& error);
    // The caller's take-in of the driver's bytes, while the reader runs;
    // with mu_ held.
    void CatchUpLocked();
    void ClearInputLocked();
    void Flush(int queue);
    void SetError(const QString& text);
    // The reader ends: the device's error, and the reason of its loss.
    void SetLost(const QString& text);
    void StopReader();
    // Bytes still queued in the driver for sending, or 0 when unknown.
    qint64 DriverQueued() const;

    int fd_ = -1;
    int wake_ = -1;   // an event descriptor that stops the reader
    std::unique_ptr<QLockFile> lock_;
    std::vector<unsigned char> saved_;   // the line's settings before the open
    std::thread reader_;
    std::atomic<bool> readerRunning_{false};
    std::atomic<qint64> readerWakeups_{0};

    // Shared with the reader, under mu_.
    mutable std::mutex mu_;
    std::condition_variable arrived_;
    // Wakes the reader from its gathering: a close, or a timed read that
    // waits for bytes.
    std::condition_variable gather_;
    bool stopping_ = false;
    int timedReaders_ = 0;
    std::vector<char> ring_;
    std::vector<char> spill_;   // where the bytes a full buffer drops are read to
    size_t head_ = 0;    // oldest byte
    size_t count_ = 0;   // bytes buffered
    qint64 overflow_ = 0;
    bool readerEnded_ = false;
    QString error_;
    QString lost_;   // why the reader ended on a device that went away
};

}  // namespace korvantis::platform
