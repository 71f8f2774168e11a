#include "links/ui/status_windows_feature.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include "links/decoder_link.h"
#include "links/ui/decoder_feature.h"
#include "links/ui/framerate_window.h"
#include "links/ui/decoder_status_window.h"
#include "platform/settings_file.h"

namespace {

QToolButton* AddButton(QToolBar* bar, const char* name, const char* text, const char* hint)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    b->setToolTip(QLatin1String(hint));
    b->setStatusTip(QLatin1String(hint));
    bar->addWidget(b);
    return b;
}

} // namespace

StatusWindowsFeature::StatusWindowsFeature(Decoder& decoder, MainLoop& loop, DecoderFeature& decoderFeature)
    : decoder_(decoder), loop_(loop), decoderFeature_(decoderFeature)
{
}

void StatusWindowsFeature::Build(MainFrame& frame)
{
    window_ = &frame.Window();
    // The decoder status window collects status samples from the start,
    // shown or not.
    statusWindow_ = new DecoderStatusWindow(window_);
    statusWatch_ = new PlacementWatch(*statusWindow_);
    statusWindow_->OnCloseClicked = [this] { ToggleDecoderStatus(); };
    statusWindow_->VisibilityChanged = [this](bool visible) { decoder_.StatusWindowShown = visible; };

    QMenu* other = frame.Menu("other1", "other");
    statusItem_ = other->addAction(QStringLiteral("decoder status"));
    statusItem_->setObjectName(QStringLiteral("decoderstatus1"));
    statusItem_->setCheckable(true);
    statusItem_->setStatusTip(QStringLiteral("show the heartbeat-data"));
    // The check mark changes only through the toggle.
    connect(statusItem_, &QAction::triggered, this, [this, &frame] {
        statusItem_->setChecked(!statusItem_->isChecked());
        frame.RunGuarded([this] { ToggleDecoderStatus(); });
    });
    framerateItem_ = other->addAction(QStringLiteral("Famerate history"));
    framerateItem_->setObjectName(QStringLiteral("frameratehistory1"));
    framerateItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    framerateItem_->setStatusTip(QStringLiteral("show a diagram of the framerate "));
    connect(framerateItem_, &QAction::triggered, this, frame.Guard([this] { ShowFramerateWindow(); }));

    QToolBar* bar = frame.ToolBar();
    framerateButton_ = AddButton(bar, "ToolButton11", "Framerate", "show frame-rate-diagram");
    connect(framerateButton_, &QToolButton::clicked, this, frame.Guard([this] { ShowFramerateWindow(); }));
    statusButton_ = AddButton(bar, "ToolButton24", "Status", "show Decoder status (hear beat)");
    connect(statusButton_, &QToolButton::clicked, this, frame.Guard([this] { ToggleDecoderStatus(); }));

    // The detection shows the status items for the firmware that sends
    // status frames.
    connect(&decoderFeature_, &DecoderFeature::controlsChanged, this, [this] { ShowItems(); });
    ShowItems();
}

void StatusWindowsFeature::ShowItems()
{
    const bool visible = decoderFeature_.Link().DecoderStatusVisible;
    statusItem_->setVisible(visible);
    statusButton_->setVisible(visible);
}

void StatusWindowsFeature::ToggleDecoderStatus()
{
    statusItem_->setChecked(!statusItem_->isChecked());
    statusWindow_->ShowOrHide(statusItem_->isChecked(), statusPlace_);
}

void StatusWindowsFeature::ShowFramerateWindow()
{
    // One window for the run: asked for again, it starts afresh and comes to
    // the front.
    if (!framerateWindow_)
        framerateWindow_ = new FramerateWindow(loop_.FramerateHistory, loop_.FramerateIndex, framerateWindowOpen_, window_);
    else
        framerateWindow_->Restart();
    framerateWindow_->show();
    framerateWindow_->raise();
    framerateWindow_->activateWindow();
}

void StatusWindowsFeature::AddHeartBeat(const HeartBeatSample& sample)
{
    if (statusWindow_)
        statusWindow_->AddHeartBeat(sample);
}

void StatusWindowsFeature::DrawHeartBeatChart()
{
    if (statusWindow_)
        statusWindow_->DrawHeartBeatChart();
}

void StatusWindowsFeature::UpdateFramerateChart()
{
    if (framerateWindow_)
        framerateWindow_->UpdateFramerateChart();
}

void StatusWindowsFeature::AddSettings(InitFile& t)
{
    // Read into the remembered place; written from the window's bounds once
    // it was shown or placed in this run, else the remembered place stays.
    t.SetGroup(SettingsGroup::DecoderStatusWindow);
    WindowRect& r = statusPlace_;
    auto bounds = [this](int WindowRect::*field, int (QWidget::*get)() const) {
        return [this, field, get] {
            return statusWindow_ && statusWatch_ && statusWatch_->Placed() ? (statusWindow_->*get)()
                                                                             : statusPlace_.*field;
        };
    };
    auto mainWindow = [this](int (QWidget::*get)() const) { return [this, get] { return (window_->*get)(); }; };
    t.AddIntDefault(QStringLiteral("HeartBeatFormLeft"), bounds(&WindowRect::Left, &QWidget::x),
                    [&r](int v) { r.Left = v; }, mainWindow(&QWidget::x));
    t.AddIntDefault(QStringLiteral("HeartBeatFormTop"), bounds(&WindowRect::Top, &QWidget::y),
                    [&r](int v) { r.Top = v; }, mainWindow(&QWidget::y));
    t.AddIntDefault(QStringLiteral("HeartBeatFormWidth"), bounds(&WindowRect::Width, &QWidget::width),
                    [&r](int v) { r.Width = v; }, mainWindow(&QWidget::width));
    t.AddIntDefault(QStringLiteral("HeartBeatFormHeight"), bounds(&WindowRect::Height, &QWidget::height),
                    [&r](int v) { r.Height = v; }, mainWindow(&QWidget::height));
}
