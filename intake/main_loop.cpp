/*
 * Each timer wake-up runs the same sequence: read the live sources, decode, advance the tick
 * counters, then run every periodic duty whose counter has passed its threshold. The duties are
 * the status text, map repaint, watch-list checks, a gain step, the clock, the frame-rate step and
 * the RAW-data client's start-stop call. Every outside call goes through the services in
 * MainLoopServices, and RequireOwners checks that each has an owner. The reads, the decoding and
 * the table refresh run under Guard, so a throwing step costs only itself. Window texts carry a
 * Changed flag.
 */
#include "intake/main_loop.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "platform/rounding.h"

namespace korvantis::intake {

void MainLoopServices::RequireOwners() const
{
    MissingOwners()
        .Check(DecoderBox)
        .Check(RawClient)
        .Check(Intake)
        .Check(Counters)
        .Check(Tables)
        .Check(Map)
        .Check(Watch)
        .Check(FramerateChart)
        .Check(IffMasks)
        .Check(Lists)
        .Fail("main loop");
}

MainLoop::MainLoop(MainLoopStats stats, const MainLoopServices& services, RunLogs& errorLog, InfoSink& info)
    : PaintTicks(stats.Paint.PaintTicks), s_(stats), d_(services), errorLog_(errorLog), info_(info)
{
}

// Catches any exception type; the inner try keeps a failing error-log write from escaping the tick
// as well.
void MainLoop::Guard(const char* name, void (MainLoop::*step)())
{
    try {
        (this->*step)();
    } catch (...) {
        // The step's name goes to the error log; the tick goes on.
        try {
            errorLog_.WriteErrorLog(QString::fromLatin1(name));
        } catch (...) {
        }
    }
}

void MainLoop::DoDecode()
{
    d_.Intake->Decode();
    // The ring filled while splitting: the bytes behind it are split and
    // decoded, a ring at a time, as long as the decoding makes room.
    while (std::exchange(ringFull_, false)) {
        ringFull_ = d_.Intake->SplitWaiting();
        d_.Intake->Decode();
    }
}

void MainLoop::DoTable()
{
    AircraftCount = d_.Tables->RefreshTable();
    if (d_.Tables->TableFormVisible())
        d_.Tables->FillTable();
}

namespace {
// Raises the flag only on a real change, so identical text does not repaint; it never lowers the
// flag.
void SetText(QString& text, bool& changed, const QString& value)
{
    if (text != value) {
        text = value;
        changed = true;
    }
}
} // namespace

// For StatusTicks 95, until(95, 100) is 6: the sixth tick takes the counter to 101, which passes
// the threshold; a counter already above it gives 1.
int MainLoop::TicksToNextDuty() const
{
    // Each counter acts on the tick that takes it above its threshold.
    auto until = [](int counter, int threshold) { return std::max(threshold + 1 - counter, 1); };
    int next = std::min({until(StatusTicks, 100), until(PaintTicks, 50), until(WatchTicks, 250),
                         until(WatchPlaneTicks, 250), until(ClockTicks, 50), until(RateTicks, 1500)});
    if (s_.AgcAutoOn)
        next = std::min(next, until(AgcTickCount, 125));
    if (d_.RawClient->RawClientActive() && d_.RawClient->RawClientHostIsDefault())
        next = std::min(next, until(RawClientTicks, 6000));
    return next;
}

void MainLoop::Tick(int ticks)
{
    // Zero or negative tick counts are taken as one tick.
    ticks = std::max(ticks, 1);
    const bool portOpen = d_.DecoderBox->PortOpen();
    const bool clientActive = d_.RawClient->RawClientActive();
    // With neither source live, no counter advances, so every periodic duty pauses too.
    if (!portOpen && !clientActive)
        return;

    if (portOpen)
        Guard("Workoff", &MainLoop::DoWorkoff);
    if (clientActive)
        Guard("WorkoffNet", &MainLoop::DoWorkoffNet);
    Guard("Decode", &MainLoop::DoDecode);

    StatusTicks += ticks;
    RateTicks += ticks;
    d_.Counters->AddPaintTicks(ticks);
    ClockTicks += ticks;
    WatchTicks += ticks;
    WatchPlaneTicks += ticks;
    if (clientActive)
        RawClientTicks += ticks;
    if (s_.AgcAutoOn)
        AgcTickCount += ticks;

    if (StatusTicks > 100) {
        StatusTicks = 0;
        QString status = QStringLiteral("Status: ");
        // A mark shows only while its count is above 2; FadeStatusMarks lowers the counts
        // afterwards.
        if (s_.HeartBeatSeen > 2)
            status += QStringLiteral("Heartbeat ");
        if (s_.Intake.TimeTagSeen > 2)
            status += QStringLiteral("Time-TAG ");
        SetText(StatusText, StatusChanged, status);
        d_.Counters->FadeStatusMarks();
        Guard("make_Table", &MainLoop::DoTable);
    }

    if (PaintTicks > 50) {
        d_.Counters->ClearPaintTicks();
        d_.Map->RepaintMap(false, false);
    }

    if (WatchTicks > 250) {
        WatchTicks = 0;
        d_.Watch->WatchlistCheckIdents();
    }

    if (WatchPlaneTicks > 250) {
        WatchPlaneTicks = 0;
        // The text replaces the panel's, an empty one included.
        WatchlistText = d_.Watch->WatchlistCheckPlanes();
        // Raised on every check, unlike the texts set through SetText.
        WatchlistChanged = true;
    }

    if (AgcTickCount > 125) {
        AgcTickCount = 0;
        d_.DecoderBox->AgcStep();
    }

    if (ClockTicks > 50) {
        ClockTicks = 0;
        SetText(TimeText, TimeChanged, QStringLiteral("Time: ") + FormatDateTime(kClockTimePattern, WallNow()));
    }

    if (RateTicks > 1500) {
        RateTicks = 0;
        FramerateStep();
    }

    // While the host is not the default, the counter keeps growing, so the call fires on the first
    // tick after the host becomes the default.
    if (RawClientTicks > 6000 && d_.RawClient->RawClientHostIsDefault()) {
        RawClientTicks = 0;
        if (d_.RawClient->RawClientActive())
            d_.RawClient->RawClientStartStop();
    }
}

int MainLoop::DataQuality(int bad, int total)
{
    // Bad frames of a period may outnumber its frames (a frame counted in
    // one period and found bad in the next; status frames taken back out of
    // the count): the figure stays between 10 and 100 %.
    if (total <= 0)
        return 100;
    bad = std::clamp(bad, 0, total);
    // For 7 bad of 50 frames: 14 % gives 86, rounded up to the next ten, 90; 100 stays 100, and
    // all bad gives 0, lifted to 10.
    int quality = 100 - static_cast<int>(RoundHalfEven(static_cast<double>(bad) / total * 100.0));
    if (quality < 100)
        quality = (quality / 10 + 1) * 10;
    return quality;
}

void MainLoop::FramerateStep()
{
    FramerateSample& e = FramerateHistory[std::clamp(FramerateIndex, 0, kFramerateHistorySize - 1)];
    const TDateTime now = Now();
    // TDateTime counts days, so the difference times 24 times 60 is in minutes.
    const double minutes = (now - RateStart) * 24.0 * 60.0;
    // A period of no length (a clock set back, a step run twice at once)
    // gives no rate rather than an infinite one.
    const double rate = minutes > 0 ? s_.Intake.FrameCount / minutes : 0.0;
    e.FramesPerMin = static_cast<int32_t>(RoundHalfEven(std::clamp(rate, -2.0e9, 2.0e9)));

    // Above 10000 frames a minute, a listing of every frame is switched off through the info
    // list's click handler.
    if (s_.ListAllFrames && e.FramesPerMin > 10000)
        d_.Lists->InfoListClick();

    QString text = QStringLiteral("Framerate:  ") + QString::number(e.FramesPerMin) + QStringLiteral(" Frames/min");
    if (AircraftCount > 0) {
        e.FramesPerAircraft =
            static_cast<int32_t>(RoundHalfEven(static_cast<double>(e.FramesPerMin) / AircraftCount));
        text += QStringLiteral(" (") + QString::number(e.FramesPerAircraft) + QLatin1Char(')');
    } else {
        e.FramesPerAircraft = 0;
    }
    SetText(FramerateText, FramerateChanged, text);

    e.Time = now;
    // A gain offset is recorded only for decoder kind 1; other kinds store 0.
    if (s_.DetectedDecoder != 1)
        e.AgcOffset = 0;
    else
        e.AgcOffset = static_cast<uint8_t>(s_.AgcAutoOn ? d_.DecoderBox->AgcAuto() : d_.DecoderBox->AgcLast());

    ++FramerateIndex;
    if (FramerateIndex > 1000)
        CompressFramerates();

    d_.FramerateChart->UpdateFramerateChart();

    // With no frames this period, the last quality text stays.
    if (s_.Intake.FrameCount > 0) {
        const int quality = DataQuality(s_.Intake.BadFrameCount, s_.Intake.FrameCount);
        SetText(DataQualityText, DataQualityChanged, QStringLiteral("Data-Quality: ") + QString::number(quality) + QStringLiteral(" %"));
    }

    // Cleared only after the rate and quality above have read this period's counts.
    d_.Counters->StartRatePeriod();
    RateStart = now;

    d_.IffMasks->MakeIffMasks();
    d_.Intake->FlushLogs();

    // Each list is emptied whole once it passes kListLimit lines.
    if (d_.Lists->InfoLineCount() > kListLimit)
        d_.Lists->ClearInfoList();
    if (d_.Lists->DecodedLineCount() > kListLimit)
        d_.Lists->ClearDecodedList();
}

void MainLoop::CompressFramerates()
{
    // From index 1001, n is 500: samples 2, 4 … 1000 move to 1 … 500, sample 0 stays, and the next
    // sample goes to 501.
    const int n = FramerateIndex / 2;
    for (int k = 1; k <= n && 2 * k < kFramerateHistorySize; ++k)
        FramerateHistory[k] = FramerateHistory[2 * k];
    FramerateIndex = n + 1;
    info_.AddInfoLine(QStringLiteral("Compress Frameraten"));
}

}  // namespace korvantis::intake
