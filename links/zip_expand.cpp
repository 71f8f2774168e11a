/*
 * Unpacks a ZIP archive member by member below one folder. It first sums the declared sizes of the
 * members it would take and refuses the archive if they exceed the total limit or the free room.
 * It then checks each member's name, type, target path and size, and writes it through WriteMember
 * under a per-member and a remaining-total budget. Cancellation is checked before each member and
 * between blocks. ArchiveUnpack runs the same work on a worker thread and hands the result back
 * through the owner's event loop.
 */
#include "links/zip_expand.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <memory>
#include <sys/stat.h>
#include <zip.h>

#include "platform/file_replace.h"

namespace korvantis::links {

QString SafeMemberName(const QByteArray& raw, QString* reason)
{
    auto refuse = [&](const char* why) {
        // Every refusal returns an empty string, which is how callers tell a refused name from a
        // good one.
        if (reason)
            *reason = QLatin1String(why);
        return QString();
    };
    if (raw.isEmpty())
        return refuse("empty name");
    if (raw.contains('\0'))
        return refuse("name with a NUL character");
    QString name = QString::fromUtf8(raw);
    // Both separators count as one, so "a\..\b" becomes "a/../b" and is caught by the ".." check.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.startsWith(QLatin1Char('/')))
        return refuse("absolute name");
    // Catches "C:foo" as well as "C:/foo", since "/" has already replaced "\".
    if (name.size() >= 2 && name[1] == QLatin1Char(':') && name[0].isLetter())
        return refuse("drive letter");
    QStringList parts;
    for (const QString& p : name.split(QLatin1Char('/'))) {
        // Empty and "." parts are dropped, so "./x//y/" becomes "x/y"; a name made only of them
        // ends as empty.
        if (p.isEmpty() || p == QLatin1String("."))
            continue;
        if (p == QLatin1String(".."))
            return refuse("\"..\" in the name");
        for (QChar c : p)
            if (c.unicode() < 0x20)
                return refuse("control character in the name");
        parts << p;
    }
    if (parts.isEmpty())
        return refuse("empty name");
    return parts.join(QLatin1Char('/'));
}

namespace {

struct ZipCloser {
    // zip_discard closes the archive without writing anything back, which fits an archive opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};

// What one member may still take, and what it took.
struct MemberBudget {
    qint64 MemberLeft = 0;
    qint64 TotalLeft = 0;
    const std::atomic<bool>* Cancel = nullptr;
    qint64 Written = 0;
    bool OverTotal = false;
    bool Cancelled = false;
};

// Writes one member to target through "<target>.part" and a rename.
bool WriteMember(zip_t* z, zip_uint64_t index, const QString& target, QString& reason, MemberBudget& budget)
{
    zip_file_t* zf = zip_fopen_index(z, index, 0);
    if (!zf) {
        reason = QString::fromUtf8(zip_strerror(z));
        return false;
    }
    const QString partName = target + QStringLiteral(".part");
    QFile part(partName);
    // A write that fails says why, as the system puts it.
    const auto cannotWrite = [&] { return QStringLiteral("cannot write ") + partName + QStringLiteral(": ") + part.errorString(); };
    bool ok = part.open(QIODevice::WriteOnly | QIODevice::Truncate);
    if (!ok)
        reason = cannotWrite();
    // A 64 KiB block: cancellation and both limits are checked once per block read.
    char buf[65536];
    while (ok) {
        const zip_int64_t n = zip_fread(zf, buf, sizeof buf);
        if (n < 0) {
            reason = QString::fromUtf8(zip_file_strerror(zf));
            ok = false;
        } else if (n == 0) {
            break;
        } else if (budget.Cancel && budget.Cancel->load()) {
            budget.Cancelled = true;
            reason = QStringLiteral("cancelled");
            ok = false;
        } else if (budget.Written + n > budget.MemberLeft) {
            // The declared size may lie: what comes out counts.
            reason = QStringLiteral("too large");
            ok = false;
        } else if (budget.Written + n > budget.TotalLeft) {
            budget.OverTotal = true;
            reason = QStringLiteral("the archive is too large when unpacked");
            ok = false;
        } else if (part.write(buf, n) != n) {
            reason = cannotWrite();
            ok = false;
        } else {
            budget.Written += n;
        }
    }
    zip_fclose(zf);
    if (!ok) {
        // The partial ".part" file is removed, leaving any old file at target as it was.
        part.close();
        QFile::remove(partName);
        return false;
    }
    // The member takes the old file's name once it is whole on the disk.
    const ReplaceOutcome r = ReplaceWithWritten(part, target);
    // A failure at the Write stage concerns the part file itself, so it is reported under that
    // name; any other failure concerns the swap onto target.
    if (r.Stage == ReplaceStage::Write)
        reason = QStringLiteral("cannot write ") + partName + QStringLiteral(": ") + r.Reason;
    else if (!r.Ok())
        reason = QStringLiteral("cannot replace ") + target + QStringLiteral(": ") + r.Reason;
    return r.Ok();
}

bool Taken(const QString& rel, const QStringList& only)
{
    // With no Only list every member is taken; otherwise a member must equal one entry, letter
    // case aside.
    if (only.isEmpty())
        return true;
    for (const QString& o : only)
        if (rel.compare(o, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

}  // namespace

QString TooLargeText(const QString& archive, qint64 maxTotalBytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    // Integer MB, rounded down: 4294967296 gives "4096 MB", 1572864 gives "1 MB", and 500000 gives
    // "500000 bytes".
    const QString limit = maxTotalBytes >= kMiB ? QString::number(maxTotalBytes / kMiB) + QStringLiteral(" MB")
                                                : QString::number(maxTotalBytes) + QStringLiteral(" bytes");
    return QStringLiteral("archive too large when unpacked: ") + archive + QStringLiteral(" (more than ") + limit +
           QLatin1Char(')');
}

QString NoRoomText(const QString& archive, qint64 declaredBytes, qint64 roomBytes)
{
    constexpr qint64 kMiB = 1024 * 1024;
    const auto size = [](qint64 bytes) {
        return bytes >= kMiB ? QString::number(bytes / kMiB) + QStringLiteral(" MB")
                             : QString::number(bytes) + QStringLiteral(" bytes");
    };
    return QStringLiteral("not enough room on the disk for ") + archive + QStringLiteral(": ") + size(declaredBytes) +
           QStringLiteral(" unpacked, ") + size(std::max<qint64>(roomBytes, 0)) + QStringLiteral(" free");
}

ZipExpandResult ZipExpand(const QString& archive, const QString& folder, const ZipExpandOptions& options)
{
    const qint64 maxMemberBytes = options.MaxMemberBytes;
    ZipExpandResult r;
    // Not a file: the result keeps Exists false and no error text.
    if (!QFileInfo(archive).isFile())
        return r;
    r.Exists = true;
    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> z(zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &err));
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, err);
        // zip_open reports only an error code; it is turned into libzip's text here.
        r.Error = QString::fromUtf8(zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return r;
    }
    r.Readable = true;
    QString base = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // The trailing "/" keeps a sibling such as "/data/maps2/x" from passing the startsWith check
    // for "/data/maps".
    const QString root = base + QLatin1Char('/');

    const zip_int64_t count = zip_get_num_entries(z.get(), 0);
    // The sizes the archive declares, of the members that would be taken
    // (each within its own limit): over the total, nothing is written.
    {
        qint64 declared = 0;
        for (zip_int64_t i = 0; i < count; ++i) {
            const zip_uint64_t idx = static_cast<zip_uint64_t>(i);
            const char* rawName = zip_get_name(z.get(), idx, ZIP_FL_ENC_RAW);
            const QString rel = SafeMemberName(rawName ? QByteArray(rawName) : QByteArray(), nullptr);
            zip_stat_t st;
            zip_stat_init(&st);
            // Members that will be refused anyway (bad name, not in Only, size unknown or over the
            // member limit) do not count toward the declared total.
            if (rel.isEmpty() || !Taken(rel, options.Only) || zip_stat_index(z.get(), idx, 0, &st) != 0 ||
                !(st.valid & ZIP_STAT_SIZE) || st.size > static_cast<zip_uint64_t>(maxMemberBytes))
                continue;
            declared += static_cast<qint64>(st.size);
            // Exceeding the total here ends the extraction before any file is written.
            if (declared > options.MaxTotalBytes) {
                r.TooLarge = true;
                r.Error = TooLargeText(archive, options.MaxTotalBytes);
                return r;
            }
        }
        // Nor when they would fill the disk: what does not fit is refused
        // before the first byte, not once the disk is full.
        const qint64 room = options.RoomBytes >= 0 ? options.RoomBytes : QStorageInfo(base).bytesAvailable();
        // A negative room, for example when the system gives no figure, skips this check.
        if (room >= 0 && declared > room) {
            r.TooLarge = true;
            r.Error = NoRoomText(archive, declared, room);
            return r;
        }
    }
    // Bytes written by finished members; what is left of the total for the next member is
    // MaxTotalBytes minus this.
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        if (options.Cancel && options.Cancel->load()) {
            r.Cancelled = true;
            break;
        }
        const zip_uint64_t idx = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(z.get(), idx, ZIP_FL_ENC_RAW);
        const QByteArray raw = rawName ? QByteArray(rawName) : QByteArray();
        const QString shown = QString::fromUtf8(raw);
        auto refuse = [&](const QString& why) { r.Refused << shown + QStringLiteral(": ") + why; };

        QString why;
        const QString rel = SafeMemberName(raw, &why);
        if (rel.isEmpty()) {
            // With an Only list, unsafe names are passed over without a word, like any other
            // member not on the list.
            if (options.Only.isEmpty())
                refuse(why);
            continue;
        }
        if (!Taken(rel, options.Only))
            continue;
        zip_uint8_t opsys = 0;
        zip_uint32_t attr = 0;
        zip_file_get_external_attributes(z.get(), idx, 0, &opsys, &attr);
        // Folder entries are recognized by the raw name's trailing separator, which SafeMemberName
        // strips from rel.
        const bool isFolder = raw.endsWith('/') || raw.endsWith('\\');
        if (opsys == ZIP_OPSYS_UNIX) {
            // For archives made on Unix, the upper 16 bits of the external attributes carry the
            // file mode. A type of 0 (none recorded) is let through, and other systems' entries
            // skip this check.
            const mode_t mode = static_cast<mode_t>(attr >> 16);
            const mode_t type = mode & S_IFMT;
            if (type == S_IFLNK) {
                refuse(QStringLiteral("link"));
                continue;
            }
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                refuse(QStringLiteral("not a plain file"));
                continue;
            }
        }
        // Example: root "/data/maps/" and rel "a/b.txt" give "/data/maps/a/b.txt". Cleaning the
        // joined path and re-checking the prefix confirms that the target stays below root.
        const QString target = QDir::cleanPath(root + rel);
        if (!target.startsWith(root)) {
            refuse(QStringLiteral("outside the folder"));
            continue;
        }
        if (isFolder) {
            if (!QDir().mkpath(target))
                refuse(QStringLiteral("cannot make the folder"));
            continue;
        }
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), idx, 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > static_cast<zip_uint64_t>(maxMemberBytes)) {
            refuse(QStringLiteral("too large"));
            continue;
        }
        const QString parent = QFileInfo(target).path();
        if (!QDir().mkpath(parent)) {
            refuse(QStringLiteral("cannot make the folder ") + parent);
            continue;
        }
        // A folder or link already at the target name is refused, so the final rename never lands
        // on one.
        if (QFileInfo(target).isDir() || QFileInfo(target).isSymLink()) {
            refuse(QStringLiteral("a folder or link of that name is there"));
            continue;
        }
        MemberBudget budget;
        budget.MemberLeft = maxMemberBytes;
        // Example: limit 4096, 4000 already written, so this member may add at most 96 bytes
        // before the archive is stopped.
        budget.TotalLeft = options.MaxTotalBytes - total;
        budget.Cancel = options.Cancel;
        // WriteMember puts its own reason into why, replacing anything left from SafeMemberName.
        if (!WriteMember(z.get(), idx, target, why, budget)) {
            if (budget.Cancelled) {
                r.Cancelled = true;
                break;
            }
            if (budget.OverTotal) {
                r.TooLarge = true;
                r.Error = TooLargeText(archive, options.MaxTotalBytes);
                break;
            }
            refuse(why);
            continue;
        }
        // Only finished members count. A failed member's partial bytes were removed and do not use
        // up the total.
        total += budget.Written;
        ++r.Files;
        r.Written << rel;
    }
    return r;
}

ArchiveUnpack::~ArchiveUnpack()
{
    // The flag makes a running extraction stop at its next block, so the join that follows does
    // not wait for the whole archive.
    cancel_ = true;
    Join();
}

void ArchiveUnpack::Join()
{
    if (worker_.joinable())
        worker_.join();
}

bool ArchiveUnpack::Start(const QString& archive, const QString& folder, ZipExpandOptions options, Done done)
{
    if (running_)
        return false;
    // The previous worker has posted its result and is ending. Joining it first matters because
    // assigning to a still-joinable std::thread ends the program.
    Join();
    running_ = true;
    cancel_ = false;
    // The worker reads this object's flag, so Cancel and the destructor both reach it.
    options.Cancel = &cancel_;
    worker_ = std::thread([this, archive, folder, options, done = std::move(done)]() mutable {
        ZipExpandResult result = ZipExpand(archive, folder, options);
        // Back to the owner's thread; dropped if the owner is gone by then
        // (its destructor waits for this thread, so it cannot go earlier).
        QMetaObject::invokeMethod(
            this,
            [this, result = std::move(result), done = std::move(done)] {
                // The worker has already posted this call, so the join waits at most for its
                // thread to return.
                Join();
                // Cleared before done runs, so done may start the next extraction.
                running_ = false;
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

}  // namespace korvantis::links
