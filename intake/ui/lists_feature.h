#pragma once
// The side panel's lists and the main loop's read-outs: the info list
// "RAW-data and Info", the decoded-data list with its tool button, the
// status, frame-rate, data-quality and time labels, the time-tag gauge, and
// the two lists' settings.  Lines the cores collect are moved into the info
// list once a tick; the decoded-data list takes its lines in batches, a few
// times a second while it is shown (lines left over when it is hidden go in
// when it is shown again).
#include "intake/main_loop.h"
#include "platform/ui/feature.h"

class MainFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
class Intake;
class RunLogFiles;
struct CommandLineFlags;

class ListsFeature : public QObject, public Feature, public MainLoopDuties {
    Q_OBJECT
public:
    ListsFeature(Intake& intake, RunLogFiles& logs, MainLoop& loop, const CommandLineFlags& switches);

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    void ShowTick() override;
    MainLoopDuties* LoopDuties() override { return this; }

    // Moves the collected lines into the two lists, at once.
    void Flush();
    // Ticks between two batches of the decoded-data list (about 500 ms).
    static constexpr int kDecodedBatchTicks = 31;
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

    QPlainTextEdit* InfoList() const { return infoList_; }
    QPlainTextEdit* DecodedList() const { return decodedList_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Takes the lines the decoder collected this tick aside.
    void CollectDecoded();
    // Appends the lines kept aside to the decoded-data list.
    void AppendDecoded();
    // The info list's new lines, the time gauge and its corrections.
    void ShowInfoAndGauge();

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
    // Decoded-data lines not in the list yet, and the ticks since the last
    // batch.
    QStringList decodedPending_;
    int decodedTicks_ = 0;
};
