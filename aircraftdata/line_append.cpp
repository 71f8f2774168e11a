#include "aircraftdata/line_append.h"

#include <QFile>

namespace {
LineWriter& Writer()
{
    static LineWriter w;
    return w;
}
} // namespace

void SetLineWriter(LineWriter writer)
{
    Writer() = std::move(writer);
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
    // Unbuffered: the write reaches the system at once, so its failure is
    // seen here and not at a later flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return fail(f.errorString());
    const qint64 before = f.size();
    const QByteArray bytes = before == 0 ? header + lines : lines;
    if (bytes.isEmpty())
        return true;
    const qint64 n = Writer() ? Writer()(f, bytes) : f.write(bytes);
    if (n == bytes.size())
        return true;
    const QString why = f.errorString().isEmpty() ? QStringLiteral("incomplete write") : f.errorString();
    // Back to the file as it was: a new file goes, an old one loses the part
    // of the line that got through.
    if (!existed) {
        f.close();
        f.remove();
    } else if (f.size() != before) {
        f.resize(before);
    }
    return fail(why);
}
