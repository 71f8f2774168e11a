#pragma once
// The map data: the world outline, the region maps of the "load Maps" menu
// with "unload all Maps", the towns with the population choice of
// Config > Towns, the airports with their runways and ILS (and the airport
// grid), ATS routes, radar sites and GPX files, each loaded at its start-up
// step into the situation display's tables.
#include <QObject>
#include <array>
#include <memory>

#include "display/ui/town_reload.h"
#include "intake/airport_grid.h"
#include "mapdata/map_regions.h"
#include "mapdata/outlines.h"
#include "mapdata/places.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "mapdata/ui/layer.h"

class QAction;
class QMenu;
namespace korvantis::display::ui {
class MapFeature;
}  // namespace korvantis::display::ui

namespace korvantis::mapdata::ui {

class MapDataFeature : public QObject, public Feature, public MapDataHost, public TownReload {
    Q_OBJECT
public:
    // info: the info list, where the loaders tell what they loaded.
    MapDataFeature(MapFeature& map, AirportGrid& grid, InfoSink& info);
    ~MapDataFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;

    // The start-up steps' work.
    void LoadWorldOutline();
    void LoadDataFiles();
    void LoadTowns();
    // The towns of at least this many millions (the Towns items of Config).
    void LoadTownsOver(double millions) override;

    // A region's handler, by its index in kMapRegions (also for the RAW-data
    // client's default peer); a loaded region is left as it is.
    void LoadRegion(int index);
    void UnloadAllMaps();
    void SetTownThreshold(TownThreshold t);
    TownThreshold Threshold() const { return threshold_; }

    MapTables& Tables();
    OutlineLoader& Outlines() { return outlines_; }
    MapRegions& Regions() { return regions_; }
    // The first start (no settings file yet) loads every region there is.
    bool LoadAllAtFirstStart = true;
    // The region items enabled and checked as the regions are.
    void ShowRegions();

    // MapDataHost
    void Warn(const QString& text) override;

private:
    void Repaint();

    MapFeature& map_;
    AirportGrid& grid_;
    OutlineLoader outlines_;
    MapRegions regions_;
    TownThreshold threshold_ = TownThreshold::Over100k;
    MainFrame* frame_ = nullptr;
    std::array<QAction*, kMapRegionCount> regionItems_{};
    std::array<QAction*, 4> townItems_{};
};

}  // namespace korvantis::mapdata::ui
