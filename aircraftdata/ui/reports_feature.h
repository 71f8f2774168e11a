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

class IffTimelineWindow;
class QAction;
class QActionGroup;
class QToolButton;
class RunLogFiles;
struct ViewState;

class ReportsFeature : public QObject, public Feature, public MainLoopDuties, public DecodeEvents, public AircraftEvents {
    Q_OBJECT
public:
    // interrogators: the decoder's counts the menu ranks; groundRadar: the
    // layer a choice of an interrogator switches on; repaint redraws the map
    // at once (reproject, redraw).
    ReportsFeature(const InterrogatorCounts& interrogators, ViewState& view, const RunLogFiles& logs, GroundRadarSwitch& groundRadar,
                   std::function<void(bool, bool)> repaint);
    ~ReportsFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    MainLoopDuties* LoopDuties() override { return this; }
    DecodeEvents* DecodeListener() override { return this; }
    AircraftEvents* AircraftListener() override { return this; }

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

    // MainLoopDuties
    void MakeIffMasks() override;
    // DecodeEvents
    void AddIffEvent(int code, int slot, uint32_t colour) override;
    // AircraftEvents
    void ReportSeen(int address, const QString& reg, const QString& type, const QString& text, const QString& mark,
                    const QString& remark) override;

private:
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
