#pragma once
// The map archives of the seven continents on the download server, and the
// download that fetches one, unpacks it into its region folder below "maps/"
// and lets the region items find the new files.
#include <QObject>
#include <QString>
#include <vector>

#include "links/downloader.h"
#include "links/endpoints.h"
#include "links/zip_expand.h"
#include "platform/info_sink.h"
#include "links/layer.h"

namespace korvantis::links {

struct MapContinent {
    const char* Item;      // the menu item's object name
    const char* Caption;
    const char* Archive;   // on the server and in the region folder
    const char* Region;    // the folder below "maps/"
};
const std::vector<MapContinent>& MapContinents();

class MapArchiveDownload : public QObject {
    Q_OBJECT
public:
    // info: where the download's outcome is told.
    MapArchiveDownload(Downloader& downloader, const Endpoints& endpoints, InfoSink& info);
    // The program folder, "/" at the end (ProgramDir() when empty).
    QString ProgramFolder;
    // The limits of the extraction.
    ZipExpandOptions Limits;

    // Downloads "/img/maps/" + archive unless it is in the region folder
    // already, unpacks it there and deletes it.  Reports "<n> files
    // downloaded for <region>", or "## download failed" and the reason; an
    // archive that cannot be read is reported and deleted.  The archive is
    // unpacked on a thread of its own; the download counts as running until
    // that is done.  False (and the line "## a download is under way") when
    // another download runs.
    bool DownloadMaps(const QString& archive, const QString& region);
    bool Running() const { return running_; }

signals:
    // True while the download runs (the hourglass), false at its end.
    void busyChanged(bool on);
    // A download ended, failed or not: the region folders may hold other
    // files now (after busyChanged(false)).
    void ended();

private:
    void Unpack(const QString& local, const QString& folder, const QString& region, const DownloadOutcome& fetched);
    void Unpacked(const QString& local, const QString& region, const ZipExpandResult& z);
    void End();
    void Line(const QString& s) { info_.AddInfoLine(s); }

    Downloader& downloader_;
    const Endpoints& endpoints_;
    InfoSink& info_;
    bool running_ = false;
    ArchiveUnpack unpack_;
};

}  // namespace korvantis::links
