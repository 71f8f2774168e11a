// End to end over loopback: a RAW peer serves simulated traffic, the RAW
// client feeds it into the decoding, and the decoded-data and RAW-data
// servers pass what comes out to their clients.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QRegularExpression>
#include <set>

#include "sim/frame_builder.h"
#include "sim/raw_peer.h"
#include "sim/traffic.h"
#include "tests/links/links_fixture.h"

namespace sim = korvantis::sim;

using namespace links_test;

namespace {

const QByteArray kWelcome("Server: Welcome to the adsb-server\n\r");

class FlowTest : public ::testing::TestWithParam<sim::RawPeer::Format> {};

std::string FormatName(sim::RawPeer::Format f) { return f == sim::RawPeer::Format::Text ? "Text" : "Binary"; }

}  // namespace

namespace korvantis::sim {
// The peer's format by name in failure output.
static void PrintTo(RawPeer::Format f, std::ostream* os) { *os << FormatName(f); }
}  // namespace korvantis::sim

TEST_P(FlowTest, PeerFramesReachBothServersClients)
{
    const bool binary = GetParam() == sim::RawPeer::Format::Binary;
    Station st;
    NetworkLinks& links = *st.links;
    links.LocalRawOnly = false;
    links.NetUseBinFormat = binary;
    links.ServerStartStop();
    links.RawServerStartStop();
    ASSERT_TRUE(links.ServerActive() && links.RawServerActive());

    sim::TrafficOptions opt;
    opt.Aircraft = 5;
    opt.Seed = 7;
    sim::TrafficGenerator traffic(opt);
    std::vector<sim::PeerFrame> sent;
    sim::RawPeer peer;
    ASSERT_TRUE(peer.Listen());
    peer.SetFormat(GetParam());
    const auto source = sim::TrafficSource(traffic);
    peer.SetSource([&] {
        sent.push_back(source());
        return sent.back();
    });

    Sink decodedA(links.ServerSocket.Port), decodedB(links.ServerSocket.Port), raw(links.RawServerSocket.Port);
    ASSERT_TRUE(decodedA.WaitConnected() && decodedB.WaitConnected() && raw.WaitConnected());
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() == 2 && links.RawServerSocket.ClientCount() == 1; }));

    links.ClientSocket.Host = QStringLiteral("127.0.0.1");
    links.ClientSocket.Port = peer.Port();
    links.RawClientStartStop();
    ASSERT_TRUE(WaitFor([&] { return peer.ClientCount() == 1; }));

    // A few hundred frames, in batches as they come per tick.
    for (int tick = 0; tick < 40; ++tick) {
        const qsizetype had = st.client.Waiting().size();
        peer.SendFrames(10);
        ASSERT_TRUE(WaitFor([&] {
            links.ClientSocket.ResumeReading();
            return st.client.Waiting().size() > had;
        })) << "tick " << tick;
        st.ReadAndDecode();
    }
    ASSERT_TRUE(WaitFor([&] {
        st.ReadAndDecode();
        return st.intake.Counters().FrameCount >= static_cast<int>(sent.size()) - 1;
    }));
    const int taken = st.intake.Counters().FrameCount;
    ASSERT_GE(taken, 399);

    // RAW lines: every frame taken, in order, byte for byte.
    QByteArray wantRaw;
    for (int i = 0; i < taken; ++i)
        wantRaw += "*" + sim::Hex(sent[i].Data, sent[i].Long) + ";\n\r\r\n";
    // A last line after them (the send adds CR LF): once it is in, all
    // before it is.
    const QByteArray rawMark("-- mark --\r\n");
    links.RawServerSendToAll(rawMark.chopped(2));
    ASSERT_TRUE(WaitFor([&] { return raw.data.endsWith(rawMark); }));
    EXPECT_EQ(raw.data.chopped(rawMark.size()).toStdString(), wantRaw.toStdString());

    // Decoded lines: both clients the same bytes, each line in its form.
    const QByteArray mark("-- mark --\r\n");
    links.ServerSendToAll(QString::fromLatin1(mark.chopped(2)));
    ASSERT_TRUE(WaitFor([&] { return decodedA.data.endsWith(mark) && decodedB.data.endsWith(mark); }));
    EXPECT_GT(decodedA.data.size(), 1000);
    EXPECT_EQ(decodedA.data, decodedB.data);
    ASSERT_TRUE(decodedA.data.startsWith(kWelcome));
    const QByteArray body = decodedA.data.mid(kWelcome.size()).chopped(mark.size());
    ASSERT_TRUE(body.endsWith("\r\n"));
    const QRegularExpression form(QStringLiteral(
        "^(AIR,0|ID,0|MSG,[134568]),0,(\\d+),([0-9A-F]{6}),\\2,"
        "\\d{4}/\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d\\.\\d{3},\\d{4}/\\d\\d/\\d\\d,\\d\\d:\\d\\d:\\d\\d\\.\\d{3}(,.*)?$"));
    std::set<int> airSlots;
    std::set<int> msgTypes;
    int ids = 0;
    QList<QByteArray> lines = body.split('\n');
    ASSERT_TRUE(lines.last().isEmpty());
    lines.removeLast();
    for (const QByteArray& line : lines) {
        ASSERT_TRUE(line.endsWith('\r')) << line.toStdString();
        const QString l = QString::fromLatin1(line.left(line.size() - 1));
        const auto m = form.match(l);
        ASSERT_TRUE(m.hasMatch()) << l.toStdString();
        const int slot = m.captured(2).toInt();
        const int fields = static_cast<int>(l.count(QLatin1Char(','))) + 1;
        ASSERT_EQ(st.planes[slot].Icao24, m.captured(3).toInt(nullptr, 16)) << l.toStdString();
        if (l.startsWith(QStringLiteral("AIR"))) {
            EXPECT_EQ(fields, 10);
            EXPECT_TRUE(airSlots.insert(slot).second) << "second AIR for slot " << slot;
        } else if (l.startsWith(QStringLiteral("ID"))) {
            EXPECT_EQ(fields, 11);
            EXPECT_TRUE(airSlots.count(slot)) << "ID before AIR";
            ++ids;
        } else {
            EXPECT_EQ(fields, 22);
            EXPECT_TRUE(airSlots.count(slot)) << "MSG before AIR: " << l.toStdString();
            msgTypes.insert(l.section(QLatin1Char(','), 1, 1).toInt());
            EXPECT_TRUE(l.endsWith(QStringLiteral(",0,0,0,0")));
        }
    }
    EXPECT_EQ(static_cast<int>(airSlots.size()), opt.Aircraft);
    EXPECT_GT(ids, 0);
    for (int t : {1, 3, 4, 5, 6, 8})
        EXPECT_TRUE(msgTypes.count(t)) << "no MSG of type " << t;
}

INSTANTIATE_TEST_SUITE_P(Formats, FlowTest,
                         ::testing::Values(sim::RawPeer::Format::Text, sim::RawPeer::Format::Binary),
                         [](const auto& info) { return FormatName(info.param); });

TEST(PeerDrop, FeedComesBackAfterTheReconnection)
{
    Station st;
    NetworkLinks& links = *st.links;
    links.LocalRawOnly = false;
    links.RawServerStartStop();
    sim::RawPeer peer;
    ASSERT_TRUE(peer.Listen());
    peer.SetRate(500);
    Sink raw(links.RawServerSocket.Port);
    ASSERT_TRUE(raw.WaitConnected());
    links.ClientSocket.Host = QStringLiteral("127.0.0.1");
    links.ClientSocket.Port = peer.Port();
    links.ClientSocket.ReconnectTimer.setInterval(100);
    links.RawClientStartStop();
    // Ticks of the main loop until the RAW client has had whole lines past a size.
    const auto pumpPast = [&](qsizetype size) {
        return WaitFor(
            [&] {
                st.ReadAndDecode();
                return raw.data.size() > size && raw.data.endsWith("\r\n");
            },
            5000);
    };
    ASSERT_TRUE(pumpPast(0));
    const qsizetype before = raw.data.size();
    EXPECT_GT(before, 0);
    peer.DropClients();
    // The end is found by the next tick's read.
    ASSERT_TRUE(WaitFor([&] {
        st.ReadAndDecode();
        return st.info.lines.contains(QStringLiteral("Client: lost connection"));
    }));
    ASSERT_TRUE(WaitFor([&] { return st.info.lines.contains(QStringLiteral("Client: reconnected")); }));
    EXPECT_TRUE(pumpPast(before));
    EXPECT_GT(raw.data.size(), before);
    // Whole RAW lines only, none cut or doubled by the drop.
    ASSERT_TRUE(raw.data.endsWith("\r\n"));
    const QRegularExpression form(QStringLiteral("^\\*([0-9A-F]{14}|[0-9A-F]{28});\n\r$"));
    for (const QByteArray& line : raw.Lines())
        ASSERT_TRUE(form.match(QString::fromLatin1(line)).hasMatch()) << line.toStdString();
}

// A peer that sends as fast as TCP allows (a recording replayed at full
// speed): the client takes only what the intake has room for, so TCP holds
// the peer back; every frame is decoded and passed on, and the reading
// clients of both servers are kept.
TEST(FastPeer, EveryFrameIsPassedOnAndTheReadersAreKept)
{
    Station st;
    NetworkLinks& links = *st.links;
    links.LocalRawOnly = false;
    links.ServerStartStop();
    links.RawServerStartStop();
    ASSERT_TRUE(links.ServerActive() && links.RawServerActive());

    sim::RawPeer peer;
    ASSERT_TRUE(peer.Listen());
    const sim::Frame f = sim::Df11(0x4840D6, 0);
    peer.SetFrames({sim::PeerFrame{f, false}});
    Sink raw(links.RawServerSocket.Port), decoded(links.ServerSocket.Port);
    ASSERT_TRUE(raw.WaitConnected() && decoded.WaitConnected());
    ASSERT_TRUE(WaitFor([&] { return links.RawServerSocket.ClientCount() == 1 && links.ServerSocket.ClientCount() == 1; }));
    links.ClientSocket.Host = QStringLiteral("127.0.0.1");
    links.ClientSocket.Port = peer.Port();
    links.RawClientStartStop();
    ASSERT_TRUE(WaitFor([&] { return peer.ClientCount() == 1; }));

    // 240,000 frames (about 4.3 MB) at once: far more than one tick takes.
    // A few more follow, since the splitter holds the last frames until
    // more bytes come.
    constexpr int kFrames = 240000;
    peer.SendFrames(kFrames + 4);
    const QByteArray line = "*" + sim::Hex(f, false) + ";\n\r\r\n";
    EXPECT_TRUE(WaitFor(
        [&] {
            st.ReadAndDecode();
            return raw.data.size() >= kFrames * line.size();
        },
        60000))
        << st.intake.Counters().FrameCount << " frames taken";
    EXPECT_LE(st.client.Waiting().size(), RawClient::kInputBound);
    EXPECT_GE(st.intake.Counters().FrameCount, kFrames);
    EXPECT_EQ(st.intake.Counters().BadFrameCount, 0);
    const int taken = st.intake.Counters().FrameCount;
    EXPECT_TRUE(WaitFor([&] { return raw.data.size() == taken * line.size(); }));
    EXPECT_EQ(raw.data.count(line), taken);
    EXPECT_EQ(links.RawServerSocket.ClientCount(), 1);
    EXPECT_EQ(links.ServerSocket.ClientCount(), 1);
    EXPECT_FALSE(st.info.lines.join(QLatin1Char('|')).contains(QStringLiteral("not reading")));
    EXPECT_FALSE(st.info.lines.join(QLatin1Char('|')).contains(QStringLiteral("overflow")));
    EXPECT_FALSE(st.info.lines.join(QLatin1Char('|')).contains(QStringLiteral("overflow")));
}
