#pragma once
// Remembered places of the tool windows and the rule by which they are shown
// and hidden.
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <cstdint>

#include "platform/ui/layer.h"

namespace korvantis::platform::ui {

// A window's remembered place in screen coordinates.  A rectangle whose
// Width is 0 or less is not used to place a window.
struct WindowRect {
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// Shows or hides a tool window.  Hiding a visible window stores where it
// stood; showing a hidden one puts it back at the stored Top and Left (it
// keeps its own size).
inline void ShowHideToolWindow(QWidget& w, bool show, WindowRect& rect)
{
    if (w.isVisible() && !show) {
        rect.Top = w.y();
        rect.Left = w.x();
        rect.Width = w.width();
        rect.Height = w.height();
    }
    if (show && !w.isVisible() && rect.Width > 0)
        w.move(rect.Left, rect.Top);
    w.setVisible(show);
}

// Whether a window was shown or placed during the run: only then do its
// bounds say where it belongs, and only then do the settings take its
// remembered place from it.  Watches from the moment it is made; it belongs
// to the window.
class PlacementWatch : public QObject {
public:
    explicit PlacementWatch(QWidget& window) : QObject(&window), window_(&window), made_(window.geometry())
    {
        window.installEventFilter(this);
    }
    bool Placed() const { return shown_ || (window_ && window_->geometry() != made_); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == window_ && e->type() == QEvent::Show)
            shown_ = true;
        return false;
    }

private:
    QPointer<QWidget> window_;
    QRect made_;
    bool shown_ = false;
};

}  // namespace korvantis::platform::ui
