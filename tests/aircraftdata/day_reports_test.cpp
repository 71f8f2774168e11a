// The day reports: their lines, their files, and their survival of a disk
// that fails (a folder that cannot be written, a full file system, a write
// that stops halfway).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <unistd.h>

#include "aircraftdata/aircraft_lifetime.h"
#include "aircraftdata/day_reports.h"
#include "aircraftdata/line_append.h"
#include "intake/aircraft_table.h"
#include "tests/file_size_limit.h"
#include "tests/qt_printers.h"
#include "tests/test_support.h"
#include "tests/no_lookups.h"

using namespace korvantis::intake;
using namespace korvantis::aircraftdata;

namespace {

// The fixture holds a fake clock at a fixed time, taken over by ScopedClock while the test runs.
// It makes a log folder inside a temporary directory and a DayReports that writes into it, with
// failures recorded in logs.
class DayReportsTest : public ::testing::Test {
protected:
    DayReportsTest() : clock(EncodeDateTime(2026, 3, 14, 12, 34, 56)), scoped(&clock)
    {
        dir = tmp.path() + QStringLiteral("/log/");
        QDir().mkpath(dir);
        r.Folder = dir;
    }
    // Clears any line writer a test installed, so a failing writer does not carry into later
    // tests.
    ~DayReportsTest() override { SetLineWriter(nullptr); }

    QTemporaryDir tmp;
    QString dir;
    FakeClock clock;
    ScopedClock scoped;
    // The error log the reports write their failures to.
    testsupport::RecordingLogs logs;
    // Declared after logs so that logs exists when r takes it, since members are built in
    // declaration order.
    DayReports r{logs};
    QStringList& errors = logs.errors;
};

TEST_F(DayReportsTest, SeenLinesAreTheGoldenOnes)
{
    r.LogDetected = true;
    // A seen line holds the address as six hex digits, registration, type and text, then the mark
    // with the clock time, then the remark, split by TABs and ended by CR LF.
    r.ReportSeen(0x3C6441, "D-AIBA", "A319", "A319-112", ">", "DLH123  ");
    // The second line's time is therefore fourteen seconds later than the first.
    clock.AdvanceSeconds(14);
    r.ReportSeen(0xABCDEF, "#ufo       ", "", "", "<", "");
    // The day file's name is built from the folder and the clock's day.
    EXPECT_EQ(r.SeenFile(WallNow()), dir + "airframesseen-260314.txt");
    EXPECT_EQ(testsupport::ReadAll(dir + "airframesseen-260314.txt"),
              QByteArray("3C6441\tD-AIBA\tA319\tA319-112\t> 12:34:56\t\r\n"
                         "ABCDEF\t#ufo       \t\t\t< 12:35:10\t\r\n"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DayReportsTest, DroppedAircraftCarriesItsIdentAndNoDuplicateCheck)
{
    r.LogDetected = true;
    r.ReportSeen(0x00ABCD, "G-ABCD", "", "", ">", "");
    // A "<" line carries the ident as its remark; the ">" line after it is written again.
    r.ReportSeen(0x00ABCD, "G-ABCD", "", "", "<", "BAW1    ");
    r.ReportSeen(0x00ABCD, "G-ABCD", "", "", ">", "");
    const QList<QByteArray> lines = testsupport::ReadAll(dir + "airframesseen-260314.txt").split('\n');
    // Three lines split on LF give four pieces, the last one empty; each piece keeps its CR.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QByteArray("00ABCD\tG-ABCD\t\t\t< 12:34:56\tBAW1    \r"));
    EXPECT_TRUE(lines[2].startsWith("00ABCD\tG-ABCD\t\t\t> "));
}

TEST_F(DayReportsTest, NothingIsWrittenWhileTheFlagsAreOff)
{
    // Both flags start off, so neither report creates a file.
    r.ReportSeen(0x3C6441, "D-AIBA", "A319", "A319-112", ">", "");
    r.ReportSelect(0x3C6441, "D-AIBA", "A319", "A319-112");
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

TEST_F(DayReportsTest, SelectReportHasOneLinePerAddressAndDay)
{
    r.LogSelect = true;
    r.ReportSelect(0x3C6441, "D-AIBA", "A319", "A319-112");
    clock.AdvanceSeconds(60);
    // A second select of the same address on the same day adds nothing.
    r.ReportSelect(0x3C6441, "D-AIBA", "A319", "A319-112");
    r.ReportSelect(0x4CA123, "#Ireland   ", "", "");
    EXPECT_EQ(testsupport::ReadAll(dir + "airframesselect-260314.txt"),
              QByteArray("3C6441\tD-AIBA\tA319\tA319-112\t12:34:56\r\n"
                         "4CA123\t#Ireland   \t\t\t12:35:56\r\n"));
    // After midnight a new file gets the line again.
    clock.Set(EncodeDateTime(2026, 3, 15, 0, 0, 5));
    r.ReportSelect(0x3C6441, "D-AIBA", "A319", "A319-112");
    EXPECT_EQ(testsupport::ReadAll(dir + "airframesselect-260315.txt"), QByteArray("3C6441\tD-AIBA\tA319\tA319-112\t00:00:05\r\n"));
}

TEST_F(DayReportsTest, SelectReportReadsAddressesWithNonHexAsZero)
{
    r.LogSelect = true;
    QFile f(dir + "airframesselect-260314.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file is written by hand with an address that holds non-hex characters.
    f.write("00X0G1\tjunk\r\n");   // reads as 000001
    f.close();
    // Address 1 counts as already listed, so nothing is added.
    r.ReportSelect(0x000001, "A", "", "");
    EXPECT_EQ(testsupport::ReadAll(f.fileName()), QByteArray("00X0G1\tjunk\r\n"));
    // Address 2 is not in the file, so its line is appended.
    r.ReportSelect(0x000002, "B", "", "");
    EXPECT_TRUE(testsupport::ReadAll(f.fileName()).endsWith("000002\tB\t\t\t12:34:56\r\n"));
}

TEST_F(DayReportsTest, TheTimeIsFixedWhateverOtherFormatsWereUsed)
{
    r.LogDetected = true;
    HeaderDateFormat dates;
    // Switching the header date format must not change the time written in the report line.
    dates.SwitchTo(u"yyyy_mm_dd");
    r.ReportSeen(1, "X", "", "", ">", "");
    EXPECT_TRUE(testsupport::ReadAll(r.SeenFile(WallNow())).contains("> 12:34:56"));
}

// ---- failures ----

TEST_F(DayReportsTest, AFolderThatCannotTakeFilesCostsOneErrorLine)
{
    // The log folder is a plain file: nothing can be created in it.
    QDir(dir).removeRecursively();
    QFile block(tmp.path() + "/log");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    r.LogDetected = r.LogSelect = true;
    r.ReportSeen(0x3C6441, "D-AIBA", "", "", ">", "");
    // Each failing report adds exactly one error line, named after the report.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("reportseen: ")) << errors[0].toStdString();
    r.ReportSelect(0x3C6441, "D-AIBA", "", "");
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[1].startsWith("reportselect: "));
}

TEST_F(DayReportsTest, AReadOnlyFolderLosesNoEarlierLine)
{
    r.LogDetected = true;
    r.ReportSeen(0x000001, "A", "", "", ">", "");
    const QString name = r.SeenFile(WallNow());
    const QByteArray before = testsupport::ReadAll(name);
    // The file and then the folder are made read-only, so neither the file nor a new file beside
    // it can be written.
    QFile::setPermissions(name, QFile::ReadOwner);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    // If the file can still be written, the permissions do not bind this user; the folder gets its
    // rights back before the skip so the temporary directory can be removed.
    if (access(name.toLocal8Bit().constData(), W_OK) == 0) {
        QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "permissions do not bind this user (root)";
    }
    r.ReportSeen(0x000002, "B", "", "", ">", "");
    // Rights are restored before the checks, so the temporary directory can be cleaned up even
    // when a check fails.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(testsupport::ReadAll(name), before);
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(DayReportsTest, AFullDiskLeavesNoHalfLineAndKeepsTheEarlierOnes)
{
    r.LogDetected = true;
    r.ReportSeen(0x000001, "A", "", "", ">", "");
    r.ReportSeen(0x000002, "B", "", "", ">", "");
    const QString name = r.SeenFile(WallNow());
    const QByteArray before = testsupport::ReadAll(name);
    // The disk fills after 7 bytes of the next line.
    SetLineWriter([](QFile& f, const QByteArray& bytes) -> qint64 {
        f.write(bytes.left(7));
        return 7;
    });
    r.ReportSeen(0x000003, "C", "", "", ">", "");
    // The seven bytes must be gone again: the file matches its state before the failed line.
    EXPECT_EQ(testsupport::ReadAll(name), before);
    ASSERT_EQ(errors.size(), 1);
    SetLineWriter(nullptr);
    r.ReportSeen(0x000004, "D", "", "", ">", "");
    // With the normal writer back, the next line follows the earlier ones directly, so no fragment
    // and no extra line end was left.
    EXPECT_EQ(testsupport::ReadAll(name), before + "000004\tD\t\t\t> 12:34:56\t\r\n");
}

TEST_F(DayReportsTest, ANewFileOnAFullDiskIsNotLeftBehindEmpty)
{
    r.LogDetected = true;
    // The writer fails at once, on the first line of a file that did not exist before.
    SetLineWriter([](QFile&, const QByteArray&) -> qint64 { return -1; });
    r.ReportSeen(0x000001, "A", "", "", ">", "");
    EXPECT_FALSE(QFile::exists(r.SeenFile(WallNow())));
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(DayReportsTest, TheFullDeviceIsReportedNotHidden)
{
    if (!QFile::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    r.LogDetected = true;
    // The day file is the full device: every write fails with "no space".
    ASSERT_TRUE(QFile::link("/dev/full", r.SeenFile(WallNow())));
    r.ReportSeen(0x000001, "A", "", "", ">", "");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("reportseen: "));
}

// A tiny file system of its own (tmpfs), where the system lets this user
// mount one: it can be filled up and made read-only for real.
class SmallDisk {
public:
    // Mounts a 16 KiB tmpfs at the path; this needs the right to mount, and without it Mounted is
    // false and the tests that use it skip.
    explicit SmallDisk(const QString& path) : path_(path)
    {
        QDir().mkpath(path_);
        mounted_ = Run({"-t", "tmpfs", "-o", "size=16k", "tmpfs", path_});
    }
    // A lazy unmount detaches the file system even if a file in it is still open.
    ~SmallDisk()
    {
        if (mounted_)
            Run({"-l", path_}, "umount");
    }
    bool Mounted() const { return mounted_; }
    bool ReadOnly() { return Run({"-o", "remount,ro", path_}); }

private:
    // Runs mount or the named program with the arguments; one that does not finish within five
    // seconds, crashes or exits non-zero counts as a failure.
    static bool Run(const QStringList& args, const char* program = "mount")
    {
        QProcess p;
        p.start(QString::fromLatin1(program), args);
        if (!p.waitForFinished(5000))
            return false;
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    QString path_;
    bool mounted_ = false;
};

TEST_F(DayReportsTest, AFileSystemThatFillsUpLosesNoEarlierLine)
{
    SmallDisk disk(tmp.path() + "/small");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    // The day file goes onto the small disk.
    r.Folder = tmp.path() + "/small/";
    r.LogDetected = true;
    r.ReportSeen(0x000001, "A", "", "", ">", "");
    const QString name = r.SeenFile(WallNow());
    const QByteArray before = testsupport::ReadAll(name);
    ASSERT_FALSE(before.isEmpty());
    // Fill the rest of the disk.
    QFile filler(tmp.path() + "/small/filler");
    // Unbuffered, so each write reaches the file system and a short write shows that the disk is
    // full.
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(512, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    // Lines until the file's last page is full too.
    for (int i = 0; i < 200 && errors.isEmpty(); ++i)
        r.ReportSeen(0x100 + i, "B", "", "", ">", "");
    ASSERT_FALSE(errors.isEmpty()) << "the disk never filled";
    const QByteArray after = testsupport::ReadAll(name);
    EXPECT_TRUE(after.startsWith(before));
    EXPECT_TRUE(after.endsWith("\r\n"));
    // Each line is as long as the first: every address prints as six hex digits, every name is one
    // letter and the clock stands still. A size that is no whole multiple would mean part of a
    // line stayed.
    EXPECT_EQ(after.size() % before.size(), 0) << "a half line stayed behind";
}

TEST_F(DayReportsTest, AReadOnlyFileSystemLosesNoEarlierLine)
{
    SmallDisk disk(tmp.path() + "/small");
    if (!disk.Mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    r.Folder = tmp.path() + "/small/";
    r.LogDetected = r.LogSelect = true;
    r.ReportSeen(0x000001, "A", "", "", ">", "");
    const QString name = r.SeenFile(WallNow());
    const QByteArray before = testsupport::ReadAll(name);
    // Remounting read-only makes both the seen write and the select write fail.
    ASSERT_TRUE(disk.ReadOnly());
    r.ReportSeen(0x000002, "B", "", "", ">", "");
    r.ReportSelect(0x000002, "B", "", "");
    EXPECT_EQ(testsupport::ReadAll(name), before);
    // One error for each failed report.
    EXPECT_EQ(errors.size(), 2);
}

TEST(LineAppendTest, HeaderOnlyForANewOrEmptyFile)
{
    QTemporaryDir tmp;
    const QString name = tmp.path() + "/f.txt";
    // The first call creates the file and writes the header before the line; the second finds
    // content and writes only its line.
    ASSERT_TRUE(AppendLines(name, "H\r\n", "a\r\n"));
    ASSERT_TRUE(AppendLines(name, "H\r\n", "b\r\n"));
    EXPECT_EQ(testsupport::ReadAll(name), QByteArray("H\r\na\r\nb\r\n"));
    QString error;
    // A folder that does not exist makes the call fail, and the error text names the path.
    EXPECT_FALSE(AppendLines(tmp.path() + "/no/such/f.txt", "H", "a", &error));
    EXPECT_TRUE(error.contains("no/such/f.txt"));
}

TEST(LineAppendTest, AFileEndingInTheMiddleOfALineGetsItsLineEndFirst)
{
    // What the file held before, and what it holds after one more line.
    const struct {
        QByteArray before;
        QByteArray after;
    } cases[] = {
        {"H\r\na\r\n", "H\r\na\r\nb\r\n"},   // whole lines: nothing added
        {"H\r\na", "H\r\na\r\nb\r\n"},         // cut after a character
        {"H\r\na\r", "H\r\na\r\nb\r\n"},      // cut between CR and LF
        {"H\na\n", "H\na\nb\r\n"},             // LF line ends are whole lines too
        {"", "H\r\nb\r\n"},                  // empty: the header, no line end before it
    };
    // Each case starts from its own directory and a file written directly with the before bytes.
    for (const auto& c : cases) {
        QTemporaryDir tmp;
        const QString name = tmp.path() + "/f.txt";
        {
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.before);
        }
        ASSERT_TRUE(AppendLines(name, "H\r\n", "b\r\n"));
        EXPECT_EQ(testsupport::ReadAll(name), c.after) << c.before.toStdString();
    }
}

TEST_F(DayReportsTest, ADayFileCutShortKeepsItsTailAndTheNewLineApart)
{
    r.LogDetected = true;
    const QString name = r.SeenFile(WallNow());
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("000001\tA\t\t\t> 12:00:00\t\r\n00000");
    }
    // The file ends in "00000" with no line end; the append closes that fragment with CR LF and
    // adds no header, since the file is not empty.
    r.ReportSeen(0x000003, "C", "", "", ">", "");
    EXPECT_EQ(testsupport::ReadAll(name),
              QByteArray("000001\tA\t\t\t> 12:00:00\t\r\n00000\r\n000003\tC\t\t\t> 12:34:56\t\r\n"));
    EXPECT_TRUE(errors.isEmpty());
}

TEST(LineAppendTest, ADiskThatFillsLeavesTheLastWholeLineAndGivesTheSystemsReason)
{
    QTemporaryDir tmp;
    const QString name = tmp.path() + "/f.txt";
    ASSERT_TRUE(AppendLines(name, "H\r\n", "0123456789\r\n"));
    QString error;
    {
        // Room for half of the next line only.
        FileSizeLimit full(15 + 6);
        ASSERT_TRUE(full.On());
        EXPECT_FALSE(AppendLines(name, "H\r\n", "abcdefghij\r\n", &error));
    }
    EXPECT_EQ(testsupport::ReadAll(name), QByteArray("H\r\n0123456789\r\n"));
    // The error must carry the system's text for EFBIG, the error a write past the size limit
    // gives.
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(EFBIG)))) << error.toStdString();
}

// ---- the callers go on ----

// Sends the tables' "<" lines into real day reports.
struct ReportingEvents : TableEvents {
    DayReports& r;
    QStringList errors;
    explicit ReportingEvents(DayReports& reports) : r(reports) {}
    QString CountryOfAddress(int) override { return QString(); }
    void SetFilterAddress(int) override {}
    void RepaintMap() override {}
    // Each dropped aircraft becomes a "<" line in the seen report, with "#" before the country and
    // its ident as the remark.
    void ReportLost(const AircraftRecord& a, const QString& country) override
    {
        r.ReportSeen(a.Icao24, "#" + country, "", "", "<", a.Ident.Str());
    }
    // Records errors sent to the table's events, kept apart from the day reports' own error log.
    void WriteErrorLog(const QString& text) override { errors << text; }
};

TEST_F(DayReportsTest, TheTablePassGoesOnWhenTheReportCannotBeWritten)
{
    QDir(dir).removeRecursively();
    QFile block(tmp.path() + "/log");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    r.LogDetected = true;
    AircraftTable planes(64, testsupport::UnknownAirframes(), testsupport::UnknownCountries());
    planes.Clear();
    int highlightCount = 0, highlightPlane = -1;
    ReportingEvents ev(r);
    SelectedAircraft selection;
    const TextOptions texts;
    AircraftLifetime life(planes, highlightCount, highlightPlane, selection, ev, texts);
    life.AircraftDrop = 20;
    for (int i = 0; i < 5; ++i) {
        const int slot = planes.NewAircraft(0x100 + i);
        // The first three aircraft were last heard 60 seconds ago and the other two one second
        // ago; against an AircraftDrop of 20, only the first three should be dropped.
        planes[slot].LastSeen = Now() - SecondsToDays(i < 3 ? 60 : 1);
    }
    // Slot 0, address 0x100, is selected and is one of the aircraft to be dropped.
    life.Selection.Select(0, 0x100);
    // 2 matches the two aircraft heard one second ago.
    EXPECT_EQ(life.RefreshTable(), 2);
    // All three silent ones dropped; the pass finished its bookkeeping.
    EXPECT_FALSE(planes[0].InUse);
    EXPECT_FALSE(planes[2].InUse);
    EXPECT_TRUE(planes[3].InUse);
    EXPECT_EQ(life.Selection.Slot(), -1);
    // Three failed report writes, one per dropped aircraft, land in the reports' log; none goes
    // through the events' error log.
    EXPECT_EQ(errors.size(), 3);
    EXPECT_TRUE(ev.errors.isEmpty());
}

// NewAircraft's day report through the events, failing.
struct NewAircraftReports : AircraftEvents {
    DayReports& r;
    explicit NewAircraftReports(DayReports& reports) : r(reports) {}
    void ReportSeen(int address, const QString& reg, const QString& type, const QString& text, const QString& mark,
                    const QString& remark) override
    {
        r.ReportSeen(address, reg, type, text, mark, remark);
    }
};

TEST_F(DayReportsTest, NewAircraftAnswersItsSlotWhenTheReportFails)
{
    r.LogDetected = true;
    // Every write fails, so each new aircraft's seen report fails.
    SetLineWriter([](QFile&, const QByteArray&) -> qint64 { return -1; });
    AircraftTable planes(16, testsupport::UnknownAirframes(), testsupport::UnknownCountries());
    planes.Clear();
    NewAircraftReports ev(r);
    planes.AddListener(ev);
    // Slots are still handed out in order despite the failed reports.
    EXPECT_EQ(planes.NewAircraft(0x3C6441), 0);
    EXPECT_EQ(planes.NewAircraft(0x3C6442), 1);
    EXPECT_EQ(errors.size(), 2);
}

} // namespace
