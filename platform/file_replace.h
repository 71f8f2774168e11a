#pragma once
// Files the program writes whole (the settings file, saved views, the
// aircraft lists, the statistics) replace the old file in one rename, and
// only with a new file that is complete and on the disk: every write is
// checked, the file is synced and closed without an error, and only then
// does it take the old one's name.  A full disk, a size limit or a failing
// device leaves the old file as it was and answers the system's reason.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/layer.h"

class QFileDevice;

namespace korvantis::platform {

// Where a replacement stopped.
enum class ReplaceStage {
    Done,      // the new file is in place
    Create,    // the temporary file could not be made
    Write,     // writing, syncing or closing the temporary file failed
    Rename,    // the temporary file could not take the file's name
};

struct ReplaceOutcome {
    ReplaceStage Stage = ReplaceStage::Done;
    QString Reason;   // the system's reason ("No space left on device"), empty when done
    bool Ok() const { return Stage == ReplaceStage::Done; }
};

// Writes data as the whole new content of path.  The new content goes to
// temp first (a fresh name beside path when temp is empty), which is
// removed again when anything fails.  A file that exists keeps its
// permissions; one that is not writable is left alone; a link is followed
// and the file it names replaced.
ReplaceOutcome ReplaceFile(const QString& path, const QByteArray& data, const QString& temp = QString());

// The end of a file written piece by piece (a download, an unpacked
// member): part is open for writing and holds the whole new content; it is
// flushed, synced and closed, and renamed over target only when all of that
// succeeded.  On failure part is closed and removed.
ReplaceOutcome ReplaceWithWritten(QFileDevice& part, const QString& target);

// One file of a set and its whole new content.
struct FileContent {
    QString Path;
    QByteArray Data;
};

// Replaces a set of files that belong together (a saved view and its
// pictures): every new content is written whole to a fresh name beside its
// file and synced first, and only when all of them are complete do they take
// their files' names, in the order given.  Anything that fails before the
// renames leaves every file of the set as it was; a name held by a folder or
// by a read-only file fails at once, before anything is written.  failed,
// when given, receives the index of the file that failed (-1 when done).
ReplaceOutcome ReplaceFileSet(const std::vector<FileContent>& files, int* failed = nullptr);

}  // namespace korvantis::platform
