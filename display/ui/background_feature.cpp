#include "display/ui/background_feature.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMainWindow>
#include <QMenu>
#include <QProgressBar>
#include <QSlider>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <exception>

#include "display/picture_filter.h"
#include "display/projection.h"
#include "display/ui/map_feature.h"
#include "display/ui/map_tools_feature.h"
#include "display/ui/tile_notice_window.h"
#include "display/ui/view_menus_feature.h"
#include "links/downloader.h"
#include "links/endpoints.h"
#include "platform/canvas.h"
#include "platform/command_line.h"
#include "platform/programdir.h"

namespace {

constexpr int kImageEnabled = 12;
constexpr int kImageDisabled = 13;
// The downloader may be busy with another file (a map archive): the tile
// waits for it this often, this long apart, before it counts as failed.
constexpr int kBusyRetries = 240;
constexpr int kBusyRetryMs = 250;

QString BaseFor(PictureSource source, const Endpoints& e)
{
    switch (source) {
    case PictureSource::OpenStreetMap:
        return e.OsmTileServer;
    case PictureSource::MapQuestAerial:
        return e.MapQuestAerialServer;
    case PictureSource::MapQuestOsm:
    case PictureSource::Terrain:
        break;
    }
    return e.MapQuestTileServer;
}

}  // namespace

// One tile build: what it was started for and how far it got.
struct BackgroundFeature::TileBuild {
    ViewState View;            // the view the picture is made for
    QSize MapSize;
    PictureSource Source = PictureSource::MapQuestOsm;
    PictureFilter Filter = PictureFilter::Pale;
    std::vector<TileIndex> Tiles;
    size_t Next = 0;           // the tile being done
    QImage Picture;            // the new picture
    QImage Fallback;
    // Cached tiles decoded ahead, a batch at a time; Ahead[i] set when tile
    // i was tried (its image null when the file was no tile).
    std::vector<QImage> Decoded;
    std::vector<bool> Ahead;
    bool Refetch = false;      // the cached file of this tile did not decode
    int BusyTries = 0;
    QString Name, File;        // cache name and full file name of the tile
};

BackgroundFeature::BackgroundFeature(MapFeature& map, ViewMenusFeature& menus, MapToolsFeature& tools,
                                     Downloader& downloader, Endpoints& endpoints, CommandLineFlags& switches,
                                     InfoSink& info)
    : map_(map), menus_(menus), downloader_(downloader), endpoints_(endpoints), switches_(switches), info_(info)
{
    ShowNotice = [this] {
        if (notice_) notice_->exec();
    };
    // "PostOSM": the border point, then the background picture.
    tools.BuildBackground = [this] { MakePicture(); };
}

BackgroundFeature::~BackgroundFeature()
{
    alive_.reset();
    // Only a tile of ours is cancelled: while the build waits for another
    // download, that one goes on to its own end.
    if (fetching_) downloader_.Cancel();
    if (cursorSet_) QApplication::restoreOverrideCursor();
}

void BackgroundFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    QToolBar* bar = frame.ToolBar();
    button_ = new QToolButton(bar);
    button_->setObjectName(QStringLiteral("ToolButton7"));
    button_->setText(QStringLiteral("Picture"));
    button_->setToolTip(QStringLiteral("generate background picture"));
    button_->setStatusTip(QStringLiteral("generate background picture"));
    button_->setProperty("imageIndex", kImageDisabled);
    button_->setEnabled(false);
    bar->addWidget(button_);
    connect(button_, &QToolButton::clicked, this, frame.Guard([this] { MakePicture(); }));

    QMenu* maps = frame.Menu("loadMaps1", "load Maps");
    item_ = maps->addAction(QStringLiteral("Background Picture"));
    item_->setObjectName(QStringLiteral("OSMmap1"));
    item_->setEnabled(false);
    connect(item_, &QAction::triggered, this, frame.Guard([this] { MakePicture(); }));

    // The clean-up items follow the sources in Config > "Background Picture".
    QMenu* sources = menus_.PictureSourceMenu();
    sources->addSeparator();
    cleanOsm_ = sources->addAction(QStringLiteral("cleanup osm"));
    cleanOsm_->setObjectName(QStringLiteral("cleanuposm1"));
    cleanOsm_->setStatusTip(QStringLiteral("erase faulty OSM-data from local harddrive"));
    cleanOsm_->setToolTip(QStringLiteral("erase faulty OSM-data from local harddrive"));
    connect(cleanOsm_, &QAction::triggered, this, frame.Guard([this] { CleanUpOsm(); }));
    cleanSrtm_ = sources->addAction(QStringLiteral("cleanup srtm"));
    cleanSrtm_->setObjectName(QStringLiteral("cleanupsrtm1"));
    cleanSrtm_->setStatusTip(QStringLiteral("erase faulty SRTM-data from local harddrive"));
    cleanSrtm_->setToolTip(QStringLiteral("erase faulty SRTM-data from local harddrive"));
    connect(cleanSrtm_, &QAction::triggered, this, frame.Guard([this] { CleanUpSrtm(); }));

    progress_ = new QProgressBar(frame.StatusBar());
    progress_->setObjectName(QStringLiteral("ProgressBar1"));
    progress_->setRange(0, 100);
    progress_->setMaximumWidth(160);
    frame.StatusBar()->addPermanentWidget(progress_);
    progress_->hide();

    // Made at start, shown when needed; a window of its own, so its
    // widgets' names stay apart from the main window's.
    notice_ = std::make_unique<TileNoticeWindow>();

    if (QSlider* zoom = map_.ZoomBar())
        connect(zoom, &QSlider::valueChanged, this, [this] { UpdateEnabled(); });
}

void BackgroundFeature::AddSteps(ProgramSteps& steps)
{
    // Damaged tiles out of the cache, with the map-region items.
    steps.OnStart(StartStep::MapRegionsAndLogs, [this] {
        CleanUpTileFolder(ProgramDir() + QStringLiteral("osm"));
        KeepItemLast();
    });
    steps.OnStart(StartStep::HideDecoderMenus, [this] {
        if (progress_) progress_->hide();
    });
    steps.OnStart(StartStep::ViewCache, [this] { UpdateEnabled(); });
    steps.OnStart(StartStep::StartupView, [this] { UpdateEnabled(); });
}

void BackgroundFeature::KeepItemLast()
{
    // Items added to "load Maps" after this one go before it.
    if (!item_ || !frame_) return;
    QMenu* maps = frame_->Menu("loadMaps1", "load Maps");
    if (!maps->actions().isEmpty() && maps->actions().last() == item_) return;
    maps->removeAction(item_);
    maps->addAction(item_);
}

void BackgroundFeature::UpdateEnabled()
{
    if (!button_ || building_) return;
    const bool on = map_.Display().View.Zoom > 20;
    item_->setEnabled(on);
    button_->setEnabled(on);
    button_->setProperty("imageIndex", on ? kImageEnabled : kImageDisabled);
}

void BackgroundFeature::SetProgress(int percent)
{
    if (progress_) progress_->setValue(std::clamp(percent, 0, 100));
}

void BackgroundFeature::MakePicture()
{
    if (building_) return;   // one build at a time
    building_ = true;
    tileWaitShown_ = false;
    if (button_) {
        button_->setDown(true);
        button_->setProperty("imageIndex", kImageDisabled);
    }
    if (item_) item_->setEnabled(false);
    // The clean-ups would delete the files a build is writing.
    if (cleanOsm_) cleanOsm_->setEnabled(false);
    if (cleanSrtm_) cleanSrtm_->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    cursorSet_ = true;
    try {
        if (map_.Display().Layers.Source == PictureSource::Terrain) {
            if (progress_) {
                progress_->setValue(0);
                progress_->show();
            }
            if (!BuildTerrain) {
                EndBuild(false);
                return;
            }
            std::weak_ptr<bool> alive = alive_;
            auto done = std::make_shared<bool>(false);
            BuildTerrain([this, alive, done] {
                if (alive.expired() || *done) return;
                *done = true;
                EndBuild(map_.Display().Bitmaps.TerrainPresent);
            });
        } else {
            StartTileBuild();
        }
    } catch (...) {
        build_.reset();
        EndBuild(false);
        throw;
    }
}

void BackgroundFeature::EndBuild(bool made)
{
    build_.reset();
    if (progress_) progress_->hide();
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    if (button_) button_->setDown(false);
    if (cleanOsm_) cleanOsm_->setEnabled(true);
    if (cleanSrtm_) cleanSrtm_->setEnabled(true);
    building_ = false;
    UpdateEnabled();
    if (BuildDone) BuildDone(made);
}

// ---- the tile build ----------------------------------------------------------

void BackgroundFeature::StartTileBuild()
{
    SituationDisplay& d = map_.Display();
    build_ = std::make_unique<TileBuild>();
    TileBuild& b = *build_;
    b.View = d.View;
    RefreshCenterSinCos(b.View);
    b.MapSize = d.Bitmaps.Map.size();
    b.Source = d.Layers.Source;
    b.Filter = d.Layers.Filter;
    const int w = std::max(1, b.MapSize.width()), h = std::max(1, b.MapSize.height());
    b.Tiles = WalkTiles(b.View, w, h, TileZoom(b.View.Zoom)).Tiles;
    b.Picture = QImage(w, h, QImage::Format_RGB32);
    b.Picture.fill(ArgbFromBgr(d.Colours.Back));
    b.Fallback = FallbackTile(b.Filter);
    b.Decoded.resize(b.Tiles.size());
    b.Ahead.assign(b.Tiles.size(), false);
    Continue();
}

void BackgroundFeature::Continue()
{
    try {
        while (build_ && build_->Next < build_->Tiles.size()) {
            TileBuild& b = *build_;
            const TileIndex& t = b.Tiles[b.Next];
            if (b.File.isEmpty()) {
                b.Name = TileCacheName(b.Source, t);
                b.File = ProgramDir() + b.Name;
                b.Refetch = false;
                b.BusyTries = 0;
            }
            if (missing_.contains(b.Name)) {
                DrawCurrent(b.Fallback);
                continue;
            }
            if (!b.Refetch && QFileInfo(b.File).isFile()) {
                DecodeAhead();
                QImage tile = std::move(b.Decoded[b.Next]);
                b.Decoded[b.Next] = QImage();
                if (!tile.isNull()) {
                    DrawCurrent(tile);
                    continue;
                }
                // A damaged cache file: away with it, and fetched again once.
                QFile::remove(b.File);
                b.Refetch = true;
            }
            if (b.Source == PictureSource::OpenStreetMap && !tileWaitShown_ && !switches_.NoTileWait) {
                tileWaitShown_ = true;
                // The notice runs an event loop of its own: whatever
                // happens meanwhile, the build goes on only if it is still there.
                std::weak_ptr<bool> alive = alive_;
                if (ShowNotice) ShowNotice();
                if (alive.expired() || !build_) return;
            }
            Fetch();
            return;   // goes on when the answer is in
        }
        if (build_) FinishTileBuild(true);
    } catch (const std::exception& e) {
        if (frame_) frame_->LogError(QStringLiteral("background picture: ") + QString::fromLocal8Bit(e.what()));
        FinishTileBuild(false);
    } catch (...) {
        FinishTileBuild(false);
    }
}

void BackgroundFeature::DecodeAhead()
{
    // The cached files of this tile and of those after it, side by side.
    constexpr size_t kBatch = 32;
    TileBuild& b = *build_;
    if (b.Ahead[b.Next]) return;
    QStringList files;
    std::vector<size_t> which;
    for (size_t i = b.Next; i < b.Tiles.size() && which.size() < kBatch; ++i) {
        if (b.Ahead[i]) continue;
        const QString name = TileCacheName(b.Source, b.Tiles[i]);
        if (i != b.Next && (missing_.contains(name) || !QFileInfo(ProgramDir() + name).isFile())) continue;
        files << ProgramDir() + name;
        which.push_back(i);
    }
    std::vector<QImage> images = DecodeTileFiles(files, TileFormatOf(b.Source));
    for (size_t j = 0; j < which.size(); ++j) {
        b.Decoded[which[j]] = std::move(images[j]);
        b.Ahead[which[j]] = true;
    }
}

void BackgroundFeature::Fetch()
{
    TileBuild& b = *build_;
    QDir().mkpath(QFileInfo(b.File).absolutePath());
    const QString url = TileUrl(b.Source, BaseFor(b.Source, endpoints_), b.Tiles[b.Next]);
    std::weak_ptr<bool> alive = alive_;
    const bool started = downloader_.Start(url, b.File, [this, alive](const DownloadOutcome& outcome) {
        if (alive.expired()) return;
        fetching_ = false;
        if (!build_) return;
        Fetched(outcome);
    });
    if (started) {
        fetching_ = true;
        return;
    }
    // Another download is under way: the tile waits for it a while.
    if (++b.BusyTries <= kBusyRetries) {
        QTimer::singleShot(kBusyRetryMs, this, [this, alive] {
            if (alive.expired() || !build_) return;
            Fetch();
        });
        return;
    }
    DrawCurrent(b.Fallback);
    Continue();
}

void BackgroundFeature::Fetched(const DownloadOutcome& outcome)
{
    TileBuild& b = *build_;
    if (outcome.Ok) {
        QImage tile = DecodeTileFile(b.File, TileFormatOf(b.Source));
        if (tile.isNull()) {
            // Not a tile (an error page, a picture of another size): not kept.
            QFile::remove(b.File);
            DrawCurrent(b.Fallback);
        } else {
            DrawCurrent(tile);
        }
    } else {
        // Only "not found" is final for this run; anything else (time-out,
        // server error, no room on the disk) is asked for again next time.
        if (outcome.Status == 404) missing_.insert(b.Name);
        DrawCurrent(b.Fallback);
    }
    Continue();
}

void BackgroundFeature::DrawCurrent(QImage tile)
{
    TileBuild& b = *build_;
    if (tile.cacheKey() != b.Fallback.cacheKey()) FilterPicture(tile, b.Filter);
    DrawTile(b.Picture, tile, b.Tiles[b.Next], b.View);
    ++b.Next;
    b.File.clear();
    b.Name.clear();
}

void BackgroundFeature::FinishTileBuild(bool ok)
{
    if (!build_) return;
    SituationDisplay& d = map_.Display();
    TileBuild& b = *build_;
    // A picture made for a centre the map has left since would be shown in
    // the wrong place: it is not taken.
    // The user is told, or the wait would end with the old picture and no word.
    if (ok && (d.View.CenterLat != b.View.CenterLat || d.View.CenterLon != b.View.CenterLon)) {
        ok = false;
        if (frame_)
            frame_->LogError(QStringLiteral("background picture: the view moved during the build"));
        info_.AddInfoLine(QStringLiteral("OSM: view moved, please retry"));
    }
    // Nor one of a source given up meanwhile.
    if (ok && d.Layers.Source != b.Source) {
        ok = false;
        info_.AddInfoLine(QStringLiteral("OSM: source changed, please retry"));
    }
    if (ok) {
        d.Bitmaps.Tiles = std::move(b.Picture);
        d.Bitmaps.TilesPresent = true;
        PictureView& v = d.Bitmaps.TilesView;
        v.Lat = b.View.CenterLat;
        v.Lon = b.View.CenterLon;
        v.Zoom = b.View.Zoom;
        v.OffsetX = v.OffsetY = 0;
        menus_.PictureMade(false);
        map_.Repaint(false, true);
    }
    EndBuild(ok);
}

// ---- clean-up ------------------------------------------------------------------

void BackgroundFeature::CleanUpOsm()
{
    if (building_) return;   // the build's own files are not touched
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    CleanUpTileFolder(ProgramDir() + QStringLiteral("osm"));
}

void BackgroundFeature::CleanUpSrtm()
{
    if (building_) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct Restore {
        ~Restore() { QApplication::restoreOverrideCursor(); }
    } restore;
    if (CleanUpTerrain) CleanUpTerrain();
}
