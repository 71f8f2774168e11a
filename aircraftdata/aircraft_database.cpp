#include "aircraftdata/aircraft_database.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

#include "platform/text_lines.h"
#include "platform/numtext.h"

namespace korvantis::aircraftdata {

const char* const AircraftDatabase::kMainFile = "extra/icao24plus.txt";
const char* const AircraftDatabase::kAdditionsFile = "extra/icao24plus1.txt";

namespace {

// Six address characters; a character that is no hexadecimal digit counts
// as the digit 0.
int ReadAddress(const char* p)
{
    int a = 0;
    for (int i = 0; i < 6; ++i) {
        const int d = HexDigitValue(static_cast<unsigned char>(p[i]));
        a = (a << 4) | (d < 0 ? 0 : d);
    }
    return a;
}

// One field from p up to the next TAB (consumed) or the end of the line.
template <int N>
const char* ReadField(const char* p, const char* end, FixedText<N>& out)
{
    const char* tab = static_cast<const char*>(std::memchr(p, '\t', static_cast<size_t>(end - p)));
    const char* stop = tab ? tab : end;
    out.Set(p, static_cast<int>(stop - p));
    return tab ? tab + 1 : end;
}

} // namespace

AircraftDatabase::AircraftDatabase(int capacity)
    : Airframes(static_cast<size_t>(std::max(capacity, 0)) + 1), capacity_(std::max(capacity, 0))
{
}

void AircraftDatabase::Clear()
{
    AirframeCount = 0;
    SortedEnd = 0;
}

AircraftDatabase::AppendResult AircraftDatabase::AppendText(const QByteArray& text)
{
    AppendResult r;
    // A line ends at CR, LF or CR LF; an empty line is skipped like any line
    // too short for an address, so no line is ever read on into the next one.
    ForEachLine(text, [&](const char* const line, const char* const lineEnd) {
        const auto len = lineEnd - line;
        if (len < 6) {
            if (len > 0)
                ++r.skipped;
            return;
        }
        const int address = ReadAddress(line);
        if (address == 0)
            return;
        if (AirframeCount >= capacity_) {
            ++r.notLoaded;
            return;
        }
        Airframe& e = Airframes[static_cast<size_t>(AirframeCount)];
        e.Icao24 = address;
        e.Known = 0;
        // Character 7 separates the address from the fields, whatever it is.
        const char* f = len > 6 ? line + 7 : lineEnd;
        f = ReadField(f, lineEnd, e.Registration);
        f = ReadField(f, lineEnd, e.TypeCode);
        ReadField(f, lineEnd, e.TypeText);
        ++AirframeCount;
        ++r.loaded;
    });
    ComputeSortedEnd();
    return r;
}

void AircraftDatabase::ComputeSortedEnd()
{
    if (AirframeCount <= 1) {
        SortedEnd = 0;
        return;
    }
    SortedEnd = AirframeCount;
    for (int i = 1; i < AirframeCount; ++i) {
        if (Airframes[static_cast<size_t>(i)].Icao24 < Airframes[static_cast<size_t>(i - 1)].Icao24) {
            SortedEnd = i;
            return;
        }
    }
}

void AircraftDatabase::LoadJets(int flag, DataFileHost& host)
{
    const QString name = QString::fromLatin1(flag == 0 ? kMainFile : kAdditionsFile);
    const QString path = LocateDataFile(name);
    QFile file(path);
    const bool present = QFileInfo::exists(path);
    QByteArray text;
    bool read = present && file.open(QIODevice::ReadOnly);
    if (read) {
        text = file.readAll();
        read = file.error() == QFileDevice::NoError;
    }
    if (!read) {
        if (flag != 0)
            return;
        // No database ships with the program, so a missing main file is the
        // normal case until the first download: the info list says so, and
        // only a file that is there but cannot be read gets the box.
        if (present)
            host.Warn(QStringLiteral("Datei ") + name + QStringLiteral(" nicht auffindbar"));
        host.Info.AddInfoLine(QStringLiteral("###load error: ") + name);
        return;
    }
    if (flag == 0)
        Clear();
    const AppendResult r = AppendText(text);
    if (r.notLoaded > 0)
        host.Info.AddInfoLine(QString::number(r.notLoaded) + QStringLiteral(" Aircrafts of ") + name +
                         QStringLiteral(" not loaded: the database holds at most ") + QString::number(capacity_));
    host.Info.AddInfoLine(QString::number(AirframeCount) + QStringLiteral(" Aircrafts loaded"));
}

void AircraftDatabase::LoadBoth(DataFileHost& host)
{
    LoadJets(0, host);
    LoadJets(1, host);
}

void AircraftDatabase::FindEntry(int address, Airframe& entry) const
{
    // The unsorted tail first: the user's additions win.
    for (int i = SortedEnd; i < AirframeCount; ++i) {
        if (Airframes[static_cast<size_t>(i)].Icao24 == address) {
            entry = Airframes[static_cast<size_t>(i)];
            entry.Known = 1;
            return;
        }
    }
    const auto first = Airframes.begin();
    const auto last = first + SortedEnd;
    const auto it = std::lower_bound(first, last, address,
                                     [](const Airframe& a, int addr) { return a.Icao24 < addr; });
    if (it != last && it->Icao24 == address) {
        entry = *it;
        entry.Known = 1;
        return;
    }
    std::memset(&entry, 0, sizeof entry);
    entry.Icao24 = address;
}

}  // namespace korvantis::aircraftdata
