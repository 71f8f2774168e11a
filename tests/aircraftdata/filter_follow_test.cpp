// The filter window's core: the state text, the log lines and file, the
// age bar, the address field.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>

#include "aircraftdata/filter_follow.h"
#include "intake/text_helpers.h"
#include "tests/file_size_limit.h"
#include "tests/qt_printers.h"
#include "tests/test_support.h"

using namespace korvantis::intake;
using namespace korvantis::aircraftdata;

namespace {

// Decodes the hex and copies at most 14 bytes into Data; f{} leaves the rest zero, so the 7-byte
// "20001838CA3804" gives a frame whose last 7 bytes are 00, which is why its log line ends in
// fourteen zero digits.
RawFrame Frame(const QByteArray& hex, TDateTime t)
{
    RawFrame f{};
    const QByteArray b = QByteArray::fromHex(hex);
    for (int i = 0; i < b.size() && i < 14; ++i)
        f.Data[i] = static_cast<uint8_t>(b[i]);
    f.Time = t;
    return f;
}

class FilterFollowTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so clock exists before scoped takes its address, and
    // address and texts exist before filter binds them; the fake clock's fixed instant is what
    // every expected file name and time stamp below is built from.
    FilterFollowTest() : clock(EncodeDateTime(2026, 3, 14, 9, 7, 5, 250)), scoped(&clock), filter(address, texts)
    {
        // The trailing slash matters: the tests join dir and LogFileName() with no separator.
        dir = tmp.path() + QStringLiteral("/log/");
        QDir().mkpath(dir);
        filter.Folder = dir;
        // StartLog changes the pattern of this format object, which the first log test reads back.
        filter.HeaderDates = &dates;
    }
    QTemporaryDir tmp;
    QString dir;
    FakeClock clock;
    ScopedClock scoped;
    HeaderDateFormat dates;
    // SetAddress writes the chosen address here; starting at -1 lets a write of 0 be seen.
    int address = -1;
    TextOptions texts;
    FilterFollow filter;
};

TEST_F(FilterFollowTest, LogLineOfAShortDf4Frame)
{
    // The time field is whole seconds plus the milliseconds as three digits in brackets, 42 ms
    // giving (042).
    const RawFrame f = Frame("20001838CA3804", EncodeDateTime(2026, 3, 14, 9, 7, 5, 42));
    EXPECT_EQ(FilterFollow::LogLine(f, "alt 36000"),
              QString("*2000183" "8CA3804" "00000000000000; ,09:07:05 (042),DF4: ,alt 36000"));
}

TEST_F(FilterFollowTest, LogLineOfADf17Frame)
{
    // A full 14-byte frame with no zero fill; the last millisecond of the day shows as 23:59:59
    // (999), not rounded into the next second.
    const RawFrame f = Frame("8D4840D6202CC371C32CE0576098", EncodeDateTime(2026, 3, 14, 23, 59, 59, 999));
    EXPECT_EQ(FilterFollow::LogLine(f, "ident KLM1023"),
              QString("*8D4840D6202CC371C32CE0576098; ,23:59:59 (999),DF17:,ident KLM1023"));
}

TEST_F(FilterFollowTest, StartLogMakesTheFileAndSwitchesTheHeaderDates)
{
    filter.SetAddress(0x4840D6);
    QStringList messages;
    ASSERT_TRUE(filter.StartLog(WallNow(), messages, nullptr));
    EXPECT_TRUE(filter.LogOn());
    // The name is the address as six upper-case hex digits followed by the wall time passed to
    // StartLog, joined with underscores.
    EXPECT_EQ(filter.LogFileName(), QString("4840D6_2026_03_14_09_07_05.txt"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QString("open logfile 4840D6_2026_03_14_09_07_05.txt"));
    EXPECT_EQ(messages[1], QString("Korvantis-LogFile  for  4840D6  2026_03_14"));
    EXPECT_EQ(dates.Pattern(), QString("yyyy_mm_dd"));
    const RawFrame f = Frame("8D4840D6202CC371C32CE0576098", Now());
    ASSERT_TRUE(filter.LogFrame(f, "x", nullptr));
    ASSERT_TRUE(filter.StopLog());
    EXPECT_FALSE(filter.LogOn());
    // The header message is also the file's first line, each line ends in CR LF, and the frame
    // line's (250) is the fake clock's milliseconds.
    EXPECT_EQ(testsupport::ReadAll(dir + filter.LogFileName()),
              QByteArray("Korvantis-LogFile  for  4840D6  2026_03_14\r\n"
                         "*8D4840D6202CC371C32CE0576098; ,09:07:05 (250),DF17:,x\r\n"));
}

TEST_F(FilterFollowTest, ALogThatCannotBeCreatedStaysOff)
{
    // Putting a plain file named log where the folder was makes creating any file under it fail.
    QDir(dir).removeRecursively();
    QFile block(tmp.path() + "/log");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    QStringList messages;
    QString error;
    EXPECT_FALSE(filter.StartLog(WallNow(), messages, &error));
    EXPECT_FALSE(filter.LogOn());
    EXPECT_FALSE(error.isEmpty());
    // Frames go on without a write error.
    EXPECT_TRUE(filter.LogFrame(Frame("20", Now()), "x", nullptr));
}

TEST_F(FilterFollowTest, AFailingWriteClosesTheLog)
{
    // Skipped where the system has no /dev/full, a device on which every write fails for lack of
    // space.
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    filter.SetAddress(0x1);
    // The same address and unchanged clock give the name StartLog will open, so it opens the link
    // and its header write fails.
    const QString name = dir + FilterFollow::LogFileNameFor(0x1, WallNow());
    ASSERT_TRUE(QFile::link("/dev/full", name));
    QStringList messages;
    QString error;
    EXPECT_FALSE(filter.StartLog(WallNow(), messages, &error));
    EXPECT_FALSE(filter.LogOn());
}

TEST_F(FilterFollowTest, AFullDiskEndsTheLogAfterItsLastWholeLineWithTheSystemsReason)
{
    filter.SetAddress(0x4840D6);
    QStringList messages;
    ASSERT_TRUE(filter.StartLog(WallNow(), messages, nullptr));
    const QString name = dir + filter.LogFileName();
    const RawFrame frame = Frame("8D4840D6202CC371C32CE0576098", Now());
    // Each written line is the LogLine text plus the two bytes of CR LF.
    const qint64 lineSize = FilterFollow::LogLine(frame, "ident KLM1023").size() + 2;
    QString error;
    bool ok = true;
    int written = 0;
    {
        // Room for two and a half lines more.
        FileSizeLimit full(static_cast<rlim_t>(QFileInfo(name).size() + 2 * lineSize + lineSize / 2));
        // With a file of H bytes and lines of L bytes the cap is H + 2L + L/2: two lines end at H
        // + 2L and fit, the third would end at H + 3L and cannot.
        ASSERT_TRUE(full.On());
        // The loop stops at the first failing write, so written counts the lines that went in.
        for (int i = 0; i < 5 && ok; ++i) {
            ok = filter.LogFrame(frame, "ident KLM1023", &error);
            if (ok)
                ++written;
        }
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(written, 2);
    EXPECT_FALSE(filter.LogOn());
    const QByteArray text = testsupport::ReadAll(name);
    EXPECT_TRUE(text.endsWith(",ident KLM1023\r\n")) << text.toStdString();
    // Three line ends, the header's and two frames', show no piece of the third line stayed in the
    // file.
    EXPECT_EQ(text.count("\r\n"), 3);
    // The error carries the system's text for EFBIG as well as the file name.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << error.toStdString();
    EXPECT_TRUE(error.contains(filter.LogFileName()));
}

TEST_F(FilterFollowTest, SetAddressOnlyOnAChange)
{
    // SetAddress returns true and stamps LastUpdate only on a change; after the 3-second advance a
    // repeated 0 leaves the stamp as it was.
    EXPECT_TRUE(filter.SetAddress(0));
    EXPECT_EQ(address, 0);
    const TDateTime first = filter.LastUpdate;
    clock.AdvanceSeconds(3);
    EXPECT_FALSE(filter.SetAddress(0));
    EXPECT_EQ(filter.LastUpdate, first);
    EXPECT_TRUE(filter.SetAddress(0x3C6441));
    EXPECT_EQ(address, 0x3C6441);
    EXPECT_GT(filter.LastUpdate, first);
}

TEST_F(FilterFollowTest, AddressFieldTakesOneToSixHexDigits)
{
    int v = 0;
    // Six hex digits reach 0xFFFFFF; "1000000" has seven and is refused, as are a sign, non-hex
    // text and the empty field.
    EXPECT_TRUE(FilterFollow::ParseAddress("3C6441", v));
    EXPECT_EQ(v, 0x3C6441);
    EXPECT_FALSE(FilterFollow::ParseAddress("xyz", v));
    EXPECT_FALSE(FilterFollow::ParseAddress("-1", v));
    EXPECT_FALSE(FilterFollow::ParseAddress("1000000", v));
    EXPECT_FALSE(FilterFollow::ParseAddress("", v));
}

TEST_F(FilterFollowTest, AgeBarIsClampedToItsRange)
{
    filter.LastUpdate = Now();
    // Seconds since LastUpdate clamp to 0..20: 21, 25 and 3600 s all show 20.
    const double seconds[] = {0, 5, 19, 20, 21, 25, 3600};
    const int expected[] = {0, 5, 19, 20, 20, 20, 20};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(filter.AgeBarValue(Now() + SecondsToDays(seconds[i])), expected[i]) << seconds[i];
    // A clock before the last update shows an empty bar.
    EXPECT_EQ(filter.AgeBarValue(Now() - SecondsToDays(5)), 0);
}

TEST_F(FilterFollowTest, StateLinesWithKnownValues)
{
    AircraftRecord a{};
    a.Icao24 = 0x3C6441;
    a.Lat = 50.5;
    a.Lon = 8.25;
    a.Altitude = 36000;
    a.Speed = 450.5;
    // -90 degrees in radians; the Heading line turns it into 270 with a degree sign.
    a.Heading = -90.0 * M_PI / 180.0;
    a.VertRate = 640;
    a.Ident.Set(QByteArray("DLH4AB  "));
    // Ten lines, each a label padded to 17 characters and then the value; building them stamps
    // LastUpdate with Now().
    const QStringList l = filter.StateLines(7, a);
    ASSERT_EQ(l.size(), 10);
    EXPECT_EQ(l[0], QString("Time             09:07:05:250"));
    EXPECT_EQ(l[1], QString("Track            7"));
    EXPECT_EQ(l[2], QString("ICAO24           3C6441"));
    EXPECT_EQ(l[3], QString("Latitude         ") + FormatCoordDeg(50.5, texts));
    EXPECT_EQ(l[5], QString("Altitude         36000 ft"));
    EXPECT_EQ(l[6], QString("Speed            450 ktn"));
    EXPECT_EQ(l[7], QString("Heading          270") + QChar(0xB0));
    EXPECT_EQ(l[8], QString("Variometer       640 ft/min"));
    EXPECT_EQ(l[9], QString("Ident            DLH4AB  "));
    EXPECT_EQ(filter.LastUpdate, Now());
}

TEST_F(FilterFollowTest, UnknownValuesAreBlank)
{
    AircraftRecord a{};
    a.Icao24 = 1;
    a.Heading = kHeadingUnknown;
    const QStringList l = filter.StateLines(0, a);
    for (int i = 3; i < 10; ++i)
        EXPECT_EQ(l[i].size(), 17) << l[i].toStdString();
}

} // namespace
