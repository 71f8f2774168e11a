#pragma once
// Where the loaders of the data files report: the info list and, for a file
// that is there but cannot be read, a warning box.  The window side answers
// it; tests record it.
#include <QString>

#include "platform/info_sink.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

class DataFileHost {
public:
    explicit DataFileHost(InfoSink& info) : Info(info) {}
    virtual ~DataFileHost() = default;
    // The info list.
    InfoSink& Info;
    // A warning box with an OK button.
    virtual void Warn(const QString& text) = 0;
};

// The file to open for a relative name ("extra/..."): the name itself when
// such a file exists below the current folder, else the name below the
// program folder.
QString LocateDataFile(const QString& relativeName);

}  // namespace korvantis::aircraftdata
