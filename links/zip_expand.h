#pragma once
// Extraction of ZIP archives that come from outside (map archives, the
// aircraft database).  Every member lands below the target folder or not at
// all: names are taken with "/" and "\" alike, and a member that names an
// absolute path or a drive, has a ".." component, is a link or a device, or
// is larger than the limit, is refused and listed.  The whole archive is
// capped too: one whose members add up to more than the total limit (as
// declared, or as they turn out while written) is refused, and nothing more
// is written from it; so is one whose declared sizes do not fit the room
// on the disk, before anything is written.  Parent folders are made as needed; a file of the
// same name is replaced (through a temporary name and one rename, so a
// failed member leaves the old file).  Only the files written are counted.
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "links/layer.h"

namespace korvantis::links {

struct ZipExpandResult {
    bool Exists = false;    // the archive file was there
    bool Readable = false;  // it could be opened as a ZIP archive
    QString Error;          // why it could not be read
    int Files = 0;          // files written
    QStringList Written;    // their names relative to the folder
    QStringList Refused;    // "<member>: <reason>" for each member not written
    // Refused for its size: the archive's unpacked size is over the total
    // limit, or the sizes it declares do not fit the room on the disk.
    bool TooLarge = false;
    bool Cancelled = false; // stopped by the cancel flag
};

struct ZipExpandOptions {
    qint64 MaxMemberBytes = qint64(2) * 1024 * 1024 * 1024;
    qint64 MaxTotalBytes = qint64(4) * 1024 * 1024 * 1024;
    // Only the members of these names (relative, letter case aside) are
    // written; the others are passed over without a word.  Empty: all.
    QStringList Only;
    // Checked between blocks; set, it ends the extraction.
    const std::atomic<bool>* Cancel = nullptr;
    // The room on the target folder's disk in bytes; below zero the
    // system's figure at the start of the extraction.
    qint64 RoomBytes = -1;
};

// "archive too large when unpacked: <archive> (more than <n> MB)" (or
// "<n> bytes" below one MB).
QString TooLargeText(const QString& archive, qint64 maxTotalBytes);
// "not enough room on the disk for <archive>: <n> MB unpacked, <m> MB free"
// (sizes below one MB in bytes).
QString NoRoomText(const QString& archive, qint64 declaredBytes, qint64 roomBytes);

// folder: the target folder, with or without a trailing "/".
ZipExpandResult ZipExpand(const QString& archive, const QString& folder, const ZipExpandOptions& options = {});

// Runs ZipExpand on a thread of its own, so the main loop goes on reading
// and drawing meanwhile; done is called on the thread that owns this
// object, from its event loop.  One extraction at a time.  Destroying the
// object stops an extraction under way (at its next block) and waits for
// it; done is not called then.
class ArchiveUnpack : public QObject {
public:
    using Done = std::function<void(const ZipExpandResult&)>;
    explicit ArchiveUnpack(QObject* parent = nullptr) : QObject(parent) {}
    ~ArchiveUnpack() override;

    // False, with nothing started, while one runs.
    bool Start(const QString& archive, const QString& folder, ZipExpandOptions options, Done done);
    bool Running() const { return running_; }
    // Ends the extraction under way at its next block; done is still called.
    void Cancel() { cancel_ = true; }

private:
    void Join();

    std::thread worker_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
};

// The checked relative name of a member ("a\b" -> "a/b"), or empty with
// reason set when it must not be written.
QString SafeMemberName(const QByteArray& name, QString* reason);

}  // namespace korvantis::links
