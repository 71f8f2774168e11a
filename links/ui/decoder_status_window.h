#pragma once
// DecoderStatusWindow "HeartBeat - decoder status of the last 5 minutes": the
// decoder's status samples as five small plots.  The window exists for the
// whole run and collects samples whether or not it is shown.
#include <QWidget>

#include "links/heartbeat_plot.h"
#include "platform/ui/window_rect.h"
#include "links/ui/layer.h"

class QLabel;
class QPushButton;

namespace korvantis::links::ui {

class DecoderStatusWindow : public QWidget {
    Q_OBJECT
public:
    explicit DecoderStatusWindow(QWidget* parent = nullptr);

    void AddHeartBeat(const HeartBeatSample& sample) { plot_.AddHeartBeat(sample); }
    void DrawHeartBeatChart();
    void EraseHeartData();
    void ShowOrHide(bool show, WindowRect& rect) { ShowHideToolWindow(*this, show, rect); }

    const HeartBeatPlot& Plot() const { return plot_; }

    QLabel* VoltageImage = nullptr;
    QLabel* HeaderErrorImage = nullptr;
    QLabel* DataErrorImage = nullptr;
    QLabel* SentLostImage = nullptr;
    QLabel* FramesImage = nullptr;
    QLabel* HeaderScaleLabel = nullptr;
    QLabel* DataScaleLabel = nullptr;
    QLabel* FramesScaleLabel = nullptr;
    QLabel* HeaderErrorsLabel = nullptr;    // header errors now
    QLabel* DataErrorsLabel = nullptr;    // data errors now
    QLabel* FramesLabel = nullptr;   // frames now
    QLabel* SentLabel = nullptr;   // sent frames now
    QLabel* LostLabel = nullptr;   // lost frames now
    QPushButton* closeButton = nullptr;   // "Close"
    QPushButton* eraseButton = nullptr;   // "Erase Data"

signals:
    // "Close": the main window's toggle of the "decoder status" item.
    void closeClicked();
    // Whenever the window is shown or hidden.
    void visibilityChanged(bool visible);

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void ShowPlot();
    HeartBeatPlot plot_;
};

}  // namespace korvantis::links::ui
