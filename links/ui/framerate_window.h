#pragma once
// FramerateWindow "Framerate": the graph of the frame-rate history with the read-out
// of the sample under the mouse.  The main window makes a new one at every
// request and frees it when it is closed.
#include <QWidget>

#include "links/framerate_plot.h"
#include "links/ui/layer.h"

class QLabel;
class QPushButton;

namespace korvantis::links::ui {

class FramerateWindow : public QWidget {
    Q_OBJECT
public:
    // history and index are the main window's frame-rate history; open is
    // its "a frame-rate window wants updates" flag.
    FramerateWindow(FramerateSample* history, int& index, bool& open, QWidget* parent = nullptr);

    // Starts the window afresh: on top, centred, registered for updates,
    // blank read-out, then the graph.  Run when the window is made and each
    // time it is asked for again.
    void Restart();
    // After each new sample of the main loop.
    void UpdateFramerateChart() { DrawGraph(); }
    void DrawGraph();
    void ReadOutSample(int index);
    void CloseWindow();   // "Close"
    void EraseHistory();   // "erase stats."
    void GraphMouseMove(int x, int y);

    const FrameratePlot& Plot() const { return plot_; }

    QLabel* graphImage = nullptr;
    QLabel* SampleTimeLabel = nullptr;   // time
    QLabel* SampleRateLabel = nullptr;   // frames per minute
    QLabel* SampleOffsetLabel = nullptr;   // comparator offset
    QLabel* SamplePerAircraftLabel = nullptr;   // frames per aircraft
    QPushButton* closeButton = nullptr;
    QPushButton* eraseButton = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowPlot();
    FramerateSample* history_;
    int& index_;
    bool& open_;
    FrameratePlot plot_;
};

}  // namespace korvantis::links::ui
