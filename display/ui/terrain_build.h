#pragma once
// The build of the terrain background picture, run on the event loop so
// the main loop goes on while the tiles come: the area of the view, the
// land-mass table (the master from the download server, else the local
// copy), the tiles from the cache or the server, the stitched bitmap, and
// the resampling onto a new picture of the map image's size.  The picture
// replaces the terrain picture only at the successful end; from the start
// of a build until then no terrain picture is present.  One build at a time.
//
// Downloads land under a temporary name and are kept only when they decode
// as JPEG.  A cached tile that does not decode is deleted and fetched
// again.  Only a definite "not found" from a server that passed the test
// marks a tile missing; a time-out, a server error or a full disk leaves it
// to be asked for at the next build.  The server test ("srtm/test.jpg")
// counts only when the probe decodes as JPEG, and is made at most once per
// build and only when something must be fetched.  A land-mass file that is
// not exactly 43560 bytes is deleted (the master is fetched again).
//
// Headless apart from QObject: it tells its progress and its finished
// picture through signals.
#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "display/terrain_background.h"
#include "platform/info_sink.h"
#include "display/ui/layer.h"

namespace korvantis::display {
class SituationDisplay;
}  // namespace korvantis::display
namespace korvantis::links {
class Downloader;
struct DownloadOutcome;
struct Endpoints;
}  // namespace korvantis::links

namespace korvantis::display::ui {

class TerrainBuild : public QObject {
    Q_OBJECT
public:
    // programDir empty: ProgramDir().
    // info: where the build's progress and failures are told.
    TerrainBuild(SituationDisplay& display, Downloader& downloader, const Endpoints& endpoints, InfoSink& info,
                 QString programDir = QString());
    ~TerrainBuild() override;

    // Starts a build; finished is called once at its end, whatever the
    // outcome (also at once when a build is under way already: then nothing
    // else happens and the answer is false; and at once, before Start
    // returns, when the area is too large).  A build ended by destroying
    // this object does not call it.  The area, the picture's size and the
    // view it is made for all come from the start, so a pan or zoom during
    // the build cannot leave parts of the picture outside the fetched area.
    // A view that moved meanwhile gets the picture shifted to where its
    // centre now lies (as a pan shifts a finished picture); one that moved
    // so far that this centre is out of sight gets no picture and the line
    // "SRTM: view moved, please retry".
    bool Start(std::function<void()> finished);
    bool Running() const { return running_; }
    // Ends a build under way at once: its transfer is cancelled, the line
    // "SRTM: picture cancelled" goes to the info list, there is no picture,
    // and finished is called.
    void Cancel();
    // Whether the last build that ended made a picture.
    bool LastBuildMadePicture() const { return lastOk_; }

    // "cleanup srtm": CleanUpTerrainCache on the program folder; not while a
    // build is under way (answers -1 then).
    int CleanUp();

    // The size of the map image; by default that of the map bitmap.
    std::function<QSize()> ImageSize;
    // How long a fetch waits for the downloader when another transfer holds
    // it, milliseconds.
    int BusyWaitMs = 60000;

signals:
    // The build's progress, 0..100: 0-50 while stitching, 50-100 while
    // resampling; each value once.
    void progressChanged(int percent);
    // The picture is in place, the display's layer switches show it (the
    // terrain picture on, the tile picture off) and the display has been
    // redrawn (false, true) over it; the listener sets the View items.
    void pictureMade();

private:
    QString Dir() const;
    QSize PictureSize() const;
    // Runs a step of the build; an exception ends the build as a failure.
    void Guarded(const std::function<void()>& work);
    void Finish(bool ok);
    void Line(const QString& s);
    void SetProgress(int value);

    void TestServer(std::function<void(bool)> then);
    void LoadLandMass();
    void AfterMaster();
    void NextTile();
    void FetchTile(const TerrainTile& tile);
    void TileDone(const TerrainTile& tile, const DownloadOutcome& out);
    bool DrawCachedTile(const TerrainTile& tile);
    void AfterTiles();
    // The progress after tiles_[done], when it ends its longitude column.
    void ColumnProgress(size_t done);

    // Downloader::Start, waiting while another transfer holds it (up to
    // BusyWaitMs, then a failure).
    void Fetch(const QString& url, const QString& file, std::function<void(const DownloadOutcome&)> done);
    void TryFetch();
    void Landed(const DownloadOutcome& out);

    SituationDisplay& display_;
    Downloader& downloader_;
    const Endpoints& endpoints_;
    InfoSink& info_;
    QString programDir_;

    bool running_ = false;
    bool lastOk_ = false;
    std::function<void()> finished_;
    std::shared_ptr<bool> alive_;
    bool fetching_ = false;
    struct PendingFetch {
        QString Url, File;
        std::function<void(const DownloadOutcome&)> Done;
    } pending_;
    QElapsedTimer busySince_;

    // One build's state.
    bool serverTested_ = false;
    bool serverOk_ = true;
    TerrainArea area_;
    ViewState startView_;   // the view the area was taken from
    QSize startSize_;
    QImage stitched_;
    LandMass landMass_;
    std::vector<TerrainTile> tiles_;
    size_t nextTile_ = 0;
    int lastProgress_ = -1;
};

}  // namespace korvantis::display::ui
