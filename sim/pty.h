#pragma once
// A pseudo-terminal pair on which a simulated device serves a serial port.
// The program opens the slave path like any serial port; the device sits on
// the master side.  A worker thread polls the master: it hands received
// bytes to the device and sends the device's output paced at the line's
// byte rate (10 bits per byte, 8N1), so the program never waits on the
// simulator and the simulator keeps running while the program blocks in a
// read or a pause.  The line holds what the program has not read yet as a
// serial driver does (the pty's buffers and the harness's, 64 KiB more).
//
// One slave descriptor stays open inside the harness, so the program may
// close and reopen the port at will without the master seeing a hang-up.
// The slave is in raw mode: no echo, no line-end conversion.
#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "sim/layer.h"

namespace korvantis::sim {

// What a simulated device on a pty implements.  Both calls come from the
// harness's worker thread; now is in seconds since the harness started.
class PtyDevice {
public:
    virtual ~PtyDevice() = default;
    // Bytes the program wrote.
    virtual void Received(const char* data, qint64 n, double now) = 0;
    // Up to max bytes to send now (empty: nothing to send yet).
    virtual QByteArray Produce(qint64 max, double now) = 0;
};

class PtyHarness {
public:
    PtyHarness();
    ~PtyHarness();
    PtyHarness(const PtyHarness&) = delete;
    PtyHarness& operator=(const PtyHarness&) = delete;

    // Creates the pair; false (see ErrorString) when the system has none.
    bool Open();
    // The path the program opens, e.g. /dev/pts/7.
    QString SlavePath() const { return slavePath_; }
    QString ErrorString() const { return error_; }
    bool IsOpen() const { return master_ >= 0; }

    // Line rate in bit/s; output leaves at baud / 10 bytes per second.
    // 0 sends as fast as the pty takes it.  Default 115200.
    void SetBaudRate(int baud) { baud_.store(baud); }
    int BaudRate() const { return baud_.load(); }

    // Starts serving the device (which must outlive the harness's run).
    // Open() is called first when needed.  False when the pair is missing.
    bool Start(PtyDevice* device);
    // Stops the worker thread; the pair stays open.
    void Stop();
    // Stops and closes the pair.
    void Close();
    bool Running() const { return running_.load(); }

    // Seconds since Start (the device's clock).
    double Now() const;

    // Counters: bytes read from the program, bytes written towards it, and
    // bytes dropped because the program's side held too many unread bytes
    // (as a UART overruns when nobody reads).  Bytes the line carried wait
    // in the harness while the pty takes no more, as in a serial driver's
    // buffers (64 KiB); only what comes beyond those is dropped.
    qint64 BytesIn() const { return bytesIn_.load(); }
    qint64 BytesOut() const { return bytesOut_.load(); }
    qint64 Overruns() const { return overruns_.load(); }
    // The writes towards the program: each a piece its side of the line
    // hands over at once.
    qint64 Writes() const { return writes_.load(); }
    // Bytes the line carried that wait in the harness for the pty to take
    // them (the driver's buffers beyond the pty's own).
    qint64 Held() const { return held_.load(); }

    // The bit rate the program set on its side (a standard rate; 0 for
    // another one, -1 when it cannot be read).
    int LineRate() const;

    // Bytes the program's side has not read yet (input queue of the slave).
    qint64 Unread() const;

private:
    void Run();
    int master_ = -1;
    int slave_ = -1;   // held open, never read
    QString slavePath_;
    QString error_;
    PtyDevice* device_ = nullptr;
    std::thread worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> stop_{false};
    std::atomic<int> baud_{115200};
    std::atomic<qint64> bytesIn_{0}, bytesOut_{0}, overruns_{0}, writes_{0}, held_{0};
    int64_t startNs_ = 0;
};

// Bytes a line of baud bit/s carries per second (8N1: 10 bits a byte).
inline double LineBytesPerSecond(int baud) { return baud / 10.0; }

}  // namespace korvantis::sim
