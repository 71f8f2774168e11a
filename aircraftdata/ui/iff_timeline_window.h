#pragma once
// The "IFF-Timeline" window: the replies of each interrogator drawn over
// time, one lane per code, 20 pixels per second, so that the sweeps of a
// radar show as a row of marks.  A click sets a mark; the pointer's time
// and the rotation rate between the mark and the pointer are shown.  A
// diagnostic window: only a hidden tool button opens it.
#include <QImage>
#include <QWidget>

#include "platform/tdatetime.h"
#include "aircraftdata/ui/layer.h"

class QLabel;

namespace korvantis::aircraftdata::ui {

class IffTimelineWindow : public QWidget {
    Q_OBJECT
public:
    // visible follows the window's visibility (the decoder sends events
    // only while it is shown).
    explicit IffTimelineWindow(bool& visible, QWidget* parent = nullptr);

    static constexpr int kWidth = 1200;
    static constexpr int kHeight = 225;
    static constexpr int kLanes = 15;

    // Paints the timeline afresh from now; the lanes keep their codes when asked.
    void Reset(bool keepLanes);
    void AddIffEvent(int code, uint32_t colour);
    // The pointer at x: its time in the labels; a click sets the mark there.
    void PointerAt(int x);
    void ClickAt(int x);

    const QImage& Image() const { return image_; }
    int LaneCode(int lane) const { return lanes_[lane]; }
    QLabel* StartLabel() const { return startLabel_; }
    QLabel* NowLabel() const { return nowLabel_; }
    QLabel* RpmLabel() const { return rpmLabel_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TDateTime TimeAt(int x) const;
    void Show();
    bool& visible_;
    QImage image_;
    QLabel* picture_ = nullptr;
    QLabel* startLabel_ = nullptr;
    QLabel* nowLabel_ = nullptr;
    QLabel* rpmLabel_ = nullptr;
    int lanes_[kLanes];
    TDateTime start_ = 0;
    TDateTime mark_ = 0;
};

}  // namespace korvantis::aircraftdata::ui
