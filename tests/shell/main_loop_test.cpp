#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <vector>

#include "intake/main_loop.h"
#include "intake/run_logs.h"
#include "tests/loop_services.h"
#include "platform/tdatetime.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::platform;
using namespace korvantis::intake;

namespace {

// Records every duty with the tick it ran on, and the error log's lines;
// it owns every service of the loop.
struct Recorder : testsupport::AllLoopServices, RunLogs {
    MainLoopServices services;
    Recorder() { RegisterRest(services); }

    bool port = true;
    bool client = false;
    bool defaultHost = false;
    int tick = 0;
    std::map<std::string, std::vector<int>> calls;
    std::vector<std::string> order;
    QStringList elog;
    std::string failIn;
    int aircraft = 0;
    // Reads and splits that fill the ring before the port's bytes are all split.
    int portFills = 0;
    int memo1Lines = 0, memo2Lines = 0;
    QString watchText = QStringLiteral("watch");
    std::function<void()> onInfoListClick;

    void Note(const std::string& what)
    {
        calls[what].push_back(tick);
        order.push_back(what);
        if (what == failIn)
            throw std::runtime_error("boom");
    }
    bool PortOpen() override { return port; }
    bool RawClientActive() override { return client; }
    bool RawClientHostIsDefault() override { return defaultHost; }
    bool ReadDecoderPort() override { Note("Workoff"); return portFills > 0 && portFills--; }
    bool ReadNetworkInput() override { Note("WorkoffNet"); return false; }
    bool SplitWaiting() override { Note("SplitWaiting"); return portFills > 0 && portFills--; }
    void Decode() override { Note("Decode"); }
    int RefreshTable() override { Note("make_Table"); return aircraft; }
    void RepaintMap(bool reproject, bool redraw) override
    {
        EXPECT_FALSE(reproject);
        EXPECT_FALSE(redraw);
        Note("repaintPPI");
    }
    void WatchlistCheckIdents() override { Note("WatchlistCheckAllflights"); }
    QString WatchlistCheckPlanes() override { Note("WatchlistCheckAllPlane"); return watchText; }
    void AgcStep() override { Note("AgcStep"); }
    int AgcAuto() override { return 33; }
    int AgcLast() override { return 44; }
    void UpdateFramerateChart() override { Note("updategrafik"); }
    void MakeIffMasks() override { Note("makeIffMasks"); }
    void InfoListClick() override
    {
        Note("Memo1Click");
        if (onInfoListClick)
            onInfoListClick();
    }
    void RawClientStartStop() override { Note("RawClientStartStop"); }
    // The counters' owners (a test's Counters).
    CounterService* counts = nullptr;
    void FadeStatusMarks() override { counts->FadeStatusMarks(); }
    void StartRatePeriod() override { counts->StartRatePeriod(); }
    void AddPaintTicks(int ticks) override { counts->AddPaintTicks(ticks); }
    void ClearPaintTicks() override { counts->ClearPaintTicks(); }
    void WriteErrorLog(const QString& text) override { elog << text; }
    int InfoLineCount() override { return memo1Lines; }
    void ClearInfoList() override { Note("ClearMemo1"); memo1Lines = 1; }
    int DecodedLineCount() override { return memo2Lines; }
    void ClearDecodedList() override { Note("ClearMemo2"); memo2Lines = 1; }
};

// The counters the loop reads, and their owners' part in what the loop has
// them do, as the intake, the decoder and the paint counters do it.
struct Counters : CounterService {
    IntakeCounters in;
    PaintCounters paint;
    int HeartBeatSeen = 0, DetectedDecoder = 0;
    bool AgcAutoOn = false, ListAllFrames = false;
    MainLoopStats Stats() { return MainLoopStats{in, HeartBeatSeen, paint, AgcAutoOn, ListAllFrames, DetectedDecoder}; }
    void FadeStatusMarks() override
    {
        if (in.TimeTagSeen > 1)
            --in.TimeTagSeen;
        if (HeartBeatSeen > 1)
            --HeartBeatSeen;
        paint.FadeHighlight();
    }
    void StartRatePeriod() override
    {
        in.FrameCount = 0;
        in.BadFrameCount = 0;
        if (in.LocalFrameCount > 1000000)
            in.LocalFrameCount = 0;
    }
    void AddPaintTicks(int ticks) override { paint.PaintTicks += ticks; }
    void ClearPaintTicks() override { paint.PaintTicks = 0; }
};

class MainLoopTest : public ::testing::Test {
protected:
    MainLoopTest() { d.counts = &c; }
    void Run(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            ++d.tick;
            loop.Tick();
        }
    }
    std::vector<int> Every(int period, int upTo, int first = 0)
    {
        std::vector<int> v;
        for (int t = first ? first : period; t <= upTo; t += period)
            v.push_back(t);
        return v;
    }
    FakeClock clock{EncodeDateTime(2024, 1, 31, 9, 5, 7)};
    ScopedClock scoped{&clock};
    Recorder d;
    Counters c;
    testsupport::RecordingInfoSink info;
    MainLoop loop{c.Stats(), d.services, d, info};
};

} // namespace

TEST_F(MainLoopTest, IdleTickDoesNothingAtAll)
{
    d.port = false;
    d.client = false;
    Run(2000);
    EXPECT_TRUE(d.calls.empty());
    EXPECT_EQ(loop.StatusTicks + loop.RateTicks + loop.ClockTicks + loop.WatchTicks + loop.PaintTicks, 0);
    EXPECT_TRUE(loop.TimeText.isEmpty());
    EXPECT_FALSE(loop.TimeChanged);
}

TEST_F(MainLoopTest, EveryDutyRunsOnItsExactTicks)
{
    c.AgcAutoOn = true;
    const int n = 3003;
    Run(n);
    EXPECT_EQ(d.calls["Workoff"].size(), size_t(n));
    EXPECT_EQ(d.calls["Decode"].size(), size_t(n));
    EXPECT_TRUE(d.calls["WorkoffNet"].empty());
    EXPECT_EQ(d.calls["make_Table"], Every(101, n));
    EXPECT_EQ(d.calls["repaintPPI"], Every(51, n));
    EXPECT_EQ(d.calls["WatchlistCheckAllflights"], Every(251, n));
    EXPECT_EQ(d.calls["WatchlistCheckAllPlane"], Every(251, n));
    EXPECT_EQ(d.calls["AgcStep"], Every(126, n));
    EXPECT_EQ(d.calls["updategrafik"], Every(1501, n));
    EXPECT_EQ(d.calls["makeIffMasks"], Every(1501, n));
    EXPECT_TRUE(d.calls["RawClientStartStop"].empty());
    // Within a tick: intake, decoding, then the duties.
    EXPECT_EQ(d.order[0], "Workoff");
    EXPECT_EQ(d.order[1], "Decode");
}

TEST_F(MainLoopTest, AFullRingIsDecodedAndTheBytesBehindItSplitWithinTheTick)
{
    // The port's read fills the ring twice over: the tick decodes, splits
    // what waits, and decodes again until every byte is split.
    d.portFills = 3;
    Run(1);
    const std::vector<std::string> want = {"Workoff", "Decode", "SplitWaiting", "Decode", "SplitWaiting",
                                           "Decode", "SplitWaiting", "Decode"};
    EXPECT_EQ(d.order, want);
    Run(1);
    EXPECT_EQ(d.calls["SplitWaiting"].size(), 3u);
}

TEST_F(MainLoopTest, AgcCountsOnlyWhileItRuns)
{
    Run(300);
    EXPECT_TRUE(d.calls["AgcStep"].empty());
    EXPECT_EQ(loop.AgcTickCount, 0);
    c.AgcAutoOn = true;
    Run(126);
    EXPECT_EQ(d.calls["AgcStep"], std::vector<int>{426});
}

TEST_F(MainLoopTest, ARepaintElsewhereMovesTheNextPeriodicOne)
{
    Run(30);
    c.paint.PaintTicks = 0;   // the map was repainted by the decoding
    Run(51);
    EXPECT_EQ(d.calls["repaintPPI"], std::vector<int>{81});
}

TEST_F(MainLoopTest, CountersKeepTheirValuesWhileIdle)
{
    Run(100);
    d.port = false;
    Run(500);
    d.client = true;   // the RAW-data client alone keeps the loop going
    Run(1);
    EXPECT_EQ(d.calls["make_Table"], std::vector<int>{601});
    EXPECT_EQ(d.calls["WorkoffNet"], std::vector<int>{601});
}

TEST_F(MainLoopTest, FailingStepsAreLoggedByNameAndTheTickGoesOn)
{
    for (const char* step : {"Workoff", "WorkoffNet", "Decode", "make_Table"}) {
        Recorder r;
        r.client = true;
        r.failIn = step;
        Counters k;
        r.counts = &k;
        testsupport::RecordingInfoSink sink;
        MainLoop l(k.Stats(), r.services, r, sink);
        for (int i = 0; i < 202; ++i) {
            ++r.tick;
            l.Tick();
        }
        const int expected = std::string(step) == "make_Table" ? 2 : 202;
        EXPECT_EQ(r.elog.size(), expected) << step;
        EXPECT_EQ(r.elog.value(0), QString::fromLatin1(step));
        // Later steps still ran on every tick, and the duties on theirs.
        EXPECT_EQ(r.calls["Decode"].size(), 202u) << step;
        EXPECT_EQ(r.calls["repaintPPI"].size(), 3u) << step;
    }
}

TEST_F(MainLoopTest, StatusLineFollowsTheStatusFrames)
{
    c.HeartBeatSeen = 3;
    c.in.TimeTagSeen = 3;
    c.paint.HighlightCount = 5;
    Run(101);
    EXPECT_EQ(loop.StatusText, QStringLiteral("Status: Heartbeat Time-TAG "));
    EXPECT_EQ(c.HeartBeatSeen, 2);
    EXPECT_EQ(c.paint.HighlightCount, 3);
    // No more status frames: the words go at the next status cycle.
    Run(101);
    EXPECT_EQ(loop.StatusText, QStringLiteral("Status: "));
    EXPECT_EQ(c.HeartBeatSeen, 1);
    Run(101);
    EXPECT_EQ(c.HeartBeatSeen, 1);   // never decays below 1
}

TEST_F(MainLoopTest, ClockAndWatchTexts)
{
    Run(51);
    EXPECT_EQ(loop.TimeText, QStringLiteral("Time: 09:05:07"));
    EXPECT_TRUE(loop.TimeChanged);
    Run(200);
    EXPECT_EQ(loop.WatchlistText, QStringLiteral("watch"));
}

TEST_F(MainLoopTest, FrameRateQualityAndHistory)
{
    struct Case {
        int frames, bad, aircraft;
        QString rate, quality;
    };
    const Case cases[] = {
        {100, 13, 4, QStringLiteral("Framerate:  50 Frames/min (12)"), QStringLiteral("Data-Quality: 90 %")},
        {100, 0, 0, QStringLiteral("Framerate:  50 Frames/min"), QStringLiteral("Data-Quality: 100 %")},
        {100, 100, 1, QStringLiteral("Framerate:  50 Frames/min (50)"), QStringLiteral("Data-Quality: 10 %")},
        {100, 10, 0, QStringLiteral("Framerate:  50 Frames/min"), QStringLiteral("Data-Quality: 100 %")},
    };
    for (const Case& k : cases) {
        Recorder r;
        r.aircraft = k.aircraft;
        Counters n;
        r.counts = &n;
        testsupport::RecordingInfoSink sink;
        MainLoop l(n.Stats(), r.services, r, sink);
        l.RateStart = Now();
        clock.AdvanceSeconds(120);
        n.in.FrameCount = k.frames;
        n.in.BadFrameCount = k.bad;
        n.in.LocalFrameCount = 1000001;
        for (int i = 0; i < 1501; ++i)
            l.Tick();
        EXPECT_EQ(l.FramerateText, k.rate);
        EXPECT_EQ(l.DataQualityText, k.quality);
        EXPECT_EQ(l.FramerateIndex, 1);
        EXPECT_EQ(l.FramerateHistory[0].FramesPerMin, 50);
        EXPECT_DOUBLE_EQ(l.FramerateHistory[0].Time, Now());
        EXPECT_EQ(n.in.FrameCount, 0);
        EXPECT_EQ(n.in.BadFrameCount, 0);
        EXPECT_EQ(n.in.LocalFrameCount, 0);
        EXPECT_DOUBLE_EQ(l.RateStart, Now());
    }
    EXPECT_EQ(MainLoop::DataQuality(13, 100), 90);
    EXPECT_EQ(MainLoop::DataQuality(0, 100), 100);
    EXPECT_EQ(MainLoop::DataQuality(100, 100), 10);
}

TEST_F(MainLoopTest, DataQualityNeverLeavesTenToHundredPercent)
{
    // More bad frames than frames (frames counted in one period and found
    // bad in the next, status frames taken back out of the count) read as
    // the lowest quality, not as a negative one.
    EXPECT_EQ(MainLoop::DataQuality(490, 100), 10);
    EXPECT_EQ(MainLoop::DataQuality(101, 100), 10);
    EXPECT_EQ(MainLoop::DataQuality(2000000000, 1), 10);
    EXPECT_EQ(MainLoop::DataQuality(-5, 100), 100);
    for (int bad = 0; bad <= 300; ++bad) {
        const int q = MainLoop::DataQuality(bad, 100);
        EXPECT_GE(q, 10) << bad;
        EXPECT_LE(q, 100) << bad;
        EXPECT_EQ(q % 10, 0) << bad;
    }

    Recorder r;
    Counters n;
    r.counts = &n;
    testsupport::RecordingInfoSink sink;
    MainLoop l(n.Stats(), r.services, r, sink);
    l.RateStart = Now();
    clock.AdvanceSeconds(120);
    n.in.FrameCount = 100;
    n.in.BadFrameCount = 490;
    for (int i = 0; i < 1501; ++i)
        l.Tick();
    EXPECT_EQ(l.DataQualityText, QStringLiteral("Data-Quality: 10 %"));
}

TEST_F(MainLoopTest, NoFramesLeaveTheQualityAndAnEmptyPeriodGivesNoRate)
{
    loop.RateStart = Now();   // the clock does not move: a period of no length
    Run(1501);
    EXPECT_EQ(loop.FramerateText, QStringLiteral("Framerate:  0 Frames/min"));
    EXPECT_TRUE(loop.DataQualityText.isEmpty());
}

TEST_F(MainLoopTest, AgcOffsetOfTheHistoryDependsOnTheDecoderKind)
{
    c.DetectedDecoder = 1;
    Run(1501);
    EXPECT_EQ(loop.FramerateHistory[0].AgcOffset, 44);
    c.AgcAutoOn = true;
    Run(1501);
    EXPECT_EQ(loop.FramerateHistory[1].AgcOffset, 33);
    c.DetectedDecoder = 3;
    Run(1501);
    EXPECT_EQ(loop.FramerateHistory[2].AgcOffset, 0);
}

TEST_F(MainLoopTest, BusyRawListingIsSwitchedOff)
{
    c.ListAllFrames = true;
    d.onInfoListClick = [&] { c.ListAllFrames = !c.ListAllFrames; };
    loop.RateStart = Now();
    clock.AdvanceSeconds(60);
    c.in.FrameCount = 10000;   // exactly 10000 a minute: stays on
    Run(1501);
    EXPECT_TRUE(d.calls["Memo1Click"].empty());
    clock.AdvanceSeconds(60);
    c.in.FrameCount = 10001;
    Run(1501);
    EXPECT_EQ(d.calls["Memo1Click"].size(), 1u);
    EXPECT_FALSE(c.ListAllFrames);
}

TEST_F(MainLoopTest, ListsAreClearedBeyond20000Lines)
{
    d.memo1Lines = 20000;
    d.memo2Lines = 20001;
    Run(1501);
    EXPECT_TRUE(d.calls["ClearMemo1"].empty());
    EXPECT_EQ(d.calls["ClearMemo2"], std::vector<int>{1501});
}

TEST_F(MainLoopTest, CompressKeepsEverySecondSample)
{
    for (int i = 0; i < kFramerateHistorySize; ++i)
        loop.FramerateHistory[i].FramesPerMin = i;
    loop.FramerateIndex = 1000;
    Run(1501);   // the 1001st sample
    EXPECT_EQ(loop.FramerateIndex, 501);
    for (int k = 0; k <= 499; ++k)
        EXPECT_EQ(loop.FramerateHistory[k].FramesPerMin, 2 * k) << k;
    EXPECT_EQ(loop.FramerateHistory[500].FramesPerMin, 0);   // the new sample, from entry 1000
    EXPECT_EQ(info.lines, QStringList{QStringLiteral("Compress Frameraten")});
}

TEST_F(MainLoopTest, RawClientStopsOnlyWithItsDefaultPeer)
{
    d.port = false;
    d.client = true;
    Run(7000);
    EXPECT_TRUE(d.calls["RawClientStartStop"].empty());
    Recorder r;
    r.port = false;
    r.client = true;
    r.defaultHost = true;
    Counters k;
    r.counts = &k;
    testsupport::RecordingInfoSink sink;
    MainLoop l(k.Stats(), r.services, r, sink);
    for (int i = 0; i < 12002; ++i) {
        ++r.tick;
        l.Tick();
    }
    EXPECT_EQ(r.calls["RawClientStartStop"], (std::vector<int>{6001, 12002}));
}

// ---- wake-ups standing for several ticks ----------------------------------

namespace {

// Every duty with the ticks it ran on, over `span` ticks of a loop whose
// timer wakes after at most `longest` ticks and never past the next duty
// (longest 1: a wake-up at every tick).  The map is repainted by the
// decoding now and then, as positions come, and the automatic gain control
// and the RAW-data client (with its default peer) run, so that every
// counter takes part.
std::map<std::string, std::vector<int>> DutiesOver(int span, int longest, int* wakeUps = nullptr)
{
    Recorder r;
    r.client = true;
    r.defaultHost = true;
    Counters k;
    r.counts = &k;
    k.AgcAutoOn = true;
    testsupport::RecordingInfoSink sink;
    MainLoop l(k.Stats(), r.services, r, sink);
    int wakes = 0;
    while (r.tick < span) {
        const int ticks = std::min({longest, l.TicksToNextDuty(), span - r.tick});
        r.tick += ticks;
        l.Tick(ticks);
        ++wakes;
        // The decoding repaints the map now and then (on ticks of the table
        // refresh, where every timer wakes).
        if (r.tick % 707 == 0)
            k.paint.PaintTicks = 0;
    }
    if (wakeUps)
        *wakeUps = wakes;
    r.calls.erase("Workoff");
    r.calls.erase("WorkoffNet");
    r.calls.erase("Decode");
    return r.calls;
}

} // namespace

TEST(MainLoopWakeTest, LongerSleepsRunEveryDutyOnTheTicksSingleTicksDo)
{
    const int span = 13000;
    int everyTick = 0;
    const auto expected = DutiesOver(span, 1, &everyTick);
    ASSERT_EQ(everyTick, span);
    // Every duty took part.
    for (const char* duty : {"make_Table", "repaintPPI", "WatchlistCheckAllflights", "WatchlistCheckAllPlane",
                             "AgcStep", "updategrafik", "makeIffMasks", "RawClientStartStop"})
        EXPECT_FALSE(expected.at(duty).empty()) << duty;
    EXPECT_EQ(expected.at("RawClientStartStop"), (std::vector<int>{6001, 12002}));
    for (int longest : {2, 4, 7, 50, 1000, 100000}) {
        int wakes = 0;
        EXPECT_EQ(DutiesOver(span, longest, &wakes), expected) << "at most " << longest << " ticks a wake-up";
        EXPECT_LT(wakes, span) << longest;
    }
}

TEST_F(MainLoopTest, AWakeUpTakesTheInputOnceAndCountsAllItsTicks)
{
    d.tick = 4;
    loop.Tick(4);
    EXPECT_EQ(d.calls["Workoff"], std::vector<int>{4});
    EXPECT_EQ(d.calls["Decode"], std::vector<int>{4});
    EXPECT_EQ(loop.StatusTicks, 4);
    EXPECT_EQ(loop.ClockTicks, 4);
    EXPECT_EQ(c.paint.PaintTicks, 4);
    EXPECT_EQ(loop.TicksToNextDuty(), 47);   // the clock and the repaint on tick 51
    // With the port closed nothing counts, as for a single tick.
    d.port = false;
    loop.Tick(40);
    EXPECT_EQ(loop.StatusTicks, 4);
    EXPECT_EQ(loop.TicksToNextDuty(), 47);
    // The gain control's count joins while it runs.
    d.port = true;
    c.AgcAutoOn = true;
    loop.AgcTickCount = 120;
    EXPECT_EQ(loop.TicksToNextDuty(), 6);
}

// ---- the owners of the loop's duties ----------------------------------------

TEST(MainLoopServicesTest, AMissingOwnerFailsAtStartUpNamingEveryOne)
{
    MainLoopServices s;
    testsupport::AllLoopServices owner;
    s.DecoderBox.Register(owner);
    s.RawClient.Register(owner);
    s.Intake.Register(owner);
    s.Counters.Register(owner);
    s.Tables.Register(owner);
    s.Map.Register(owner);
    s.FramerateChart.Register(owner);
    s.IffMasks.Register(owner);
    try {
        s.RequireOwners();
        ADD_FAILURE() << "no failure without the watch list and the lists";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "main loop: no owner for \"watch list\", \"lists\"");
    }
    owner.RegisterRest(s);
    EXPECT_NO_THROW(s.RequireOwners());
}

TEST(MainLoopServicesTest, ASecondOwnerIsRefused)
{
    MainLoopServices s;
    testsupport::AllLoopServices first, second;
    s.Watch.Register(first);
    try {
        s.Watch.Register(second);
        ADD_FAILURE() << "a second owner was taken";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "two owners for the service \"watch list\"");
    }
    // The first stays the owner.
    EXPECT_EQ(&*s.Watch, static_cast<WatchService*>(&first));
}
