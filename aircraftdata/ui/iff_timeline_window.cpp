/*
 * Draws interrogator replies on a 1200x225 image that is pushed to a label after every change.
 * Each code gets one of 15 lanes, each 15 pixels high, and each reply becomes a 10-pixel tick at x
 * = 30 + 20 × seconds since start_. The label's mouse events are filtered: a press sets mark_, and
 * a move shows the pointer's time and the rate between mark and pointer. visible_ is a flag owned
 * by the caller, which this window sets on show and hide. A tick that would fall past the right
 * edge restarts the picture from now, keeping the lanes.
 */
#include "aircraftdata/ui/iff_timeline_window.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "intake/text_helpers.h"
#include "platform/numtext.h"
#include "platform/canvas.h"
#include "platform/rounding.h"

namespace korvantis::aircraftdata::ui {

namespace {
// This time format is used by all three labels.
const QStringView kLabelTime = u"hh:nn:ss.zzz";
} // namespace

IffTimelineWindow::IffTimelineWindow(bool& visible, QWidget* parent)
    : QWidget(parent, Qt::Window), visible_(visible), image_(kWidth, kHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("iffForm"));
    setWindowTitle(QStringLiteral("IFF-Timeline"));
    picture_ = new QLabel(this);
    picture_->setObjectName(QStringLiteral("Image1"));
    picture_->setFixedSize(kWidth, kHeight);
    picture_->setMouseTracking(true);
    picture_->installEventFilter(this);
    startLabel_ = new QLabel(this);
    startLabel_->setObjectName(QStringLiteral("startLabel"));
    nowLabel_ = new QLabel(this);
    nowLabel_->setObjectName(QStringLiteral("jetztLabel"));
    rpmLabel_ = new QLabel(this);
    rpmLabel_->setObjectName(QStringLiteral("rpmLabel"));
    auto* l = new QVBoxLayout(this);
    l->addWidget(picture_);
    l->addWidget(startLabel_);
    l->addWidget(nowLabel_);
    l->addWidget(rpmLabel_);
    // -1 marks a free lane. Reset(false) clears the lanes again, but a lane-keeping Reset would
    // read them, so they start defined.
    for (int& c : lanes_)
        c = -1;
    Reset(false);
}

void IffTimelineWindow::Reset(bool keepLanes)
{
    image_.fill(Qt::white);
    QPainter p(&image_);
    // Seven grey bands at y = 15 + 30i shade every second lane (lanes 1, 3, … 13), since 15 lanes
    // × 15 pixels fill the 225-pixel height.
    for (int i = 0; i < 7; ++i)
        p.fillRect(0, 15 + 30 * i, kWidth, 15, QColor(0xF0, 0xF0, 0xF0));
    if (!keepLanes) {
        for (int& c : lanes_)
            c = -1;
    } else {
        p.setPen(Qt::black);
        // With the lanes kept, their code labels are redrawn on the fresh image at the same rows
        // as before.
        for (int i = 0; i < kLanes; ++i)
            if (lanes_[i] >= 0)
                p.drawText(5, 15 * i + 12, FormatInterrogator(lanes_[i]));
    }
    p.end();
    // The time origin and the mark both restart at now, so x = 30 is the moment of the reset.
    start_ = mark_ = Now();
    startLabel_->setText(FormatDateTime(kLabelTime, start_));
    Show();
}

void IffTimelineWindow::Show()
{
    picture_->setPixmap(QPixmap::fromImage(image_));
}

void IffTimelineWindow::AddIffEvent(int code, uint32_t colour)
{
    // A code first looks for its own lane. Failing that, it takes the first free lane and gets its
    // label drawn there; the lane < 0 condition stops the search once one is found.
    int lane = -1;
    for (int i = 0; i < kLanes && lane < 0; ++i)
        if (lanes_[i] == code)
            lane = i;
    for (int i = 0; i < kLanes && lane < 0; ++i) {
        if (lanes_[i] < 0) {
            lanes_[i] = code;
            lane = i;
            QPainter p(&image_);
            p.setPen(Qt::black);
            p.drawText(5, 15 * i + 12, FormatInterrogator(code));
        }
    }
    if (lane < 0)
        return;   // every lane is taken
    // start_ is in days, so the difference is converted to seconds. For example, 2.5 s gives x =
    // 30 + 50 = 80. At 58.6 s, x = 1202 exceeds 1200, so the picture restarts and that reply is
    // dropped.
    const double s = (Now() - start_) * kSecondsPerDay;
    const long long x = 30 + RoundHalfEven(20.0 * s);
    if (x > kWidth) {
        Reset(true);
        return;
    }
    QPainter p(&image_);
    p.setPen(ColorFromBgr(colour));
    p.drawLine(static_cast<int>(x), 15 * lane, static_cast<int>(x), 15 * lane + 9);
    p.end();
    Show();
}

// This inverts the tick mapping: x = 80 gives start_ plus 2.5 seconds.
TDateTime IffTimelineWindow::TimeAt(int x) const
{
    return start_ + SecondsToDays((x - 30) / 20.0);
}

void IffTimelineWindow::ClickAt(int x)
{
    mark_ = TimeAt(x);
    startLabel_->setText(FormatDateTime(kLabelTime, mark_));
}

void IffTimelineWindow::PointerAt(int x)
{
    const TDateTime t = TimeAt(x);
    nowLabel_->setText(FormatDateTime(kLabelTime, t));
    // The difference is in minutes, and 1/minutes is its rate per minute. For example, a pointer
    // 12 s after the mark gives 0.2 minutes and shows 5.0. A pointer before the mark gives a
    // negative rate. At exactly the mark, the label is left unchanged rather than dividing by
    // zero.
    const double minutes = (t - mark_) * 24.0 * 60.0;
    if (minutes != 0.0)
        rpmLabel_->setText(FormatFixed(1.0 / minutes, 1));
}

void IffTimelineWindow::showEvent(QShowEvent* e)
{
    visible_ = true;
    QWidget::showEvent(e);
}

void IffTimelineWindow::hideEvent(QHideEvent* e)
{
    visible_ = false;
    QWidget::hideEvent(e);
}

bool IffTimelineWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == picture_) {
        if (e->type() == QEvent::MouseButtonPress)
            ClickAt(static_cast<QMouseEvent*>(e)->position().toPoint().x());
        else if (e->type() == QEvent::MouseMove)
            PointerAt(static_cast<QMouseEvent*>(e)->position().toPoint().x());
    }
    // Mouse events are only watched here, never consumed; the label still receives them.
    return QWidget::eventFilter(watched, e);
}

}  // namespace korvantis::aircraftdata::ui
