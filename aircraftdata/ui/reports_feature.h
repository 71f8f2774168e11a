#pragma once
// The day reports, the "Log-Setup" window and the interrogator statistics
// as a feature of the main window: "other" > "Log", the menu "show
// IFF-Reply" under "Config" with the ranked interrogator codes, the map's
// interrogator filter, the statistics file at close, the hidden tool button
// of the IFF timeline, and the keys "LogSelect" and "LogDetected".
#include <QObject>
#include <functional>

#include "aircraftdata/day_reports.h"
#include "aircraftdata/interrogator_stats.h"
#include "display/ui/ground_radar_switch.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/main_loop.h"
#include "platform/ui/feature.h"
#include "aircraftdata/ui/layer.h"

class QAction;
class QActionGroup;
class QToolButton;
namespace korvantis::display {
struct ViewState;
}  // namespace korvantis::display
namespace korvantis::intake {
class RunLogFiles;
}  // namespace korvantis::intake

namespace korvantis::aircraftdata::ui {

class IffTimelineWindow;

class ReportsFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // interrogators: the decoder's counts the menu ranks; groundRadar: the
    // layer a choice of an interrogator switches on; repaint redraws the map
    // at once (reproject, redraw).
    ReportsFeature(const InterrogatorCounts& interrogators, ViewState& view, RunLogFiles& logs, GroundRadarSwitch& groundRadar,
                   std::function<void(bool, bool)> repaint);
    ~ReportsFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    // The main loop's interrogator masks, the decoding's interrogator
    // events and the new aircraft's "seen" line.
    IffMaskService& LoopService() { return loopPart_; }
    IffEvents& DecodeListener() { return decodePart_; }
    AircraftEvents& AircraftListener() { return aircraftPart_; }

    DayReports& Reports() { return reports_; }
    const IffRanking& MenuCodes() const { return menuCodes_; }
    QAction* IffItem(int position) const { return iffItems_[position]; }
    QAction* AllItem() const { return allItem_; }
    IffTimelineWindow* Timeline() const { return timeline_; }
    bool IffFormVisible() const { return iffFormVisible_; }

    // "other" > "Log": a new "Log-Setup" window.
    QWidget* ShowLogSetup();
    // A choice of "show IFF-Reply": -1 "all", else the item's position 0..4.
    // The map's interrogator filter follows and the "Ground RADAR" layer,
    // which shows the interrogator marks, is switched on.
    void ChooseIff(int position);
    // The statistics file "log/interogatoren.txt" written anew.
    void SaveStatistics();
    // The tool button of the IFF timeline (hidden): opens it.
    void ShowTimeline();
    // The map's selection of an aircraft: its "select" report line.
    void ReportSelect(int address, const QString& registration, const QString& typeCode, const QString& typeText);

    void MakeIffMasks();
    void AddIffEvent(int code, int slot, uint32_t colour);
    void ReportSeen(int address, const QString& reg, const QString& type, const QString& text, const QString& mark,
                    const QString& remark);

private:
    class LoopPart : public IffMaskService {
    public:
        explicit LoopPart(ReportsFeature& f) : f_(f) {}
        void MakeIffMasks() override { f_.MakeIffMasks(); }

    private:
        ReportsFeature& f_;
    };
    class DecodePart : public IffEvents {
    public:
        explicit DecodePart(ReportsFeature& f) : f_(f) {}
        void AddIffEvent(int code, int slot, uint32_t colour) override { f_.AddIffEvent(code, slot, colour); }

    private:
        ReportsFeature& f_;
    };
    class AircraftPart : public AircraftEvents {
    public:
        explicit AircraftPart(ReportsFeature& f) : f_(f) {}
        void ReportSeen(int address, const QString& reg, const QString& type, const QString& text, const QString& mark,
                        const QString& remark) override
        {
            f_.ReportSeen(address, reg, type, text, mark, remark);
        }

    private:
        ReportsFeature& f_;
    };
    LoopPart loopPart_{*this};
    DecodePart decodePart_{*this};
    AircraftPart aircraftPart_{*this};

    void LogError(const QString& text);

    const InterrogatorCounts& interrogators_;
    // Whether the interrogator time-line window is shown.
    bool iffFormVisible_ = false;
    ViewState& view_;
    const RunLogFiles& logs_;
    GroundRadarSwitch& groundRadar_;
    std::function<void(bool, bool)> repaint_;
    DayReports reports_;
    IffRanking menuCodes_ = {0, 1, 2, 3, 4};
    MainFrame* frame_ = nullptr;
    QAction* logItem_ = nullptr;
    QAction* allItem_ = nullptr;
    QAction* iffItems_[kIffMenuItems] = {};
    QActionGroup* iffGroup_ = nullptr;
    QToolButton* timelineButton_ = nullptr;
    IffTimelineWindow* timeline_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
