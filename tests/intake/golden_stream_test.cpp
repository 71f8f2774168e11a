// A fixed simulated stream of every format the decoding takes in, from each
// kind of decoder box, run through the decoder port's intake and the
// decoder, with the clock stepped by hand.  What comes out (the decoded-data
// list, the decoded-data server's AIR/ID/MSG lines, some RAW-server lines,
// the info lines) is compared with a recorded text, so that any change of
// the decoding's results shows as a readable difference.
//
// To record the text again after a deliberate change of the output:
//   KORVANTIS_RECORD_GOLDEN=1 korvantis_tests --gtest_filter='GoldenStream*'
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "aircraftdata/country_table.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/intake.h"
#include "intake/receiver.h"
#include "intake/text_helpers.h"
#include "links/decoded_server.h"
#include "platform/tdatetime.h"
#include "sim/adsb_builder.h"
#include "sim/decoder_sim.h"
#include "sim/fake_serial_port.h"
#include "sim/frame_builder.h"
#include "tests/no_lookups.h"
#include "tests/recording_info_sink.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::aircraftdata;
using namespace korvantis::links;
namespace sim = korvantis::sim;

namespace {

constexpr double kGoldenRad = 3.14159265358979323846 / 180.0;
const char kGoldenFile[] = KV_FIXTURES "/intake/golden_stream.txt";

// Everything the decoding hands out, as lines of text in the order it
// happened.  The server's lines are made afresh, and once more with the
// texts the server keeps from line to line (its times, and the kept fields
// of each slot): a kept line that differs shows as a line of its own.
class GoldenRecorder : public DecodeEvents, public AircraftEvents, public RunLogs {
public:
    GoldenRecorder(AircraftTable& planes, QStringList& out) : planes_(planes), out_(out) {}
    bool RawLines = false;

    // DecodeEvents
    void ServerSendMsg(int slot, int type) override
    {
        char line[kServerLineMax + 1], kept[kServerLineMax + 1];
        const int n = BuildMsgLine(line, slot, type, planes_[slot], Now(), Now(), false);
        Kept& k = kept_[slot];
        const int m = BuildMsgLine(kept, slot, type, planes_[slot], Now(), Now(), false, &times_, &k.SpeedTrack,
                                   &k.Altitude);
        Out(line, n, kept, m);
    }
    void ServerSendId(int slot) override
    {
        char line[kServerLineMax + 1], kept[kServerLineMax + 1];
        const int n = BuildIdLine(line, slot, planes_[slot], Now(), Now());
        const int m = BuildIdLine(kept, slot, planes_[slot], Now(), Now(), &times_);
        Out(line, n, kept, m);
    }
    void RawServerSendToAll(const QByteArray& line) override
    {
        if (RawLines) out_ << QStringLiteral("RAW ") + QString::fromLatin1(line).trimmed();
    }
    void AddHeartBeat(const HeartBeatSample& s) override
    {
        out_ << QStringLiteral("HEARTBEAT ref=%1 sig=%2 frames=%3").arg(s.URef).arg(s.USignal).arg(s.Frames);
    }

    // AircraftEvents
    void ServerSendAir(int slot) override
    {
        char line[kServerLineMax + 1], kept[kServerLineMax + 1];
        const int n = BuildAirLine(line, slot, planes_[slot], Now(), Now());
        const int m = BuildAirLine(kept, slot, planes_[slot], Now(), Now(), &times_);
        Out(line, n, kept, m);
    }

    // RunLogs: the decoded-data list
    void ShowDecoded(const QString& text) override { out_ << QStringLiteral("LIST ") + text; }

private:
    struct Kept {
        SpeedTrackText SpeedTrack;
        AltitudeFieldText Altitude;
    };
    void Out(const char* line, int n, const char* kept, int m)
    {
        out_ << QString::fromLatin1(line, n);
        if (QByteArray(kept, m) != QByteArray(line, n)) out_ << QStringLiteral("KEPT ") + QString::fromLatin1(kept, m);
    }

    AircraftTable& planes_;
    QStringList& out_;
    ServerDateTimeText times_;
    std::map<int, Kept> kept_;
};

struct GoldenRun {
    const char* Name;
    // Makes the box, set up to stream as the run wants.
    std::function<std::unique_ptr<sim::SimBox>(const sim::TrafficOptions&)> MakeBox;
    // The intake's stream settings as the decoder link leaves them.
    int DetectedDecoder;
    bool Binary;
    int TagClock;     // Hz, 0 none
    bool RawLines;
};

std::unique_ptr<sim::SimBox> GoldenOrvex(const sim::TrafficOptions& t, uint8_t mode, bool gns)
{
    auto box = std::make_unique<sim::OrvexBox>(t);
    box->SetGns5890(gns);
    box->SetModeByte(mode);
    box->SetStatusInterval(1.0);
    box->SetStatusValues(520, 310);
    return box;
}

std::unique_ptr<sim::SimBox> GoldenBeast(const sim::TrafficOptions& t, const char* letters)
{
    auto box = std::make_unique<sim::BeastBox>(t);
    QByteArray packets;
    for (const char* c = letters; *c; ++c) packets += QByteArray("\x1a" "1") + *c;
    static_cast<sim::SimBox&>(*box).Received(packets.constData(), packets.size(), 0.0);
    return box;
}

// Frames the traffic does not send: the other downlink formats, surface
// positions, interrogator codes, a damaged frame.  Sent as text lines by an
// rxControl after its own traffic.
QByteArray GoldenExtraFrames()
{
    using namespace sim;
    const uint32_t a = 0x3C6586, b = 0x4B1812, c = 0xADF7C8;
    QList<Frame> f;
    QList<bool> isLong;
    auto add = [&](const Frame& fr) {
        f << fr;
        isLong << IsLong(fr);
    };
    // An aircraft enters by its all-call replies, then an interrogator code
    // shows up often enough to count.
    for (int i = 0; i < 5; ++i) add(Df11(a, 5, 0));
    for (int i = 0; i < 5; ++i) add(Df11(a, 5, 3));
    add(Df11(a, 5, 16 + 12));
    add(Df0(a, 36000, 0, 7, 3));
    add(Df4(a, 0, 35975));
    add(Df5(a, 0, 07700));
    const uint8_t mv[7] = {0x58, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    add(Df16(a, 36000, mv, 0, 7, 3));
    // Surface positions near the receiver: an even/odd pair, then a single.
    add(Df17(b, 5, SurfacePosition(7, 52.3702, 13.5033, 0).data()));
    add(Df17(b, 5, SurfacePosition(7, 52.3705, 13.5040, 1).data()));
    add(Df17(b, 5, SurfacePosition(7, 52.3707, 13.5044, 0).data()));
    // A non-transponder and a military squitter.
    add(Df18(c, 0, Identification("TESTCAR1", 4).data()));
    add(Df18(c, 0, AirbornePosition(11, 2000, 51.95, 12.90, 0).data()));
    add(Df18(c, 0, AirbornePosition(11, 2000, 51.95, 12.91, 1).data()));
    add(Df19(0x3F1234, 0, AirbornePosition(11, 30000, 52.5, 13.6, 0).data()));
    // A Comm-D segment, and a reply whose parity names nobody.
    const uint8_t body[11] = {0xC0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    add(Df24(a, body));
    Frame bad = Df4(a, 0, 10000);
    bad[2] ^= 0x40;
    add(bad);
    // An extended squitter with a broken parity.
    Frame broken = Df17(b, 5, Identification("BROKEN", 4).data());
    broken[12] ^= 1;
    add(broken);
    QByteArray out;
    for (qsizetype i = 0; i < f.size(); ++i) out += TextLine(f[i], isLong[i]) + "\r\n";
    return out;
}

const GoldenRun kGoldenRuns[] = {
    {"maker's decoder, text with status frames",
     [](const sim::TrafficOptions& t) { return GoldenOrvex(t, 0x42, false); }, 1, false, 12000000, false},
    {"maker's decoder, time-tagged",
     [](const sim::TrafficOptions& t) { return GoldenOrvex(t, 0x12, false); }, 1, false, 12000000, false},
    {"maker's decoder, binary with status frames",
     [](const sim::TrafficOptions& t) { return GoldenOrvex(t, 0xC2, false); }, 1, true, 12000000, true},
    {"GNS5890, time-tagged",
     [](const sim::TrafficOptions& t) { return GoldenOrvex(t, 0x12, true); }, 1, false, 20000000, false},
    {"rxControl, text, then frames of the other formats",
     [](const sim::TrafficOptions& t) {
         auto box = std::make_unique<sim::RxControlBox>(t);
         box->SetStreaming(true);
         return std::unique_ptr<sim::SimBox>(std::move(box));
     },
     2, false, 0, true},
    {"Beast, AVR text", [](const sim::TrafficOptions& t) { return GoldenBeast(t, "cde"); }, 3, false, 12000000,
     false},
    {"Beast, AVR text with time tags", [](const sim::TrafficOptions& t) { return GoldenBeast(t, "cdE"); }, 3, false,
     12000000, false},
    {"Beast, binary with time tags", [](const sim::TrafficOptions& t) { return GoldenBeast(t, "CdE"); }, 3, true,
     12000000, false},
};

QStringList RunGoldenStream()
{
    QStringList out;
    uint32_t seed = 7;
    for (const GoldenRun& run : kGoldenRuns) {
        out << QStringLiteral("== ") + QString::fromLatin1(run.Name);
        FakeClock clock(EncodeDateTime(2026, 3, 14, 15, 9, 26, 500));
        ScopedClock scoped(&clock);
        testsupport::RecordingInfoSink info;
        const CountryTable countries;   // the built-in list
        AircraftTable table(256, testsupport::UnknownAirframes(), countries);
        GoldenRecorder rec(table, out);
        HeldNetworkInput network;
        HeaderDateFormat headerDates;
        ListingState listing;
        AttachedBox attached;
        Intake in(info, attached, network, rec, headerDates, listing);
        rec.RawLines = run.RawLines;
        bool groundRadarShown = true;
        PaintCounters paint;
        InterrogatorCounts interrogators;
        Decoder dec(in, table, groundRadarShown, countries, paint, interrogators, info, testsupport::Unprojected());
        const RawForwardOptions rawForward{true, false};
        dec.FollowRawForwarding(rawForward);
        ReceiverLocation receiver;
        receiver.SetPoint(52.1 * kGoldenRad, 13.2 * kGoldenRad);
        table.AddListener(rec);
        dec.AddListener(rec);
        dec.Logs = &rec;
        dec.Receiver = &receiver;
        in.Listing().DecodedListing = true;
        in.Listing().DecodedListVisible = true;
        attached.DetectedDecoder = run.DetectedDecoder;
        attached.BinaryDataFormat = run.Binary;
        attached.BeastBinaryFormat = run.Binary;
        attached.MlatClock = run.TagClock;

        sim::TrafficOptions traffic;
        traffic.CentreLat = 52.1;
        traffic.CentreLon = 13.2;
        traffic.Aircraft = 2;
        traffic.Seed = seed++;
        std::unique_ptr<sim::SimBox> box = run.MakeBox(traffic);
        box->SetTagClock(run.TagClock ? run.TagClock : 12000000);
        sim::FakeSerialPort port;
        port.open = true;
        const bool extras = run.DetectedDecoder == 2;
        // Ticks of a quarter second, 2.5 seconds of traffic.
        for (int tick = 1; tick <= 10; ++tick) {
            const double t = tick * 0.25;
            clock.Set(EncodeDateTime(2026, 3, 14, 15, 9, 26, 500) + SecondsToDays(t));
            if (extras && tick == 10) box->Inject(GoldenExtraFrames());
            port.Receive(box->Produce(1 << 16, t));
            for (bool ringFull = in.ReadDecoderPort(port);; ringFull = in.SplitWaiting()) {
                dec.Decode();
                if (!ringFull) break;
            }
            for (const QString& line : std::as_const(info.lines)) out << QStringLiteral("INFO ") + line;
            info.lines.clear();
        }
        out << QStringLiteral("frames %1, bad %2").arg(in.Counters().FrameCount).arg(in.Counters().BadFrameCount);
    }
    return out;
}

TEST(GoldenStream, DecodedOutputOfEveryFormatIsUnchanged)
{
    const QStringList lines = RunGoldenStream();
    const QByteArray text = lines.join(QLatin1Char('\n')).toLatin1() + '\n';
    testsupport::ExpectSameAsRecorded(text, kGoldenFile);
}

}  // namespace
