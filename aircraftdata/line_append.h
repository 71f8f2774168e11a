#pragma once
// Appending whole lines to the program's small text files (the day reports,
// the watch log).  A write either lands completely or not at all: when the
// disk fills or the file cannot be written halfway through, the file is cut
// back to the length it had, so no earlier line is lost and no half line
// stays behind.  A file that ends in the middle of a line gets its line end
// first, so the new line starts a line of its own.
#include <QByteArray>
#include <QString>
#include <functional>

#include "aircraftdata/layer.h"

class QFile;

namespace korvantis::aircraftdata {

// Appends lines to the file at path, creating it when missing; a file that
// is new or empty gets header in front.  Answers false with error set (the
// file's name and the system's reason) when nothing could be written.
bool AppendLines(const QString& path, const QByteArray& header, const QByteArray& lines, QString* error = nullptr);

// Writes bytes (whole lines) to the end of a file opened unbuffered for
// writing: all of them, or none, the file cut back to its length before.
// Answers false with why set to the system's reason.
bool WriteWholeLines(QFile& file, const QByteArray& bytes, QString* why);

// The writer AppendLines and WriteWholeLines use uses: answers the bytes written, -1 on a failure.
// Tests put one in that fails part of the way through; nullptr puts the
// plain write back.
using LineWriter = std::function<qint64(QFile& file, const QByteArray& bytes)>;
void SetLineWriter(LineWriter writer);

}  // namespace korvantis::aircraftdata
