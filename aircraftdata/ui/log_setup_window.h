#pragma once
// The "Log-Setup" window: the debug logs' state (shown only), two choices
// that have no effect yet, and the switches of the two day reports.  A new
// window for every click on "other" > "Log"; it deletes itself when closed.
#include <QWidget>

class DayReports;
class QCheckBox;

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
