#pragma once
// The core objects several features share, each owned once here and handed
// by reference to those that need it.
#include <QString>
#include <memory>

#include "display/map_style.h"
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
#include "intake/run_log_files.h"
#include "platform/command_line.h"

struct ProgramCore {
    // info: the info list, where the cores write their lines.
    ProgramCore(int capacity, MainLoopDuties& duties, DecodeEvents& decodeEvents, AircraftEvents& aircraftEvents,
                InfoSink& info);

    // The date format of file headers; the first time tag switches it.
    HeaderDateFormat headerDates;
    // How coordinates and angles are written: set by the Config menu, read
    // by the tables, the map's texts, the watch and filter windows, the GPS
    // window and the decoded-data server.
    TextOptions textOptions;
    std::unique_ptr<AircraftTable> planes;
    // Receive buffers, the frame ring and what the lists show.
    Intake intake;
    // The map's layer switches and options: set by the View and Config
    // menus, drawn by the map; the decoder reads "Ground RADAR".
    MapLayers layers;
    Decoder decoder;
    // The run logs and the decoded-data list's collector; the error log's
    // one writer.
    RunLogFiles logs;
    MainLoop loop;
    // Runs while a source delivers; the window's timer follows it.
    MainTimer timer;
    ViewState view;
    // The receiver's place, the reference of position decoding.
    ReceiverLocation receiver;
    AirportGrid airportGrid;
    // The command line as given; read once at start.
    CommandLineFlags switches;
    // The folder of the HTML output.
    QString htmlPath;
    // The outside addresses (settings) and the one download at a time.
    Endpoints endpoints;
    Downloader downloader;
};
