#pragma once
// The one set-up of the decoder tests: an intake, a small aircraft table, a
// decoder wired to recording events and logs, a view and airport grid for
// the position decoding, and a clock the tests move by hand.  Tests that
// work on one aircraft call AddAircraft() in their SetUp.
#include <numbers>
#include <gtest/gtest.h>

#include <QPair>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/projection.h"
#include "intake/cpr.h"
#include "intake/decoder.h"
#include "intake/airport_grid.h"
#include "intake/receiver.h"
#include "platform/tdatetime.h"
#include "sim/adsb_builder.h"
#include "sim/frame_builder.h"
#include "tests/recording_info_sink.h"
#include "tests/test_support.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;
namespace sim = korvantis::sim;

namespace decode_test {

using testsupport::RecordingLogs;

inline double Rad(double deg) { return deg * std::numbers::pi / 180.0; }
inline double Deg(double rad) { return rad * 180.0 / std::numbers::pi; }

// Every outgoing call of the decoder, in order, as one text each; the
// announcements also as slots and (slot, type) pairs.  It answers the
// decoder's country lookups as well.  Muted, it records nothing.
class RecordingDecodeEvents : public DecodeEvents, public CountryLookup {
public:
    bool muted = false;
    // The next lookups that fail by throwing.
    mutable int countryFailures = 0;
    QStringList calls;
    std::vector<HeartBeatSample> samples;
    QList<QByteArray> rawLines;
    QList<int> ids;
    QList<QPair<int, int>> msgs;
    int repaints = 0;
    QString country = QStringLiteral("Germany");
    bool throwInCountry = false;

    void ServerSendMsg(int slot, int type) override
    {
        if (muted) return;
        msgs << qMakePair(slot, type);
        calls << QStringLiteral("MSG %1 %2").arg(slot).arg(type);
    }
    void ServerSendId(int slot) override
    {
        if (muted) return;
        ids << slot;
        calls << QStringLiteral("ID %1").arg(slot);
    }
    void RawServerSendToAll(const QByteArray& line) override
    {
        if (muted) return;
        rawLines << QByteArray(line.constData(), line.size());
        calls << QStringLiteral("RAW");
    }
    void ShowFiltered(int slot, const QString& text, const RawFrame& /*frame*/) override
    {
        if (muted) return;
        calls << QStringLiteral("Filtered %1 ").arg(slot) + text;
    }
    void AddIffEvent(int code, int slot, uint32_t colour) override
    {
        if (muted) return;
        calls << QStringLiteral("Iff %1 %2 %3").arg(code).arg(slot).arg(colour, 6, 16, QLatin1Char('0'));
    }
    void AddHeartBeat(const HeartBeatSample& s) override
    {
        if (muted) return;
        samples.push_back(s);
        calls << QStringLiteral("HeartBeat");
    }
    void DrawHeartBeatChart() override
    {
        if (!muted) calls << QStringLiteral("DrawHeartData");
    }
    QString CountryText(int) const override
    {
        if (throwInCountry) throw std::runtime_error("country table");
        if (countryFailures > 0) {
            --countryFailures;
            throw std::runtime_error("once");
        }
        return country;
    }
    void RepaintMap(bool reproject, bool redraw) override
    {
        if (muted) return;
        ++repaints;
        calls << QStringLiteral("repaintPPI %1 %2").arg(reproject).arg(redraw);
    }

    QStringList Starting(const QString& prefix) const
    {
        QStringList out;
        for (const QString& c : calls)
            if (c.startsWith(prefix)) out << c;
        return out;
    }
    void Clear()
    {
        calls.clear();
        samples.clear();
        rawLines.clear();
        ids.clear();
        msgs.clear();
        repaints = 0;
    }
};

inline RawFrame Raw(const sim::Frame& f, int source = 0, TDateTime time = 0)
{
    RawFrame r{};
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
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    AircraftTable table{256, testsupport::UnknownAirframes(), testsupport::UnknownCountries()};
    bool groundRadarShown = false;   // the map's "Ground RADAR" layer
    RecordingDecodeEvents ev;
    PaintCounters paintCounters;      // the map's
    InterrogatorCounts interrogators;
    FrameFilterOptions filterOptions;     // the filter window's
    StatusWindowOptions statusOptions;    // the status window's
    RawForwardOptions rawForward;         // the network links'
    ViewState view;
    ViewTrackProjection projection{view};
    Decoder dec{in, table, groundRadarShown, ev, paintCounters, interrogators, info, projection};
    ReceiverLocation receiver;
    std::unique_ptr<AirportGrid> map = std::make_unique<AirportGrid>();
    RecordingLogs logs;
    int slot = -1;   // the aircraft of AddAircraft
    static constexpr int kAddress = 0x40621D;

    void SetUp() override
    {
        dec.FollowFilter(filterOptions);
        dec.FollowStatusWindow(statusOptions);
        dec.FollowRawForwarding(rawForward);
        dec.AddListener(ev);
        dec.Logs = &logs;
        dec.Receiver = &receiver;
        dec.Airports = map.get();
    }

    // ---- whole passes over the ring ----

    // Puts the frames into the ring and runs one pass.
    void Feed(const std::vector<sim::Frame>& frames, int source = 0)
    {
        for (const sim::Frame& f : frames) in.StoreFrame(Raw(f, source, frameTime));
        dec.Decode();
    }
    void Feed(const sim::Frame& f, int source = 0) { Feed(std::vector<sim::Frame>{f}, source); }

    // An aircraft entered through a plain all-call reply; answers its slot.
    int Enter(uint32_t address)
    {
        Feed(sim::Df11(address, 5));
        const int s = table.FindAircraft(static_cast<int>(address));
        EXPECT_LT(s, table.Capacity());
        Reset();
        return s;
    }
    // Forgets what was recorded so far.
    void Reset()
    {
        ev.Clear();
        logs.Clear();
    }

    int AircraftCount() const
    {
        int n = 0;
        for (int i = 0; i < table.Capacity(); ++i) n += table.Planes[i].InUse;
        return n;
    }

    TDateTime frameTime = EncodeDateTime(2025, 12, 13, 12, 34, 56, 789);

    // ---- one aircraft and its positions ----

    // Makes the aircraft the position and extended squitter tests work on.
    void AddAircraft(int address = kAddress)
    {
        slot = table.NewAircraft(address);
    }
    AircraftRecord& A() { return table[slot]; }

    void SetReceiver(double latDeg, double lonDeg) { receiver.SetPoint(Rad(latDeg), Rad(lonDeg)); }

    // Forgets every position the aircraft had.
    void ResetPosition()
    {
        AircraftRecord& a = A();
        a.CprLatEven = a.CprLatOdd = a.CprLonEven = a.CprLonOdd = 0;
        a.CprTimeEven = a.CprTimeOdd = 0;
        a.CprKindEven = a.CprKindOdd = 0;
        a.LastPosTime = 0;
        a.PosQuality = 0;
        a.Lat = a.Lon = 0;
        a.Predicted.Time = 0;
        a.TrackLast = -1;
    }

    // Gives the aircraft a last position without any CPR halves.
    void SetLastPosition(double lat, double lon)
    {
        AircraftRecord& a = A();
        a.Lat = lat;
        a.Lon = lon;
        a.LastPosTime = Now();
    }

    // One CPR half through the position decoder; the text it gives.
    QString Cpr(int kind, int f, sim::Cpr17 c, double rc = 0)
    {
        Attribute();
        QString text;
        dec.DecodePosition(kind, f, static_cast<int>(c.Lat), static_cast<int>(c.Lon), rc, &text);
        return text;
    }
    // The frame being decoded becomes the aircraft's.
    void Attribute() { dec.StartFrame(dec.CurrentFrame(), slot); }
    // The frame being decoded, received at t, the aircraft's.
    void SetFrameTime(TDateTime t)
    {
        RawFrame r = dec.CurrentFrame();
        r.Time = t;
        dec.StartFrame(r, slot);
    }
    QString CprAt(int kind, int f, double lat, double lon)
    {
        return Cpr(kind, f, sim::CprEncode(lat, lon, f, kind == kCprSurface));
    }

    // Starts a frame as the pass does and attributes it to the aircraft.
    void Begin(const sim::Frame& f, TDateTime time = 46000.25) { BeginAs(f, slot, time); }
    // The same, attributed to another slot.
    void BeginAs(const sim::Frame& f, int frameSlot, TDateTime time = 46000.25)
    {
        RawFrame raw{};
        std::memcpy(raw.Data, f.data(), 14);
        raw.Time = time;
        dec.StartFrame(raw, frameSlot);
    }
    // Decodes one DF17 extended squitter with this ME.
    void Es(const sim::Me& me, int kind = 0)
    {
        Begin(sim::Df17(kAddress, 5, me.data()));
        dec.DecodeExtendedSquitter(kind);
    }
    void EsHex(const char* hex, int kind = 0)
    {
        Begin(sim::FromHex(hex));
        dec.DecodeExtendedSquitter(kind);
    }
};

// One aircraft, the run log closed unless a test opens it.
class OneAircraft : public DecodeFixture {
protected:
    void SetUp() override
    {
        DecodeFixture::SetUp();
        logs.open = false;
        AddAircraft();
    }
};

}  // namespace decode_test
