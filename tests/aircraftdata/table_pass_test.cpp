// The table passes: rows, texts, sort keys, ageing, dropping, clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

#include "aircraftdata/aircraft_lifetime.h"
#include "intake/aircraft_table.h"
#include "intake/text_helpers.h"
#include "tests/no_lookups.h"

using namespace korvantis::intake;
using namespace korvantis::aircraftdata;

namespace {

// Records what the tables call outside.
struct RecordingEvents : TableEvents {
    // Counts CountryOfAddress calls so tests can see how often country texts are looked up.
    int countryCalls = 0;
    QStringList lost;
    QStringList errors;
    QList<int> filterAddresses;
    int repaints = 0;
    // When set, ReportLost throws, to show a failed report does not stop the pass.
    bool failReports = false;

    // The text is C and the address's top hex digit: 0x3C6441 gives C3, so the country key orders
    // aircraft by that digit.
    QString CountryOfAddress(int address) override
    {
        ++countryCalls;
        // Padded to 10 like the real texts; ordered by the top nibble.
        return (QStringLiteral("C%1").arg((address >> 20) & 0xF, 0, 16)).leftJustified(10, QLatin1Char(' '));
    }
    // Records the address as six lower-case hex digits and the trimmed country, as in 3c0001 C3.
    void ReportLost(const AircraftRecord& a, const QString& country) override
    {
        if (failReports)
            throw std::runtime_error("disk full");
        lost << QStringLiteral("%1 %2").arg(a.Icao24, 6, 16, QLatin1Char('0')).arg(country.trimmed());
    }
    void SetFilterAddress(int address) override { filterAddresses << address; }
    void RepaintMap() override { ++repaints; }
    void WriteErrorLog(const QString& text) override { errors << text; }
};

class TablePassTest : public ::testing::Test {
protected:
    // planes has 256 slots and starts cleared; life keeps the highlight fields, selection, events
    // and texts declared before it and changes the test's own copies, so they must stay declared
    // ahead of it.
    TablePassTest()
        : clock(46000.5),
          scoped(&clock),
          planes(256, testsupport::UnknownAirframes(), testsupport::UnknownCountries()),
          life(planes, highlightCount, highlightPlane, selection, ev, texts)
    {
        planes.Clear();
    }

    // An aircraft in the table at slot, last heard secondsAgo.
    AircraftRecord& Put(int address, double secondsAgo = 0.0)
    {
        // In these tests new aircraft take the lowest free slot, so the nth Put lands in slot n -
        // 1.
        const int slot = planes.NewAircraft(address);
        EXPECT_LT(slot, planes.Capacity());
        AircraftRecord& a = planes[slot];
        // Age is measured on the fake clock, so secondsAgo is the silence the next pass sees.
        a.LastSeen = Now() - SecondsToDays(secondsAgo);
        return a;
    }
    int SlotOf(int address)
    {
        for (int s = 0; s < planes.Capacity(); ++s)
            if (planes[s].InUse && planes[s].Icao24 == address)
                return s;
        // -1 when no slot in use holds the address.
        return -1;
    }
    // The slots of the main table's rows, top to bottom.
    std::vector<int> MainSlots()
    {
        std::vector<int> v;
        for (const TableRowValues& r : life.MainModel().Rows())
            v.push_back(r.Slot);
        return v;
    }
    std::vector<int> BigSlots()
    {
        std::vector<int> v;
        for (const TableRowValues& r : life.BigModel().Rows())
            v.push_back(r.Slot);
        return v;
    }
    QString MainCell(int row, int col) { return life.MainModel().Cell(row, col); }
    QString BigCell(int row, int col) { return life.BigModel().Cell(row, col); }

    FakeClock clock;
    ScopedClock scoped;
    AircraftTable planes;
    int highlightCount = 0;
    int highlightPlane = -1;
    SelectedAircraft selection;
    RecordingEvents ev;
    TextOptions texts;
    AircraftLifetime life;
};

TEST_F(TablePassTest, EmptyTableHasNoRowsAndCountsNothing)
{
    // RefreshTable returns how many aircraft are fresh; an empty table gives 0 and no rows.
    EXPECT_EQ(life.RefreshTable(), 0);
    EXPECT_EQ(life.MainModel().rowCount(), 0);
    EXPECT_EQ(life.MainModel().columnCount(), 12);
    EXPECT_EQ(life.BigModel().columnCount(), 20);
    EXPECT_EQ(life.FillTable(), 0);
}

TEST_F(TablePassTest, HeadersOfBothTables)
{
    const char* mainHeaders[] = {"Nr.", "ICAO24", "Regist.", "Ident", "Alt", "Lat",
                                 "Long", "Speed", "Head.", "Climb", "Type", "T-out"};
    const int mainWidths[] = {40, 50, 68, 63, 50, 50, 50, 40, 40, 45, 50, 40};
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(life.MainModel().headerData(c, Qt::Horizontal).toString(), QLatin1String(mainHeaders[c]));
        EXPECT_EQ(ColumnWidth(TableKind::Main, c), mainWidths[c]) << c;
    }
    const char* bigHeaders[] = {"Nr.",   "ICAO24", "Regist.",  "Ident", "Nation",    "Alt",       "Lat",
                                "Long",  "Speed",  "Head.",    "Climb", "Type",      "Sub-Type",  "T-out",
                                "Squawk", "Dist [km]", "Direction", "detected at", "Interrogator", "CPR-Quality"};
    const int bigWidths[] = {40, 64, 70, 65, 65, 50, 64, 64, 40, 40, 50, 64, 90, 40, 64, 64, 64, 64, 64, 64};
    for (int c = 0; c < 20; ++c) {
        EXPECT_EQ(life.BigModel().headerData(c, Qt::Horizontal).toString(), QLatin1String(bigHeaders[c]));
        EXPECT_EQ(ColumnWidth(TableKind::Big, c), bigWidths[c]) << c;
    }
}

// ---- ageing ----

TEST_F(TablePassTest, AgeingBoundaries)
{
    life.AircraftDrop = 20;
    // Silence is rounded to whole seconds, halves to the even neighbour: above 10 s an aircraft is
    // stale and not counted, above AircraftDrop it is dropped and reported lost.
    struct Case {
        double silent;
        bool stale;
        bool counted;
        bool dropped;
    } cases[] = {
        {10.0, false, true, false}, {10.5, false, true, false},  // 10.5 rounds to 10
        {11.0, true, false, false}, {11.5, true, false, false},  // 11.5 rounds to 12
        {20.0, true, false, false}, {20.5, true, false, false},  // 20.5 rounds to 20
        {21.0, true, false, true},
    };
    for (const Case& c : cases) {
        planes.Clear();
        ev.lost.clear();
        AircraftRecord& a = Put(0x3C0001, c.silent);
        // Nonzero CPR fields let the test see that turning stale clears them.
        a.CprLatEven = a.CprLatOdd = a.CprLonEven = a.CprLonOdd = 7;
        const int slot = SlotOf(0x3C0001);
        EXPECT_EQ(life.RefreshTable(), c.counted ? 1 : 0) << c.silent;
        EXPECT_EQ(planes[slot].Stale != 0, c.stale) << c.silent;
        EXPECT_EQ(planes[slot].CprLatEven == 0 && planes[slot].CprLonOdd == 0, c.stale) << c.silent;
        EXPECT_EQ(planes[slot].InUse == 0, c.dropped) << c.silent;
        EXPECT_EQ(ev.lost.size(), c.dropped ? 1 : 0) << c.silent;
    }
}

TEST_F(TablePassTest, StaleMarkAppearsOnePassLaterInMainTableAtOnceInBigTable)
{
    // The main row is built before the pass marks the aircraft stale, so M shows in it only from
    // the next pass, while the big table filled afterwards shows 11 M at once.
    Put(0x3C0001, 11.0);
    life.RefreshTable();
    EXPECT_EQ(MainCell(0, 11), QStringLiteral("11"));  // stale only after this pass
    life.FillTable();
    EXPECT_EQ(BigCell(0, 13), QStringLiteral("11 M"));
    clock.AdvanceSeconds(1.0);
    life.RefreshTable();
    EXPECT_EQ(MainCell(0, 11), QStringLiteral("12 M"));
}

TEST_F(TablePassTest, HeardAgainTurnsFreshAtTheNextPass)
{
    AircraftRecord& a = Put(0x3C0001, 15.0);
    life.RefreshTable();
    EXPECT_EQ(a.Stale, 1);
    // Heard now: the next pass clears Stale and counts it again.
    a.LastSeen = Now();
    EXPECT_EQ(life.RefreshTable(), 1);
    EXPECT_EQ(a.Stale, 0);
}

TEST_F(TablePassTest, NoDropTimeNeverDrops)
{
    // A drop time of 0 turns dropping off, even after 100000 s.
    life.AircraftDrop = 0;
    Put(0x3C0001, 100000.0);
    life.RefreshTable();
    EXPECT_EQ(SlotOf(0x3C0001), 0);
}

// A clock that keeps steady time while the wall clock jumps, as at a change
// of daylight saving time or an NTP step.
struct SteppingClock : Clock {
    TDateTime steady = 46000.5;
    TDateTime wall = 46000.5;
    // Ageing reads Now(), the steady time; WallNow() jumps on its own.
    TDateTime Now() override { return steady; }
    TDateTime WallNow() override { return wall; }
};

TEST_F(TablePassTest, WallClockStepsNeitherDropNorFreezeAgeing)
{
    SteppingClock sc;
    ScopedClock use(&sc);
    life.AircraftDrop = 60;
    const int a = planes.NewAircraft(0x3C0001);
    const int b = planes.NewAircraft(0x3C0002);
    // An hour forward on the wall: nobody is dropped.
    sc.wall += SecondsToDays(3600);
    // Two steady seconds while the wall leaps an hour: both are fresh and counted.
    sc.steady += SecondsToDays(2);
    EXPECT_EQ(life.RefreshTable(), 2);
    EXPECT_TRUE(planes[a].InUse && planes[b].InUse);
    // Two hours back on the wall: ageing goes on.
    sc.wall -= SecondsToDays(7200);
    // b is heard at the current steady time, so from here a is 2 s older than b.
    planes[b].LastSeen = sc.steady;
    sc.steady += SecondsToDays(30);
    // After 30 s, a has 32 s and b 30 s of silence: both stale, none counted.
    EXPECT_EQ(life.RefreshTable(), 0);
    EXPECT_EQ(planes[a].Stale, 1);
    sc.steady += SecondsToDays(30);
    life.RefreshTable();
    EXPECT_FALSE(planes[a].InUse);   // silent 62 s
    EXPECT_TRUE(planes[b].InUse);    // silent 60 s: dropped only above 60
    sc.steady += SecondsToDays(1);
    // One more second puts b at 61 s, above the 60-second drop.
    life.RefreshTable();
    EXPECT_FALSE(planes[b].InUse);
}

// ---- dropping ----

TEST_F(TablePassTest, MaxPlaneIndexAfterDrops)
{
    // After the pass MaxPlaneIndex is the highest slot still in use, 0 when none is: removing 5
    // from {0, 5} gives 0, removing 4 from {1, 4, 6} keeps 6.
    struct Case {
        std::vector<int> inUse;
        int removed;
        int expected;
    } cases[] = {{{0, 1, 2}, 2, 1}, {{0, 5}, 5, 0}, {{0}, 0, 0}, {{3}, 3, 0}, {{1, 4, 6}, 4, 6}};
    for (const Case& c : cases) {
        planes.Clear();
        int top = 0;
        for (int s : c.inUse) {
            AircraftRecord& a = planes[s];
            a.InUse = 1;
            a.Icao24 = 0x100 + s;
            // 400 s is above the 300-second default drop time; 1 s is fresh.
            a.LastSeen = Now() - SecondsToDays(s == c.removed ? 400.0 : 1.0);
            top = std::max(top, s);
        }
        // Slots are filled directly here, so the top index is set by hand to match.
        planes.MaxPlaneIndex = top;
        life.RefreshTable();
        EXPECT_FALSE(planes[c.removed].InUse);
        EXPECT_EQ(planes.MaxPlaneIndex, c.expected) << "removed " << c.removed;
    }
}

TEST_F(TablePassTest, DropClearsHighlightAndSelectionOfItsSlot)
{
    Put(0x3C0001, 1.0);
    Put(0x3C0002, 400.0);
    const int gone = SlotOf(0x3C0002);
    highlightPlane = gone;
    highlightCount = 30;
    life.Selection.Select(gone, 0x3C0002);
    life.RefreshTable();
    // Dropping the highlighted and selected slot ends the highlight and clears the selection.
    EXPECT_EQ(highlightCount, 0);
    EXPECT_EQ(life.Selection.Slot(), -1);
}

TEST_F(TablePassTest, DropOfAnotherSlotKeepsHighlightAndSelection)
{
    Put(0x3C0001, 1.0);
    Put(0x3C0002, 400.0);
    highlightPlane = SlotOf(0x3C0001);
    highlightCount = 30;
    life.Selection.Select(highlightPlane, 0x3C0001);
    life.RefreshTable();
    // Only a drop of their own slot resets them.
    EXPECT_EQ(highlightCount, 30);
    EXPECT_EQ(life.Selection.Slot(), highlightPlane);
}

TEST_F(TablePassTest, DroppedRowStaysUntilTheNextPass)
{
    Put(0x3C0001, 400.0);
    life.RefreshTable();
    // The dropped aircraft keeps its row in this pass and is reported lost with country C3; the
    // next pass removes the row.
    EXPECT_EQ(life.MainModel().rowCount(), 1);
    EXPECT_EQ(ev.lost, QStringList{QStringLiteral("3c0001 C3")});
    life.RefreshTable();
    EXPECT_EQ(life.MainModel().rowCount(), 0);
}

TEST_F(TablePassTest, ReportFailureDoesNotAbortThePass)
{
    ev.failReports = true;
    for (int i = 0; i < 5; ++i)
        Put(0x3C0000 + i, 400.0);
    Put(0x3C0010, 1.0);
    // Slots 0..4 silent, slot 5 fresh.
    life.Selection.Select(0, 0x3C0000);
    highlightPlane = 1;
    highlightCount = 30;
    // Each throwing report is caught: all five slots are still freed, the fresh one counted, and
    // the selection and highlight on dropped slots cleared.
    EXPECT_EQ(life.RefreshTable(), 1);
    for (int s = 0; s < 5; ++s)
        EXPECT_FALSE(planes[s].InUse) << s;
    EXPECT_TRUE(planes[5].InUse);
    EXPECT_EQ(life.Selection.Slot(), -1);
    EXPECT_EQ(highlightCount, 0);
    EXPECT_EQ(planes.MaxPlaneIndex, 5);
    // One error-log line per failed report.
    ASSERT_EQ(ev.errors.size(), 5);
    EXPECT_TRUE(ev.errors[0].contains(QStringLiteral("disk full")));
}

TEST_F(TablePassTest, ReportFailureOfTheTopSlotStillLowersMaxPlaneIndex)
{
    ev.failReports = true;
    Put(0x3C0000, 1.0);
    Put(0x3C0001, 400.0);
    Put(0x3C0002, 400.0);
    // The top slot 2 is dropped with its report failing, yet MaxPlaneIndex still falls to the
    // fresh slot 0.
    EXPECT_EQ(planes.MaxPlaneIndex, 2);
    life.RefreshTable();
    EXPECT_EQ(planes.MaxPlaneIndex, 0);
}

// ---- cell texts ----

TEST_F(TablePassTest, MainCellTexts)
{
    AircraftRecord& a = Put(0x3C6441, 3.0);
    a.Altitude = 35000;
    a.Lat = 51.1234;
    a.Lon = -0.4567;
    a.Speed = 420.5;
    // 3π/2 radians shows as 270.
    a.Heading = 3 * M_PI / 2;
    a.VertRate = -640;
    a.Ident.Set(QByteArray("DLH123  "));
    a.DbEntry.Known = 1;
    a.DbEntry.Registration.Set(QByteArray("D-AIBA"));
    a.DbEntry.TypeCode.Set(QByteArray("A319"));
    life.RefreshTable();
    // Coordinates keep two decimals (51.1234 to 51.12, -0.4567 to -0.46), 420.5 knots shows 420,
    // column 0 is the slot number and T-out the 3 s of silence.
    const char* expected[] = {"0", "3C6441", "D-AIBA", "DLH123  ", "35000", "51.12", "-0.46", "420", "270", "-640",
                              "A319", "3"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(MainCell(0, c), QLatin1String(expected[c])) << c;
}

TEST_F(TablePassTest, BlanksForAbsentValuesAndGroundWhenNotAirborne)
{
    AircraftRecord& a = Put(0x00ABCD, 0.0);
    a.Altitude = 1200;
    // Not airborne: the altitude column reads ground though an altitude is set.
    a.Airborne = 0;
    life.RefreshTable();
    EXPECT_EQ(MainCell(0, 1), QStringLiteral("00ABCD"));
    EXPECT_EQ(MainCell(0, 2), QStringLiteral("C0        "));  // the country when not known
    // Ident, coordinates, speed, heading, climb and type stay blank when not set.
    for (int c : {3, 5, 6, 7, 8, 9, 10})
        EXPECT_EQ(MainCell(0, c), QString()) << c;
    EXPECT_EQ(MainCell(0, 4), QStringLiteral("ground"));
    a.Airborne = 1;
    // Airborne at altitude 0 leaves the column blank.
    a.Altitude = 0;
    life.RefreshTable();
    EXPECT_EQ(MainCell(0, 4), QString());
}

TEST_F(TablePassTest, BigCellTexts)
{
    AircraftRecord& a = Put(0x3C6441, 2.0);
    a.DbEntry.Known = 1;
    a.DbEntry.Registration.Set(QByteArray("D-AIBA"));
    a.DbEntry.TypeCode.Set(QByteArray("A319"));
    a.DbEntry.TypeText.Set(QByteArray("A319-112"));
    // A nonzero ModeA makes the squawk column show ModeAText.
    a.ModeA = 0x0FFF;
    a.ModeAText.Set(QByteArray("7777"));
    a.Distance = 123.5;
    a.Bearing = M_PI / 2;
    // Only the time of FirstSeen is shown.
    a.FirstSeen = EncodeDateTime(2026, 3, 1, 7, 8, 9);
    // IffCode 15 shows II-15; 16 and 17 show SI-0 and SI-1 below.
    a.IffCode = 15;
    a.PosQuality = -3;
    a.Lat = 51.5;
    life.FillTable();
    EXPECT_EQ(BigCell(0, 2), QStringLiteral("D-AIBA"));
    EXPECT_EQ(BigCell(0, 4), QStringLiteral("C3        "));  // the country, always
    EXPECT_EQ(BigCell(0, 6), FormatCoordDeg(51.5, texts));
    EXPECT_EQ(BigCell(0, 11), QStringLiteral("A319"));
    EXPECT_EQ(BigCell(0, 12), QStringLiteral("A319-112"));
    EXPECT_EQ(BigCell(0, 13), QStringLiteral("2"));
    EXPECT_EQ(BigCell(0, 14), QStringLiteral("7777"));
    EXPECT_EQ(BigCell(0, 15), QStringLiteral("124"));   // 123.5 to the even neighbour
    EXPECT_EQ(BigCell(0, 16), QStringLiteral("90"));
    EXPECT_EQ(BigCell(0, 17), QStringLiteral("07:08:09"));
    EXPECT_EQ(BigCell(0, 18), QStringLiteral("II-15"));
    EXPECT_EQ(BigCell(0, 19), QStringLiteral("-3"));
    a.IffCode = 16;
    life.FillTable();
    EXPECT_EQ(BigCell(0, 18), QStringLiteral("SI-0"));
    a.IffCode = 17;
    // An unknown distance blanks both distance and direction; ModeA 0 blanks the squawk and
    // IffCode -1 the interrogator.
    a.Distance = kDistanceUnknown;
    a.ModeA = 0;
    a.IffCode = -1;
    life.FillTable();
    EXPECT_EQ(BigCell(0, 14), QString());
    EXPECT_EQ(BigCell(0, 15), QString());
    EXPECT_EQ(BigCell(0, 16), QString());
    EXPECT_EQ(BigCell(0, 18), QString());
    a.IffCode = 17;
    life.FillTable();
    EXPECT_EQ(BigCell(0, 18), QStringLiteral("SI-1"));
}

// ---- sorting ----

TEST_F(TablePassTest, SlotKeyDescendingAndReversed)
{
    for (int i = 0; i < 4; ++i)
        Put(0x3C0000 + i);
    life.RefreshTable();
    // With the slot key rows go in descending slot order, and TableRow holds each one's 1-based
    // row: slot 0 is on row 4.
    EXPECT_EQ(MainSlots(), (std::vector<int>{3, 2, 1, 0}));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(planes[s].TableRow, 4 - s);
    // Reverse gives ascending slots, slot s on row s + 1.
    life.SortReverse = true;
    life.RefreshTable();
    EXPECT_EQ(MainSlots(), (std::vector<int>{0, 1, 2, 3}));
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(planes[s].TableRow, s + 1);
}

TEST_F(TablePassTest, EveryKeySortsDescendingWithTiesInDescendingSlotOrder)
{
    // Slots 0..5; each key has a tie between slots 1 and 4.
    for (int s = 0; s < 6; ++s) {
        // The address's top digit is v as well, so the country key ties the same way.
        AircraftRecord& a = Put(0x100000 * (s == 4 ? 1 : s) + s, 0.0);
        const int v = (s == 4) ? 1 : s;   // slot 4 ties with slot 1
        a.Altitude = 1000 * v;
        a.Lat = v;
        a.Lon = v;
        a.Speed = v;
        a.Heading = v * 0.1;
        a.VertRate = v;
        char id[9];
        std::snprintf(id, sizeof id, "ID%d     ", v);
        a.Ident.Set(id, 8);
        a.DbEntry.Known = 1;
        a.DbEntry.TypeCode.Set(QByteArray("T") + QByteArray::number(v));
        a.DbEntry.TypeText.Set(QByteArray("X") + QByteArray::number(v));
        // A larger v was heard more recently, so the last-seen key also ranks it higher.
        a.LastSeen = Now() - SecondsToDays(5 - v);
        a.ModeA = static_cast<uint16_t>(v);
        a.Distance = v;
    }
    // Values by slot are 0, 1, 2, 3, 1, 5: descending gives 5, 3, 2, then the tied 4 and 1 with
    // the higher slot first, then 0.
    const std::vector<int> expected{5, 3, 2, 4, 1, 0};
    for (int key : {kSortCountry, kSortIdent, kSortAltitude, kSortLat, kSortLon, kSortSpeed, kSortHeading,
                    kSortVertRate, kSortTypeCode, kSortTypeText, kSortLastSeen, kSortModeA, kSortDistance}) {
        life.SortColumn = key;
        life.SortReverse = false;
        life.FillTable();
        EXPECT_EQ(BigSlots(), expected) << "key " << key;
        life.RefreshTable();
        EXPECT_EQ(MainSlots(), expected) << "key " << key;
        life.SortReverse = true;
        life.RefreshTable();
        // The reversed order is the exact mirror, ties included.
        EXPECT_EQ(MainSlots(), (std::vector<int>{0, 1, 4, 2, 3, 5})) << "key " << key;
    }
}

TEST_F(TablePassTest, AddressSortsSigned)
{
    Put(0x800000);
    Put(0x7FFFFF);
    // Slot 0 now holds -5; compared as a signed int it falls below 0x7FFFFF.
    planes[0].Icao24 = -5;   // a negative value sorts below every address
    life.SortColumn = kSortAddress;
    life.RefreshTable();
    EXPECT_EQ(MainSlots(), (std::vector<int>{1, 0}));
}

TEST_F(TablePassTest, RegistrationColumnSortsByCountryEvenWhenKnown)
{
    AircraftRecord& a = Put(0x100000);   // country C1, registration "ZZZ"
    a.DbEntry.Known = 1;
    a.DbEntry.Registration.Set(QByteArray("ZZZ"));
    AircraftRecord& b = Put(0x300000);   // country C3, registration "AAA"
    b.DbEntry.Known = 1;
    b.DbEntry.Registration.Set(QByteArray("AAA"));
    Put(0x200000);                       // country C2
    // Column 2's key is the country, so registrations AAA and ZZZ play no part: C3, C2, C1 gives
    // slots 1, 2, 0.
    life.HeaderClicked(TableKind::Main, 2);
    EXPECT_EQ(MainSlots(), (std::vector<int>{1, 2, 0}));
}

TEST_F(TablePassTest, StringKeysCompareBytewise)
{
    AircraftRecord& a = Put(0x100001);
    a.Ident.Set(QByteArray("\xE9T"));     // a Latin-1 letter above every ASCII one
    AircraftRecord& b = Put(0x100002);
    b.Ident.Set(QByteArray("ZZ"));
    AircraftRecord& c = Put(0x100003);
    c.Ident.Set(QByteArray("Z"));         // a prefix sorts below
    life.SortColumn = kSortIdent;
    life.RefreshTable();
    // Descending by bytes: 0xE9 above Z, then ZZ above its prefix Z.
    EXPECT_EQ(MainSlots(), (std::vector<int>{0, 1, 2}));
}

TEST_F(TablePassTest, NumberThatIsNoKeyKeepsDescendingSlots)
{
    for (int i = 0; i < 3; ++i)
        Put(0x100000 * (3 - i)).Altitude = 100 * i;
    // -1, 15, 16, 19 and 99 are not sort keys; rows stay in descending slot order whatever the
    // altitudes.
    for (int key : {-1, 15, 16, 19, 99}) {
        life.SortColumn = key;
        life.RefreshTable();
        EXPECT_EQ(MainSlots(), (std::vector<int>{2, 1, 0})) << key;
    }
}

TEST_F(TablePassTest, StableSortMatchesAnExchangeSortOnManyTies)
{
    // The order an exchange sort on KeyLess gives, for a larger table with
    // many equal keys.
    for (int s = 0; s < 200; ++s)
        Put(0x10000 + s).Altitude = ((s * 37) % 7) * 100;
    // (s * 37) % 7 takes only 7 values, so each altitude is shared by about 28 slots.
    life.SortColumn = kSortAltitude;
    life.RefreshTable();
    // The reference starts in descending slot order, the order rows take with no key.
    std::vector<TableRowValues> ref;
    for (int s = 199; s >= 0; --s)
        ref.push_back(MakeRow(planes[s], s, QString(), Now(), false));
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Swapping only when KeyLess says the left is less moves larger keys up and never reorders
        // equal ones, giving the stable descending order.
        for (size_t k = 0; k + 1 < ref.size(); ++k)
            if (KeyLess(kSortAltitude, ref[k], ref[k + 1])) {
                std::swap(ref[k], ref[k + 1]);
                swapped = true;
            }
    }
    std::vector<int> want;
    for (const auto& r : ref)
        want.push_back(r.Slot);
    EXPECT_EQ(MainSlots(), want);
}

TEST_F(TablePassTest, CountryTextOncePerRowPerPass)
{
    for (int i = 0; i < 50; ++i)
        Put(0x100000 * (i % 16) + i);
    life.SortColumn = kSortCountry;
    ev.countryCalls = 0;
    // Each of the 50 rows has its country looked up once in the pass.
    life.RefreshTable();
    EXPECT_EQ(ev.countryCalls, 50);
    // The big table's fill after the pass uses the pass's texts.
    ev.countryCalls = 0;
    life.FillTable();
    EXPECT_EQ(ev.countryCalls, 0);
    EXPECT_EQ(life.BigModel().Cell(0, 4), life.MainModel().Cell(0, 2));
    // The next pass looks them up again, once each.
    life.RefreshTable();
    EXPECT_EQ(ev.countryCalls, 50);
    // A slot taken by another aircraft gets its own text.
    planes[0].Icao24 = 0xF00000;
    ev.countryCalls = 0;
    life.FillTable();
    // Slot 0 now has another address, so only it is looked up again.
    EXPECT_EQ(ev.countryCalls, 1);
}

TEST_F(TablePassTest, FillAfterThePassShowsWhatAFullFillShows)
{
    life.AircraftDrop = 20;
    // With a 20-second drop: 1 and 5 s are fresh, 11 and 12 s stale, 25 s dropped, so 2 are
    // counted and 4 rows listed.
    const double ages[] = {1.0, 12.0, 25.0, 5.0, 11.0};
    for (int i = 0; i < 5; ++i)
        Put(0x100000 * (i + 1) + i, ages[i]).Altitude = 1000 * (5 - i);
    life.SortColumn = kSortAltitude;
    life.RefreshTable();
    // The fill right after the pass returns the same fresh count as a full fill.
    EXPECT_EQ(life.FillTableAfterPass(), 2);
    std::vector<QStringList> after;
    for (int r = 0; r < life.BigModel().rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < 20; ++c)
            cells << BigCell(r, c);
        after.push_back(cells);
    }
    EXPECT_EQ(after.size(), 4u);   // the dropped one is not listed
    EXPECT_EQ(life.FillTable(), 2);
    for (int r = 0; r < life.BigModel().rowCount(); ++r)
        for (int c = 0; c < 20; ++c)
            EXPECT_EQ(BigCell(r, c), after[static_cast<size_t>(r)][c]) << r << " " << c;
    // Without a pass before it, it fills the table in full.
    planes[0].Altitude = 99999;
    // No pass since the last fill, so this one reads the records afresh and shows 99999 on top.
    life.FillTableAfterPass();
    EXPECT_EQ(BigCell(0, 5), QStringLiteral("99999"));
}

// ---- header clicks and the shared key ----

TEST_F(TablePassTest, SameHeaderTwiceReversesAnotherSortsDescending)
{
    // Altitudes 0, 3000 and 2000 for slots 0 to 2.
    for (int i = 0; i < 3; ++i)
        Put(0x100000 + i).Altitude = 1000 * (i == 1 ? 3 : i);
    highlightCount = 20;
    // Clicking a new column sorts descending and ends any highlight.
    life.HeaderClicked(TableKind::Main, 4);
    EXPECT_EQ(highlightCount, 0);
    EXPECT_EQ(life.SortColumn, kSortAltitude);
    EXPECT_EQ(MainSlots(), (std::vector<int>{1, 2, 0}));
    // The same column again flips to reverse.
    life.HeaderClicked(TableKind::Main, 4);
    EXPECT_TRUE(life.SortReverse);
    EXPECT_EQ(MainSlots(), (std::vector<int>{0, 2, 1}));
    // Column 0 is the slot key and resets reverse: 2, 1, 0.
    life.HeaderClicked(TableKind::Main, 0);
    EXPECT_FALSE(life.SortReverse);
    EXPECT_EQ(MainSlots(), (std::vector<int>{2, 1, 0}));
}

TEST_F(TablePassTest, NationThenRegistrationToggles)
{
    Put(0x100000);
    Put(0x200000);
    // Nation and Registration share the country key, so the second click counts as the same column
    // and reverses: C1 before C2 gives slots 0, 1.
    life.HeaderClicked(TableKind::Big, 4);
    EXPECT_EQ(life.SortColumn, kSortCountry);
    EXPECT_FALSE(life.SortReverse);
    life.HeaderClicked(TableKind::Big, 2);
    EXPECT_TRUE(life.SortReverse);
    EXPECT_EQ(BigSlots(), (std::vector<int>{0, 1}));
}

TEST_F(TablePassTest, BigTableColumnsToKeys)
{
    // Nation maps to key 2 like Registration and later columns shift down by one: Squawk is 13,
    // Dist [km] 14, and key 15 is skipped, so columns 16 to 19 get keys 16 to 19, which sort
    // nothing.
    const int keys[] = {0, 1, 2, 3, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18, 19};
    for (int c = 0; c < 20; ++c)
        EXPECT_EQ(ColumnSortKey(TableKind::Big, c), keys[c]) << c;
    // The main table's T-out is the same key as the big table's.
    EXPECT_EQ(ColumnSortKey(TableKind::Main, 11), ColumnSortKey(TableKind::Big, 13));
    // The main table lacks Nation, so its column c below 4 matches big column c and the others big
    // column c + 1.
    for (int c = 0; c < 11; ++c)
        EXPECT_EQ(ColumnSortKey(TableKind::Main, c), ColumnSortKey(TableKind::Big, c < 4 ? c : c + 1)) << c;
}

TEST_F(TablePassTest, SquawkAndDistanceColumnsSortByTheirValues)
{
    for (int s = 0; s < 3; ++s) {
        AircraftRecord& a = Put(0x100000 + s);
        // Squawks 0, 0xFFF, 2 and distances 0, 10, 500 for slots 0 to 2.
        a.ModeA = static_cast<uint16_t>(s == 1 ? 0xFFF : s);
        a.Distance = s == 2 ? 500.0 : 10.0 * s;
    }
    life.HeaderClicked(TableKind::Big, 14);
    EXPECT_EQ(BigSlots(), (std::vector<int>{1, 2, 0}));
    life.HeaderClicked(TableKind::Big, 15);
    EXPECT_EQ(BigSlots(), (std::vector<int>{2, 1, 0}));
    // Direction, detected at, Interrogator and CPR-Quality have no key, leaving descending slots.
    for (int c : {16, 17, 18, 19}) {
        life.HeaderClicked(TableKind::Big, c);
        EXPECT_EQ(BigSlots(), (std::vector<int>{2, 1, 0})) << c;
    }
}

TEST_F(TablePassTest, SortingByAgeInOneTableSortsTheOtherByAgeToo)
{
    // Ages 3, 1, 2 s; sub-types ordered otherwise.
    const double ages[] = {3, 1, 2};
    const char* texts[] = {"B", "A", "C"};
    for (int s = 0; s < 3; ++s) {
        AircraftRecord& a = Put(0x100000 + s, ages[s]);
        a.DbEntry.Known = 1;
        a.DbEntry.TypeText.Set(QByteArray(texts[s]));
    }
    life.HeaderClicked(TableKind::Main, 11);   // T-out: last seen, latest first
    // Ages 3, 1, 2 s: latest first gives slots 1, 2, 0.
    EXPECT_EQ(MainSlots(), (std::vector<int>{1, 2, 0}));
    life.FillTable();
    EXPECT_EQ(BigSlots(), (std::vector<int>{1, 2, 0}));
    life.HeaderClicked(TableKind::Big, 12);    // Sub-Type
    // Sub-types descending C, B, A give slots 2, 0, 1; the main table follows the same shared key
    // at its next pass.
    EXPECT_EQ(BigSlots(), (std::vector<int>{2, 0, 1}));
    life.RefreshTable();
    EXPECT_EQ(MainSlots(), (std::vector<int>{2, 0, 1}));
}

TEST_F(TablePassTest, HeaderClickAnswersTheCountHeardWithin10s)
{
    Put(0x100000, 1.0);
    Put(0x100001, 30.0);
    Put(0x100002, 2.0);
    EXPECT_EQ(life.RefreshTable(), 2);
    // A header click answers with the fresh count: 1 and 2 s count, 30 s does not.
    EXPECT_EQ(life.HeaderClicked(TableKind::Big, 5), 2);
    EXPECT_EQ(life.HeaderClicked(TableKind::Main, 5), 2);
}

// ---- row clicks ----

TEST_F(TablePassTest, RowClickWithTrackSelectsAndHighlights)
{
    Put(0x3C0001);
    AircraftRecord& b = Put(0x3C0002);
    // A TrackLast of 4 counts as a track, so the click selects, highlights for 30 and repaints.
    b.TrackLast = 4;
    life.RefreshTable();   // rows: slot 1, slot 0
    EXPECT_TRUE(life.RowClicked(TableKind::Main, 0));
    EXPECT_EQ(highlightCount, 30);
    EXPECT_EQ(highlightPlane, 1);
    EXPECT_EQ(life.Selection.Slot(), 1);
    EXPECT_EQ(ev.filterAddresses, QList<int>{0x3C0002});
    EXPECT_EQ(ev.repaints, 1);
}

TEST_F(TablePassTest, RowClickWithoutTrackOnlySetsTheFilterAddress)
{
    Put(0x3C0001);
    life.RefreshTable();
    // With no track the click still sets the filter address and repaints but selects nothing.
    EXPECT_TRUE(life.RowClicked(TableKind::Main, 0));
    EXPECT_EQ(highlightCount, 0);
    EXPECT_EQ(life.Selection.Slot(), -1);
    EXPECT_EQ(ev.filterAddresses, QList<int>{0x3C0001});
    EXPECT_EQ(ev.repaints, 1);
}

TEST_F(TablePassTest, RowOfAnAircraftThatLeftSelectsNothing)
{
    AircraftRecord& a = Put(0x3C0001, 400.0);
    a.TrackLast = 3;
    life.RefreshTable();             // dropped; its row stays until the next pass
    ASSERT_EQ(life.MainModel().rowCount(), 1);
    // The row's slot is free, so the click returns false and changes nothing.
    EXPECT_FALSE(life.RowClicked(TableKind::Main, 0));
    EXPECT_EQ(life.Selection.Slot(), -1);
    EXPECT_EQ(highlightCount, 0);
    EXPECT_TRUE(ev.filterAddresses.isEmpty());
    // The slot taken again by another aircraft: still nothing.
    AircraftRecord& b = Put(0x4B0002);
    b.TrackLast = 3;
    EXPECT_EQ(SlotOf(0x4B0002), 0);
    // The row still refers to the dropped aircraft's address, so the new aircraft in its slot is
    // not selected.
    EXPECT_FALSE(life.RowClicked(TableKind::Main, 0));
    EXPECT_EQ(life.Selection.Slot(), -1);
    EXPECT_TRUE(ev.filterAddresses.isEmpty());
    // A row past the end also gives false.
    EXPECT_FALSE(life.RowClicked(TableKind::Main, 7));
}

TEST_F(TablePassTest, BigTableRowClick)
{
    AircraftRecord& a = Put(0x3C0001);
    // TrackLast 0 is enough for a big-table click to select and highlight slot 0.
    a.TrackLast = 0;
    life.FillTable();
    EXPECT_TRUE(life.RowClicked(TableKind::Big, 0));
    EXPECT_EQ(life.Selection.Slot(), 0);
    EXPECT_EQ(highlightPlane, 0);
}

// ---- the model tells only what changed ----

// What a model announced.
struct ModelSignals {
    // Counts insertions, removals and resets, and keeps the corner indexes of each dataChanged.
    explicit ModelSignals(AircraftTableModel& m)
    {
        QObject::connect(&m, &QAbstractItemModel::rowsInserted, [this] { ++inserted; });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved, [this] { ++removed; });
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { ++reset; });
        QObject::connect(&m, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& tl, const QModelIndex& br) { changed.push_back({tl, br}); });
    }
    int inserted = 0, removed = 0, reset = 0;
    std::vector<std::pair<QModelIndex, QModelIndex>> changed;
};

TEST_F(TablePassTest, ModelAnnouncesOnlyChangedCells)
{
    for (int i = 0; i < 10; ++i)
        Put(0x100000 + i, 1.0);
    AircraftTableModel& m = life.MainModel();
    ModelSignals sig(m);
    life.RefreshTable();
    // The first pass adds all ten rows in one insertion and announces no cell changes.
    EXPECT_EQ(sig.inserted, 1);
    EXPECT_EQ(sig.changed.size(), 0u);
    // Nothing changes: nothing announced.
    life.RefreshTable();
    EXPECT_EQ(sig.changed.size(), 0u);
    // One altitude changes: that one cell.
    planes[3].Altitude = 1234;
    life.RefreshTable();
    // Only the altitude cell of slot 3's row is announced, as a one-cell range.
    ASSERT_EQ(sig.changed.size(), 1u);
    const QModelIndex tl = sig.changed[0].first;
    const QModelIndex br = sig.changed[0].second;
    EXPECT_EQ(tl, br);
    EXPECT_EQ(tl.column(), 4);
    EXPECT_EQ(m.data(tl).toString(), QStringLiteral("1234"));
    EXPECT_EQ(m.data(m.index(tl.row(), 0)).toString(), QStringLiteral("3"));
    // A second passes: the whole T-out column in one signal.
    sig.changed.clear();
    clock.AdvanceSeconds(1.0);
    life.RefreshTable();
    // All ten ages go up together, sent as one range over column 11, rows 0 to 9; ChangedCells
    // counts the 10 cells.
    ASSERT_EQ(sig.changed.size(), 1u);
    EXPECT_EQ(sig.changed[0].first.column(), 11);
    EXPECT_EQ(sig.changed[0].first.row(), 0);
    EXPECT_EQ(sig.changed[0].second.row(), 9);
    EXPECT_EQ(m.ChangedCells(), 10);
    EXPECT_EQ(sig.reset, 0);
    // Rows gone at the end.
    for (int s = 7; s < 10; ++s)
        planes[s].InUse = 0;
    life.RefreshTable();
    // Freeing three slots removes their rows in one removal, leaving 7, with no reset.
    EXPECT_EQ(sig.removed, 1);
    EXPECT_EQ(m.rowCount(), 7);
}

TEST_F(TablePassTest, DropChoices)
{
    const int seconds[] = {20, 60, 300, 1800, 3600, 36000};
    const char* keys[] = {"AircraftDrop20s", "AircraftDrop1min", "AircraftDrop5min",
                          "AircraftDrop30min", "AircraftDrop1hour", "AircraftDrop10houre"};
    // Six drop choices from 20 s to 36000 s, each with its settings key; the default is 300 s.
    for (int i = 0; i < kDropChoiceCount; ++i) {
        EXPECT_EQ(kDropChoices[i].Seconds, seconds[i]);
        EXPECT_STREQ(kDropChoices[i].Key, keys[i]);
    }
    EXPECT_STREQ(kDropChoices[5].Caption, "after 10 houres");
    EXPECT_EQ(life.AircraftDrop, 300);
}

} // namespace
