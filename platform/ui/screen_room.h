#pragma once
// How large a window, or a picture made for one, may be: no larger than the
// screens together can show.  Sizes come from files the user can edit (the
// settings, a saved view); bounding them keeps a mistyped value from making
// a window, and the bitmaps behind it, gigabytes large.
#include <QSize>

// The width and height of the box around the available areas of all
// screens, and at least floor in each (a window's own smallest size).
QSize ScreensRoom(QSize floor = QSize());
// size with each side cut to ScreensRoom(floor).
QSize BoundToScreens(QSize size, QSize floor = QSize());
