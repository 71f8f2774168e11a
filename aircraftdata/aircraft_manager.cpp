#include "aircraftdata/aircraft_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/programdir.h"
#include "platform/text_lines.h"

namespace korvantis::aircraftdata {

const char* const AircraftManagerFiles::kUnknownFile = "extra/airframesunknown.txt";
const char* const AircraftManagerFiles::kUnknownTemp = "extra/airframesunknown.tmp";
const char* const AircraftManagerFiles::kKnownFile = "extra/icao24plus1.txt";
const char* const AircraftManagerFiles::kKnownTemp = "extra/icao24plus1.tmp";

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The first six characters as hexadecimal digits, a non-digit counting 0.
int AddressOfLine(const char* b, const char* e)
{
    int v = 0;
    for (int i = 0; i < 6; ++i) {
        const int d = b + i < e ? HexDigit(b[i]) : -1;
        v = v * 16 + (d < 0 ? 0 : d);
    }
    return v;
}

// The first six characters read as one hexadecimal number; 0 when they are
// none (a non-digit among them, or no character at all).
int KeyOfLine(const char* b, const char* e)
{
    const int n = static_cast<int>(std::min<ptrdiff_t>(6, e - b));
    if (n <= 0)
        return 0;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const int d = HexDigit(b[i]);
        if (d < 0)
            return 0;
        v = v * 16 + d;
    }
    return v;
}

// A whole cell as one hexadecimal number, 0 when it is none.
int HexCell(const QString& s)
{
    if (s.isEmpty() || s.size() > 8)
        return 0;
    qint64 v = 0;
    for (QChar c : s) {
        const int d = c.unicode() < 128 ? HexDigit(static_cast<char>(c.unicode())) : -1;
        if (d < 0)
            return 0;
        v = v * 16 + d;
    }
    return v >= 1 && v <= 0xFFFFFF ? static_cast<int>(v) : 0;
}

QString CleanCell(const QByteArray& raw)
{
    QString s = QString::fromUtf8(raw);
    s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&#39;"), QLatin1String("'"));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const bool blank = c.unicode() <= 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
        if (blank) {
            if (!out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
                out += QLatin1Char(' ');
        } else {
            out += c;
        }
    }
    return out.trimmed().left(AircraftManagerFiles::kMaxCell);
}

}  // namespace

PageCells ReadHtmlCells(const QByteArray& page)
{
    PageCells cells;
    const char* p = page.constData();
    const qsizetype n = page.size();
    qsizetype pos = 0;
    bool headerSeen = false;
    bool dataSeen = false;
    auto startsAt = [&](qsizetype at, const char* s) {
        const qsizetype len = static_cast<qsizetype>(std::strlen(s));
        return at + len <= n && std::memcmp(p + at, s, len) == 0;
    };
    while (cells.Header.size() < 21 && cells.Data.size() < 21) {
        // The start of the next cell: "<th", or "<td" once a header was seen.
        char w[3] = {0, 0, 0};
        bool found = false;
        while (pos < n) {
            w[0] = w[1];
            w[1] = w[2];
            w[2] = p[pos++];
            if (w[0] == '<' && w[1] == 't' && w[2] == 'h') {
                headerSeen = true;
                found = true;
                break;
            }
            if (headerSeen && w[0] == '<' && w[1] == 't' && w[2] == 'd') {
                dataSeen = true;
                found = true;
                break;
            }
        }
        if (!found)
            break;
        while (pos < n && p[pos] != '>')
            ++pos;
        if (pos < n)
            ++pos;
        // The content up to "</th" or "</td"; other tags are dropped.  The
        // text kept is capped, the scan goes on to the cell's end.
        QByteArray text;
        while (pos < n) {
            const char c = p[pos];
            if (c != '<') {
                if (text.size() < 4 * AircraftManagerFiles::kMaxCell)
                    text += c;
                ++pos;
                continue;
            }
            if (startsAt(pos, "</th") || (headerSeen && startsAt(pos, "</td"))) {
                pos += 4;
                break;
            }
            while (pos < n && p[pos] != '>')
                ++pos;
            if (pos < n)
                ++pos;
        }
        (dataSeen ? cells.Data : cells.Header) << CleanCell(text);
    }
    return cells;
}

PageResult PageFromCells(const PageCells& cells)
{
    PageResult r;
    for (int k = 0; k < cells.Header.size(); ++k) {
        const QString& h = cells.Header[k];
        const QString d = cells.Data.value(k);
        if (h == QLatin1String("Registration"))
            r.Registration = d.left(16);
        else if (h == QLatin1String("Type"))
            r.TypeCode = d.left(16);
        else if (h == QLatin1String("Model"))
            r.TypeText = d.left(32);
        else if (h == QLatin1String("ICAO24"))
            r.Icao24 = HexCell(d);
    }
    r.Known = r.Icao24 != 0;
    return r;
}

PageResult ReadPageFile(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A saved page is small; a huge file is read no further than this.
    return PageFromCells(ReadHtmlCells(f.read(16 * 1024 * 1024)));
}

// ---- the lists ----

QString AircraftManagerFiles::Path(const char* relative) const
{
    return (ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder) + QLatin1String(relative);
}

QByteArray AircraftManagerFiles::UnknownLine(int address, const QString& country)
{
    return QByteArray::number(address & 0xFFFFFF, 16).toUpper().rightJustified(6, '0') + ':' + country.toLatin1() +
           ":::\r\n";
}

namespace {

bool StatListFile(const QString& name, std::uintmax_t* size, std::filesystem::file_time_type* time)
{
    const std::filesystem::path path(QFile::encodeName(name).toStdString());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec) || ec)
        return false;
    *size = std::filesystem::file_size(path, ec);
    if (ec)
        return false;
    *time = std::filesystem::last_write_time(path, ec);
    return !ec;
}

}  // namespace

bool AircraftManagerFiles::IndexCurrent(const QString& name) const
{
    if (!unknown_.Valid)
        return false;
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    return StatListFile(name, &size, &time) && size == unknown_.Size && time == unknown_.Time;
}

void AircraftManagerFiles::RememberFileState(const QString& name)
{
    unknown_.Valid = StatListFile(name, &unknown_.Size, &unknown_.Time);
}

bool AircraftManagerFiles::AddUnknown(int address, const QString& country, QString* error)
{
    const QString name = Path(kUnknownFile);
    QFile f(name);
    if (f.exists()) {
        if (!IndexCurrent(name)) {
            // The file's state is taken before it is read: a change while
            // reading makes the next report read it again.
            RememberFileState(name);
            unknown_.Addresses.clear();
            if (!f.open(QIODevice::ReadOnly)) {
                unknown_.Valid = false;
                if (error)
                    *error = QStringLiteral("cannot read ") + name;
                return false;
            }
            const QByteArray text = f.readAll();
            f.close();
            ForEachLine(text, [&](const char* b, const char* e) { unknown_.Addresses.insert(AddressOfLine(b, e)); });
        }
        if (unknown_.Addresses.contains(address))
            return true;
    } else {
        unknown_.Addresses.clear();
        unknown_.Valid = false;
        QDir().mkpath(QFileInfo(name).absolutePath());
    }
    const QByteArray line = UnknownLine(address, country);
    // The index stays current only when the file held what it describes
    // right before this line was added.
    const bool wasCurrent = unknown_.Valid || !f.exists();
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(line) != line.size() || !f.flush()) {
        unknown_.Valid = false;
        if (error)
            *error = QStringLiteral("cannot write ") + name;
        return false;
    }
    f.close();
    if (wasCurrent) {
        unknown_.Addresses.insert(address);
        RememberFileState(name);
    }
    return true;
}

ListText AircraftManagerFiles::LoadList(const QString& file)
{
    ListText t;
    QFile f(file);
    if (!f.exists())
        return t;
    if (!f.open(QIODevice::ReadOnly)) {
        t.Status = ListText::Corrupt;
        return t;
    }
    const QByteArray text = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        t.Status = ListText::Corrupt;
        return t;
    }
    ForEachLine(text, [&](const char* b, const char* e) {
        t.Lines << QString::fromLatin1(b, static_cast<qsizetype>(e - b));
    });
    t.Status = ListText::Loaded;
    return t;
}

bool AircraftManagerFiles::Replace(const QString& temp, const QString& file, const QByteArray& text,
                                   const QString& what)
{
    // The list is replaced only by a whole new one, synced to the disk: a
    // full disk leaves the old list as it was.
    switch (ReplaceFile(file, text, temp).Stage) {
    case ReplaceStage::Done:
        return true;
    case ReplaceStage::Create:
        Say(QStringLiteral("can not create temp-file"));
        break;
    case ReplaceStage::Write:
        Say(QStringLiteral("can not write temp-file"));
        break;
    case ReplaceStage::Rename:
        Say(QStringLiteral("can not replace ") + what);
        break;
    }
    return false;
}

void AircraftManagerFiles::EraseUfoLines()
{
    unknown_.Valid = false;
    const QString temp = Path(kUnknownTemp);
    // The temporary file can be made, or nothing is touched.
    {
        QFile t(temp);
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Say(QStringLiteral("can not create temp-file"));
            return;
        }
    }
    QFile f(Path(kUnknownFile));
    if (!f.open(QIODevice::ReadOnly)) {
        QFile::remove(temp);
        Say(QStringLiteral("can not open file of unknown aircraft"));
        return;
    }
    const QByteArray text = f.readAll();
    f.close();
    QByteArray kept;
    int removed = 0;
    ForEachLine(text, [&](const char* b, const char* e) {
        if (e - b >= 10 && std::memcmp(b + 7, "ufo", 3) == 0) {
            ++removed;
            return;
        }
        kept.append(b, e - b);
        kept.append("\r\n");
    });
    if (!Replace(temp, Path(kUnknownFile), kept, QStringLiteral("file of unknown aircraft")))
        return;
    Say(QString::number(removed) + QStringLiteral(" ufos removed"));
    if (UnknownChanged)
        UnknownChanged();
}

bool AircraftManagerFiles::EraseUnknownList()
{
    unknown_.Valid = false;
    const QString name = Path(kUnknownFile);
    if (QFile::exists(name) && !QFile::remove(name)) {
        Say(QStringLiteral("can not erase file of unknown aircraft"));
        return false;
    }
    if (UnknownChanged)
        UnknownChanged();
    return true;
}

void AircraftManagerFiles::RemoveUnknown(const QString& text)
{
    unknown_.Valid = false;
    QFile f(Path(kUnknownFile));
    // No list: nothing to remove.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        Say(QStringLiteral("can not open file of unknown aircraft"));
        return;
    }
    const QByteArray all = f.readAll();
    f.close();
    const QByteArray key = text.left(6).toLatin1();
    QByteArray kept;
    int removed = 0;
    ForEachLine(all, [&](const char* b, const char* e) {
        const QByteArray first(b, std::min<ptrdiff_t>(6, e - b));
        if (first == key) {
            ++removed;
            return;
        }
        kept.append(b, e - b);
        kept.append("\r\n");
    });
    if (!Replace(Path(kUnknownTemp), Path(kUnknownFile), kept, QStringLiteral("file of unknown aircraft")))
        return;
    Say(QString::number(removed) + QStringLiteral(" entry removed from list of unknown aircraft"));
    if (UnknownChanged)
        UnknownChanged();
}

void AircraftManagerFiles::DropKnownDuplicates()
{
    const QString temp = Path(kKnownTemp);
    {
        QFile t(temp);
        if (!t.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            Say(QStringLiteral("can not create temp-file"));
            return;
        }
    }
    QFile f(Path(kKnownFile));
    if (!f.open(QIODevice::ReadOnly)) {
        QFile::remove(temp);
        Say(QStringLiteral("can not open file of known aircraft"));
        return;
    }
    const QByteArray text = f.readAll();
    f.close();
    QSet<int> seen;
    QByteArray kept;
    int removed = 0;
    ForEachLine(text, [&](const char* b, const char* e) {
        const int key = KeyOfLine(b, e);
        if (seen.contains(key)) {
            ++removed;
            return;
        }
        seen.insert(key);
        kept.append(b, e - b);
        kept.append("\r\n");
    });
    if (!Replace(temp, Path(kKnownFile), kept, QStringLiteral("file of known aircraft")))
        return;
    Say(QString::number(removed) + QStringLiteral(" entry(s) removed from list of known aircraft"));
    if (KnownChanged)
        KnownChanged();
}

// ---- the page import ----

QString AircraftManagerFiles::FirstPage() const
{
    const QString dir = HtmlPath ? HtmlPath() : QString();
    if (dir.isEmpty())
        return {};
    const QDir d(dir);
    for (const QString& name : d.entryList({QStringLiteral("VELLMARK*.htm*")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString full = d.filePath(name);
        if (name.endsWith(QLatin1String(".bad"), Qt::CaseInsensitive) || skipped_.contains(full))
            continue;
        return full;
    }
    return {};
}

void AircraftManagerFiles::MoveAside(const QString& page)
{
    // "X.htm" goes to "X.bad"; when that name is taken (by "X.html" moved
    // earlier, or an older page), to "X.1.bad", "X.2.bad", ...: a page
    // moved aside is never lost under another.  QFile::rename does not
    // replace a file that is there.
    const QFileInfo fi(page);
    const QString stem = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    QString bad = stem + QStringLiteral(".bad");
    bool moved = false;
    for (int n = 1; n <= 1000 && !moved; ++n) {
        if (!QFileInfo::exists(bad) && QFile::rename(page, bad)) {
            moved = true;
            break;
        }
        if (!QFileInfo::exists(page))
            break;
        bad = stem + QLatin1Char('.') + QString::number(n) + QStringLiteral(".bad");
    }
    if (moved) {
        info_.AddInfoLine(QStringLiteral("## page not usable, moved to ") + bad);
    } else {
        skipped_.insert(page);
        info_.AddInfoLine(QStringLiteral("## page not usable, skipped: ") + page);
    }
}

bool AircraftManagerFiles::AppendKnown(const PageResult& r)
{
    const QString name = Path(kKnownFile);
    QFile f(name);
    if (!f.exists()) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !f.exists()) {
            Say(QStringLiteral("can not create file of known aircraft"));
            return false;
        }
        f.close();
    }
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        Say(QStringLiteral("can not open file of known aircraft"));
        return false;
    }
    const QByteArray line = QByteArray::number(r.Icao24, 16).toUpper().rightJustified(6, '0') + '\t' +
                            r.Registration.toLatin1() + '\t' + r.TypeCode.toLatin1() + '\t' + r.TypeText.toLatin1() +
                            "\r\n";
    const bool ok = f.write(line) == line.size() && f.flush();
    f.close();
    if (!ok || f.error() != QFileDevice::NoError) {
        Say(QStringLiteral("can not write file of known aircraft"));
        return false;
    }
    return true;
}

bool AircraftManagerFiles::ImportNextPage(bool silent)
{
    // A click tries again what an earlier failure made the timer skip.
    if (!silent)
        skipped_.clear();
    const QString page = FirstPage();
    if (page.isEmpty()) {
        if (!silent)
            Say(QStringLiteral("no usabele HTML-file"));
        return false;
    }
    const PageResult r = ReadPageFile(page);
    if (!r.Known) {
        MoveAside(page);
        if (!silent)
            Say(QStringLiteral("no usabele HTML-file"));
        return false;
    }
    // The page goes only once its line is in the file.
    if (!AppendKnown(r)) {
        skipped_.insert(page);
        return false;
    }
    if (!QFile::remove(page)) {
        skipped_.insert(page);
        info_.AddInfoLine(QStringLiteral("## cannot delete imported page ") + page);
    }
    if (KnownChanged)
        KnownChanged();
    RemoveUnknown(QString::fromLatin1(QByteArray::number(r.Icao24, 16).toUpper().rightJustified(6, '0')));
    return true;
}

}  // namespace korvantis::aircraftdata
