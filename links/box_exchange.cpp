#include "links/box_exchange.h"

#include <QThread>
#include <algorithm>

#include "platform/numtext.h"

namespace korvantis::links {

namespace {

// A non-hex digit of a reply counts as 0.
int ReplyDigit(char c)
{
    const int d = HexDigitValue(static_cast<unsigned char>(c));
    return d < 0 ? 0 : d;
}

}  // namespace

BoxExchange::BoxExchange(SerialPort& port, Intake& intake, InfoSink& info, RunLogs& logs)
    : port_(port), intake_(intake), info_(info), logs_(logs)
{
}

void BoxExchange::Pause(int ms)
{
    if (Sleep)
        Sleep(ms);
    else
        QThread::msleep(static_cast<unsigned long>(ms));
}

void BoxExchange::Close()
{
    if (!port_.IsOpen())
        return;
    SaveAndPurge();
    port_.Close();
}

void BoxExchange::SaveAndPurge()
{
    if (!port_.IsOpen())
        return;
    // Frames that arrived before a command are kept for the intake.
    const qint64 n = port_.BytesWaiting();
    if (n > 0) {
        RxBuffer& rx = intake_.PortRx;
        rx.Compact();
        const qsizetype old = rx.Data.size();
        rx.Data.resize(old + n);
        const qint64 got = port_.Read(rx.Data.data() + old, n);
        rx.Data.resize(old + std::max<qint64>(got, 0));
        if (rx.Size() > Intake::kRxLimit) {
            // The oldest bytes wait for the intake; the excess goes.
            info_.AddInfoLine(QString::fromLatin1(kRingOverflowText));
            rx.Data.resize(rx.Pos + Intake::kRxLimit);
        }
    }
    // Only the input: a purge of the output would drop bytes written but
    // not yet taken by the box (every write already waited until its bytes
    // were out, within its bound).
    port_.PurgeInput();
}

void BoxExchange::KeepForIntake(const char* data, qint64 n)
{
    if (n <= 0)
        return;
    RxBuffer& rx = intake_.PortRx;
    rx.Compact();
    const qsizetype room = Intake::kRxLimit - rx.Size();
    if (n > room) {
        info_.AddInfoLine(QString::fromLatin1(kRingOverflowText));
        n = std::max<qsizetype>(room, 0);
    }
    if (n > 0)
        rx.Data.append(data, n);
}

bool BoxExchange::WriteRaw(const QByteArray& bytes)
{
    if (port_.Write(bytes, kWriteTimeoutMs))
        return true;
    logs_.WriteErrorLog(QStringLiteral("decoder port: write failed: ") + port_.ErrorString());
    return false;
}

QByteArray BoxExchange::CommandLine(const uint8_t* bytes, int n)
{
    QByteArray line;
    line.reserve(2 + 3 * n);
    line.append('#');
    for (int i = 0; i < n; ++i) {
        line.append(kHexDigits[bytes[i] >> 4]);
        line.append(kHexDigits[bytes[i] & 15]);
        line.append('-');
    }
    line.append('\r');
    return line;
}

int BoxExchange::DecodeReply(const QByteArray& reply, uint8_t* dst)
{
    const int groups = std::min<int>(static_cast<int>(reply.size() / 3), 16);
    for (int i = 0; i < groups; ++i)
        dst[i] = static_cast<uint8_t>(ReplyDigit(reply[3 * i + 1]) * 16 + ReplyDigit(reply[3 * i + 2]));
    return groups;
}

int BoxExchange::SendAndReceive(uint8_t length)
{
    // The line holds 63 characters: at most 20 command bytes.
    const int n = std::min<int>(length, 20);
    if (n > 0) {
        SaveAndPurge();
        Pause(100);
        SaveAndPurge();
        WriteRaw(CommandLine(DecoderCommand, n));
    }
    std::fill(DecoderReply, DecoderReply + 11, 0);
    QByteArray reply = port_.ReadTimed(50, kReadTimeoutMs);
    // The reply ends with its CR; a streaming box's frames may follow it in
    // the same read, and they belong to the intake.
    const qsizetype end = reply.indexOf('\r');
    if (end >= 0 && end + 1 < reply.size()) {
        KeepForIntake(reply.constData() + end + 1, reply.size() - end - 1);
        reply.truncate(end + 1);
    }
    return DecodeReply(reply, DecoderReply);
}

int BoxExchange::Command(std::initializer_list<uint8_t> bytes)
{
    int i = 0;
    for (uint8_t b : bytes)
        DecoderCommand[i++] = b;
    return SendAndReceive(static_cast<uint8_t>(i));
}

}  // namespace korvantis::links
