#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "intake/intake.h"
#include "sim/fake_serial_port.h"
#include "sim/frame_builder.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::intake;

namespace {

constexpr double kSec = 1.0 / 86400.0;

class TimeTagTest : public ::testing::Test {
protected:
    testsupport::RecordingInfoSink info;
    testsupport::RecordingLogs log;
    HeaderDateFormat headerDates;
    HeldNetworkInput network;
    ListingState listing;
    AttachedBox box;
    Intake in{info, box, network, log, headerDates, listing};
    void SetUp() override
    {
        box.MlatClock = 12000000;
        in.PortRx.Latest = 46000.5;
        in.PortRx.Previous = 46000.5;
    }
    TDateTime Tag(const char* high, const char* low) { return in.ReadTimeTag(in.PortRx, high, low); }
};

TEST_F(TimeTagTest, FirstTagAnchorsTheZeroTime)
{
    EXPECT_EQ(headerDates.Pattern(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_DOUBLE_EQ(Tag("000000", "000000"), 46000.5);
    EXPECT_DOUBLE_EQ(in.TagZeroTime, 46000.5);
    ASSERT_EQ(info.lines.size(), 1);
    EXPECT_TRUE(info.lines[0].startsWith(QStringLiteral("initiate 0-time to ")));
    EXPECT_EQ(info.lines[0], QStringLiteral("initiate 0-time to 2025/12/09,12:00:00.000"));
    // Headers written from now on are dated "yyyy/mm/dd".
    EXPECT_EQ(headerDates.Pattern(), QStringLiteral("yyyy/mm/dd"));

    // 12000000 counts one second later map to exactly one second after zero.
    in.PortRx.Previous = in.PortRx.Latest;
    in.PortRx.Latest += kSec;
    EXPECT_NEAR(Tag("000000", "B71B00"), 46000.5 + kSec, 1e-10);
    EXPECT_EQ(info.lines.size(), 1);
    EXPECT_EQ(in.PortRx.Tags.Corrections, 0);
}

TEST_F(TimeTagTest, DriftAheadAndBehindReanchors)
{
    Tag("000000", "000000");
    info.lines.clear();
    // 120000000 counts (10 s) arriving only 1 s later: ahead by more than 4 s.
    in.PortRx.Latest += kSec;
    EXPECT_NEAR(Tag("000007", "270E00"), in.PortRx.Latest, 1e-10);
    EXPECT_EQ(in.PortRx.Tags.Corrections, 1);
    ASSERT_EQ(info.lines.size(), 1);
    EXPECT_EQ(info.lines[0], QStringLiteral("adjust 0-time to 11:59:51.000"));

    // The counter restarts at 0: the mapped time falls behind the window.
    info.lines.clear();
    in.PortRx.Previous = in.PortRx.Latest;
    in.PortRx.Latest += 0.016 * kSec;
    EXPECT_NEAR(Tag("000000", "000010"), in.PortRx.Latest, 1e-10);
    EXPECT_EQ(in.PortRx.Tags.Corrections, 0);
    EXPECT_EQ(info.lines, QStringList{QStringLiteral("time out of range, fixed")});
    // Later frames map normally from the new anchor.
    in.PortRx.Previous = in.PortRx.Latest;
    in.PortRx.Latest += kSec;
    const TDateTime zero = in.TagZeroTime;
    EXPECT_NEAR(Tag("000000", "B71B10"), zero + kSec + 16.0 / 12000000 * kSec, 1e-10);
    EXPECT_EQ(in.PortRx.Tags.Corrections, 0);
    EXPECT_EQ(headerDates.Pattern(), QStringLiteral("yyyy/mm/dd"));
}

TEST_F(TimeTagTest, BadTagHalvesAreLoggedAndLeaveTheFrameAtLatest)
{
    EXPECT_EQ(Tag("00000G", "000000"), 46000.5);
    EXPECT_EQ(Tag("000000", "12345Z"), 46000.5);
    EXPECT_EQ(log.errors, (QStringList{"GetZeitmarke H:>>00000G<<", "GetZeitmarke L:>>12345Z<<"}));
    EXPECT_EQ(in.TagZeroTime, 0);
}

TEST_F(TimeTagTest, NoClockMeansTagsAreNotRead)
{
    box.MlatClock = 0;
    EXPECT_EQ(Tag("GGGGGG", "GGGGGG"), 46000.5);
    EXPECT_TRUE(log.errors.isEmpty());
    EXPECT_EQ(in.TagZeroTime, 0);
}

TEST_F(TimeTagTest, GaugeShowsTheLag)
{
    in.ShowTimeGauge();
    Tag("000000", "000000");
    EXPECT_EQ(in.TimeGaugePosition(), 0);
    // Counter says 1 s later, the poll says 2 s later: 1 s behind = 50.
    in.PortRx.Previous = in.PortRx.Latest;
    in.PortRx.Latest += 2 * kSec;
    Tag("000000", "B71B00");
    EXPECT_EQ(in.TimeGaugePosition(), 50);
}

TEST_F(TimeTagTest, PortWindowFollowsThePreviousPoll)
{
    // With the decoder port, the lower bound of the window moves with each
    // poll: a counter that jumps back to a time after the link opened but
    // long before the last poll is caught.
    testsupport::RecordingInfoSink portInfo;
    AttachedBox portBox;
    Intake port{portInfo, portBox};
    portBox.MlatClock = 12000000;
    struct NoPort : SerialPort {
        bool Open(const SerialSettings&) override { return true; }
        void Close() override {}
        bool IsOpen() const override { return true; }
        void Purge() override {}
        qint64 BytesWaiting() override { return 0; }
        qint64 Read(char*, qint64) override { return 0; }
        QByteArray ReadTimed(qint64, int) override { return {}; }
        bool Write(const QByteArray&, int) override { return true; }
        QString ErrorString() const override { return {}; }
        QString LossReason() const override { return {}; }
    } none;
    FakeClock clock(46000.5);
    ScopedClock scoped(&clock);
    port.ReadDecoderPort(none);
    port.ReadTimeTag(port.PortRx, "000000", "000000");
    for (int i = 0; i < 60; ++i) {
        clock.AdvanceSeconds(1);
        port.ReadDecoderPort(none);
    }
    portInfo.lines.clear();
    // 30 s of counter: 30 s behind the previous poll.
    port.ReadTimeTag(port.PortRx, "000015", "752A00");
    EXPECT_EQ(portInfo.lines, QStringList{QStringLiteral("time out of range, fixed")});
}

TEST(TimeTags, TaggedTextFramesGetTheirTimes)
{
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    box.MlatClock = 12000000;
    in.PortRx.Latest = 46000.5;
    in.PortRx.Previous = 46000.5;
    const QByteArray f = "8D4840D6202CC371C32CE0576098";
    in.PortRx.Data = "@000000000000" + f + ";\r\n@000000B71B00" + f + ";\r\n" + QByteArray(50, ' ');
    while (in.PortRx.Size() > 42 && in.Buffer2Frames(in.PortRx, 0)) {
    }
    EXPECT_EQ(in.Ring().Count(), 2);
    EXPECT_NEAR(in.Ring().Peek(0).Time, 46000.5, 1e-10);
    EXPECT_NEAR(in.Ring().Peek(1).Time, 46000.5 + kSec, 1e-10);
    EXPECT_EQ(in.Counters().TimeTagSeen, 2);
}

// A box streaming time-tagged frames on the decoder port while the RAW-data
// client brings a Beast feed whose time stamps are all 0 (a network-only
// receiver keeps no clock), and the Beast feed alone.
struct TwoSources {
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    sim::FakeSerialPort port;
    FakeClock clock{46000.5};
    ScopedClock scoped{&clock};
    // The box's counter started this long before the first frame.
    static constexpr double kBoxRunning = 300.0;
    struct Taken {
        int source;
        TDateTime time, arrival;
    };
    std::vector<Taken> taken;

    TwoSources()
    {
        box.MlatClock = 12000000;
        in.Held().BinaryFormat = true;
        port.open = true;
    }
    // Ticks of half a second for the given seconds; each brings one frame
    // from each source that is on.
    void Run(double seconds, bool box, bool feed)
    {
        const sim::Frame f = sim::FromHex("8D4840D6202CC371C32CE0576098");
        for (double t = 0; t < seconds; t += 0.5) {
            clock.AdvanceSeconds(0.5);
            if (box) {
                const auto tag = static_cast<uint64_t>((kBoxRunning + t) * 12000000.0);
                port.Receive(sim::TaggedLine(f, true, tag) + "\r\n" + QByteArray(50, ' '));
                in.ReadDecoderPort(port);
            }
            if (feed) {
                in.Held().Bytes += sim::BinaryRecord(f, true, 0, 0x40) + sim::BinaryRecord(f, true, 0, 0x40);
                in.ReadNetworkInput();
            }
            while (const RawFrame* r = in.Ring().Take())
                taken.push_back({r->Source, r->Time, Now()});
        }
    }
    QStringList Corrections() const
    {
        QStringList out;
        for (const QString& line : info.lines)
            if (line.startsWith(QStringLiteral("adjust 0-time to ")) || line == QStringLiteral("time out of range, fixed"))
                out << line;
        return out;
    }
};

TEST(TimeTagSources, ABoxAndAZeroStampedBeastFeedKeepEachFramesOwnTime)
{
    TwoSources s;
    s.Run(10, true, true);
    EXPECT_EQ(s.Corrections(), QStringList());
    // One zero time, the box's: the feed's frames carry no time of their own.
    EXPECT_EQ(s.info.lines.count(QStringLiteral("initiate 0-time to 2025/12/09,11:55:00.500")), 1)
        << s.info.lines.join(QLatin1Char('\n')).toStdString();
    int box = 0, feed = 0;
    for (const auto& f : s.taken) {
        (f.source == 0 ? box : feed) += 1;
        EXPECT_NEAR(f.time, f.arrival, 0.001 * kSec) << "source " << f.source;
    }
    EXPECT_EQ(box, 20);
    EXPECT_EQ(feed, 40);
}

TEST(TimeTagSources, AZeroStampedBeastFeedAloneTakesItsArrivalTimes)
{
    TwoSources s;
    s.Run(20, false, true);
    EXPECT_EQ(s.Corrections(), QStringList());
    EXPECT_TRUE(s.info.lines.isEmpty()) << s.info.lines.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(s.taken.size(), 80u);
    for (const auto& f : s.taken)
        EXPECT_EQ(f.time, f.arrival);
    // No time tags seen: the status line shows none.
    EXPECT_EQ(s.in.Counters().TimeTagSeen, 0);
}

TEST(TimeTagSources, EachSourceKeepsItsOwnZeroTimeAndCorrections)
{
    // Both sources tagged, by clocks started at different times: each maps
    // its frames from its own zero time.
    TwoSources s;
    const sim::Frame f = sim::FromHex("8D4840D6202CC371C32CE0576098");
    for (int i = 0; i < 10; ++i) {
        s.clock.AdvanceSeconds(0.5);
        s.port.Receive(sim::TaggedLine(f, true, static_cast<uint64_t>((300 + 0.5 * i) * 12e6)) + "\r\n" +
                       QByteArray(50, ' '));
        s.in.ReadDecoderPort(s.port);
        s.in.Held().Bytes += sim::BinaryRecord(f, true, static_cast<uint64_t>((7 + 0.5 * i) * 12e6), 0x40) +
                          sim::BinaryRecord(f, true, static_cast<uint64_t>((7 + 0.5 * i) * 12e6), 0x40);
        s.in.ReadNetworkInput();
        while (const RawFrame* r = s.in.Ring().Take())
            s.taken.push_back({r->Source, r->Time, Now()});
    }
    EXPECT_EQ(s.Corrections(), QStringList());
    EXPECT_EQ(s.info.lines.count(QStringLiteral("initiate 0-time to 2025/12/09,11:55:00.500")), 1)
        << s.info.lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.info.lines.count(QStringLiteral("initiate 0-time to 2025/12/09,11:59:53.500")), 1);
    ASSERT_EQ(s.taken.size(), 30u);
    for (const auto& t : s.taken)
        EXPECT_NEAR(t.time, t.arrival, 0.001 * kSec) << "source " << t.source;
    EXPECT_EQ(s.in.Counters().TimeTagSeen, 3);
}

TEST(TimeTagSources, ABeastBoxStartsItsCounterAt0AndA0LaterIsNoTime)
{
    // A Beast box on the port, its counter started with the first frame: that
    // 0 anchors its clock; a 0 among its later stamps is no time.
    TwoSources s;
    s.box.DetectedDecoder = 3;
    s.box.BeastBinaryFormat = true;
    const sim::Frame f = sim::FromHex("8D4840D6202CC371C32CE0576098");
    for (int i = 0; i < 12; ++i) {
        s.clock.AdvanceSeconds(0.5);
        const uint64_t counter = i % 3 == 2 ? 0 : static_cast<uint64_t>(0.5 * i * 12e6);
        s.port.Receive(sim::BinaryRecord(f, true, counter, 0x40));
        s.in.ReadDecoderPort(s.port);
        while (const RawFrame* r = s.in.Ring().Take())
            s.taken.push_back({r->Source, r->Time, Now()});
    }
    EXPECT_EQ(s.Corrections(), QStringList());
    EXPECT_EQ(s.info.lines, QStringList{QStringLiteral("initiate 0-time to 2025/12/09,12:00:00.500")});
    ASSERT_EQ(s.taken.size(), 12u);
    for (const auto& t : s.taken)
        EXPECT_NEAR(t.time, t.arrival, 0.001 * kSec);
}

} // namespace
