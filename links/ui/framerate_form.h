#pragma once
// TForm3 "Framerate": the graph of the frame-rate history with the read-out
// of the sample under the mouse.  The main window keeps one instance and
// shows it again on every request.
#include <QWidget>

#include "links/framerate_plot.h"

class QLabel;
class QPushButton;

class TForm3 : public QWidget {
    Q_OBJECT
public:
    // history and index are the main window's frame-rate history; open is
    // its "a frame-rate window wants updates" flag.
    TForm3(TFramerateSample* history, int& index, bool& open, QWidget* parent = nullptr);

    // Starts the window afresh: on top, centred, registered for updates,
    // blank read-out, then the graph.  Run when the window is made and each
    // time it is asked for again.
    void FormCreate();
    // After each new sample of the main loop.
    void updategrafik() { makegrafik(); }
    void makegrafik();
    void showparameters(int index);
    void Button1Click();   // "Close"
    void Button2Click();   // "erase stats."
    void ImageRMouseMove(int x, int y);

    const FrameratePlot& Plot() const { return plot_; }

    QLabel* ImageR = nullptr;
    QLabel* Label1 = nullptr;   // time
    QLabel* Label2 = nullptr;   // frames per minute
    QLabel* Label3 = nullptr;   // comparator offset
    QLabel* Label4 = nullptr;   // frames per aircraft
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void ShowPlot();
    TFramerateSample* history_;
    int& index_;
    bool& open_;
    FrameratePlot plot_;
};
