// The main window's side of the decoder status window and the frame-rate
// window: their menu items and tool buttons, the forwarders from the decoder
// and the main loop, and the status window's remembered place.
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "links/ui/framerate_form.h"
#include "links/ui/heartbeat_form.h"
#include "platform/guard.h"
#include "shell/form1.h"
#include "shell/form1_parts.h"

// Builds the decoder status (heartbeat) window and wires its menu item and tool button, plus the
// frame-rate window's menu item and tool button, each through Guarded so errors go to Elog. The
// decoder and main loop reach both windows only through the forwarders here, which do nothing
// while a window is absent. The status window's place lives in HeartBeatFormRect: the settings
// file reads into it, and saving takes the live window's bounds.
void TForm1::CreateStatusWindows()
{
    HeartBeatForm = new THeartBeatForm(this);
    // Closing the window goes through the same toggle, so the menu's check mark follows it.
    HeartBeatForm->CloseClick = [this] { decoderstatus1Click(); };
    // The decoder is told whenever the window shows or hides.
    HeartBeatForm->VisibilityChanged = [this](bool visible) { decoder_.HeartBeatFormVisible = visible; };

    QMenu* other = MainMenu(*this, "other1", "other");
    decoderstatus1 = other->addAction(QStringLiteral("decoder status"));
    decoderstatus1->setObjectName(QStringLiteral("decoderstatus1"));
    decoderstatus1->setCheckable(true);
    decoderstatus1->setStatusTip(QStringLiteral("show the heartbeat-data"));
    // The check mark changes only through the toggle.
    connect(decoderstatus1, &QAction::triggered, this, [this] {
        // Qt has already flipped this checkable action; flipping it back leaves
        // decoderstatus1Click to make the single flip that the tool button also relies on.
        decoderstatus1->setChecked(!decoderstatus1->isChecked());
        Guarded([this] { decoderstatus1Click(); }, [this](const QString& w) { Elog(w); });
    });
    frameratehistory1 = other->addAction(QStringLiteral("Famerate history"));
    frameratehistory1->setObjectName(QStringLiteral("frameratehistory1"));
    frameratehistory1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    frameratehistory1->setStatusTip(QStringLiteral("show a diagram of the framerate "));
    connect(frameratehistory1, &QAction::triggered, this,
            [this] { Guarded([this] { frameratehistory1Click(); }, [this](const QString& w) { Elog(w); }); });

    QToolBar* bar = MainToolBar(*this);
    ToolButton11 = AddToolButton(bar, "ToolButton11", "Framerate", "show frame-rate-diagram");
    connect(ToolButton11, &QToolButton::clicked, this,
            [this] { Guarded([this] { ToolButton11Click(); }, [this](const QString& w) { Elog(w); }); });
    ToolButton24 = AddToolButton(bar, "ToolButton24", "Status", "show Decoder status (hear beat)");
    connect(ToolButton24, &QToolButton::clicked, this,
            [this] { Guarded([this] { decoderstatus1Click(); }, [this](const QString& w) { Elog(w); }); });
}

void TForm1::decoderstatus1Click()
{
    decoderstatus1->setChecked(!decoderstatus1->isChecked());
    // The check state decides showing or hiding; the remembered rectangle gives the place.
    HeartBeatForm->ShowHideForm(decoderstatus1->isChecked(), HeartBeatFormRect);
}

void TForm1::frameratehistory1Click()
{
    // One window for the run: asked for again, it starts afresh and comes to
    // the front.
    if (!Form3)
        Form3 = new TForm3(loop_.FramerateHistory, loop_.FramerateIndex, FramerateWindowOpen, this);
    else
        Form3->FormCreate();
    // Built on first use over the loop's framerate history and index; later requests rerun
    // FormCreate on the same window.
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::AddHeartBeat(const THeartBeatSample& sample)
{
    // Samples arriving before CreateStatusWindows are dropped.
    if (HeartBeatForm)
        HeartBeatForm->AddHeartBeat(sample);
}

void TForm1::DrawHeartData()
{
    if (HeartBeatForm)
        HeartBeatForm->DrawHeartData();
}

void TForm1::updategrafik()
{
    if (Form3)
        Form3->updategrafik();
}

void TForm1::AddHeartBeatFormKeys(InitFile& t)
{
    // Read into the remembered place; written from the window's bounds,
    // shown or hidden.
    TWindowRect& r = HeartBeatFormRect;
    // Builds a getter that reads the window's geometry when it exists, otherwise the remembered
    // field.
    auto bounds = [this](int TWindowRect::*field, int (QWidget::*get)() const) {
        return [this, field, get] { return HeartBeatForm ? (HeartBeatForm->*get)() : HeartBeatFormRect.*field; };
    };
    // A missing key takes the main window's own position or size; for example, its x of 100
    // becomes HeartBeatFormLeft.
    t.AddIntDefault(QStringLiteral("HeartBeatFormLeft"), bounds(&TWindowRect::Left, &QWidget::x),
                    [&r](int v) { r.Left = v; }, [this] { return x(); });
    t.AddIntDefault(QStringLiteral("HeartBeatFormTop"), bounds(&TWindowRect::Top, &QWidget::y),
                    [&r](int v) { r.Top = v; }, [this] { return y(); });
    t.AddIntDefault(QStringLiteral("HeartBeatFormWidth"), bounds(&TWindowRect::Width, &QWidget::width),
                    [&r](int v) { r.Width = v; }, [this] { return width(); });
    t.AddIntDefault(QStringLiteral("HeartBeatFormHeight"), bounds(&TWindowRect::Height, &QWidget::height),
                    [&r](int v) { r.Height = v; }, [this] { return height(); });
}
