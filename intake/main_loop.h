#pragma once
// The main loop's schedule: what one 16 ms tick of the main window's timer
// does, with the tick counters that spread the periodic duties.  Headless;
// every duty is a call through MainLoopDuties, whose defaults do nothing,
// so the parts not built yet simply stay quiet.
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/tdatetime.h"

// One point of the frame-rate history.
struct TFramerateSample {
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

    virtual void Workoff() {}
    virtual void WorkoffNet() {}
    virtual void Decode() {}
    // Refreshes the aircraft table; answers the aircraft heard within 10 s.
    virtual int make_Table() { return 0; }
    virtual bool TableFormVisible() { return false; }
    virtual void FillTable() {}
    virtual void repaintPPI(bool /*reproject*/, bool /*redraw*/) {}
    virtual void WatchlistCheckAllflights() {}
    virtual QString WatchlistCheckAllPlane() { return QString(); }
    // One step of the automatic gain control.
    virtual void AgcStep() {}
    // The gain offsets for the history: the automatic one and the last one sent.
    virtual int AgcAuto() { return 0; }
    virtual int AgcLast() { return 0; }
    virtual void updategrafik() {}
    virtual void makeIffMasks() {}
    // The click handler of the info list (switches the RAW-data listing).
    virtual void Memo1Click() {}
    virtual void RawClientStartStop() {}
    virtual void Elog(const QString& /*text*/) {}
    // Writes the run logs' buffered lines out.
    virtual void FlushLogs() {}
    // Lines in the two lists, and clearing them.
    virtual int Memo1LineCount() { return 0; }
    virtual void ClearMemo1() {}
    virtual int Memo2LineCount() { return 0; }
    virtual void ClearMemo2() {}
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
    bool& Memo1ListAllFrames;
    int& DecoderActive;
};

class MainLoop {
public:
    MainLoop(MainLoopStats stats, MainLoopDuties& duties);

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
    TFramerateSample FramerateHistory[kFramerateHistorySize] = {};
    int FramerateIndex = 0;

    // ---- texts for the window; each Changed flag says the text is new ----
    QString Label8Text;      // "Status: ..."
    QString TimeText;        // "Time: hh:nn:ss", TimeLabel and status panel 4
    QString Label5Text;      // frame rate, Label5 and status panel 3
    QString Label1Text;      // "Data-Quality: ..."
    QString Panel5Text;      // watch list, status panel 5
    bool Label8Changed = false;
    bool TimeChanged = false;
    bool Label5Changed = false;
    bool Label1Changed = false;
    bool Panel5Changed = false;

    // Lines for the info list.
    QStringList* Memo1 = nullptr;

    static constexpr int kListLimit = 20000;

    // Data quality in percent for bad of total frames, as the label shows it.
    static int DataQuality(int bad, int total);

private:
    MainLoopStats s_;
    MainLoopDuties& d_;
    void Guard(const char* name, void (MainLoop::*step)());
    void DoWorkoff() { d_.Workoff(); }
    void DoWorkoffNet() { d_.WorkoffNet(); }
    void DoDecode() { d_.Decode(); }
    void DoTable();
};
