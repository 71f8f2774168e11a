#pragma once
// Where the lines of the info list ("RAW-data and Info") go.  The list is
// the one object that answers it; every part that writes such a line is
// handed that object by reference when it is made, and tests hand in a
// recorder.
#include <QString>

#include "platform/layer.h"

namespace korvantis::platform {

class InfoSink {
public:
    // Adds a line at the end of the info list.
    virtual void AddInfoLine(const QString& line) = 0;

protected:
    ~InfoSink() = default;
};

}  // namespace korvantis::platform
