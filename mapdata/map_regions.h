#pragma once
// The sixteen map regions of the "load Maps" menu: their folders below
// "maps/", which of them have map files (Enabled) and which are loaded
// (Checked), loading one and unloading all.
#include <QString>
#include <array>
#include <functional>

#include "mapdata/outlines.h"
#include "mapdata/layer.h"

namespace korvantis::mapdata {

struct MapRegion {
    const char* Item;      // object name of its menu item
    const char* Caption;
    const char* Folder;    // below "maps/"
    const char* Key;       // settings key
};
constexpr int kMapRegionCount = 16;
extern const std::array<MapRegion, kMapRegionCount> kMapRegions;
// The index of the region of a folder ("europe/east"), -1 when none.
int MapRegionIndex(const char* folder);

class MapRegions {
public:
    // repaint: a full re-projection and redraw of the map.
    MapRegions(OutlineLoader& loader, MapTables& tables, std::function<void()> repaint)
        : loader_(loader), tables_(tables), repaint_(std::move(repaint))
    {
    }

    // Enabled of every region := its folder holds map files.
    void CheckContinents();
    // The region's handler: its map files loaded and redrawn, the region
    // disabled and checked.  A region that is loaded already is left as it
    // is (answers false), so repeated calls never load it twice.
    bool LoadRegion(int index);
    // "unload all Maps": the detailed borders and labels emptied, every
    // region unchecked, Enabled from the folders, redrawn.  The world
    // outline stays.
    void UnloadAll();

    std::array<bool, kMapRegionCount> Enabled{};
    std::array<bool, kMapRegionCount> Checked{};
    // Called after Enabled or Checked changed, for the menu items.
    std::function<void()> Changed;

private:
    void Notify()
    {
        if (Changed) Changed();
    }
    OutlineLoader& loader_;
    MapTables& tables_;
    std::function<void()> repaint_;
};

}  // namespace korvantis::mapdata
