#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "intake/intake.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::intake;

namespace {

constexpr double kSec = 1.0 / 86400.0;

class TimeTagTest : public ::testing::Test {
protected:
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake in{info, box};
    testsupport::RecordingLogs log;
    HeaderDateFormat headerDates;
    void SetUp() override
    {
        in.Logs = &log;
        in.HeaderDates = &headerDates;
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
    EXPECT_EQ(in.TagZeroCorrections, 0);
}

TEST_F(TimeTagTest, DriftAheadAndBehindReanchors)
{
    Tag("000000", "000000");
    info.lines.clear();
    // 120000000 counts (10 s) arriving only 1 s later: ahead by more than 4 s.
    in.PortRx.Latest += kSec;
    EXPECT_NEAR(Tag("000007", "270E00"), in.PortRx.Latest, 1e-10);
    EXPECT_EQ(in.TagZeroCorrections, 1);
    ASSERT_EQ(info.lines.size(), 1);
    EXPECT_EQ(info.lines[0], QStringLiteral("adjust 0-time to 11:59:51.000"));

    // The counter restarts at 0: the mapped time falls behind the window.
    info.lines.clear();
    in.PortRx.Previous = in.PortRx.Latest;
    in.PortRx.Latest += 0.016 * kSec;
    EXPECT_NEAR(Tag("000000", "000010"), in.PortRx.Latest, 1e-10);
    EXPECT_EQ(in.TagZeroCorrections, 0);
    EXPECT_EQ(info.lines, QStringList{QStringLiteral("time out of range, fixed")});
    // Later frames map normally from the new anchor.
    in.PortRx.Previous = in.PortRx.Latest;
    in.PortRx.Latest += kSec;
    const TDateTime zero = in.TagZeroTime;
    EXPECT_NEAR(Tag("000000", "B71B10"), zero + kSec + 16.0 / 12000000 * kSec, 1e-10);
    EXPECT_EQ(in.TagZeroCorrections, 0);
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
    in.TimeGaugeVisible = true;
    Tag("000000", "000000");
    EXPECT_EQ(in.TimeGaugePosition, 0);
    // Counter says 1 s later, the poll says 2 s later: 1 s behind = 50.
    in.PortRx.Previous = in.PortRx.Latest;
    in.PortRx.Latest += 2 * kSec;
    Tag("000000", "B71B00");
    EXPECT_EQ(in.TimeGaugePosition, 50);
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
    EXPECT_EQ(in.RingCount(), 2);
    EXPECT_NEAR(in.FrameRing[1].Time, 46000.5, 1e-10);
    EXPECT_NEAR(in.FrameRing[2].Time, 46000.5 + kSec, 1e-10);
    EXPECT_EQ(in.TimeTagSeen, 2);
}

} // namespace
