#pragma once
// The main loop's schedule: what one 16 ms tick of the main window's timer
// does, with the tick counters that spread the periodic duties.  Headless;
// every duty is a call to the one service that owns it (MainLoopServices).
// A failing step is written to the one error log the loop is given.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "intake/run_logs.h"
#include "platform/info_sink.h"
#include "platform/service_owner.h"
#include "platform/tdatetime.h"
#include "intake/layer.h"

namespace korvantis::intake {

// One point of the frame-rate history.
struct FramerateSample {
    int32_t FramesPerMin = 0;
    uint8_t AgcOffset = 0;
    TDateTime Time = 0;
    int32_t FramesPerAircraft = 0;
};

constexpr int kFramerateHistorySize = 1001;

// What a tick calls outside itself, one small service for each owner.
// Each has exactly one owner, registered in MainLoopServices.

// The decoder box (the decoder feature): its port and its gain control.
class DecoderBoxService {
public:
    virtual ~DecoderBoxService() = default;
    // A source: the tick does nothing unless the port or the RAW-data
    // client is live.
    virtual bool PortOpen() = 0;
    virtual void ReadDecoderPort() = 0;
    // One step of the automatic gain control.
    virtual void AgcStep() = 0;
    // The gain offsets for the history: the automatic one and the last one sent.
    virtual int AgcAuto() = 0;
    virtual int AgcLast() = 0;
};

// The RAW-data client (the network feature).
class RawClientService {
public:
    virtual ~RawClientService() = default;
    virtual bool RawClientActive() = 0;
    // Whether the client's host is its default peer.
    virtual bool RawClientHostIsDefault() = 0;
    virtual void RawClientStartStop() = 0;
};

// The core objects' own work: the network input, the decoding of the
// frames received and the run logs.
class IntakeService {
public:
    virtual ~IntakeService() = default;
    virtual void ReadNetworkInput() = 0;
    virtual void Decode() = 0;
    // Writes the run logs' buffered lines out.
    virtual void FlushLogs() = 0;
};

// The aircraft tables.
class TableService {
public:
    virtual ~TableService() = default;
    // Refreshes the aircraft table; answers the aircraft heard within 10 s.
    virtual int RefreshTable() = 0;
    virtual bool TableFormVisible() = 0;
    virtual void FillTable() = 0;
};

// The map.
class MapRepaintService {
public:
    virtual ~MapRepaintService() = default;
    virtual void RepaintMap(bool reproject, bool redraw) = 0;
};

// The watch list.
class WatchService {
public:
    virtual ~WatchService() = default;
    virtual void WatchlistCheckIdents() = 0;
    // The status bar's watch-list text.
    virtual QString WatchlistCheckPlanes() = 0;
};

// The frame-rate window.
class FramerateChartService {
public:
    virtual ~FramerateChartService() = default;
    virtual void UpdateFramerateChart() = 0;
};

// The interrogator statistics.
class IffMaskService {
public:
    virtual ~IffMaskService() = default;
    virtual void MakeIffMasks() = 0;
};

// The side panel's two lists.
class ListService {
public:
    virtual ~ListService() = default;
    // The click handler of the info list (switches the RAW-data listing).
    virtual void InfoListClick() = 0;
    // Lines in the two lists, and clearing them.
    virtual int InfoLineCount() = 0;
    virtual void ClearInfoList() = 0;
    virtual int DecodedLineCount() = 0;
    virtual void ClearDecodedList() = 0;
};

// The owners of the loop's services.  Filled while the program is put
// together; RequireOwners fails at start-up when one is missing.
struct MainLoopServices {
    ServiceOwner<DecoderBoxService> DecoderBox{"decoder box"};
    ServiceOwner<RawClientService> RawClient{"RAW-data client"};
    ServiceOwner<IntakeService> Intake{"intake"};
    ServiceOwner<TableService> Tables{"aircraft tables"};
    ServiceOwner<MapRepaintService> Map{"map repaint"};
    ServiceOwner<WatchService> Watch{"watch list"};
    ServiceOwner<FramerateChartService> FramerateChart{"frame-rate chart"};
    ServiceOwner<IffMaskService> IffMasks{"interrogator masks"};
    ServiceOwner<ListService> Lists{"lists"};

    // Throws std::logic_error naming every service without an owner.
    void RequireOwners() const;
};

// The counters and statistics the loop reads and writes; they live in the
// intake and the decoder, the loop is given references to them.
struct MainLoopStats {
    int& FrameCount;
    int& LocalFrameCount;
    int& BadFrameCount;
    int& TimeTagSeen;
    int& HeartBeatSeen;
    int& HighlightCount;
    int& PaintTicks;
    const bool& AgcAutoOn;
    bool& ListAllFrames;
    const int& DetectedDecoder;
};

class MainLoop {
public:
    // services: the owners of the duties, complete before the first tick;
    // errorLog: where a failing step's name goes, one line per failure;
    // info: where the frame-rate history's compression is noted.
    MainLoop(MainLoopStats stats, const MainLoopServices& services, RunLogs& errorLog, InfoSink& info);

    // One wake-up of the timer, standing for `ticks` ticks of 16 ms: the
    // intake and the decoding once, then every counter advanced by `ticks`
    // (the window lets the timer sleep several ticks while little arrives).
    // A wake-up of no more ticks than TicksToNextDuty answered runs every
    // duty on the very tick a run of single ticks would.
    void Tick(int ticks = 1);
    // Ticks from the last one until the next periodic duty falls due (1:
    // the next tick), for the counters as they stand.
    int TicksToNextDuty() const;
    // Halves the frame-rate history.
    void CompressFramerates();
    // The frame-rate step, run every 1501st tick.
    void FramerateStep();

    // ---- tick counters ----
    int StatusTicks = 0;
    int WatchTicks = 0;
    int WatchPlaneTicks = 0;
    int AgcTickCount = 0;
    int ClockTicks = 0;
    int RateTicks = 0;
    int RawClientTicks = 0;
    int& PaintTicks;

    // ---- statistics ----
    int AircraftCount = 0;
    TDateTime RateStart = 0;
    FramerateSample FramerateHistory[kFramerateHistorySize] = {};
    int FramerateIndex = 0;

    // ---- texts for the window; each Changed flag says the text is new ----
    QString StatusText;      // "Status: ..."
    QString TimeText;        // "Time: hh:nn:ss", TimeLabel and status panel 4
    QString FramerateText;      // frame rate, framerateLabel and status panel 3
    QString DataQualityText;      // "Data-Quality: ..."
    QString WatchlistText;      // watch list, status panel 5
    bool StatusChanged = false;
    bool TimeChanged = false;
    bool FramerateChanged = false;
    bool DataQualityChanged = false;
    bool WatchlistChanged = false;

    static constexpr int kListLimit = 20000;

    // Data quality in percent for bad of total frames, as the label shows it.
    static int DataQuality(int bad, int total);

private:
    MainLoopStats s_;
    const MainLoopServices& d_;
    RunLogs& errorLog_;
    InfoSink& info_;
    void Guard(const char* name, void (MainLoop::*step)());
    void DoWorkoff() { d_.DecoderBox->ReadDecoderPort(); }
    void DoWorkoffNet() { d_.Intake->ReadNetworkInput(); }
    void DoDecode() { d_.Intake->Decode(); }
    void DoTable();
};

}  // namespace korvantis::intake
