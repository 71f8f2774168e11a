#pragma once
// The rule of the main window's tool windows (decoder status, filter, watch
// list, aircraft manager ...): each is one window made at start that lives
// for the run and is shown and hidden through its toggle, from a checkable
// menu item and any tool buttons, remembering where it stood.
//
//   ToolWindow t(window);             // window: a top-level QWidget of the run
//   t.GuardWith(frame);               // toggles run under the frame's guard
//   t.SetItem(menuItem);              // checkable; its mark follows the window
//   t.AddButton(toolButton);          // a click is the toggle
//   t.AddPlaceSettings(settings, "HeartBeatForm", mainWindow);
//
// However the window is shown or hidden (the toggle, its own "Close"
// button calling Toggle() or hide(), its close box, show() from the code),
// the item's check mark follows what is shown, and a visible window that
// is hidden stores its place first.
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "platform/ui/window_rect.h"
#include "platform/ui/layer.h"

class QAbstractButton;
class QAction;
class QWidget;
namespace korvantis::platform {
class InitFile;
}  // namespace korvantis::platform

namespace korvantis::platform::ui {

class MainFrame;

class ToolWindow : public QObject {
    Q_OBJECT
public:
    explicit ToolWindow(QWidget& window, QObject* parent = nullptr);
    ~ToolWindow() override;

    // The checkable menu item: triggering it is the toggle.
    void SetItem(QAction* item);
    // A tool button (or any button): a click is the toggle.
    void AddButton(QAbstractButton* button);

    // The toggle: the check mark flips and the window is shown or hidden by it.
    void Toggle();
    // ShowHideForm: hiding a visible window stores its Top, Left, Width and
    // Height; showing a hidden one moves it to the stored Top and Left when
    // the stored Width is above 0 and its title bar would stand on a screen
    // there (it keeps its own size); without such a place, the first time
    // it is shown in the run it opens clear of the main window's menu bar;
    // then the window is shown or hidden.  The check mark is set to show.
    void ShowHide(bool show);

    bool Checked() const { return checked_; }
    QWidget& Window() const { return *window_; }
    QAction* Item() const { return item_; }

    // The remembered place; all 0 at first.
    WindowRect Place;
    // The window was shown, or placed by the program, during this run: only
    // then are its own bounds written to the settings file.
    bool PlacedThisRun() const;
    // The bounds to write at close: the window's when it was shown or
    // placed during the run, else the remembered place as it was read.
    WindowRect BoundsToSave() const;

    // The four rows prefix + "Left", "Top", "Width", "Height" in the present
    // group of the settings table: read into Place, written from
    // BoundsToSave().  A value that is no number takes the field of
    // fallback (the main window) and gives the error line.  A window with
    // no usable place of its own opens clear of fallback's menu bar.
    void AddPlaceSettings(InitFile& settings, const QString& prefix, QWidget* fallback);

    // Runs the toggles of the item and the buttons under the frame's guard,
    // so a failure goes to the error log.  Without it a toggle runs as is.
    void GuardWith(MainFrame& frame) { frame_ = &frame; }

signals:
    // After every change of what is shown, by whatever way.
    void visibilityChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void StorePlace();
    // Moves the window to the stored Top and Left.
    void PutInPlace();
    void SetChecked(bool on);
    void RunGuarded(const std::function<void()>& work);

    QPointer<QWidget> window_;
    QPointer<QAction> item_;
    QPointer<QWidget> main_;
    bool checked_ = false;
    bool shownThisRun_ = false;
    bool inShowHide_ = false;
    MainFrame* frame_ = nullptr;
};

// The newest of the windows that are made anew at every click (goto
// window, frame-rate window, ...).  Each window is freed when it is closed;
// the holder's pointer goes null then, so nobody calls into a freed window.
// Sets the window to be freed when it is closed.
void FreeWhenClosed(QWidget* w);

template <class W>
class NewestWindow {
public:
    // Marks w to be freed when closed and makes it the newest.
    W* Take(W* w)
    {
        FreeWhenClosed(w);
        object_ = w;
        window_ = w;
        return w;
    }
    // The newest window, or none once it is freed.
    W* Get() const { return object_ ? window_ : nullptr; }
    explicit operator bool() const { return !object_.isNull(); }
    W* operator->() const { return Get(); }
    // Whether o is the newest (for a window being freed: it is only
    // compared, never called).
    bool Holds(const QObject* o) const { return o && object_.data() == o; }

private:
    QPointer<QObject> object_;
    W* window_ = nullptr;
};

}  // namespace korvantis::platform::ui
