/*
 * Stands in for all ten services the main loop is given, so a test can drive the loop with no main
 * window and supply only the services it cares about. Every override answers false, zero or an
 * empty QString and has no effect. A test registers its own service objects in MainLoopServices
 * first and then calls RegisterRest, which hands this object to each ServiceOwner still empty. An
 * owner that is already filled keeps its registration.
 */
#pragma once
// Every duty of the main loop answered by one object, for tests that drive
// the loop without the main window: each answer does nothing until a test
// overrides it.
#include <QString>

#include "intake/main_loop.h"

using namespace korvantis::intake;

namespace testsupport {

// Inherits each service interface exactly once, so a cast to any of them names a single base
// subobject.
class AllLoopServices : public DecoderBoxService,
                        public RawClientService,
                        public IntakeService,
                        public CounterService,
                        public TableService,
                        public MapRepaintService,
                        public WatchService,
                        public FramerateChartService,
                        public IffMaskService,
                        public ListService {
public:
    bool PortOpen() override { return false; }
    bool ReadDecoderPort() override { return false; }
    void AgcStep() override {}
    int AgcAuto() override { return 0; }
    int AgcLast() override { return 0; }
    bool RawClientActive() override { return false; }
    bool RawClientHostIsDefault() override { return false; }
    void RawClientStartStop() override {}
    bool ReadNetworkInput() override { return false; }
    bool SplitWaiting() override { return false; }
    void Decode() override {}
    void FlushLogs() override {}
    void FadeStatusMarks() override {}
    void StartRatePeriod() override {}
    void AddPaintTicks(int /*ticks*/) override {}
    void ClearPaintTicks() override {}
    int RefreshTable() override { return 0; }
    bool TableFormVisible() override { return false; }
    void FillTable() override {}
    void RepaintMap(bool /*reproject*/, bool /*redraw*/) override {}
    void WatchlistCheckIdents() override {}
    QString WatchlistCheckPlanes() override { return QString(); }
    void UpdateFramerateChart() override {}
    void MakeIffMasks() override {}
    void InfoListClick() override {}
    int InfoLineCount() override { return 0; }
    void ClearInfoList() override {}
    int DecodedLineCount() override { return 0; }
    void ClearDecodedList() override {}

    // Registers this object for every service s has no owner for yet.
    void RegisterRest(MainLoopServices& s)
    {
        // Each owner is checked on its own: a test that registered only its own TableService keeps
        // it, and this object takes the other nine.
        Fill<DecoderBoxService>(s.DecoderBox);
        Fill<RawClientService>(s.RawClient);
        Fill<IntakeService>(s.Intake);
        Fill<CounterService>(s.Counters);
        Fill<TableService>(s.Tables);
        Fill<MapRepaintService>(s.Map);
        Fill<WatchService>(s.Watch);
        Fill<FramerateChartService>(s.FramerateChart);
        Fill<IffMaskService>(s.IffMasks);
        Fill<ListService>(s.Lists);
    }

private:
    // The static_cast picks this object's Service base, the reference type that the owner's
    // Register takes.
    template <class Service>
    void Fill(ServiceOwner<Service>& owner)
    {
        if (!owner.Registered())
            owner.Register(static_cast<Service&>(*this));
    }
};

} // namespace testsupport
