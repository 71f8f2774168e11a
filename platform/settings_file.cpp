#include "platform/settings_file.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <tuple>

#include "platform/file_replace.h"

namespace korvantis::platform {

// ---- reader helpers ----

int NormalizeInitLine(QString& line)
{
    QString out;
    out.reserve(line.size());
    bool quoted = false;
    int equals = 0;
    for (const QChar c : std::as_const(line)) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (c == QLatin1Char('='))
            ++equals;
        if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !quoted)
            continue;
        out += c;
    }
    line = out;
    return equals;
}

QString InitKey(const QString& line)
{
    const qsizetype p = line.indexOf(QLatin1Char('='));
    return p < 0 ? line : line.left(p);
}

QString InitValue(const QString& line)
{
    const qsizetype p = line.indexOf(QLatin1Char('='));
    return p < 0 ? QString() : line.mid(p + 1);
}

bool InitBool(const QString& value)
{
    return value == QLatin1String("1");
}

QString InitString(const QString& value)
{
    if (value.size() < 2)
        return QString();
    return value.mid(1, value.size() - 2);
}

bool InitText(const QString& value, QString& out)
{
    const qsizetype first = value.indexOf(QLatin1Char('"'));
    const qsizetype last = value.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first)
        return false;
    out = value.mid(first + 1, last - first - 1);
    return true;
}

bool InitTextStorable(const QString& text)
{
    return !text.contains(QLatin1Char('=')) && !text.contains(QLatin1Char('"'));
}

QString InitTextRefusal()
{
    return QStringLiteral("The characters = and \" can not be stored in the settings; please enter the text without them.");
}

bool ParseInitNumber(const QString& value, int& out)
{
    if (value.isEmpty())
        return false;
    if (value[0] == QLatin1Char('$')) {
        const QString digits = value.mid(1);
        if (digits.isEmpty() || digits.size() > 8)
            return false;
        uint32_t v = 0;
        for (const QChar c : digits) {
            const char16_t u = c.unicode();
            int d;
            if (u >= '0' && u <= '9')
                d = u - '0';
            else if (u >= 'A' && u <= 'F')
                d = u - 'A' + 10;
            else if (u >= 'a' && u <= 'f')
                d = u - 'a' + 10;
            else
                return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        out = static_cast<int>(v);
        return true;
    }
    qsizetype i = 0;
    bool neg = false;
    if (value[0] == QLatin1Char('+') || value[0] == QLatin1Char('-')) {
        neg = value[0] == QLatin1Char('-');
        i = 1;
    }
    if (i >= value.size())
        return false;
    long long v = 0;
    for (; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
        v = v * 10 + (c.unicode() - '0');
        if (v > 2147483648LL)
            return false;
    }
    if (neg)
        v = -v;
    if (v > 2147483647LL)
        return false;
    out = static_cast<int>(v);
    return true;
}

// ---- writer helpers ----

QString InitKeyLine(const QString& key, const QString& value)
{
    QString line = key;
    while (line.size() < 30)
        line += QLatin1Char(' ');
    return line + QStringLiteral("= ") + value;
}

QString WriteInitBool(const QString& key, bool flag)
{
    return InitKeyLine(key, flag ? QStringLiteral("1") : QStringLiteral("0"));
}

QString WriteInitInt(const QString& key, int value)
{
    return InitKeyLine(key, QString::number(value));
}

namespace {

QString HexText(uint32_t value, int digits)
{
    return QLatin1Char('$') + QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

} // namespace

QString WriteInitHex8(const QString& key, uint32_t value)
{
    return InitKeyLine(key, HexText(value, 8));
}

QString WriteInitHex2(const QString& key, uint8_t value)
{
    return InitKeyLine(key, HexText(value, 2));
}

QString WriteInitString(const QString& key, const QString& text)
{
    return InitKeyLine(key, QLatin1Char('"') + text + QLatin1Char('"'));
}

// ---- the table ----

void InitFile::Reader::Error() const
{
    Info.AddInfoLine(QStringLiteral("##error init file:") + QuotedText(Line));
}

bool InitFile::Reader::Int(const QString& value, int& out) const
{
    if (ParseInitNumber(value, out))
        return true;
    Error();
    return false;
}

bool InitFile::Reader::Byte(const QString& value, int& out) const
{
    int v = 0;
    if (ParseInitNumber(value, v) && v >= 0 && v <= 255) {
        out = v;
        return true;
    }
    Error();
    return false;
}

bool InitFile::Reader::Text(const QString& value, QString& out) const
{
    if (InitText(value, out))
        return true;
    Error();
    return false;
}

InitFile::InitFile() = default;
InitFile::~InitFile() = default;

void InitFile::Add(const QString& key, ReadFn read, WriteFn write)
{
    if (group_ == kNoGroup)
        throw KvError(("settings row without its group: " + key).toStdString());
    if (index_.contains(key))
        throw KvError(("settings key added twice: " + key).toStdString());
    index_.insert(key, rows_.size());
    rows_.push_back(Row{key, std::move(read), std::move(write), group_});
}

void InitFile::UseKeyOrder(QStringList order)
{
    order_ = std::move(order);
    orderIndex_.clear();
    for (qsizetype i = 0; i < order_.size(); ++i) {
        if (orderIndex_.contains(order_[i]))
            throw KvError(("settings key twice in the key order: " + order_[i]).toStdString());
        orderIndex_.insert(order_[i], i);
    }
}

QStringList InitFile::KeysWithoutRow() const
{
    QStringList missing;
    for (const QString& key : order_)
        if (!index_.contains(key))
            missing << key;
    return missing;
}

int InitFile::GroupOf(const QString& key) const
{
    const auto it = index_.constFind(key);
    return it == index_.cend() ? kNoGroup : rows_[*it].Group;
}

std::vector<const InitFile::Row*> InitFile::Ordered() const
{
    // Sorted by (group, place in the key order, then the order added): a row
    // of a listed key stands at its key's place, a row the order does not
    // list right after the row added before it in its group.
    using Place = std::tuple<int, long long, long long>;
    std::vector<std::pair<Place, const Row*>> all;
    all.reserve(rows_.size());
    QHash<int, long long> lastPlace;   // per group, of the rows added so far
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        const auto at = orderIndex_.constFind(r.Key);
        if (at != orderIndex_.cend()) {
            all.push_back({Place{r.Group, static_cast<long long>(*at), 0}, &r});
            lastPlace[r.Group] = static_cast<long long>(*at);
        } else {
            all.push_back({Place{r.Group, lastPlace.value(r.Group, -1), static_cast<long long>(i) + 1}, &r});
        }
    }
    std::stable_sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Row*> order;
    order.reserve(all.size());
    for (const auto& a : all)
        order.push_back(a.second);
    return order;
}

void InitFile::AddFlag(const QString& key, std::function<bool()> get, std::function<void(bool)> set, Rule rule)
{
    Add(key, [set](const QString& v, const Reader&) { set(InitBool(v)); },
        [key, get, rule](QStringList& lines) {
            const bool f = get();
            if (rule == Always || f)
                lines << WriteInitBool(key, f);
        });
}

void InitFile::AddIntDefault(const QString& key, std::function<int()> get, std::function<void(int)> set,
                             std::function<int()> fallback)
{
    Add(key,
        [set, fallback](const QString& v, const Reader& r) {
            int n = 0;
            set(r.Int(v, n) ? n : fallback());
        },
        [key, get](QStringList& lines) { lines << WriteInitInt(key, get()); });
}

void InitFile::AddText(const QString& key, std::function<QString()> get, std::function<void(const QString&)> set)
{
    // A value without both its quotes keeps the text with the error line.
    Add(key,
        [set](const QString& v, const Reader& r) {
            QString text;
            if (r.Text(v, text))
                set(text);
        },
        [key, get](QStringList& lines) { lines << WriteInitString(key, get()); });
}

QStringList InitFile::Keys() const
{
    QStringList k;
    for (const Row* r : Ordered())
        k << r->Key;
    return k;
}

void InitFile::ApplyLine(const QString& rawLine, InfoSink& info) const
{
    if (rawLine.size() < 33)
        return;
    if (rawLine[0] == QLatin1Char('#') || rawLine[0] == QLatin1Char(' '))
        return;
    QString line = rawLine;
    if (NormalizeInitLine(line) != 1)
        return;
    const QString key = InitKey(line);
    const Reader reader{line, info};
    const auto it = index_.constFind(key);
    if (it == index_.cend())
        return;   // a key this program does not know
    const Row& row = rows_[*it];
    if (!row.Read)
        return;
    // What the line sets up may fail (a server port taken, say): that line
    // reports it and the rest of the file still counts.
    Guarded([&] { row.Read(InitValue(line), reader); },
            [&](const QString& what) {
                info.AddInfoLine(QStringLiteral("##error init file:") + QuotedText(line) + QStringLiteral(" (") + what +
                                 QLatin1Char(')'));
            });
}

namespace {

// The file is 8-bit text: a line is read as UTF-8 only when it is valid
// UTF-8, else byte for byte as Latin-1, and written back as Latin-1 whenever
// its characters allow (as UTF-8 only when they do not), so a Latin-1 byte
// the user put into a text value comes back as it was.
QString SettingsLineText(const char* bytes, qsizetype size)
{
    const QByteArrayView raw(bytes, size);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(raw);
}

QByteArray SettingsLineBytes(const QString& line)
{
    const bool latin1 = std::all_of(line.cbegin(), line.cend(), [](QChar c) { return c.unicode() <= 0xFF; });
    return latin1 ? line.toLatin1() : line.toUtf8();
}

} // namespace

bool InitFile::Load(const QString& path, InfoSink& info) const
{
    if (!QFileInfo::exists(path)) {
        info.AddInfoLine(QStringLiteral("## no init file"));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw InitFileDamaged((path + QStringLiteral(": ") + f.errorString()).toStdString());
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw InitFileDamaged((path + QStringLiteral(": ") + f.errorString()).toStdString());
    f.close();
    std::vector<QString> lines;
    bool ended = false;
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        if (end < 0)
            end = all.size();
        qsizetype stop = end;
        if (stop > start && all[stop - 1] == '\r')
            --stop;
        lines.push_back(SettingsLineText(all.constData() + start, stop - start));
        if (lines.back() == QLatin1String("#end of ini-file"))
            ended = true;
        start = end + 1;
    }
    if (!ended)
        throw InitFileDamaged((path + QStringLiteral(": the end line \"#end of ini-file\" is missing")).toStdString());
    for (const QString& line : lines)
        ApplyLine(line, info);
    return true;
}

QByteArray InitFile::Render(const QString& date) const
{
    QStringList lines;
    lines << QStringLiteral("#Korvantis-InitFile    ") + date;
    lines << QStringLiteral("#software-generated, do not edit !");
    for (const Row* r : Ordered())
        if (r->Write)
            r->Write(lines);
    lines << QStringLiteral("#end of ini-file");
    QByteArray out;
    for (const QString& l : std::as_const(lines)) {
        out += SettingsLineBytes(l);
        out += "\r\n";
    }
    return out;
}

bool InitFile::Save(const QString& path, const QString& date, QString* error) const
{
    QByteArray content;
    try {
        content = Render(date);
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    // The old file is replaced only by a whole new one: a full disk keeps it.
    const ReplaceOutcome r = ReplaceFile(path, content);
    if (!r.Ok() && error)
        *error = r.Reason;
    return r.Ok();
}

}  // namespace korvantis::platform
