#include "platform/ui/screen_room.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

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

}  // namespace korvantis::platform::ui
