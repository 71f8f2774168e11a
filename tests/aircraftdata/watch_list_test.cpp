// The watch list: ident matching, address following, the log and its
// lines, the editing rules.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "aircraftdata/filter_follow.h"
#include "aircraftdata/line_append.h"
#include "aircraftdata/watch_list.h"
#include "intake/text_helpers.h"
#include "tests/qt_printers.h"
#include "tests/test_support.h"
#include "tests/no_lookups.h"

using namespace korvantis::intake;
using namespace korvantis::aircraftdata;

namespace {

// Stands in for the watch list's host by counting beeps and keeping every error text. FindAirframe
// returns a registered airframe only for 0x3C6441 and returns only the address for any other. The
// country text is padded with a space and a tab, so the log tests can show that it is trimmed.
struct CountingHost : WatchHost {
    int beeps = 0;
    QStringList errors;
    void Beep() override { ++beeps; }
    Airframe FindAirframe(int address) override
    {
        Airframe a{};
        a.Icao24 = address;
        if (address == 0x3C6441) {
            a.Known = 1;
            a.Registration.Set(QStringLiteral("D-AIBA"));
            a.TypeCode.Set(QStringLiteral("A319"));
        }
        return a;
    }
    QString CountryOfAddress(int) override { return QStringLiteral(" Germany\t  "); }
    void WriteErrorLog(const QString& t) override { errors << t; }
};

// The clock is fixed at 2026-03-14 08:05:09, so every log line shows 08:05:09 and the day's file
// is watchlog-260314.txt. Members are built in declaration order, and the initializers depend on
// it: scoped needs clock, and list needs planes, host and texts, all declared before it.
class WatchListTest : public ::testing::Test {
protected:
    WatchListTest()
        : clock(EncodeDateTime(2026, 3, 14, 8, 5, 9)),
          scoped(&clock),
          planes(64, testsupport::UnknownAirframes(), testsupport::UnknownCountries()),
          list(planes, host, texts)
    {
        // Every test starts from an empty aircraft table, so the first NewAircraft takes the
        // lowest slot.
        planes.Clear();
        // The folder keeps its trailing slash because the log file name is put straight after it,
        // as dir + "watchlog-260314.txt" shows.
        dir = tmp.path() + QStringLiteral("/log/");
        QDir().mkpath(dir);
        list.Folder = dir;
        list.HeaderDates = &dates;
        // Each call of Changed counts one refill of the watch window, and
        // EveryChangeRefillsTheWindow checks that count.
        list.Changed = [this] { ++changes; };
    }
    // The line writer hook outlives the fixture, so a failing writer installed by one test must be
    // removed here or it would break the later tests.
    ~WatchListTest() override { SetLineWriter(nullptr); }

    // The ident is stored exactly as given, so callers must pad it to eight characters themselves
    // when they want it to match.
    AircraftRecord& Put(int address, const char* ident = nullptr)
    {
        const int slot = planes.NewAircraft(address);
        AircraftRecord& a = planes[slot];
        if (ident)
            a.Ident.Set(QByteArray(ident));
        return a;
    }
    // Scans every slot and returns the first one in use with that address, or -1 when there is
    // none.
    int SlotOf(int address)
    {
        for (int s = 0; s < planes.Capacity(); ++s)
            if (planes[s].InUse && planes[s].Icao24 == address)
                return s;
        return -1;
    }
    // Lines end in "\r\n", so each piece split on '\n' keeps its '\r' and the last piece is the
    // empty tail. With two header lines and one entry line the result has four elements.
    QList<QByteArray> LogLines() { return testsupport::ReadAll(list.LogFile(WallNow())).split('\n'); }

    QTemporaryDir tmp;
    QString dir;
    FakeClock clock;
    ScopedClock scoped;
    HeaderDateFormat dates;
    AircraftTable planes;
    CountingHost host;
    TextOptions texts;
    WatchList list;
    int changes = 0;
};

// SetIdent returns the upper-cased text without padding but stores it padded to eight characters.
// Matching compares all eight, so "AB12CD" without its two spaces finds nothing.
TEST_F(WatchListTest, TypedIdentIsUpperCasePaddedAndMatchesExactly)
{
    EXPECT_EQ(list.SetIdent(3, "ab12cd"), QString("AB12CD"));
    EXPECT_EQ(list.Entries[3].Ident, QString("AB12CD  "));
    Put(0x100, "AB12CD");      // only the six characters
    list.CheckAllFlights();
    EXPECT_FALSE(list.Entries[3].Active);
    Put(0x200, "AB12CD  ");
    list.CheckAllFlights();
    EXPECT_TRUE(list.Entries[3].Active);
    EXPECT_EQ(list.Entries[3].Icao24, 0x200);
}

TEST_F(WatchListTest, IdentIsCutToEightCharacters)
{
    // Ten letters are cut to eight, which leaves no room for padding.
    EXPECT_EQ(list.SetIdent(1, "abcdefghij"), QString("ABCDEFGH"));
    EXPECT_EQ(list.Entries[1].Ident, QString("ABCDEFGH"));
}

TEST_F(WatchListTest, AnEmptyOrBlankIdentNeverMatches)
{
    // Leaving the ident field of an empty entry gives it no ident.
    EXPECT_EQ(list.SetIdent(5, ""), QString());
    // Blanks alone give no ident at all, the same as empty text.
    EXPECT_EQ(list.SetIdent(6, "   "), QString());
    EXPECT_TRUE(list.Entries[5].Ident.isEmpty());
    EXPECT_TRUE(list.Entries[6].Ident.isEmpty());
    // Entry 7 is given eight spaces directly, past SetIdent's trimming, to show that even an ident
    // stored blank never matches a blank callsign.
    list.Entries[7].Ident = "        ";   // as a settings file may hold it
    Put(0x300, "        ");               // a blank callsign
    Put(0x301);                           // none at all
    list.CheckAllFlights();
    // Entries are numbered 1 to kWatchEntries, so the loop covers every entry in use.
    for (int n = 1; n <= kWatchEntries; ++n) {
        EXPECT_FALSE(list.Entries[n].Active) << n;
        EXPECT_EQ(list.Entries[n].Icao24, 0) << n;
    }
}

// A beep sounds once per pass for each matching entry whose beep is on. Two passes with entry 1
// alone give 2 beeps; the third pass, with entry 2 also on, adds 2 more and reaches 4.
TEST_F(WatchListTest, BeepOncePerMatchAndPass)
{
    list.SetIdent(1, "DLH1");
    list.SetIdent(2, "DLH1");
    list.ToggleBeep(1);
    Put(0x400, "DLH1    ");
    list.CheckAllFlights();
    EXPECT_EQ(host.beeps, 1);
    list.CheckAllFlights();
    EXPECT_EQ(host.beeps, 2);
    list.ToggleBeep(2);
    list.CheckAllFlights();
    EXPECT_EQ(host.beeps, 4);
}

TEST_F(WatchListTest, PassSequenceAppearStayLost)
{
    // Seventeen aircraft fill slots 0 to 16, so the watched address lands in slot 17, the number
    // shown in "3=17".
    for (int i = 0; i < 17; ++i)
        Put(0x500 + i);
    list.SetAddressText(3, "abcdef");
    list.ToggleActive(3);
    ASSERT_TRUE(list.Entries[3].Active);
    EXPECT_EQ(list.CheckAllPlanes(), QString());
    const int slot = planes.NewAircraft(0xABCDEF);
    // NewAircraft's check marks the entry present at once...
    list.CheckNewPlane(0xABCDEF, slot);
    list.Entries[3].Present = false;   // ... here it is found by the pass itself
    // The pass that finds the aircraft reports entry=slot, and a pass that still sees it reports
    // the same again. The loss is reported once as "3=0", and after that the status is empty.
    EXPECT_EQ(list.CheckAllPlanes(), QString("Watch=Table: 3=17  "));
    EXPECT_EQ(list.CheckAllPlanes(), QString("Watch=Table: 3=17  "));
    planes[slot].InUse = 0;
    EXPECT_EQ(list.CheckAllPlanes(), QString("Watch=Table: 3=0  "));
    EXPECT_EQ(list.CheckAllPlanes(), QString());
    const QList<QByteArray> lines = LogLines();
    // The six pieces are: two header lines, ">>" appeared, "--" still seen, "<<" lost, and the
    // empty tail.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[2].startsWith(">>     3  08:05:09  ABCDEF"));
    EXPECT_TRUE(lines[3].startsWith("--     3  08:05:09  ABCDEF"));
    // The lost line holds the entry, time and address only.
    EXPECT_EQ(lines[4], QByteArray("<<     3  08:05:09  ABCDEF\r"));
}

// CheckNewPlane already marks the entry present, so the next pass writes only the "--" still-seen
// line and never an appeared line.
TEST_F(WatchListTest, NewAircraftGivesStillSeenWithoutAppeared)
{
    list.SetAddressText(2, "3C6441");
    list.ToggleActive(2);
    const int slot = planes.NewAircraft(0x3C6441);
    list.CheckNewPlane(0x3C6441, slot);
    EXPECT_TRUE(list.Entries[2].Present);
    EXPECT_EQ(list.Entries[2].PlaneNo, slot);
    list.CheckAllPlanes();
    const QList<QByteArray> lines = LogLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].startsWith("--     2"));
}

TEST_F(WatchListTest, CheckNewPlaneIgnoresAddressZeroAndActive)
{
    list.SetAddressText(4, "000123");
    // Address 0 matches no entry, not even the empty ones.
    list.CheckNewPlane(0, 5);
    EXPECT_FALSE(list.Entries[1].Present);
    // The entry is inactive, yet CheckNewPlane still records Present and the slot.
    list.CheckNewPlane(0x123, 7);
    EXPECT_TRUE(list.Entries[4].Present);
    EXPECT_FALSE(list.Entries[4].Active);
    EXPECT_EQ(list.Entries[4].PlaneNo, 7);
}

// The first pass finds 0x777 in slot first. After that slot is freed and the same address comes
// back in another slot, one pass reports both the loss (1=0) and the new find (1=second) in order.
TEST_F(WatchListTest, AircraftFoundAgainInAnotherSlotInTheSamePass)
{
    list.SetAddressText(1, "000777");
    list.ToggleActive(1);
    Put(0x111);
    const int first = planes.NewAircraft(0x777);
    list.CheckAllPlanes();
    planes[first].InUse = 0;
    Put(0x222);
    const int second = planes.NewAircraft(0x777);
    ASSERT_NE(first, second);
    EXPECT_EQ(list.CheckAllPlanes(), QString("Watch=Table: 1=0  1=%1  ").arg(second));
}

// Pins one complete log line. Speed 451.5 becomes 452 and π/2 radians becomes 90. The coordinates
// use FormatCoordDeg right-justified to 11 characters, and the registration and type come from the
// known airframe.
TEST_F(WatchListTest, LogFileHeaderAndGoldenLine)
{
    list.SetAddressText(1, "3c6441");
    list.ToggleActive(1);
    AircraftRecord& a = Put(0x3C6441, "DLH4AB  ");
    a.Altitude = 36000;
    a.Lat = 50.5;
    a.Lon = 8.25;
    a.Speed = 451.5;
    a.Heading = 90.0 * M_PI / 180.0;
    a.VertRate = -640;
    a.DbEntry = host.FindAirframe(0x3C6441);
    list.CheckAllPlanes();
    // The log is named watchlog- plus the date as YYMMDD, inside list.Folder.
    EXPECT_EQ(list.LogFile(WallNow()), dir + "watchlog-260314.txt");
    const QList<QByteArray> lines = LogLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QByteArray("Korvantis-WatchLog    14.03.2026\r"));
    EXPECT_EQ(lines[1], QByteArray("    Watch     Time      AA   Flight    Alt        Lat       Long  Speed  Head  Vario       "
                                   "Reg      Type\r"));
    const QByteArray lat = FormatCoordDeg(50.5, texts).toLatin1().rightJustified(11, ' ');
    const QByteArray lon = FormatCoordDeg(8.25, texts).toLatin1().rightJustified(11, ' ');
    EXPECT_EQ(lines[2], ">>     1  08:05:09  3C6441  DLH4AB   36000" + lat + lon + "    452    90   -640    D-AIBA      A319\r");
}

TEST_F(WatchListTest, UnknownValuesStayBlankAndTheCountryIsTrimmed)
{
    list.SetAddressText(1, "000999");
    list.ToggleActive(1);
    Put(0x999);   // nothing heard yet: heading unknown, no speed, no position
    list.CheckAllPlanes();
    const QList<QByteArray> lines = LogLines();
    ASSERT_EQ(lines.size(), 4);
    // The blanks add up to the widths of the Flight through Vario columns, 58 characters. The
    // trimmed country then fills the next 10-character field, and the type column stays blank.
    const QByteArray expected = QByteArray(">>     1  08:05:09  000999") + QByteArray(10 + 6 + 11 + 11 + 7 + 6 + 7, ' ') +
                                QByteArray("   Germany") + QByteArray(10, ' ') + '\r';
    EXPECT_EQ(lines[2], expected);
    // Makes sure no number taken from the unknown heading appears in the blank columns.
    EXPECT_FALSE(lines[2].contains("-213"));
}

TEST_F(WatchListTest, NewDayNewFileWithHeader)
{
    list.SetAddressText(1, "000999");
    list.ToggleActive(1);
    Put(0x999);
    list.CheckAllPlanes();
    // Past midnight the next pass opens a new day's file with its own header. The old file keeps
    // its three lines.
    clock.Set(EncodeDateTime(2026, 3, 15, 0, 0, 1));
    list.CheckAllPlanes();
    EXPECT_EQ(testsupport::ReadAll(dir + "watchlog-260314.txt").count('\n'), 3);
    const QByteArray next = testsupport::ReadAll(dir + "watchlog-260315.txt");
    EXPECT_TRUE(next.startsWith("Korvantis-WatchLog    15.03.2026\r\n    Watch"));
    EXPECT_EQ(next.count('\n'), 3);
}

TEST_F(WatchListTest, AfterAFilterLogTheHeaderDateIsYearFirst)
{
    int address = 0x999;
    // FilterFollow shares the fixture's HeaderDates, and after its log has started the watch log
    // header is written year first.
    FilterFollow filter(address, texts);
    filter.Folder = dir;
    filter.HeaderDates = &dates;
    QStringList messages;
    ASSERT_TRUE(filter.StartLog(WallNow(), messages, nullptr));
    list.SetAddressText(1, "000999");
    list.ToggleActive(1);
    Put(0x999);
    list.CheckAllPlanes();
    EXPECT_TRUE(testsupport::ReadAll(list.LogFile(WallNow())).startsWith("Korvantis-WatchLog    2026_03_14\r\n"));
}

TEST_F(WatchListTest, ALogThatCannotBeWrittenStillGivesTheStatusText)
{
    list.SetAddressText(1, "000999");
    list.ToggleActive(1);
    Put(0x999);
    // Every line write fails. The pass still returns its status, and the failure is reported once.
    SetLineWriter([](QFile&, const QByteArray&) -> qint64 { return -1; });
    EXPECT_EQ(list.CheckAllPlanes(), QString("Watch=Table: 1=0  "));
    EXPECT_EQ(host.errors.size(), 1);
}

TEST_F(WatchListTest, AFailingLogIsOneErrorLineUntilItWorksAgain)
{
    list.SetAddressText(1, "000999");
    list.ToggleActive(1);
    list.SetAddressText(2, "000888");
    list.ToggleActive(2);
    Put(0x999);
    Put(0x888);
    bool failing = true;
    // The writer fails or passes through to QFile::write, depending on the captured flag.
    SetLineWriter([&failing](QFile& f, const QByteArray& bytes) -> qint64 { return failing ? -1 : f.write(bytes); });
    // Both entries log at every pass: three passes, six failed lines.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_FALSE(list.CheckAllPlanes().isEmpty());
    EXPECT_EQ(host.errors.size(), 1);
    // A line that gets through ends the failure; the next one is new.
    failing = false;
    list.CheckAllPlanes();
    EXPECT_EQ(host.errors.size(), 1);
    failing = true;
    // With the flag on again, the first failure after a success is reported anew, and the second
    // one is not.
    list.CheckAllPlanes();
    list.CheckAllPlanes();
    EXPECT_EQ(host.errors.size(), 2);
    EXPECT_TRUE(host.errors[1].startsWith("watchlog: ")) << host.errors[1].toStdString();
}

TEST_F(WatchListTest, IdentsAreHeldUpperCaseAndPaddedToEight)
{
    // Each case pairs input text with the stored ident: upper-cased, padded or cut to eight
    // characters, and blank text stored as empty.
    const std::pair<const char*, QString> cases[] = {
        {"dlh4ab", "DLH4AB  "}, {"DLH4AB  ", "DLH4AB  "}, {"abcdefghij", "ABCDEFGH"}, {"   ", ""}, {"", ""}};
    for (const auto& [text, held] : cases)
        EXPECT_EQ(WatchList::NormalIdent(QString::fromLatin1(text)), held) << text;
}

// ---- editing ----

TEST_F(WatchListTest, AddressFieldTakesOneToSixHexDigitsOnly)
{
    // ParseAddress accepts one to six hex digits. Empty text, seven or more digits, non-hex
    // characters and a sign are all refused.
    int v = 0;
    EXPECT_TRUE(WatchList::ParseAddress("3c6441", v));
    EXPECT_EQ(v, 0x3C6441);
    EXPECT_TRUE(WatchList::ParseAddress("1", v));
    EXPECT_FALSE(WatchList::ParseAddress("", v));
    EXPECT_FALSE(WatchList::ParseAddress("1234567", v));
    EXPECT_FALSE(WatchList::ParseAddress("FFFFFFFF", v));
    EXPECT_FALSE(WatchList::ParseAddress("xyz", v));
    EXPECT_FALSE(WatchList::ParseAddress("-1", v));
    EXPECT_EQ(list.SetAddressText(1, "abc"), QString("000ABC"));
    // Text that cannot be read keeps the previous address, and the field shows it as six digits
    // with leading zeros.
    EXPECT_EQ(list.SetAddressText(1, "xyz"), QString("000ABC"));
    EXPECT_EQ(list.Entries[1].Icao24, 0xABC);
}

TEST_F(WatchListTest, ActiveNeedsAnAddress)
{
    // Without an address the toggle does nothing.
    list.ToggleActive(1);
    EXPECT_FALSE(list.Entries[1].Active);
    list.SetAddressText(1, "123");
    list.ToggleActive(1);
    EXPECT_TRUE(list.Entries[1].Active);
    list.ToggleActive(1);
    EXPECT_FALSE(list.Entries[1].Active);
}

TEST_F(WatchListTest, ClearingTheAddressClearsActiveAndPresent)
{
    list.SetAddressText(1, "123");
    list.ToggleActive(1);
    list.CheckNewPlane(0x123, 4);
    // Address 0 counts as no address, so the entry also stops being active and present.
    list.SetAddressText(1, "0");
    EXPECT_FALSE(list.Entries[1].Active);
    EXPECT_FALSE(list.Entries[1].Present);
    // An ident on an entry without address leaves it inactive.
    list.Entries[2].Active = true;
    list.SetIdent(2, "abc");
    EXPECT_FALSE(list.Entries[2].Active);
}

TEST_F(WatchListTest, ANewAddressOnAFollowedEntryIsNotLoggedAsLost)
{
    list.SetAddressText(1, "000111");
    list.ToggleActive(1);
    Put(0x111);
    list.CheckAllPlanes();
    // A new address drops Present, so the aircraft at the old address is never logged as lost.
    // Nothing watches 0x222, so the status is empty.
    list.SetAddressText(1, "000222");
    EXPECT_FALSE(list.Entries[1].Present);
    EXPECT_EQ(list.CheckAllPlanes(), QString());
    const QList<QByteArray> lines = LogLines();
    EXPECT_EQ(lines.size(), 4);   // header, header, ">>" of the first address
}

TEST_F(WatchListTest, EveryChangeRefillsTheWindow)
{
    const int before = changes;
    list.SetIdent(1, "A");
    list.SetAddressText(1, "1");
    list.ToggleActive(1);
    list.ToggleBeep(1);
    list.CheckNewPlane(1, 0);
    list.CheckAllPlanes();
    // Each of the six edits and checks above fires Changed once.
    EXPECT_EQ(changes - before, 6);
    // A new aircraft no entry watches changes nothing to show.
    const int now = changes;
    list.CheckNewPlane(0x999, 1);
    EXPECT_EQ(changes, now);
    // Entry 0 and numbers outside 1..16 are never touched.
    list.SetIdent(0, "X");
    // Entry 0 and entry 17 fall outside 1 to kWatchEntries and are ignored.
    list.SetIdent(17, "X");
    EXPECT_TRUE(list.Entries[0].Ident.isEmpty());
}

} // namespace
