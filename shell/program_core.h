#pragma once
// The core objects several features share, each owned once here and handed
// by reference to those that need it.  Each is built with its partners in
// the member initialisers, in the order declared here.
#include <QString>
#include <memory>

#include "aircraftdata/aircraft_database.h"
#include "aircraftdata/country_table.h"
#include "display/map_style.h"
#include "display/projection.h"
#include "display/view_state.h"
#include "intake/aircraft_table.h"
#include "intake/decoder.h"
#include "intake/intake.h"
#include "intake/main_loop.h"
#include "intake/main_timer.h"
#include "intake/text_helpers.h"
#include "intake/airport_grid.h"
#include "intake/receiver.h"
#include "links/downloader.h"
#include "links/endpoints.h"
#include "links/raw_client.h"
#include "intake/run_log_files.h"
#include "platform/command_line.h"
#include "platform/info_sink.h"
#include "shell/layer.h"

namespace korvantis::shell {

struct ProgramCore {
    // windowTimer: the window's timer, which the main timer switches; info:
    // the info list, where the cores write their lines.
    ProgramCore(int capacity, TimerSwitch& windowTimer, InfoSink& info);
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    // The date format of file headers; the first time tag switches it.
    HeaderDateFormat headerDates;
    // The answers to "which aircraft is this address" and "which country":
    // loaded by the aircraft data feature, asked by the table, the decoding
    // and the windows.
    AircraftDatabase database;
    CountryTable countries;
    // How coordinates and angles are written: set by the Config menu, read
    // by the tables, the map's texts, the watch and filter windows, the GPS
    // window and the decoded-data server.
    TextOptions textOptions;
    std::unique_ptr<AircraftTable> planes;
    // What the two lists show: read by the intake, the decoder and the run
    // logs, switched by the window (the decoded-data list hidden at start).
    ListingState listing{.DecodedListVisible = false};
    // The run logs and the decoded-data list's collector; the error log's
    // one writer.
    RunLogFiles logs;
    // The RAW-data client: the intake's network input.
    RawClient rawClient;
    // What the decoder port's box is: written by the decoder feature's link,
    // read by the intake and the main loop.
    AttachedBox box;
    // Receive buffers and the frame ring.
    Intake intake;
    // The map's layer switches and options: set by the View and Config
    // menus, drawn by the map; the decoder reads "Ground RADAR".
    MapLayers layers;
    // The map's view: centre, zoom, selection and the paint counters the
    // main loop and the decoder share with it.
    ViewState view;
    // All-call replies by interrogator code: counted by the decoder, ranked
    // by the interrogator menu.
    InterrogatorCounts interrogators;
    // New track points are projected onto the map as they come.
    ViewTrackProjection trackProjection{view};
    // The receiver's place, the reference of position decoding.
    ReceiverLocation receiver;
    AirportGrid airportGrid;
    Decoder decoder;
    // The owners of the main loop's duties; the core registers its own, the
    // features theirs as the window adds them.
    MainLoopServices services;
    MainLoop loop;
    // Runs while a source delivers; the window's timer follows it.
    MainTimer timer;
    // The command line as given; read once at start.
    CommandLineFlags switches;
    // The folder of the HTML output.
    QString htmlPath;
    // The outside addresses (settings) and the one download at a time.
    Endpoints endpoints;
    Downloader downloader{logs};

private:
    // The main loop's work on the core objects themselves.
    class IntakeWork : public IntakeService {
    public:
        explicit IntakeWork(ProgramCore& c) : c_(c) {}
        bool ReadNetworkInput() override { return c_.intake.ReadNetworkInput(); }
        bool SplitWaiting() override { return c_.intake.SplitWaiting(); }
        void Decode() override { c_.decoder.Decode(); }
        void FlushLogs() override { c_.logs.FlushAll(); }

    private:
        ProgramCore& c_;
    };
    IntakeWork intakeWork_{*this};
    // The loop's part in the counters, done by their owners.
    class CounterWork : public CounterService {
    public:
        explicit CounterWork(ProgramCore& c) : c_(c) {}
        void FadeStatusMarks() override
        {
            c_.intake.FadeTimeTagMark();
            c_.decoder.FadeHeartBeatMark();
            c_.view.Paint.FadeHighlight();
        }
        void StartRatePeriod() override { c_.intake.StartRatePeriod(); }
        void AddPaintTicks(int ticks) override { c_.view.Paint.PaintTicks += ticks; }
        void ClearPaintTicks() override { c_.view.Paint.PaintTicks = 0; }

    private:
        ProgramCore& c_;
    };
    CounterWork counterWork_{*this};
    // Registers the core's own duty of the main loop, in its place among
    // the members.
    struct Registration {
        Registration(MainLoopServices& services, IntakeService& work, CounterService& counters)
        {
            services.Intake.Register(work);
            services.Counters.Register(counters);
        }
    };
    Registration registration_{services, intakeWork_, counterWork_};
};

}  // namespace korvantis::shell
