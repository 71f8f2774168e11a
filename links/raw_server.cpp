/*
 * A LineServer named "RAW-Server" on port 7777 with no welcome text.
 */
#include "links/raw_server.h"

namespace korvantis::links {

RawServer::RawServer(InfoSink& info, QObject* parent)
    : LineServer(QStringLiteral("RAW-Server"), QByteArray(), kDefaultPort, info, parent)
{
}

}  // namespace korvantis::links
