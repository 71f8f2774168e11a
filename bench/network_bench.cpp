// Cost per frame of serving the decoded-data line and the RAW line to 1, 10
// and 100 loopback clients while frames arrive as fast as they can.  Each
// frame builds one MSG line and one RAW line and writes them to every
// client; the clients are drained by a reader thread.  Baseline: the same
// bytes, built beforehand, written straight to the same number of sockets.
#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_ratio.h"
#include "intake/aircraft_table.h"
#include "links/decoded_server.h"
#include "links/raw_server.h"
#include "bench/no_lookups.h"

using namespace korvantis::intake;
using namespace korvantis::links;

namespace {

// The info list's lines are not looked at here.
struct NetworkBenchInfo : InfoSink {
    void AddInfoLine(const QString&) override {}
};

// Built on first call; argc and argv are static because QCoreApplication keeps referring to them
// for its whole life.
QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "network_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs queued Qt events; accepted connections and buffered QTcpSocket writes are handled only when
// this runs.
void Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Loopback clients read and thrown away on their own thread.
class Drain {
public:
    // Connects on its own thread, so the server can accept meanwhile.
    Drain(quint16 port, int n) : port_(port), n_(n)
    {
        // Started in the body, after every member including stop_ (declared after thread_) is
        // initialised, since Run reads them.
        thread_ = std::thread([this] { Run(); });
    }
    ~Drain()
    {
        // Run sees stop_ within one 20 ms poll; the sockets are closed only after join, once Run
        // no longer polls them.
        stop_ = true;
        thread_.join();
        for (int fd : fds_)
            ::close(fd);
    }
private:
    void Run()
    {
        // Blocking connects one after another; a failed one is closed and not kept, so fewer than
        // n may connect, which the callers' count check catches.
        for (int i = 0; i < n_ && !stop_; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port_);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0)
                fds_.push_back(fd);
            else
                ::close(fd);
        }
        // fds_ is not changed after this point, so the destructor can read it after join.
        std::vector<pollfd> p;
        for (int fd : fds_)
            p.push_back({fd, POLLIN, 0});
        char buf[65536];
        while (!stop_) {
            // The 20 ms timeout bounds how long a stop waits; each ready socket is read up to 64
            // KiB and the bytes discarded.
            if (::poll(p.data(), p.size(), 20) <= 0)
                continue;
            for (pollfd& x : p)
                if (x.revents & POLLIN)
                    (void)::read(x.fd, buf, sizeof buf);
        }
    }
    quint16 port_;
    int n_;
    std::vector<int> fds_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

template <typename Pred>
void WaitUntil(Pred pred)
{
    // Up to 50000 tries with a 200 µs sleep each, at least about 10 s; on timeout it just returns,
    // so callers check the condition again.
    for (int i = 0; i < 50000 && !pred(); ++i) {
        Pump();
        QThread::usleep(200);
    }
}

void Servers(benchmark::State& state)
{
    App();
    const int clients = static_cast<int>(state.range(0));
    AircraftTable planes(256, benchsupport::UnknownAirframes(), benchsupport::UnknownCountries());
    AircraftRecord& a = planes[5];
    a.InUse = 1;
    a.Icao24 = 0x3C6586;
    a.Altitude = 37000;
    a.Lat = 51.1234;
    a.Lon = 6.5432;
    a.Speed = 451.5;
    a.Heading = 1.2;
    const TextOptions texts;
    NetworkBenchInfo info;
    DecodedServer decoded(planes, texts, info);
    RawServer raw(info);
    // ListeningPort is read back after Open, so the drains connect to whichever port was opened.
    decoded.Port = 0;
    raw.Port = 0;
    decoded.Open();
    raw.Open();
    Drain d1(decoded.ListeningPort(), clients), d2(raw.ListeningPort(), clients);
    // Both servers must have every client before timing starts; otherwise the run is skipped.
    WaitUntil([&] { return decoded.ClientCount() == clients && raw.ClientCount() == clients; });
    if (decoded.ClientCount() != clients || raw.ClientCount() != clients) {
        state.SkipWithError("clients did not connect");
        return;
    }
    char rawLine[40];
    const char hex[] = "0123456789ABCDEF";
    uint8_t frame[14] = {0x8D, 0x3C, 0x65, 0x86, 0x58, 0x1F, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0};
    int n = 0;
    for (auto _ : state) {
        // What the decoding does per frame: the RAW line, then the MSG line.
        frame[13] = static_cast<uint8_t>(n);
        // Only the last frame byte changes, taking n's low byte, so lines differ frame to frame;
        // the text is 1 + 28 + 3 = 32 bytes of the 40-byte buffer.
        int k = 0;
        rawLine[k++] = '*';
        for (int b = 0; b < 14; ++b) {
            rawLine[k++] = hex[frame[b] >> 4];
            rawLine[k++] = hex[frame[b] & 15];
        }
        rawLine[k++] = ';';
        rawLine[k++] = 10;
        rawLine[k++] = 13;
        // fromRawData wraps rawLine without copying it.
        raw.RawServerSendToAll(QByteArray::fromRawData(rawLine, k));
        decoded.ServerSendMsg(5, 3);
        // Every 64 frames the events run so the sockets' buffered data is sent during the loop.
        if (++n % 64 == 0)
            Pump();
    }
    Pump();
    state.counters["clients"] = decoded.ClientCount();
    // One item per frame, with the RAW and MSG line sent to every client.
    state.SetItemsProcessed(state.iterations());
}

void Baseline(benchmark::State& state)
{
    App();
    const int clients = static_cast<int>(state.range(0));
    QTcpServer server;
    // Port 0 lets the system choose a free port, read back by serverPort.
    server.listen(QHostAddress::Any, 0);
    std::vector<std::unique_ptr<QTcpSocket>> sockets;
    // One drain with twice the clients: the first half of the sockets get the RAW line, the rest
    // the MSG line, matching the two servers.
    Drain d(server.serverPort(), 2 * clients);
    WaitUntil([&] {
        // Connections are collected inside the wait, and each socket is owned by the vector.
        while (server.hasPendingConnections())
            sockets.emplace_back(server.nextPendingConnection());
        return static_cast<int>(sockets.size()) == 2 * clients;
    });
    if (static_cast<int>(sockets.size()) != 2 * clients) {
        state.SkipWithError("clients did not connect");
        return;
    }
    const QByteArray msg("MSG,3,0,5,3C6586,5,2024/05/01,12:00:01.250,2024/05/01,12:00:01.250,,37000,,,51.1234,6.5432,,,0,0,0,0\r\n");
    const QByteArray rawLine("*8D3C6586581F123456789ABCDEF0;\n\r\r\n");
    int n = 0;
    for (auto _ : state) {
        for (int i = 0; i < clients; ++i)
            sockets[i]->write(rawLine);
        for (int i = clients; i < 2 * clients; ++i)
            sockets[i]->write(msg);
        if (++n % 64 == 0)
            Pump();
    }
    Pump();
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

// Real time, because the work continues in the reader thread and the kernel; the run names get a
// /real_time suffix that Setup uses.
BENCHMARK(Servers)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();
BENCHMARK(Baseline)->Arg(1)->Arg(10)->Arg(100)->UseRealTime();

static void Setup(RatioReporter& r)
{
    for (const char* n : {"1", "10", "100"})
        r.AddPair(std::string("Servers/") + n + "/real_time", std::string("Baseline/") + n + "/real_time",
                  std::string("servers vs plain writes, clients=") + n);
}

KV_BENCH_MAIN(Setup)
