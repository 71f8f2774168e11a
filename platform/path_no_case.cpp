#include "platform/path_no_case.h"

#include <QDir>
#include <QFileInfo>

namespace korvantis::platform {

namespace {

QString NoCaseJoin(const QString& base, const QString& part)
{
    if (base.isEmpty()) return part;
    if (base.endsWith(QLatin1Char('/'))) return base + part;
    return base + QLatin1Char('/') + part;
}

// The entries of folder base whose name equals part without regard to
// case: the exact spelling first.
QStringList NoCaseEntries(const QString& base, const QString& part)
{
    QStringList out;
    if (QFileInfo::exists(NoCaseJoin(base, part))) out << part;
    const QDir dir(base.isEmpty() ? QStringLiteral(".") : base);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& e : entries)
        if (e != part && e.compare(part, Qt::CaseInsensitive) == 0) out << e;
    return out;
}

// Splits a cleaned path into its root ("/" or empty) and its parts.
QStringList NoCaseParts(const QString& path, QString& root)
{
    const QString p = QDir::cleanPath(path);
    root = p.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    QStringList parts = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts;
}

void NoCaseCollect(const QString& base, const QStringList& parts, int i, QStringList& out)
{
    if (i == parts.size()) {
        out << base;
        return;
    }
    const QString& part = parts[i];
    if (part == QLatin1String(".") || part == QLatin1String("..")) {
        const QString next = NoCaseJoin(base, part);
        if (QFileInfo::exists(next)) NoCaseCollect(next, parts, i + 1, out);
        return;
    }
    // Only folders lead further down.
    if (!base.isEmpty() && !QFileInfo(base).isDir()) return;
    for (const QString& e : NoCaseEntries(base, part)) NoCaseCollect(NoCaseJoin(base, e), parts, i + 1, out);
}

} // namespace

QStringList AllPathsNoCase(const QString& path)
{
    if (path.isEmpty()) return {};
    QString root;
    const QStringList parts = NoCaseParts(path, root);
    QStringList out;
    NoCaseCollect(root, parts, 0, out);
    return out;
}

QString FindPathNoCase(const QString& path)
{
    if (path.isEmpty()) return QString();
    if (QFileInfo::exists(path)) return path;
    const QStringList all = AllPathsNoCase(path);
    return all.isEmpty() ? QString() : all.first();
}

QString ResolvePathNoCase(const QString& path)
{
    if (path.isEmpty()) return path;
    QString root;
    const QStringList parts = NoCaseParts(path, root);
    QString base = root;
    int i = 0;
    for (; i < parts.size(); ++i) {
        QString found;
        for (const QString& e : NoCaseEntries(base, parts[i]))
            if (QFileInfo(NoCaseJoin(base, e)).isDir()) {
                found = e;
                break;
            }
        if (found.isEmpty()) break;
        base = NoCaseJoin(base, found);
    }
    for (; i < parts.size(); ++i) base = NoCaseJoin(base, parts[i]);
    if (path.endsWith(QLatin1Char('/')) && !base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    return base;
}

}  // namespace korvantis::platform
