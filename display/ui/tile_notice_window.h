#pragma once
// The notice shown before pictures are built from the OpenStreetMap tile
// servers ("wait4osm", caption "Information"): asks the user to prefer the
// other sources, and lets him go on only after a count-down of ten seconds.
// Closing the window by its frame ends the wait as well.
#include <QDialog>
#include <QTimer>

#include "display/ui/layer.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace korvantis::display::ui {

class TileNoticeWindow : public QDialog {
    Q_OBJECT
public:
    explicit TileNoticeWindow(QWidget* parent = nullptr);

    // The seconds still to wait.
    int Count() const { return count_; }
    // One second of the count-down (the timer's tick).
    void Tick();

    QLabel* WaitLabel() const { return label_; }
    QPushButton* ContinueButton() const { return button_; }
    QTimer& Timer() { return timer_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int result) override;

private:
    QPlainTextEdit* memo_ = nullptr;
    QLabel* label_ = nullptr;
    QPushButton* button_ = nullptr;
    QTimer timer_;
    int count_ = 10;
};

}  // namespace korvantis::display::ui
