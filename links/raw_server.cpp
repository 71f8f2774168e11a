#include "links/raw_server.h"

RawServer::RawServer(InfoSink& info, QObject* parent)
    : LineServer(QStringLiteral("RAW-Server"), QByteArray(), kDefaultPort, info, parent)
{
}
