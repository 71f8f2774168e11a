#include "platform/file_replace.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvantis::platform {

namespace {

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ReplaceOutcome Failed(ReplaceStage stage, int error)
{
    return {stage, SystemReason(error)};
}

// Writes all n bytes; a short write is continued, an error ends it.
bool WriteAll(int fd, const char* p, qint64 n, int& error)
{
    while (n > 0) {
        const ssize_t w = ::write(fd, p, static_cast<size_t>(std::min<qint64>(n, qint64(1) << 30)));
        if (w < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (w == 0) {
            error = EIO;
            return false;
        }
        p += w;
        n -= w;
    }
    return true;
}

// The folder's entry for the new name goes to the disk as well.  A folder
// that cannot be synced (some file systems refuse) leaves the file in place.
void SyncFolderOf(const QByteArray& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

// A fresh temporary name beside the target, made with exclusive creation so
// that no other writer's file is opened over.
int CreateBeside(const QByteArray& target, QByteArray& name, int& error)
{
    static std::atomic<unsigned> counter{0};
    for (int tries = 0; tries < 100; ++tries) {
        name = target + ".new-" + QByteArray::number(static_cast<qint64>(::getpid())) + '-' +
               QByteArray::number(counter.fetch_add(1));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST) {
            error = errno;
            return -1;
        }
    }
    error = EEXIST;
    return -1;
}

// A link is followed to the file it names, which is replaced, so the link
// stays a link.
QString Resolved(const QString& path)
{
    QString p = path;
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo fi(p);
        if (!fi.isSymLink())
            break;
        p = fi.symLinkTarget();
    }
    return p;
}

} // namespace

namespace {

// A new content written whole beside its file, waiting for its rename.
struct WrittenReplacement {
    QByteArray Target, Temp;
};

// A file that may be replaced: none yet, or a regular file the user has
// not made read-only.  keepMode answers whether it exists (its mode is
// then in old).
ReplaceOutcome CheckReplaceTarget(const QByteArray& target, struct stat& old, bool& keepMode)
{
    keepMode = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);
    if (keepMode && ::access(target.constData(), W_OK) != 0)
        return Failed(ReplaceStage::Create, errno);
    return {};
}

ReplaceOutcome WriteReplacement(const QString& path, const QByteArray& data, const QString& temp,
                                WrittenReplacement& out)
{
    const QByteArray target = QFile::encodeName(Resolved(path));
    struct stat old = {};
    bool keepMode = false;
    // A file the user made read-only is not written over.
    if (ReplaceOutcome checked = CheckReplaceTarget(target, old, keepMode); !checked.Ok())
        return checked;

    QByteArray name;
    int error = 0;
    int fd = -1;
    if (temp.isEmpty()) {
        fd = CreateBeside(target, name, error);
    } else {
        name = QFile::encodeName(temp);
        fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        error = errno;
    }
    if (fd < 0)
        return Failed(ReplaceStage::Create, error);
    if (keepMode)
        (void)::fchmod(fd, old.st_mode & 07777);

    bool written = WriteAll(fd, data.constData(), data.size(), error);
    if (written && ::fsync(fd) != 0) {
        error = errno;
        written = false;
    }
    // A close can report a delayed write error (network file systems).
    if (::close(fd) != 0 && written) {
        error = errno;
        written = false;
    }
    if (!written) {
        ::unlink(name.constData());
        return Failed(ReplaceStage::Write, error);
    }
    out = {target, name};
    return {};
}

ReplaceOutcome RenameReplacement(const WrittenReplacement& w)
{
    if (::rename(w.Temp.constData(), w.Target.constData()) != 0) {
        const int error = errno;
        ::unlink(w.Temp.constData());
        return Failed(ReplaceStage::Rename, error);
    }
    SyncFolderOf(w.Target);
    return {};
}

} // namespace

ReplaceOutcome ReplaceFile(const QString& path, const QByteArray& data, const QString& temp)
{
    WrittenReplacement w;
    if (ReplaceOutcome written = WriteReplacement(path, data, temp, w); !written.Ok())
        return written;
    return RenameReplacement(w);
}

ReplaceOutcome ReplaceFileSet(const std::vector<FileContent>& files, int* failed)
{
    if (failed)
        *failed = -1;
    auto fail = [&](size_t i, ReplaceOutcome outcome) {
        if (failed)
            *failed = static_cast<int>(i);
        return outcome;
    };
    // A name the set cannot take (a folder stands there, a read-only file)
    // is found before a single file is written.
    for (size_t i = 0; i < files.size(); ++i) {
        const QByteArray target = QFile::encodeName(Resolved(files[i].Path));
        struct stat old = {};
        bool exists = false;
        if (ReplaceOutcome checked = CheckReplaceTarget(target, old, exists); !checked.Ok())
            return fail(i, checked);
        if (!exists && ::stat(target.constData(), &old) == 0)
            return fail(i, Failed(ReplaceStage::Create, S_ISDIR(old.st_mode) ? EISDIR : EEXIST));
    }
    std::vector<WrittenReplacement> written;
    written.reserve(files.size());
    auto dropFrom = [&](size_t first) {
        for (size_t j = first; j < written.size(); ++j)
            ::unlink(written[j].Temp.constData());
    };
    for (size_t i = 0; i < files.size(); ++i) {
        WrittenReplacement w;
        if (ReplaceOutcome r = WriteReplacement(files[i].Path, files[i].Data, QString(), w); !r.Ok()) {
            dropFrom(0);
            return fail(i, r);
        }
        written.push_back(std::move(w));
    }
    // Every file is complete: the set takes its names.
    for (size_t i = 0; i < written.size(); ++i) {
        if (ReplaceOutcome r = RenameReplacement(written[i]); !r.Ok()) {
            dropFrom(i + 1);
            return fail(i, r);
        }
    }
    return {};
}

ReplaceOutcome ReplaceWithWritten(QFileDevice& part, const QString& target)
{
    const QString partName = part.fileName();
    auto fail = [&](ReplaceStage stage, const QString& reason) {
        if (part.isOpen())
            part.close();
        QFile::remove(partName);
        return ReplaceOutcome{stage, reason};
    };
    if (!part.isOpen())
        return fail(ReplaceStage::Write, QStringLiteral("the file is not open"));
    errno = 0;
    if (!part.flush() || part.error() != QFileDevice::NoError)
        return fail(ReplaceStage::Write, errno ? SystemReason(errno) : part.errorString());
    if (::fsync(part.handle()) != 0)
        return fail(ReplaceStage::Write, SystemReason(errno));
    part.close();
    if (part.error() != QFileDevice::NoError)
        return fail(ReplaceStage::Write, part.errorString());
    const QByteArray from = QFile::encodeName(partName), to = QFile::encodeName(target);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        QFile::remove(partName);
        return {ReplaceStage::Rename, SystemReason(error)};
    }
    SyncFolderOf(to);
    return {};
}

}  // namespace korvantis::platform
