/*
 * Builds the side panel's read-out labels, time gauge, two lists and decoded-data tool button, and
 * updates them on each main-loop tick. ShowTick copies only those loop texts whose changed flags
 * are set, then lowers the flags. Decoded lines move every tick from the run logs into
 * decodedPending_, and from there into the ring and its view in batches while the list is visible,
 * or at once through Flush and Relayout. Releases of the mouse button on either list's viewport
 * reach the event filter, which toggles that list's listing and then flushes. Build must run
 * before ShowTick, Flush or the start step, which use its widgets unchecked.
 */
#include "intake/ui/lists_feature.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "platform/guard.h"
#include "platform/settings_file.h"
#include "intake/intake.h"
#include "intake/run_log_files.h"
#include "intake/ui/decoded_list.h"
#include "intake/ui/info_list.h"
#include "platform/command_line.h"

namespace korvantis::intake::ui {

namespace {

// A list that shows its newest line goes on showing it, whatever moves it
// off the end: the lines a batch adds while the list is hidden or not yet
// laid out, the list shown again, the window's size changed.  Scrolled up
// by the user, it stays where it was put until scrolled back to the end.
void KeepNewestInView(QAbstractScrollArea& list)
{
    QScrollBar* bar = list.verticalScrollBar();
    // Shared by both lambdas, so it outlives this call; it starts true so that a new list follows
    // its end.
    auto atEnd = std::make_shared<bool>(true);
    // Every scroll, by the user or by code, decides again whether the view follows; e.g. dragging
    // to 40 with a maximum of 100 stops following.
    QObject::connect(bar, &QScrollBar::valueChanged, &list, [bar, atEnd](int value) { *atEnd = value >= bar->maximum(); });
    QObject::connect(bar, &QScrollBar::rangeChanged, &list, [bar, atEnd](int, int maximum) {
        // The range grows as lines arrive; the view jumps to the new end only if it was at the end
        // before.
        if (*atEnd)
            bar->setValue(maximum);
    });
}

}  // namespace

ListsFeature::ListsFeature(InfoList& info, Intake& intake, RunLogFiles& logs, MainLoop& loop,
                           const CommandLineFlags& switches)
    : info_(info), intake_(intake), logs_(logs), loop_(loop), switches_(switches)
{
}

void ListsFeature::Build(MainFrame& frame)
{
    // Kept for ShowTick, which writes to the frame's status panels.
    frame_ = &frame;
    QWidget* panel = frame.SidePanel()->parentWidget();
    statusLabel_ = new QLabel(QStringLiteral("Status:"), panel);
    statusLabel_->setObjectName(QStringLiteral("Label8"));
    framerateLabel_ = new QLabel(QStringLiteral("Framerate:"), panel);
    framerateLabel_->setObjectName(QStringLiteral("Label5"));
    qualityLabel_ = new QLabel(QStringLiteral("Data-Quality:"), panel);
    qualityLabel_->setObjectName(QStringLiteral("Label1"));
    timeLabel_ = new QLabel(QStringLiteral("Time:"), panel);
    timeLabel_->setObjectName(QStringLiteral("TimeLabel"));
    for (QLabel* l : {statusLabel_, framerateLabel_, qualityLabel_, timeLabel_})
        frame.AddToSidePanel(SidePlace::Readouts, l);
    timeGauge_ = new QProgressBar(panel);
    timeGauge_->setObjectName(QStringLiteral("TimeGauge"));
    // The same -200..200 bound that ShowGauge clamps to; the gauge stays hidden until the
    // command-line switch shows it in the start step.
    timeGauge_->setRange(-200, 200);
    timeGauge_->setValue(0);
    timeGauge_->setTextVisible(false);
    timeGauge_->setVisible(false);
    frame.AddToSidePanel(SidePlace::TimeGauge, timeGauge_);
    timeCorrections_ = new QLabel(panel);
    timeCorrections_->setObjectName(QStringLiteral("TimeKorrLabel"));
    timeCorrections_->setVisible(false);
    frame.AddToSidePanel(SidePlace::TimeGauge, timeCorrections_);

    // The view reads decodedLines_ directly, but its model shows only as many rows as it has been
    // synced to.
    decodedList_ = new DecodedListView(decodedLines_, panel);
    decodedList_->setObjectName(QStringLiteral("Memo2"));
    decodedList_->setVisible(false);
    decodedList_->setToolTip(QStringLiteral("decoded data"));
    // The filter sits on the viewport because mouse events arrive there, not on the scroll area.
    decodedList_->viewport()->installEventFilter(this);
    KeepNewestInView(*decodedList_);
    frame.AddToSidePanel(SidePlace::Lists, decodedList_, 2);

    infoList_ = new QPlainTextEdit(panel);
    infoList_->setObjectName(QStringLiteral("Memo1"));
    infoList_->setReadOnly(true);
    infoList_->setUndoRedoEnabled(false);
    infoList_->setToolTip(QStringLiteral("RAW-data and Info"));
    infoList_->viewport()->installEventFilter(this);
    KeepNewestInView(*infoList_);
    frame.AddToSidePanel(SidePlace::Lists, infoList_, 2);
    // Lines written before this point have been waiting in InfoList; ShowIn shows them now, in
    // their order.
    info_.ShowIn(*infoList_);

    decodedButton_ = new QToolButton(frame.ToolBar());
    decodedButton_->setObjectName(QStringLiteral("ToolButton27"));
    decodedButton_->setText(QStringLiteral("decoded data"));
    decodedButton_->setToolTip(QStringLiteral("show decoded data"));
    decodedButton_->setStatusTip(QStringLiteral("show decoded data"));
    decodedButton_->setCheckable(true);
    frame.ToolBar()->addWidget(decodedButton_);
    connect(decodedButton_, &QToolButton::clicked, this, frame.Guard([this] { ToggleDecodedList(); }));
    // Sets the list's visibility and the button's state from the listing state, which settings may
    // already have set.
    Relayout();
}

void ListsFeature::AddSettings(InitFile& t)
{
    // The lambdas keep a reference to the listing state, so they read and write it whenever the
    // settings are loaded or saved.
    ListingState& shown = intake_.Listing();
    t.SetGroup(SettingsGroup::Lists);
    t.AddFlag(QStringLiteral("Memo1ListAllFrames"), [&shown] { return shown.ListAllFrames; },
              [&shown](bool v) { shown.ListAllFrames = v; }, InitFile::IfSet);
    t.AddFlag(QStringLiteral("Memo2visible"), [&shown] { return shown.DecodedListVisible; },
              [this, &shown](bool v) {
                  shown.DecodedListVisible = v;
                  Relayout();
              },
              InitFile::IfSet);
}

void ListsFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::CommandLine, [this] {
        if (switches_.ShowTimeGauge) {
            timeGauge_->setVisible(true);
            timeCorrections_->setVisible(true);
            intake_.ShowTimeGauge();
        }
    });
}

// ---- lines ----

void ListsFeature::CollectDecoded()
{
    if (logs_.DecodedListLines.isEmpty())
        return;
    // The first batch is swapped in whole; later batches are appended behind it.
    if (decodedPending_.isEmpty())
        decodedPending_.swap(logs_.DecodedListLines);
    else
        decodedPending_ += logs_.DecodedListLines;
    // After a swap the log list holds the old, empty pending list; after an append it still holds
    // its lines, so it is cleared in both cases.
    logs_.DecodedListLines.clear();
    // Only the newest can come into the list.
    if (decodedPending_.size() > kDecodedLinesKept)
        decodedPending_.remove(0, decodedPending_.size() - kDecodedLinesKept);
}

void ListsFeature::AppendDecoded()
{
    // The batch count restarts even when nothing is appended, so the next batch comes a full
    // interval later.
    decodedTicks_ = 0;
    if (decodedPending_.isEmpty())
        return;
    // Sync must follow Take, or the view would not learn of the new rows and dropped ones.
    decodedLines_.Take(decodedPending_);
    decodedList_->Lines().Sync();
}

void ListsFeature::ShowGauge()
{
    // Only a gauge shown by the start switch is updated; the position is clamped to its range, so
    // 350 shows as 200.
    if (timeGauge_->isVisible())
        timeGauge_->setValue(std::clamp(intake_.TimeGaugePosition(), -200, 200));
    if (timeCorrections_->isVisible())
        timeCorrections_->setText(intake_.TimeCorrectionsText());
}

void ListsFeature::Flush()
{
    // Collecting first means the lines the logs hold at this moment go in with this flush.
    CollectDecoded();
    AppendDecoded();
    ShowGauge();
}

void ListsFeature::ShowTick(int ticks)
{
    // Each read-out is set only while its flag is up, and the flag is lowered afterwards, so
    // unchanged texts are not written again.
    MainLoop& l = loop_;
    if (l.StatusChanged) {
        statusLabel_->setText(l.StatusText);
        l.StatusChanged = false;
    }
    if (l.TimeChanged) {
        timeLabel_->setText(l.TimeText);
        frame_->StatusPanel(4)->setText(l.TimeText);
        l.TimeChanged = false;
    }
    if (l.FramerateChanged) {
        framerateLabel_->setText(l.FramerateText);
        frame_->StatusPanel(3)->setText(l.FramerateText);
        l.FramerateChanged = false;
    }
    if (l.DataQualityChanged) {
        qualityLabel_->setText(l.DataQualityText);
        l.DataQualityChanged = false;
    }
    if (l.WatchlistChanged) {
        frame_->StatusPanel(5)->setText(l.WatchlistText);
        l.WatchlistChanged = false;
    }
    // The decoded-data list: lines appended in batches, each repainting
    // the list (it scrolls to the end).
    CollectDecoded();
    if (intake_.Listing().DecodedListVisible) {
        // Ticks add up only while the list is visible; at 5 ticks a call, 12 calls reach 60 and
        // the 13th reaches 65, which appends a batch.
        decodedTicks_ += ticks;
        if (decodedTicks_ >= kDecodedBatchTicks)
            AppendDecoded();
    }
    ShowGauge();
}

void ListsFeature::InfoListClick()
{
    ToggleRawListing(intake_.Listing().ListAllFrames, info_);
    // Brings the decoded list and the gauge up to date straight after the toggle, not at the next
    // batch.
    Flush();
}

void ListsFeature::DecodedListClick()
{
    ToggleDecodedListing(intake_.Listing().DecodedListing, logs_.DecodedListLines);
    // As with the info list, the decoded list and gauge catch up at once.
    Flush();
}

bool ListsFeature::eventFilter(QObject* watched, QEvent* e)
{
    // Only a button release counts as a click; the event is still passed on, so the views handle
    // it as usual.
    if (e->type() == QEvent::MouseButtonRelease) {
        if (infoList_ && watched == infoList_->viewport())
            Guarded([&] { InfoListClick(); }, nullptr);
        else if (decodedList_ && watched == decodedList_->viewport())
            Guarded([&] { DecodedListClick(); }, nullptr);
    }
    return QObject::eventFilter(watched, e);
}

int ListsFeature::InfoLineCount() { return info_.Count(); }
void ListsFeature::ClearInfoList() { info_.Clear(); }
int ListsFeature::DecodedLineCount()
{
    // The lines kept aside count as if they were in the list already; an
    // empty list counts as its one empty line, as a text list would.
    const int lines = decodedLines_.Size() + static_cast<int>(decodedPending_.size());
    // E.g. 0 in the ring and 0 pending answers 1; 3 in the ring and 2 pending answers 5.
    return std::max(lines, 1);
}

void ListsFeature::ClearDecodedList()
{
    // The ring, the pending lines and the tick count are all reset, so nothing held back reappears
    // in a later batch.
    decodedLines_.Clear();
    // Swapping with a temporary drops the pending lines together with their storage.
    QStringList().swap(decodedPending_);
    // Tells the view that the ring is now empty, so it drops its rows.
    decodedList_->Lines().Sync();
    decodedTicks_ = 0;
}

// ---- layout ----

void ListsFeature::Relayout()
{
    // Settings can call this before Build has made the widgets.
    if (!decodedList_)
        return;
    const bool shown = intake_.Listing().DecodedListVisible;
    // Shown again, the list gets what it missed while hidden.
    if (shown)
        AppendDecoded();
    decodedList_->setVisible(shown);
    const QString hint = shown ? QStringLiteral("hide decoded data") : QStringLiteral("show decoded data");
    decodedButton_->setProperty("imageIndex", shown ? 52 : 53);
    decodedButton_->setToolTip(hint);
    decodedButton_->setStatusTip(hint);
    // The checked state follows the listing, so a change made through settings shows on the
    // button.
    decodedButton_->setChecked(shown);
}

void ListsFeature::ToggleDecodedList()
{
    // Relayout then shows or hides the list, and when it shows it, appends the lines kept while it
    // was hidden.
    intake_.Listing().DecodedListVisible = !intake_.Listing().DecodedListVisible;
    Relayout();
}

}  // namespace korvantis::intake::ui
