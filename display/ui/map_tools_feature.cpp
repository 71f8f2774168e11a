/*
 * Builds a row of developer buttons for map making and wires each to a tool that works on the map
 * tables' border points or on the view centre. The tools report their results to the info list.
 * AddButton creates each button in a bar that Build places in the side panel, and the start-up
 * step hides that bar. Tools that edit points repaint the map fully so the change shows at once.
 */
#include "display/ui/map_tools_feature.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <cmath>

#include "display/map_tools.h"
#include "display/ui/map_feature.h"
#include "intake/airport_grid.h"
#include "intake/main_timer.h"
#include "intake/run_logs.h"
#include "platform/programdir.h"

namespace korvantis::display::ui {

MapToolsFeature::MapToolsFeature(MapFeature& map, ViewState& view, AirportGrid& grid, RunLogs& logs, MainTimer& timer,
                                 InfoSink& info, std::function<QString()> bordersFileName)
    : map_(map),
      info_(info),
      view_(view),
      grid_(grid),
      logs_(logs),
      timer_(timer),
      bordersFileName_(std::move(bordersFileName))
{
}

QPushButton* MapToolsFeature::AddButton(const char* objectName, const char* caption, const char* hint,
                                        void (MapToolsFeature::*handler)())
{
    // bar_ must already exist, so this is only called from Build after the bar and its layout are
    // made.
    auto* b = new QPushButton(QString::fromLatin1(caption), bar_);
    b->setObjectName(QString::fromLatin1(objectName));
    if (hint && *hint)
        b->setToolTip(QString::fromLatin1(hint));
    // A null handler leaves the click unconnected for the caller to wire, as with the timer
    // button.
    if (handler)
        connect(b, &QPushButton::clicked, this, frame_->Guard([this, handler] { (this->*handler)(); }));
    bar_->layout()->addWidget(b);
    return b;
}

void MapToolsFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    bar_ = new QWidget(frame.SidePanel()->parentWidget());
    bar_->setObjectName(QStringLiteral("MapToolButtons"));
    auto* row = new QHBoxLayout(bar_);
    row->setContentsMargins(0, 0, 0, 0);
    QPushButton* timerButton = AddButton("Button3", "Timer an", "", nullptr);
    connect(timerButton, &QPushButton::clicked, this, frame.Guard([this] { timer_.SwitchOn(); }));
    mapoutButton_ = AddButton("Button4", "Mapout", "", &MapToolsFeature::Mapout);
    shrinkButton_ = AddButton("Button5", "shrink", "", &MapToolsFeature::Shrink);
    AddButton("Button6", "Start", "start new border", &MapToolsFeature::StartNew);
    AddButton("Button7", "Post", "punkt an border anhaengen", &MapToolsFeature::Post);
    AddButton("Button8", "PostOSM", "", &MapToolsFeature::PostOsm);
    AddButton("Button9", "Erase", "letzten punkt loeschen", &MapToolsFeature::Erase);
    AddButton("Button10", "port ?", "", &MapToolsFeature::TestPort);
    frame.AddToSidePanel(SidePlace::Tools, bar_);
}

void MapToolsFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::HintHandler, [this] {
        if (bar_)
            bar_->hide();
    });
}

void MapToolsFeature::Mapout()
{
    mapoutButton_->setEnabled(false);
    const QString folder = ProgramDir() + QStringLiteral("maps/");
    QDir().mkpath(folder);
    QString name = bordersFileName_ ? bordersFileName_() : QString();
    // Only the part after the last '/' is kept, so "/data/eu.txt" becomes "eu.txt"; with no slash,
    // lastIndexOf gives -1 and the whole name is kept.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    // A missing name provider or an empty name falls back to "borders".
    if (name.isEmpty())
        name = QStringLiteral("borders");
    const MapoutResult r = WriteBorderFiles(map_.Display().Tables, folder, name);
    if (!r.Ok)
        info_.AddInfoLine(r.Error);
    // The count of left-out pen-up lines is reported whether or not the write succeeded.
    info_.AddInfoLine(QString::number(r.PenUpsLeftOut) + QStringLiteral(" nullzeilen entfernt"));
    mapoutButton_->setEnabled(true);
}

void MapToolsFeature::Shrink()
{
    shrinkButton_->setEnabled(false);
    auto& points = map_.Display().Tables.MapPoints;
    // The count is taken before shrinking, so with the two lines after it the info list shows the
    // points before, the rings found and the points removed.
    info_.AddInfoLine(QString::number(points.Count()) + QStringLiteral(" Punkte"));
    const ShrinkResult r = ShrinkBorders(points);
    info_.AddInfoLine(QString::number(r.Rings) + QStringLiteral(" flecken gefunden"));
    info_.AddInfoLine(QString::number(r.Points) + QStringLiteral(" fleckenpunkte entfernt"));
    shrinkButton_->setEnabled(true);
}

void MapToolsFeature::StartNew()
{
    StartBorder(map_.Display().Tables.MapPoints, view_);
}

void MapToolsFeature::Post()
{
    PostBorderPoint(map_.Display().Tables.MapPoints, view_);
    // Reprojects and redraws so the new point appears at once.
    map_.Repaint(true, true);
}

void MapToolsFeature::PostOsm()
{
    Post();
    emit backgroundWanted();
}

void MapToolsFeature::Erase()
{
    EraseBorderPoint(map_.Display().Tables.MapPoints);
    map_.Repaint(true, true);
}

void MapToolsFeature::TestPort()
{
    // The view centre is in radians and is converted to degrees for the airport grid.
    const double lat = view_.CenterLat * 180.0 / M_PI, lon = view_.CenterLon * 180.0 / M_PI;
    // The count NearbyAirports returns is shown through ShowDecoded.
    logs_.ShowDecoded(QString::number(grid_.NearbyAirports(lat, lon)));
}

}  // namespace korvantis::display::ui
