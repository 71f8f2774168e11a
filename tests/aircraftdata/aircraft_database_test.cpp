/*
 * Tests AircraftDatabase at three levels. AppendText parses tab-separated lines into Airframe
 * entries and answers loaded, notLoaded and skipped counts. FindEntry looks addresses up in an
 * ascending prefix ending at SortedEnd and in an unsorted tail behind it, within a capacity limit.
 * LoadBoth and LoadJets read the main file and the additions file through the DataFolders fixture,
 * whose host records info lines and message boxes. A later entry for an address wins over an
 * earlier one, and loading again replaces the table instead of appending.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <algorithm>
#include <random>
#include <set>

#include "aircraftdata/aircraft_database.h"
#include "tests/aircraftdata/data_test_support.h"

using namespace korvantis::aircraftdata;

namespace {

// Builds one database line: the address as six upper-case hex digits padded with zeros, then
// registration, type code and text separated by TABs, ended by CRLF. Line(10) gives
// "00000A\tREG\tTYP\tText\r\n".
QByteArray Line(int address, const char* reg = "REG", const char* type = "TYP", const char* text = "Text")
{
    return QByteArray::number(address, 16).toUpper().rightJustified(6, '0') + '\t' + reg + '\t' + type + '\t' +
           text + "\r\n";
}

Airframe Find(const AircraftDatabase& db, int address)
{
    Airframe a;
    // Filling the entry with a non-zero pattern makes any field that FindEntry leaves unset show
    // up, so an unknown answer must clear every field.
    std::memset(&a, 0x5A, sizeof a);   // stale content must not survive an unknown answer
    db.FindEntry(address, a);
    return a;
}

} // namespace

// ---- line format ---------------------------------------------------------------

TEST(AircraftDatabaseFormat, FieldsAddressesAndCuts)
{
    AircraftDatabase db;
    const auto r = db.AppendText(FixtureBytes("icao24plus_main.txt"));
    // The version line and the line without a hex digit are dropped without counting as notLoaded.
    EXPECT_EQ(r.loaded, 11);
    EXPECT_EQ(r.notLoaded, 0);
    ASSERT_EQ(db.AirframeCount, 11);
    // The fixture is ascending throughout, so the sorted prefix covers all 11 entries.
    EXPECT_EQ(db.SortedEnd, 11);

    // The version line (address 0) and the line without a hex digit are gone.
    for (int i = 0; i < db.AirframeCount; ++i)
        EXPECT_NE(db.Airframes[i].Icao24, 0);

    Airframe a = Find(db, 10);
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Registration.Str(), "TEN");

    a = Find(db, 0x3C4B26);
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Icao24, 0x3C4B26);
    EXPECT_EQ(a.Registration.Str(), "D-ABYT");
    EXPECT_EQ(a.TypeCode.Str(), "B748");
    EXPECT_EQ(a.TypeText.Str(), "Boeing 747-830");

    a = Find(db, 0x3C6586);   // lower-case address digits
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Registration.Str(), "D-AIPF");

    // Registration and type code are cut to 16 characters and the type text to 32, as the expected
    // strings count.
    a = Find(db, 0x3C65A1);   // every field longer than it may be
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Registration.Str(), "D-AIPY-TOO-LONG-");
    EXPECT_EQ(a.TypeCode.Str(), "A320LONGTYPECODE");
    EXPECT_EQ(a.TypeText.Str(), "A type text that is longer than ");

    a = Find(db, 0x3C6DD2);   // any character separates the address
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Registration.Str(), "D-AISF");
    EXPECT_EQ(a.TypeCode.Str(), "A321");
    EXPECT_EQ(a.TypeText.Str(), "separator is a blank");

    a = Find(db, 0x400001);   // the address alone
    ASSERT_TRUE(a.Known);
    EXPECT_TRUE(a.Registration.IsEmpty());
    EXPECT_TRUE(a.TypeCode.IsEmpty());
    EXPECT_TRUE(a.TypeText.IsEmpty());

    a = Find(db, 0x400002);
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Registration.Str(), "G-ONLY");
    EXPECT_TRUE(a.TypeCode.IsEmpty());

    a = Find(db, 0x4001F4);   // fields behind the third are ignored
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.TypeText.Str(), "Airbus A319");

    EXPECT_TRUE(Find(db, 0xA0001F).Known);
}

TEST(AircraftDatabaseFormat, NonHexDigitsCountAsZero)
{
    AircraftDatabase db;
    // Non-hex characters count as 0: "3CxxFF" reads 0x3C00FF and "zz0010" reads 0x10. "000000" and
    // "GGGGGG" both give address 0 and are dropped, leaving 3 entries.
    db.AppendText("00000A\tA\r\n000000\tZERO\r\nGGGGGG\tNONE\r\n3CxxFF\tMIXED\r\nzz0010\tLOW\r\n");
    ASSERT_EQ(db.AirframeCount, 3);
    EXPECT_EQ(db.Airframes[0].Icao24, 10);
    EXPECT_EQ(db.Airframes[1].Icao24, 0x3C00FF);
    EXPECT_EQ(db.Airframes[2].Icao24, 0x000010);
}

TEST(AircraftDatabaseFormat, ShortEmptyAndLfLinesAreNotReadIntoTheNextLine)
{
    AircraftDatabase crlf;
    crlf.AppendText(FixtureBytes("icao24plus_main.txt"));
    AircraftDatabase lf;
    const auto r = lf.AppendText(FixtureBytes("icao24plus_lf_short.txt"));
    // skipped counts only lines too short to hold an address. An empty line is not counted, and
    // the rest parses exactly like the CRLF file.
    EXPECT_EQ(r.skipped, 2);   // "3C6" and a lone TAB; the empty line is no entry either
    ASSERT_EQ(lf.AirframeCount, crlf.AirframeCount);
    for (int i = 0; i < crlf.AirframeCount; ++i) {
        EXPECT_EQ(lf.Airframes[i].Icao24, crlf.Airframes[i].Icao24) << i;
        EXPECT_EQ(lf.Airframes[i].Registration.Str(), crlf.Airframes[i].Registration.Str()) << i;
        EXPECT_EQ(lf.Airframes[i].TypeCode.Str(), crlf.Airframes[i].TypeCode.Str()) << i;
        EXPECT_EQ(lf.Airframes[i].TypeText.Str(), crlf.Airframes[i].TypeText.Str()) << i;
    }
    // No field holds a line end or a piece of the next line.
    for (int i = 0; i < lf.AirframeCount; ++i) {
        EXPECT_FALSE(lf.Airframes[i].TypeText.Str().contains(QLatin1Char('\n')));
        EXPECT_FALSE(lf.Airframes[i].TypeText.Str().contains(QLatin1Char('\r')));
    }
}

TEST(AircraftDatabaseFormat, LastLineWithoutLineEnd)
{
    AircraftDatabase db;
    // Without a final line end, the last field runs to the end of the data.
    db.AppendText("3C0001\tD-AAAA\tA320\tlast");
    ASSERT_EQ(db.AirframeCount, 1);
    EXPECT_EQ(db.Airframes[0].TypeText.Str(), "last");
}

TEST(AircraftDatabaseFormat, Latin1TextKept)
{
    AircraftDatabase db;
    // Bytes above 0x7F are read as Latin-1 characters.
    db.AppendText(QByteArray("3C0001\tD-\xC4\xD6\xDC\tA320\tFl\xFCgel\r\n"));
    const Airframe a = Find(db, 0x3C0001);
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Registration.Str(), QString::fromUtf8("D-ÄÖÜ"));
    EXPECT_EQ(a.TypeText.Str(), QString::fromUtf8("Flügel"));
}

// ---- sorted prefix and tail ------------------------------------------------------

TEST(AircraftDatabaseOrder, SortedEndMarksTheFirstOrderBreak)
{
    AircraftDatabase db;
    // For 5, 5, 9, 7, 8 the order holds through index 2. The 7 at index 3 breaks it, so SortedEnd
    // is 3, and 7 and 8 must still be found in the tail.
    db.AppendText(Line(5) + Line(5) + Line(9) + Line(7) + Line(8));
    EXPECT_EQ(db.SortedEnd, 3);   // equal neighbours count as ordered
    for (int a : {5, 7, 8, 9})
        EXPECT_TRUE(Find(db, a).Known) << a;
    EXPECT_FALSE(Find(db, 6).Known);

    AircraftDatabase one;
    one.AppendText(Line(5));
    // A single entry or an empty table gives SortedEnd 0, not the count, yet the lone entry is
    // still found.
    EXPECT_EQ(one.SortedEnd, 0);
    EXPECT_TRUE(Find(one, 5).Known);

    AircraftDatabase none;
    EXPECT_EQ(none.SortedEnd, 0);
    EXPECT_FALSE(Find(none, 5).Known);
}

TEST(AircraftDatabaseOrder, AdditionsBehindTheMainFileWin)
{
    AircraftDatabase db;
    db.AppendText(FixtureBytes("icao24plus_main.txt"));
    db.AppendText(FixtureBytes("icao24plus1_additions.txt"));
    // The main file holds 11 entries and the additions 3. SortedEnd 12 means the first addition
    // still lies above the main file's last address.
    EXPECT_EQ(db.AirframeCount, 14);
    // A00020 still continues the order; the next addition breaks it.
    EXPECT_EQ(db.SortedEnd, 12);
    // 0x3C6444 is in both files, and the addition's registration is the one answered.
    Airframe a = Find(db, 0x3C6444);
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.Registration.Str(), "D-XXXX");
    a = Find(db, 0x123456);
    ASSERT_TRUE(a.Known);
    EXPECT_EQ(a.TypeCode.Str(), "T154");
    EXPECT_TRUE(Find(db, 0xA00020).Known);
    EXPECT_TRUE(Find(db, 0x3C4B26).Known);
}

TEST(AircraftDatabaseOrder, UnknownAddressAnswersEmptyTexts)
{
    AircraftDatabase db;
    db.AppendText(FixtureBytes("icao24plus_main.txt"));
    // Neighbours of present addresses, A00020 (only in the additions), values beyond 24 bits and
    // -1 must all answer unknown with empty texts.
    for (int a : {1, 9, 11, 0x3C4B25, 0x3C4B27, 0x4CA2C4, 0xA0001E, 0xA00020, 0xFFFFFF, 0x7FFFFFFF, -1}) {
        const Airframe e = Find(db, a);
        EXPECT_EQ(e.Known, 0) << a;
        EXPECT_TRUE(e.Registration.IsEmpty()) << a;
        EXPECT_TRUE(e.TypeCode.IsEmpty()) << a;
        EXPECT_TRUE(e.TypeText.IsEmpty()) << a;
    }
}

// Every present address is found and every gap is unknown, for prefix sizes
// round the search's step sizes.
class AircraftDatabaseSizes : public ::testing::TestWithParam<int> {};

TEST_P(AircraftDatabaseSizes, FindsEveryEntryAndNoGap)
{
    const int n = GetParam();
    std::mt19937 rng(static_cast<unsigned>(n));
    std::set<int> addresses;
    while (static_cast<int>(addresses.size()) < n)
        addresses.insert(2 + 2 * static_cast<int>(rng() % 0x7FFFFE));   // even: odd ones are gaps
    QByteArray text;
    text.reserve(n * 32);
    for (int a : addresses)
        text += Line(a);
    AircraftDatabase db;
    db.AppendText(text);
    ASSERT_EQ(db.AirframeCount, n);
    // Random addresses written in set order are ascending, so the whole table is the sorted
    // prefix, except that one entry gives 0.
    ASSERT_EQ(db.SortedEnd, n > 1 ? n : 0);
    // Limits the lookups to about 5000 per size; for 200000 entries every 40th address is checked.
    const int step = std::max(1, n / 5000);
    int i = 0;
    for (int a : addresses) {
        if (i++ % step)
            continue;
        const Airframe e = Find(db, a);
        ASSERT_TRUE(e.Known) << a;
        ASSERT_EQ(e.Icao24, a);
        ASSERT_FALSE(Find(db, a + 1).Known) << a + 1;
    }
    EXPECT_FALSE(Find(db, 0).Known);
    EXPECT_FALSE(Find(db, 1).Known);
    EXPECT_FALSE(Find(db, 0xFFFFFF).Known);
    EXPECT_FALSE(Find(db, 0x1000000).Known);
}

// Sizes 10 and 11 and 19 to 21 sit around the search's step sizes, and 200000 fills the default
// capacity.
INSTANTIATE_TEST_SUITE_P(PrefixSizes, AircraftDatabaseSizes, ::testing::Values(1, 2, 3, 10, 11, 19, 20, 21, 1000, 200000));

// ---- capacity ------------------------------------------------------------------

TEST(AircraftDatabaseCapacity, WhatDoesNotFitIsCounted)
{
    // Capacity 3: after two entries only 9 fits. 3, 4 and 5 count as notLoaded, and the zero line
    // counts as neither.
    AircraftDatabase db(3);
    auto r = db.AppendText(Line(1) + Line(2));
    EXPECT_EQ(r.loaded, 2);
    r = db.AppendText(Line(9) + Line(3) + Line(4) + "000000\tzero\r\n" + Line(5));
    EXPECT_EQ(r.loaded, 1);
    EXPECT_EQ(r.notLoaded, 3);   // the zero line is no entry at all
    EXPECT_EQ(db.AirframeCount, 3);
    EXPECT_TRUE(Find(db, 9).Known);
    EXPECT_FALSE(Find(db, 3).Known);
}

TEST(AircraftDatabaseCapacity, TwoHundredThousandAndOneLinesLoadTwoHundredThousand)
{
    QByteArray text;
    // One line more than kCapacity: entries 1 to 200000 fit and the last line is the one not
    // loaded.
    text.reserve(200001 * 28);
    for (int a = 1; a <= 200001; ++a)
        text += Line(a);
    AircraftDatabase db;
    const auto r = db.AppendText(text);
    EXPECT_EQ(db.AirframeCount, AircraftDatabase::kCapacity);
    EXPECT_EQ(r.notLoaded, 1);
    EXPECT_TRUE(Find(db, 200000).Known);
    EXPECT_FALSE(Find(db, 200001).Known);
}

// ---- the files -----------------------------------------------------------------

using AircraftDatabaseFiles = DataFolders;

TEST_F(AircraftDatabaseFiles, BothFilesFromTheProgramFolder)
{
    Put(QStringLiteral("extra/icao24plus.txt"), FixtureBytes("icao24plus_main.txt"));
    Put(QStringLiteral("extra/icao24plus1.txt"), FixtureBytes("icao24plus1_additions.txt"));
    AircraftDatabase db;
    // LoadBoth reads the main file and then the additions, and each load adds an info line with
    // the running total: 11, then 14.
    db.LoadBoth(host);
    EXPECT_EQ(host.lines, QStringList({"11 Aircrafts loaded", "14 Aircrafts loaded"}));
    EXPECT_TRUE(host.boxes.isEmpty());
    EXPECT_EQ(db.AirframeCount, 14);
    // Loading again replaces, it does not append to the old table.
    db.LoadBoth(host);
    EXPECT_EQ(db.AirframeCount, 14);
}

TEST_F(AircraftDatabaseFiles, CurrentFolderFirst)
{
    Put(QStringLiteral("extra/icao24plus.txt"), FixtureBytes("icao24plus_main.txt"));
    // The second copy, written with the flag set, holds only 0x111111, and the count of 1 shows it
    // is the one read.
    Put(QStringLiteral("extra/icao24plus.txt"), Line(0x111111, "HERE"), true);
    AircraftDatabase db;
    // LoadJets with 0 reads extra/icao24plus.txt alone, as the single count shows.
    db.LoadJets(0, host);
    ASSERT_EQ(db.AirframeCount, 1);
    EXPECT_EQ(Find(db, 0x111111).Registration.Str(), "HERE");
}

TEST_F(AircraftDatabaseFiles, MissingMainFileIsAnInfoLineOnly)
{
    Put(QStringLiteral("extra/icao24plus1.txt"), FixtureBytes("icao24plus1_additions.txt"));
    AircraftDatabase db;
    db.LoadBoth(host);
    EXPECT_TRUE(host.boxes.isEmpty()) << host.boxes.join("|").toStdString();
    // A missing main file gives only the error line. The additions then load into the empty table
    // starting at index 0.
    EXPECT_EQ(host.lines, QStringList({"###load error: extra/icao24plus.txt", "3 Aircrafts loaded"}));
    // The additions alone, from the first entry.
    EXPECT_EQ(db.AirframeCount, 3);
    EXPECT_EQ(db.Airframes[0].Icao24, 0xA00020);
    EXPECT_TRUE(Find(db, 0x123456).Known);
}

TEST_F(AircraftDatabaseFiles, UnreadableMainFileGetsTheBoxAndKeepsTheTable)
{
    Put(QStringLiteral("extra/icao24plus.txt"), FixtureBytes("icao24plus_main.txt"));
    AircraftDatabase db;
    db.LoadJets(0, host);
    ASSERT_EQ(db.AirframeCount, 11);
    host.lines.clear();
    // A folder by the file's name: there, but no file to read.
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("extra/icao24plus.txt")));
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("extra/icao24plus.txt")));
    db.LoadJets(0, host);
    EXPECT_EQ(host.boxes, QStringList({"Datei extra/icao24plus.txt nicht auffindbar"}));
    EXPECT_EQ(host.lines, QStringList({"###load error: extra/icao24plus.txt"}));
    EXPECT_EQ(db.AirframeCount, 11);
    EXPECT_TRUE(Find(db, 0x3C4B26).Known);
}

TEST_F(AircraftDatabaseFiles, MissingAdditionsAreSilent)
{
    Put(QStringLiteral("extra/icao24plus.txt"), FixtureBytes("icao24plus_main.txt"));
    AircraftDatabase db;
    db.LoadBoth(host);
    // A missing additions file adds no line at all.
    EXPECT_EQ(host.lines, QStringList({"11 Aircrafts loaded"}));
    EXPECT_TRUE(host.boxes.isEmpty());
}

TEST_F(AircraftDatabaseFiles, OverCapacityIsReported)
{
    Put(QStringLiteral("extra/icao24plus.txt"), Line(1) + Line(2) + Line(3));
    Put(QStringLiteral("extra/icao24plus1.txt"), Line(7) + Line(8));
    // Capacity 4 takes all 3 main entries, then 7 fits and 8 does not. The not-loaded line comes
    // before the total of 4.
    AircraftDatabase db(4);
    db.LoadBoth(host);
    EXPECT_EQ(db.AirframeCount, 4);
    ASSERT_EQ(host.lines.size(), 3);
    EXPECT_EQ(host.lines[0], "3 Aircrafts loaded");
    EXPECT_TRUE(host.lines[1].startsWith("1 Aircrafts of extra/icao24plus1.txt not loaded")) << host.lines[1].toStdString();
    EXPECT_EQ(host.lines[2], "4 Aircrafts loaded");
}
