// Replacing a file whole: the old file stays as it was unless the new one
// was written, synced and closed without an error; the system's reason is
// answered; no temporary file is left behind.  The full disk is a real
// one: a file size limit makes the writes themselves fail.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_replace.h"
#include "tests/file_size_limit.h"
#include "tests/test_support.h"

using namespace korvantis::platform;

namespace {

class FileReplaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path() + QLatin1Char('/');
        target = dir + QStringLiteral("initfile.txt");
        testsupport::Write(target, kOld);
    }
    QStringList Entries() const { return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }

    static inline const QByteArray kOld = "#old settings\r\nFormLeft = 10\r\n#end of ini-file\r\n";
    QTemporaryDir tmp;
    QString dir, target;
};

TEST_F(FileReplaceTest, ANewFileTakesTheOldOnesPlaceAndPermissions)
{
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QByteArray data(100000, 'x');
    const ReplaceOutcome r = ReplaceFile(target, data);
    EXPECT_TRUE(r.Ok()) << r.Reason.toStdString();
    EXPECT_TRUE(r.Reason.isEmpty());
    EXPECT_EQ(testsupport::ReadAll(target), data);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("initfile.txt")});
    struct stat st = {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A file that was not there is made.
    EXPECT_TRUE(ReplaceFile(dir + QStringLiteral("new.txt"), "abc").Ok());
    EXPECT_EQ(testsupport::ReadAll(dir + QStringLiteral("new.txt")), "abc");
    // Through a link the file it names is replaced; the link stays.
    ASSERT_TRUE(QFile::link(target, dir + QStringLiteral("link.txt")));
    EXPECT_TRUE(ReplaceFile(dir + QStringLiteral("link.txt"), "linked").Ok());
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("link.txt")).isSymLink());
    EXPECT_EQ(testsupport::ReadAll(target), "linked");
}

TEST_F(FileReplaceTest, AReadOnlyFileIsLeftAlone)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any file";
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0444), 0);
    const ReplaceOutcome r = ReplaceFile(target, "new");
    EXPECT_EQ(r.Stage, ReplaceStage::Create);
    EXPECT_EQ(r.Reason.toStdString(), "Permission denied");
    EXPECT_EQ(testsupport::ReadAll(target), kOld);
}

// Every way a replacement fails leaves the old file and no temporary one.
TEST_F(FileReplaceTest, AFailureLeavesTheOldFileAndSaysWhy)
{
    const struct Case {
        const char* what;
        rlim_t limit;            // 0: none
        const char* temp;        // the temporary file's name below the folder, or none
        bool targetIsFolder;
        ReplaceStage stage;
        const char* reason;
    } cases[] = {
        {"full disk", 64, nullptr, false, ReplaceStage::Write, "File too large"},
        {"full disk, named temporary file", 64, "initfile.tmp", false, ReplaceStage::Write, "File too large"},
        {"nothing fits", 1, nullptr, false, ReplaceStage::Write, "File too large"},
        {"no folder for the temporary file", 0, "gone/initfile.tmp", false, ReplaceStage::Create,
         "No such file or directory"},
        {"a folder at the name", 0, nullptr, true, ReplaceStage::Rename, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = c.targetIsFolder ? dir + QStringLiteral("folder") : target;
        if (c.targetIsFolder) {
            ASSERT_TRUE(QDir(dir).mkpath(QStringLiteral("folder/inside")));
        }
        const QStringList before = Entries();
        const QString temp = c.temp ? dir + QLatin1String(c.temp) : QString();
        ReplaceOutcome r;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (c.limit) {
                limit = std::make_unique<FileSizeLimit>(c.limit);
                ASSERT_TRUE(limit->On());
            }
            r = ReplaceFile(name, QByteArray(20000, 'n'), temp);
        }
        EXPECT_FALSE(r.Ok());
        EXPECT_EQ(r.Stage, c.stage);
        EXPECT_EQ(r.Reason.toStdString(), c.reason);
        EXPECT_EQ(testsupport::ReadAll(target), kOld);
        EXPECT_EQ(Entries(), before);
        if (c.targetIsFolder) {
            EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("folder/inside")));
        }
    }
}

TEST_F(FileReplaceTest, APieceByPieceFileReplacesOnlyWhenWholeOnTheDisk)
{
    const QString partName = target + QStringLiteral(".part");
    {
        // Buffered writes fit; the flush at the end meets the full disk.
        QFile part(partName);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ReplaceOutcome r;
        {
            FileSizeLimit limit(64);
            ASSERT_TRUE(limit.On());
            EXPECT_EQ(part.write(QByteArray(1000, 'p')), 1000);
            r = ReplaceWithWritten(part, target);
        }
        EXPECT_EQ(r.Stage, ReplaceStage::Write);
        EXPECT_EQ(r.Reason.toStdString(), "File too large");
        EXPECT_FALSE(part.isOpen());
        EXPECT_EQ(testsupport::ReadAll(target), kOld);
        EXPECT_FALSE(QFileInfo::exists(partName));
    }
    QFile part(partName);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(part.write(QByteArray(1000, 'p')), 1000);
    const ReplaceOutcome r = ReplaceWithWritten(part, target);
    EXPECT_TRUE(r.Ok()) << r.Reason.toStdString();
    EXPECT_EQ(testsupport::ReadAll(target), QByteArray(1000, 'p'));
    EXPECT_FALSE(QFileInfo::exists(partName));
}

// A set is replaced whole or not at all: whatever file of it fails, every
// old file keeps its bytes and nothing is left beside them.
TEST_F(FileReplaceTest, ASetTakesItsNamesOnlyWhenEveryFileIsComplete)
{
    const QString a = dir + QStringLiteral("view.jpg"), b = dir + QStringLiteral("view.pos"),
                  c = dir + QStringLiteral("view.rri");
    const struct Case {
        const char* what;
        rlim_t limit;        // 0: none
        bool folderAtB, readOnlyC;
        int failed;          // the file named, -1 when done
        ReplaceStage stage;
        const char* reason;
    } cases[] = {
        {"the last file does not fit", 5000, false, false, 2, ReplaceStage::Write, "File too large"},
        {"a folder at the second name", 0, true, false, 1, ReplaceStage::Create, "Is a directory"},
        {"the last file is read-only", 0, false, true, 2, ReplaceStage::Create, "Permission denied"},
        {"all well", 0, false, false, -1, ReplaceStage::Done, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        if (k.readOnlyC && ::geteuid() == 0)
            continue;   // root may write any file
        QDir(dir + QStringLiteral("view.pos")).removeRecursively();
        for (const QString& f : {a, b, c}) {
            QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner);
            testsupport::Write(f, "old " + QFile::encodeName(f));
        }
        if (k.folderAtB) {
            ASSERT_TRUE(QFile::remove(b));
            ASSERT_TRUE(QDir().mkpath(b + QStringLiteral("/inside")));
        }
        if (k.readOnlyC) {
            ASSERT_TRUE(QFile::setPermissions(c, QFile::ReadOwner));
        }
        std::map<QString, QByteArray> before;
        for (const QString& f : {a, b, c})
            if (QFileInfo(f).isFile())
                before[f] = testsupport::ReadAll(f);
        const QStringList entries = Entries();
        const std::vector<FileContent> set = {{a, "new picture"}, {b, "new record"}, {c, QByteArray(20000, 'r')}};
        ReplaceOutcome r;
        int failed = 99;
        {
            std::unique_ptr<FileSizeLimit> limit;
            if (k.limit) {
                limit = std::make_unique<FileSizeLimit>(k.limit);
                ASSERT_TRUE(limit->On());
            }
            r = ReplaceFileSet(set, &failed);
        }
        EXPECT_EQ(r.Stage, k.stage);
        EXPECT_EQ(r.Reason.toStdString(), k.reason);
        EXPECT_EQ(failed, k.failed);
        EXPECT_EQ(Entries(), entries);
        if (k.failed < 0) {
            for (const FileContent& f : set)
                EXPECT_EQ(testsupport::ReadAll(f.Path), f.Data) << f.Path.toStdString();
        } else {
            for (const auto& [f, bytes] : before)
                EXPECT_EQ(testsupport::ReadAll(f), bytes) << f.toStdString();
        }
    }
}

}  // namespace
