#pragma once
// Test-side helpers for the decoder link: a fake port that answers each
// command line the way a scripted own decoder does, and a host that records.
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <functional>
#include <ostream>
#include <vector>

#include "intake/main_timer.h"
#include "links/decoder_link.h"
#include "sim/fake_serial_port.h"
#include "tests/recording_info_sink.h"
#include "tests/test_support.h"

using namespace korvantis::intake;
using namespace korvantis::links;
namespace sim = korvantis::sim;

// Parses "#43-05-\r" into its bytes; empty when the line is not a command.
inline std::vector<uint8_t> ParseCommandLine(const QByteArray& line)
{
    std::vector<uint8_t> out;
    if (!line.startsWith('#') || !line.endsWith('\r'))
        return out;
    for (qsizetype i = 1; i + 2 < line.size(); i += 3)
        out.push_back(static_cast<uint8_t>(line.mid(i, 2).toInt(nullptr, 16)));
    return out;
}

inline QByteArray ReplyLine(const std::vector<uint8_t>& bytes)
{
    return BoxExchange::CommandLine(bytes.data(), static_cast<int>(bytes.size()));
}

// A fake own decoder: every write is one command line and is answered at once.
class ScriptedPort : public sim::FakeSerialPort {
public:
    int Version = 2;
    bool Present = true;      // answers $00 with byte 3 = 4
    bool Silent = false;      // answers nothing at all
    uint8_t AgcState = 1;
    uint8_t Offset = 100;
    int Signal = 512, Reference = 256;
    uint8_t Speed = 0, Polarity = 0;
    uint8_t I2cResult = 4;
    QByteArray RxReply;       // reply to "?" (rxControl)
    int lastChannel = 1;
    QList<QByteArray> Lines;  // every write, in order
    std::function<QByteArray(const QByteArray&)> Custom;  // overrides the script
    bool ShortWrites = false; // WriteCount answers 1

    bool Write(const QByteArray& data, int t) override
    {
        Lines << data;
        sim::FakeSerialPort::Write(data, t);
        if (!open)
            return false;
        if (Custom) {
            Receive(Custom(data));
            return true;
        }
        if (Silent)
            return true;
        if (data == "?") {
            Receive(RxReply);
            return true;
        }
        const std::vector<uint8_t> c = ParseCommandLine(data);
        if (c.empty())
            return true;
        switch (c[0]) {
        case 0x00:
            Receive(ReplyLine({0, 0, static_cast<uint8_t>(Version), static_cast<uint8_t>(Present ? 4 : 0)}));
            break;
        case 0x43: Receive(ReplyLine({0, c.size() > 1 ? c[1] : uint8_t(0)})); break;
        case 0x38: Receive(ReplyLine({0, 0, AgcState, Offset})); break;
        case 0x51: lastChannel = c.size() > 1 ? c[1] : 0; Receive(ReplyLine({0})); break;
        case 0x37: {
            const int v = lastChannel ? Signal : Reference;
            Receive(ReplyLine({0, 0, static_cast<uint8_t>(v & 255), static_cast<uint8_t>(v >> 8)}));
            break;
        }
        case 0x5A: Receive(ReplyLine({0, 0, 0, 0, Speed, Polarity})); break;
        case 0x54: Receive(ReplyLine({I2cResult})); break;
        default: Receive(ReplyLine({0})); break;
        }
        return true;
    }
    qint64 WriteCount(const QByteArray& data, int t) override
    {
        const bool ok = Write(data, t);
        return ShortWrites ? 1 : (ok ? data.size() : 0);
    }

    // The command lines written, as text without the CR ("#43-00-").
    QStringList Commands() const
    {
        QStringList out;
        for (const QByteArray& l : Lines)
            out << QString::fromLatin1(l.endsWith('\r') ? l.chopped(1) : l);
        return out;
    }
};

// Also the info list: its lines are in memo.
class RecordingHost : public DecoderLinkHost, public testsupport::RecordingInfoSink {
public:
    QStringList& memo = lines;
    bool mainTimerOn = false;
    int timerSets = 0;
    bool rawClient = false;
    int agcTickResets = 0;
    int progressHidden = 0;
    QList<bool> cursor;
    // Sees every warning the link shows (confirm: OK and Cancel) and gives
    // the answer; unset, warnings pass and confirmations are cancelled.
    std::function<bool(bool confirm, const QString& caption, const QString& text)> Warning;
    // The link says whether the box streams; the program's timer rule
    // decides with the RAW-data client.
    struct NoWindowTimer : TimerSwitch {
        void SwitchTimer(bool) override {}
    } windowTimer;
    MainTimer timer{windowTimer};
    void SetMainTimer(bool on) override
    {
        timer.SetRawClientOn(rawClient);
        timer.SetDecoderStreaming(on);
        mainTimerOn = timer.Running();
        ++timerSets;
    }
    bool MainTimerEnabled() override { return mainTimerOn; }
    void ResetAgcTicks() override { ++agcTickResets; }
    void HideProgressBar() override { ++progressHidden; }
    void SetBusyCursor(bool b) override { cursor << b; }
    void ShowWarning(const QString& c, const QString& t) override
    {
        if (Warning)
            Warning(false, c, t);
    }
    bool ConfirmWarning(const QString& c, const QString& t) override { return Warning && Warning(true, c, t); }
};

using testsupport::RecordingLogs;
