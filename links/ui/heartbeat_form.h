#pragma once
// THeartBeatForm "HeartBeat - decoder status of the last 5 minutes": the
// decoder's status samples as five small plots.  The window exists for the
// whole run and collects samples whether or not it is shown.
#include <QWidget>
#include <functional>

#include "links/heartbeat_plot.h"
#include "platform/ui/window_rect.h"

class QLabel;
class QPushButton;

class THeartBeatForm : public QWidget {
    Q_OBJECT
public:
    explicit THeartBeatForm(QWidget* parent = nullptr);

    void AddHeartBeat(const THeartBeatSample& sample) { plot_.AddHeartBeat(sample); }
    void DrawHeartData();
    void eraseheartdata();
    void ShowHideForm(bool show, TWindowRect& rect) { ShowHideToolWindow(*this, show, rect); }

    const HeartBeatPlot& Plot() const { return plot_; }

    // "Close": the main window's toggle of the "decoder status" item.
    std::function<void()> CloseClick;
    // Told whenever the window is shown or hidden.
    std::function<void(bool visible)> VisibilityChanged;

    QLabel* UImage = nullptr;
    QLabel* HImage = nullptr;
    QLabel* DImage = nullptr;
    QLabel* FImage2 = nullptr;
    QLabel* FImage = nullptr;
    QLabel* HScaleLabel = nullptr;
    QLabel* DScaleLabel = nullptr;
    QLabel* FScaleLabel = nullptr;
    QLabel* Label8 = nullptr;    // header errors now
    QLabel* Label9 = nullptr;    // data errors now
    QLabel* Label10 = nullptr;   // frames now
    QLabel* Label11 = nullptr;   // sent frames now
    QLabel* Label12 = nullptr;   // lost frames now
    QPushButton* Button1 = nullptr;   // "Close"
    QPushButton* Button2 = nullptr;   // "Erase Data"

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ShowPlot();
    HeartBeatPlot plot_;
};
