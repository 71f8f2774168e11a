#include "platform/ui/screen_room.h"

#include <algorithm>

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QRect>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace korvantis::platform::ui {

namespace {
// With no screen at all (no GUI): a large desktop.
constexpr QSize kNoScreenRoom(3840, 2160);
} // namespace

QSize ScreensRoom(QSize floor)
{
    QRect box;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* s : QGuiApplication::screens())
            box = box.united(s->availableGeometry());
    QSize room = box.isEmpty() ? kNoScreenRoom : box.size() * 2;
    if (floor.isValid())
        room = room.expandedTo(floor);
    return room;
}

QSize BoundToScreens(QSize size, QSize floor)
{
    return size.boundedTo(ScreensRoom(floor));
}

bool TitleBarOnScreens(QPoint frameTopLeft, int width)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()) || QGuiApplication::screens().isEmpty())
        return true;
    const QRect strip(frameTopLeft, QSize(std::max(width, 1), kTitleBarHeight));
    const int grip = std::min(kTitleBarGrip, strip.width());
    for (const QScreen* s : QGuiApplication::screens()) {
        const QRect on = strip.intersected(s->availableGeometry());
        if (on.width() >= grip && on.height() >= strip.height())
            return true;
    }
    return false;
}

void PlaceClearOfMenuBar(QWidget& window, const QWidget& main)
{
    // Below what the main window shows above its working area: its menu bar
    // and the tool bars under it, or the menu bar alone.
    int below = main.geometry().top();
    if (const auto* frame = qobject_cast<const QMainWindow*>(&main)) {
        if (const QWidget* centre = frame->centralWidget())
            below = centre->mapToGlobal(QPoint(0, 0)).y();
        else if (const QMenuBar* bar = frame->menuBar())
            below = bar->mapToGlobal(QPoint(0, bar->height())).y();
    }
    constexpr int kInset = 24;
    const QPoint at(main.frameGeometry().left() + kInset, below + kInset / 3);
    window.move(at);
    // A window shown before holds its last place: its native window is told
    // the new one itself, to be asked for when it is shown.
    if (QWindow* native = window.windowHandle())
        native->setFramePosition(at);
}

}  // namespace korvantis::platform::ui
