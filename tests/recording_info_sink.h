#pragma once
// An info sink that keeps the lines written to it, in their order.
#include <QString>
#include <QStringList>

#include "platform/info_sink.h"

using namespace korvantis::platform;

namespace testsupport {

struct RecordingInfoSink : InfoSink {
    QStringList lines;
    void AddInfoLine(const QString& line) override { lines << line; }
};

} // namespace testsupport
