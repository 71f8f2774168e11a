#include "shell/folder_lock.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korvantis::shell {

FolderLock::FolderLock(const QString& folder) : folder_(folder), lock_(std::make_unique<QLockFile>(FileName(folder)))
{
    // The lock lasts as long as the run, however long: only a holder that
    // is no longer running makes it stale.
    lock_->setStaleLockTime(0);
    // A first start in a new folder holds it too.
    QDir().mkpath(folder);
    if (lock_->tryLock(0))
        return;
    // A lock left by a program that is gone is taken over even when the disk
    // has no room for the marker Qt writes before it removes one.
    if (lock_->error() == QLockFile::LockFailedError && RemoveStaleLock() && lock_->tryLock(0))
        return;
    // Another program holds it; a lock that could not be written (a full
    // disk) lets the program run unlocked, since no live holder was seen.
    heldByAnother_ = lock_->error() == QLockFile::LockFailedError;
}

bool FolderLock::JustMadeByALiveProgram(int fd) const
{
    struct stat st = {};
    if (::fstat(fd, &st) != 0 || ::time(nullptr) - st.st_mtime > kJustMadeSeconds)
        return false;
    qint64 pid = 0;
    QString host, app;
    if (!lock_->getLockInfo(&pid, &host, &app))
        return true;   // still being written
    return pid > 0 && pid != ::getpid() && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

bool FolderLock::RemoveStaleLock() const
{
    const QString name = FileName(folder_);
    const QByteArray path = QFile::encodeName(name);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;   // gone meanwhile: try again
    // A running holder keeps its lock file locked for its whole run; a file
    // nobody holds is what a program that died left behind, unless a start
    // has just made it and not locked it yet: its process is alive and the
    // file new.
    bool stale = ::flock(fd, LOCK_EX | LOCK_NB) == 0 && !JustMadeByALiveProgram(fd);
    // Only the file looked at is removed, not one another start made in
    // its place meanwhile.
    struct stat opened = {}, named = {};
    if (stale && ::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino)
        stale = ::unlink(path.constData()) == 0;
    else
        stale = false;
    ::close(fd);
    return stale;
}

FolderLock::~FolderLock() = default;

QString FolderLock::FileName(const QString& folder)
{
    return folder + QStringLiteral("korvantis.lock");
}

QString FolderLock::RefusalText() const
{
    return QStringLiteral("Korvantis is already running in the folder ") + QDir::toNativeSeparators(folder_) +
           QStringLiteral(
               "\n\nOnly one program may use a folder at a time: the one closed last would overwrite the settings "
               "of the other. Close the running program first, or start this one in another folder.");
}

}  // namespace korvantis::shell
