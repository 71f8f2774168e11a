#pragma once
// The main loop's schedule: what one 16 ms tick of the main window's timer
// does, with the tick counters that spread the periodic duties.  Headless;
// every duty is a call through MainLoopDuties, whose defaults do nothing,
// so the parts not built yet simply stay quiet.  A failing step is written
// to the one error log the loop is given.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "intake/run_logs.h"
#include "platform/info_sink.h"
#include "platform/tdatetime.h"

// One point of the frame-rate history.
struct FramerateSample {
    int32_t FramesPerMin = 0;
    uint8_t AgcOffset = 0;
    TDateTime Time = 0;
    int32_t FramesPerAircraft = 0;
};

constexpr int kFramerateHistorySize = 1001;

// Everything a tick calls outside itself.
class MainLoopDuties {
public:
    virtual ~MainLoopDuties() = default;
    // Sources: the tick does nothing unless one of them is live.
    virtual bool PortOpen() { return false; }
    virtual bool RawClientActive() { return false; }
    // Whether the RAW-data client's host is its default peer.
    virtual bool RawClientHostIsDefault() { return false; }

    virtual void ReadDecoderPort() {}
    virtual void ReadNetworkInput() {}
    virtual void Decode() {}
    // Refreshes the aircraft table; answers the aircraft heard within 10 s.
    virtual int RefreshTable() { return 0; }
    virtual bool TableFormVisible() { return false; }
    virtual void FillTable() {}
    virtual void RepaintMap(bool /*reproject*/, bool /*redraw*/) {}
    virtual void WatchlistCheckIdents() {}
    virtual QString WatchlistCheckPlanes() { return QString(); }
    // One step of the automatic gain control.
    virtual void AgcStep() {}
    // The gain offsets for the history: the automatic one and the last one sent.
    virtual int AgcAuto() { return 0; }
    virtual int AgcLast() { return 0; }
    virtual void UpdateFramerateChart() {}
    virtual void MakeIffMasks() {}
    // The click handler of the info list (switches the RAW-data listing).
    virtual void InfoListClick() {}
    virtual void RawClientStartStop() {}
    // Writes the run logs' buffered lines out.
    virtual void FlushLogs() {}
    // Lines in the two lists, and clearing them.
    virtual int InfoLineCount() { return 0; }
    virtual void ClearInfoList() {}
    virtual int DecodedLineCount() { return 0; }
    virtual void ClearDecodedList() {}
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
    bool& AgcAutoOn;
    bool& ListAllFrames;
    int& DetectedDecoder;
};

class MainLoop {
public:
    // errorLog: where a failing step's name goes, one line per failure;
    // info: where the frame-rate history's compression is noted.
    MainLoop(MainLoopStats stats, MainLoopDuties& duties, RunLogs& errorLog, InfoSink& info);

    // One tick of the timer.
    void Tick();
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
    MainLoopDuties& d_;
    RunLogs& errorLog_;
    InfoSink& info_;
    void Guard(const char* name, void (MainLoop::*step)());
    void DoWorkoff() { d_.ReadDecoderPort(); }
    void DoWorkoffNet() { d_.ReadNetworkInput(); }
    void DoDecode() { d_.Decode(); }
    void DoTable();
};
