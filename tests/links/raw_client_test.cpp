// The RAW-data client against the loopback RAW peer: text and binary feeds
// into the intake, connection events, reconnection by ReconnectTimer after a drop
// and after a failed first connection, stopping, and the default-peer rules.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "intake/main_loop.h"
#include "intake/main_timer.h"
#include "intake/run_logs.h"
#include "sim/raw_peer.h"
#include "tests/links/links_fixture.h"
#include "tests/loop_services.h"

using namespace korvantis::intake;
namespace sim = korvantis::sim;

using namespace links_test;

namespace {

// Each test gets a Station whose RAW client points at a listening loopback peer, with run-log
// lines recorded and the main timer's on/off switches collected in timerStates.
struct ClientFixture : ::testing::Test {
    Station st;
    NetworkLinks& links = *st.links;
    RawClient& client = links.ClientSocket;
    sim::RawPeer peer;
    testsupport::RecordingLogs log;
    QList<bool> timerStates;
    // The window's timer: its states in order.
    struct TimerStates : TimerSwitch {
        QList<bool>& states;
        explicit TimerStates(QList<bool>& s) : states(s) {}
        void SwitchTimer(bool on) override { states << on; }
    } windowTimer{timerStates};
    // Declared after windowTimer, so members are built in that order and windowTimer exists when
    // timer is given it.
    MainTimer timer{windowTimer};

    void SetUp() override
    {
        ASSERT_TRUE(peer.Listen());
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = peer.Port();
        client.ReconnectTimer.setInterval(50);   // quicker than the second it takes in use
        // Both point at fixture members and are set before any test starts the client.
        links.Logs = &log;
        links.Timer = &timer;
    }
    bool WaitMemo(const QString& line, int ms = 3000)
    {
        return WaitFor([&] { return st.info.lines.contains(line); }, ms);
    }
    // Connected needs both sides: the peer counts one client and the client's own socket reports
    // ConnectedState.
    bool Connected() { return WaitFor([&] { return peer.ClientCount() == 1 && client.ClientSocket.state() == QAbstractSocket::ConnectedState; }); }
    // Only failure lines start with the host; lines such as "Client: connected" do not, so an
    // empty result means no connection error was reported.
    QStringList ErrorLines() const
    {
        QStringList out;
        for (const QString& l : st.info.lines)
            if (l.startsWith(QStringLiteral("Client: 127.0.0.1")))
                out << l;
        return out;
    }
};

// Long is true when DfOf gives 16 or more; the 28-digit hex frames in these tests are 14 bytes and
// the 14-digit ones 7.
sim::PeerFrame P(const char* hex)
{
    const sim::Frame f = sim::FromHex(hex);
    return {f, sim::DfOf(f) >= 16};
}

}  // namespace

TEST_F(ClientFixture, StartConnectsLogsAndSwitchesTheControls)
{
    // The button image is 21 while stopped, 20 while on and, in later tests, 67 while
    // reconnecting.
    EXPECT_EQ(links.RawClientButtonState().Image, 21);
    EXPECT_EQ(links.RawClientButtonState().Hint, QStringLiteral("start RAW-data CLIENT"));
    links.RawClientStartStop();
    EXPECT_TRUE(links.RawClientActive());
    EXPECT_EQ(links.RawClientButtonState().Image, 20);
    EXPECT_EQ(links.RawClientButtonState().Hint, QStringLiteral("stop RAW-data CLIENT"));
    EXPECT_TRUE(links.RawClientButtonState().Checked);
    // Starting writes one log line with host and port.
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("RAW-data from 127.0.0.1   port: %1").arg(peer.Port())});
    ASSERT_TRUE(WaitMemo(QStringLiteral("Client: connected")));
    ASSERT_TRUE(Connected());

    // Stopping: the main timer runs on only with a decoder mode above 1.
    for (int mode : {1, 2}) {
        timer.SetDecoderStreaming(mode > 1);   // the decoder link streams from mode 2 on
        st.info.lines.clear();
        if (!links.RawClientActive()) {
            links.RawClientStartStop();
            ASSERT_TRUE(WaitMemo(QStringLiteral("Client: connected")));
        }
        links.RawClientStartStop();
        EXPECT_FALSE(links.RawClientActive());
        EXPECT_EQ(links.RawClientButtonState().Image, 21);
        EXPECT_FALSE(links.RawClientButtonState().Checked);
        EXPECT_EQ(st.info.lines.last(), QStringLiteral("Client: disconnect"));
        EXPECT_FALSE(client.ReconnectTimer.isActive());
        EXPECT_EQ(timerStates.last(), mode > 1);
    }
    // The first recorded switch is on, from the start above.
    EXPECT_EQ(timerStates.first(), true);
    EXPECT_TRUE(ErrorLines().isEmpty());
}

TEST_F(ClientFixture, TextFeedReachesTheFrameRing)
{
    const std::vector<sim::PeerFrame> frames = {P("8D4840D6202CC371C32CE0576098"), P("5D4840D6E2C2A1"),
                                               P("200006BA0C2A1F"), P("A0001838CA3800306000008E3C6C")};
    peer.SetFrames(frames);
    // The client is started only after the frames are set, so the first send uses them.
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    peer.SendFrames(9);
    QByteArray want;
    for (int i = 0; i < 9; ++i)
        want += sim::TextLine(frames[i % 4].Data, frames[i % 4].Long) + "\r\n";
    // The client reads its socket when the tick asks for the input.
    ASSERT_TRUE(WaitFor([&] {
        // Nothing reaches the waiting input until ResumeReading asks for it, as
        // BetweenTicksTheDataWaitsInTheSocket shows.
        client.ResumeReading();
        return st.client.Waiting().size() >= want.size();
    }));
    EXPECT_EQ(st.client.Waiting(), want);

    // 9 lines were sent but 8 records come out; the ninth stays in the splitter.
    st.intake.ReadNetworkInput();
    // The splitter waits for more than one short line's worth behind the last.
    ASSERT_EQ(st.intake.Ring().Count(), 8);
    for (int i = 0; i < 8; ++i) {
        const RawFrame& r = st.intake.Ring().Peek(i);
        EXPECT_EQ(r.Source, 1);
        // Each record carries Source 1 and the frame's bytes: 14 compared for a long frame, 7 for
        // a short one.
        EXPECT_EQ(0, std::memcmp(r.Data, frames[i % 4].Data.data(), frames[i % 4].Long ? 14 : 7)) << i;
    }
}

TEST_F(ClientFixture, BinaryFeedKeepsEveryByte)
{
    // Frames full of bytes a text path would spoil: 0x00, 0x1A (escaped on
    // the wire) and bytes of 0x80 and above.
    const std::vector<sim::PeerFrame> frames = {P("8D1A1A00FF80001A1A1A1A1A1A1A"), P("5D001A80FF1A00"),
                                               P("8DFF00FF00FF00FF00FF00FF0000")};
    peer.SetFrames(frames);
    peer.SetFormat(sim::RawPeer::Format::Binary);
    // Both peer and client switch to binary; a mismatch would split the records wrongly.
    links.NetUseBinFormat = true;
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    peer.SendFrames(30);
    ASSERT_TRUE(WaitFor([&] {
        st.intake.ReadNetworkInput();
        return st.intake.Ring().Count() >= 29;   // the splitter keeps the last record until more arrives
    }));
    // The records repeat the three frames in order, so record i is frame i % 3.
    for (int i = 0; i < st.intake.Ring().Count(); ++i) {
        const RawFrame& r = st.intake.Ring().Peek(i);
        const sim::PeerFrame& f = frames[i % 3];
        EXPECT_EQ(r.Source, 1);
        ASSERT_EQ(0, std::memcmp(r.Data, f.Data.data(), f.Long ? 14 : 7)) << i;
    }
}

TEST_F(ClientFixture, LostConnectionIsRetriedUntilThePeerIsBack)
{
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    int changes = 0;
    QObject::connect(&links, &NetworkLinks::controlsChanged, [&] { ++changes; });

    // Refuse before the drop, so each reconnection attempt fails until Accept.
    peer.Refuse();
    peer.DropClients();
    ASSERT_TRUE(WaitMemo(QStringLiteral("Client: lost connection")));
    // After a loss the client stays active, its ReconnectTimer runs and the button shows image 67
    // with the stop hint.
    EXPECT_TRUE(links.RawClientActive());
    EXPECT_TRUE(client.ReconnectTimer.isActive());
    EXPECT_EQ(links.RawClientButtonState().Image, 67);
    EXPECT_EQ(links.RawClientButtonState().Hint, QStringLiteral("stop RAW-data CLIENT"));
    // At least four refused attempts pass without any failure line.
    ASSERT_TRUE(WaitFor([&] { return client.ReconnectAttempts >= 4; }));
    // Refused attempts while reconnecting write no error lines.
    EXPECT_TRUE(ErrorLines().isEmpty()) << ErrorLines().join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(peer.Accept());
    // Back in: the timer stops, the image returns to 20, controlsChanged fired at least twice, and
    // "Client: connected" appears only once in all, since a reconnection reports "reconnected".
    ASSERT_TRUE(WaitMemo(QStringLiteral("Client: reconnected")));
    EXPECT_FALSE(client.ReconnectTimer.isActive());
    EXPECT_EQ(links.RawClientButtonState().Image, 20);
    EXPECT_GE(changes, 2);
    ASSERT_TRUE(Connected());
    // Frames flow again.
    peer.SendFrames(3);
    ASSERT_TRUE(WaitFor([&] {
        client.ResumeReading();
        return st.client.Waiting().count(";\r\n") == 3;
    }));
    EXPECT_EQ(st.info.lines.count(QStringLiteral("Client: connected")), 1);
}

TEST_F(ClientFixture, BetweenTicksTheDataWaitsInTheSocket)
{
    const std::vector<sim::PeerFrame> frames = {P("8D4840D6202CC371C32CE0576098"), P("5D4840D6E2C2A1")};
    peer.SetFrames(frames);
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    // Several sends between two ticks: the event loop runs, nothing is read.
    for (int i = 0; i < 5; ++i) {
        peer.SendFrames(4);
        // An always-true condition: HoldsFor only lets the event loop run for 20 ms between sends.
        HoldsFor([] { return true; }, 20);
    }
    // Five sends later nothing has been read and the connection is still up.
    EXPECT_TRUE(st.client.Waiting().isEmpty());
    EXPECT_EQ(client.ClientSocket.state(), QAbstractSocket::ConnectedState);
    // The tick's read takes all of it, in order.
    QByteArray want;
    for (int i = 0; i < 20; ++i)
        want += sim::TextLine(frames[i % 2].Data, frames[i % 2].Long) + "\r\n";
    ASSERT_TRUE(WaitFor([&] {
        client.ResumeReading();
        return st.client.Waiting().size() >= want.size();
    }));
    EXPECT_EQ(st.client.Waiting(), want);
}

TEST_F(ClientFixture, DataBeforeADropIsKeptAndTheDropReportedOnce)
{
    const std::vector<sim::PeerFrame> frames = {P("8D4840D6202CC371C32CE0576098")};
    peer.SetFrames(frames);
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    // Refusing before the drop keeps the client from reconnecting at once, so the loss and the
    // kept data can be checked first.
    peer.Refuse();
    peer.SendFrames(6);
    peer.DropClients();
    // The frames sent before the peer closed reach the input; the end is
    // reported once, by the read that finds it or by the socket's notice.
    ASSERT_TRUE(WaitFor([&] {
        client.ResumeReading();
        return st.info.lines.contains(QStringLiteral("Client: lost connection"));
    }));
    // All 6 lines sent before the close are in the input.
    EXPECT_EQ(st.client.Waiting().count(";\r\n"), 6);
    EXPECT_TRUE(client.ReconnectTimer.isActive());
    EXPECT_EQ(links.RawClientButtonState().Image, 67);
    // Reading on for 200 ms does not report the loss a second time.
    HoldsFor([&] {
        client.ResumeReading();
        return true;
    }, 200);
    EXPECT_EQ(st.info.lines.count(QStringLiteral("Client: lost connection")), 1);
    EXPECT_TRUE(ErrorLines().isEmpty()) << ErrorLines().join(QLatin1Char('|')).toStdString();

    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitMemo(QStringLiteral("Client: reconnected")));
    ASSERT_TRUE(Connected());
    peer.SendFrames(2);
    ASSERT_TRUE(WaitFor([&] {
        client.ResumeReading();
        // 8 = the 6 kept lines plus 2 after reconnecting; the waiting input was never cleared.
        return st.client.Waiting().count(";\r\n") == 8;
    }));
    EXPECT_EQ(st.info.lines.count(QStringLiteral("Client: lost connection")), 1);
}

TEST_F(ClientFixture, AFullInputLeavesTheRestInTheSocket)
{
    const std::vector<sim::PeerFrame> frames = {P("8D4840D6202CC371C32CE0576098")};
    peer.SetFrames(frames);
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    const QByteArray line = sim::TextLine(frames[0].Data, true) + "\r\n";
    // Far more than the bound, with nobody taking the input.
    const int n = static_cast<int>(RawClient::kInputBound / line.size()) * 3;
    peer.SendFrames(n);
    ASSERT_TRUE(WaitFor([&] {
        client.ResumeReading();
        return st.client.Waiting().size() == RawClient::kInputBound;
    }));
    // Reading on for 100 ms does not push the input past kInputBound.
    HoldsFor([&] {
        client.ResumeReading();
        return true;
    }, 100);
    EXPECT_EQ(st.client.Waiting().size(), RawClient::kInputBound);
    // Taken away bit by bit, every byte comes, in order.
    QByteArray got;
    // Each round takes what waits, empties the input and reads again; in the end every line sent
    // has arrived once, in order, and the connection was never dropped for being full.
    ASSERT_TRUE(WaitFor([&] {
        got += st.client.Waiting();
        st.client.Waiting().clear();
        client.ResumeReading();
        return got.size() >= n * line.size();
    }, 10000));
    EXPECT_EQ(got.size(), n * line.size());
    EXPECT_EQ(got.count(line), n);
    EXPECT_EQ(client.ClientSocket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(ClientFixture, ReconnectTimerRunsEverySecondByDefault)
{
    // A client built on its own shows the defaults: 1000 ms interval, timer off, port 7777 and the
    // default peer host, which ends in ".invalid".
    RawClient fresh(st.info);
    EXPECT_EQ(fresh.ReconnectTimer.interval(), 1000);
    EXPECT_FALSE(fresh.ReconnectTimer.isActive());
    EXPECT_EQ(fresh.Port, 7777);
    EXPECT_EQ(fresh.Host, QString::fromLatin1(kDefaultRawPeer));
    EXPECT_TRUE(fresh.Host.endsWith(QStringLiteral(".invalid")));

    // Back to the 1000 ms default for this test, replacing the fixture's 50 ms.
    client.ReconnectTimer.setInterval(1000);
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    peer.Refuse();
    peer.DropClients();
    ASSERT_TRUE(WaitMemo(QStringLiteral("Client: lost connection")));
    // Each attempt waits for its tick of the one-second timer: none comes
    // early, none much late.
    QElapsedTimer since;
    since.start();
    ASSERT_TRUE(WaitFor([&] { return client.ReconnectAttempts >= 1; }, 2500));
    const qint64 first = since.elapsed();
    ASSERT_TRUE(WaitFor([&] { return client.ReconnectAttempts >= 2; }, 2500));
    const qint64 second = since.elapsed();
    EXPECT_EQ(client.ReconnectAttempts, 2);
    // First attempt at least 900 ms after the loss, the second at least 900 ms later, both within
    // 2500 ms: one attempt per tick.
    EXPECT_GE(first, 900);
    EXPECT_GE(second - first, 900);
    EXPECT_LT(second, 2500);
}

TEST_F(ClientFixture, StoppingWhileReconnectingEndsTheAttempts)
{
    links.RawClientStartStop();
    ASSERT_TRUE(Connected());
    peer.Refuse();
    peer.DropClients();
    ASSERT_TRUE(WaitFor([&] { return client.ReconnectAttempts >= 2; }));
    // Stopping while reconnecting turns the timer off and shows image 21.
    links.RawClientStartStop();
    EXPECT_FALSE(client.ReconnectTimer.isActive());
    EXPECT_EQ(links.RawClientButtonState().Image, 21);
    const int attempts = client.ReconnectAttempts;
    ASSERT_TRUE(peer.Accept());
    // No event to wait for: six ticks of the 50 ms timer go by without an attempt.
    EXPECT_TRUE(HoldsFor([&] { return client.ReconnectAttempts == attempts && peer.ClientCount() == 0; }, 300));
    EXPECT_EQ(client.ReconnectAttempts, attempts);
    EXPECT_EQ(peer.ClientCount(), 0);
    EXPECT_FALSE(st.info.lines.contains(QStringLiteral("Client: reconnected")));
}

TEST_F(ClientFixture, FailedFirstConnectionIsRetried)
{
    // The peer refuses from the start, so the very first connection fails.
    peer.Refuse();
    links.RawClientStartStop();
    ASSERT_TRUE(WaitFor([&] { return !ErrorLines().isEmpty(); }));
    // Where it tried to go and why it did not get there.
    EXPECT_EQ(ErrorLines(), QStringList{QStringLiteral("Client: 127.0.0.1   port: %1   Connection refused").arg(peer.Port())});
    EXPECT_TRUE(client.ReconnectTimer.isActive());
    EXPECT_EQ(links.RawClientButtonState().Image, 67);
    ASSERT_TRUE(WaitFor([&] { return client.ReconnectAttempts >= 2; }));
    // The later refused attempts add no more failure lines.
    EXPECT_EQ(ErrorLines().size(), 1);
    ASSERT_TRUE(peer.Accept());
    ASSERT_TRUE(WaitMemo(QStringLiteral("Client: reconnected")));
    ASSERT_TRUE(Connected());
    EXPECT_EQ(links.RawClientButtonState().Image, 20);
}

TEST_F(ClientFixture, HostAndPortCannotChangeWhileOn)
{
    // While stopped, a port edit is Applied and a host edit is taken.
    EXPECT_EQ(links.SetClientPort(QStringLiteral("31001")), PortEditResult::Applied);
    EXPECT_EQ(client.Port, 31001);
    EXPECT_TRUE(links.SetClientHost(QStringLiteral("localhost")));
    client.Port = peer.Port();
    client.Host = QStringLiteral("127.0.0.1");
    links.RawClientStartStop();
    // While on, a different port is Refused and a different host returns false; setting the host
    // to its current value still returns true.
    EXPECT_EQ(links.SetClientPort(QStringLiteral("31001")), PortEditResult::Refused);
    EXPECT_FALSE(links.SetClientHost(QStringLiteral("localhost")));
    EXPECT_TRUE(links.SetClientHost(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(client.Port, peer.Port());
    EXPECT_EQ(client.Host, QStringLiteral("127.0.0.1"));
}

TEST(PortText, OnlyOneTo65535)
{
    const struct {
        const char* text;
        // ParsePort leaves p untouched on refusal, which the check against 4242 shows.
        int port;   // 0: refused
    } cases[] = {{"1", 1},      {"7777", 7777}, {"65535", 65535}, {"0", 0},  {"65536", 0}, {"70000", 0},
                 {"-5", 0},     {"77a", 0},     {"", 0},          {"3e4", 0}, {"0x50", 0}, {"99999999999999999999", 0}};
    for (const auto& c : cases) {
        quint16 p = 4242;
        const bool ok = ParsePort(QString::fromLatin1(c.text), p);
        EXPECT_EQ(ok, c.port != 0) << c.text;
        EXPECT_EQ(p, c.port != 0 ? c.port : 4242) << c.text;
    }
}

// ---- the default peer ----

namespace {

// The main loop's view of the links, as the network feature gives it; the
// other services keep quiet.
class LinkDuties : public RawClientService {
public:
    // Registers itself as the loop's RAW client service and fills every other service slot from
    // quiet_.
    explicit LinkDuties(NetworkLinks& l) : l_(l)
    {
        services.RawClient.Register(*this);
        quiet_.RegisterRest(services);
    }
    bool RawClientActive() override { return l_.RawClientActive(); }
    bool RawClientHostIsDefault() override { return l_.RawClientHostIsDefault(); }
    void RawClientStartStop() override { l_.RawClientStartStop(); }

    // Handed to MainLoop; built before l_ and quiet_, the members that follow it.
    MainLoopServices services;

private:
    NetworkLinks& l_;
    testsupport::AllLoopServices quiet_;
};

}  // namespace

TEST_F(ClientFixture, DefaultPeerLoadsItsRegionsAndStopsAfter6000Ticks)
{
    QStringList calls;
    // The listeners in the window's order: the map regions, then the view.
    QObject::connect(&links, &NetworkLinks::defaultPeerStarted, [&] { calls << QStringLiteral("East") << QStringLiteral("South"); });
    QObject::connect(&links, &NetworkLinks::defaultPeerStarted, [&] { calls << QStringLiteral("Prague"); });
    // Setting DefaultPeer to the peer's own address makes the current host count as the default.
    client.DefaultPeer = QStringLiteral("127.0.0.1");
    ASSERT_TRUE(links.RawClientHostIsDefault());

    links.RawClientStartStop();
    // Starting toward the default host emits defaultPeerStarted once, before the connection is
    // made.
    EXPECT_EQ(calls, QStringList({"East", "South", "Prague"}));
    ASSERT_TRUE(Connected());

    LinkDuties duties(links);
    // Zero counters and flags, so no other duty of the loop acts during the ticks.
    const IntakeCounters counts;
    const PaintCounters paint;
    const int hb = 0, dec = 0;
    const bool agc = false, listAll = false;
    RunLogs noErrorLog;
    MainLoop loop(MainLoopStats{counts, hb, paint, agc, listAll, dec}, duties.services, noErrorLog,
                  st.info);
    // After 6000 ticks the client is still on.
    for (int i = 0; i < 6000; ++i)
        loop.Tick();
    EXPECT_TRUE(links.RawClientActive());
    loop.Tick();   // the 6001st counted tick
    EXPECT_FALSE(links.RawClientActive());
    // The 6001st tick stops the client and resets RawClientTicks to 0; the stop writes "Client:
    // disconnect".
    EXPECT_EQ(loop.RawClientTicks, 0);
    EXPECT_TRUE(WaitMemo(QStringLiteral("Client: disconnect")));
}

TEST_F(ClientFixture, OtherHostsKeepRunning)
{
    QStringList calls;
    QObject::connect(&links, &NetworkLinks::defaultPeerStarted, [&] { calls << QStringLiteral("East"); });
    QObject::connect(&links, &NetworkLinks::defaultPeerStarted, [&] { calls << QStringLiteral("Prague"); });
    ASSERT_FALSE(links.RawClientHostIsDefault());
    links.RawClientStartStop();
    EXPECT_TRUE(calls.isEmpty());
    LinkDuties duties(links);
    const IntakeCounters counts;
    const PaintCounters paint;
    const int hb = 0, dec = 0;
    const bool agc = false, listAll = false;
    RunLogs noErrorLog;
    MainLoop loop(MainLoopStats{counts, hb, paint, agc, listAll, dec}, duties.services, noErrorLog,
                  st.info);
    // 7000 ticks, past the 6000 that end a default-peer run, and the client is still on: only the
    // default host is stopped by the loop.
    for (int i = 0; i < 7000; ++i)
        loop.Tick();
    EXPECT_TRUE(links.RawClientActive());
}
