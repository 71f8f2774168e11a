#include "aircraftdata/line_append.h"

#include <QFile>

namespace korvantis::aircraftdata {

namespace {
LineWriter& Writer()
{
    static LineWriter w;
    return w;
}

// Whether the file's last byte ends a line; an empty or unreadable file
// counts as ended.  A file cut short (by a crash or a hand edit) ends in the
// middle of a line, and a new line must not be glued onto that tail.
QByteArray MissingLineEnd(const QString& path, qint64 size)
{
    if (size <= 0)
        return QByteArray();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(size - 1))
        return QByteArray();
    char last = 0;
    if (f.read(&last, 1) != 1)
        return QByteArray();
    if (last == '\n')
        return QByteArray();
    return last == '\r' ? QByteArray("\n") : QByteArray("\r\n");
}
} // namespace

void SetLineWriter(LineWriter writer)
{
    Writer() = std::move(writer);
}

bool WriteWholeLines(QFile& f, const QByteArray& bytes, QString* why)
{
    if (bytes.isEmpty())
        return true;
    const qint64 before = f.size();
    qint64 done = 0;
    QString reason;
    // A write that stops part of the way is tried once more for the rest:
    // the system answers that one with its reason (a disk that is full,
    // a file that is too large).
    for (int tries = 0; tries < 2 && done < bytes.size(); ++tries) {
        const QByteArray rest = done == 0 ? bytes : bytes.mid(done);
        const qint64 n = Writer() ? Writer()(f, rest) : f.write(rest);
        if (n <= 0) {
            reason = f.errorString();
            break;
        }
        done += n;
    }
    if (done == bytes.size())
        return true;
    if (reason.isEmpty() || reason == QLatin1String("Unknown error"))
        reason = QStringLiteral("incomplete write");
    // Back to the length the file had: no half line stays behind.
    if (f.size() != before)
        f.resize(before);
    if (why)
        *why = reason;
    return false;
}

bool AppendLines(const QString& path, const QByteArray& header, const QByteArray& lines, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(" (") + why + QLatin1Char(')');
        return false;
    };
    QFile f(path);
    const bool existed = f.exists();
    const QByteArray lineEnd = existed ? MissingLineEnd(path, f.size()) : QByteArray();
    // Unbuffered: the write reaches the system at once, so its failure is
    // seen here and not at a later flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(f.errorString());
    const qint64 before = f.size();
    const QByteArray bytes = before == 0 ? header + lines : lineEnd + lines;
    if (bytes.isEmpty())
        return true;
    QString why;
    if (WriteWholeLines(f, bytes, &why))
        return true;
    // A new file goes again; an old one is as it was.
    if (!existed) {
        f.close();
        f.remove();
    }
    return fail(why);
}

}  // namespace korvantis::aircraftdata
