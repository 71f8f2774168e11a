/*
 * Tests the traffic generator in four ways. It checks that a seed fixes the traffic exactly and
 * that every frame has the right format and parity, with the address in clear or overlaid. It
 * checks that each aircraft sends each kind of message at about its interval and that aircraft
 * stay near the centre and fly at their set speed. Finally it runs 30 s of traffic through the
 * program's own Intake and Decoder, as a text or binary stream, and compares the decoded aircraft
 * table with the generator's aircraft.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"
#include "tests/recording_info_sink.h"

#include <cmath>
#include <numbers>
#include <cstring>
#include <map>
#include <set>

#include "intake/decoder.h"
#include "platform/tdatetime.h"
#include "sim/fake_serial_port.h"
#include "sim/traffic.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
namespace sim = korvantis::sim;

namespace {

// Only the seed and the aircraft count change between tests, so the centre is the same for every
// generator.
sim::TrafficOptions Options(uint32_t seed = 7, int aircraft = 6)
{
    sim::TrafficOptions o;
    o.CentreLat = 48.35;
    o.CentreLon = 11.78;
    o.Seed = seed;
    o.Aircraft = aircraft;
    return o;
}

int ExpectedDf(sim::TrafficKind k)
{
    switch (k) {
    case sim::TrafficKind::AllCall: return 11;
    case sim::TrafficKind::SurveillanceAlt: return 4;
    case sim::TrafficKind::SurveillanceId: return 5;
    case sim::TrafficKind::CommBAlt: return 20;
    case sim::TrafficKind::CommBId: return 21;
    // Every kind not listed here is expected to arrive as DF17.
    default: return 17;
    }
}

TEST(Traffic, SameSeedSameTrafficOtherSeedOther)
{
    sim::TrafficGenerator a(Options(7)), b(Options(7)), c(Options(8));
    bool differs = false;
    for (int i = 0; i < 500; ++i) {
        // Two generators with the same seed must agree frame for frame, in both bytes and time. A
        // different seed only has to differ somewhere within 500 frames.
        const sim::TrafficFrame fa = a.Next(), fb = b.Next(), fc = c.Next();
        ASSERT_EQ(fa.Data, fb.Data) << "frame " << i;
        ASSERT_EQ(fa.Time, fb.Time);
        differs = differs || fa.Data != fc.Data;
    }
    EXPECT_TRUE(differs);
    // Addresses are distinct and callsigns are valid identification text.
    std::set<uint32_t> addresses;
    for (const sim::SimAircraft& x : a.Aircraft()) {
        addresses.insert(x.Address);
        EXPECT_NE(x.Address, 0u);
        EXPECT_LE(x.Callsign.size(), 8u);
        for (char ch : x.Callsign)
            EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << x.Callsign;
    }
    // The set drops duplicates, so an equal size means no two aircraft share an address.
    EXPECT_EQ(addresses.size(), a.Aircraft().size());
}

TEST(Traffic, EveryFrameHasCorrectParityAndTheRightFormat)
{
    sim::TrafficGenerator g(Options(3, 8));
    std::vector<sim::TrafficFrame> frames;
    // Until appends every frame up to 60 s, so one call gives a full minute of traffic.
    g.Until(60.0, frames);
    ASSERT_GT(frames.size(), 1000u);
    std::map<std::pair<int, int>, int> perKind;
    double last = 0;
    for (const sim::TrafficFrame& f : frames) {
        const uint32_t address = g.Aircraft()[f.Aircraft].Address;
        const int df = sim::DfOf(f.Data);
        EXPECT_EQ(df, ExpectedDf(f.Kind));
        EXPECT_EQ(f.Long, df >= 16);
        // The overlay is zero for the formats with the address in clear, which implies these DF11
        // replies carry no interrogator code, and it equals the address for all other formats.
        const uint32_t overlay = sim::DataCrc(f.Data, f.Long) ^ sim::ParityField(f.Data, f.Long);
        if (df == 11 || df == 17) {
            EXPECT_EQ(overlay, 0u) << "DF" << df;
            const uint32_t aa = (uint32_t(f.Data[1]) << 16) | (uint32_t(f.Data[2]) << 8) | f.Data[3];
            EXPECT_EQ(aa, address);
        } else {
            EXPECT_EQ(overlay, address) << "DF" << df;
        }
        if (!f.Long) {
            for (int i = 7; i < 14; ++i)
                EXPECT_EQ(f.Data[i], 0);
        }
        // Frames must come out in time order, since the decode test below feeds them in the order
        // given.
        EXPECT_GE(f.Time, last);
        last = f.Time;
        ++perKind[{f.Aircraft, static_cast<int>(f.Kind)}];
    }
    // Every aircraft sends every kind, at about its rate.
    for (int a = 0; a < 8; ++a)
        for (int k = 0; k < sim::kTrafficKinds; ++k) {
            // The expected count is 60 s divided by the kind's interval. With a 0.5 s interval,
            // 120 are expected and 95 to 145 are accepted.
            const double expected = 60.0 / sim::TrafficGenerator::Interval(static_cast<sim::TrafficKind>(k));
            const int got = perKind[{a, k}];
            EXPECT_GE(got, expected * 0.8 - 1) << "aircraft " << a << " kind " << k;
            EXPECT_LE(got, expected * 1.2 + 1) << "aircraft " << a << " kind " << k;
        }
    // Time has to end exactly at the requested 60 s.
    EXPECT_DOUBLE_EQ(g.Time(), 60.0);
}

TEST(Traffic, AircraftStayAroundTheCentre)
{
    sim::TrafficOptions o = Options(11, 10);
    o.RadiusKm = 40;
    sim::TrafficGenerator g(o);
    const auto start = g.Aircraft();
    // Three hours of flight is enough for aircraft to reach the edge of the radius and turn back
    // more than once.
    g.MoveTo(3 * 3600.0);
    for (size_t i = 0; i < g.Aircraft().size(); ++i) {
        const sim::SimAircraft& a = g.Aircraft()[i];
        // The turn back takes a while at high speed: a few km beyond the radius.
        EXPECT_LT(sim::DistanceKm(a.Lat, a.Lon, o.CentreLat, o.CentreLon), o.RadiusKm + 25) << i;
        EXPECT_GE(a.AltitudeFeet, 2000);
        EXPECT_LE(a.AltitudeFeet, 40000);
        // A changed latitude shows that every aircraft actually moved.
        EXPECT_NE(a.Lat, start[i].Lat);
    }
    // Speed over one minute matches the set speed (straight legs inside the radius).
    sim::SimAircraft& a = g.Aircraft()[0];
    a.Lat = o.CentreLat;
    a.Lon = o.CentreLon;
    a.HeadingDeg = 90;
    // 360 knots for one minute is 6 nautical miles, or 11.112 km, which is the distance checked
    // below.
    a.SpeedKt = 360;   // 6 nm a minute
    const double lat0 = a.Lat, lon0 = a.Lon;
    g.MoveTo(g.Time() + 60);
    EXPECT_NEAR(sim::DistanceKm(lat0, lon0, g.Aircraft()[0].Lat, g.Aircraft()[0].Lon), 6 * 1.852, 0.05);
}

// The traffic decodes back to what was generated, through the program's own
// intake (text or binary stream, as from the decoder port) and decoder.
// Which stream the decoder port delivers.
struct PortStream {
    bool binary;
    const char* Name() const { return binary ? "Binary" : "Text"; }
};
void PrintTo(const PortStream& p, std::ostream* os) { *os << p.Name() << " stream"; }

class TrafficDecode : public ::testing::TestWithParam<PortStream> {
protected:
    FakeClock clock{46000.5};
    ScopedClock scoped{&clock};
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    AircraftTable table{256, testsupport::UnknownAirframes(), testsupport::UnknownCountries()};
    bool groundRadarShown = false;
    PaintCounters paint;
    InterrogatorCounts interrogators;
    Decoder dec{in, table, groundRadarShown, testsupport::UnknownCountries(), paint, interrogators, info,
                testsupport::Unprojected()};
    ReceiverLocation receiver;
    sim::FakeSerialPort port;
};

TEST_P(TrafficDecode, PositionsIdentsAndVelocitiesComeBack)
{
    const bool binary = GetParam().binary;
    sim::TrafficOptions o = Options(5, 8);
    sim::TrafficGenerator g(o);
    receiver.SetPoint(o.CentreLat * std::numbers::pi / 180, o.CentreLon * std::numbers::pi / 180);
    dec.Receiver = &receiver;
    port.open = true;
    if (binary) {
        box.DetectedDecoder = 1;
        box.BinaryDataFormat = true;
        // The 12 MHz counter rate matches the f.Time * 12e6 counter written into each binary
        // record below.
        box.MlatClock = 12000000;
    }
    int escaped = 0;
    std::set<int> known;
    // Counts the overlaid-address replies sent before the aircraft's first DF11 or DF17. The
    // program cannot check these yet, so they should all appear as bad frames.
    int expectedBad = 0;
    std::vector<sim::TrafficFrame> frames;
    // 30 s of traffic in ticks of 20 ms, as the main loop polls.
    for (int tick = 1; tick <= 1500; ++tick) {
        // The generator runs in 20 ms steps, and each step's bytes are read and decoded before the
        // next, as a polling loop would see them.
        const double t = tick * 0.02;
        frames.clear();
        g.Until(t, frames);
        QByteArray bytes;
        for (const sim::TrafficFrame& f : frames) {
            // Replies with the address in the parity count as bad until the
            // aircraft is known from an all-call reply or a squitter.
            const int df = sim::DfOf(f.Data);
            if (df == 11 || df == 17)
                known.insert(f.Aircraft);
            else if (!known.count(f.Aircraft))
                ++expectedBad;
            if (binary) {
                const QByteArray rec = sim::BinaryRecord(f.Data, f.Long, static_cast<uint64_t>(f.Time * 12e6), 0x80);
                // A record longer than 16 or 23 bytes had a 0x1A doubled, so the test confirms
                // that escaping actually happened.
                escaped += rec.size() != (f.Long ? 23 : 16);
                bytes += rec;
            } else {
                bytes += sim::TextLine(f.Data, f.Long) + "\r\n";
            }
        }
        port.Receive(bytes);
        clock.Set(46000.5 + t / 86400.0);
        in.ReadDecoderPort(port);
        dec.Decode();
    }
    // A little more so the last frames are split off.
    port.Receive(QByteArray(60, '\n'));
    in.ReadDecoderPort(port);
    dec.Decode();
    if (binary) {
        EXPECT_GT(escaped, 0) << "no record needed its $1A doubled";
    }

    for (const sim::SimAircraft& a : g.Aircraft()) {
        const int slot = table.FindAircraft(static_cast<int>(a.Address));
        // A slot at or beyond Capacity means the aircraft was never entered in the table.
        ASSERT_LT(slot, table.Capacity()) << std::hex << a.Address;
        const AircraftRecord& p = table.Planes[slot];
        EXPECT_EQ(p.Ident.Str().trimmed(),
                  QString::fromStdString(a.Callsign));
        // Moved on at most about a second since the last position message.
        EXPECT_NEAR(p.Lat, a.Lat, 0.02) << a.Callsign;
        EXPECT_NEAR(p.Lon, a.Lon, 0.03) << a.Callsign;
        EXPECT_NEAR(p.Altitude, a.AltitudeFeet, 60) << a.Callsign;
        EXPECT_NEAR(p.Speed, a.SpeedKt, 2.0) << a.Callsign;
        // Converts the decoded heading from radians to degrees and takes the shorter way round, so
        // 359 and 1 differ by 2, not 358.
        double dh = std::fabs(p.Heading * 180 / std::numbers::pi - a.HeadingDeg);
        if (dh > 180)
            dh = 360 - dh;
        EXPECT_LT(dh, 3.0) << a.Callsign;
        EXPECT_EQ(p.ModeA, a.Squawk) << a.Callsign;
    }
    // Only the replies sent before their aircraft was known may count as bad frames, so any other
    // corrupted frame would change this total.
    EXPECT_EQ(in.Counters().BadFrameCount, expectedBad);
}

// The parameter names "Text" and "Binary" label the two instantiated cases.
INSTANTIATE_TEST_SUITE_P(Stream, TrafficDecode, ::testing::Values(PortStream{false}, PortStream{true}),
                         [](const auto& info) { return std::string(info.param.Name()); });

}  // namespace
