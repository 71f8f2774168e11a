/*
 * Builds the terrain picture as a chain of callbacks on the event loop: Start, then the land-mass
 * table (with the server test and the master fetch when needed), then the tiles one by one, either
 * drawn from the cache or fetched and then drawn, then resampling and Finish. Each step runs under
 * Guarded, so an exception ends the build as a failure. Downloads go through Fetch, TryFetch and
 * Landed, which hold one pending request at a time and wait while the shared downloader is busy.
 * Callbacks hold a weak copy of the alive_ token; Cancel replaces the token and the destructor
 * drops it, so answers still on their way are ignored. Finish clears the per-build bitmaps and
 * calls the finished callback once.
 */
#include "display/ui/terrain_build.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <exception>

#include "display/projection.h"
#include "display/situation_display.h"
#include "links/downloader.h"
#include "links/endpoints.h"
#include "platform/programdir.h"
#include "platform/rounding.h"

namespace korvantis::display::ui {

namespace {

// Where a fetched tile waits until it has decoded.
QString FetchedName(const QString& file)
{
    // TileDone renames this file to the real tile name only after it decodes.
    return file + QStringLiteral(".new");
}

}  // namespace

TerrainBuild::TerrainBuild(SituationDisplay& display, Downloader& downloader, const Endpoints& endpoints,
                           InfoSink& info, QString programDir)
    : display_(display), downloader_(downloader), endpoints_(endpoints), info_(info), programDir_(std::move(programDir)),
      alive_(std::make_shared<bool>(true))
{
}

TerrainBuild::~TerrainBuild()
{
    // Dropped first, so a callback from the cancelled transfer finds the token expired and
    // finished_ is never called.
    alive_.reset();
    if (fetching_) downloader_.Cancel();
}

QString TerrainBuild::Dir() const
{
    return programDir_.isEmpty() ? ProgramDir() : programDir_;
}

void TerrainBuild::Line(const QString& s)
{
    info_.AddInfoLine(s);
}

void TerrainBuild::SetProgress(int value)
{
    // Emits each distinct value once: a repeated 25 gives one signal. Start resets lastProgress_
    // to -1 so that 0 is always emitted.
    if (value == lastProgress_) return;
    lastProgress_ = value;
    emit progressChanged(value);
}

QSize TerrainBuild::PictureSize() const
{
    // The ImageSize hook wins. Without it, the map bitmap's size is used.
    return ImageSize ? ImageSize() : display_.Bitmaps.Map.size();
}

bool TerrainBuild::Start(std::function<void()> finished)
{
    // A second Start leaves the running build untouched and answers at once through its own
    // callback.
    if (running_) {
        if (finished) finished();
        return false;
    }
    running_ = true;
    lastOk_ = false;
    finished_ = std::move(finished);
    serverTested_ = false;
    serverOk_ = true;
    lastProgress_ = -1;
    // No terrain picture from here until a successful end.
    display_.Bitmaps.TerrainPresent = false;
    // Runs synchronously, so an early failure calls finished before Start returns.
    Guarded([this] {
        SetProgress(0);
        const QSize size = PictureSize();
        if (size.width() <= 0 || size.height() <= 0) {
            Finish(false);
            return;
        }
        startView_ = display_.View;
        RefreshCenterSinCos(startView_);
        startSize_ = size;
        area_ = TerrainAreaOf(ViewTerrainBounds(startView_, size.width(), size.height()));
        if (area_.TooLarge()) {
            Line(QStringLiteral("SRTM: visible area to large"));
            Line(QStringLiteral("      please zoom in and retry"));
            Finish(false);
            return;
        }
        // A null bitmap ends the build without a line in the info list.
        stitched_ = NewStitchedBitmap(area_);
        if (stitched_.isNull()) {
            Finish(false);
            return;
        }
        tiles_ = TerrainTilesOf(area_);
        nextTile_ = 0;
        QDir().mkpath(Dir() + QStringLiteral("srtm/tile"));
        LoadLandMass();
    });
    return true;
}

void TerrainBuild::Guarded(const std::function<void()>& work)
{
    try {
        work();
    } catch (const std::exception& e) {
        // Checking running_ keeps an exception thrown after Finish from finishing twice.
        if (running_) {
            Line(QStringLiteral("SRTM: ") + QString::fromLocal8Bit(e.what()));
            Finish(false);
        }
    } catch (...) {
        if (running_) Finish(false);
    }
}

void TerrainBuild::Finish(bool ok)
{
    running_ = false;
    lastOk_ = ok;
    stitched_ = QImage();
    tiles_.clear();
    // Moved out and cleared before the call, so a callback that calls Start again keeps the
    // finished_ that the new build installs.
    std::function<void()> f = std::move(finished_);
    finished_ = nullptr;
    if (f) f();
}

void TerrainBuild::Cancel()
{
    if (!running_) return;
    // A new token: every answer still on its way finds nobody.
    alive_ = std::make_shared<bool>(true);
    // Dropping the pending request also drops its Done callback, so no later step runs.
    pending_ = {};
    if (fetching_) {
        fetching_ = false;
        downloader_.Cancel();
    }
    Line(QStringLiteral("SRTM: picture cancelled"));
    Finish(false);
}

int TerrainBuild::CleanUp()
{
    if (running_) return -1;
    return CleanUpTerrainCache(Dir());
}

// ---- downloads -------------------------------------------------------------------

void TerrainBuild::Fetch(const QString& url, const QString& file, std::function<void(const DownloadOutcome&)> done)
{
    // A new Fetch replaces any pending one. busySince_ marks the start of the wait for the
    // downloader.
    pending_ = {url, file, std::move(done)};
    busySince_.start();
    TryFetch();
}

void TerrainBuild::TryFetch()
{
    std::weak_ptr<bool> alive = alive_;
    if (!downloader_.Busy()) {
        fetching_ = true;
        const bool started = downloader_.Start(pending_.Url, pending_.File, [this, alive](const DownloadOutcome& out) {
            if (alive.expired()) return;
            fetching_ = false;
            Landed(out);
        });
        // A refused Start is treated like a busy downloader: wait and retry, or time out.
        if (started) return;
        fetching_ = false;
    }
    // With the default 60000 ms and a retry every 50 ms, about 1200 attempts come before Landed
    // gets an outcome carrying only this reason.
    if (busySince_.elapsed() > BusyWaitMs) {
        DownloadOutcome busy;
        busy.Reason = QStringLiteral("the downloader is busy");
        Landed(busy);
        return;
    }
    // Another transfer holds the downloader: ask again shortly.
    QTimer::singleShot(50, this, [this, alive] {
        if (!alive.expired()) TryFetch();
    });
}

void TerrainBuild::Landed(const DownloadOutcome& out)
{
    // Taken and cleared before the call, so done may start the next Fetch.
    std::function<void(const DownloadOutcome&)> done = std::move(pending_.Done);
    pending_ = {};
    Guarded([&] {
        if (done) done(out);
    });
}

void TerrainBuild::TestServer(std::function<void(bool)> then)
{
    // The answer is kept for the rest of the build, so the probe is fetched at most once per
    // build.
    if (serverTested_) {
        then(serverOk_);
        return;
    }
    const QString probe = TerrainProbeFile(Dir());
    // A leftover probe from an earlier build cannot pass the test.
    QFile::remove(probe);
    Fetch(JoinUrl(endpoints_.DownloadServer, QLatin1String(kTerrainProbePath)), probe,
          [this, probe, then](const DownloadOutcome& out) {
              // An error page saved as the probe is no answer from a terrain server.
              serverOk_ = out.Ok && !DecodeTerrainJpegFile(probe, QSize(16, 16)).isNull();
              serverTested_ = true;
              Line(serverOk_ ? QStringLiteral("SRTM-server: OK") : QStringLiteral("SRTM-server: FAIL"));
              then(serverOk_);
          });
}

// ---- the land-mass table ------------------------------------------------------------

void TerrainBuild::LoadLandMass()
{
    // Cleared at each build, so tiles marked missing come back only from the saved tables.
    landMass_.Reset();
    const QString master = TerrainMasterFile(Dir());
    // A master cut short would spoil every build: away with it, fetch it again.
    if (QFile::exists(master) && !LandMass::IsTableFile(master)) QFile::remove(master);
    if (QFile::exists(master)) {
        AfterMaster();
        return;
    }
    // The server is tested only when the master is absent. A failed test goes on with the local
    // table.
    TestServer([this, master](bool ok) {
        if (!ok) {
            AfterMaster();
            return;
        }
        Fetch(JoinUrl(endpoints_.DownloadServer, QLatin1String(kTerrainMasterPath)), master,
              [this, master](const DownloadOutcome& out) {
                  if (out.Ok && LandMass::IsTableFile(master)) {
                      Line(QStringLiteral("SRTM-masterfile: OK"));
                  } else {
                      // A failed or partial master is removed, so the next build fetches it again.
                      QFile::remove(master);
                      Line(QStringLiteral("SRTM-masterfile: FAIL"));
                  }
                  AfterMaster();
              });
    });
}

void TerrainBuild::AfterMaster()
{
    const QString master = TerrainMasterFile(Dir());
    const QString local = TerrainLocalTableFile(Dir());
    // The master wins. The local table, deleted first when it has the wrong shape, is used only
    // when the master fails to load.
    if (!landMass_.Load(master)) {
        if (QFile::exists(local) && !LandMass::IsTableFile(local)) QFile::remove(local);
        landMass_.Load(local);
    }
    NextTile();
}

// ---- tiles ---------------------------------------------------------------------------

void TerrainBuild::ColumnProgress(size_t done)
{
    // After the last tile of a longitude column.
    const TerrainTile& t = tiles_[done];
    // Only the last tile of a column moves the bar. For example, with West 10, a span of 4 and a
    // column at 12, the value is (12−10)·50/4 = 25.
    if (done + 1 < tiles_.size() && tiles_[done + 1].CellLon == t.CellLon) return;
    SetProgress(static_cast<int>(RoundHalfEven((t.CellLon - area_.West) * 50.0 / area_.LonSpan())));
}

bool TerrainBuild::DrawCachedTile(const TerrainTile& tile)
{
    const QString file = TerrainTileFile(Dir(), tile.Lon, tile.Lat);
    const QImage picture = DecodeTerrainJpegFile(file, QSize(area_.PxLon, area_.PxLat));
    if (picture.isNull()) {
        // Damaged: fetched again below.
        QFile::remove(file);
        return false;
    }
    StitchTerrainTile(stitched_, area_, tile, picture);
    return true;
}

void TerrainBuild::NextTile()
{
    while (nextTile_ < tiles_.size()) {
        const TerrainTile tile = tiles_[nextTile_];
        const QString file = TerrainTileFile(Dir(), tile.Lon, tile.Lat);
        // Existence is checked first, so a missing file is never decoded.
        const bool cached = QFile::exists(file) && DrawCachedTile(tile);
        // Asked for only when not cached, not known to be missing, and the
        // server passes its test (in this order: a cached area makes no
        // network access).
        if (!cached && landMass_.TileExists(tile.Lon, tile.Lat) && !(serverTested_ && !serverOk_)) {
            // Once a test has passed, tiles are fetched with no further test.
            if (serverTested_) {
                FetchTile(tile);
            } else {
                TestServer([this, tile](bool ok) {
                    if (ok) {
                        FetchTile(tile);
                    } else {
                        // A failed test skips this tile. serverTested_ and !serverOk_ then skip
                        // fetching for every later tile as well.
                        ColumnProgress(nextTile_++);
                        NextTile();
                    }
                });
            }
            // The loop goes on from TileDone, or from the test's callback, once the answer lands.
            return;
        }
        ColumnProgress(nextTile_++);
    }
    AfterTiles();
}

void TerrainBuild::FetchTile(const TerrainTile& tile)
{
    const QString fetched = FetchedName(TerrainTileFile(Dir(), tile.Lon, tile.Lat));
    // A stale file from an interrupted earlier fetch is removed first.
    QFile::remove(fetched);
    Fetch(JoinUrl(endpoints_.DownloadServer, TerrainTilePath(tile.Lon, tile.Lat)), fetched,
          [this, tile](const DownloadOutcome& out) { TileDone(tile, out); });
}

void TerrainBuild::TileDone(const TerrainTile& tile, const DownloadOutcome& out)
{
    const QString file = TerrainTileFile(Dir(), tile.Lon, tile.Lat);
    const QString fetched = FetchedName(file);
    if (out.Ok) {
        const QImage picture = DecodeTerrainJpegFile(fetched, QSize(area_.PxLon, area_.PxLat));
        if (!picture.isNull()) {
            // The old tile is removed first, as QFile::rename does not overwrite. If the rename
            // fails, the download is dropped but the tile is still stitched this time.
            QFile::remove(file);
            if (!QFile::rename(fetched, file)) QFile::remove(fetched);
            StitchTerrainTile(stitched_, area_, tile, picture);
        } else {
            // Not a picture (an error page, say): dropped, asked for next time.
            QFile::remove(fetched);
        }
    } else if (out.Status == 404) {
        // The server that passed the test says it has no such tile.
        landMass_.MarkTileMissing(tile.Lon, tile.Lat);
    }
    // Every outcome, success, failure or 404, moves on to the next tile.
    ColumnProgress(nextTile_++);
    NextTile();
}

// ---- the picture ---------------------------------------------------------------------

void TerrainBuild::AfterTiles()
{
    // Saved with this build's 404 marks.
    landMass_.Save(TerrainLocalTableFile(Dir()));
    SetProgress(50);
    // Where the centre the picture is made for lies in the view as it is now.
    ViewState now = display_.View;
    RefreshCenterSinCos(now);
    GeoPoint centre = MakeGeoPoint(startView_.CenterLat, startView_.CenterLon);
    // The start view's centre is projected into the current view to see how far the view has
    // moved.
    ProjectPoint(centre, now);
    if (!centre.Visible) {
        Line(QStringLiteral("SRTM: view moved, please retry"));
        Finish(false);
        return;
    }
    // The picture of the area that was fetched, for the view it was fetched for.
    const ViewState& view = startView_;
    // Resample progress p maps to 50 + p/2. For example, p = 37 gives 18.5, which RoundHalfEven
    // makes 18, so 68.
    QImage picture = ResampleTerrain(stitched_, area_, view, startSize_.width(), startSize_.height(),
                                     display_.Layers.Filter,
                                     [this](int p) { SetProgress(50 + static_cast<int>(RoundHalfEven(p / 2.0))); });
    // The stitched bitmap is released before the result is checked.
    stitched_ = QImage();
    if (picture.isNull()) {
        Finish(false);
        return;
    }
    MapBitmaps& b = display_.Bitmaps;
    b.Terrain = std::move(picture);
    b.TerrainView.Lat = view.CenterLat;
    b.TerrainView.Lon = view.CenterLon;
    b.TerrainView.Zoom = view.Zoom;
    // Shifted in the picture's own pixels, as a pan shifts it.
    b.TerrainView.OffsetX = RoundToInt(centre.X * view.Zoom / now.Zoom);
    b.TerrainView.OffsetY = RoundToInt(centre.Y * view.Zoom / now.Zoom);
    b.TerrainPresent = true;
    SetProgress(100);
    display_.Layers.TerrainPicture = true;
    display_.Layers.TilePicture = false;
    display_.Repaint(false, true);
    // Emitted before Finish, so listeners still see Running() true and LastBuildMadePicture() from
    // the previous build.
    emit pictureMade();
    Finish(true);
}

}  // namespace korvantis::display::ui
