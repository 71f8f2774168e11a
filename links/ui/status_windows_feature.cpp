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

namespace korvantis::links::ui {

namespace {

// A button of the tool bar; placed answers the bar's action for it, which
// shows and hides it (the button's own visibility is the bar's to set).
QToolButton* AddButton(QToolBar* bar, const char* name, const char* text, const char* hint,
                       QAction** placed = nullptr)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QLatin1String(name));
    b->setText(QLatin1String(text));
    b->setToolTip(QLatin1String(hint));
    b->setStatusTip(QLatin1String(hint));
    QAction* a = bar->addWidget(b);
    if (placed)
        *placed = a;
    return b;
}

} // namespace

StatusWindowsFeature::StatusWindowsFeature(Decoder& decoder, MainLoop& loop, DecoderFeature& decoderFeature)
    : loop_(loop), decoderFeature_(decoderFeature)
{
    decoder.FollowStatusWindow(statusShown_);
}

void StatusWindowsFeature::Build(MainFrame& frame)
{
    window_ = &frame.Window();
    // The decoder status window collects status samples from the start,
    // shown or not.
    statusWindow_ = new DecoderStatusWindow(window_);
    statusTool_ = new ToolWindow(*statusWindow_, this);
    statusTool_->GuardWith(frame);
    connect(statusWindow_, &DecoderStatusWindow::closeClicked, this, frame.Guard([this] { ToggleDecoderStatus(); }));
    connect(statusWindow_, &DecoderStatusWindow::visibilityChanged, this,
            [this, &frame](bool visible) { frame.RunGuarded([this, visible] { statusShown_.Shown = visible; }); });

    QMenu* other = frame.Menu("other1", "other");
    statusItem_ = other->addAction(QStringLiteral("decoder status"));
    statusItem_->setObjectName(QStringLiteral("decoderstatus1"));
    statusItem_->setStatusTip(QStringLiteral("show the heartbeat-data"));
    statusTool_->SetItem(statusItem_);
    framerateItem_ = other->addAction(QStringLiteral("Famerate history"));
    framerateItem_->setObjectName(QStringLiteral("frameratehistory1"));
    framerateItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    framerateItem_->setStatusTip(QStringLiteral("show a diagram of the framerate "));
    connect(framerateItem_, &QAction::triggered, this, frame.Guard([this] { ShowFramerateWindow(); }));

    QToolBar* bar = frame.ToolBar();
    framerateButton_ = AddButton(bar, "ToolButton11", "Framerate", "show frame-rate-diagram");
    connect(framerateButton_, &QToolButton::clicked, this, frame.Guard([this] { ShowFramerateWindow(); }));
    statusButton_ = AddButton(bar, "ToolButton24", "Status", "show Decoder status (hear beat)", &statusButtonPlace_);
    statusTool_->AddButton(statusButton_);

    // The detection shows the status items for the firmware that sends
    // status frames.
    connect(&decoderFeature_, &DecoderFeature::controlsChanged, this, [this] { ShowItems(); });
    ShowItems();
}

void StatusWindowsFeature::ShowItems()
{
    const bool visible = decoderFeature_.Link().DecoderStatusVisible;
    statusItem_->setVisible(visible);
    statusButtonPlace_->setVisible(visible);
}

void StatusWindowsFeature::ToggleDecoderStatus()
{
    statusTool_->Toggle();
}

FramerateWindow* StatusWindowsFeature::RateWindow() const
{
    return framerateWindow_.Get();
}

void StatusWindowsFeature::ShowFramerateWindow()
{
    // A new window at every request; the newest takes the updates over.
    auto* w = framerateWindow_.Take(
        new FramerateWindow(loop_.FramerateHistory, loop_.FramerateIndex, framerateWindowOpen_, window_));
    // An older window closing leaves the newest one registered.
    const QObject* made = w;
    connect(w, &QObject::destroyed, this, [this, made] {
        if (framerateWindow_ && !framerateWindow_.Holds(made)) framerateWindowOpen_ = true;
    });
    w->show();
    w->raise();
    w->activateWindow();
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
    // Read into the remembered place; written from the window's bounds when
    // it was shown or placed during the run.
    t.SetGroup(SettingsGroup::DecoderStatusWindow);
    statusTool_->AddPlaceSettings(t, QStringLiteral("HeartBeatForm"), window_);
}

}  // namespace korvantis::links::ui
