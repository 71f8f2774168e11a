/*
 * Shows a frame-rate graph that a FrameratePlot draws from a history array and sample count owned
 * by the caller, shared through a pointer and references. Draw, read-out and mouse requests go to
 * the plot. Whenever the plot reports a change, ShowPlot copies its image and four label texts
 * into the widgets. The shared open flag is set by Restart and cleared by Close or a frame close,
 * and DrawGraph does nothing while it is false. Button handlers, activation redraws and mouse
 * moves run through Guarded.
 */
#include "links/ui/framerate_window.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "platform/guard.h"

namespace korvantis::links::ui {

FramerateWindow::FramerateWindow(FramerateSample* history, int& index, bool& open, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), history_(history), index_(index), open_(open)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Framerate"));
    graphImage = new QLabel(this);
    graphImage->setFixedSize(kFramerateImageWidth, kFramerateImageHeight);
    // Mouse tracking makes the label report moves with no button held, and the event filter
    // installed next passes them to GraphMouseMove.
    graphImage->setMouseTracking(true);
    graphImage->installEventFilter(this);
    SampleTimeLabel = new QLabel(this);
    SampleRateLabel = new QLabel(this);
    SampleOffsetLabel = new QLabel(this);
    SamplePerAircraftLabel = new QLabel(this);
    for (QLabel* l : {SampleTimeLabel, SampleRateLabel, SampleOffsetLabel, SamplePerAircraftLabel})
        l->setMinimumWidth(90);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    eraseButton = new QPushButton(QStringLiteral("erase stats."), this);

    auto* row = new QHBoxLayout;
    for (QLabel* l : {SampleTimeLabel, SampleRateLabel, SampleOffsetLabel, SamplePerAircraftLabel})
        row->addWidget(l);
    row->addStretch(1);
    row->addWidget(eraseButton);
    row->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(graphImage);
    layout->addLayout(row);

    connect(closeButton, &QPushButton::clicked, this, [this] { Guarded([this] { CloseWindow(); }, nullptr); });
    connect(eraseButton, &QPushButton::clicked, this, [this] { Guarded([this] { EraseHistory(); }, nullptr); });
    adjustSize();
    // Restart runs after adjustSize so that its centring uses the window's final size.
    Restart();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {graphImage, "ImageR"},
              {SampleTimeLabel, "Label1"},
              {SampleRateLabel, "Label2"},
              {SampleOffsetLabel, "Label3"},
              {SamplePerAircraftLabel, "Label4"},
              {closeButton, "Button1"},
              {eraseButton, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

void FramerateWindow::Restart()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        // Centres the window on the primary screen's free area: with x 0, width 1920 and a window
        // 600 wide, the left edge goes to (1920 - 600) / 2 = 660.
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    open_ = true;
    // The plot is cleared before ShowPlot, so a window that is asked for again starts with a blank
    // read-out rather than the last sample.
    plot_.Clear();
    ShowPlot();
    DrawGraph();
}

void FramerateWindow::DrawGraph()
{
    if (!open_)
        return;
    if (plot_.Draw(history_, index_))
        ShowPlot();
}

void FramerateWindow::ReadOutSample(int index)
{
    // Only samples already taken are read, and the count is capped at the history size by min:
    // with index_ 3 the valid indexes are 0 to 2, and -1 or 3 is ignored.
    if (index < 0 || index >= std::min(index_, kFramerateHistorySize))
        return;
    plot_.ReadOutSample(history_, index);
    ShowPlot();
}

void FramerateWindow::CloseWindow()
{
    open_ = false;
    close();
}

void FramerateWindow::EraseHistory()
{
    // Only the shared count goes to zero; the history array itself is not written.
    index_ = 0;
    DrawGraph();
}

void FramerateWindow::GraphMouseMove(int x, int /*y*/)
{
    // The count passed is the number of usable samples, and ShowPlot runs only when the plot
    // reports that the read-out changed.
    if (plot_.MouseMove(x, history_, std::min(index_, kFramerateHistorySize)))
        ShowPlot();
}

void FramerateWindow::ShowPlot()
{
    graphImage->setPixmap(QPixmap::fromImage(plot_.Image));
    SampleTimeLabel->setText(plot_.SampleTimeLabel);
    SampleRateLabel->setText(plot_.SampleRateLabel);
    SampleOffsetLabel->setText(plot_.SampleOffsetLabel);
    SamplePerAircraftLabel->setText(plot_.SamplePerAircraftLabel);
}

bool FramerateWindow::event(QEvent* e)
{
    // Coming to the front redraws the graph from the shared history, unless the open flag has been
    // cleared.
    if (e->type() == QEvent::WindowActivate)
        Guarded([this] { DrawGraph(); }, nullptr);
    return QWidget::event(e);
}

bool FramerateWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == graphImage && e->type() == QEvent::MouseMove) {
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        Guarded([&] { GraphMouseMove(p.x(), p.y()); }, nullptr);
    }
    // The event is still passed on, so the label handles the move as usual.
    return QWidget::eventFilter(watched, e);
}

void FramerateWindow::closeEvent(QCloseEvent* e)
{
    // Closed by its frame it is hidden like "Close": a window nobody sees
    // takes no more updates.
    open_ = false;
    // Clearing open_ before accepting the close stops DrawGraph from drawing for this window.
    e->accept();
}

}  // namespace korvantis::links::ui
