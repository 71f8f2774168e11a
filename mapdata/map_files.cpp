#include "mapdata/map_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "platform/path_no_case.h"
#include "platform/programdir.h"

namespace korvantis::mapdata {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

void Trim(const char*& p, const char*& end)
{
    while (p < end && IsBlank(*p)) ++p;
    while (end > p && (IsBlank(end[-1]) || end[-1] == '\r' || end[-1] == '\n')) --end;
}

} // namespace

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
    // Every spelling of the folder counts, so that the user's own "SSB1/"
    // is read even when an empty "ssb1/" stands beside it.
    QStringList names;
    for (const QString& real : AllPathsNoCase(f)) {
        if (!QFileInfo(real).isDir()) continue;
        // Name filters match without regard to case unless told otherwise.
        const QStringList here = QDir(real).entryList(QStringList{pattern}, QDir::Files | QDir::Hidden | QDir::System,
                                                      QDir::Name | QDir::IgnoreCase);
        for (const QString& n : here) {
            bool known = false;
            for (const QString& m : names) known = known || m.compare(n, Qt::CaseInsensitive) == 0;
            if (!known) names << n;
        }
    }
    std::sort(names.begin(), names.end(),
              [](const QString& x, const QString& y) { return x.compare(y, Qt::CaseInsensitive) < 0; });
    return names;
}

bool ReadMapFile(const QString& path, const QString& shownName, MapDataHost& host, QByteArray& out)
{
    out.clear();
    QFile file(path);
    const QFileInfo info(path);
    const bool present = info.isFile();
    if (present && info.size() > kMapFileLimit) {
        // Reading it whole would exhaust the memory: the file is named with
        // its size, and the start-up goes on without it.
        const QString size = QString::number(info.size());
        host.Warn(QStringLiteral("Datei ") + shownName + QStringLiteral(" ist zu gross (") + size +
                  QStringLiteral(" Bytes)"));
        host.Info.AddInfoLine(QStringLiteral("###load error: ") + shownName + QStringLiteral(" too large: ") + size +
                         QStringLiteral(" bytes"));
        return false;
    }
    bool read = present && file.open(QIODevice::ReadOnly);
    if (read) {
        // Bounded as well: a file that grows while it is read stops just
        // past the limit and is refused below.  Read in pieces, so a small
        // file costs no buffer of the limit's size.
        out.reserve(std::min(info.size(), kMapFileLimit) + 1);
        constexpr qint64 kPiece = 1 << 20;
        for (;;) {
            const qint64 want = std::min(kPiece, kMapFileLimit + 1 - out.size());
            if (want <= 0) break;
            const QByteArray piece = file.read(want);
            if (piece.isEmpty()) break;
            out += piece;
        }
        read = file.error() == QFileDevice::NoError && out.size() <= kMapFileLimit;
    }
    if (!read) {
        // The data files are optional: a missing one is only noted in the
        // info list; one that is there but cannot be read gets the box too.
        if (present) host.Warn(QStringLiteral("Datei ") + shownName + QStringLiteral(" nicht auffindbar"));
        host.Info.AddInfoLine(QStringLiteral("###load error: ") + shownName);
        out.clear();
        return false;
    }
    return true;
}

void ReportNotLoaded(MapDataHost& host, long long count, const char* what, const QString& file)
{
    if (count <= 0) return;
    host.Info.AddInfoLine(QStringLiteral("###table full: ") + QString::number(count) + QLatin1Char(' ') +
                     QLatin1String(what) + QStringLiteral(" of ") + file + QStringLiteral(" not loaded"));
}

void ReportBadLines(MapDataHost& host, long long count, const QString& file)
{
    if (count <= 0) return;
    host.Info.AddInfoLine(QStringLiteral("###") + QString::number(count) + QStringLiteral(" unreadable lines in ") + file);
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

}  // namespace korvantis::mapdata
