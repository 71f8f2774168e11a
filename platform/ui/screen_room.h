#pragma once
// How large a window, or a picture made for one, may be: no larger than the
// screens together can show.  Sizes come from files the user can edit (the
// settings, a saved view); bounding them keeps a mistyped value from making
// a window, and the bitmaps behind it, gigabytes large.  And where a window
// may be put: a stored place is kept only where the user can still take the
// window by its title bar (a place left by a screen that went, or mistyped,
// is not), and a window without a place of its own opens clear of the main
// window's menu bar.
#include <QPoint>
#include <QSize>

#include "platform/ui/layer.h"

class QWidget;

namespace korvantis::platform::ui {

// The largest width and height a window may have: twice the box around the
// available areas of all screens (a window may stand partly beyond their
// edges, dragged there or left by a screen that went, but not by more than
// the screens' own size), and at least floor (a window's own smallest size).
QSize ScreensRoom(QSize floor = QSize());
// size with each side cut to ScreensRoom(floor).
QSize BoundToScreens(QSize size, QSize floor = QSize());

// The height of the strip at the top of a window's frame taken as its title
// bar, and how much of it must lie on one screen for a user to take it.
inline constexpr int kTitleBarHeight = 24;
inline constexpr int kTitleBarGrip = 100;
// Whether a window whose frame's top left corner is at frameTopLeft and
// whose frame is width wide can be taken by its title bar: at least
// kTitleBarGrip pixels of the strip's width (all of it when narrower), all
// of its height, within the available area of one screen.  With no screen
// at all (no GUI) every place is taken as usable.
bool TitleBarOnScreens(QPoint frameTopLeft, int width);
// Where a window without a place of its own opens: its frame's top left
// just below main's menu bar and tool bars, a little in from main's left
// edge, so that it covers no part of the menu bar.  Moves window there.
void PlaceClearOfMenuBar(QWidget& window, const QWidget& main);

}  // namespace korvantis::platform::ui
