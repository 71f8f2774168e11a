#pragma once
// The map's window for benchmarks that paint the map without showing it:
// the bitmap and the centre text go nowhere, errors are dropped, the time
// is the program's steady time.
#include "display/situation_display.h"
#include "platform/tdatetime.h"

namespace benchsupport {

class UnshownMap final : public korvantis::display::MapHost {
public:
    void ShowMap(const QImage& /*map*/) override {}
    void ShowCenterText(const QString& /*text*/) override {}
    void LogError(const QString& /*text*/) override {}
    korvantis::platform::TDateTime Now() override { return korvantis::platform::Now(); }
};

}  // namespace benchsupport
