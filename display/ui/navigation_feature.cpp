/*
 * Connects the map to navigation: menu items and toolbar buttons call MapNavigation steps, and an
 * event filter on the map image turns presses, moves, releases and double clicks into navigation
 * calls. Mouse positions are passed in bitmap pixels. The feature is also the navigation's host,
 * so the MapNavigation it owns calls back here to repaint, set the status panels, read or set the
 * zoom track bar, confirm a new receiver and report a picked aircraft. Most of this uses frame_,
 * which Build sets.
 */
#include "display/ui/navigation_feature.h"

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include "display/ui/goto_window.h"
#include "display/ui/map_feature.h"
#include "display/ui/view_menus_feature.h"
#include "intake/listing_state.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen_room.h"

namespace korvantis::display::ui {

namespace {

// Translates Qt's button set into navigation flags; held buttons combine, so left and right
// together give kLeftButton | kRightButton.
int ButtonFlags(Qt::MouseButtons b)
{
    int flags = 0;
    if (b & Qt::LeftButton) flags |= kLeftButton;
    if (b & Qt::RightButton) flags |= kRightButton;
    if (b & Qt::MiddleButton) flags |= kMiddleButton;
    return flags;
}

} // namespace

// navigation_ gets this object as its host, so the NavigationHost methods below answer its
// callbacks.
NavigationFeature::NavigationFeature(MapFeature& map, ViewMenusFeature& menus, ListingState& listing)
    : map_(map), menus_(menus), listing_(listing), navigation_(map.Display(), *this)
{
}

QToolButton* NavigationFeature::AddButton(const char* name, const char* text, const char* hint,
                                          void (MapNavigation::*step)())
{
    QToolBar* bar = frame_->ToolBar();
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    b->setToolTip(QLatin1String(hint));
    b->setStatusTip(QLatin1String(hint));
    bar->addWidget(b);
    // A null step leaves the button unconnected so the caller can wire its own handler, as Build
    // does for Full.
    if (step) connect(b, &QToolButton::clicked, this, frame_->Guard([this, step] { (navigation_.*step)(); }));
    return b;
}

QAction* NavigationFeature::AddItem(QMenu* menu, const char* name, const char* caption, const char* hint,
                                    void (MapNavigation::*step)())
{
    QAction* a = menu->addAction(QLatin1String(caption));
    a->setObjectName(QLatin1String(name));
    a->setStatusTip(QLatin1String(hint));
    if (step) connect(a, &QAction::triggered, this, frame_->Guard([this, step] { (navigation_.*step)(); }));
    return a;
}

void NavigationFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    MapImage* image = map_.Image();
    // Mouse tracking makes Qt deliver moves with no button held, so the cursor texts follow the
    // pointer.
    image->setMouseTracking(true);
    image->installEventFilter(this);

    QMenu* nav = frame.Menu("Navigation1", "Navigation");
    QAction* gotoTown = AddItem(nav, "gotoTown1", "goto Town or Airport ...", "", nullptr);
    connect(gotoTown, &QAction::triggered, this, frame.Guard([this] { ShowGotoWindow(); }));
    nav->addSeparator();
    AddItem(nav, "gotoReceiverlocation1", "goto Receiver location", "move display center to the receiver location",
            &MapNavigation::GotoReceiver);
    AddItem(nav, "setReceiverLocation1", "set Receiver Location",
            "declare the display center to the new receiver location", &MapNavigation::SetReceiverToCenter);
    nav->addSeparator();
    AddItem(nav, "N001", "goto 0/0", "goto the coordinates 0, 0", &MapNavigation::GotoZeroZero);
    AddItem(nav, "gotoPrague1", "goto Prague", "move map center to Prague", &MapNavigation::GotoPrague);

    AddButton("ToolButton1", "N", "move world down", &MapNavigation::MoveWorldDown);
    AddButton("ToolButton2", "S", "move world up", &MapNavigation::MoveWorldUp);
    AddButton("ToolButton3", "E", "move world to the left", &MapNavigation::MoveWorldLeft);
    AddButton("ToolButton4", "W", "move world to the right", &MapNavigation::MoveWorldRight);
    AddButton("ToolButton5", "+", "zoom in", &MapNavigation::ZoomIn);
    AddButton("ToolButton6", "-", "zoom out", &MapNavigation::ZoomOut);
    AddButton("ToolButton25", "Rx:=", "set receiver location", &MapNavigation::SetReceiverToCenter);
    AddButton("ToolButton26", "Rx", "go to receiver location", &MapNavigation::GotoReceiver);
    QToolButton* full = AddButton("ToolButton12", "Full", "maximize/normalize graphic display", nullptr);
    connect(full, &QToolButton::clicked, this, frame.Guard([this] { ToggleFullScreen(); }));
}

bool NavigationFeature::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != map_.Image() || !frame_) return QObject::eventFilter(watched, e);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        // Press coordinates are scaled from widget pixels to map bitmap pixels, which differ when
        // the pixel ratio is above one.
        const QPoint p = map_.BitmapPoint(m->position());
        frame_->RunGuarded([&] { navigation_.MouseDown(ButtonFlags(m->buttons()), p.x(), p.y()); });
        // Returning true consumes the event so the image does no mouse handling of its own.
        return true;
    }
    case QEvent::MouseMove: {
        // In the bitmap's pixels, which the map is drawn and read out in.
        auto* m = static_cast<QMouseEvent*>(e);
        const QPoint p = map_.BitmapPoint(m->position());
        const QImage& map = map_.Display().Bitmaps.Map;
        frame_->RunGuarded(
            [&] { navigation_.MouseMove(ButtonFlags(m->buttons()), p.x(), p.y(), map.width(), map.height()); });
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release passes no point and no buttons.
        frame_->RunGuarded([&] { navigation_.MouseUp(); });
        return true;
    case QEvent::MouseButtonDblClick:
        // A double click toggles full screen, like the Full button.
        frame_->RunGuarded([&] { ToggleFullScreen(); });
        return true;
    default:
        break;
    }
    return QObject::eventFilter(watched, e);
}

GotoWindow* NavigationFeature::ShowGotoWindow()
{
    SituationDisplay& d = map_.Display();
    // Each call makes a new window parented to the main window and hands it to gotoWindow_. The
    // window holds the airport-names setting by reference, so later changes of that setting reach
    // it.
    auto* w = gotoWindow_.Take(
        new GotoWindow(d.Tables, d.Layers.AirportNames, d.View, navigation_, &frame_->Window()));
    PlaceClearOfMenuBar(*w, frame_->Window());
    w->show();
    return w;
}

GotoWindow* NavigationFeature::NewestGotoWindow() const
{
    // This is the window last handed to gotoWindow_ by ShowGotoWindow.
    return gotoWindow_.Get();
}

void NavigationFeature::ToggleFullScreen()
{
    listing_.FullScreen = !listing_.FullScreen;
    // Relayout follows the flip so the frame reads the new flag.
    frame_->Relayout();
}

// ---- NavigationHost ----

void NavigationFeature::Repaint(bool reproject, bool redraw)
{
    // Goes to MapFeature::Repaint, which paints at once or, when the map cannot be seen,
    // re-projects and leaves the painting waiting.
    map_.Repaint(reproject, redraw);
}

void NavigationFeature::ShowCursorTexts(const QString& range, const QString& position)
{
    if (!frame_) return;
    // Panels 1 and 2 take range and position; panel 0 holds the map's centre text.
    frame_->StatusPanel(1)->setText(range);
    frame_->StatusPanel(2)->setText(position);
}

int NavigationFeature::ZoomPosition()
{
    // The zoom is read as the track bar's position, even though the bar is kept hidden.
    return map_.ZoomBar()->value();
}

void NavigationFeature::SetZoomPosition(int position)
{
    // The bar clamps the position and runs the zoom when it changes.
    map_.ZoomBar()->setValue(position);
}

void NavigationFeature::PictureDropped(bool tiles)
{
    menus_.PictureDropped(!tiles);
}

bool NavigationFeature::ConfirmNewReceiver()
{
    // Only an Ok answer returns true; any other result returns false.
    return ShowMessageBox(MsgKind::QuestionOkCancel, QStringLiteral("WARNING"),
                          QStringLiteral("This will change the position of the ADS-B receiver !\nAre you sure ?")) ==
           MsgButton::Ok;
}

void NavigationFeature::ReportSelect(int address, const QString& registration, const QString& typeCode,
                                     const QString& typeText)
{
    // Passed on as the aircraftPicked signal to whatever is connected to it.
    emit aircraftPicked(address, registration, typeCode, typeText);
}

}  // namespace korvantis::display::ui
