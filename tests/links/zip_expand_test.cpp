// Extraction of outside archives: members stay below the target folder,
// links and climbing names are refused and listed, files are replaced, only
// files written are counted, and an unreadable archive is told apart.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "links/zip_expand.h"
#include "sim/zip_builder.h"
#include "tests/test_support.h"

namespace {

using testsupport::ReadAll;

class ZipExpandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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
    EXPECT_FALSE(QFile::exists(folder + "west/westpts.txt.part"));
}

TEST_F(ZipExpandTest, AFileOfTheSameNameIsReplaced)
{
    QDir().mkpath(folder + "west");
    QFile old(folder + "west/westpts.txt");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old contents, longer than the new");
    old.close();
    ASSERT_TRUE(sim::WriteZip(archive, {{"west/westpts.txt", "new", false, false}}));
    EXPECT_EQ(ZipExpand(archive, folder).Files, 1);
    EXPECT_EQ(ReadAll(folder + "west/westpts.txt"), QByteArray("new"));
}

TEST_F(ZipExpandTest, HostileMembersAreRefusedAndListed)
{
    ASSERT_TRUE(sim::WriteZip(archive, sim::HostileMembers()));
    QFile::remove("/tmp/korvantis-evil.txt");
    const ZipExpandResult r = ZipExpand(archive, folder);
    EXPECT_TRUE(r.Readable);
    EXPECT_EQ(r.Files, 1);
    EXPECT_EQ(r.Written, QStringList{"good.txt"});
    EXPECT_EQ(r.Refused.size(), 7) << r.Refused.join("; ").toStdString();
    EXPECT_EQ(ReadAll(folder + "good.txt"), QByteArray("good\r\n"));
    // Nothing outside the folder, no link inside it.
    for (const QString& name : {tmp.path() + "/maps/evil.txt", tmp.path() + "/maps/europe/../evil2.txt",
                                tmp.path() + "/maps/evil2.txt", tmp.path() + "/maps/evil3.txt",
                                tmp.path() + "/evil.txt", QStringLiteral("/tmp/korvantis-evil.txt")})
        EXPECT_FALSE(QFile::exists(name)) << name.toStdString();
    EXPECT_FALSE(QFileInfo(folder + "link").exists());
    EXPECT_FALSE(QFileInfo(folder + "link").isSymLink());
    EXPECT_TRUE(QDir(folder).entryList({"C:*"}).isEmpty());
    EXPECT_TRUE(r.Refused.join("\n").contains("link: link"));
}

TEST_F(ZipExpandTest, MemberNamesAreChecked)
{
    struct Case {
        const char* raw;
        const char* safe;   // "" when refused
    };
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
    EXPECT_EQ(ReadAll(folder + "a.txt"), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(folder + "a.txt.part"));
}

}  // namespace
