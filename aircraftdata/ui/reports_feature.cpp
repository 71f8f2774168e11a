/*
 * Connects interrogator statistics, the day reports and the IFF display choice to the main frame.
 * Build adds the "Log" item, a "show IFF-Reply" menu holding "all" plus five code items, and a
 * hidden tool button for the IFF timeline. MakeIffMasks fills menuCodes_ with ranked codes and
 * shows them on the five items. ChooseIff maps a menu position to view_.IffFilter, switches ground
 * radar on and asks for a repaint. Report calls pass to the DayReports member, whose two flags are
 * also stored in the settings file. frame_ stays null until Build, and LogError and ShowLogSetup
 * check it.
 */
#include "aircraftdata/ui/reports_feature.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

#include "aircraftdata/ui/iff_timeline_window.h"
#include "aircraftdata/ui/log_setup_window.h"
#include "display/view_state.h"
#include "intake/run_log_files.h"
#include "intake/text_helpers.h"
#include "platform/programdir.h"
#include "platform/settings_file.h"
#include "platform/ui/screen_room.h"

namespace korvantis::aircraftdata::ui {

namespace {
// The menu items of the five codes, by position.
const char* const kIffItemNames[kIffMenuItems] = {"N11", "N12", "N21", "N31", "N41"};
} // namespace

// reports_ is built from the same run log files that ShowLogSetup queries for the debug state.
ReportsFeature::ReportsFeature(const InterrogatorCounts& interrogators, ViewState& view, RunLogFiles& logs,
                               GroundRadarSwitch& groundRadar, std::function<void(bool, bool)> repaint)
    : interrogators_(interrogators),
      view_(view),
      logs_(logs),
      groundRadar_(groundRadar),
      repaint_(std::move(repaint)),
      reports_(logs)
{
}

ReportsFeature::~ReportsFeature()
{
    // The timeline is created without a parent, so no Qt parent deletes it and this destructor
    // must.
    delete timeline_;
}

void ReportsFeature::LogError(const QString& text)
{
    if (frame_)
        frame_->LogError(text);
}

void ReportsFeature::Build(MainFrame& frame)
{
    frame_ = &frame;

    QMenu* other = frame.Menu("other1", "other");
    logItem_ = other->addAction(QStringLiteral("Log"));
    logItem_->setObjectName(QStringLiteral("Log1"));
    connect(logItem_, &QAction::triggered, this, frame.Guard([this] { ShowLogSetup(); }));

    QMenu* config = frame.Menu("Config1", "Config");
    QMenu* iff = config->addMenu(QStringLiteral("show IFF-Reply"));
    iff->setObjectName(QStringLiteral("showReply1"));
    iff->menuAction()->setStatusTip(QStringLiteral("show IFF replies of aircraft in graphic display"));
    iff->setToolTip(QStringLiteral("show IFF replies of aircraft in graphic display"));
    // The exclusive action group unchecks the previous item whenever another one is checked.
    iffGroup_ = new QActionGroup(iff);
    iffGroup_->setExclusive(true);
    allItem_ = iff->addAction(QStringLiteral("all"));
    allItem_->setObjectName(QStringLiteral("all1"));
    allItem_->setCheckable(true);
    allItem_->setChecked(true);
    iffGroup_->addAction(allItem_);
    connect(allItem_, &QAction::triggered, this, frame.Guard([this] { ChooseIff(-1); }));
    for (int p = 0; p < kIffMenuItems; ++p) {
        // Until MakeIffMasks runs, each item's text is its position, matching the codes 0 to 4 set
        // at the ClearTables start step.
        QAction* a = iff->addAction(QString::number(p));
        a->setObjectName(QLatin1String(kIffItemNames[p]));
        a->setCheckable(true);
        iffGroup_->addAction(a);
        iffItems_[p] = a;
        connect(a, &QAction::triggered, this, frame.Guard([this, p] { ChooseIff(p); }));
    }

    // The IFF timeline: a diagnostic window behind a tool button that is
    // never shown.
    QToolBar* bar = frame.ToolBar();
    timelineButton_ = new QToolButton(bar);
    timelineButton_->setObjectName(QStringLiteral("ToolButton18"));
    timelineButton_->setText(QStringLiteral("IFF"));
    QAction* buttonAction = bar->addWidget(timelineButton_);
    // Inside a toolbar, visibility is controlled through the action that addWidget returns; hiding
    // that action keeps the button out of sight.
    buttonAction->setVisible(false);
    connect(timelineButton_, &QToolButton::clicked, this, frame.Guard([this] { ShowTimeline(); }));
}

QWidget* ReportsFeature::ShowLogSetup()
{
    DebugLogState state;
    state.Main = logs_.MainFile().IsOpen();
    state.Error = logs_.ErrorFile().IsOpen();
    state.Usb = logs_.UsbFile().IsOpen();
    // A new window is made on every call. It deletes itself when closed, so nothing here keeps or
    // frees it.
    auto* w = new LogSetupWindow(reports_, state, frame_ ? &frame_->Window() : nullptr);
    if (frame_)
        PlaceClearOfMenuBar(*w, frame_->Window());
    w->show();
    return w;
}

void ReportsFeature::MakeIffMasks()
{
    // Position p of the menu always filters on menuCodes_[p], so the item texts and the filter
    // codes come from the same array.
    menuCodes_ = RankInterrogators(interrogators_.Count);
    for (int p = 0; p < kIffMenuItems; ++p)
        if (iffItems_[p])
            iffItems_[p]->setText(FormatInterrogator(menuCodes_[p]));
}

void ReportsFeature::ChooseIff(int position)
{
    // Position -1 stands for "all". Checking the item here keeps the menu in step when ChooseIff
    // is called from code.
    QAction* item = position < 0 ? allItem_ : iffItems_[position];
    if (item)
        item->setChecked(true);
    // The filter is set before the redraw, so the redraw shows it.
    view_.IffFilter = position < 0 ? -1 : menuCodes_[position];
    // Choosing any IFF view, "all" included, switches the ground radar on.
    groundRadar_.SetGroundRadar(true);
    if (repaint_)
        repaint_(true, true);
}

void ReportsFeature::SaveStatistics()
{
    // A file that cannot be written is one error-log line; the close goes on.
    QString error;
    // The statistics go to log/interogatoren.txt under the program folder. A failure costs one
    // error-log line, and the close step carries on.
    if (!SaveInterrogatorStats(ProgramDir() + QStringLiteral("log/interogatoren.txt"), interrogators_.Count, &error))
        LogError(QStringLiteral("SaveIntStat: ") + error);
}

void ReportsFeature::ShowTimeline()
{
    // The window is created once and reused. It writes its visibility into iffFormVisible_ through
    // the reference it is given.
    if (!timeline_)
        timeline_ = new IffTimelineWindow(iffFormVisible_);
    // Every opening restarts the picture and clears the lanes.
    timeline_->Reset(false);
    timeline_->show();
    timeline_->raise();
}

void ReportsFeature::AddIffEvent(int code, int slot, uint32_t colour)
{
    (void)slot;
    // Replies arriving while the timeline is hidden or not yet created are dropped, not queued.
    if (timeline_ && timeline_->isVisible())
        timeline_->AddIffEvent(code, colour);
}

void ReportsFeature::ReportSeen(int address, const QString& reg, const QString& type, const QString& text,
                                const QString& mark, const QString& remark)
{
    reports_.ReportSeen(address, reg, type, text, mark, remark);
}

void ReportsFeature::ReportSelect(int address, const QString& registration, const QString& typeCode,
                                  const QString& typeText)
{
    reports_.ReportSelect(address, registration, typeCode, typeText);
}

void ReportsFeature::AddSettings(InitFile& t)
{
    t.SetGroup(SettingsGroup::LogSetup);
    // The settings file reads and writes the flags through these lambdas, so a loaded value lands
    // directly in reports_.
    t.AddFlag(QStringLiteral("LogSelect"), [this] { return reports_.LogSelect; },
              [this](bool v) { reports_.LogSelect = v; });
    t.AddFlag(QStringLiteral("LogDetected"), [this] { return reports_.LogDetected; },
              [this](bool v) { reports_.LogDetected = v; });
}

void ReportsFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::ClearTables, [this] {
        // At start the menu positions map to codes 0 to 4 and the filter shows every code, until
        // MakeIffMasks ranks the real codes.
        menuCodes_ = {0, 1, 2, 3, 4};
        view_.IffFilter = -1;
    });
    // The interrogator statistics are written at every program close, through SaveStatistics.
    steps.OnClose(CloseStep::SaveStatistics, [this] { SaveStatistics(); });
}

}  // namespace korvantis::aircraftdata::ui
