#include "intake/ui/lists_feature.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextDocument>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/guard.h"
#include "platform/settings_file.h"
#include "intake/intake.h"
#include "intake/run_log_files.h"
#include "platform/command_line.h"

ListsFeature::ListsFeature(Intake& intake, RunLogFiles& logs, MainLoop& loop, const CommandLineFlags& switches)
    : intake_(intake), logs_(logs), loop_(loop), switches_(switches)
{
}

void ListsFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    QWidget* panel = frame.SidePanel()->parentWidget();
    QVBoxLayout* side = frame.SidePanel();
    statusLabel_ = new QLabel(QStringLiteral("Status:"), panel);
    statusLabel_->setObjectName(QStringLiteral("Label8"));
    framerateLabel_ = new QLabel(QStringLiteral("Framerate:"), panel);
    framerateLabel_->setObjectName(QStringLiteral("Label5"));
    qualityLabel_ = new QLabel(QStringLiteral("Data-Quality:"), panel);
    qualityLabel_->setObjectName(QStringLiteral("Label1"));
    timeLabel_ = new QLabel(QStringLiteral("Time:"), panel);
    timeLabel_->setObjectName(QStringLiteral("TimeLabel"));
    for (QLabel* l : {statusLabel_, framerateLabel_, qualityLabel_, timeLabel_})
        side->addWidget(l);
    timeGauge_ = new QProgressBar(panel);
    timeGauge_->setObjectName(QStringLiteral("TimeGauge"));
    timeGauge_->setRange(-200, 200);
    timeGauge_->setValue(0);
    timeGauge_->setTextVisible(false);
    timeGauge_->setVisible(false);
    side->addWidget(timeGauge_);
    timeCorrections_ = new QLabel(panel);
    timeCorrections_->setObjectName(QStringLiteral("TimeKorrLabel"));
    timeCorrections_->setVisible(false);
    side->addWidget(timeCorrections_);

    decodedList_ = new QPlainTextEdit(panel);
    decodedList_->setObjectName(QStringLiteral("Memo2"));
    decodedList_->setReadOnly(true);
    decodedList_->setUndoRedoEnabled(false);
    decodedList_->setVisible(false);
    decodedList_->setToolTip(QStringLiteral("decoded data"));
    decodedList_->viewport()->installEventFilter(this);
    side->addWidget(decodedList_, 2);

    infoList_ = new QPlainTextEdit(panel);
    infoList_->setObjectName(QStringLiteral("Memo1"));
    infoList_->setReadOnly(true);
    infoList_->setUndoRedoEnabled(false);
    infoList_->setToolTip(QStringLiteral("RAW-data and Info"));
    infoList_->viewport()->installEventFilter(this);
    side->addWidget(infoList_, 2);

    decodedButton_ = new QToolButton(frame.ToolBar());
    decodedButton_->setObjectName(QStringLiteral("ToolButton27"));
    decodedButton_->setText(QStringLiteral("decoded data"));
    decodedButton_->setToolTip(QStringLiteral("show decoded data"));
    decodedButton_->setStatusTip(QStringLiteral("show decoded data"));
    decodedButton_->setCheckable(true);
    frame.ToolBar()->addWidget(decodedButton_);
    connect(decodedButton_, &QToolButton::clicked, this, frame.Guard([this] { ToggleDecodedList(); }));
    Relayout();
}

void ListsFeature::AddSettings(InitFile& t)
{
    ListingState& shown = intake_.Listing;
    t.SetGroup(SettingsGroup::Lists);
    t.AddFlag(QStringLiteral("Memo1ListAllFrames"), [&shown] { return shown.ListAllFrames; },
              [&shown](bool v) { shown.ListAllFrames = v; }, InitFile::IfSet);
    t.AddFlag(QStringLiteral("Memo2visible"), [&shown] { return shown.DecodedListVisible; },
              [&shown](bool v) { shown.DecodedListVisible = v; }, InitFile::IfSet);
}

void ListsFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::CommandLine, [this] {
        if (switches_.ShowTimeGauge) {
            timeGauge_->setVisible(true);
            timeCorrections_->setVisible(true);
            intake_.TimeGaugeVisible = true;
        }
    });
}

// ---- lines ----

void ListsFeature::Flush()
{
    if (!intake_.Memo1Lines.isEmpty()) {
        infoList_->appendPlainText(intake_.Memo1Lines.join(QLatin1Char('\n')));
        intake_.Memo1Lines.clear();
    }
    if (!logs_.Memo2Lines.isEmpty()) {
        decodedList_->appendPlainText(logs_.Memo2Lines.join(QLatin1Char('\n')));
        logs_.Memo2Lines.clear();
    }
    if (timeGauge_->isVisible())
        timeGauge_->setValue(std::clamp(intake_.TimeGaugePosition, -200, 200));
    if (timeCorrections_->isVisible())
        timeCorrections_->setText(intake_.TimeKorrLabel);
}

void ListsFeature::ShowTick()
{
    MainLoop& l = loop_;
    if (l.Label8Changed) {
        statusLabel_->setText(l.Label8Text);
        l.Label8Changed = false;
    }
    if (l.TimeChanged) {
        timeLabel_->setText(l.TimeText);
        frame_->StatusPanel(4)->setText(l.TimeText);
        l.TimeChanged = false;
    }
    if (l.Label5Changed) {
        framerateLabel_->setText(l.Label5Text);
        frame_->StatusPanel(3)->setText(l.Label5Text);
        l.Label5Changed = false;
    }
    if (l.Label1Changed) {
        qualityLabel_->setText(l.Label1Text);
        l.Label1Changed = false;
    }
    if (l.Panel5Changed) {
        frame_->StatusPanel(5)->setText(l.Panel5Text);
        l.Panel5Changed = false;
    }
    Flush();
}

void ListsFeature::InfoListClick()
{
    ToggleRawListing(intake_.Listing.ListAllFrames, intake_.Memo1Lines);
    Flush();
}

void ListsFeature::DecodedListClick()
{
    ToggleDecodedListing(intake_.Listing.DecodedListing, logs_.Memo2Lines);
    Flush();
}

bool ListsFeature::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (infoList_ && watched == infoList_->viewport())
            Guarded([&] { InfoListClick(); }, nullptr);
        else if (decodedList_ && watched == decodedList_->viewport())
            Guarded([&] { DecodedListClick(); }, nullptr);
    }
    return QObject::eventFilter(watched, e);
}

int ListsFeature::Memo1LineCount() { return infoList_->document()->blockCount(); }
void ListsFeature::ClearMemo1() { infoList_->clear(); }
int ListsFeature::Memo2LineCount() { return decodedList_->document()->blockCount(); }
void ListsFeature::ClearMemo2() { decodedList_->clear(); }

// ---- layout ----

void ListsFeature::Relayout()
{
    if (!decodedList_)
        return;
    const bool shown = intake_.Listing.DecodedListVisible;
    decodedList_->setVisible(shown);
    const QString hint = shown ? QStringLiteral("hide decoded data") : QStringLiteral("show decoded data");
    decodedButton_->setProperty("imageIndex", shown ? 52 : 53);
    decodedButton_->setToolTip(hint);
    decodedButton_->setStatusTip(hint);
    decodedButton_->setChecked(shown);
}

void ListsFeature::ToggleDecodedList()
{
    intake_.Listing.DecodedListVisible = !intake_.Listing.DecodedListVisible;
    Relayout();
}
