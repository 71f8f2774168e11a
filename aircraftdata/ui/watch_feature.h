#pragma once
// The watch list and the filter window as a feature of the main window:
// the windows "Watchlist" and "Filter", the items "other" > "Filter" and
// "other" > "Watchlist" with the tool button "show Watchlist", the watch
// passes of the main loop, the new aircraft's check, the filtered frames of
// the decoding, the windows' places and the watch entries in the settings
// file, and the filter log closed at program close.
#include <QObject>
#include <functional>
#include <memory>

#include "aircraftdata/filter_follow.h"
#include "aircraftdata/watch_list.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/main_loop.h"
#include "platform/ui/feature.h"
#include "aircraftdata/ui/layer.h"

class QAction;
class QToolButton;
namespace korvantis::aircraftdata {
class AircraftDatabase;
class CountryTable;
}  // namespace korvantis::aircraftdata
namespace korvantis::platform::ui {
class ToolWindow;
}  // namespace korvantis::platform::ui

namespace korvantis::aircraftdata::ui {

class FilterWindow;
class WatchListWindow;

class WatchFeature : public QObject, public Feature {
    Q_OBJECT
public:
    // texts: how the watch log and the filter window write positions and
    // headings.
    WatchFeature(AircraftTable& planes, Decoder& decoder, HeaderDateFormat& headerDates, const TextOptions& texts,
                 const AircraftDatabase& database, const CountryTable& countries);
    ~WatchFeature() override;

    void Build(MainFrame& frame) override;
    void AddSettings(InitFile& settings) override;
    void AddSteps(ProgramSteps& steps) override;
    // The main loop's watch passes, the decoding's filtered frames and the
    // new aircraft's check.
    WatchService& LoopService() { return loopPart_; }
    FilterEvents& DecodeListener() { return decodePart_; }
    AircraftEvents& AircraftListener() { return aircraftPart_; }

    WatchList& Watch() { return watch_; }
    FilterFollow& Filter() { return filter_; }
    const FrameFilterOptions& FilterOptions() const { return filterOptions_; }
    WatchListWindow* WatchWindow() const { return watchWindow_; }
    FilterWindow* FilterWin() const { return filterWindow_; }
    QAction* FilterItem() const { return filterItem_; }
    QAction* WatchItem() const { return watchItem_; }

    // The menu toggles.
    void ToggleFilter();
    void ToggleWatchlist();
    // The filter window's address; a change clears the state text.  A click
    // on a row of either table follows that aircraft here.
    void SetFilterAddress(int address);
    void FilterLogClicked();
    void FilterCloseClicked();
    void FilterAddressEdited(const QString& text);
    void FilterAddressLeft();
    void FilterTimer();

    // The system beep; tests put a counter in.
    static std::function<void()>& Beeper();

    // The watch passes.
    void WatchlistCheckIdents();
    QString WatchlistCheckPlanes();
    // A decoded frame for the filter window.
    void ShowFiltered(int slot, const QString& text, const RawFrame& frame);
    // A new aircraft.
    void CheckNewPlane(int address, int slot);

private:
    // The watch list's questions.
    class HostPart : public WatchHost {
    public:
        explicit HostPart(WatchFeature& f) : f_(f) {}
        void Beep() override { f_.Beep(); }
        Airframe FindAirframe(int address) override { return f_.FindAirframe(address); }
        QString CountryOfAddress(int address) override { return f_.CountryOfAddress(address); }
        void WriteErrorLog(const QString& text) override { f_.WriteErrorLog(text); }

    private:
        WatchFeature& f_;
    };
    class LoopPart : public WatchService {
    public:
        explicit LoopPart(WatchFeature& f) : f_(f) {}
        void WatchlistCheckIdents() override { f_.WatchlistCheckIdents(); }
        QString WatchlistCheckPlanes() override { return f_.WatchlistCheckPlanes(); }

    private:
        WatchFeature& f_;
    };
    class DecodePart : public FilterEvents {
    public:
        explicit DecodePart(WatchFeature& f) : f_(f) {}
        void ShowFiltered(int slot, const QString& text, const RawFrame& frame) override { f_.ShowFiltered(slot, text, frame); }

    private:
        WatchFeature& f_;
    };
    class AircraftPart : public AircraftEvents {
    public:
        explicit AircraftPart(WatchFeature& f) : f_(f) {}
        void CheckNewPlane(int address, int slot) override { f_.CheckNewPlane(address, slot); }

    private:
        WatchFeature& f_;
    };
    LoopPart loopPart_{*this};
    DecodePart decodePart_{*this};
    AircraftPart aircraftPart_{*this};
    HostPart hostPart_{*this};

    void Beep();
    Airframe FindAirframe(int address);
    QString CountryOfAddress(int address);
    // A line for the error log (once the window is built).
    void WriteErrorLog(const QString& text);
    void FilterShown(bool shown);
    void CloseLogs();
    void RefreshWatchWindow();

    AircraftTable& planes_;
    const AircraftDatabase& database_;
    const CountryTable& countries_;
    WatchList watch_;
    // What the decoder builds the filter window's text for: the window
    // shown and the address it follows.
    FrameFilterOptions filterOptions_;
    FilterFollow filter_;
    MainFrame* frame_ = nullptr;
    WatchListWindow* watchWindow_ = nullptr;
    FilterWindow* filterWindow_ = nullptr;
    ToolWindow* watchTool_ = nullptr;
    ToolWindow* filterTool_ = nullptr;
    QAction* filterItem_ = nullptr;
    QAction* watchItem_ = nullptr;
    QToolButton* watchButton_ = nullptr;
};

}  // namespace korvantis::aircraftdata::ui
