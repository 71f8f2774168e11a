#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "platform/guard.h"
#include "platform/numtext.h"
#include "platform/programdir.h"
#include "platform/rounding.h"
#include "platform/tdatetime.h"

namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct { double x; int64_t r; } cases[] = {
        {12.5, 12}, {13.5, 14}, {7.5, 8}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {1e12 + 0.5, 1000000000000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.x), c.r) << c.x;
    EXPECT_EQ(FloorMod(-7, 5), 3);
    EXPECT_EQ(FloorMod(7, 5), 2);
}

TEST(Numbers, PointAsSeparatorWhateverTheLocale)
{
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_EQ(FormatFixed(51.25, 4), QStringLiteral("51.2500"));
    EXPECT_EQ(ParseDouble(QStringLiteral(" 6.5 ")).value(), 6.5);
    EXPECT_FALSE(ParseDouble(QStringLiteral("6,5")).has_value());
    EXPECT_FALSE(ParseDouble(QStringLiteral("")).has_value());
    EXPECT_EQ(ParseInt(QStringLiteral("-42")).value(), -42);
    EXPECT_FALSE(ParseInt(QStringLiteral("4x")).has_value());
    EXPECT_EQ(ParseHex(QStringLiteral("B71B00")).value(), 0xB71B00);
    EXPECT_FALSE(ParseHex(QStringLiteral("0x10")).has_value());
    EXPECT_FALSE(ParseHex(QString()).has_value());
    QLocale::setDefault(QLocale::c());
}

TEST(Time, TDateTimeRoundTripsAndFormats)
{
    const TDateTime t = EncodeDateTime(2026, 12, 16, 7, 5, 9, 42);
    EXPECT_EQ(ToQDateTime(t), QDateTime(QDate(2026, 12, 16), QTime(7, 5, 9, 42)));
    EXPECT_DOUBLE_EQ(FromQDateTime(ToQDateTime(t)), t);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDateTime(1900, 1, 1, 12), 2.5);

    EXPECT_EQ(FormatDateTime(QStringLiteral("-yymmdd-hhnn"), t), QStringLiteral("-261216-0705"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss (zzz)"), t), QStringLiteral("07:05:09 (042)"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:mm"), t), QStringLiteral("07:05"));   // mm after hh: minutes
    const DateTimeFormats saved = Formats();
    Formats().DateSeparator = QLatin1Char('/');
    Formats().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    EXPECT_EQ(DateToStr(t), QStringLiteral("2026/12/16"));
    Formats().LongTimeFormat = QStringLiteral("hh:nn:ss.zzz");
    EXPECT_EQ(TimeToStr(t), QStringLiteral("07:05:09.042"));
    Formats() = saved;
}

TEST(Time, ClockIsInjectableAndSteady)
{
    FakeClock fake(100.0);
    {
        ScopedClock scoped(&fake);
        EXPECT_EQ(Now(), 100.0);
        fake.AdvanceSeconds(86400);
        EXPECT_EQ(Now(), 101.0);
    }
    const TDateTime a = Now();
    const TDateTime b = Now();
    EXPECT_GE(b, a);
    EXPECT_NEAR(a, FromQDateTime(QDateTime::currentDateTime()), 5.0 / 86400.0);
}

TEST(ProgramFolder, EnvironmentOrExecutableFolder)
{
    QTemporaryDir dir;
    SetProgramDir(QString());
    qputenv("KORVANTIS_HOME", dir.path().toLocal8Bit());
    EXPECT_EQ(ProgramDir(), QDir(dir.path()).absolutePath() + QLatin1Char('/'));
    qunsetenv("KORVANTIS_HOME");
    SetProgramDir(QString());
    EXPECT_EQ(ProgramDir(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
    SetProgramDir(QStringLiteral("/tmp/x"));
    EXPECT_EQ(ProgramDir(), QStringLiteral("/tmp/x/"));
    SetProgramDir(QString());
}

TEST(Guards, FailuresAreReportedNotThrown)
{
    QStringList reports;
    auto report = [&](const QString& w) { reports << w; };
    EXPECT_TRUE(Guarded([] {}, report));
    EXPECT_FALSE(Guarded([] { throw KvError("boom"); }, report));
    EXPECT_FALSE(Guarded([] { (void)CheckedIndex(1024, 1024, "FrameRing"); }, report));
    EXPECT_FALSE(Guarded([] { throw 42; }, report));
    ASSERT_EQ(reports.size(), 3);
    EXPECT_EQ(reports[0], QStringLiteral("boom"));
    EXPECT_TRUE(reports[1].contains(QStringLiteral("FrameRing")));
}

} // namespace
