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

using namespace korvantis::platform;

namespace {

TEST(Rounding, HalvesGoToTheEvenNeighbour)
{
    const struct { double x; int64_t r; } cases[] = {
        {12.5, 12}, {13.5, 14}, {7.5, 8}, {0.5, 0}, {1.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2},
        {2.4999, 2}, {2.5001, 3}, {-2.6, -3}, {1e12 + 0.5, 1000000000000},
        // Next to a half, at the top of the doubles with fractions, whole
        // doubles beyond them, and the ends of 64 bits.
        {0.49999999999999994, 0}, {-0.49999999999999994, 0}, {-0.0, 0},
        {4503599627370495.5, 4503599627370496}, {4503599627370494.5, 4503599627370494},
        {-4503599627370495.5, -4503599627370496}, {4503599627370497.0, 4503599627370497},
        {9007199254740993.0, 9007199254740992}, {4611686018427387904.0, 4611686018427387904},
        {-9223372036854775808.0, INT64_MIN},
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
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy/mm/dd"), t), QStringLiteral("2026/12/16"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("hh:nn:ss.zzz"), t), QStringLiteral("07:05:09.042"));
    EXPECT_EQ(FormatDateTime(kSystemShortDatePattern, t), QStringLiteral("16.12.2026"));
    EXPECT_EQ(FormatDateTime(kClockTimePattern, t), QStringLiteral("07:05:09"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy\"/\"mm\"/\"dd\",\"h:n"), t), QStringLiteral("2026/12/16,7:5"));
}

TEST(Time, TextsMadeWithDifferentPatternsDoNotAffectEachOther)
{
    const TDateTime t = EncodeDateTime(2026, 3, 4, 17, 45, 3, 7);
    const QString patterns[] = {QStringLiteral("dd/mm/yy"), QStringLiteral("yyyy_mm_dd"), QStringLiteral("h:nn"),
                                QStringLiteral("hh_nn_ss"), QStringLiteral("hh:nn:ss (zzz)"), QStringLiteral("d.m.yyyy")};
    const QString alone[] = {QStringLiteral("04/03/26"), QStringLiteral("2026_03_04"), QStringLiteral("17:45"),
                             QStringLiteral("17_45_03"), QStringLiteral("17:45:03 (007)"), QStringLiteral("4.3.2026")};
    // Each text is the same whichever texts were made before it, forwards,
    // backwards or interleaved with a date header switched in between.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(FormatDateTime(patterns[i], t), alone[i]) << i;
    HeaderDateFormat switched;
    switched.SwitchTo(u"yyyy/mm/dd");
    for (int i = 5; i >= 0; --i) {
        EXPECT_EQ(FormatDateTime(patterns[i], t), alone[i]) << i;
        EXPECT_EQ(FormatDateTime(patterns[(i + 3) % 6], t + 1.0), FormatDateTime(patterns[(i + 3) % 6], t + 1.0));
        EXPECT_EQ(FormatDateTime(patterns[i], t), alone[i]) << i;
    }
    // Two header formats are two values: switching one leaves the other.
    HeaderDateFormat system;
    EXPECT_EQ(system.Pattern(), QStringLiteral("dd.mm.yyyy"));
    EXPECT_EQ(system.Date(t), QStringLiteral("04.03.2026"));
    EXPECT_EQ(switched.Date(t), QStringLiteral("2026/03/04"));
    switched.SwitchTo(u"yyyy_mm_dd");
    EXPECT_EQ(switched.Date(t), QStringLiteral("2026_03_04"));
    EXPECT_EQ(system.Date(t), QStringLiteral("04.03.2026"));
    // A "/" is the character itself, whatever header format is switched on.
    EXPECT_EQ(FormatDateTime(u"dd/mm", t), QStringLiteral("04/03"));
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

TEST(Time, ABatchReadsTheClockOnce)
{
    FakeClock fake(45000.0);
    ScopedClock scoped(&fake);
    {
        const BatchTime batch;
        fake.AdvanceSeconds(10);
        EXPECT_EQ(Now(), 45000.0);
        {
            const BatchTime inner;   // keeps the outer time
            fake.AdvanceSeconds(10);
            EXPECT_EQ(Now(), 45000.0);
        }
        EXPECT_EQ(Now(), 45000.0);
    }
    EXPECT_EQ(Now(), fake.Now());
    EXPECT_GT(Now(), 45000.0);
}
