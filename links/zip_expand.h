#pragma once
// Extraction of ZIP archives that come from outside (map archives, the
// aircraft database).  Every member lands below the target folder or not at
// all: names are taken with "/" and "\" alike, and a member that names an
// absolute path or a drive, has a ".." component, is a link or a device, or
// is larger than the limit, is refused and listed.  Parent folders are made
// as needed; a file of the same name is replaced (through a temporary name
// and one rename, so a failed member leaves the old file).  Only the files
// written are counted.
#include <QString>
#include <QStringList>

struct ZipExpandResult {
    bool Exists = false;    // the archive file was there
    bool Readable = false;  // it could be opened as a ZIP archive
    QString Error;          // why it could not be read
    int Files = 0;          // files written
    QStringList Written;    // their names relative to the folder
    QStringList Refused;    // "<member>: <reason>" for each member not written
};

// folder: the target folder, with or without a trailing "/".
ZipExpandResult ZipExpand(const QString& archive, const QString& folder,
                          qint64 maxMemberBytes = qint64(2) * 1024 * 1024 * 1024);

// The checked relative name of a member ("a\b" -> "a/b"), or empty with
// reason set when it must not be written.
QString SafeMemberName(const QByteArray& name, QString* reason);
