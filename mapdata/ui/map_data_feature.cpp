/*
 * Connects the map data loaders to the main frame. It builds one menu item per map region, whose
 * enabled and checked state follows the MapRegions object, plus a settings key per region. It also
 * registers start-up steps that load the outlines, the data files and, at a first start, every
 * region. Region state lives in regions_, and each change reruns ShowRegions through its Changed
 * callback. Until Build has made the items, ShowRegions skips them. Towns load either at the
 * stored threshold_ or at a given number of millions.
 */
#include "mapdata/ui/map_data_feature.h"

#include "platform/programdir.h"

#include <QFileInfo>

#include <QAction>
#include <QActionGroup>
#include <QMenu>

#include "display/ui/map_feature.h"
#include "mapdata/overlays.h"
#include "platform/settings_file.h"
#include "platform/ui/message_box.h"

namespace korvantis::mapdata::ui {

namespace {

// One population choice of Config > Towns, with its object name, caption, settings key and
// threshold. SetTownThreshold pairs kTownItems[i] with townItems_[i], so the two arrays must keep
// the same order.
struct TownItem {
    const char* Name;
    const char* Caption;
    const char* Key;
    TownThreshold Threshold;
};
constexpr TownItem kTownItems[4] = {
    {"N1000001", ">100.000", "Town_100k", TownThreshold::Over100k},
    {"N5000001", ">300.000", "Town_300k", TownThreshold::Over300k},
    {"N1Million1", ">1 Million", "Town_1M", TownThreshold::Over1Million},
    {"N3Million1", ">3 Million", "Town_3M", TownThreshold::Over3Million},
};

} // namespace

MapDataFeature::MapDataFeature(MapFeature& map, AirportGrid& grid, InfoSink& info)
    : MapDataHost(info),
      map_(map),
      grid_(grid),
      outlines_(map.Display().Tables, *this),
      regions_(outlines_, map.Display().Tables, [this] { Repaint(); })
{
    // Set after construction so that the menu follows every change of the regions. Before Build
    // every item pointer is null and ShowRegions changes nothing.
    regions_.Changed = [this] { ShowRegions(); };
}

MapDataFeature::~MapDataFeature() = default;

MapTables& MapDataFeature::Tables() { return map_.Display().Tables; }

void MapDataFeature::Repaint() { map_.Repaint(true, true); }

void MapDataFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    QMenu* maps = frame.Menu("loadMaps1", "load Maps");
    maps->setToolTip(QStringLiteral("load maps with the outline of the states of the worls"));
    maps->setToolTipsVisible(true);
    // Each item starts unchecked and disabled. The ShowRegions call at the end of Build then sets
    // it from the region's state.
    for (int i = 0; i < kMapRegionCount; ++i) {
        QAction* a = maps->addAction(QString::fromLatin1(kMapRegions[i].Caption));
        a->setObjectName(QString::fromLatin1(kMapRegions[i].Item));
        a->setCheckable(true);
        a->setChecked(false);
        a->setEnabled(false);
        // A click toggles a checkable item by itself; the region's loaded
        // state owns the check mark, so it is shown again after every
        // click, also when the region was loaded already and stays so.
        connect(a, &QAction::triggered, this, [this, i] {
            frame_->RunGuarded([this, i] { LoadRegion(i); });
            ShowRegions();
        });
        regionItems_[i] = a;
    }
    QAction* line = maps->addAction(QStringLiteral("--------------"));
    line->setObjectName(QStringLiteral("N_mapsline"));
    line->setEnabled(false);
    QAction* unload = maps->addAction(QStringLiteral("unload all Maps"));
    unload->setObjectName(QStringLiteral("removeallMaps1"));
    connect(unload, &QAction::triggered, this, [this] { frame_->RunGuarded([this] { UnloadAllMaps(); }); });

    ShowRegions();
}

void MapDataFeature::AddSettings(InitFile& t)
{
    // A region is written when its item is checked (it is loaded), so a
    // loaded region stays loaded after a map download enables its item
    // again; read, "1" loads a region whose item is enabled.
    t.SetGroup(SettingsGroup::MapRegions);
    for (int i = 0; i < kMapRegionCount; ++i) {
        const QString key = QLatin1String(kMapRegions[i].Key);
        t.Add(
            key,
            [this, i](const QString& v, const InitFile::Reader&) {
                // A saved "1" for a region that is disabled is ignored, so settings never load a
                // region the menu could not offer.
                if (InitBool(v) && regions_.Enabled[i]) LoadRegion(i);
            },
            [this, i, key](QStringList& lines) {
                if (regions_.Checked[i]) lines << WriteInitBool(key, true);
            });
    }
}

void MapDataFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::MapRegionsAndLogs, [this] { regions_.CheckContinents(); });
    steps.OnStart(StartStep::WorldOutline, [this] { LoadWorldOutline(); });
    steps.OnStart(StartStep::DataFiles, [this] { LoadDataFiles(); });
    // The very first start has no settings file yet: every region there is
    // loaded, so a new user sees the borders at once.
    steps.OnStart(StartStep::ServerSwitches, [this] {
        // Turning LoadAllAtFirstStart off skips this step, and a region already checked is not
        // loaded twice.
        if (LoadAllAtFirstStart && !QFileInfo::exists(ProgramDir() + QStringLiteral("initfile.txt")))
            for (int i = 0; i < kMapRegionCount; ++i)
                if (regions_.Enabled[i] && !regions_.Checked[i])
                    LoadRegion(i);
    });
}

void MapDataFeature::LoadWorldOutline() { outlines_.LoadWorldOutline(); }

void MapDataFeature::LoadDataFiles()
{
    // The airport table is replaced first because the runway and ILS files attach their blocks to
    // airports already in it and drop the blocks of unknown airports. Read earlier, those blocks
    // would be lost, or their airports replaced by LoadPorts.
    MapTables& t = Tables();
    LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), t.Airports, grid_, *this);
    LoadAllRunwayFiles(t.Airports, *this);
    LoadAllIlsFiles(t.Airports, *this);
    LoadAllAtsFiles(t.AtsPoints, *this);
    LoadRadarSites(t.RadarSites, *this);
    LoadAllGpxFiles(t.GpxPoints, *this);
}

// Converts the stored threshold with TownThresholdMillions. LoadTownsOver takes the millions
// directly and leaves threshold_ as it is.
void MapDataFeature::LoadTowns() { mapdata::LoadTowns(Tables().Towns, TownThresholdMillions(threshold_), *this); }

void MapDataFeature::LoadTownsOver(double millions) { mapdata::LoadTowns(Tables().Towns, millions, *this); }

void MapDataFeature::LoadRegion(int index) { regions_.LoadRegion(index); }

void MapDataFeature::UnloadAllMaps() { regions_.UnloadAll(); }

void MapDataFeature::SetTownThreshold(TownThreshold t)
{
    threshold_ = t;
    // The four thresholds in kTownItems differ, so exactly the item whose threshold equals t ends
    // up checked. Items not made yet are null and skipped.
    for (int i = 0; i < 4; ++i)
        if (townItems_[i]) townItems_[i]->setChecked(kTownItems[i].Threshold == t);
}

void MapDataFeature::ShowRegions()
{
    for (int i = 0; i < kMapRegionCount; ++i) {
        // Null until Build has added the region's item.
        if (!regionItems_[i]) continue;
        regionItems_[i]->setEnabled(regions_.Enabled[i]);
        regionItems_[i]->setChecked(regions_.Checked[i]);
    }
}

void MapDataFeature::Warn(const QString& text) { ShowMessageBox(MsgKind::Warning, QString(), text); }

}  // namespace korvantis::mapdata::ui
