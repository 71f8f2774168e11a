#include "links/raw_server.h"

RawServer::RawServer(QObject* parent)
    : LineServer(QStringLiteral("RAW-Server"), QByteArray(), kDefaultPort, parent)
{
}
