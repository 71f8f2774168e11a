#include "shell/folder_lock.h"

#include <QDir>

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
    heldByAnother_ = lock_->error() == QLockFile::LockFailedError;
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
