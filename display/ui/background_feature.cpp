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
#include "display/ui/terrain_build.h"
#include "display/ui/tile_notice_window.h"
#include "display/ui/view_menus_feature.h"
#include "links/downloader.h"
#include "links/endpoints.h"
#include "platform/canvas.h"
#include "platform/command_line.h"
#include "platform/programdir.h"

namespace korvantis::display::ui {

namespace {

constexpr int kImageEnabled = 12;
constexpr int kImageDisabled = 13;
// Cached tiles are looked at this far ahead of the one drawn next.
constexpr size_t kTileLookAhead = 64;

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
    unsigned Id = 0;
    size_t Next = 0;           // the next tile to draw (they are drawn in walk order)
    size_t Scan = 0;           // the next tile to look for in the cache or fetch
    QImage Picture;            // the new picture
    QImage Fallback;
    // Each tile's image once it is had (the fallback when it cannot be),
    // made ready for drawing where it came from the cache.
    std::vector<QImage> Images;
    std::vector<PreparedTile> Prepared;
    std::vector<bool> Have;
    std::vector<bool> Looked;  // its cache file was tried
    // Cached tiles decoded, filtered and made ready ahead, a batch at a
    // time; Ahead[i] set when tile i was tried (Decoded false when the file
    // was no tile).
    std::vector<PreparedTile> Decoded;
    std::vector<bool> Ahead;
    std::vector<int> Slot;     // the fetcher of each tile being fetched, -1 for none
    // What the server gave: the tiles had (from the cache or the server),
    // the fetches started and those that ended without any answer, whether
    // the server answered at all, and the reason the last fetch failed.  A
    // server that let the first round of fetches end without an answer is
    // given up for the rest of the build.
    size_t Arrived = 0;
    int Started = 0;
    int Unanswered = 0;
    bool Answered = false;
    bool GivenUp = false;
    QString Failure;
};

BackgroundFeature::BackgroundFeature(MapFeature& map, ViewMenusFeature& menus, MapToolsFeature& tools,
                                     TerrainBuild& terrain, Downloader& downloader, Endpoints& endpoints,
                                     CommandLineFlags& switches, InfoSink& info)
    : map_(map),
      menus_(menus),
      terrain_(terrain),
      downloader_(downloader),
      endpoints_(endpoints),
      switches_(switches),
      info_(info)
{
    ShowNotice = [this] {
        if (notice_) notice_->exec();
    };
    // The terrain build's progress on the bar; its picture, which it shows
    // on the map itself, checks its View item.
    connect(&terrain_, &TerrainBuild::progressChanged, this, [this](int percent) { SetProgress(percent); });
    connect(&terrain_, &TerrainBuild::pictureMade, this, [this] { menus_.PictureMade(true); });
    // "PostOSM": the border point, then the background picture.
    connect(&tools, &MapToolsFeature::backgroundWanted, this, [this] { MakePicture(); });
}

BackgroundFeature::~BackgroundFeature()
{
    alive_.reset();
    // Only the tiles' own transfers go (with their fetchers); another
    // download goes on to its own end.
    tileFetchers_.clear();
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
    cancel_ = new QToolButton(frame.StatusBar());
    cancel_->setObjectName(QStringLiteral("ProgressCancel"));
    cancel_->setText(QStringLiteral("cancel"));
    cancel_->setToolTip(QStringLiteral("cancel the download"));
    cancel_->setStatusTip(QStringLiteral("cancel the download"));
    frame.StatusBar()->addPermanentWidget(cancel_);
    cancel_->hide();
    connect(cancel_, &QToolButton::clicked, this, frame.Guard([this] { CancelDownloads(); }));
    connect(&downloader_, &Downloader::activeChanged, this, [this] { RefreshProgress(); });
    connect(&downloader_, &Downloader::progress, this, &BackgroundFeature::OnDownloadProgress);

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
    steps.OnStart(StartStep::HideDecoderMenus, [this] { RefreshProgress(); });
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
    // Run at every tick: only a change touches the controls.
    const bool on = map_.Display().View.Zoom > 20;
    if (item_->isEnabled() != on)
        item_->setEnabled(on);
    if (button_->isEnabled() != on)
        button_->setEnabled(on);
    const int image = on ? kImageEnabled : kImageDisabled;
    const QVariant shown = button_->property("imageIndex");
    if (!shown.isValid() || shown.toInt() != image)
        button_->setProperty("imageIndex", image);
}

void BackgroundFeature::SetProgress(int percent)
{
    if (progress_) progress_->setValue(std::clamp(percent, 0, 100));
}

void BackgroundFeature::RefreshProgress()
{
    if (!progress_) return;
    const bool on = building_ || downloader_.Busy();
    if (on && progress_->isHidden()) {
        progress_->setRange(0, 100);
        progress_->setValue(0);
    }
    progress_->setVisible(on);
    cancel_->setVisible(on);
}

void BackgroundFeature::OnDownloadProgress(qint64 received, qint64 total)
{
    // A build shows its own progress.
    if (!progress_ || building_) return;
    if (total > 0)
        progress_->setValue(static_cast<int>(std::clamp<qint64>(received * 100 / total, 0, 100)));
}

void BackgroundFeature::CancelDownloads()
{
    if (build_) {
        info_.AddInfoLine(QStringLiteral("OSM: picture cancelled, the old picture stays"));
        FinishTileBuild(false);
    } else if (building_) {
        terrain_.Cancel();   // its end restores the button and the bar
    }
    // The owner of the transfer reports it ("## download cancelled").
    if (downloader_.Busy()) downloader_.Cancel();
    RefreshProgress();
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
        if (progress_) {
            progress_->setRange(0, 100);
            progress_->setValue(0);
        }
        RefreshProgress();
        if (map_.Display().Layers.Source == PictureSource::Terrain) {
            std::weak_ptr<bool> alive = alive_;
            auto done = std::make_shared<bool>(false);
            terrain_.Start([this, alive, done] {
                if (alive.expired() || *done) return;
                *done = true;
                EndBuild();
            });
        } else {
            StartTileBuild();
        }
    } catch (...) {
        build_.reset();
        EndBuild();
        throw;
    }
}

void BackgroundFeature::EndBuild()
{
    build_.reset();
    StopTileFetches();
    if (cursorSet_) {
        QApplication::restoreOverrideCursor();
        cursorSet_ = false;
    }
    if (button_) button_->setDown(false);
    if (cleanOsm_) cleanOsm_->setEnabled(true);
    if (cleanSrtm_) cleanSrtm_->setEnabled(true);
    building_ = false;
    RefreshProgress();
    UpdateEnabled();
}

// ---- the tile build ----------------------------------------------------------

void BackgroundFeature::StartTileBuild()
{
    SituationDisplay& d = map_.Display();
    build_ = std::make_unique<TileBuild>();
    TileBuild& b = *build_;
    b.Id = ++buildId_;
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
    const size_t n = b.Tiles.size();
    b.Images.resize(n);
    b.Prepared.resize(n);
    b.Have.assign(n, false);
    b.Looked.assign(n, false);
    b.Decoded.resize(n);
    b.Ahead.assign(n, false);
    b.Slot.assign(n, -1);
    while (static_cast<int>(tileFetchers_.size()) < kParallelTiles)
        tileFetchers_.push_back(std::make_unique<Downloader>(downloader_.ErrorLog()));
    Continue();
}

int BackgroundFeature::FreeSlot() const
{
    for (size_t i = 0; i < tileFetchers_.size(); ++i)
        if (!tileFetchers_[i]->Busy()) return static_cast<int>(i);
    return -1;
}

void BackgroundFeature::Continue()
{
    try {
        while (build_) {
            TileBuild& b = *build_;
            const size_t n = b.Tiles.size();
            // Everything had so far, in walk order.
            {
                const int w = b.Picture.width(), h = b.Picture.height();
                std::vector<PreparedTile> ready;
                while (b.Next < n && b.Have[b.Next]) {
                    PreparedTile t = std::move(b.Prepared[b.Next]);
                    b.Prepared[b.Next] = PreparedTile();
                    if (!t.Decoded) {
                        QImage tile = std::move(b.Images[b.Next]);
                        b.Images[b.Next] = QImage();
                        if (tile.cacheKey() != b.Fallback.cacheKey()) FilterPicture(tile, b.Filter);
                        t = PrepareTile(std::move(tile), b.Tiles[b.Next], b.View, w, h);
                    }
                    ready.push_back(std::move(t));
                    ++b.Next;
                }
                std::vector<const PreparedTile*> order;
                for (const PreparedTile& t : ready) order.push_back(&t);
                PaintTiles(b.Picture, order);
            }
            if (n > 0) SetProgress(static_cast<int>(b.Next * 100 / n));
            if (b.Next >= n) {
                FinishTileBuild(true);
                return;
            }
            if (b.Scan >= n || b.Scan >= b.Next + kTileLookAhead) return;   // the answers come
            const size_t i = b.Scan;
            const QString name = TileCacheName(b.Source, b.Tiles[i]);
            const QString file = ProgramDir() + name;
            if (!b.Looked[i]) {
                b.Looked[i] = true;
                if (missing_.contains(name)) {
                    ++b.Scan;
                    Ready(i, b.Fallback);
                    continue;
                }
                if (QFileInfo(file).isFile()) {
                    DecodeAhead(i);
                    PreparedTile tile = std::move(b.Decoded[i]);
                    b.Decoded[i] = PreparedTile();
                    if (tile.Decoded) {
                        ++b.Scan;
                        b.Prepared[i] = std::move(tile);
                        b.Have[i] = true;
                        ++b.Arrived;
                        continue;
                    }
                    // A damaged cache file: away with it, and fetched again once.
                    QFile::remove(file);
                }
            }
            if (b.GivenUp) {
                ++b.Scan;
                Ready(i, b.Fallback);
                continue;
            }
            // Until the server has answered once, the first round of fetches
            // decides whether it is asked for more.
            if (!b.Answered && b.Started >= kParallelTiles) return;
            const int slot = FreeSlot();
            if (slot < 0) return;   // goes on when a fetch ends
            if (b.Source == PictureSource::OpenStreetMap && !tileWaitShown_ && !switches_.NoTileWait) {
                tileWaitShown_ = true;
                // The notice runs an event loop of its own: whatever
                // happens meanwhile, the build goes on only if it is still there.
                std::weak_ptr<bool> alive = alive_;
                const unsigned id = b.Id;
                if (ShowNotice) ShowNotice();
                if (alive.expired() || !build_ || build_->Id != id) return;
                continue;   // the fetchers may have changed meanwhile
            }
            ++b.Scan;
            Fetch(i, slot);
        }
    } catch (const std::exception& e) {
        if (frame_) frame_->LogError(QStringLiteral("background picture: ") + QString::fromLocal8Bit(e.what()));
        FinishTileBuild(false);
    } catch (...) {
        FinishTileBuild(false);
    }
}

void BackgroundFeature::Ready(size_t tile, QImage image)
{
    TileBuild& b = *build_;
    b.Images[tile] = std::move(image);
    b.Have[tile] = true;
}

void BackgroundFeature::DecodeAhead(size_t from)
{
    // The cached files of this tile and of those after it, side by side.
    constexpr size_t kBatch = 32;
    TileBuild& b = *build_;
    if (b.Ahead[from]) return;
    QStringList files;
    std::vector<size_t> which;
    for (size_t i = from; i < b.Tiles.size() && which.size() < kBatch; ++i) {
        if (b.Ahead[i] || b.Looked[i] != (i == from)) continue;
        const QString name = TileCacheName(b.Source, b.Tiles[i]);
        if (i != from && (missing_.contains(name) || !QFileInfo(ProgramDir() + name).isFile())) continue;
        files << ProgramDir() + name;
        which.push_back(i);
    }
    std::vector<TileIndex> tiles;
    for (size_t i : which) tiles.push_back(b.Tiles[i]);
    std::vector<PreparedTile> images = PrepareTileFiles(files, tiles, TileFormatOf(b.Source), b.Filter, b.View,
                                                        b.Picture.width(), b.Picture.height());
    for (size_t j = 0; j < which.size(); ++j) {
        b.Decoded[which[j]] = std::move(images[j]);
        b.Ahead[which[j]] = true;
    }
}

void BackgroundFeature::Fetch(size_t tile, int slot)
{
    TileBuild& b = *build_;
    const QString file = ProgramDir() + TileCacheName(b.Source, b.Tiles[tile]);
    QDir().mkpath(QFileInfo(file).absolutePath());
    const QString url = TileUrl(b.Source, BaseFor(b.Source, endpoints_), b.Tiles[tile]);
    Downloader& fetcher = *tileFetchers_[static_cast<size_t>(slot)];
    // The program's time-outs, and a deadline of the tile's own.
    fetcher.AnswerTimeoutMs = downloader_.AnswerTimeoutMs;
    fetcher.StallTimeoutMs = downloader_.StallTimeoutMs;
    fetcher.SlowWindowMs = downloader_.SlowWindowMs;
    fetcher.SlowMinBytes = downloader_.SlowMinBytes;
    fetcher.DeadlineMs = std::min(TileDeadlineMs, downloader_.DeadlineMs);
    std::weak_ptr<bool> alive = alive_;
    const unsigned id = b.Id;
    b.Slot[tile] = slot;
    const bool started = fetcher.Start(url, file, [this, alive, id, tile](const DownloadOutcome& outcome) {
        if (alive.expired() || !build_ || build_->Id != id) return;
        build_->Slot[tile] = -1;
        Fetched(tile, outcome);
    });
    if (started) ++b.Started;
    if (!started) {
        b.Slot[tile] = -1;
        Ready(tile, b.Fallback);
        QTimer::singleShot(0, this, [this, alive] {
            if (!alive.expired()) Continue();
        });
    }
}

void BackgroundFeature::Fetched(size_t tile, const DownloadOutcome& outcome)
{
    TileBuild& b = *build_;
    if (outcome.Ok) {
        const QString file = ProgramDir() + TileCacheName(b.Source, b.Tiles[tile]);
        QImage image = DecodeTileFile(file, TileFormatOf(b.Source));
        b.Answered = true;
        if (image.isNull()) {
            // Not a tile (an error page, a picture of another size): not kept.
            QFile::remove(file);
            b.Failure = QStringLiteral("no tile in the answer");
            Ready(tile, b.Fallback);
        } else {
            ++b.Arrived;
            Ready(tile, std::move(image));
        }
    } else {
        // Only "not found" is final for this run; anything else (time-out,
        // server error, no room on the disk) is asked for again next time.
        if (outcome.Status == 404) missing_.insert(TileCacheName(b.Source, b.Tiles[tile]));
        if (outcome.Status != 0)
            b.Answered = true;
        else
            ++b.Unanswered;
        b.Failure = outcome.Reason;
        // A whole round of fetches without one answer: the server is not
        // there, and the rest of the tiles are not asked for.
        if (!b.Answered && b.Unanswered >= kParallelTiles) b.GivenUp = true;
        Ready(tile, b.Fallback);
    }
    // Not from inside the fetcher's own answer: the next fetch may take it.
    std::weak_ptr<bool> alive = alive_;
    const unsigned id = b.Id;
    QTimer::singleShot(0, this, [this, alive, id] {
        if (!alive.expired() && build_ && build_->Id == id) Continue();
    });
}

void BackgroundFeature::StopTileFetches()
{
    // Their answers find no build (or another one) and are dropped.
    for (const auto& f : tileFetchers_)
        if (f->Busy()) f->Cancel();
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
    // A server that gave nothing is named with its reason; when not one
    // tile of the build came, the picture shown stays as it is instead of
    // a map of red squares.
    if (ok && !b.Tiles.empty() && (b.GivenUp || b.Arrived == 0)) {
        const QString server = BaseFor(b.Source, endpoints_);
        QString reason = b.Failure;
        if (reason.isEmpty()) reason = QStringLiteral("every tile of the view missing");
        info_.AddInfoLine(QStringLiteral("OSM: no tile from ") +
                          (server.isEmpty() ? QStringLiteral("the tile server (no address set)") : server) +
                          QStringLiteral(" (") + reason + QLatin1Char(')'));
        if (b.Arrived == 0) ok = false;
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
    EndBuild();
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
    terrain_.CleanUp();
}

}  // namespace korvantis::display::ui
