#pragma once
// The "Log-Setup" window: the debug logs' state (shown only), two choices
// that have no effect yet, and the switches of the two day reports.  A new
// window for every click on "other" > "Log"; it deletes itself when closed.
#include <QWidget>

#include "aircraftdata/ui/layer.h"

class QCheckBox;
namespace korvantis::aircraftdata {
class DayReports;
}  // namespace korvantis::aircraftdata

namespace korvantis::aircraftdata::ui {

struct DebugLogState {
    bool Main = false;
    bool Error = false;
    bool Usb = false;
};

class LogSetupWindow : public QWidget {
    Q_OBJECT
public:
    LogSetupWindow(DayReports& reports, const DebugLogState& logs, QWidget* parent = nullptr);

    QCheckBox* SelectedBox() const { return selected_; }
    QCheckBox* DetectedBox() const { return detected_; }

private:
    QCheckBox* selected_ = nullptr;
    QCheckBox* detected_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
