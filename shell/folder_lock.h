#pragma once
// One running program per program folder.  Two programs on one folder would
// each write the settings file, the views and the lists at their end, and
// the last to close would overwrite what the other kept.  The lock is a
// file in the folder held for the run; the lock of a program that ended
// without removing it (a crash, a kill) is taken over.
#include <QLockFile>
#include <QString>
#include <memory>

#include "shell/layer.h"

namespace korvantis::shell {

class FolderLock {
public:
    // Tries to take the lock of folder (with its trailing "/").
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Another running program holds the folder.  A lock that could not be
    // made for other reasons (a folder that is read-only or missing) does
    // not refuse the start: the program then runs unlocked.
    bool HeldByAnother() const { return heldByAnother_; }
    // The text to show when the start is refused.
    QString RefusalText() const;

    static QString FileName(const QString& folder);

private:
    // Removes the lock file when no running program holds it; false when
    // one does or it could not be removed.
    bool RemoveStaleLock() const;
    // Whether the unlocked lock file open as fd was made moments ago by a
    // program that still runs (between making it and locking it).
    bool JustMadeByALiveProgram(int fd) const;
    static constexpr int kJustMadeSeconds = 10;

    QString folder_;
    std::unique_ptr<QLockFile> lock_;
    bool heldByAnother_ = false;
};

}  // namespace korvantis::shell
