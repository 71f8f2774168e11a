#pragma once
// How large a window, or a picture made for one, may be: no larger than the
// screens together can show.  Sizes come from files the user can edit (the
// settings, a saved view); bounding them keeps a mistyped value from making
// a window, and the bitmaps behind it, gigabytes large.
#include <QSize>

#include "platform/ui/layer.h"

namespace korvantis::platform::ui {

// The largest width and height a window may have: twice the box around the
// available areas of all screens (a window may stand partly beyond their
// edges, dragged there or left by a screen that went, but not by more than
// the screens' own size), and at least floor (a window's own smallest size).
QSize ScreensRoom(QSize floor = QSize());
// size with each side cut to ScreensRoom(floor).
QSize BoundToScreens(QSize size, QSize floor = QSize());

}  // namespace korvantis::platform::ui
