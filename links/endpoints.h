#pragma once
// The outside addresses the program uses: the download server (map
// archives, the aircraft database, terrain data), the three tile servers,
// and the two web pages opened in the browser.  Each is a base address read
// from and written to the settings file; the paths of the requests are
// appended to it.  The defaults contact nothing outside except the public
// OpenStreetMap tile server: the services without a public equivalent are
// named in the reserved ".invalid" domain until the user sets them.
#include <QString>

#include "links/layer.h"

namespace korvantis::links {

struct Endpoints {
    static const char* const kDefaultDownloadServer;
    static const char* const kDefaultOsmTileServer;
    static const char* const kDefaultMapQuestTileServer;
    static const char* const kDefaultMapQuestAerialServer;
    static const char* const kDefaultVellmark;
    static const char* const kDefaultHomepage;

    QString DownloadServer = QLatin1String(kDefaultDownloadServer);
    QString OsmTileServer = QLatin1String(kDefaultOsmTileServer);
    QString MapQuestTileServer = QLatin1String(kDefaultMapQuestTileServer);
    QString MapQuestAerialServer = QLatin1String(kDefaultMapQuestAerialServer);
    QString Vellmark = QLatin1String(kDefaultVellmark);
    QString Homepage = QLatin1String(kDefaultHomepage);

    // Every endpoint set to one base (tests: the local server).
    void SetAll(const QString& base);
};

// base + path with exactly one "/" between them (path starts with "/").
QString JoinUrl(const QString& base, const QString& path);

// The download server's addresses.
QString MapArchiveUrl(const Endpoints& e, const QString& archive);   // "/img/maps/" + archive
QString DatabaseArchiveUrl(const Endpoints& e);                      // "/img/files/icao24plus.zip"

// The User-Agent of every request: the program's name and version.
QString ProgramUserAgent();

}  // namespace korvantis::links
