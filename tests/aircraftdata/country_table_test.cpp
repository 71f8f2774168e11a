/*
 * Tests for the table that maps a 24-bit aircraft address to a country name. They cover reading
 * the text of name, TAB and prefix bits, and the look-up that answers with the first block holding
 * an address. They also cover the shortening, cutting and padding of names to 10 to 14 characters,
 * and the built-in ranges used when the table holds no block. The shipped resource file is checked
 * against those built-in ranges and against a plain search of its own blocks. LoadCountryFile and
 * InstallCountryFile run in the private folders of DataFolders, whose host records info lines and
 * warning boxes.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "aircraftdata/country_table.h"
#include "tests/aircraftdata/data_test_support.h"

using namespace korvantis::aircraftdata;

namespace {

// Pads a name with blanks to ten characters, the width CountryName gives a short name; longer
// names come back unchanged, so "UK" becomes "UK" and eight blanks.
QString Padded(const char* s)
{
    QString t = QString::fromLatin1(s);
    while (t.size() < 10)
        t += QLatin1Char(' ');
    return t;
}

// Reads the file compiled into the Qt resources; if it cannot be opened the expectation fails and
// readAll gives an empty array, which later steps then read as an empty table.
QByteArray ShippedFile()
{
    QFile f(QStringLiteral(":/extra/state_icao24.txt"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(CountryTableFormat, EdgeFile)
{
    CountryTable t;
    // Skipped lines take no index, so Blocks holds only the ten loaded lines, in file order.
    const auto r = t.ReadText(FixtureBytes("state_icao24_edge.txt"));
    EXPECT_EQ(r.loaded, 10);
    EXPECT_EQ(r.skipped, 2);   // no TAB; 25 prefix bits
    ASSERT_EQ(t.Count(), 10);

    // A prefix of n bits sets the top n of the 24 address bits; First fills the rest with zeros
    // and Last with ones, so the six bits 001111 give 0x3C0000 to 0x3FFFFF.
    EXPECT_EQ(t.Blocks[0].First, 0x3C0000);
    EXPECT_EQ(t.Blocks[0].Last, 0x3FFFFF);
    // The stored name keeps the blank that stands before the TAB.
    EXPECT_EQ(t.Blocks[0].Country.Str(), "Germany ");
    // Text behind the "-" does not count.
    EXPECT_EQ(t.Blocks[1].First, 0x300000);
    EXPECT_EQ(t.Blocks[1].Last, 0x33FFFF);
    // Twenty-four bits: one address.
    EXPECT_EQ(t.Blocks[6].First, 0xA00001);
    EXPECT_EQ(t.Blocks[6].Last, 0xA00001);
    // Blanks between the bits are skipped.
    EXPECT_EQ(t.Blocks[8].Country.Str(), "Spaced bits ");
    // The block spans 0x8000 = 2^15 addresses, so nine prefix bits were read once the blanks were
    // dropped.
    EXPECT_EQ(t.Blocks[8].First, 0xC08000);
    EXPECT_EQ(t.Blocks[8].Last, 0xC0FFFF);
}

TEST(CountryTableLookup, TextsAndTheirLengths)
{
    CountryTable t;
    t.ReadText(FixtureBytes("state_icao24_edge.txt"));
    struct Case {
        int address;
        const char* text;
    };
    // Each expected text is the padded, shortened or cut form that CountryName returns; on failure
    // the address is printed in hex.
    const Case cases[] = {
        {0x3D0000, "Germany   "},
        {0x3C0000, "Germany   "},       // the earlier of two overlapping blocks wins
        {0x320000, "Italy     "},
        {0x400000, "UK        "},
        {0x43FFFF, "UK        "},
        {0x480005, "United Kingdom"},   // without the trailing blank: not shortened
        {0x480015, "Twenty Charact"},   // cut to 14
        {0xA00001, "USA       "},
        {0x484000, "Netherlands"},
        {0x000001, "ufo       "},       // no block; the built-in list is not asked
        {0x840000, "ufo       "},
        {0x3BFFFF, "ufo       "},
    };
    for (const Case& c : cases) {
        const QString s = t.CountryName(c.address);
        EXPECT_EQ(s, QLatin1String(c.text)) << std::hex << c.address;
        // Every result must lie between the ten-character pad width and the fourteen-character
        // cut.
        EXPECT_GE(s.size(), 10);
        EXPECT_LE(s.size(), 14);
    }
}

TEST(CountryTableLookup, BuiltInBlocksWithoutATable)
{
    CountryTable t;
    // With no block loaded the look-up falls back to the built-in ranges; the cases sit on range
    // edges, e.g. 0x008000 is South Africa but 0x007FFF, one below, is "ufo".
    EXPECT_EQ(t.CountryName(0x3C4B26), Padded("Germany"));
    EXPECT_EQ(t.CountryName(0x400000), Padded("UK"));
    EXPECT_EQ(t.CountryName(0x43FFFF), Padded("UK"));
    EXPECT_EQ(t.CountryName(0x444444), Padded("ufo"));
    EXPECT_EQ(t.CountryName(0x008000), Padded("South Africa"));
    EXPECT_EQ(t.CountryName(0x007FFF), Padded("ufo"));
    EXPECT_EQ(t.CountryName(0x601BFF), Padded("Turkmenistan"));
    EXPECT_EQ(t.CountryName(0x899000), Padded("Taiwan"));
    EXPECT_EQ(t.CountryName(0xAFFFFF), Padded("USA"));
    EXPECT_EQ(t.CountryName(0xB00000), Padded("ufo"));
    // A negative address lies outside every range and gets "ufo" rather than an error.
    EXPECT_EQ(t.CountryName(-1), Padded("ufo"));
}

TEST(CountryTableLookup, EveryLongNameIsShortened)
{
    // Each stored name, its trailing blank included, next to the short form CountryName must give
    // for it.
    const char* const pairs[][2] = {
        {"Democratic Republic of the Congo ", "Congo"},
        {"United Republic of Tanzania ", "Tanzania"},
        {"Republic of Macedonia ", "Macedonia"},
        {"Netherlands, Kingdom of the ", "Netherlands"},
        {"United Arab Emirates ", "U.A. Emirates"},
        {"United Kingdom ", "UK"},
        {"Republic of Korea ", "Korea"},
        {"Republic of Moldova ", "Moldova"},
        {"United States ", "USA"},
    };
    for (const auto& p : pairs) {
        CountryTable t;
        // The four bits 0011 make a block from 0x300000 to 0x3FFFFF, so the look-up of 0x300000
        // below finds the name just loaded.
        t.ReadText(QByteArray(p[0]) + "\t0011\r\n");
        EXPECT_EQ(t.CountryName(0x300000), Padded(p[1])) << p[0];
    }
    // Two long names are longer than a stored name may be: they are cut when
    // stored and still shortened.
    CountryTable t;
    // Seven bits 0111001 give 0x720000 and ten bits 0000100011 give 0x08C000, the addresses looked
    // up below.
    t.ReadText("Democratic People's Republic of Korea \t0111001\r\nDemocratic Republic of the Congo \t0000100011\r\n");
    // The 38-character name is stored as its first 31 characters and is still matched to its short
    // form.
    EXPECT_EQ(t.Blocks[0].Country.Length(), 31);
    EXPECT_EQ(t.CountryName(0x720000), Padded("DPR Korea"));
    EXPECT_EQ(t.CountryName(0x08C000), Padded("Congo"));
    // A name that only begins like a long one is not shortened.
    CountryTable u;
    u.ReadText("United Kingdom of Somewhere \t0011\r\nDemocratic People's Republic\t0100\r\n");
    // Names that are not shortened are cut to 14 characters and not padded, so both come back as
    // exactly 14.
    EXPECT_EQ(u.CountryName(0x300000), "United Kingdom");
    EXPECT_EQ(u.CountryName(0x400000), "Democratic Peo");
}

TEST(CountryTableFormat, NoPrefixBitsCoverEverything)
{
    CountryTable t;
    // Any address finds the one block, and its eleven-character name needs no padding.
    t.ReadText(FixtureBytes("state_icao24_all.txt"));
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.Blocks[0].First, 0);
    EXPECT_EQ(t.Blocks[0].Last, 0xFFFFFF);
    EXPECT_EQ(t.CountryName(0x123456), "Everywhere ");
}

TEST(CountryTableFormat, LinesWithoutTabOrWithTooManyBitsAreNoBlocks)
{
    CountryTable t;
    // Two lines lack a TAB and one gives 25 bits, one more than an address holds, so three are
    // skipped and only Germany loads.
    const auto r = t.ReadText("Germany \t001111\r\nblank line without tab\r\n \r\nLong \t1111111111111111111111111\r\n");
    EXPECT_EQ(r.skipped, 3);
    ASSERT_EQ(t.Count(), 1);
    // Nothing covers the whole address space, so outside Germany it stays "ufo".
    EXPECT_EQ(t.CountryName(0x123456), Padded("ufo"));
}

TEST(CountryTableFormat, AtMostTwoHundredBlocks)
{
    QByteArray text;
    // Entry i is named C followed by i and gives i as eight binary digits, a block from i << 16 to
    // (i << 16) + 0xFFFF; C199 is the last of the 200 kept, and entries 200 to 204 count as not
    // loaded.
    for (int i = 0; i < 205; ++i)
        text += "C" + QByteArray::number(i) + " \t" + QByteArray::number(i, 2).rightJustified(8, '0') + "\r\n";
    CountryTable t;
    const auto r = t.ReadText(text);
    EXPECT_EQ(t.Count(), 200);
    EXPECT_EQ(r.notLoaded, 5);
    EXPECT_EQ(t.CountryName(199 << 16), Padded("C199 "));
    // Since the table holds blocks, the address of a dropped entry gets "ufo", not a built-in
    // name.
    EXPECT_EQ(t.CountryName(200 << 16), Padded("ufo"));
}

TEST(CountryTableShipped, LoadsWholeAndAgreesWithTheBuiltInBlocks)
{
    CountryTable shipped;
    const auto r = shipped.ReadText(ShippedFile());
    // No skipped and no dropped line means the shipped file fits the table's capacity as it is.
    EXPECT_EQ(r.skipped, 0);
    EXPECT_EQ(r.notLoaded, 0);
    EXPECT_GT(shipped.Count(), 150);
    // No two blocks overlap.
    for (int i = 0; i < shipped.Count(); ++i)
        for (int j = i + 1; j < shipped.Count(); ++j)
            EXPECT_TRUE(shipped.Blocks[i].Last < shipped.Blocks[j].First ||
                        shipped.Blocks[j].Last < shipped.Blocks[i].First)
                << shipped.Blocks[i].Country.Str().toStdString() << " / " << shipped.Blocks[j].Country.Str().toStdString();
    // Each built-in block lies in a shipped block.
    const CountryTable builtIn;
    // Addresses inside the built-in ranges, most of them at a range's first address; the shipped
    // table must name each of them.
    for (int a : {0x008000, 0x010000, 0x020000, 0x040000, 0x060000, 0x06A000, 0x0A0000, 0x0C2000, 0x100000, 0x300000,
                  0x340000, 0x380000, 0x3C0000, 0x400000, 0x460000, 0x480000, 0x4B0000, 0x4D0000, 0x601800, 0x710000,
                  0x718000, 0x768000, 0x780000, 0x840000, 0x880000, 0x896000, 0x899000, 0xA00000})
        EXPECT_NE(shipped.CountryName(a), Padded("ufo")) << std::hex << a;
    // Single addresses whose expected name is known, shortened forms included; 0xF10000 lies in no
    // shipped block.
    EXPECT_EQ(shipped.CountryName(0x3C4B26), Padded("Germany"));
    EXPECT_EQ(shipped.CountryName(0x400000), Padded("UK"));
    EXPECT_EQ(shipped.CountryName(0xA12345), Padded("USA"));
    EXPECT_EQ(shipped.CountryName(0x484000), Padded("Netherlands"));
    EXPECT_EQ(shipped.CountryName(0x896000), Padded("U.A. Emirates"));
    EXPECT_EQ(shipped.CountryName(0x718000), Padded("Korea"));
    EXPECT_EQ(shipped.CountryName(0x300000), Padded("Italy"));
    EXPECT_EQ(shipped.CountryName(0xF10000), Padded("ufo"));
    // Every line ends in CR LF and every name in a blank.
    const QByteArray text = ShippedFile();
    EXPECT_TRUE(text.endsWith("\r\n"));
    // Equal counts of LF and CR LF mean that no line ends in a bare LF.
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
    for (const QByteArray& line : text.split('\n')) {
        // Splitting on LF leaves an empty last piece after the final CR LF, which is passed over.
        if (!line.isEmpty())
            EXPECT_TRUE(line.contains(" \t")) << line.toStdString();
    }
    EXPECT_EQ(shipped.CountryName(0x720000), Padded("DPR Korea"));
    EXPECT_EQ(shipped.CountryName(0x08C000), Padded("Congo"));
}

using CountryTableFiles = DataFolders;

TEST_F(CountryTableFiles, LoadReportsTheCount)
{
    // Put writes into the test's own program folder, so the loader reads the edge fixture under
    // the shipped name.
    Put(QStringLiteral("extra/state_icao24.txt"), FixtureBytes("state_icao24_edge.txt"));
    CountryTable t;
    t.LoadCountryFile(host);
    EXPECT_TRUE(host.boxes.isEmpty());
    ASSERT_EQ(host.lines.size(), 2);
    // Only the start is compared, so the rest of the skip report is left open; the skip report
    // comes before the load count.
    EXPECT_TRUE(host.lines[0].startsWith("2 lines of extra/state_icao24.txt skipped")) << host.lines[0].toStdString();
    EXPECT_EQ(host.lines[1], "10 AA24-areas loaded");
}

TEST_F(CountryTableFiles, MissingFileFallsBackToTheBuiltInBlocks)
{
    Put(QStringLiteral("extra/state_icao24.txt"), FixtureBytes("state_icao24_edge.txt"));
    CountryTable t;
    t.LoadCountryFile(host);
    // The file is removed after a load of ten blocks, so the empty table and the built-in fallback
    // below show that a failed load drops the earlier blocks.
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("extra/state_icao24.txt")));
    host.lines.clear();
    t.LoadCountryFile(host);
    // A missing file gives one warning box and one error info line.
    EXPECT_EQ(host.boxes, QStringList({"Datei extra/state_icao24.txt nicht auffindbar"}));
    EXPECT_EQ(host.lines, QStringList({"###load error: extra/state_icao24.txt"}));
    EXPECT_EQ(t.Count(), 0);
    EXPECT_EQ(t.CountryName(0x4B0000), Padded("Switzerland"));
}

TEST_F(CountryTableFiles, InstallWritesTheShippedFileOnlyWhenMissing)
{
    // With no file present the shipped bytes are written and true is returned.
    EXPECT_TRUE(InstallCountryFile(dir));
    QFile f(dir + QStringLiteral("extra/state_icao24.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), ShippedFile());
    f.close();

    // The user's own file stays as it is.
    Put(QStringLiteral("extra/state_icao24.txt"), "Mine \t0011\r\n");
    // False means nothing was written; the content check below confirms that the user's bytes
    // remain.
    EXPECT_FALSE(InstallCountryFile(dir));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("Mine \t0011\r\n"));
}

// Whatever the blocks' sizes and nesting, the country of an address is that
// of the first block in the file that holds it, at a block's edges and at
// the edges of the 4096-address buckets the look-up starts from as well;
// the shipped file agrees with a plain search of its blocks at every
// 4099th address.
TEST(CountryTableLookup, TheFirstBlockHoldingTheAddressAnswers)
{
    CountryTable t;
    // Bits are written as the file writes them; the "-" ends the prefix.
    const QByteArray text = "Inner\t00111100000000-\n"          // 3C0000..3C03FF, before its outer block
                            "Outer\t001111-\n"                  // 3C0000..3FFFFF
                            "Shadowed\t00111100000000000001-\n" // 3C0010..3C001F, inside Inner: never first
                            "Single\t101000000000000000000001-\n" // A00001
                            "Late\t1010-\n";                    // A00000..AFFFFF
    // Each line ends in LF only and carries a "-" after its bits; all five must still load.
    ASSERT_EQ(t.ReadText(text).loaded, 5);
    struct Case {
        int address;
        const char* country;
    };
    // Cases sit on block edges (0x3C03FF, 0x3C0400) and on a bucket edge (0x3C0FFF, 0x3C1000); one
    // sits inside a block shadowed by an earlier one (0x3C0010) and two outside the 24-bit range
    // (-1, 0x1000000).
    const Case cases[] = {
        {0x3C0000, "Inner"},  {0x3C03FF, "Inner"}, {0x3C0010, "Inner"}, {0x3C0400, "Outer"},
        {0x3C0FFF, "Outer"},  {0x3C1000, "Outer"}, {0x3FFFFF, "Outer"}, {0x3BFFFF, "ufo"},
        {0x400000, "ufo"},    {0xA00001, "Single"}, {0xA00000, "Late"}, {0xA00002, "Late"},
        {0xAFFFFF, "Late"},   {0xB00000, "ufo"},    {0, "ufo"},        {0xFFFFFF, "ufo"},
        {-1, "ufo"},          {0x1000000, "ufo"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(t.CountryName(c.address), Padded(c.country)) << std::hex << c.address;

    CountryTable shipped;
    shipped.ReadText(ShippedFile());
    // A step of 4099, three more than a bucket, moves each sample three addresses further into its
    // bucket, so the samples meet many offsets, not only bucket starts.
    for (int address = 0; address <= 0xFFFFFF; address += 4099) {
        QString plain = Padded("ufo");
        for (const CountryBlock& b : shipped.Blocks)
            if (b.First <= address && address <= b.Last) {
                // A table of this one block formats the name as the shipped table would, so the
                // comparison tests only which block is chosen.
                CountryTable one;
                one.Blocks.push_back(b);
                plain = one.CountryName(address);
                break;
            }
        ASSERT_EQ(shipped.CountryName(address), plain) << std::hex << address;
    }
}
