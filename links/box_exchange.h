#pragma once
// The command exchange with the decoder box on its serial port.  A command
// goes out as one line: "#", two upper-case hexadecimal digits and "-" per
// byte, then CR ($43 $05 is "#43-05-" CR); the reply comes in the same form
// and is decoded byte by byte into DecoderReply (at most 16 bytes; a
// non-hex digit reads as 0; bytes 0..10 are 0 before every read).  Before
// a command the port's input is purged twice, 100 ms apart; bytes a
// streaming box sent meanwhile are kept for the intake, in its receive
// buffer and within its bound.  The pauses go through Sleep, which tests
// replace.
#include <QByteArray>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include "intake/intake.h"
#include "intake/run_logs.h"
#include "platform/info_sink.h"
#include "platform/serial_port.h"
#include "links/layer.h"

namespace korvantis::links {

class BoxExchange {
public:
    // intake: whose receive buffer takes the frames a command meets; info:
    // where a cut of that buffer is told; logs: where a failed write goes.
    BoxExchange(SerialPort& port, Intake& intake, InfoSink& info, RunLogs& logs);

    // The pauses (unset: the thread sleeps).
    std::function<void(int ms)> Sleep;
    void Pause(int ms);

    // Bounded wait for every write.
    static constexpr int kWriteTimeoutMs = 500;
    // Read time-out of the command exchange.
    static constexpr int kReadTimeoutMs = 100;

    uint8_t DecoderCommand[65] = {};
    uint8_t DecoderReply[65] = {};
    // Sends DecoderCommand[0..length-1] as one command line and decodes the
    // reply into DecoderReply; answers the number of reply bytes decoded
    // (0: the decoder did not answer).
    int SendAndReceive(uint8_t length);
    // Convenience: fills DecoderCommand and exchanges.
    int Command(std::initializer_list<uint8_t> bytes);
    // The command line for the bytes ("#43-05-" CR).
    static QByteArray CommandLine(const uint8_t* bytes, int n);
    // Decodes a reply into dst (at most 16 bytes); answers the count.
    static int DecodeReply(const QByteArray& reply, uint8_t* dst);

    bool Open(const SerialSettings& settings) { return port_.Open(settings); }
    // What waits is kept for the intake, then the port is closed.
    void Close();
    bool IsOpen() const { return port_.IsOpen(); }
    // Writes raw bytes (no command line); a failure goes to the error log.
    bool WriteRaw(const QByteArray& bytes);
    // As WriteRaw, answering the bytes that went out in time.
    qint64 WriteCount(const QByteArray& bytes) { return port_.WriteCount(bytes, kWriteTimeoutMs); }
    // A read of at most max bytes within the exchange's time-out.
    QByteArray ReadReply(qint64 max) { return port_.ReadTimed(max, kReadTimeoutMs); }
    // Moves received bytes waiting in the port into the intake's buffer,
    // then purges the port's input.
    void SaveAndPurge();

private:
    // Appends received bytes to the intake's buffer within its bound; a
    // cut is reported as the intake reports its own.
    void KeepForIntake(const char* data, qint64 n);

    SerialPort& port_;
    Intake& intake_;
    InfoSink& info_;
    RunLogs& logs_;
};

}  // namespace korvantis::links
