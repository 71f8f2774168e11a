#include "mapdata/map_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <charconv>
#include <cmath>

#include "platform/programdir.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void Trim(const char*& p, const char*& end)
{
    while (p < end && IsBlank(*p)) ++p;
    while (end > p && (IsBlank(end[-1]) || end[-1] == '\r' || end[-1] == '\n')) --end;
}

} // namespace

QString FindPathNoCase(const QString& path)
{
    if (path.isEmpty()) return QString();
    if (QFileInfo::exists(path)) return path;
    // Walk down from the longest part that exists as given.
    QString p = QDir::cleanPath(path);
    QStringList parts = p.split(QLatin1Char('/'));
    QString base;
    int i = 0;
    if (p.startsWith(QLatin1Char('/'))) {
        base = QStringLiteral("/");
        i = 1;
    } else {
        base = QStringLiteral(".");
    }
    // Skip leading parts that exist as written.
    while (i < parts.size()) {
        const QString next = base == QLatin1String(".") ? parts[i]
                             : base.endsWith(QLatin1Char('/')) ? base + parts[i]
                                                                : base + QLatin1Char('/') + parts[i];
        if (!QFileInfo::exists(next)) break;
        base = next;
        ++i;
    }
    for (; i < parts.size(); ++i) {
        const QDir dir(base);
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name);
        QString found;
        for (const QString& e : entries) {
            if (e.compare(parts[i], Qt::CaseInsensitive) == 0) {
                found = e;
                break;
            }
        }
        if (found.isEmpty()) return QString();
        base = base == QLatin1String(".") ? found
               : base.endsWith(QLatin1Char('/')) ? base + found
                                                  : base + QLatin1Char('/') + found;
    }
    return base;
}

QString LocateMapFile(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(n)) {
        const QString found = FindPathNoCase(n);
        return found.isEmpty() ? n : found;
    }
    const QString inProgram = FindPathNoCase(ProgramDir() + n);
    if (!inProgram.isEmpty()) return inProgram;
    const QString inCurrent = FindPathNoCase(n);
    if (!inCurrent.isEmpty()) return inCurrent;
    return ProgramDir() + n;
}

QStringList MatchingFiles(const QString& folder, const QString& pattern)
{
    QString f = folder;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString real = FindPathNoCase(f);
    if (real.isEmpty()) return {};
    QDir dir(real);
    // Name filters match without regard to case unless told otherwise.
    QStringList names =
        dir.entryList(QStringList{pattern}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    return names;
}

bool ReadMapFile(const QString& path, const QString& shownName, MapDataHost& host, QByteArray& out)
{
    QFile file(path);
    const bool present = QFileInfo(path).isFile();
    bool read = present && file.open(QIODevice::ReadOnly);
    if (read) {
        out = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }
    if (!read) {
        // The data files are optional: a missing one is only noted in the
        // info list; one that is there but cannot be read gets the box too.
        if (present) host.Warn(QStringLiteral("Datei ") + shownName + QStringLiteral(" nicht auffindbar"));
        host.AddInfoLine(QStringLiteral("###load error: ") + shownName);
        out.clear();
        return false;
    }
    return true;
}

void ReportNotLoaded(MapDataHost& host, long long count, const char* what, const QString& file)
{
    if (count <= 0) return;
    host.AddInfoLine(QStringLiteral("###table full: ") + QString::number(count) + QLatin1Char(' ') +
                     QLatin1String(what) + QStringLiteral(" of ") + file + QStringLiteral(" not loaded"));
}

void ReportBadLines(MapDataHost& host, long long count, const QString& file)
{
    if (count <= 0) return;
    host.AddInfoLine(QStringLiteral("###") + QString::number(count) + QStringLiteral(" unreadable lines in ") + file);
}

bool ParseDecimal(const char* p, const char* end, double& out)
{
    Trim(p, end);
    if (p >= end) return false;
    if (*p == '+') {
        ++p;
        if (p < end && (*p == '-' || *p == '+')) return false;
    }
    if (p >= end) return false;
    // Only digits, one sign, "." and an exponent: no "inf", "nan" or hex.
    for (const char* q = p; q < end; ++q) {
        const char c = *q;
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return false;
    }
    double v = 0;
    const auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc() || r.ptr != end || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool ParseInteger(const char* p, const char* end, long long& out)
{
    Trim(p, end);
    if (p < end && *p == '+') ++p;
    if (p >= end || *p == '+') return false;
    long long v = 0;
    const auto r = std::from_chars(p, end, v, 10);
    if (r.ec != std::errc() || r.ptr != end) return false;
    out = v;
    return true;
}

namespace {
template <class T, class Parse>
bool NextToken(const char*& p, const char* end, T& out, Parse parse)
{
    while (p < end && IsBlank(*p)) ++p;
    const char* start = p;
    const char* q = p;
    while (q < end && !IsBlank(*q) && *q != '\r' && *q != '\n') ++q;
    if (q == start || !parse(start, q, out)) return false;
    p = q;
    return true;
}
} // namespace

bool NextDecimal(const char*& p, const char* end, double& out) { return NextToken(p, end, out, ParseDecimal); }
bool NextInteger(const char*& p, const char* end, long long& out) { return NextToken(p, end, out, ParseInteger); }
