// The aircraft manager's files: the unknown list, the known-aircraft file
// and the import of saved registration pages.
#include <gtest/gtest.h>

#include <QDir>
#include <QStringDecoder>
#include <tuple>
#include <vector>
#include <QFile>
#include <QTemporaryDir>

#include "aircraftdata/aircraft_manager.h"
#include "tests/file_size_limit.h"
#include "tests/recording_info_sink.h"
#include "tests/test_support.h"

using namespace korvantis::aircraftdata;

namespace {

using testsupport::ReadAll;

using testsupport::Write;

// A minimal saved registration page: a header row names the columns and one data row follows, with
// the registration inside a link. It imports as 3C6441, D-AIBA, A319, A319-112.
const QByteArray kPage =
    "<html><body><table><tr><th>Registration</th><th>Type</th><th>Model</th><th>ICAO24</th></tr>"
    "<tr><td><a href=\"x\">D-AIBA</a></td><td>A319</td><td>A319-112</td><td>3C6441</td></tr></table></body></html>";

// Each test gets a fresh temporary folder with extra/ and html/. The callbacks collect info
// messages and count calls of KnownChanged and UnknownChanged, while infoList gathers the lines
// later read through memo1.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + QLatin1Char('/');
        QDir().mkpath(dir + "extra");
        QDir().mkpath(dir + "html");
        files.ProgramFolder = dir;
        files.HtmlPath = [this] { return dir + "html/"; };
        files.Info = [this](const QString& s) { info << s; };
        files.KnownChanged = [this] { ++knownChanged; };
        files.UnknownChanged = [this] { ++unknownChanged; };
    }
    QString Unknown() { return dir + "extra/airframesunknown.txt"; }
    QString Known() { return dir + "extra/icao24plus1.txt"; }

    QTemporaryDir tmp;
    QString dir;
    testsupport::RecordingInfoSink infoList;
    // Members are built in declaration order, so infoList exists before files takes it in its
    // constructor.
    AircraftManagerFiles files{infoList};
    QStringList info;
    // A reference, so memo1 always shows infoList.lines as they are now.
    const QStringList& memo1 = infoList.lines;
    int knownChanged = 0, unknownChanged = 0;
};

TEST_F(ManagerTest, ReportUfoAppendsOnceAndCreatesTheList)
{
    QString err;
    // A list line is the six hex digits, ':', the country text as given, ":::" and CRLF. The third
    // report finds 000001 already listed, so the file keeps two lines.
    ASSERT_TRUE(files.AddUnknown(0x000001, "ufo       ", &err));
    ASSERT_TRUE(files.AddUnknown(0x3C6441, "Germany   ", &err));
    ASSERT_TRUE(files.AddUnknown(0x000001, "ufo       ", &err));
    EXPECT_EQ(ReadAll(Unknown()), QByteArray("000001:ufo       :::\r\n3C6441:Germany   :::\r\n"));
}


}  // namespace
namespace {

TEST_F(ManagerTest, ReportUfoReadsTheFirstSixCharactersAsHex)
{
    // Lower case, and a non-digit counting as 0.
    Write(Unknown(), "3c6441:Germany   :::\r\nAB-DEF:x:::\r\n");
    ASSERT_TRUE(files.AddUnknown(0x3C6441, "Germany   ", nullptr));
    ASSERT_TRUE(files.AddUnknown(0xAB0DEF, "x", nullptr));
    EXPECT_EQ(ReadAll(Unknown()), QByteArray("3c6441:Germany   :::\r\nAB-DEF:x:::\r\n"));
}

TEST_F(ManagerTest, ReportUfoFailureIsAnsweredNotThrown)
{
    // A folder where the list should be: neither read nor written.
    ASSERT_TRUE(QDir().mkpath(Unknown()));
    QString err;
    EXPECT_FALSE(files.AddUnknown(0x123456, "ufo       ", &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST_F(ManagerTest, ReportUfoOnALongListKeepsItsLinesAndOrder)
{
    // A list as it grows over years: every address once, in the order seen.
    QByteArray list;
    // 100000 addresses at steps of 7 from 0x100000, so 0x100001 lies between two listed ones.
    for (int a = 0; a < 100000; ++a)
        list += AircraftManagerFiles::UnknownLine(0x100000 + a * 7, a % 2 ? "ufo       " : "Germany   ");
    Write(Unknown(), list);
    QByteArray expected = list;
    struct Report {
        int Address;
        const char* Country;
        bool Added;
    };
    const Report reports[] = {
        {0x100000, "Germany   ", false},            // the first line
        {0x100000 + 99999 * 7, "ufo       ", false},  // the last line
        {0x100000 + 50000 * 7, "Germany   ", false},  // one in the middle
        {0x100001, "Germany   ", true},             // between two listed ones
        {0xABCDEF, "ufo       ", true},
        {0x100001, "Germany   ", false},            // the one just added
        {0xABCDEF, "ufo       ", false},
        {0x000002, "ufo       ", true},
    };
    for (const Report& r : reports) {
        SCOPED_TRACE(r.Address);
        QString err;
        ASSERT_TRUE(files.AddUnknown(r.Address, r.Country, &err)) << err.toStdString();
        if (r.Added)
            expected += AircraftManagerFiles::UnknownLine(r.Address, r.Country);
        // The size is checked after each report: a listed address leaves the file unchanged, and a
        // new one adds exactly one line.
        EXPECT_EQ(ReadAll(Unknown()).size(), expected.size());
    }
    EXPECT_EQ(ReadAll(Unknown()), expected);
    // The 100000 written lines plus the three added ones.
    EXPECT_EQ(files.LoadUnknown().Lines.size(), 100003);
}

TEST_F(ManagerTest, ReportUfoSeesTheListAsItIsNow)
{
    QString err;
    ASSERT_TRUE(files.AddUnknown(0x3C6441, "Germany   ", &err));
    ASSERT_TRUE(files.AddUnknown(0x000001, "ufo       ", &err));
    // Edited by hand: one address gone, another one written in.
    Write(Unknown(), "3C6441:Germany   :::\r\n4CA000:Ireland:::\r\n");
    ASSERT_TRUE(files.AddUnknown(0x4CA000, "Ireland   ", &err));
    ASSERT_TRUE(files.AddUnknown(0x000001, "ufo       ", &err));
    EXPECT_EQ(ReadAll(Unknown()),
              QByteArray("3C6441:Germany   :::\r\n4CA000:Ireland:::\r\n000001:ufo       :::\r\n"));

    // Removed from the list by the manager, the address is added again.
    files.RemoveUnknown("4CA000");
    ASSERT_TRUE(files.AddUnknown(0x4CA000, "Ireland   ", &err));
    EXPECT_EQ(ReadAll(Unknown()),
              QByteArray("3C6441:Germany   :::\r\n000001:ufo       :::\r\n4CA000:Ireland   :::\r\n"));
    // EraseUfoLines removes the 000001 line, so reporting it again appends it after 4CA000.
    files.EraseUfoLines();
    ASSERT_TRUE(files.AddUnknown(0x000001, "ufo       ", &err));
    EXPECT_EQ(ReadAll(Unknown()),
              QByteArray("3C6441:Germany   :::\r\n4CA000:Ireland   :::\r\n000001:ufo       :::\r\n"));

    // The whole list erased: a new one starts with the next report.
    ASSERT_TRUE(files.EraseUnknownList());
    ASSERT_TRUE(files.AddUnknown(0x3C6441, "Germany   ", &err));
    EXPECT_EQ(ReadAll(Unknown()), QByteArray("3C6441:Germany   :::\r\n"));

    // Deleted from outside: the next report starts a new list.
    ASSERT_TRUE(QFile::remove(Unknown()));
    ASSERT_TRUE(files.AddUnknown(0x3C6441, "Germany   ", &err));
    EXPECT_EQ(ReadAll(Unknown()), QByteArray("3C6441:Germany   :::\r\n"));
}

TEST_F(ManagerTest, LoadListTellsMissingFromLoaded)
{
    EXPECT_EQ(files.LoadUnknown().Status, ListText::NoFile);
    // CRLF and LF both end a line, and a last line without a line end is kept.
    Write(Unknown(), "A:1\r\nB:2\nC:3");
    const ListText t = files.LoadUnknown();
    EXPECT_EQ(t.Status, ListText::Loaded);
    EXPECT_EQ(t.Lines, (QStringList{"A:1", "B:2", "C:3"}));
}

TEST_F(ManagerTest, EraseAllUfosRemovesExactlyTheUfoLines)
{
    // Only lines whose country field is the padded "ufo" go; "Ireland ufo" stays. Two lines
    // removed, no temporary file left behind, one UnknownChanged call.
    Write(Unknown(), "000001:ufo       :::\r\n3C6441:Germany   :::\r\n444444:ufo       :::\r\n4CA000:Ireland ufo:::\r\n");
    files.EraseUfoLines();
    EXPECT_EQ(info, QStringList{"2 ufos removed"});
    EXPECT_EQ(ReadAll(Unknown()), QByteArray("3C6441:Germany   :::\r\n4CA000:Ireland ufo:::\r\n"));
    EXPECT_FALSE(QFile::exists(dir + "extra/airframesunknown.tmp"));
    EXPECT_EQ(unknownChanged, 1);
}

TEST_F(ManagerTest, EraseAllUfosWithoutAListSaysSo)
{
    files.EraseUfoLines();
    // Without a list there is only the message, and no temporary file is made.
    EXPECT_EQ(info, QStringList{"can not open file of unknown aircraft"});
    EXPECT_FALSE(QFile::exists(dir + "extra/airframesunknown.tmp"));
}

TEST_F(ManagerTest, ReplacingFailsSafelyWhenTheTemporaryFileCannotBeMade)
{
    const QByteArray list = "000001:ufo       :::\r\n";
    Write(Unknown(), list);
    Write(Known(), "000001\tA\r\n000001\tB\r\n");
    // Folders where the temporary files should go.
    ASSERT_TRUE(QDir().mkpath(dir + "extra/airframesunknown.tmp"));
    ASSERT_TRUE(QDir().mkpath(dir + "extra/icao24plus1.tmp"));
    files.EraseUfoLines();
    files.RemoveUnknown("000001");
    files.DropKnownDuplicates();
    EXPECT_EQ(info, (QStringList{"can not create temp-file", "can not create temp-file", "can not create temp-file"}));
    EXPECT_EQ(ReadAll(Unknown()), list);
    EXPECT_EQ(ReadAll(Known()), QByteArray("000001\tA\r\n000001\tB\r\n"));
}

// A full disk while a list is rewritten: the old list stays whole, the
// temporary file goes, and the message says the writing failed.
TEST_F(ManagerTest, AFullDiskKeepsTheListsAsTheyWere)
{
    QByteArray unknown, known;
    for (int i = 0; i < 200; ++i) {
        // Each unknown line is 22 bytes, so 200 of them make 4400 bytes, far beyond the 512-byte
        // limit set below.
        unknown += QByteArray::number(0x100000 + i, 16).toUpper() + (i % 2 ? ":ufo       :::\r\n" : ":Germany   :::\r\n");
        known += QByteArray::number(0x3C0000 + i / 2, 16).toUpper() + "\tD-AB" + QByteArray::number(i) + "\r\n";
    }
    Write(Unknown(), unknown);
    Write(Known(), known);
    {
        // The limit holds only inside this block, so the checks below run with normal writing
        // again.
        FileSizeLimit full(512);
        ASSERT_TRUE(full.On());
        files.EraseUfoLines();
        files.RemoveUnknown("100000");
        files.DropKnownDuplicates();
    }
    EXPECT_EQ(info, (QStringList{"can not write temp-file", "can not write temp-file", "can not write temp-file"}));
    EXPECT_EQ(ReadAll(Unknown()), unknown);
    EXPECT_EQ(ReadAll(Known()), known);
    // Only the two lists remain: no temporary file is left after a failed write.
    EXPECT_EQ(QDir(dir + "extra").entryList(QDir::Files | QDir::Hidden),
              (QStringList{"airframesunknown.txt", "icao24plus1.txt"}));
    // A failed rewrite calls neither change callback.
    EXPECT_EQ(unknownChanged, 0);
    EXPECT_EQ(knownChanged, 0);
}

TEST_F(ManagerTest, EraseUfoRemovesTheMatchingLine)
{
    Write(Unknown(), "000001:ufo       :::\r\n3C6441:Germany   :::\r\n");
    files.RemoveUnknown("3C6441");
    EXPECT_EQ(info, QStringList{"1 entry removed from list of unknown aircraft"});
    EXPECT_EQ(ReadAll(Unknown()), QByteArray("000001:ufo       :::\r\n"));
}

TEST_F(ManagerTest, EraseUfoWithoutAListIsNothingToRemove)
{
    // Nothing to remove: no message, and no file is created.
    files.RemoveUnknown("3C6441");
    EXPECT_TRUE(info.isEmpty());
    EXPECT_FALSE(QFile::exists(Unknown()));
}

TEST_F(ManagerTest, EraseWholeList)
{
    Write(Unknown(), "000001:ufo       :::\r\n");
    EXPECT_TRUE(files.EraseUnknownList());
    EXPECT_FALSE(QFile::exists(Unknown()));
    EXPECT_EQ(files.LoadUnknown().Status, ListText::NoFile);
}

TEST_F(ManagerTest, CleanKeepsTheFirstLineOfEachAddress)
{
    // "xyz" and "qqq" share a key, so the later "qqq" line goes. Both later 3C6442 lines go too,
    // whatever their case, which makes 3 removed.
    Write(Known(), "3C6441\ta\r\n4CA001\tb\r\n3C6442\tc\r\nxyz\td\r\nqqq\te\r\n3c6442\tf\r\n3C6442\tg\r\n");
    files.DropKnownDuplicates();
    EXPECT_EQ(info, QStringList{"3 entry(s) removed from list of known aircraft"});
    EXPECT_EQ(ReadAll(Known()), QByteArray("3C6441\ta\r\n4CA001\tb\r\n3C6442\tc\r\nxyz\td\r\n"));
    EXPECT_EQ(knownChanged, 1);
}

TEST_F(ManagerTest, CleanHasNoCapOnTheKeys)
{
    QByteArray text;
    // 150000 distinct keys plus one repeat of 000001. The removed "000001\tdup\r\n" is exactly 12
    // bytes.
    for (int a = 1; a <= 150000; ++a)
        text += QByteArray::number(a, 16).toUpper().rightJustified(6, '0') + "\tR\r\n";
    text += "000001\tdup\r\n";
    Write(Known(), text);
    files.DropKnownDuplicates();
    EXPECT_EQ(info, QStringList{"1 entry(s) removed from list of known aircraft"});
    EXPECT_EQ(ReadAll(Known()).size(), text.size() - 12);
}

TEST_F(ManagerTest, CleanWithoutTheFile)
{
    files.DropKnownDuplicates();
    EXPECT_EQ(info, QStringList{"can not open file of known aircraft"});
}

// ---- the cell reader ----

struct PageCase {
    const char* name;
    QByteArray page;
    int icao;
    const char* reg;
    const char* type;
    const char* text;
};

TEST(PageImportTest, CellReaderTable)
{
    // ICAO24 must be hex, fit in 24 bits and be non-zero; otherwise Icao24 is 0 and Known false.
    // Columns are matched by header text, cells before the first header are ignored, and only
    // lower-case tags count. Line ends, TABs and <br> become single blanks, and the address is
    // trimmed. Registration is cut to 16 characters and the model to 32, and entities are decoded.
    const PageCase cases[] = {
        {"plain", kPage, 0x3C6441, "D-AIBA", "A319", "A319-112"},
        {"reordered",
         "<table><tr><th>ICAO24</th><th>Model</th><th>Registration</th><th>Type</th></tr>"
         "<tr><td>4CA1B2</td><td>Boeing 737-8AS</td><td>EI-DCL</td><td>B738</td></tr></table>",
         0x4CA1B2, "EI-DCL", "B738", "Boeing 737-8AS"},
        {"td before th ignored",
         "<td>zzz</td><table><tr><th>ICAO24</th><th>Registration</th></tr><tr><td>3C6441</td><td>D-AIBA</td></tr>",
         0x3C6441, "D-AIBA", "", ""},
        {"no ICAO24", "<tr><th>Registration</th></tr><tr><td>D-AIBA</td></tr>", 0, "D-AIBA", "", ""},
        {"not hex", "<tr><th>ICAO24</th></tr><tr><td>3C64G1</td></tr>", 0, "", "", ""},
        {"beyond 24 bits", "<tr><th>ICAO24</th></tr><tr><td>1000000</td></tr>", 0, "", "", ""},
        {"minus one", "<tr><th>ICAO24</th></tr><tr><td>FFFFFFFF</td></tr>", 0, "", "", ""},
        {"zero", "<tr><th>ICAO24</th></tr><tr><td>000000</td></tr>", 0, "", "", ""},
        {"upper-case tags are no cells", "<TR><TH>ICAO24</TH></TR><TR><TD>3C6441</TD></TR>", 0, "", "", ""},
        {"inner line end and TAB",
         "<tr><th>ICAO24</th><th>Model</th><th>Registration</th></tr><tr><td> 3C6441\r\n</td><td>Airbus<br>\nA320\tneo</td>"
         "<td>D-\tX</td></tr>",
         0x3C6441, "D- X", "", "Airbus A320 neo"},
        {"fewer data cells", "<tr><th>ICAO24</th><th>Registration</th></tr><tr><td>3C6441</td></tr>", 0x3C6441, "", "",
         ""},
        {"cut to length",
         "<tr><th>ICAO24</th><th>Registration</th><th>Model</th></tr><tr><td>3C6441</td><td>ABCDEFGHIJKLMNOPQRSTU</td><td>" +
             QByteArray(50, 'm') + "</td></tr>",
         0x3C6441, "ABCDEFGHIJKLMNOP", "", "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm"},
        {"end of file inside a cell", "<tr><th>ICAO24</th></tr><tr><td>3C6441", 0x3C6441, "", "", ""},
        {"entities", "<tr><th>ICAO24</th><th>Model</th></tr><tr><td>3C6441</td><td>A&amp;B&nbsp;C</td></tr>", 0x3C6441,
         "", "", "A&B C"},
    };
    // Each page passes through both steps: ReadHtmlCells splits it into header and data cells, and
    // PageFromCells maps them to the fields.
    for (const PageCase& c : cases) {
        const PageResult r = PageFromCells(ReadHtmlCells(c.page));
        EXPECT_EQ(r.Icao24, c.icao) << c.name;
        EXPECT_EQ(r.Known, c.icao != 0) << c.name;
        EXPECT_EQ(r.Registration, QString::fromLatin1(c.reg)) << c.name;
        EXPECT_EQ(r.TypeCode, QString::fromLatin1(c.type)) << c.name;
        EXPECT_EQ(r.TypeText, QString::fromLatin1(c.text)) << c.name;
    }
}

TEST(PageImportTest, AtMostTwentyOneHeaderCellsAndCellsAreCapped)
{
    QByteArray page;
    for (int i = 0; i < 30; ++i)
        page += "<th>h" + QByteArray::number(i) + "</th>";
    page += "<td>" + QByteArray(100000, 'x');
    PageCells c = ReadHtmlCells(page);
    // Of 30 header cells 21 are kept and no data cell. With one header, the unclosed 100000-byte
    // cell is kept but cut to kMaxCell.
    EXPECT_EQ(c.Header.size(), 21);
    EXPECT_TRUE(c.Data.isEmpty());
    c = ReadHtmlCells("<th>ICAO24</th><td>" + QByteArray(100000, 'x'));
    ASSERT_EQ(c.Data.size(), 1);
    EXPECT_EQ(c.Data[0].size(), AircraftManagerFiles::kMaxCell);
}

// ---- the import ----

TEST_F(ManagerTest, PageIsImportedThenDeletedAndTheAddressLeavesTheUnknownList)
{
    // 3C6441 is on the unknown list, so the import also removes that line and reports it through
    // the info callback.
    Write(Unknown(), "3C6441:Germany   :::\r\n000001:ufo       :::\r\n");
    Write(dir + "html/VELLMARK_D-AIBA.htm", kPage);
    // false acts as a user's click: failures and "nothing found" are reported through info, unlike
    // calls with true.
    EXPECT_TRUE(files.ImportNextPage(false));
    EXPECT_EQ(ReadAll(Known()), QByteArray("3C6441\tD-AIBA\tA319\tA319-112\r\n"));
    EXPECT_FALSE(QFile::exists(dir + "html/VELLMARK_D-AIBA.htm"));
    EXPECT_EQ(ReadAll(Unknown()), QByteArray("000001:ufo       :::\r\n"));
    EXPECT_EQ(info, QStringList{"1 entry removed from list of unknown aircraft"});
    EXPECT_EQ(knownChanged, 1);
}

TEST_F(ManagerTest, PagesAreReadInTheirCharsetWithTheirEntitiesAndLettersTheFileCannotHoldKeepThePage)
{
    const auto page = [](const QByteArray& head, const QByteArray& reg, const QByteArray& model) {
        return "<html><head>" + head + "</head><body><table><tr><th>ICAO24</th><th>Registration</th><th>Model</th></tr>"
               "<tr><td>49D2A1</td><td>" + reg + "</td><td>" + model + "</td></tr></table></body></html>";
    };
    const QByteArray latin1Meta = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">";
    const struct {
        const char* what;
        QByteArray page;
        QByteArray line;     // the line of the known file; empty: the page is kept
        QString letters;     // the letters named when it is kept
    } cases[] = {
        {"Latin-1 as declared", page(latin1Meta, "F-GKXA", "A\xE9rospatiale"), "49D2A1\tF-GKXA\t\tA\xE9rospatiale\r\n", {}},
        {"Latin-1 undeclared", page("", "F-GKXA", "A\xE9rospatiale"), "49D2A1\tF-GKXA\t\tA\xE9rospatiale\r\n", {}},
        {"UTF-8 declared", page("<meta charset=\"utf-8\">", "F-GKXA", "A\xC3\xA9rospatiale"),
         "49D2A1\tF-GKXA\t\tA\xE9rospatiale\r\n", {}},
        {"entities", page("", "F-GKXA", "A&eacute;ro&#233;&#xE9; &amp;lt; S&amp;W"),
         "49D2A1\tF-GKXA\t\tA\xE9ro\xE9\xE9 &lt; S&W\r\n", {}},
        {"a letter outside Latin-1 in UTF-8", page("<meta charset=\"utf-8\">", "OK-\xC5\xA0KD", "Zl\xC3\xADn"), {},
         QStringLiteral("\u0160")},
        {"a letter outside Latin-1 as an entity", page("", "OK-&Scaron;KD", "Zl&iacute;n &#x141;"), {},
         QStringLiteral("\u0160, \u0141")},
    };
    // The ISO-8859-2 case is added only where the decoder knows that charset.
    QStringDecoder latin2("ISO-8859-2");
    std::vector<std::tuple<const char*, QByteArray, QByteArray, QString>> all;
    for (const auto& c : cases)
        all.emplace_back(c.what, c.page, c.line, c.letters);
    if (latin2.isValid())
        all.emplace_back("ISO-8859-2 as declared", page("<meta charset=iso-8859-2>", "OK-\xA9KD", "Zl\xEDn"), QByteArray(),
                         QStringLiteral("\u0160"));
    for (const auto& [what, bytes, line, letters] : all) {
        SCOPED_TRACE(what);
        // Each case starts with no known file, an empty html/ folder and an empty memo.
        QFile::remove(Known());
        for (const QString& f : QDir(dir + "html").entryList(QDir::Files))
            QFile::remove(dir + "html/" + f);
        infoList.lines.clear();
        Write(dir + "html/VELLMARK_49D2A1.htm", bytes);
        const bool imported = files.ImportNextPage(true);
        if (!line.isEmpty()) {
            EXPECT_TRUE(imported);
            EXPECT_EQ(ReadAll(Known()), line);
            EXPECT_FALSE(QFile::exists(dir + "html/VELLMARK_49D2A1.htm"));
            EXPECT_TRUE(memo1.isEmpty()) << memo1.join('|').toStdString();
        } else {
            // Nothing half written, and the page is kept whole aside.
            EXPECT_FALSE(imported);
            EXPECT_FALSE(QFile::exists(Known()));
            EXPECT_EQ(ReadAll(dir + "html/VELLMARK_49D2A1.bad"), bytes);
            ASSERT_EQ(memo1.size(), 2) << memo1.join('|').toStdString();
            // The first memo line names the letters the Latin-1 known file cannot hold, joined by
            // ", ". The second names where the page was moved.
            EXPECT_TRUE(memo1[0].startsWith("## letters the file of known aircraft cannot hold: " + letters + " ("))
                << memo1[0].toStdString();
            EXPECT_EQ(memo1[1], "## page not usable, moved to " + dir + "html/VELLMARK_49D2A1.bad");
        }
    }
}

TEST_F(ManagerTest, ImportWithoutAnUnknownListGivesNoError)
{
    Write(dir + "html/VELLMARK_D-AIBA.htm", kPage);
    // Without an unknown list, the import does its work with no message at all.
    EXPECT_TRUE(files.ImportNextPage(true));
    EXPECT_TRUE(info.isEmpty());
    EXPECT_TRUE(memo1.isEmpty());
    EXPECT_TRUE(QFile::exists(Known()));
}

TEST_F(ManagerTest, OnePagePerCallInNameOrder)
{
    // One page per call, in byte order of the names: the upper-case name sorts first. Pages with
    // only an address give a line with three empty fields.
    Write(dir + "html/VELLMARK_b.htm", "<th>ICAO24</th><td>000002</td>");
    Write(dir + "html/vellmark_a.html", "<th>ICAO24</th><td>000001</td>");
    EXPECT_TRUE(files.ImportNextPage(true));
    EXPECT_EQ(ReadAll(Known()), QByteArray("000002\t\t\t\r\n"));
    EXPECT_TRUE(files.ImportNextPage(true));
    EXPECT_EQ(ReadAll(Known()), QByteArray("000002\t\t\t\r\n000001\t\t\t\r\n"));
    // No page left: true stays silent, while false reports it.
    EXPECT_FALSE(files.ImportNextPage(true));
    EXPECT_TRUE(info.isEmpty());
    EXPECT_FALSE(files.ImportNextPage(false));
    EXPECT_EQ(info, QStringList{"no usabele HTML-file"});
}

TEST_F(ManagerTest, UnusablePageIsMovedAsideAndDoesNotBlockTheNext)
{
    // A page without an ICAO24 column is unusable. It is renamed to .bad with a memo line and the
    // call answers false, even from the timer.
    Write(dir + "html/VELLMARK_1.htm", "<th>Registration</th><td>D-AIBA</td>");
    Write(dir + "html/VELLMARK_2.htm", kPage);
    EXPECT_FALSE(files.ImportNextPage(true));
    EXPECT_TRUE(info.isEmpty());
    ASSERT_EQ(memo1.size(), 1);
    EXPECT_TRUE(memo1[0].startsWith("## page not usable"));
    EXPECT_TRUE(QFile::exists(dir + "html/VELLMARK_1.bad"));
    EXPECT_FALSE(QFile::exists(dir + "html/VELLMARK_1.htm"));
    EXPECT_TRUE(files.ImportNextPage(true));
    EXPECT_EQ(ReadAll(Known()), QByteArray("3C6441\tD-AIBA\tA319\tA319-112\r\n"));
    // The moved page is not read again.
    EXPECT_FALSE(files.ImportNextPage(true));
    EXPECT_EQ(memo1.size(), 1);
}

TEST_F(ManagerTest, UnusablePagesOfOneNameAreAllKeptAside)
{
    // "X.htm", "X.html" and an older "X.bad": none is lost, each gets the
    // next free name "X.<n>.bad".
    Write(dir + "html/VELLMARK_1.bad", "older");
    Write(dir + "html/VELLMARK_1.htm", "first <th>Registration</th><td>A</td>");
    Write(dir + "html/VELLMARK_1.html", "second <th>Registration</th><td>B</td>");
    EXPECT_FALSE(files.ImportNextPage(true));
    EXPECT_FALSE(files.ImportNextPage(true));
    EXPECT_FALSE(files.ImportNextPage(true));
    EXPECT_FALSE(QFile::exists(dir + "html/VELLMARK_1.htm"));
    EXPECT_FALSE(QFile::exists(dir + "html/VELLMARK_1.html"));
    const struct {
        const char* Name;
        QByteArray Text;
    } kept[] = {
        {"VELLMARK_1.bad", "older"},
        {"VELLMARK_1.1.bad", "first <th>Registration</th><td>A</td>"},
        {"VELLMARK_1.2.bad", "second <th>Registration</th><td>B</td>"},
    };
    for (const auto& k : kept)
        EXPECT_EQ(ReadAll(dir + "html/" + k.Name), k.Text) << k.Name;
    ASSERT_EQ(memo1.size(), 2);
    EXPECT_EQ(memo1[0], "## page not usable, moved to " + dir + "html/VELLMARK_1.1.bad");
    EXPECT_EQ(memo1[1], "## page not usable, moved to " + dir + "html/VELLMARK_1.2.bad");
}

TEST_F(ManagerTest, PageStaysWhenItsLineCannotBeWritten)
{
    // A folder where the known-aircraft file should be.
    ASSERT_TRUE(QDir().mkpath(Known()));
    Write(dir + "html/VELLMARK_D-AIBA.htm", kPage);
    EXPECT_FALSE(files.ImportNextPage(false));
    EXPECT_EQ(info, QStringList{"can not open file of known aircraft"});
    EXPECT_TRUE(QFile::exists(dir + "html/VELLMARK_D-AIBA.htm"));
    // The timer does not repeat the failure every second.
    EXPECT_FALSE(files.ImportNextPage(true));
    EXPECT_EQ(info.size(), 1);
    // Once it can be written, a click imports it.
    ASSERT_TRUE(QDir(Known()).removeRecursively());
    // The folder is gone, so a click now writes the line and deletes the page.
    EXPECT_TRUE(files.ImportNextPage(false));
    EXPECT_FALSE(QFile::exists(dir + "html/VELLMARK_D-AIBA.htm"));
}

}  // namespace
