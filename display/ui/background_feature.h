#pragma once
// The background pictures' controls: the picture button "ToolButton7" and
// the item "Background Picture" at the end of "load Maps", which build the
// tile picture of the current view (or the terrain picture when the source
// "SRTM" is chosen), the clean-up items of the two caches, the progress bar
// "ProgressBar1" with its cancel button, and the notice window shown before
// OpenStreetMap downloads.  The progress bar also shows the progress of any
// download of the program's downloader (map archives, the aircraft
// database, terrain files), and its cancel button ends that download and a
// tile build under way.
//
// A tile build runs on the event loop: the tiles of the view are taken from
// the cache, the missing ones fetched several at once (each with a deadline
// of its own, so one stalled tile cannot hold the build), and everything is
// drawn in walk order into a new picture that replaces the shown one only
// when the build went through; a cancelled build keeps the old picture.  A tile the server does not have (404) is drawn as the red
// square and not asked for again in this run; a tile that failed for any
// other reason is asked for again at the next build.
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "display/map_style.h"
#include "display/tile_background.h"
#include "display/view_state.h"
#include "platform/info_sink.h"
#include "platform/ui/feature.h"
#include "display/ui/layer.h"

class QAction;
class QProgressBar;
class QToolButton;
namespace korvantis::links {
class Downloader;
struct DownloadOutcome;
struct Endpoints;
}  // namespace korvantis::links
namespace korvantis::platform {
struct CommandLineFlags;
}  // namespace korvantis::platform

namespace korvantis::display::ui {

class MapFeature;
class MapToolsFeature;
class TerrainBuild;
class TileNoticeWindow;
class ViewMenusFeature;

class BackgroundFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // terrain: builds the terrain picture when the source "SRTM" is chosen;
    // its progress shows on the progress bar, its picture on the map.
    BackgroundFeature(MapFeature& map, ViewMenusFeature& menus, MapToolsFeature& tools, TerrainBuild& terrain,
                      Downloader& downloader, Endpoints& endpoints, CommandLineFlags& switches, InfoSink& info);
    ~BackgroundFeature() override;

    void Build(MainFrame& frame) override;
    void AddSteps(ProgramSteps& steps) override;
    void ShowTick(int /*ticks*/) override { UpdateEnabled(); }

    // Builds the picture of the source chosen; refused while
    // a build runs.
    void MakePicture();
    bool Building() const { return building_; }
    // "cleanup osm" and "cleanup srtm", with the hourglass.
    void CleanUpOsm();
    void CleanUpSrtm();
    // The button and the item are enabled while Zoom > 20.
    void UpdateEnabled();
    // The progress bar of the terrain build, 0..100.
    void SetProgress(int percent);
    // The cancel button: ends a tile build under way (the old picture
    // stays) and the downloader's transfer.
    void CancelDownloads();

    // Tiles fetched at once, and how long one tile may take.
    static constexpr int kParallelTiles = 4;
    int TileDeadlineMs = 20000;

    // Shows the notice before the first OpenStreetMap download of a build
    // and returns when it is closed; by default the window "wait4osm",
    // modal.  Tests put their own here.
    std::function<void()> ShowNotice;

    // The tiles found missing (404) in this run, by cache name.
    const QSet<QString>& MissingTiles() const { return missing_; }
    TileNoticeWindow* NoticeWindow() const { return notice_.get(); }
    QToolButton* Button() const { return button_; }
    QProgressBar* ProgressBar() const { return progress_; }
    QToolButton* CancelButton() const { return cancel_; }

private:
    struct TileBuild;
    void StartTileBuild();
    void Continue();
    void DecodeAhead(size_t from);
    int FreeSlot() const;
    void Fetch(size_t tile, int slot);
    void Fetched(size_t tile, const DownloadOutcome& outcome);
    void Ready(size_t tile, QImage image);
    void FinishTileBuild(bool ok);
    void EndBuild();
    void StopTileFetches();
    void KeepItemLast();
    // Shows or hides the progress bar and its button for what runs now.
    void RefreshProgress();
    void OnDownloadProgress(qint64 received, qint64 total);

    MapFeature& map_;
    ViewMenusFeature& menus_;
    TerrainBuild& terrain_;
    Downloader& downloader_;
    Endpoints& endpoints_;
    CommandLineFlags& switches_;
    InfoSink& info_;
    MainFrame* frame_ = nullptr;
    QToolButton* button_ = nullptr;
    QAction* item_ = nullptr;
    QAction* cleanOsm_ = nullptr;
    QAction* cleanSrtm_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QToolButton* cancel_ = nullptr;
    // The tile build's own transfers, made at the first build.
    std::vector<std::unique_ptr<Downloader>> tileFetchers_;
    unsigned buildId_ = 0;
    std::unique_ptr<TileNoticeWindow> notice_;
    bool building_ = false;
    bool cursorSet_ = false;
    bool tileWaitShown_ = false;
    std::unique_ptr<TileBuild> build_;
    QSet<QString> missing_;
    // Dropped when the feature goes, so a late download answer finds nobody.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace korvantis::display::ui
