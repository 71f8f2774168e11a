#pragma once
// The side panel's lists and the main loop's read-outs: the info list
// "RAW-data and Info", the decoded-data list with its tool button, the
// status, frame-rate, data-quality and time labels, the time-tag gauge, and
// the two lists' settings.  The info list's lines come through its
// InfoList; the decoded-data lines the run logs collect are moved into
// their list once a tick.
#include "intake/main_loop.h"
#include "platform/ui/feature.h"

class MainFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class InfoList;
class Intake;
class RunLogFiles;
struct CommandLineFlags;

class ListsFeature : public QObject, public Feature, public MainLoopDuties {
    Q_OBJECT
public:
    ListsFeature(InfoList& info, Intake& intake, RunLogFiles& logs, MainLoop& loop, const CommandLineFlags& switches);

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    void ShowTick() override;
    MainLoopDuties* LoopDuties() override { return this; }

    // Moves the collected decoded-data lines into their list.
    void Flush();
    // Shows or hides the decoded-data list as the listing state says.
    void Relayout();
    // "show decoded data" / "hide decoded data".
    void ToggleDecodedList();
    // The click toggles of the two lists.
    void InfoListClick() override;
    void DecodedListClick();

    // MainLoopDuties
    int InfoLineCount() override;
    void ClearInfoList() override;
    int DecodedLineCount() override;
    void ClearDecodedList() override;

    QPlainTextEdit* InfoView() const { return infoList_; }
    QPlainTextEdit* DecodedList() const { return decodedList_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    InfoList& info_;
    Intake& intake_;
    RunLogFiles& logs_;
    MainLoop& loop_;
    const CommandLineFlags& switches_;
    MainFrame* frame_ = nullptr;
    QPlainTextEdit* infoList_ = nullptr;
    QPlainTextEdit* decodedList_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* framerateLabel_ = nullptr;
    QLabel* qualityLabel_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QProgressBar* timeGauge_ = nullptr;
    QLabel* timeCorrections_ = nullptr;
    QToolButton* decodedButton_ = nullptr;
};
