// The RAW-data server: every frame the decoding takes goes to every client
// as "*<hex>;" LF CR CR LF, with the local-decoder-only rule; start, stop,
// client events, a port in use and a client that stops reading.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include "sim/frame_builder.h"
#include "tests/links/links_fixture.h"

namespace sim = korvantis::sim;

using namespace links_test;

namespace {

struct RawServerFixture : ::testing::Test {
    Station st;
    NetworkLinks& links = *st.links;

    quint16 Port() const { return links.RawServerSocket.Port; }
    void Start()
    {
        links.RawServerStartStop();
        ASSERT_TRUE(links.RawServerActive());
    }
    std::unique_ptr<Sink> Client()
    {
        auto s = std::make_unique<Sink>(Port());
        EXPECT_TRUE(s->WaitConnected());
        EXPECT_TRUE(WaitFor([&] { return links.RawServerSocket.ClientCount() > 0; }));
        return s;
    }
    // Puts a frame into the ring as the intake does, and decodes.
    void Feed(const sim::Frame& f, int source)
    {
        RawFrame r{};
        std::memcpy(r.Data, f.data(), 14);
        r.Source = static_cast<uint8_t>(source);
        st.intake.StoreFrame(r);
        st.decoder.Decode();
    }
    // A last line to every client (the send adds CR LF): once a client has
    // it, all sent before it has arrived.
    void SendMark() { links.RawServerSendToAll(kMark); }
    static bool WaitMark(Sink& s) { return WaitFor([&] { return s.data.endsWith(kMark + "\r\n"); }); }
    static QByteArray Unmarked(const Sink& s) { return s.data.chopped(kMark.size() + 2); }
    static inline const QByteArray kMark{"-- mark --"};
};

}  // namespace

TEST_F(RawServerFixture, StartStopReportsAndSwitchesTheControls)
{
    EXPECT_EQ(links.RawServerButtonState().Image, 15);
    EXPECT_EQ(links.RawServerButtonState().Hint, QStringLiteral("start RAW-data SERVER"));
    Start();
    EXPECT_TRUE(st.decoder.RawForwarding().ServerActive);
    EXPECT_EQ(links.RawServerButtonState().Image, 14);
    EXPECT_EQ(links.RawServerButtonState().Hint, QStringLiteral("stop RAW-data SERVER"));
    EXPECT_TRUE(links.RawServerButtonState().Checked);
    links.RawServerStartStop();
    EXPECT_FALSE(st.decoder.RawForwarding().ServerActive);
    EXPECT_EQ(links.RawServerButtonState().Image, 15);
    EXPECT_FALSE(links.RawServerButtonState().Checked);
    EXPECT_EQ(st.info.lines, QStringList({"RAW-Server: Server started", "RAW-Server: Server stoped"}));
}

TEST_F(RawServerFixture, FramesGoOutAsRawLinesToEveryClient)
{
    links.LocalRawOnly = false;
    Start();
    auto a = Client();
    auto b = Client();
    EXPECT_EQ(st.info.lines.count(QStringLiteral("RAW-Server: new Client connected")), 2);

    const uint8_t mv[7] = {1, 2, 3, 4, 5, 6, 7};
    const struct {
        sim::Frame frame;
        const char* line;
    } cases[] = {
        {sim::FromHex("8D4840D6202CC371C32CE0576098"), "*8D4840D6202CC371C32CE0576098;"},
        {sim::Df11(0x4840D6, 5), nullptr},
        {sim::Df4(0x3C6586, 0, 37000), nullptr},
        {sim::Df16(0x3C6586, 37000, mv), nullptr},
        {sim::StatusFrame(500, 600, 1, 2, 1, 100, 3), nullptr},   // DF23, 28 digits
        {sim::FromHex("5D4840D6FFFFFF"), "*5D4840D6FFFFFF;"},      // damaged DF11: forwarded all the same
    };
    QByteArray want;
    for (const auto& c : cases) {
        const bool is112 = sim::DfOf(c.frame) >= 16;
        const QByteArray line = c.line ? QByteArray(c.line) : "*" + sim::Hex(c.frame, is112) + ";";
        EXPECT_EQ(line.size(), is112 ? 30 : 16);
        want += line + "\n\r\r\n";
        Feed(c.frame, 0);
    }
    SendMark();
    ASSERT_TRUE(WaitMark(*a));
    ASSERT_TRUE(WaitMark(*b));
    EXPECT_EQ(Unmarked(*a).toStdString(), want.toStdString());
    EXPECT_EQ(Unmarked(*b).toStdString(), want.toStdString());
}

TEST_F(RawServerFixture, TheTicksEndWritesItsLinesOutAtOnce)
{
    links.LocalRawOnly = false;
    Start();
    auto a = Client();
    Feed(sim::FromHex("8D4840D6202CC371C32CE0576098"), 0);
    Feed(sim::FromHex("5D4840D6FFFFFF"), 0);
    links.FlushServers();
    // No turn of the event loop from here: the lines are with the system.
    const QByteArray want = "*8D4840D6202CC371C32CE0576098;\n\r\r\n*5D4840D6FFFFFF;\n\r\r\n";
    while (a->data.size() < want.size() && a->socket.waitForReadyRead(3000)) {
    }
    EXPECT_EQ(a->data.toStdString(), want.toStdString());
}

TEST_F(RawServerFixture, LocalDecoderOnlyRule)
{
    Start();
    auto a = Client();
    const sim::Frame f = sim::Df11(0x4840D6, 5);
    const QByteArray line = "*" + sim::Hex(f, false) + ";\n\r\r\n";
    const struct {
        int source;
        bool localOnly;
        bool forwarded;
    } cases[] = {{0, true, true}, {1, true, false}, {1, false, true}, {0, false, true}};
    for (const auto& c : cases) {
        a->data.clear();
        links.LocalRawOnly = c.localOnly;
        Feed(f, c.source);
        Feed(sim::Df11(0x111111, 5), 0);   // a marker behind it
        const QByteArray marker = "*" + sim::Hex(sim::Df11(0x111111, 5), false) + ";\n\r\r\n";
        ASSERT_TRUE(WaitFor([&] { return a->data.endsWith(marker); }));
        EXPECT_EQ(a->data.toStdString(), ((c.forwarded ? line : QByteArray()) + marker).toStdString())
            << c.source << " " << c.localOnly;
    }
}

TEST_F(RawServerFixture, StoppedServerSendsNothing)
{
    Start();
    auto a = Client();
    links.RawServerStartStop();
    EXPECT_TRUE(a->WaitClosed());
    Feed(sim::Df11(0x4840D6, 5), 0);
    links.RawServerSendToAll(QByteArray("*5D4840D6000000;\n\r"));
    // Closed: no event can come; nothing may have been there.
    EXPECT_TRUE(HoldsFor([&] { return a->data.isEmpty(); }, 30));
}

TEST_F(RawServerFixture, ClientEventsAndIgnoredInput)
{
    Start();
    auto a = Client();
    auto b = Client();
    a->socket.write("*8D4840D6202CC371C32CE0576098;\r\n");
    ASSERT_TRUE(WaitFor([&] { return a->socket.bytesToWrite() == 0; }));
    // No answer is the point: a short window in which none may come.
    EXPECT_TRUE(HoldsFor([&] { return a->data.isEmpty(); }, 50));   // no welcome, no echo
    EXPECT_EQ(st.intake.Counters().FrameCount, 0);   // what clients send is not taken as frames
    a->socket.disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return links.RawServerSocket.ClientCount() == 1; }));
    EXPECT_EQ(st.info.lines.last(), QStringLiteral("RAW-Server: client disconnected - Sockets: 2"));
}

TEST_F(RawServerFixture, PortInUseIsReportedAndTheServerStaysOff)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, Port()));
    links.RawServerStartStop();
    EXPECT_FALSE(links.RawServerActive());
    EXPECT_FALSE(st.decoder.RawForwarding().ServerActive);
    ASSERT_EQ(st.info.lines.size(), 1);
    EXPECT_TRUE(st.info.lines[0].startsWith(QStringLiteral("RAW-Server: cannot open port %1 - ").arg(Port())))
        << st.info.lines[0].toStdString();
    EXPECT_EQ(links.RawServerButtonState().Image, 15);
}

TEST_F(RawServerFixture, ClientThatDoesNotReadIsCutOff)
{
    links.LocalRawOnly = false;
    Start();
    auto reader = Client();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    int small = 4096;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(Port());
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_TRUE(WaitFor([&] { return links.RawServerSocket.ClientCount() == 2; }));

    links.RawServerSocket.StallMs = 200;   // not seconds in a test
    const QByteArray line("*8D4840D6202CC371C32CE0576098;\n\r");
    qint64 lines = 0;
    while (links.RawServerSocket.ClientCount() == 2 && lines < 2000000) {
        for (int i = 0; i < 500; ++i)
            links.RawServerSendToAll(line);
        lines += 500;
        QCoreApplication::processEvents();
    }
    ::close(fd);
    EXPECT_EQ(links.RawServerSocket.ClientCount(), 1);
    EXPECT_TRUE(st.info.lines.contains(QStringLiteral("RAW-Server: client not reading - disconnected")));
    // The reading client has every line.
    ASSERT_TRUE(reader->WaitBytes(lines * (line.size() + 2), 20000));
    EXPECT_EQ(reader->data.size(), lines * (line.size() + 2));
    EXPECT_EQ(reader->data.count(line + "\r\n"), lines);
}

// The decoding reaches both servers through the links alone: no window, no
// feature in between.
TEST_F(RawServerFixture, ADecodedFrameReachesBothServersWithoutAWindow)
{
    Start();
    links.ServerStartStop();
    ASSERT_TRUE(links.ServerActive());
    auto raw = Client();
    Sink decoded(links.ServerSocket.Port);
    ASSERT_TRUE(decoded.WaitConnected());
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() > 0; }));

    // An all-call reply: the RAW line, and the decoded-data server's
    // message of its new aircraft.
    Feed(sim::FromHex("5D7C28F19BACBD"), 0);
    links.FlushServers();
    EXPECT_TRUE(WaitFor([&] { return raw->data.contains("*5D7C28F19BACBD;"); })) << raw->data.toStdString();
    EXPECT_TRUE(WaitFor([&] { return decoded.data.contains("MSG,8,") && decoded.data.contains(",7C28F1,"); }))
        << decoded.data.toStdString();
}
