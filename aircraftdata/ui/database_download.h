#pragma once
// The download of a new aircraft database: the archive "icao24plus.zip"
// from the download server into "extra/", its "icao24plus.txt" (and
// nothing else of it) unpacked on a worker thread into a folder of its own
// there, and only when it held a database with aircraft in it is that file
// put in the place of the old one and both database files loaded again.
// Until then the old database stays in use; every failure is reported with
// "## download failed" and its reason.
#include <QString>
#include <functional>

#include "links/downloader.h"
#include "links/endpoints.h"
#include "links/zip_expand.h"
#include "aircraftdata/ui/layer.h"

namespace korvantis::aircraftdata::ui {

class AircraftDataFeature;

class DatabaseDownload {
public:
    DatabaseDownload(Downloader& downloader, const Endpoints& endpoints, AircraftDataFeature& data);

    static const char* const kArchive;     // "extra/icao24plus.zip"
    static const char* const kUnpackDir;   // "extra/icao24plus.unpacked/"

    // The manager's log (InfoMemo).
    std::function<void(const QString&)> Info;
    // True while the archive comes (the hourglass), false at its end.
    std::function<void(bool)> Busy;
    // Called at the end, whatever happened.
    std::function<void()> Finished;
    // The program folder, "/" at the end (ProgramDir() when empty).
    QString ProgramFolder;
    // The limits of the extraction.
    ZipExpandOptions Limits;

    // Starts the download (a leftover archive is used without one).  False,
    // with a line in the log, when a download is under way already.
    bool DownloadDatabase();
    bool Running() const { return running_; }

private:
    void Install(const DownloadOutcome& fetched);
    void Unpacked(const ZipExpandResult& z);
    void Fail(const QString& reason) const;
    void Finish();
    void Say(const QString& s) const
    {
        if (Info)
            Info(s);
    }
    QString Folder() const;

    Downloader& downloader_;
    const Endpoints& endpoints_;
    AircraftDataFeature& data_;
    bool running_ = false;
    ArchiveUnpack unpack_;
};

}  // namespace korvantis::aircraftdata::ui
