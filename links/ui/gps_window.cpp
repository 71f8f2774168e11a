/*
 * Shows the receiver's GpsData as a sky plot image next to a column of captioned values. The
 * window redraws every three seconds and each time it becomes active. It holds references to the
 * data and the text options rather than copies, so each Redraw reads their current state, and both
 * must outlive the window. Redraw draws the plot into plot_, copies it into the image label, and
 * writes each value's text and colour through Show. The window deletes itself when closed.
 */
#include "links/ui/gps_window.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "links/gps_sky_plot.h"
#include "platform/canvas.h"

namespace korvantis::links::ui {

namespace {
void Show(QLabel* label, const GpsValue& v)
{
    // Each value carries its own colour, given as BGR and converted for the palette's text role.
    label->setText(v.Text);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, ColorFromBgr(v.Colour));
    label->setPalette(pal);
}
}  // namespace

GpsWindow::GpsWindow(const GpsData& data, const TextOptions& texts, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      data_(data),
      texts_(texts),
      plot_(kSkyPlotSize, kSkyPlotSize, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("GpsForm"));
    // With delete-on-close, each closed window is freed, and every click of "show GPS-Data"
    // creates another one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("GPS Data"));
    auto* row = new QHBoxLayout(this);
    plotLabel_ = new QLabel(this);
    plotLabel_->setObjectName(QStringLiteral("GpsImage"));
    plotLabel_->setFixedSize(kSkyPlotSize, kSkyPlotSize);
    row->addWidget(plotLabel_);
    auto* column = new QVBoxLayout;
    values_ = new QGridLayout;
    column->addLayout(values_);
    // Rows appear in the grid in the order of these calls.
    latitude_ = AddRow(QStringLiteral("Latitude:"), QString(), "LatLabel");
    longitude_ = AddRow(QStringLiteral("Longitude:"), QString(), "LonLabel");
    altitude_ = AddRow(QStringLiteral("Altitude:"), QStringLiteral("altitude over see level"), "AltLabel");
    speed_ = AddRow(QStringLiteral("Speed:"), QStringLiteral("speed over ground"), "SpeedLabel");
    direction_ = AddRow(QStringLiteral("Direction:"), QStringLiteral("course over ground"), "CourseLabel");
    fix_ = AddRow(QStringLiteral("Fix:"), QStringLiteral("Fix Mode"), "FixLabel");
    quality_ = AddRow(QStringLiteral("Quality:"), QStringLiteral("fix quality indicator"), "QualityLabel");
    satellites_ = AddRow(QStringLiteral("Satellites:"), QStringLiteral("Number of satellites in use"), "SatsLabel");
    pdop_ = AddRow(QStringLiteral("PDOP:"), QStringLiteral("Position dilution of precision"), "PdopLabel");
    hdop_ = AddRow(QStringLiteral("HDOP:"), QStringLiteral("Horizontal dilution of precision"), "HdopLabel");
    vdop_ = AddRow(QStringLiteral("VDOP:"), QStringLiteral("Vertical dilution of precision"), "VdopLabel");
    time_ = AddRow(QStringLiteral("Time:"), QStringLiteral("GPS-time [UTC]"), "TimeLabel");
    date_ = AddRow(QStringLiteral("Date:"), QString(), "DateLabel");
    valid_ = AddRow(QStringLiteral("Valid:"), QString(), "ValidLabel");
    column->addStretch();
    auto* close = new QPushButton(QStringLiteral("close"), this);
    close->setObjectName(QStringLiteral("CloseButton"));
    close->setToolTip(QStringLiteral("close window"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    column->addWidget(close);
    row->addLayout(column);

    timer_ = new QTimer(this);
    timer_->setInterval(3000);
    connect(timer_, &QTimer::timeout, this, &GpsWindow::Redraw);
    timer_->start();
    // The first fill happens here, so values show before the timer's first tick three seconds
    // later.
    Redraw();
}

QLabel* GpsWindow::AddRow(const QString& caption, const QString& hint, const char* objectName)
{
    auto* name = new QLabel(caption, this);
    auto* value = new QLabel(this);
    value->setObjectName(QString::fromLatin1(objectName));
    // An empty hint gives no tooltip on either the caption or the value.
    if (!hint.isEmpty()) {
        name->setToolTip(hint);
        value->setToolTip(hint);
    }
    values_->addWidget(name, rows_, 0);
    values_->addWidget(value, rows_, 1);
    // rows_ is the next free grid row, and each call takes one.
    ++rows_;
    return value;
}

void GpsWindow::Redraw()
{
    // The plot is drawn into the image first and then copied into a pixmap for the label.
    DrawSkyPlot(plot_, data_);
    plotLabel_->setPixmap(QPixmap::fromImage(plot_));
    // All texts are built in one pass from the current data and then shown.
    const GpsValueTexts v = MakeGpsValueTexts(data_, texts_);
    Show(latitude_, v.Latitude);
    Show(longitude_, v.Longitude);
    Show(altitude_, v.Altitude);
    Show(speed_, v.Speed);
    Show(direction_, v.Direction);
    Show(fix_, v.Fix);
    Show(quality_, v.Quality);
    Show(satellites_, v.Satellites);
    Show(pdop_, v.Pdop);
    Show(hdop_, v.Hdop);
    Show(vdop_, v.Vdop);
    Show(time_, v.Time);
    Show(date_, v.Date);
    Show(valid_, v.Valid);
}

void GpsWindow::changeEvent(QEvent* e)
{
    // Only gaining activation redraws; losing it does not.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        Redraw();
    QWidget::changeEvent(e);
}

}  // namespace korvantis::links::ui
