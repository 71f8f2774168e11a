/*
 * Holds the default server addresses, lets one base replace them all, and builds download
 * addresses and the User-Agent string from them.
 */
#include "links/endpoints.h"

namespace korvantis::links {

#ifndef KORVANTIS_VERSION
// Builds that do not define a version report "0" in the User-Agent.
#define KORVANTIS_VERSION "0"
#endif

const char* const Endpoints::kDefaultDownloadServer = "http://download.korvantis.invalid";
const char* const Endpoints::kDefaultOsmTileServer = "https://tile.openstreetmap.org";
const char* const Endpoints::kDefaultMapQuestTileServer = "http://mapquest-tiles.korvantis.invalid";
const char* const Endpoints::kDefaultMapQuestAerialServer = "http://mapquest-aerial.korvantis.invalid";
const char* const Endpoints::kDefaultVellmark = "http://vellmark.korvantis.invalid/";
const char* const Endpoints::kDefaultHomepage = "http://www.korvantis.invalid/";

void Endpoints::SetAll(const QString& base)
{
    // Points every server at one base; the guarded test runs can use this to keep all traffic on
    // one local address.
    DownloadServer = OsmTileServer = MapQuestTileServer = MapQuestAerialServer = Vellmark = Homepage = base;
}

QString JoinUrl(const QString& base, const QString& path)
{
    QString b = base;
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    if (path.isEmpty())
        return b;
    return path.startsWith(QLatin1Char('/')) ? b + path : b + QLatin1Char('/') + path;
}

QString MapArchiveUrl(const Endpoints& e, const QString& archive)
{
    return JoinUrl(e.DownloadServer, QStringLiteral("/img/maps/") + archive);
}

QString DatabaseArchiveUrl(const Endpoints& e)
{
    return JoinUrl(e.DownloadServer, QStringLiteral("/img/files/icao24plus.zip"));
}

QString ProgramUserAgent()
{
    return QStringLiteral("Korvantis/") + QLatin1String(KORVANTIS_VERSION) +
           QStringLiteral(" (ADS-B receiver display)");
}

}  // namespace korvantis::links
