#pragma once
// The side panel's lists and the main loop's read-outs: the info list
// "RAW-data and Info", the decoded-data list with its tool button, the
// status, frame-rate, data-quality and time labels, the time-tag gauge, and
// the two lists' settings.  The info list's lines come through its
// InfoList; the decoded-data lines the run logs collect go into their list
// in batches, about once a second while it is shown (lines left over when
// it is hidden go in when it is shown again).  The decoded-data list keeps
// the newest lines up to one more than the main loop's limit (which then
// empties it), in a ring shown through a view of the rows in sight.
#include "intake/line_ring.h"
#include "intake/main_loop.h"
#include "platform/ui/feature.h"
#include "intake/ui/layer.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QToolButton;
namespace korvantis::intake {
class Intake;
class RunLogFiles;
}  // namespace korvantis::intake
namespace korvantis::platform {
struct CommandLineFlags;
}  // namespace korvantis::platform
namespace korvantis::platform::ui {
class MainFrame;
}  // namespace korvantis::platform::ui

namespace korvantis::intake::ui {

class InfoList;
class DecodedListView;

class ListsFeature : public QObject, public Feature {
    Q_OBJECT
public:
    ListsFeature(InfoList& info, Intake& intake, RunLogFiles& logs, MainLoop& loop, const CommandLineFlags& switches);

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    void ShowTick(int ticks) override;
    // The main loop's list checks.
    ListService& LoopService() { return loopPart_; }

    // Moves the collected decoded-data lines into their list, at once.
    void Flush();
    // Ticks between two batches of the decoded-data list (about a second):
    // each batch costs the list's repaint whatever its size, and at a
    // second the list still keeps pace with the eye.
    static constexpr int kDecodedBatchTicks = 62;
    // The lines the decoded-data list keeps, and those that wait for its
    // next batch: enough for the main loop to see it over its limit.
    static constexpr int kDecodedLinesKept = MainLoop::kListLimit + 1;
    // Shows or hides the decoded-data list as the listing state says.
    void Relayout();
    // "show decoded data" / "hide decoded data".
    void ToggleDecodedList();
    // The click toggles of the two lists.
    void InfoListClick();
    void DecodedListClick();

    // Lines in the two lists, and clearing them.
    int InfoLineCount();
    void ClearInfoList();
    int DecodedLineCount();
    void ClearDecodedList();

    QPlainTextEdit* InfoView() const { return infoList_; }
    DecodedListView* DecodedList() const { return decodedList_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // Takes the lines the decoder collected this tick aside.
    void CollectDecoded();
    // Appends the lines kept aside to the decoded-data list.
    void AppendDecoded();
    // The time gauge and its corrections.
    void ShowGauge();
    class LoopPart : public ListService {
    public:
        explicit LoopPart(ListsFeature& f) : f_(f) {}
        void InfoListClick() override { f_.InfoListClick(); }
        int InfoLineCount() override { return f_.InfoLineCount(); }
        void ClearInfoList() override { f_.ClearInfoList(); }
        int DecodedLineCount() override { return f_.DecodedLineCount(); }
        void ClearDecodedList() override { f_.ClearDecodedList(); }

    private:
        ListsFeature& f_;
    };
    LoopPart loopPart_{*this};

    InfoList& info_;
    Intake& intake_;
    RunLogFiles& logs_;
    MainLoop& loop_;
    const CommandLineFlags& switches_;
    MainFrame* frame_ = nullptr;
    QPlainTextEdit* infoList_ = nullptr;
    DecodedListView* decodedList_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QLabel* framerateLabel_ = nullptr;
    QLabel* qualityLabel_ = nullptr;
    QLabel* timeLabel_ = nullptr;
    QProgressBar* timeGauge_ = nullptr;
    QLabel* timeCorrections_ = nullptr;
    QToolButton* decodedButton_ = nullptr;
    // The decoded-data list's lines, those not in it yet (the newest up to
    // the same number), and the ticks since the last batch.
    LineRing decodedLines_{kDecodedLinesKept};
    QStringList decodedPending_;
    int decodedTicks_ = 0;
};

}  // namespace korvantis::intake::ui
