#pragma once
// Shared set-up of the decoder tests: an intake, a small aircraft table, a
// decoder wired to recording events and logs, and a fixed clock.
#include <gtest/gtest.h>

#include <QStringList>
#include <ostream>
#include <string>
#include <vector>

#include "intake/decoder.h"
#include "platform/tdatetime.h"
#include "sim/frame_builder.h"

// Readable test failures for texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace decode_test {

// Every outgoing call of the decoder, in order, as one text each.
class RecordingDecodeEvents : public DecodeEvents {
public:
    QStringList calls;
    std::vector<THeartBeatSample> samples;
    QList<QByteArray> rawLines;
    QString country = QStringLiteral("Germany");
    bool throwInCountry = false;

    void ServerSendMSG(int slot, int type) override { calls << QStringLiteral("MSG %1 %2").arg(slot).arg(type); }
    void ServerSendId(int slot) override { calls << QStringLiteral("ID %1").arg(slot); }
    void RAWServerSend2All(const QByteArray& line) override
    {
        rawLines << QByteArray(line.constData(), line.size());
        calls << QStringLiteral("RAW");
    }
    void ShowFiltered(int slot, const QString& text) override
    {
        calls << QStringLiteral("Filtered %1 ").arg(slot) + text;
    }
    void AddIffEvent(int code, int slot, uint32_t colour) override
    {
        calls << QStringLiteral("Iff %1 %2 %3").arg(code).arg(slot).arg(colour, 6, 16, QLatin1Char('0'));
    }
    void AddHeartBeat(const THeartBeatSample& s) override
    {
        samples.push_back(s);
        calls << QStringLiteral("HeartBeat");
    }
    void DrawHeartData() override { calls << QStringLiteral("DrawHeartData"); }
    QString AA2Land(int) override
    {
        if (throwInCountry) throw std::runtime_error("country table");
        return country;
    }
    void repaintPPI(bool reproject, bool redraw) override
    {
        calls << QStringLiteral("repaintPPI %1 %2").arg(reproject).arg(redraw);
    }

    QStringList Starting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix)) out << c;
        return out;
    }
};

// The run log as lines, the error log and the decoded-data list.
class RecordingLogs : public RunLogs {
public:
    bool open = true;
    QString pending;
    QStringList lines;
    QStringList errors;
    QStringList decoded;

    bool LogOpen() const override { return open; }
    void writeLog(const QString& text) override
    {
        if (open) pending += text;
    }
    void writeLnLog(const QString& text) override
    {
        if (!open) return;
        pending += text;
        lines << pending;
        pending.clear();
    }
    void Elog(const QString& text) override { errors << text; }
    void showdecoded(const QString& text) override { decoded << text; }
};

inline TRawFrame Raw(const sim::Frame& f, int source = 0, TDateTime time = 0)
{
    TRawFrame r{};
    std::memcpy(r.Data, f.data(), 14);
    r.Source = static_cast<uint8_t>(source);
    r.Time = time;
    return r;
}

inline QString HexOf(const sim::Frame& f) { return QString::fromLatin1(sim::Hex(f, true)); }

class DecodeFixture : public ::testing::Test {
protected:
    FakeClock clock{46000.5};
    ScopedClock scoped{&clock};
    Intake in;
    AircraftTable table{256};
    Decoder dec{in, table};
    RecordingDecodeEvents ev;
    RecordingLogs logs;

    void SetUp() override
    {
        dec.Events = &ev;
        dec.Logs = &logs;
    }

    // Puts the frames into the ring and runs one pass.
    void Feed(const std::vector<sim::Frame>& frames, int source = 0)
    {
        for (const sim::Frame& f : frames) in.getnextframe(Raw(f, source, frameTime));
        dec.Decode();
    }
    void Feed(const sim::Frame& f, int source = 0) { Feed(std::vector<sim::Frame>{f}, source); }

    // An aircraft entered through a plain all-call reply; answers its slot.
    int Enter(uint32_t address)
    {
        Feed(sim::Df11(address, 5));
        const int slot = table.FindAircraft(static_cast<int>(address));
        EXPECT_LT(slot, table.Capacity());
        Reset();
        return slot;
    }
    // Forgets what was recorded so far.
    void Reset()
    {
        ev.calls.clear();
        ev.samples.clear();
        ev.rawLines.clear();
        logs.lines.clear();
        logs.errors.clear();
        logs.decoded.clear();
        logs.pending.clear();
    }

    int AircraftCount() const
    {
        int n = 0;
        for (int i = 0; i < table.Capacity(); ++i) n += table.Planes[i].InUse;
        return n;
    }

    TDateTime frameTime = EncodeDateTime(2025, 12, 13, 12, 34, 56, 789);
};

}  // namespace decode_test
