// Extraction of outside archives: members stay below the target folder,
// links and climbing names are refused and listed, files are replaced, only
// files written are counted, and an unreadable archive is told apart.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <QTemporaryDir>

#include "links/zip_expand.h"
#include "sim/zip_builder.h"
#include "tests/test_support.h"

using namespace korvantis::links;
namespace sim = korvantis::sim;

namespace {

using testsupport::ReadAll;

// Each test gets its own temporary directory with the target folder two levels below its root
// (maps/europe/), so a member that climbs one or two levels would land at tmp/maps or tmp itself,
// where the refusal test looks; the archive is written inside the target folder.
class ZipExpandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp ends it, and gtest then skips the test body.
        ASSERT_TRUE(tmp.isValid());
        folder = tmp.path() + QStringLiteral("/maps/europe/");
        ASSERT_TRUE(QDir().mkpath(folder));
        archive = folder + QStringLiteral("europe.zip");
    }
    QTemporaryDir tmp;
    QString folder;
    QString archive;
};

TEST_F(ZipExpandTest, MembersLandBelowTheFolderWithTheirPaths)
{
    // Each member is a name, its contents and flags; the one entry with the fourth field true,
    // "west/", is the folder entry. The backslash in "balkan\\b.txt" must be taken as a separator,
    // so the file ends up at balkan/b.txt.
    ASSERT_TRUE(sim::WriteZip(archive, {{"west/", {}, false, true},
                                        {"west/westpts.txt", "1\r\n", false, false},
                                        {"uk/ukpts.txt", "2\r\n", false, false},
                                        {"balkan\\b.txt", "3\r\n", false, false}}));
    const ZipExpandResult r = ZipExpand(archive, folder);
    EXPECT_TRUE(r.Exists);
    EXPECT_TRUE(r.Readable);
    EXPECT_EQ(r.Files, 3);   // the folder entry is not counted
    EXPECT_TRUE(r.Refused.isEmpty()) << r.Refused.join("; ").toStdString();
    EXPECT_EQ(ReadAll(folder + "west/westpts.txt"), QByteArray("1\r\n"));
    EXPECT_EQ(ReadAll(folder + "uk/ukpts.txt"), QByteArray("2\r\n"));
    EXPECT_EQ(ReadAll(folder + "balkan/b.txt"), QByteArray("3\r\n"));
    // No .part file may be left beside a member once it is in place.
    EXPECT_FALSE(QFile::exists(folder + "west/westpts.txt.part"));
}

TEST_F(ZipExpandTest, AFileOfTheSameNameIsReplaced)
{
    QDir().mkpath(folder + "west");
    QFile old(folder + "west/westpts.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The old contents are longer than "new", so a write that kept the file's old length would
    // leave the old tail after "new"; the exact read below catches that.
    old.write("old contents, longer than the new");
    old.close();
    ASSERT_TRUE(sim::WriteZip(archive, {{"west/westpts.txt", "new", false, false}}));
    EXPECT_EQ(ZipExpand(archive, folder).Files, 1);
    EXPECT_EQ(ReadAll(folder + "west/westpts.txt"), QByteArray("new"));
}

TEST_F(ZipExpandTest, HostileMembersAreRefusedAndListed)
{
    ASSERT_TRUE(sim::WriteZip(archive, sim::HostileMembers()));
    // Removed first, so that only this run could have created the absolute-path file checked
    // below.
    QFile::remove("/tmp/korvantis-evil.txt");
    const ZipExpandResult r = ZipExpand(archive, folder);
    EXPECT_TRUE(r.Readable);
    EXPECT_EQ(r.Files, 1);
    EXPECT_EQ(r.Written, QStringList{"good.txt"});
    // Seven members are refused and only good.txt is written, so Files counts just files written.
    EXPECT_EQ(r.Refused.size(), 7) << r.Refused.join("; ").toStdString();
    EXPECT_EQ(ReadAll(folder + "good.txt"), QByteArray("good\r\n"));
    // Nothing outside the folder, no link inside it.
    for (const QString& name : {tmp.path() + "/maps/evil.txt", tmp.path() + "/maps/europe/../evil2.txt",
                                tmp.path() + "/maps/evil2.txt", tmp.path() + "/maps/evil3.txt",
                                tmp.path() + "/evil.txt", QStringLiteral("/tmp/korvantis-evil.txt")})
        EXPECT_FALSE(QFile::exists(name)) << name.toStdString();
    // exists() follows a link, so a dangling link would still read false; isSymLink checks the
    // link itself.
    EXPECT_FALSE(QFileInfo(folder + "link").exists());
    EXPECT_FALSE(QFileInfo(folder + "link").isSymLink());
    // A drive-letter member must not have become a file whose name starts with "C:".
    EXPECT_TRUE(QDir(folder).entryList({"C:*"}).isEmpty());
    EXPECT_TRUE(r.Refused.join("\n").contains("link: link"));
}

TEST_F(ZipExpandTest, MemberNamesAreChecked)
{
    struct Case {
        const char* raw;
        const char* safe;   // "" when refused
    };
    // Backslashes become slashes, "./" and doubled slashes collapse, and any ".." component,
    // leading slash or backslash, drive letter, empty name or tab is refused; "..a/b.." is kept
    // because its dots are part of names, not a ".." component.
    const Case cases[] = {
        {"a.txt", "a.txt"},         {"west/a.txt", "west/a.txt"}, {"west\\a.txt", "west/a.txt"},
        {"./a.txt", "a.txt"},       {"a//b", "a/b"},              {"..", ""},
        {"../a", ""},               {"a/../b", ""},               {"a\\..\\b", ""},
        {"/etc/passwd", ""},        {"\\etc\\x", ""},             {"C:/x", ""},
        {"c:x", ""},                {"", ""},                     {"./", ""},
        {"a\tb", ""},               {"..a/b..", "..a/b.."},
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_EQ(SafeMemberName(c.raw, &why), QString::fromLatin1(c.safe)) << c.raw;
        // An empty expected name marks a refused case, which must also come with a reason.
        if (!*c.safe) {
            EXPECT_FALSE(why.isEmpty()) << c.raw;
        }
    }
}

TEST_F(ZipExpandTest, MissingArchiveGivesNothing)
{
    const ZipExpandResult r = ZipExpand(folder + "none.zip", folder);
    EXPECT_FALSE(r.Exists);
    EXPECT_EQ(r.Files, 0);
}

TEST_F(ZipExpandTest, CorruptArchiveIsNotReadable)
{
    // Three unreadable inputs: an HTML page, 5000 bytes of filler, and a real archive cut to its
    // first 300 bytes; Truncate makes sure no bytes from the previous, longer round remain.
    for (const QByteArray& bytes : {QByteArray("<html>404 not found</html>"), QByteArray(5000, '\x37'),
                                    sim::ZipBytes({{"a.txt", QByteArray(20000, 'a'), false, false, true}}).left(300)}) {
        QFile f(archive);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const ZipExpandResult r = ZipExpand(archive, folder);
        EXPECT_TRUE(r.Exists);
        EXPECT_FALSE(r.Readable);
        EXPECT_FALSE(r.Error.isEmpty());
        EXPECT_EQ(r.Files, 0);
    }
}

TEST_F(ZipExpandTest, EmptyArchiveGivesNoFiles)
{
    // The end record alone: an archive of no members.
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
    f.close();
    const ZipExpandResult r = ZipExpand(archive, folder);
    EXPECT_TRUE(r.Readable) << r.Error.toStdString();
    EXPECT_EQ(r.Files, 0);
}

TEST_F(ZipExpandTest, DamagedMemberIsRefusedAndLeavesTheOldFile)
{
    // The search finds a.txt's 100 bytes verbatim in the built archive; one byte in their middle
    // is changed so that only a.txt fails, while b.txt must still be written.
    QByteArray bytes = sim::ZipBytes({{"a.txt", QByteArray(100, 'a'), false, false, true},
                                      {"b.txt", "bbbb", false, false}});
    // Spoil the stored data of a.txt, so its checksum fails.
    const qsizetype at = bytes.indexOf(QByteArray(100, 'a'));
    ASSERT_GE(at, 0);
    bytes[at + 50] = 'b';
    QFile f(archive);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QFile old(folder + "a.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const ZipExpandResult r = ZipExpand(archive, folder);
    EXPECT_EQ(r.Written, QStringList{"b.txt"});
    EXPECT_EQ(r.Refused.size(), 1);
    // The refused member leaves the existing a.txt untouched and no .part file behind.
    EXPECT_EQ(ReadAll(folder + "a.txt"), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(folder + "a.txt.part"));
}

TEST_F(ZipExpandTest, TheWholeArchiveIsCappedAsWellAsEachMember)
{
    // Three members of 1000 bytes, each within its own limit.
    ASSERT_TRUE(sim::WriteZip(archive, {{"a.txt", QByteArray(1000, 'a'), false, false},
                                        {"b.txt", QByteArray(1000, 'b'), false, false},
                                        {"c.txt", QByteArray(1000, 'c'), false, false}}));
    // Row one passes with the total limit exactly equal to the sum (3000), so that limit is
    // inclusive; row two is one byte under, so the whole archive is rejected before any write; row
    // three sets each member one byte over its own limit, refusing each without setting TooLarge.
    const struct {
        qint64 member, total;
        int files;
        bool tooLarge;
    } cases[] = {
        {2000, 3000, 3, false},
        {2000, 2999, 0, true},    // the declared sizes add up to more: nothing written
        {999, 2000, 0, false},    // each member over its own limit: all refused
    };
    for (const auto& c : cases) {
        // The totals 3000, 2999 and 2000 are distinct, so the trace tells the rows apart.
        SCOPED_TRACE(c.total);
        // Output from the previous row is removed, so the count at the end of the loop sees only
        // this row's files.
        for (const char* f : {"a.txt", "b.txt", "c.txt"})
            QFile::remove(folder + f);
        ZipExpandOptions o;
        o.MaxMemberBytes = c.member;
        o.MaxTotalBytes = c.total;
        const ZipExpandResult r = ZipExpand(archive, folder, o);
        EXPECT_TRUE(r.Readable);
        EXPECT_EQ(r.Files, c.files);
        EXPECT_EQ(r.TooLarge, c.tooLarge);
        EXPECT_EQ(QDir(folder).entryList({"*.txt"}, QDir::Files).size(), c.files);
        if (c.tooLarge) {
            // The message carries the archive path and the total limit that was passed.
            EXPECT_EQ(r.Error, "archive too large when unpacked: " + archive + " (more than 2999 bytes)");
        }
    }
}

TEST_F(ZipExpandTest, OnlyTheNamedMembersAreWritten)
{
    ASSERT_TRUE(sim::WriteZip(archive, {{"Icao24plus.TXT", "db", false, false},
                                        {"icao24plus1.txt", "theirs", false, false},
                                        {"../evil.txt", "x", false, false}}));
    ZipExpandOptions o;
    // The match ignores case: "icao24plus.txt" selects "Icao24plus.TXT", which is written under
    // its archive name; "icao24plus1.txt" does not match, and "../evil.txt" is skipped without
    // being listed as refused, because unnamed members are not examined.
    o.Only = QStringList{"icao24plus.txt"};
    const ZipExpandResult r = ZipExpand(archive, folder, o);
    EXPECT_EQ(r.Written, QStringList{"Icao24plus.TXT"});
    EXPECT_TRUE(r.Refused.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + "icao24plus1.txt"));
}

TEST_F(ZipExpandTest, UnpackingOnAWorkerLetsTheEventLoopRun)
{
    // 48 MB of one byte: a small archive that takes a while to unpack.
    ASSERT_TRUE(sim::WriteZip(archive, {{"big.bin", QByteArray(48 * 1024 * 1024, 'z'), false, false},
                                        {"small.txt", "s", false, false}}));
    // ArchiveUnpack runs the extraction away from the calling thread and reports the result
    // through the callback.
    ArchiveUnpack unpack;
    QElapsedTimer clock;
    qint64 lastTick = 0, longestGap = 0;
    int ticks = 0;
    QTimer timer;
    // Each tick records the gap since the one before; a blocked event loop would show up as one
    // long gap.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ticks;
        longestGap = std::max(longestGap, clock.elapsed() - lastTick);
        lastTick = clock.elapsed();
    });
    bool done = false;
    ZipExpandResult got;
    clock.start();
    timer.start(5);
    ASSERT_TRUE(unpack.Start(archive, folder, {}, [&](const ZipExpandResult& r) {
        got = r;
        done = true;
    }));
    // Start must return within 100 ms, so the unpacking itself cannot run inside it.
    EXPECT_LT(clock.elapsed(), 100);
    // A second Start while one is under way is refused.
    EXPECT_FALSE(unpack.Start(archive, folder, {}, [](const ZipExpandResult&) {}));
    ASSERT_TRUE(testsupport::WaitFor([&] { return done; }, 20000));
    const qint64 took = clock.elapsed();
    EXPECT_EQ(got.Files, 2);
    EXPECT_EQ(QFileInfo(folder + "big.bin").size(), 48 * 1024 * 1024);
    EXPECT_FALSE(unpack.Running());
    // The timer kept firing all along.
    EXPECT_LT(longestGap, 250) << "unpacking took " << took << " ms";
    // With a 5 ms timer, at least one tick per 50 ms of run is required, for example 40 ticks for
    // a 2000 ms unpack.
    EXPECT_GE(ticks, static_cast<int>(took / 50)) << "unpacking took " << took << " ms";
}

TEST_F(ZipExpandTest, AWorkerUnderWayIsStoppedWhenItsOwnerGoes)
{
    ASSERT_TRUE(sim::WriteZip(archive, {{"big.bin", QByteArray(48 * 1024 * 1024, 'z'), false, false}}));
    bool called = false;
    {
        // The owner is destroyed at the end of this block while the 48 MB member is still being
        // unpacked.
        ArchiveUnpack unpack;
        ASSERT_TRUE(unpack.Start(archive, folder, {}, [&](const ZipExpandResult&) { called = true; }));
    }
    // After 50 ms the callback must not have run, and the stopped worker must leave no .part file.
    testsupport::Spin(50);
    EXPECT_FALSE(called);
    EXPECT_FALSE(QFile::exists(folder + "big.bin.part"));
}

}  // namespace
