#include "aircraftdata/country_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstring>

#include "platform/text_lines.h"

namespace korvantis::aircraftdata {

const char* const CountryTable::kFile = "extra/state_icao24.txt";

namespace {

struct BuiltInBlock {
    int first;
    int last;
    const char* country;
};

// The blocks used while no table is loaded.
const BuiltInBlock kBuiltIn[] = {
    {0x008000, 0x00FFFF, "South Africa"}, {0x010000, 0x017FFF, "Egypt"},
    {0x020000, 0x027FFF, "Morocco"},      {0x040000, 0x040FFF, "Ethiopia"},
    {0x060000, 0x0603FF, "Mauritius"},    {0x06A000, 0x06A3FF, "Qatar"},
    {0x0A0000, 0x0A7FFF, "Algeria"},      {0x0C2000, 0x0C2FFF, "Panama"},
    {0x100000, 0x1FFFFF, "Russia"},       {0x300000, 0x33FFFF, "Italy"},
    {0x340000, 0x37FFFF, "Spain"},        {0x380000, 0x3BFFFF, "France"},
    {0x3C0000, 0x3FFFFF, "Germany"},      {0x400000, 0x43FFFF, "UK"},
    {0x460000, 0x467FFF, "Finland"},      {0x480000, 0x487FFF, "Netherlands"},
    {0x4B0000, 0x4B7FFF, "Switzerland"},  {0x4D0000, 0x4D03FF, "Luxembourg"},
    {0x601800, 0x601BFF, "Turkmenistan"}, {0x710000, 0x717FFF, "Saudi Arabia"},
    {0x718000, 0x71FFFF, "Korea Rep."},   {0x768000, 0x76FFFF, "Singapore"},
    {0x780000, 0x7BFFFF, "China"},        {0x840000, 0x87FFFF, "Japan"},
    {0x880000, 0x887FFF, "Thailand"},     {0x896000, 0x896FFF, "Emirates"},
    {0x899000, 0x8993FF, "Taiwan"},       {0xA00000, 0xAFFFFF, "USA"},
};

// The file's long names (with their trailing blank) and what the tables show.
const char* const kShortenings[][2] = {
    {"Democratic People's Republic of Korea ", "DPR Korea"},
    {"Democratic Republic of the Congo ", "Congo"},
    {"United Republic of Tanzania ", "Tanzania"},
    {"Republic of Macedonia ", "Macedonia"},
    {"Netherlands, Kingdom of the ", "Netherlands"},
    {"United Arab Emirates ", "U.A. Emirates"},
    {"United Kingdom ", "UK"},
    {"Republic of Korea ", "Korea"},
    {"Republic of Moldova ", "Moldova"},
    {"United States ", "USA"},
};

constexpr int kAddressBits = 24;

} // namespace

CountryTable::ReadResult CountryTable::ReadText(const QByteArray& text)
{
    ReadResult r;
    Blocks.clear();
    texts_.clear();
    ForEachLine(text, [&](const char* const line, const char* const lineEnd) {
        if (lineEnd == line)
            return;

        // The name runs up to the first TAB; a line without one holds no
        // block (it would otherwise cover every address).
        const char* tab = static_cast<const char*>(std::memchr(line, '\t', static_cast<size_t>(lineEnd - line)));
        if (!tab) {
            ++r.skipped;
            return;
        }
        // The prefix: the "0" and "1" up to the first "-"; other characters
        // do not count.
        int bits = 0;
        long long prefix = 0;
        for (const char* c = tab + 1; c < lineEnd && *c != '-'; ++c) {
            if (*c == '0' || *c == '1') {
                ++bits;
                if (bits <= kAddressBits)
                    prefix = (prefix << 1) | (*c - '0');
            }
        }
        if (bits > kAddressBits) {
            ++r.skipped;
            return;
        }
        if (Count() >= kCapacity) {
            ++r.notLoaded;
            return;
        }
        CountryBlock b;
        const int free = kAddressBits - bits;
        b.First = static_cast<int>(prefix << free);
        b.Last = b.First | ((1 << free) - 1);
        b.Country.Set(line, static_cast<int>(tab - line));
        Blocks.push_back(b);
        texts_.push_back(ShownText(b.Country.Str()));
        ++r.loaded;
    });
    MakeIndex();
    return r;
}

void CountryTable::MakeIndex()
{
    // For each bucket the blocks that reach into it, in file order, up to
    // the first that covers it whole: no later block can be the first
    // holding an address of it.
    bucketFirst_.assign(kBuckets + 1, 0);
    candidates_.clear();
    for (size_t k = 0; k < kBuckets; ++k) {
        bucketFirst_[k] = static_cast<uint32_t>(candidates_.size());
        const int first = static_cast<int>(k << kBucketBits);
        const int last = first | ((1 << kBucketBits) - 1);
        for (size_t i = 0; i < Blocks.size(); ++i) {
            const CountryBlock& b = Blocks[i];
            if (b.Last < first || b.First > last)
                continue;
            candidates_.push_back(static_cast<uint16_t>(i));
            if (b.First <= first && b.Last >= last)
                break;
        }
    }
    bucketFirst_[kBuckets] = static_cast<uint32_t>(candidates_.size());
}

void CountryTable::LoadCountryFile(DataFileHost& host)
{
    Blocks.clear();
    texts_.clear();
    bucketFirst_.clear();
    const QString name = QString::fromLatin1(kFile);
    QFile file(LocateDataFile(name));
    QByteArray text;
    bool read = file.open(QIODevice::ReadOnly);
    if (read) {
        text = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }
    if (!read) {
        host.Warn(QStringLiteral("Datei ") + name + QStringLiteral(" nicht auffindbar"));
        host.Info.AddInfoLine(QStringLiteral("###load error: ") + name);
        return;
    }
    const ReadResult r = ReadText(text);
    if (r.skipped > 0)
        host.Info.AddInfoLine(QString::number(r.skipped) + QStringLiteral(" lines of ") + name +
                         QStringLiteral(" skipped: no TAB or more than 24 address bits"));
    if (r.notLoaded > 0)
        host.Info.AddInfoLine(QString::number(r.notLoaded) + QStringLiteral(" AA24-areas not loaded: at most ") +
                         QString::number(kCapacity) + QStringLiteral(" are kept"));
    host.Info.AddInfoLine(QString::number(Count()) + QStringLiteral(" AA24-areas loaded"));
}

QString CountryTable::ShownText(QString s)
{
    // A stored name is cut to its capacity, so the two long names that are
    // longer than that are matched as they are stored.
    constexpr int kStored = static_cast<int>(sizeof(decltype(CountryBlock::Country)::s)) - 1;
    for (const auto& pair : kShortenings) {
        if (s == QLatin1String(pair[0]).left(kStored)) {
            s = QString::fromLatin1(pair[1]);
            break;
        }
    }
    if (s.size() > kTextLongest)
        s.truncate(kTextLongest);
    if (s.size() < kTextShortest)
        s += QString(kTextShortest - s.size(), QLatin1Char(' '));
    return s;
}

QString CountryTable::CountryName(int address) const
{
    // The texts are made once, when the blocks are read: the decoded-data
    // list asks for one with every frame it lists.
    static const QString ufo = ShownText(QStringLiteral("ufo"));
    if (!Blocks.empty()) {
        // The blocks that may hold an address of its bucket, in file order.
        const bool indexed = bucketFirst_.size() == kBuckets + 1 && texts_.size() == Blocks.size();
        if (indexed && address >= 0 && address <= 0xFFFFFF) {
            const size_t k = static_cast<size_t>(address) >> kBucketBits;
            for (uint32_t c = bucketFirst_[k]; c < bucketFirst_[k + 1]; ++c) {
                const CountryBlock& b = Blocks[candidates_[c]];
                if (b.First <= address && address <= b.Last)
                    return texts_[candidates_[c]];
            }
            return ufo;
        }
        for (size_t i = 0; i < Blocks.size(); ++i) {
            const CountryBlock& b = Blocks[i];
            if (b.First <= address && address <= b.Last)
                return i < texts_.size() ? texts_[i] : ShownText(b.Country.Str());
        }
        return ufo;
    }
    static const std::vector<QString> builtIn = [] {
        std::vector<QString> t;
        for (const BuiltInBlock& b : kBuiltIn)
            t.push_back(ShownText(QString::fromLatin1(b.country)));
        return t;
    }();
    for (size_t i = 0; i < std::size(kBuiltIn); ++i) {
        if (kBuiltIn[i].first <= address && address <= kBuiltIn[i].last)
            return builtIn[i];
    }
    return ufo;
}

bool InstallCountryFile(const QString& programDir)
{
    const QString target = programDir + QString::fromLatin1(CountryTable::kFile);
    if (QFileInfo::exists(target))
        return false;
    QFile shipped(QStringLiteral(":/extra/state_icao24.txt"));
    if (!shipped.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = shipped.readAll();
    if (!QDir().mkpath(QFileInfo(target).absolutePath()))
        return false;
    QFile out(target);
    // NewOnly: a file that appeared meanwhile is left alone.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const bool ok = out.write(text) == text.size();
    out.close();
    if (!ok)
        out.remove();
    return ok;
}

}  // namespace korvantis::aircraftdata
