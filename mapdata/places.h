#pragma once
// Towns ("extra/citys.txt"), the airport database
// ("extra/GlobalAirportDatabase_dos.txt") with the airport grid, and the
// runway and ILS files ("ssb1/*apt.out", "ssb1/*ils.out").
#include <QByteArray>
#include <QHash>
#include <QString>

#include "display/map_tables.h"
#include "intake/airport_grid.h"
#include "mapdata/map_files.h"
#include "mapdata/layer.h"

namespace korvantis::mapdata {

using TownTable = FixedTable<Town, 4000>;
using AirportTable = FixedTable<Airport, 6000>;

// The population thresholds of Config > Towns.
enum class TownThreshold { Over100k, Over300k, Over1Million, Over3Million };
double TownThresholdMillions(TownThreshold t);

// Replaces the town table with the towns of "extra/citys.txt" whose
// population (millions) is at least threshold.  A file that cannot be read
// keeps the table as it was.
void LoadTowns(TownTable& towns, double threshold, MapDataHost& host,
               const QString& name = QStringLiteral("extra/citys.txt"));

// Replaces the airport table with the airport database and marks every
// airport in the grid (cleared first).
void LoadPorts(const QString& name, AirportTable& airports, AirportGrid& grid, MapDataHost& host);

// The index of the first airport whose ICAO code is exactly icao; -1 when
// there is none.
int FindAirport(const AirportTable& airports, const char* icao, int length);
inline int FindAirport(const AirportTable& airports, const QByteArray& icao)
{
    return FindAirport(airports, icao.constData(), static_cast<int>(icao.size()));
}

// The airports of a table by their ICAO code, built once for a load of the
// runway and ILS files: Find answers what FindAirport answers (the first
// airport of a code), without searching the whole table for every block.
// The table must not gain or lose airports while the index is used.
class AirportIndex {
public:
    explicit AirportIndex(const AirportTable& airports);
    int Find(const char* icao, int length) const;
    int Find(const QByteArray& icao) const { return Find(icao.constData(), static_cast<int>(icao.size())); }

private:
    QHash<QByteArray, int> first_;
};

// A coordinate line "+50.0331+008.5706": latitude up to the first sign at
// the second character or later, longitude from it ("+-" counts as "-").
// False, with a pen-up point (Visible false), when it does not parse or
// lies off the globe.
bool RunwayCoordinate(const char* p, const char* end, GeoPoint& out);
inline bool RunwayCoordinate(const QByteArray& text, GeoPoint& out)
{
    return RunwayCoordinate(text.constData(), text.constData() + text.size(), out);
}

// One runway file / ILS file; blocks of unknown airports are dropped.  The
// index, when given, is one of airports.
void LoadRunwayFile(const QString& name, AirportTable& airports, MapDataHost& host,
                    const AirportIndex* index = nullptr);
void LoadIlsFile(const QString& name, AirportTable& airports, MapDataHost& host,
                 const AirportIndex* index = nullptr);
// Every "ssb1/*apt.out" resp. "ssb1/*ils.out" of the program folder.
void LoadAllRunwayFiles(AirportTable& airports, MapDataHost& host);
void LoadAllIlsFiles(AirportTable& airports, MapDataHost& host);

}  // namespace korvantis::mapdata
