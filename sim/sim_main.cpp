// korvantis-sim: runs one simulated decoder box on a new pseudo-terminal (or
// the RAW-data peer on a TCP port) until Ctrl-C.  "korvantis-sim KIND --help"
// tells a kind's options with their units.
//
//   korvantis-sim orvex|gns5890|rxcontrol|beast [--fw N] [--lat D --lon D]
//                 [--aircraft N] [--seed N] [--baud N] [--copy-to P]
//   korvantis-sim rawpeer [--port 7777] [--binary] [--lat D --lon D] [--aircraft N]
//   korvantis-sim gps [--lat D --lon D] [--baud 4800] [--talker GN] [--nochecksum]
//                 [--noise] [--invalid] [--coldstart S] [--signalids] [--stop S]
//   korvantis-sim feed --listen P|--connect P [--rate F] [--frames N] [--binary] [--read P]... [--read-buffer B]
//                 [--watch PID] [--aircraft N] [--seed N] [--lat D --lon D] [--settle S] [--step S]
//   korvantis-sim http --root DIR [--port 8480] [--404 PATH] [--truncate PATH] [--stall PATH]
//                 [--silent PATH] [--hostile PATH] [--terrain]
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "sim/decoder_sim.h"
#include "sim/gps_sim.h"
#include "sim/http_server.h"
#include "sim/terrain_tiles.h"
#include "sim/zip_builder.h"
#include "sim/paced_feed.h"
#include "sim/pty.h"
#include "sim/raw_peer.h"

namespace sim = korvantis::sim;

namespace {

// Set only by OnSignal, and volatile sig_atomic_t is the type a handler may write. The timers in
// RunUntilStopped and RunBox poll it from the event loop, which is where the quit happens.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

// Runs the event loop until SIGINT or SIGTERM has come.
void RunUntilStopped(QCoreApplication& app)
{
    QTimer stopper;
    // The handler cannot call into Qt, so this 100 ms timer checks the flag and quits from inside
    // the loop. A Ctrl-C therefore takes up to 100 ms to end exec.
    QObject::connect(&stopper, &QTimer::timeout, [&app] {
        if (g_stop)
            app.quit();
    });
    stopper.start(100);
    app.exec();
}

// What each kind is and its options, with their units and defaults, for
// "korvantis-sim KIND --help".
struct KindHelp {
    const char* kinds;   // the kinds this text is for, blank-separated
    const char* text;
};

// HelpIsFor matches each entry's kinds list word by word. One entry covers the four decoder boxes,
// so their shared text prints once whichever of them is asked for.
const KindHelp kHelp[] = {
    {"orvex gns5890 rxcontrol beast",
     "korvantis-sim orvex|gns5890|rxcontrol|beast [options]\n"
     "  A simulated decoder box on a new pseudo-terminal: it answers the program's\n"
     "  commands and streams the frames of simulated aircraft.  It prints the\n"
     "  terminal to choose as the program's decoder port; Ctrl-C ends it.\n"
     "  --aircraft N    number of simulated aircraft (default 6)\n"
     "  --lat D         latitude of the traffic's centre, degrees north (default 52)\n"
     "  --lon D         longitude of the traffic's centre, degrees east (default 13)\n"
     "  --seed N        seed of the traffic (default 1)\n"
     "  --baud N        line rate, bit/s (default 115200)\n"
     "  --fw N          firmware version the orvex and gns5890 boxes report (default 12)\n"
     "  --copy-to P     also send each streamed frame as a text line (*hex;) to\n"
     "                  TCP port P on 127.0.0.1, e.g. another decoder's raw input\n"},
    {"rawpeer",
     "korvantis-sim rawpeer [options]\n"
     "  A RAW-data peer on 127.0.0.1: serves the frames of simulated aircraft to\n"
     "  every client that connects, at the rate the aircraft send them.  Point the\n"
     "  program's RAW-data client at it; Ctrl-C ends it.\n"
     "  --port P        TCP port to listen on (default 7777)\n"
     "  --binary        binary frame records (the client's \"binary\" format)\n"
     "                  instead of text lines \"*hex;\" (its \"normal\" format)\n"
     "  --aircraft N    number of simulated aircraft (default 6)\n"
     "  --lat D         latitude of the traffic's centre, degrees north (default 52)\n"
     "  --lon D         longitude of the traffic's centre, degrees east (default 13)\n"
     "  --seed N        seed of the traffic (default 1)\n"},
    {"gps",
     "korvantis-sim gps [options]\n"
     "  A GPS receiver on a new pseudo-terminal: NMEA sentences (RMC, GGA, GLL,\n"
     "  GSA, GSV) of a receiver moving at 60 kn towards north-east.  It prints the\n"
     "  terminal to choose as the program's GPS port; Ctrl-C ends it.\n"
     "  --lat D         start latitude, degrees north (default 52)\n"
     "  --lon D         start longitude, degrees east (default 13)\n"
     "  --baud N        line rate, bit/s (default 4800)\n"
     "  --talker XX     talker of the sentences, two letters (default GP; GN for a\n"
     "                  multi-system receiver)\n"
     "  --signalids     GSV sets of NMEA 4.10 and later, with a second (L2) signal\n"
     "  --nochecksum    sentences without their checksum\n"
     "  --noise         random bytes between the sentences\n"
     "  --invalid       a receiver without a fix (status V)\n"
     "  --coldstart S   S seconds without a fix at 0/0 before the first (default 0)\n"
     "  --stop S        fall silent after S seconds (default never)\n"
     "  --seed N        seed of the noise (default 1)\n"},
    {"feed",
     "korvantis-sim feed --listen P|--connect P [options]\n"
     "  A paced feed of frames for measuring a receiver program from outside; at\n"
     "  the end it prints one \"feed-result\" line of key=value pairs.\n"
     "  --listen P      listen on 127.0.0.1 port P (0: any free port) for the\n"
     "                  program to connect to\n"
     "  --connect P     connect to 127.0.0.1 port P instead\n"
     "  --rate F        frames a second (default 80000; 0: as fast as TCP takes them)\n"
     "  --frames N      frames in all (default 800000)\n"
     "  --binary        binary frame records instead of text lines\n"
     "  --read P        also read what a server on 127.0.0.1 port P sends (lines and\n"
     "                  bytes counted); may be given more than once\n"
     "  --read-buffer B receive buffer of those readers, bytes (default: the system's)\n"
     "  --watch PID     CPU seconds of process PID over the feed\n"
     "  --settle S      after the last frame, wait at most S seconds for the\n"
     "                  readers to fall quiet (default 10)\n"
     "  --aircraft N    number of simulated aircraft (default 200)\n"
     "  --lat D         latitude of the traffic's centre, degrees north (default 52)\n"
     "  --lon D         longitude of the traffic's centre, degrees east (default 13)\n"
     "  --seed N        seed of the traffic (default 1)\n"
     "  --step S        move the aircraft in steps of S seconds of their own\n"
     "                  (default 0: along with every frame), for thousands of them\n"},
    {"http",
     "korvantis-sim http --root DIR [options]\n"
     "  A download server on 127.0.0.1 serving the files below DIR (laid out as\n"
     "  the server is: img/maps/, img/files/, img/srtm/); set DownloadServerUrl to\n"
     "  the address it prints.  Ctrl-C ends it.\n"
     "  --root DIR      the folder served\n"
     "  --port P        TCP port (default 8480)\n"
     "  --terrain       made-up terrain tiles and land-mass table below /img/srtm/\n"
     "  --404 PATH      answer 404 for PATH\n"
     "  --truncate PATH announce the whole length of PATH, send 100 bytes, close\n"
     "  --stall PATH    announce the whole length of PATH, send 100 bytes, then nothing\n"
     "  --silent PATH   read the request for PATH and never answer\n"
     "  --hostile PATH  serve a ZIP archive whose members leave their folder\n"},
};

bool HelpIsFor(const KindHelp& h, const std::string& kind)
{
    // Padding both strings with blanks makes the match whole-word: "gps" is found in " gps ", but
    // "orv" is not found in the boxes' list. An empty kind never matches.
    const std::string kinds = std::string(" ") + h.kinds + " ";
    return !kind.empty() && kinds.find(" " + kind + " ") != std::string::npos;
}

// Every kind's help, or the one kind's.
void Help(std::FILE* to, const std::string& kind)
{
    bool any = false;
    for (const KindHelp& h : kHelp) {
        if (!kind.empty() && !HelpIsFor(h, kind))
            continue;
        // A blank line separates each entry from the one before. With an empty kind, every entry
        // prints.
        std::fprintf(to, "%s%s", any ? "\n" : "", h.text);
        any = true;
    }
    // A kind that no entry names falls back to every kind's help. That inner call has an empty
    // kind, so it prints all entries and does not recurse again.
    if (!any)
        Help(to, std::string());
}

void Usage() { Help(stderr, std::string()); }

bool AsksForHelp(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 || (i == 1 && std::strcmp(argv[i], "help") == 0))
            return true;
    return false;
}

struct Args {
    std::string kind;
    int fw = 12;
    double lat = 52.0, lon = 13.0;
    int aircraft = 6;
    unsigned seed = 1;
    int baud = 115200;
    int port = 7777;
    int copyTo = 0;   // > 0: the streamed frames also go to 127.0.0.1 on this port
    bool binary = false;
    // Tells RunGps whether --baud was given, since gps defaults to 4800 while the boxes take the
    // 115200 above.
    bool baudGiven = false;
    std::string talker = "GP";
    bool noChecksum = false, noise = false, invalid = false, signalIds = false;
    // A stop of -1 means never fall silent, and a coldStart of 0 means a fix from the start,
    // matching the gps help's defaults. Both go unchanged into GpsOptions.
    double stop = -1, coldStart = 0;
};

bool Parse(int argc, char** argv, Args& a)
{
    if (argc < 2)
        return false;
    a.kind = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        // Consumes the next argument and succeeds only when strtod used all of it: "--lat 52.5"
        // gives 52.5, but "--lat 52x" fails because end points at 'x'. Integer options truncate,
        // so "--fw 12.9" sets 12. A failed value falls through to the unknown-option error below.
        auto value = [&](double& out) {
            if (i + 1 >= argc)
                return false;
            char* end = nullptr;
            out = std::strtod(argv[++i], &end);
            return end && *end == 0;
        };
        double v = 0;
        // Every kind accepts every option, and the last of a repeated option wins. A kind ignores
        // what it does not use, such as --talker for a box or --fw for gps.
        if (opt == "--binary") {
            a.binary = true;
        } else if (opt == "--nochecksum") {
            a.noChecksum = true;
        } else if (opt == "--noise") {
            a.noise = true;
        } else if (opt == "--invalid") {
            a.invalid = true;
        } else if (opt == "--signalids") {
            a.signalIds = true;
        } else if (opt == "--coldstart" && value(v)) {
            a.coldStart = v;
        } else if (opt == "--talker" && i + 1 < argc) {
            a.talker = argv[++i];
            // A talker must be exactly two characters. Any other length ends parsing with the
            // usage text, but without the unknown-option message.
            if (a.talker.size() != 2)
                return false;
        } else if (opt == "--stop" && value(v)) {
            a.stop = v;
        } else if (opt == "--fw" && value(v)) {
            a.fw = static_cast<int>(v);
        } else if (opt == "--lat" && value(v)) {
            a.lat = v;
        } else if (opt == "--lon" && value(v)) {
            a.lon = v;
        } else if (opt == "--aircraft" && value(v)) {
            a.aircraft = static_cast<int>(v);
        } else if (opt == "--seed" && value(v)) {
            a.seed = static_cast<unsigned>(v);
        } else if (opt == "--baud" && value(v)) {
            a.baud = static_cast<int>(v);
            a.baudGiven = true;
        } else if (opt == "--port" && value(v)) {
            a.port = static_cast<int>(v);
        } else if (opt == "--copy-to" && value(v)) {
            a.copyTo = static_cast<int>(v);
        } else {
            std::fprintf(stderr, "korvantis-sim: unknown or incomplete option %s\n", opt.c_str());
            return false;
        }
    }
    // http and feed never reach here, because main sends them to their own parsers first. Any
    // other kind fails and shows the usage, even with valid options.
    return a.kind == "orvex" || a.kind == "gns5890" || a.kind == "rxcontrol" || a.kind == "beast" ||
           a.kind == "rawpeer" || a.kind == "gps";
}

QByteArray HexBytes(const QByteArray& b)
{
    QByteArray out;
    for (char c : b) {
        // Each byte becomes two upper-case hex digits and a blank: bytes 0x0A 0xFF give "0A FF ",
        // and trimmed() drops the final blank. An empty array gives an empty result.
        out += QByteArray::number(static_cast<uint8_t>(c), 16).rightJustified(2, '0').toUpper();
        out += ' ';
    }
    return out.trimmed();
}

// The download server on loopback: files below --root, and the failures
// asked for on single paths.
int RunHttp(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    sim::HttpServer server;
    int port = 8480;
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        // --terrain is the only option without a value. It is handled first so the value check
        // below does not reject it when it is the last argument.
        if (opt == "--terrain") {
            // Made-up terrain tiles and land-mass table under /img/srtm/.
            sim::ServeTerrain(server);
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "korvantis-sim: option %s needs a value\n", opt.c_str());
            return 2;
        }
        // Every other option takes the next argument as its value. All of them only configure the
        // server, so their order does not matter as long as it comes before Listen.
        const QString v = QString::fromLocal8Bit(argv[++i]);
        if (opt == "--root") {
            server.SetRoot(v);
        } else if (opt == "--port") {
            // QString::toInt gives 0 for text that is not a number, so a bad --port reads as port
            // 0.
            port = v.toInt();
        } else if (opt == "--404") {
            server.NotFound(v);
        } else if (opt == "--truncate") {
            server.Truncate(v, 100);
        } else if (opt == "--stall") {
            server.Stall(v, 100);
        } else if (opt == "--silent") {
            server.Silent(v);
        } else if (opt == "--hostile") {
            server.SetBody(v, sim::ZipBytes(sim::HostileMembers()));
        } else {
            std::fprintf(stderr, "korvantis-sim: unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    // The cast to quint16 wraps ports above 65535 instead of rejecting them.
    if (!server.Listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "korvantis-sim: cannot listen on port %d\n", port);
        return 1;
    }
    // Each request path is printed and flushed at once, so a watching script sees it as it
    // arrives.
    QObject::connect(&server, &sim::HttpServer::requested, [](const QString& path) {
        std::printf("GET %s\n", path.toLocal8Bit().constData());
        std::fflush(stdout);
    });
    std::printf("korvantis-sim: HTTP server at %s (loopback only)\n", server.BaseUrl().toLatin1().constData());
    std::printf("set DownloadServerUrl (and the other endpoint keys) in initfile.txt to it. Ctrl-C ends.\n");
    std::fflush(stdout);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    RunUntilStopped(app);
    return 0;
}

// The paced feed for measuring a receiver program from outside; prints one
// "feed-result" line of key=value pairs at the end.
int RunFeed(int argc, char** argv)
{
    sim::PacedFeedOptions o;
    o.Traffic.Aircraft = 200;
    for (int i = 2; i < argc; ++i) {
        const std::string opt = argv[i];
        if (opt == "--binary") {
            o.Binary = true;
            continue;
        }
        char* end = nullptr;
        // Every option except --binary takes a number. strtod must use the whole next argument, or
        // the option is reported as needing a number before its name is checked. An unknown option
        // with a numeric value reaches the else below instead.
        const double v = i + 1 < argc ? std::strtod(argv[i + 1], &end) : 0;
        if (i + 1 >= argc || !end || *end != 0) {
            std::fprintf(stderr, "korvantis-sim: option %s needs a number\n", opt.c_str());
            return 2;
        }
        ++i;
        if (opt == "--listen") o.ListenPort = static_cast<int>(v);
        else if (opt == "--connect") o.ConnectPort = static_cast<int>(v);
        else if (opt == "--rate") o.Rate = v;
        else if (opt == "--frames") o.Frames = static_cast<long>(v);
        else if (opt == "--read") o.ReadPorts.push_back(static_cast<int>(v));
        else if (opt == "--read-buffer") o.ReadBuffer = static_cast<int>(v);
        else if (opt == "--watch") o.WatchPid = static_cast<int>(v);
        else if (opt == "--aircraft") o.Traffic.Aircraft = static_cast<int>(v);
        else if (opt == "--seed") o.Traffic.Seed = static_cast<uint32_t>(v);
        else if (opt == "--lat") o.Traffic.CentreLat = v;
        else if (opt == "--lon") o.Traffic.CentreLon = v;
        else if (opt == "--settle") o.SettleSeconds = v;
        else if (opt == "--step") o.Traffic.StepSeconds = v;
        else {
            std::fprintf(stderr, "korvantis-sim: unknown option %s\n", opt.c_str());
            return 2;
        }
    }
    // At least one direction must be set: a --connect port above 0, or a --listen port of 0 or
    // more. The help's 0 asks for any free port.
    if (o.ConnectPort <= 0 && o.ListenPort < 0) {
        std::fprintf(stderr, "korvantis-sim: feed needs --listen or --connect\n");
        return 2;
    }
    // RunPacedFeed calls these back to announce the listening port and the start of sending. Each
    // flushes, so a waiting script can connect or start timing at once.
    o.OnListening = [](int port) {
        std::printf("korvantis-sim: feed listening on 127.0.0.1 port %d\n", port);
        std::fflush(stdout);
    };
    o.OnStart = [] {
        std::printf("korvantis-sim: feed connected, sending\n");
        std::fflush(stdout);
    };
    const sim::PacedFeedResult r = sim::RunPacedFeed(o);
    if (!r.Ok) {
        std::fprintf(stderr, "korvantis-sim: feed: %s\n", r.Error.c_str());
        return 1;
    }
    // The first reading client's figures as lines=, bytes=, reader_closed=;
    // a second one's as lines2=, ... .
    std::string readers;
    for (size_t i = 0; i < r.Readers.size(); ++i) {
        const std::string n = i == 0 ? std::string() : std::to_string(i + 1);
        // 160 bytes hold one reader's three pairs, and snprintf truncates rather than writes past
        // the buffer if they ran longer.
        char text[160];
        std::snprintf(text, sizeof text, " lines%s=%ld bytes%s=%lld reader_closed%s=%.3f", n.c_str(),
                      r.Readers[i].Lines, n.c_str(), r.Readers[i].Bytes, n.c_str(), r.Readers[i].ClosedAt);
        readers += text;
    }
    // Prints one line of key=value pairs with the readers' pairs appended. It is flushed before
    // returning, so a caller reading stdout sees it complete.
    std::printf("feed-result frames=%ld bytes_sent=%lld feed_seconds=%.3f seconds=%.3f cpu=%.3f%s\n", r.FramesSent,
                r.BytesSent, r.FeedSeconds, r.Seconds, r.CpuSeconds, readers.c_str());
    std::fflush(stdout);
    return 0;
}

// Only the four fields the command line offers are set. Every other traffic field keeps the
// TrafficOptions default.
sim::TrafficOptions TrafficOf(const Args& args)
{
    sim::TrafficOptions traffic;
    traffic.CentreLat = args.lat;
    traffic.CentreLon = args.lon;
    traffic.Aircraft = args.aircraft;
    traffic.Seed = args.seed;
    return traffic;
}

// The RAW-data peer on loopback until Ctrl-C.
int RunRawPeer(QCoreApplication& app, const Args& args, const sim::TrafficOptions& traffic)
{
    sim::TrafficGenerator generator(traffic);
    // Frames at the rate the aircraft send them, so the traffic moves in
    // about real time.
    double perAircraft = 0;
    // Sums 1/Interval over every traffic kind, giving the frames one aircraft sends a second. For
    // example, intervals of 0.5 s and 1 s would give 2 + 1 = 3 frames a second.
    for (int k = 0; k < sim::kTrafficKinds; ++k)
        perAircraft += 1.0 / sim::TrafficGenerator::Interval(static_cast<sim::TrafficKind>(k));
    // The generator is declared before the peer, so it outlives the source lambda that holds it by
    // reference.
    sim::RawPeer peer;
    peer.SetFormat(args.binary ? sim::RawPeer::Format::Binary : sim::RawPeer::Format::Text);
    peer.SetSource(sim::TrafficSource(generator));
    // The rate scales with the aircraft count, taken as at least 1, so --aircraft 0 still gets one
    // aircraft's rate.
    peer.SetRate(perAircraft * std::max(1, args.aircraft));
    // The rate is set before listening, so the clock is already running. Frames due before the
    // first client connects still count in FramesSent, but SendBytes writes them to no one.
    if (!peer.Listen(static_cast<quint16>(args.port))) {
        std::fprintf(stderr, "korvantis-sim: cannot listen on port %d\n", args.port);
        return 1;
    }
    QObject::connect(&peer, &sim::RawPeer::clientConnected, [&] {
        std::printf("client connected (%d now)\n", peer.ClientCount());
        std::fflush(stdout);
    });
    std::printf("korvantis-sim: RAW-data peer, %s frames of %d aircraft around %.4f %.4f\n",
                args.binary ? "binary" : "text", args.aircraft, args.lat, args.lon);
    std::printf("connect the program's RAW-data client to 127.0.0.1 port %d\n", peer.Port());
    std::printf("Ctrl-C ends.\n");
    std::fflush(stdout);
    RunUntilStopped(app);
    std::printf("korvantis-sim: %lld frames sent\n", static_cast<long long>(peer.FramesSent()));
    return 0;
}

// The GPS receiver on a new pseudo-terminal until Ctrl-C.
int RunGps(QCoreApplication& app, const Args& args)
{
    sim::GpsOptions o;
    o.Lat = args.lat;
    o.Lon = args.lon;
    o.Talker = QByteArray::fromStdString(args.talker);
    o.Checksums = !args.noChecksum;
    o.Noise = args.noise;
    o.Valid = !args.invalid;
    o.ColdStart = args.coldStart;
    o.SignalIds = args.signalIds;
    o.StopAfter = args.stop;
    o.Seed = args.seed;
    sim::GpsBox gps(o);
    sim::PtyHarness pty;
    // The GPS kind defaults to 4800 bit/s unless --baud was given; the boxes use Args' 115200.
    pty.SetBaudRate(args.baudGiven ? args.baud : 4800);
    // Start opens the pseudo-terminal pair itself. A false return means no pair could be made, and
    // ErrorString tells why.
    if (!pty.Start(&gps)) {
        std::fprintf(stderr, "korvantis-sim: no pseudo-terminal: %s\n", qPrintable(pty.ErrorString()));
        return 1;
    }
    std::printf("korvantis-sim: GPS receiver from %.4f %.4f, talker %s, %d bit/s\n", args.lat, args.lon,
                args.talker.c_str(), pty.BaudRate());
    std::printf("connect the program's GPS port to %s\n", qPrintable(pty.SlavePath()));
    std::printf("Ctrl-C ends.\n");
    std::fflush(stdout);
    RunUntilStopped(app);
    // Close joins the worker before gps goes out of scope, because until then the harness calls
    // into the box from its thread.
    pty.Close();
    std::printf("korvantis-sim: %d seconds of sentences sent\n", gps.SecondsSent());
    return 0;
}

// The decoder box of the kind asked for, and the same box by its own type
// for telling what the program sends it (one of them set).
struct KindOfBox {
    // Owns the box. MakeBox sets exactly one of the typed pointers below to point into it, and
    // SentReport reads that kind's log through it.
    std::unique_ptr<sim::SimBox> box;
    sim::OrvexBox* orvex = nullptr;
    sim::RxControlBox* rx = nullptr;
    sim::BeastBox* beast = nullptr;
};

KindOfBox MakeBox(const Args& args, const sim::TrafficOptions& traffic)
{
    KindOfBox k;
    if (args.kind == "orvex" || args.kind == "gns5890") {
        auto b = std::make_unique<sim::OrvexBox>(traffic);
        b->SetFirmware(args.fw);
        b->SetGns5890(args.kind == "gns5890");
        k.orvex = b.get();
        k.box = std::move(b);
    } else if (args.kind == "rxcontrol") {
        auto b = std::make_unique<sim::RxControlBox>(traffic);
        k.rx = b.get();
        k.box = std::move(b);
    } else {
        // Parse admits only orvex, gns5890, rxcontrol, beast, rawpeer and gps, and main sends
        // rawpeer and gps elsewhere. So this branch is beast.
        auto b = std::make_unique<sim::BeastBox>(traffic);
        k.beast = b.get();
        k.box = std::move(b);
    }
    return k;
}

// The same frames to another receiver's raw input (for measuring both on
// one traffic): a copy of each frame as it is streamed, once the connection
// is up; until then the copies are dropped.
class FrameCopy {
public:
    void Start(sim::SimBox& box, int port)
    {
        // Turns on the box's copying before the timer starts taking copies. The lambda holds the
        // box by reference, and RunBox declares copy after the box so the box outlives it.
        box.SetCopyFrames(true);
        QObject::connect(&socket_, &QTcpSocket::connected, [port] {
            std::printf("copying the frames to 127.0.0.1 port %d\n", port);
            std::fflush(stdout);
        });
        QObject::connect(&timer_, &QTimer::timeout, [this, &box, port] {
            // Copies are taken every 20 ms whatever the socket's state. While not connected they
            // are discarded rather than piling up in the box.
            const QByteArray frames = box.TakeCopiedFrames();
            if (socket_.state() == QAbstractSocket::ConnectedState) {
                if (!frames.isEmpty())
                    socket_.write(frames);
            } else if (socket_.state() == QAbstractSocket::UnconnectedState) {
                // An unconnected socket is told to connect again, so a receiver started later or
                // restarted is picked up. While a connection is still being made, the ticks only
                // discard.
                socket_.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
            }
        });
        timer_.start(20);
    }

private:
    QTcpSocket socket_;
    QTimer timer_;
};

// Prints what the program has sent the box since the last call.
class SentReport {
public:
    // Keeps a reference to the KindOfBox, which RunBox holds for longer than the report.
    explicit SentReport(const KindOfBox& k) : k_(k) {}
    void Print()
    {
        if (k_.orvex) {
            const auto cmds = k_.orvex->Commands();
            // Commands returns the whole log each time, and seenCommands_ skips what earlier calls
            // printed, so each command prints once. The mode byte shown is its value at printing
            // time, not the one that command set.
            for (; seenCommands_ < cmds.size(); ++seenCommands_)
                std::printf("command: %s (mode byte now $%02X)\n", HexBytes(cmds[seenCommands_]).constData(),
                            k_.orvex->ModeByte());
        } else if (k_.rx) {
            const QByteArray got = k_.rx->Received();
            // Each received byte prints on its own line, with the streaming state as it is at
            // print time.
            for (; seenBytes_ < got.size(); ++seenBytes_)
                std::printf("received: $%02X%s\n", static_cast<uint8_t>(got[seenBytes_]),
                            k_.rx->Streaming() ? " (streaming)" : "");
        } else if (k_.beast) {
            const QByteArray letters = k_.beast->Letters();
            for (; seenBytes_ < letters.size(); ++seenBytes_)
                std::printf("setting letter: %c\n", letters[seenBytes_]);
        }
        std::fflush(stdout);
    }

private:
    const KindOfBox& k_;
    size_t seenCommands_ = 0;
    // The rx and beast logs share this counter. Only one of them is set for a report, so one
    // counter serves both.
    qsizetype seenBytes_ = 0;
};

// A decoder box on a new pseudo-terminal until Ctrl-C, telling what the
// program sends it as it comes.
int RunBox(QCoreApplication& app, const Args& args, const sim::TrafficOptions& traffic)
{
    const KindOfBox k = MakeBox(args, traffic);
    sim::PtyHarness pty;
    pty.SetBaudRate(args.baud);
    if (!pty.Start(k.box.get())) {
        std::fprintf(stderr, "korvantis-sim: no pseudo-terminal: %s\n", qPrintable(pty.ErrorString()));
        return 1;
    }
    std::printf("korvantis-sim: %s box with %d aircraft around %.4f %.4f, %d bit/s\n", args.kind.c_str(),
                args.aircraft, args.lat, args.lon, args.baud);
    std::printf("connect the program's decoder port to %s\n", qPrintable(pty.SlavePath()));
    std::printf("Ctrl-C ends.\n");
    std::fflush(stdout);

    FrameCopy copy;
    if (args.copyTo > 0)
        copy.Start(*k.box, args.copyTo);

    SentReport report(k);
    QTimer timer;
    // RunBox runs its own loop instead of RunUntilStopped, so one 100 ms timer both checks for
    // Ctrl-C and prints what the program sent since the last tick.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (g_stop) {
            app.quit();
            return;
        }
        report.Print();
    });
    timer.start(100);
    app.exec();
    // Closing the harness joins its worker before k and its box are destroyed at return, so no
    // callback reaches a freed box.
    pty.Close();
    std::printf("korvantis-sim: %d frames sent, %lld bytes dropped unread\n", k.box->FramesSent(),
                static_cast<long long>(pty.Overruns()));
    return 0;
}

// The kind whose help is asked for ("korvantis-sim KIND --help",
// "korvantis-sim help KIND", "korvantis-sim --help KIND"); empty for all.
std::string HelpKind(int argc, char** argv)
{
    // "gps --help" gives gps from argv[1], and "help gps" and "--help gps" give gps from argv[2].
    // A bare "--help" or "help" gives an empty kind, which prints every kind.
    const bool kindFirst = argc >= 2 && argv[1][0] != '-' && std::strcmp(argv[1], "help") != 0;
    return kindFirst ? std::string(argv[1]) : argc >= 3 ? std::string(argv[2]) : std::string();
}

}  // namespace

int main(int argc, char** argv)
{
    // Help is checked before any kind runs, so an argument list that would fail to parse still
    // gets its help.
    if (AsksForHelp(argc, argv)) {
        Help(stdout, HelpKind(argc, argv));
        return 0;
    }
    // http and feed read their own options with their own loops, since Parse would reject those
    // options. http makes its own application, and main gives feed none.
    if (argc >= 2 && std::strcmp(argv[1], "http") == 0)
        return RunHttp(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "feed") == 0)
        return RunFeed(argc, argv);
    Args args;
    if (!Parse(argc, argv, args)) {
        Usage();
        return 2;
    }
    // The application exists before any harness, peer or timer is made. The handlers are installed
    // before the run functions, so a Ctrl-C during setup is already caught.
    QCoreApplication app(argc, argv);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    const sim::TrafficOptions traffic = TrafficOf(args);
    if (args.kind == "rawpeer")
        return RunRawPeer(app, args, traffic);
    if (args.kind == "gps")
        return RunGps(app, args);
    return RunBox(app, args, traffic);
}
