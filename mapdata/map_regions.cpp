/*
 * Holds the fixed table of map regions and, per region, whether its folder has map files (Enabled)
 * and whether it is loaded (Checked). MapRegionIndex looks a folder up in the table.
 * CheckContinents sets Enabled from the disk. LoadRegion hands one folder to the OutlineLoader.
 * UnloadAll empties the shared MapTables and re-runs CheckContinents. Every change ends in Notify,
 * which calls Changed for the menu; loading and unloading also call repaint_.
 */
#include "mapdata/map_regions.h"

#include <cstring>

#include "platform/programdir.h"

namespace korvantis::mapdata {

// The position of an entry is its index in Enabled and Checked and the value MapRegionIndex
// answers.
const std::array<MapRegion, kMapRegionCount> kMapRegions = {{
    {"Europewest1", "Europe West", "europe/west", "MapsEuWest"},
    {"EuropeUK1", "Europe UK", "europe/uk", "MapsEuUK"},
    {"EuropeNorth1", "Europe North", "europe/north", "MapsEuNorth"},
    {"EuropeSouth1", "Europe South", "europe/south", "MapsEuSouth"},
    {"EuropeEast1", "Europe East", "europe/east", "MapsEuEast"},
    {"EuropeBalkan1", "Europe Balkan", "europe/balkan", "MapsEuBalkan"},
    {"Russia1", "Russia", "gus", "MapsRussia"},
    {"Afrika1", "Africa", "africa", "MapsAfrica"},
    {"Asiawest1", "Asia west", "asia/west", "MapsAsiaWest"},
    {"Asiacentral1", "Asia central", "asia/central", "MapsAsiaCentre"},
    {"Asia1", "Asia east", "asia/east", "MapsAsiaEast"},
    {"Antarctika1", "Antarctica", "antarctica", "MapsAntarctica"},
    {"Northamerica1", "Northamerica Canada. Alaska ...", "northamerica/canada", "MapsAmericaNorthCan"},
    {"NorthamericaUSA1", "Northamerica USA ex. Alaska", "northamerica/usa", "MapsAmericaNorthUsa"},
    {"NorthamericaCarib2", "Northamerica Caribian", "northamerica/carib", "MapsAmericaNorthCar"},
    {"Southamerica1", "Southamerica", "southamerica", "MapsAmericaSouth"},
}};

int MapRegionIndex(const char* folder)
{
    // Linear search with an exact, case-sensitive compare; folder must be a valid C string because
    // strcmp reads it.
    for (int i = 0; i < kMapRegionCount; ++i)
        if (std::strcmp(kMapRegions[i].Folder, folder) == 0) return i;
    return -1;
}

void MapRegions::CheckContinents()
{
    // Every region is recomputed, including loaded ones that LoadRegion had disabled.
    for (int i = 0; i < kMapRegionCount; ++i) Enabled[i] = RegionMapsPresent(QLatin1String(kMapRegions[i].Folder));
    Notify();
}

bool MapRegions::LoadRegion(int index)
{
    // Out of range or already checked: nothing is loaded and nothing is notified.
    if (index < 0 || index >= kMapRegionCount || Checked[index]) return false;
    // For example "europe/east" reads the folder "<program dir>maps/europe/east".
    loader_.LoadAllMaps(ProgramDir() + QStringLiteral("maps/") + QLatin1String(kMapRegions[index].Folder));
    if (repaint_) repaint_();
    Enabled[index] = false;
    Checked[index] = true;
    Notify();
    return true;
}

void MapRegions::UnloadAll()
{
    // Only the detailed tables are emptied; WorldPoints is left alone.
    tables_.MapPoints.Clear();
    tables_.StateNames.Clear();
    // Checked is cleared before CheckContinents, so the Notify it sends already reports every
    // region unchecked.
    Checked.fill(false);
    CheckContinents();
    if (repaint_) repaint_();
}

}  // namespace korvantis::mapdata
