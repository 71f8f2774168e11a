#include "platform/ui/tool_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "platform/settings_file.h"
#include "platform/ui/feature.h"
#include "platform/ui/screen_room.h"

namespace korvantis::platform::ui {

ToolWindow::ToolWindow(QWidget& window, QObject* parent) : QObject(parent), window_(&window)
{
    checked_ = window.isVisible();
    shownThisRun_ = checked_;
    window.installEventFilter(this);
}

ToolWindow::~ToolWindow()
{
    if (window_) window_->removeEventFilter(this);
}

void ToolWindow::SetItem(QAction* item)
{
    item_ = item;
    if (!item) return;
    item->setCheckable(true);
    item->setChecked(checked_);
    // The mark changes only through the toggle: a trigger is undone first.
    connect(item, &QAction::triggered, this, [this] {
        if (item_) item_->setChecked(checked_);
        RunGuarded([this] { Toggle(); });
    });
}

void ToolWindow::AddButton(QAbstractButton* button)
{
    connect(button, &QAbstractButton::clicked, this, [this] { RunGuarded([this] { Toggle(); }); });
}

void ToolWindow::RunGuarded(const std::function<void()>& work)
{
    if (frame_)
        frame_->RunGuarded(work);
    else
        work();
}

void ToolWindow::Toggle()
{
    ShowHide(!checked_);
}

void ToolWindow::StorePlace()
{
    Place.Top = window_->y();
    Place.Left = window_->x();
    Place.Width = window_->width();
    Place.Height = window_->height();
}

void ToolWindow::PutInPlace()
{
    const QPoint at(Place.Left, Place.Top);
    window_->move(at);
    // A window that was on screen before still holds its last place, so
    // moving it there changes nothing Qt would pass on, and the window
    // manager would place it anew when it comes back.  Its native window is
    // told the place itself, to be asked for when it is shown.
    if (QWindow* native = window_->windowHandle())
        native->setFramePosition(at);
}

void ToolWindow::SetChecked(bool on)
{
    checked_ = on;
    if (item_) item_->setChecked(on);
}

void ToolWindow::ShowHide(bool show)
{
    if (!window_) return;
    inShowHide_ = true;
    const bool wasVisible = window_->isVisible();
    if (wasVisible && !show) StorePlace();
    if (show && !wasVisible) {
        // A place the user can no longer take the window by (a screen that
        // went, a mistyped value) counts as none.
        if (Place.Width > 0 && TitleBarOnScreens(QPoint(Place.Left, Place.Top), Place.Width))
            PutInPlace();
        else if (!shownThisRun_ && main_)
            PlaceClearOfMenuBar(*window_, *main_);
    }
    SetChecked(show);
    window_->setVisible(show);
    inShowHide_ = false;
    if (show) shownThisRun_ = true;
    if (show != wasVisible) emit visibilityChanged(show);
}

bool ToolWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == window_ && !inShowHide_ && !e->spontaneous()) {
        // Shown or hidden some other way (the close box, a "Close" button
        // calling hide(), show() from the code): the mark follows, and a
        // window going out of sight leaves its place behind.
        if (e->type() == QEvent::Hide && checked_) {
            StorePlace();
            SetChecked(false);
            emit visibilityChanged(false);
        } else if (e->type() == QEvent::Show && !checked_) {
            shownThisRun_ = true;
            SetChecked(true);
            emit visibilityChanged(true);
        }
    }
    return QObject::eventFilter(watched, e);
}

bool ToolWindow::PlacedThisRun() const
{
    return shownThisRun_ || (window_ && window_->testAttribute(Qt::WA_Moved));
}

WindowRect ToolWindow::BoundsToSave() const
{
    if (!window_ || !PlacedThisRun()) return Place;
    WindowRect r;
    r.Top = window_->y();
    r.Left = window_->x();
    r.Width = window_->width();
    r.Height = window_->height();
    return r;
}

void ToolWindow::AddPlaceSettings(InitFile& t, const QString& prefix, QWidget* fallback)
{
    QPointer<QWidget> main(fallback);
    main_ = fallback;
    struct Field {
        const char* suffix;
        int32_t WindowRect::*field;
        int (QWidget::*get)() const;
    };
    static const Field fields[4] = {
        {"Left", &WindowRect::Left, &QWidget::x},
        {"Top", &WindowRect::Top, &QWidget::y},
        {"Width", &WindowRect::Width, &QWidget::width},
        {"Height", &WindowRect::Height, &QWidget::height},
    };
    for (const Field& f : fields) {
        t.AddIntDefault(
            prefix + QLatin1String(f.suffix), [this, f] { return BoundsToSave().*f.field; },
            [this, f](int v) { Place.*f.field = v; },
            [this, main, f] { return main ? (main.data()->*f.get)() : Place.*f.field; });
    }
}

void FreeWhenClosed(QWidget* w)
{
    if (w) w->setAttribute(Qt::WA_DeleteOnClose, true);
}

}  // namespace korvantis::platform::ui
