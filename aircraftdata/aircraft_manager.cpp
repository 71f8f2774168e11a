/*
 * Keeps two text lists, one of unknown addresses and one of known aircraft, and imports saved HTML
 * pages of registrations into the known list. AddUnknown adds an address line at most once,
 * checking an in-memory set of addresses that is read again only when the file's size or write
 * time no longer matches the remembered state; the other edits of the unknown list mark that set
 * as stale. The edits that drop lines read the whole list, keep the remaining lines with CR LF
 * ends and swap the file through Replace. ImportNextPage chains FirstPage, ReadPageFile,
 * AppendKnown, deleting the page and RemoveUnknown, and moves unusable pages aside. Changes are
 * announced through the optional UnknownChanged and KnownChanged callbacks.
 */
#include "aircraftdata/aircraft_manager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <cctype>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/programdir.h"
#include "platform/text_lines.h"

namespace korvantis::aircraftdata {

const char* const AircraftManagerFiles::kUnknownFile = "extra/airframesunknown.txt";
const char* const AircraftManagerFiles::kUnknownTemp = "extra/airframesunknown.tmp";
// The known list has the same relative path that AircraftDatabase loads as its additions file, so
// a line appended here is read back as an entry that wins over the distributed one.
const char* const AircraftManagerFiles::kKnownFile = "extra/icao24plus1.txt";
const char* const AircraftManagerFiles::kKnownTemp = "extra/icao24plus1.tmp";

namespace {

// Answers -1 for any character that is no hexadecimal digit. Each caller decides what that means:
// AddressOfLine counts it as 0, while KeyOfLine and HexCell reject the whole value.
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
        // A line shorter than six characters is padded with zero digits on the right: "AB" gives
        // 0xAB0000, and "3C65A1:DE:::" gives 0x3C65A1.
        const int d = b + i < e ? HexDigit(b[i]) : -1;
        v = v * 16 + (d < 0 ? 0 : d);
    }
    return v;
}

// The first six characters read as one hexadecimal number; 0 when they are
// none (a non-digit among them, or no character at all).
int KeyOfLine(const char* b, const char* e)
{
    // Unlike AddressOfLine, a short line counts only the characters it has, so "AB" gives 0xAB. An
    // empty line and any line with a non-digit in its first six characters all get key 0.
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
    // More than eight characters are rejected before parsing, so the qint64 cannot overflow. The
    // range check then refuses 0 and anything above 24 bits: "1000000" gives 0, while "004B1A"
    // gives 0x4B1A.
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

// The named character references of HTML 4: the Latin-1 letters and signs
// (&nbsp; to &yuml;, in code order from U+00A0) and the few others a page
// of registrations may hold.
const char* const kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
const struct {
    const char* Name;
    char32_t Code;
} kOtherEntities[] = {
    {"amp", U'&'},          {"lt", U'<'},          {"gt", U'>'},          {"quot", U'"'},
    {"apos", U'\''},        {"OElig", 0x152},      {"oelig", 0x153},      {"Scaron", 0x160},
    {"scaron", 0x161},      {"Yuml", 0x178},       {"fnof", 0x192},       {"circ", 0x2C6},
    {"tilde", 0x2DC},       {"ndash", 0x2013},     {"mdash", 0x2014},     {"lsquo", 0x2018},
    {"rsquo", 0x2019},      {"sbquo", 0x201A},     {"ldquo", 0x201C},     {"rdquo", 0x201D},
    {"bdquo", 0x201E},      {"bull", 0x2022},      {"hellip", 0x2026},    {"euro", 0x20AC},
    {"trade", 0x2122},
};

// The character a reference's name or number (without "&" and ";")
// stands for; 0 when it is none.
char32_t EntityCode(QStringView name)
{
    // "#65" is read as decimal and "#x41" as hexadecimal. An empty number, zero, a value above
    // U+10FFFF or a surrogate gives 0, so the reference stays in the text as written.
    if (name.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
        const uint v = name.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        return ok && v > 0 && v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF) ? static_cast<char32_t>(v) : 0;
    }
    // The table index is the offset from U+00A0: "nbsp" at index 0 gives U+00A0, and "yuml" at
    // index 95 gives U+00FF.
    for (int i = 0; i < 96; ++i)
        if (name == QLatin1String(kLatin1Entities[i]))
            return static_cast<char32_t>(0xA0 + i);
    for (const auto& e : kOtherEntities)
        if (name == QLatin1String(e.Name))
            return e.Code;
    return 0;
}

// Every character reference of the text replaced by its character, in one
// pass ("&amp;lt;" stays "&lt;"); one that names nothing stays as it is.
QString DecodeEntities(const QString& s)
{
    if (!s.contains(QLatin1Char('&')))
        return s;
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('&')) {
            const qsizetype end = s.indexOf(QLatin1Char(';'), i + 1);
            // The ';' must lie within 12 characters of the '&', so a name has at most 11
            // characters. A lone '&' is copied as it is. Setting i to end makes the loop's ++i
            // resume after the ';', which is why "&amp;lt;" yields "&lt;" and not "<".
            if (end > i + 1 && end - i <= 12) {
                const char32_t c = EntityCode(QStringView(s).mid(i + 1, end - i - 1));
                if (c != 0) {
                    out += QString::fromUcs4(&c, 1);
                    i = end;
                    continue;
                }
            }
        }
        out += s[i];
    }
    return out;
}

// The charset a page declares ("<meta charset=...>" or the content type's
// "charset="), lower case; empty when it declares none.
QByteArray DeclaredCharset(const QByteArray& page)
{
    // Only the first 8 KiB is searched, in lower case, so "Charset=UTF-8" also matches. The first
    // "charset=" wins. For content="text/html; charset=iso-8859-1" the name stops at the closing
    // quote and becomes "iso-8859-1".
    const QByteArray head = page.left(8192).toLower();
    const qsizetype at = head.indexOf("charset=");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < head.size() && (head[i] == '"' || head[i] == '\'' || head[i] == ' '))
        ++i;
    QByteArray name;
    while (i < head.size() && name.size() < 40) {
        const char c = head[i++];
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':' || c == '.'))
            break;
        name += c;
    }
    return name;
}

// Entities are decoded first, so "&nbsp;" becomes U+00A0 and is then treated as blank. Each run of
// blanks becomes one space, leading and trailing blanks are dropped, and the result is cut to
// kMaxCell characters. The bytes are read as UTF-8 because ReadPageFile re-encodes the page before
// the cells are read.
QString CleanCell(const QByteArray& raw)
{
    const QString s = DecodeEntities(QString::fromUtf8(raw));
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const bool blank = c.unicode() <= 0x20 || c.unicode() == 0x7F || c.unicode() == 0xA0 ||
                           c.category() == QChar::Other_Control;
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

// Cells before the first "<td" are header cells. Once a "<td" has been seen, every later cell,
// even a "<th" cell, goes into Data. The tags are matched in lower case only. The scan stops when
// either list holds 21 cells or no further cell starts.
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
        // Skips the attributes of the opening tag, up to and past its '>'.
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
                // The cap is four bytes per character of kMaxCell, the widest a UTF-8 character
                // can be, so cutting at this point cannot cost CleanCell any character it would
                // keep.
                if (text.size() < 4 * AircraftManagerFiles::kMaxCell)
                    text += c;
                ++pos;
                continue;
            }
            if (startsAt(pos, "</th") || (headerSeen && startsAt(pos, "</td"))) {
                pos += 4;
                break;
            }
            // Any other tag inside the cell, such as a link or a span, is skipped up to its '>'
            // and contributes no text.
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
        // Header k is paired with data cell k. A header that has no data cell gets an empty string
        // from value(). Headers match only their exact text, and a repeated header overwrites the
        // earlier value.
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
    // A page counts as known only when its ICAO24 cell is a nonzero hexadecimal address of at most
    // 24 bits.
    r.Known = r.Icao24 != 0;
    return r;
}

QString DecodePage(const QByteArray& page)
{
    // A byte order mark says it all; else the charset the page declares;
    // else UTF-8 when the bytes are that, and the Western charset browsers
    // save in otherwise.
    if (auto bom = QStringConverter::encodingForData(page)) {
        QStringDecoder decoder(*bom);
        return decoder(page);
    }
    const QByteArray declared = DeclaredCharset(page);
    if (!declared.isEmpty()) {
        // A declared name that Qt does not know gives an invalid decoder, and decoding then falls
        // through to the UTF-8 test.
        QStringDecoder decoder(declared.constData());
        if (decoder.isValid())
            return decoder(page);
    }
    // The stateless UTF-8 decoder reports an error for any invalid byte sequence, which marks a
    // page as saved in another charset.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString asUtf8 = utf8(page);
    if (!utf8.hasError())
        return asUtf8;
    QStringDecoder western("windows-1252");
    if (western.isValid())
        return western(page);
    // Latin-1 is used only when Qt has no windows-1252 codec. Latin-1 maps every byte, so this
    // step always yields a text.
    return QString::fromLatin1(page);
}

PageResult ReadPageFile(const QString& file)
{
    QFile f(file);
    // A page that cannot be opened gives a default-constructed result and leaves no trace in the
    // info list.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A saved page is small; a huge file is read no further than this.  The
    // cells are read from its text in UTF-8, whatever it was saved in.
    return PageFromCells(ReadHtmlCells(DecodePage(f.read(16 * 1024 * 1024)).toUtf8()));
}

// ---- the lists ----

QString AircraftManagerFiles::Path(const char* relative) const
{
    // The relative path is appended as it is, with no separator added between the folder and the
    // path.
    return (ProgramFolder.isEmpty() ? ProgramDir() : ProgramFolder) + QLatin1String(relative);
}

QByteArray AircraftManagerFiles::UnknownLine(int address, const QString& country)
{
    // The address is masked to 24 bits and written in upper case, padded to six digits: 0x4B1A
    // with country "DE" gives "004B1A:DE:::" plus CR LF. EraseUfoLines reads the country from
    // character 8 onward, relying on this layout.
    return QByteArray::number(address & 0xFFFFFF, 16).toUpper().rightJustified(6, '0') + ':' + country.toLatin1() +
           ":::\r\n";
}

namespace {

bool StatListFile(const QString& name, std::uintmax_t* size, std::filesystem::file_time_type* time)
{
    // The error_code overloads report failures without throwing. A directory or a missing path
    // fails the regular-file test.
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
    // The set of addresses is trusted only when a state was remembered and both the size and the
    // write time are unchanged. Any edit elsewhere, or any failed stat, forces the file to be read
    // again.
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
            // Every line adds its address, short lines included, so a line that was written
            // malformed still blocks that address.
            ForEachLine(text, [&](const char* b, const char* e) { unknown_.Addresses.insert(AddressOfLine(b, e)); });
        }
        // An address already in the list counts as a success, and nothing is written.
        if (unknown_.Addresses.contains(address))
            return true;
    } else {
        unknown_.Addresses.clear();
        unknown_.Valid = false;
        // Creating the folder lets the append below create the file on the first report.
        QDir().mkpath(QFileInfo(name).absolutePath());
    }
    const QByteArray line = UnknownLine(address, country);
    // The index stays current only when the file held what it describes
    // right before this line was added.
    const bool wasCurrent = unknown_.Valid || !f.exists();
    // After a failed open, write or flush, the set is marked stale, so the next call reads the
    // file again, including any partial line left behind.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append) || f.write(line) != line.size() || !f.flush()) {
        unknown_.Valid = false;
        if (error)
            *error = QStringLiteral("cannot write ") + name;
        return false;
    }
    f.close();
    // Adding the address and taking the new size and time keeps the next report from reading the
    // file again.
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
        // Lines are taken as Latin-1, the encoding in which AppendKnown and UnknownLine write
        // them.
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
        // The temporary file is opened and truncated first, only as a check. If it cannot be made,
        // the list is left untouched and nothing else happens.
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
        // A line counts as a ufo when it has at least 10 characters and "ufo" starts at character
        // 8, the country field after "XXXXXX:". So "3C65A1:ufo:::" is removed and "3C65A1:DE:::"
        // is kept.
        if (e - b >= 10 && std::memcmp(b + 7, "ufo", 3) == 0) {
            ++removed;
            return;
        }
        // Every kept line is written back with a CR LF end, whatever end it had before.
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
    // A list that is already missing counts as erased, and UnknownChanged is still called.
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
    // The key is the first six characters of text, compared byte for byte and case-sensitive:
    // "004b1a" does not match a line written as "004B1A". The file is replaced even when no line
    // matched.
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
        // Only the first line of each key is kept. Because every empty or malformed line has key
        // 0, only the first of those survives as well.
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
    // Without the HtmlPath callback, or with an empty folder, there is no page. Names are taken in
    // name order, hidden files included.
    const QString dir = HtmlPath ? HtmlPath() : QString();
    if (dir.isEmpty())
        return {};
    const QDir d(dir);
    for (const QString& name : d.entryList({QStringLiteral("VELLMARK*.htm*")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        const QString full = d.filePath(name);
        // Names ending in ".bad" are passed over, so a page that was moved aside is not picked
        // again. Pages this object marked as skipped are passed over until a click clears the
        // marks.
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
    // completeBaseName drops only the last suffix, so "a.b.htm" gives the stem "a.b" and the first
    // try is "a.b.bad".
    const QString stem = fi.path() + QLatin1Char('/') + fi.completeBaseName();
    QString bad = stem + QStringLiteral(".bad");
    bool moved = false;
    // Up to 1000 names are tried. The loop stops early when the page has disappeared. A page that
    // cannot be moved under any of these names is remembered as skipped, so the timer does not try
    // it again.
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
        // The NewOnly open may fail because another writer created the file in the meantime. That
        // case is accepted, because the file now exists for the append below.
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
    // The line matches the layout AircraftDatabase reads: six upper-case hexadecimal digits, then
    // a tab, then the tab-separated fields. For example, "004B1A\tD-ABCD\tA320\tAirbus A320"
    // followed by CR LF.
    const QByteArray line = QByteArray::number(r.Icao24, 16).toUpper().rightJustified(6, '0') + '\t' +
                            r.Registration.toLatin1() + '\t' + r.TypeCode.toLatin1() + '\t' + r.TypeText.toLatin1() +
                            "\r\n";
    const bool ok = f.write(line) == line.size() && f.flush();
    f.close();
    // The error is checked after close so that a failure on the final write-out is also reported.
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
    // The file of known aircraft is Latin-1: a letter it cannot hold would
    // be lost, so the page is kept aside with its text and the letters named.
    QString foreign;
    // Each character above U+00FF is collected once, for the info line that names the letters the
    // list cannot hold.
    for (const QString& text : {r.Registration, r.TypeCode, r.TypeText})
        for (QChar c : text)
            if (c.unicode() > 0xFF && !foreign.contains(c))
                foreign += c;
    if (!foreign.isEmpty()) {
        QStringList letters;
        for (QChar c : foreign)
            letters << QString(c);
        info_.AddInfoLine(QStringLiteral("## letters the file of known aircraft cannot hold: ") +
                          letters.join(QStringLiteral(", ")) + QStringLiteral(" (") + r.Registration +
                          QStringLiteral(", ") + r.TypeCode + QStringLiteral(", ") + r.TypeText + QLatin1Char(')'));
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
    // The address is formatted as UnknownLine writes it, six upper-case digits, so RemoveUnknown's
    // exact comparison finds the matching line in the unknown list.
    RemoveUnknown(QString::fromLatin1(QByteArray::number(r.Icao24, 16).toUpper().rightJustified(6, '0')));
    return true;
}

}  // namespace korvantis::aircraftdata
