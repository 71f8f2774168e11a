// The decoded-data server: the AIR, ID and MSG lines byte for byte, the
// welcome text and client events, start and stop, a port in use, and a
// client that stops reading.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "tests/qt_printers.h"

#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <charconv>
#include <climits>
#include <limits>
#include <cmath>
#include <vector>
#include <cstring>

#include "intake/text_helpers.h"
#include "links/decoded_server.h"
#include "platform/tdatetime.h"
#include "tests/links/links_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::links;

using namespace links_test;

namespace {

// Functions, not constants: the calendar of EncodeDateTime is not there yet
// while constants of this file are made.
TDateTime T1() { return EncodeDateTime(2024, 5, 1, 12, 0, 1, 250); }
TDateTime T2() { return EncodeDateTime(2024, 5, 1, 12, 0, 1, 251); }

AircraftRecord Plane()
{
    AircraftRecord a{};
    a.InUse = 1;
    a.Icao24 = 0x3C6586;
    a.Ident.Set("DLH4AB  ", 8);
    a.Altitude = 37000;
    a.Speed = 451.5;
    a.Heading = 3 * M_PI / 2;
    a.Lat = 51.1234;
    a.Lon = 6.5432;
    a.VertRate = -1216;
    a.ModeAText.Set("7421", 4);
    return a;
}

QByteArray Air(const AircraftRecord& a, int slot, TDateTime t1 = T1(), TDateTime t2 = T2())
{
    char buf[kServerLineMax + 1];
    return QByteArray(buf, BuildAirLine(buf, slot, a, t1, t2));
}

QByteArray Msg(const AircraftRecord& a, int slot, int type, bool h180 = false)
{
    char buf[kServerLineMax + 1];
    return QByteArray(buf, BuildMsgLine(buf, slot, type, a, T1(), T2(), h180));
}

const char kHead[] = "0,5,3C6586,5,2024/05/01,12:00:01.250,2024/05/01,12:00:01.251";

}  // namespace

TEST(DecodedLines, AirLineIsTheTenHeadFields)
{
    AircraftRecord a = Plane();
    EXPECT_EQ(Air(a, 5), QByteArray("AIR,0,") + kHead);
    a.Icao24 = 0x00ABCD;
    EXPECT_EQ(Air(a, 0, T1(), T1()), QByteArray("AIR,0,0,0,00ABCD,0,2024/05/01,12:00:01.250,2024/05/01,12:00:01.250"));
}

TEST(DecodedLines, IdLineCarriesTheCallsignAsStored)
{
    AircraftRecord a = Plane();
    char buf[kServerLineMax + 1];
    EXPECT_EQ(QByteArray(buf, BuildIdLine(buf, 5, a, T1(), T2())), QByteArray("ID,0,") + kHead + ",DLH4AB  ");
    a.Ident.Clear();
    EXPECT_EQ(QByteArray(buf, BuildIdLine(buf, 5, a, T1(), T2())), QByteArray("ID,0,") + kHead + ",");
}

TEST(DecodedLines, MsgFieldsFilledByTransmissionType)
{
    const AircraftRecord a = Plane();
    const struct {
        int type;
        const char* tail;   // fields 11-22
    } cases[] = {
        {1, "DLH4AB  ,,,,,,,,0,0,0,0"},
        {2, ",37000,452,270,51.1234,6.5432,,,0,0,0,0"},
        {3, ",37000,,,51.1234,6.5432,,,0,0,0,0"},
        {4, ",,452,270,,,-1216,,0,0,0,0"},
        {5, ",37000,,,,,,,0,0,0,0"},
        {6, ",37000,,,,,,7421,0,0,0,0"},
        {7, ",,,,,,,,0,0,0,0"},
        {8, ",,,,,,,,0,0,0,0"},
    };
    for (const auto& c : cases) {
        const QByteArray line = Msg(a, 5, c.type);
        EXPECT_EQ(line, "MSG," + QByteArray::number(c.type) + "," + kHead + "," + c.tail) << c.type;
        EXPECT_EQ(line.count(','), 21) << c.type;
    }
}

TEST(DecodedLines, LineLongerThanTheMostIsCutToItsFirstCharacters)
{
    // Every field at its longest: the line, written in full, passes
    // kServerLineMax and is sent as its first kServerLineMax characters.
    AircraftRecord a = Plane();
    a.Altitude = std::numeric_limits<int32_t>::min();
    a.Speed = -1e300;
    a.Lat = -1.5e57;
    a.Lon = -2.5e57;
    const int slot = std::numeric_limits<int>::max();
    auto fixed4 = [](double v) {
        char buf[80];
        const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 4);
        return QByteArray(buf, static_cast<qsizetype>(r.ptr - buf));
    };
    const QByteArray full = "MSG,2,0,2147483647,3C6586,2147483647,2024/05/01,12:00:01.250,2024/05/01,12:00:01.251,,"
                            "-2147483648,-1000000000000000,270," +
                            fixed4(a.Lat) + "," + fixed4(a.Lon) + ",,,0,0,0,0";
    ASSERT_GT(full.size(), kServerLineMax);
    char buf[kServerLineMax + 1];
    EXPECT_EQ(QByteArray(buf, BuildMsgLine(buf, slot, 2, a, T1(), T2(), false)), full.left(kServerLineMax));
    // A line within the limit is whole.
    a.Lat = 51.1234;
    EXPECT_TRUE(Msg(a, 5, 2).endsWith(",51.1234," + fixed4(a.Lon) + ",,,0,0,0,0"));
}

TEST(DecodedLines, MsgTypeThreeAsTheExampleShows)
{
    AircraftRecord a{};
    a.Icao24 = 0x4840D6;
    a.Altitude = 37000;
    a.Lat = 51.1234;
    a.Lon = 6.5432;
    a.Heading = kHeadingUnknown;
    EXPECT_TRUE(Msg(a, 3, 3).endsWith("12:00:01.251,,37000,,,51.1234,6.5432,,,0,0,0,0"));
}

TEST(DecodedLines, NumbersOfTheMsgFields)
{
    AircraftRecord a = Plane();
    const struct {
        double lat, lon;
        const char* want;
    } pos[] = {
        {-0.5, 12.34567, "-0.5000,12.3457"},
        {-33.86786, -151.20732, "-33.8679,-151.2073"},
        {89.99999, 179.99996, "90.0000,180.0000"},
    };
    for (const auto& p : pos) {
        a.Lat = p.lat;
        a.Lon = p.lon;
        EXPECT_TRUE(Msg(a, 5, 3).endsWith(QByteArray(",") + p.want + ",,,0,0,0,0")) << Msg(a, 5, 3).constData();
    }
    // Ground speed rounds halves to the even neighbour.
    const struct {
        double speed;
        const char* want;
    } speeds[] = {{12.5, ",12,"}, {13.5, ",14,"}, {0.49, ",0,"}, {612.51, ",613,"}};
    for (const auto& s : speeds) {
        a.Speed = s.speed;
        EXPECT_TRUE(Msg(a, 5, 4).contains(QByteArray("12:00:01.251,,") + s.want)) << s.speed;
    }
}

// Latitude and longitude are the exact decimal value rounded to four places
// (as std::to_chars gives it), ties and near-ties included; integers of
// every size and sign are written in full.
TEST(DecodedLines, NumberFieldsAgreeWithTheExactConversion)
{
    AircraftRecord a = Plane();
    auto exact = [](double v) {
        char b[64];
        const auto r = std::to_chars(b, b + sizeof b, v, std::chars_format::fixed, 4);
        return QByteArray(b, static_cast<int>(r.ptr - b));
    };
    std::vector<double> values = {0.0, -0.0, -0.00001, 0.00005, 0.03125, -0.03125, 1.00005, 0.99995, 179.99995,
                                  -179.99995, 89.99999, 2.5e-5, 1e5, -1e5, 123456.78915, 1e12, -7.5e-5};
    // Halves of the fourth place that a double holds exactly, and their
    // neighbours.
    for (int k = 1; k < 2000; k += 2) {
        const double half = k / 32.0;   // 312.5 x 10^-4 for k = 1
        values.push_back(half);
        values.push_back(std::nextafter(half, 0.0));
        values.push_back(std::nextafter(half, 1.0e9));
    }
    uint64_t x = 88172645463325252ull;
    for (int i = 0; i < 20000; ++i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        values.push_back((static_cast<double>(x >> 11) / 9007199254740992.0 - 0.5) * 360.0);
    }
    for (double v : values) {
        a.Lat = v;
        a.Lon = -v;
        const QByteArray want = "," + exact(v) + "," + exact(-v) + ",,,0,0,0,0";
        ASSERT_TRUE(Msg(a, 5, 3).endsWith(want)) << v << " " << Msg(a, 5, 3).constData();
    }
    for (int32_t alt : {0, 7, -7, 10, 99, 100, -1200, 123456789, INT32_MAX, INT32_MIN}) {
        a.Altitude = alt;
        ASSERT_TRUE(Msg(a, 5, 5).contains(",," + QByteArray::number(alt) + ",,,")) << alt;
    }
}

TEST(DecodedLines, TrackFollowsTheHeadingRangeAndIsEmptyWithoutHeading)
{
    AircraftRecord a = Plane();
    a.Speed = 100;
    a.VertRate = 0;
    a.Heading = 3 * M_PI / 2;
    EXPECT_TRUE(Msg(a, 5, 4, false).contains(",,100,270,,,0,"));
    EXPECT_TRUE(Msg(a, 5, 4, true).contains(",,100,-90,,,0,"));
    a.Heading = kHeadingUnknown;
    EXPECT_TRUE(Msg(a, 5, 4, false).contains(",,100,,,,0,")) << Msg(a, 5, 4).constData();
    EXPECT_TRUE(Msg(a, 5, 2, true).contains(",37000,100,,51.1234,"));
    // Every other heading reads as the lists show it.
    for (int i = 0; i <= 720; ++i) {
        const double rad = (i - 360) * M_PI / 360.0;
        for (bool h180 : {false, true}) {
            const QByteArray want = ",,100," + FormatAngle(rad, h180).toLatin1() + ",,,0,";
            a.Heading = rad;
            ASSERT_TRUE(Msg(a, 5, 4, h180).contains(want)) << i << " " << h180;
        }
    }
}

TEST(DecodedLines, DateAndTimeFields)
{
    const struct {
        TDateTime t;
        const char* want;
    } cases[] = {
        {EncodeDateTime(2024, 2, 29, 0, 0, 0, 0), "2024/02/29,00:00:00.000"},
        {EncodeDateTime(1999, 12, 31, 23, 59, 59, 999), "1999/12/31,23:59:59.999"},
        {EncodeDateTime(2024, 12, 31, 23, 59, 59, 999) + SecondsToDays(0.0006), "2025/01/01,00:00:00.000"},
        {EncodeDateTime(2100, 3, 1, 7, 8, 9, 10), "2100/03/01,07:08:09.010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerDateTime(c.t), QString::fromLatin1(c.want));
    // The same reading as the program's other time texts.
    for (int i = 0; i < 2000; ++i) {
        const TDateTime t = 40000.0 + i * 7.123456789;
        ASSERT_EQ(ServerDateTime(t), FormatDateTime(QStringLiteral("yyyy\"/\"mm\"/\"dd\",\"hh:nn:ss.zzz"), t)) << i;
    }
}

namespace {
QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TEST(DecodedLines, DateAndTimeMadeOncePerMillisecondReadAsMadeAfresh)
{
    constexpr double ms = 1.0 / 86400000.0;
    const TDateTime boundaries[] = {
        EncodeDateTime(2024, 5, 1, 12, 0, 1, 251),   // millisecond
        EncodeDateTime(2024, 5, 1, 12, 0, 2, 0),     // second
        EncodeDateTime(2024, 5, 1, 12, 1, 0, 0),     // minute
        EncodeDateTime(2024, 5, 1, 13, 0, 0, 0),     // hour
        EncodeDateTime(2024, 5, 2, 0, 0, 0, 0),      // day
        EncodeDateTime(2024, 3, 1, 0, 0, 0, 0),      // after a leap day
        EncodeDateTime(2025, 1, 1, 0, 0, 0, 0),      // year
        EncodeDateTime(2000, 1, 1, 0, 0, 0, 0),      // century
        0.0,
    };
    AircraftRecord a{};
    a.InUse = 1;
    a.Icao24 = 0x3C6586;
    a.Altitude = 37000;
    a.Lat = 51.5;
    a.Lon = 6.25;
    ServerDateTimeText times;
    char cached[kServerLineMax + 1], fresh[kServerLineMax + 1];
    for (TDateTime b : boundaries) {
        for (double k = -3.0; k <= 3.0; k += 0.25) {
            const TDateTime t1 = b + k * ms;
            // Fields 9/10 a little later, sometimes in the next millisecond.
            const TDateTime t2 = t1 + 0.6 * ms;
            ASSERT_EQ(Bytes(times.Text(t1)), ServerDateTime(t1).toLatin1()) << t1;
            ASSERT_EQ(QByteArray(cached, BuildMsgLine(cached, 5, 3, a, t1, t2, false, &times)),
                      QByteArray(fresh, BuildMsgLine(fresh, 5, 3, a, t1, t2, false)))
                << t1;
            // Both times alike, as within a pass: fields 7 to 10 as one text.
            ASSERT_EQ(QByteArray(cached, BuildMsgLine(cached, 5, 3, a, t2, t2, false, &times)),
                      QByteArray(fresh, BuildMsgLine(fresh, 5, 3, a, t2, t2, false)))
                << t2;
            ASSERT_EQ(QByteArray(cached, BuildAirLine(cached, 5, a, t1, t1, &times)),
                      QByteArray(fresh, BuildAirLine(fresh, 5, a, t1, t1)))
                << t1;
            ASSERT_EQ(QByteArray(cached, BuildIdLine(cached, 5, a, t2, t1, &times)),
                      QByteArray(fresh, BuildIdLine(fresh, 5, a, t2, t1)))
                << t1;
        }
    }
    // The clock set back is formatted again.
    const TDateTime t = T1();
    for (TDateTime x : {t, t - 1, t, t - 2 * ms, t + 2 * ms})
        ASSERT_EQ(Bytes(times.Text(x)), ServerDateTime(x).toLatin1()) << x;
}

// Fields 13 and 14 are kept from line to line: whatever the speed and
// heading do, a line with the kept text reads as one made afresh.
TEST(DecodedLines, SpeedAndTrackKeptReadAsMadeAfresh)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double speed, heading;
        bool h180;
    } steps[] = {
        {451.5, 3 * M_PI / 2, false}, {451.5, 3 * M_PI / 2, false},  // the same again
        {451.5, 3 * M_PI / 2, true},                                 // the other track range
        {452.5, 3 * M_PI / 2, true},                                 // the speed
        {452.5, 0.1, true},           {452.5, -0.0, true},  {452.5, 0.0, true},
        {452.5, kHeadingUnknown, true},                              // no heading any more
        {nan, 0.1, false},            {nan, 0.1, false},    {-1e300, 2.0, false},
        {451.5, 3 * M_PI / 2, false},                                // the first one back
    };
    AircraftRecord a = Plane();
    SpeedTrackText kept;
    char cached[kServerLineMax + 1], fresh[kServerLineMax + 1];
    for (size_t i = 0; i < std::size(steps); ++i) {
        a.Speed = steps[i].speed;
        a.Heading = steps[i].heading;
        for (int type : {4, 2, 3}) {
            ASSERT_EQ(QByteArray(cached, BuildMsgLine(cached, 5, type, a, T1(), T2(), steps[i].h180, nullptr, &kept)),
                      QByteArray(fresh, BuildMsgLine(fresh, 5, type, a, T1(), T2(), steps[i].h180)))
                << i << " " << type;
        }
    }
}

// Field 12 is kept from line to line: whatever the altitude does, a line
// with the kept text reads as one made afresh.
TEST(DecodedLines, AltitudeKeptReadsAsMadeAfresh)
{
    const int32_t steps[] = {37000, 37000, 37025, 0,     0,         -1000,     -975,    5,
                             99999, 100000, 123456789, -123456789, INT32_MAX, INT32_MIN, 37000};
    AircraftRecord a = Plane();
    AltitudeFieldText kept;
    char cached[kServerLineMax + 1], fresh[kServerLineMax + 1];
    for (size_t i = 0; i < std::size(steps); ++i) {
        a.Altitude = steps[i];
        for (int type : {2, 3, 5, 6, 4}) {
            ASSERT_EQ(QByteArray(cached,
                                 BuildMsgLine(cached, 5, type, a, T1(), T1(), false, nullptr, nullptr, &kept)),
                      QByteArray(fresh, BuildMsgLine(fresh, 5, type, a, T1(), T1(), false)))
                << i << " " << type;
        }
    }
}

// ---- over sockets ----

namespace {

struct ServerFixture : ::testing::Test {
    Station st;
    NetworkLinks& links = *st.links;
    FakeClock clock{T1()};
    ScopedClock scoped{&clock};

    quint16 Port() const { return links.ServerSocket.Port; }
    void Start()
    {
        links.ServerStartStop();
        ASSERT_TRUE(links.ServerActive());
    }
    // A client that has had its welcome.
    std::unique_ptr<Sink> Client()
    {
        auto s = std::make_unique<Sink>(Port());
        EXPECT_TRUE(s->WaitConnected());
        EXPECT_TRUE(s->WaitBytes(kWelcome.size()));
        return s;
    }
    AircraftRecord& Slot(int slot, int address)
    {
        AircraftRecord& a = st.planes[slot];
        a.InUse = 1;
        a.Icao24 = address;
        a.Heading = kHeadingUnknown;
        if (st.planes.MaxPlaneIndex < slot)
            st.planes.MaxPlaneIndex = slot;
        return a;
    }
    // A last line to every client: once a client has it, all that was sent
    // before it has arrived, so nothing more can be on the way.
    void SendMark() { links.ServerSendToAll(QString::fromLatin1(kMark)); }
    static bool WaitMark(Sink& s) { return WaitFor([&] { return s.data.endsWith(QByteArray(kMark) + "\r\n"); }); }
    static QByteArray Unmarked(const Sink& s) { return s.data.chopped(static_cast<qsizetype>(sizeof kMark - 1) + 2); }
    static constexpr char kMark[] = "-- mark --";
    static inline const QByteArray kWelcome{"Server: Welcome to the adsb-server\n\r"};
};

}  // namespace

TEST_F(ServerFixture, StartStopReportsAndSwitchesTheControls)
{
    EXPECT_EQ(links.ServerButtonState().Image, 15);
    EXPECT_EQ(links.ServerButtonState().Hint, QStringLiteral("start SERVER (decoded data)"));
    int changes = 0;
    QObject::connect(&links, &NetworkLinks::controlsChanged, [&] { ++changes; });
    Start();
    EXPECT_EQ(links.ServerButtonState().Image, 14);
    EXPECT_EQ(links.ServerButtonState().Hint, QStringLiteral("stop SERVER (decoded data)"));
    EXPECT_TRUE(links.ServerButtonState().Checked);
    links.ServerStartStop();
    EXPECT_FALSE(links.ServerActive());
    EXPECT_EQ(links.ServerButtonState().Image, 15);
    EXPECT_FALSE(links.ServerButtonState().Checked);
    EXPECT_EQ(st.info.lines, QStringList({"Server: Server started", "Server: Server stoped"}));
    EXPECT_EQ(changes, 2);
}

TEST_F(ServerFixture, NewClientAloneGetsTheWelcome)
{
    Start();
    auto a = Client();
    EXPECT_EQ(a->data, kWelcome);
    auto b = Client();
    SendMark();
    ASSERT_TRUE(WaitMark(*a));
    ASSERT_TRUE(WaitMark(*b));
    EXPECT_EQ(Unmarked(*a), kWelcome);
    EXPECT_EQ(Unmarked(*b), kWelcome);
    EXPECT_EQ(st.info.lines.count(QStringLiteral("Server: new Client connected")), 2);
}

TEST_F(ServerFixture, LinesReachEveryClientInOrder)
{
    Start();
    auto a = Client();
    auto b = Client();
    Slot(5, 0x3C6586);
    AircraftRecord& p = Slot(7, 0x4840D6);
    p.Ident.Set("KLM1023 ", 8);
    p.Altitude = 37000;
    p.Lat = 51.1234;
    p.Lon = 6.5432;

    links.ServerSendAir(5);
    links.ServerSendAir(7);
    links.ServerSendId(7);
    links.ServerSendMsg(7, 3);
    links.ServerSendMsg(7, 8);
    links.ServerSendToAll(QStringLiteral("free text"));

    const QByteArray when = "2024/05/01,12:00:01.250,2024/05/01,12:00:01.250";
    const QByteArray want = kWelcome + "AIR,0,0,5,3C6586,5," + when + "\r\n" +
                            "AIR,0,0,7,4840D6,7," + when + "\r\n" +
                            "ID,0,0,7,4840D6,7," + when + ",KLM1023 \r\n" +
                            "MSG,3,0,7,4840D6,7," + when + ",,37000,,,51.1234,6.5432,,,0,0,0,0\r\n" +
                            "MSG,8,0,7,4840D6,7," + when + ",,,,,,,,,0,0,0,0\r\n" + "free text\r\n";
    SendMark();
    ASSERT_TRUE(WaitMark(*a));
    ASSERT_TRUE(WaitMark(*b));
    EXPECT_EQ(Unmarked(*a).toStdString(), want.toStdString());
    EXPECT_EQ(Unmarked(*b).toStdString(), want.toStdString());
}

TEST_F(ServerFixture, SlotTakenOverByAnotherAircraftCarriesItsAddress)
{
    Start();
    auto a = Client();
    Slot(5, 0x3C6586);
    links.ServerSendAir(5);
    links.ServerSendMsg(5, 8);
    // The aircraft leaves and another one gets its slot.
    Slot(5, 0x4840D6);
    links.ServerSendMsg(5, 8);
    links.ServerSendAir(5);
    Slot(12, 0x0000AB);
    links.ServerSendAir(12);

    const QByteArray when = "2024/05/01,12:00:01.250,2024/05/01,12:00:01.250";
    const QByteArray want = kWelcome + "AIR,0,0,5,3C6586,5," + when + "\r\n" +
                            "MSG,8,0,5,3C6586,5," + when + ",,,,,,,,,0,0,0,0\r\n" +
                            "MSG,8,0,5,4840D6,5," + when + ",,,,,,,,,0,0,0,0\r\n" +
                            "AIR,0,0,5,4840D6,5," + when + "\r\n" + "AIR,0,0,12,0000AB,12," + when + "\r\n";
    SendMark();
    ASSERT_TRUE(WaitMark(*a));
    EXPECT_EQ(Unmarked(*a).toStdString(), want.toStdString());
}

TEST_F(ServerFixture, NothingSentWhileStoppedOrWithoutClients)
{
    Slot(5, 0x3C6586);
    // Not running: the calls go nowhere and nothing fails.
    links.ServerSendAir(5);
    links.ServerSendMsg(5, 3);
    links.ServerSendToAll(QStringLiteral("x"));
    Start();
    links.ServerSendAir(5);   // no client yet
    auto a = Client();
    links.ServerStartStop();
    EXPECT_TRUE(a->WaitClosed());
    links.ServerSendAir(5);
    links.ServerSendId(5);
    // Closed: no event can come; what was there when it closed is all.
    EXPECT_TRUE(HoldsFor([&] { return a->data == kWelcome; }, 30));
    // A slot outside the table is ignored.
    Start();
    auto b = Client();
    links.ServerSendAir(-1);
    links.ServerSendMsg(256, 3);
    links.ServerSendAir(5);
    SendMark();
    ASSERT_TRUE(WaitMark(*b));
    EXPECT_TRUE(b->data.mid(kWelcome.size()).startsWith("AIR,0,0,5,"));
    EXPECT_EQ(b->Lines().size(), 2);   // the AIR line and the mark
}

TEST_F(ServerFixture, ClientTextGetsNoReactionAndLeavingIsCounted)
{
    Start();
    auto a = Client();
    auto b = Client();
    a->socket.write("hello server\r\nAIR?\r\n");
    a->socket.write(QByteArray(100000, 'x'));
    ASSERT_TRUE(WaitFor([&] { return a->socket.bytesToWrite() == 0; }));
    // No answer is the point: a short window in which none may come.
    EXPECT_TRUE(HoldsFor([&] { return a->data == kWelcome; }, 100));
    Slot(5, 0x3C6586);
    links.ServerSendAir(5);
    ASSERT_TRUE(a->WaitBytes(kWelcome.size() + 10));

    a->socket.disconnectFromHost();
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() == 1; }));
    // The count is taken as the client leaves, the leaving one still held.
    EXPECT_EQ(st.info.lines.last(), QStringLiteral("Server: client disconnected - Sockets: 2"));
    b->socket.abort();
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() == 0; }));
    EXPECT_EQ(st.info.lines.last(), QStringLiteral("Server: client disconnected - Sockets: 1"));
    for (const QString& l : st.info.lines)
        EXPECT_FALSE(l.startsWith(QStringLiteral("Server: Client-error"))) << l.toStdString();
}

TEST_F(ServerFixture, PortInUseIsReportedAndTheServerStaysOff)
{
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::Any, Port()));
    links.ServerStartStop();
    EXPECT_FALSE(links.ServerActive());
    ASSERT_EQ(st.info.lines.size(), 1);
    const QString prefix = QStringLiteral("Server: cannot open port %1 - ").arg(Port());
    EXPECT_TRUE(st.info.lines[0].startsWith(prefix)) << st.info.lines[0].toStdString();
    EXPECT_GT(st.info.lines[0].size(), prefix.size());   // the platform's text follows
    EXPECT_EQ(links.ServerButtonState().Image, 15);
    EXPECT_FALSE(links.ServerButtonState().Checked);
    // Free again: the next toggle opens it.
    other.close();
    links.ServerStartStop();
    EXPECT_TRUE(links.ServerActive());
    EXPECT_EQ(st.info.lines.last(), QStringLiteral("Server: Server started"));
}

TEST_F(ServerFixture, PortCannotChangeWhileActive)
{
    const quint16 p = Port();
    EXPECT_EQ(links.SetServerPort(QStringLiteral("40001")), PortEditResult::Applied);
    EXPECT_EQ(links.ServerSocket.Port, 40001);
    links.ServerSocket.Port = p;
    Start();
    EXPECT_EQ(links.SetServerPort(QStringLiteral("40001")), PortEditResult::Refused);
    EXPECT_EQ(links.SetServerPort(QString::number(p)), PortEditResult::Applied);
    EXPECT_EQ(links.ServerSocket.Port, p);
}

namespace {

// A loopback client that connects and then never reads.
struct StalledClient {
    int fd = -1;
    explicit StalledClient(quint16 port)
    {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int small = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~StalledClient()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

TEST_F(ServerFixture, ClientThatDoesNotReadIsCutOff)
{
    Start();
    links.ServerSocket.StallMs = 200;   // not seconds in a test
    auto reader = Client();
    StalledClient stalled(Port());
    ASSERT_GE(stalled.fd, 0);
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() == 2; }));
    Slot(5, 0x3C6586);

    // Lines go out once per "frame" until the stalled client is dropped.
    qint64 sent = 0;
    const qint64 budget = 64LL << 20;
    while (links.ServerSocket.ClientCount() == 2 && sent < budget) {
        for (int i = 0; i < 200; ++i)
            links.ServerSendMsg(5, 8);
        sent += 200 * 94;
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(links.ServerSocket.ClientCount(), 1);
    EXPECT_TRUE(st.info.lines.contains(QStringLiteral("Server: client not reading - disconnected")));
    EXPECT_TRUE(st.info.lines.contains(QStringLiteral("Server: client disconnected - Sockets: 2")));
    // The reading client got every line, whole and in order.
    links.ServerSendToAll(QStringLiteral("END"));
    ASSERT_TRUE(WaitFor([&] { return reader->data.endsWith("END\r\n"); }, 20000));
    ASSERT_TRUE(reader->data.startsWith(kWelcome));
    const QList<QByteArray> lines = reader->data.mid(kWelcome.size()).split('\n');
    ASSERT_GT(lines.size(), 1000);
    for (qsizetype i = 0; i + 2 < lines.size(); ++i)
        ASSERT_TRUE(lines[i].startsWith("MSG,8,0,5,3C6586,5,") && lines[i].endsWith(",,,,,,,,0,0,0,0\r")) << i;
}

// Bursts larger than the system takes at once: part of each goes to the
// system straight away, the rest waits in the socket; the client gets
// every byte in order, across bursts too.
TEST_F(ServerFixture, EveryByteOfLargeBurstsArrivesInOrder)
{
    Start();
    auto reader = Client();
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() == 1; }));
    QByteArray want = kWelcome;
    for (int burst = 0; burst < 4; ++burst) {
        for (int i = 0; i < 40000; ++i) {
            const QByteArray line = "line " + QByteArray::number(burst * 40000 + i) + " of burst " +
                                    QByteArray::number(burst) + ", longer than most to fill the system's buffer";
            links.ServerSocket.SendToAll(line);
            want += line + "\r\n";
        }
        links.FlushServers();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    ASSERT_TRUE(WaitFor([&] { return reader->data.size() >= want.size(); }, 30000));
    EXPECT_TRUE(reader->data == want);
    EXPECT_EQ(links.ServerSocket.ClientCount(), 1);
}

// A burst (more than the pending limit in one pass) and a client that reads
// slowly are kept; a client that stops reading goes once it has stayed
// above the limit for the stall time, well before the hard cap.
TEST_F(ServerFixture, BurstsAndSlowReadersAreKeptStalledClientsGo)
{
    Start();
    auto reader = Client();
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() == 1; }));
    Slot(5, 0x3C6586);
    for (int i = 0; i < 40000; ++i)   // about 3.7 MB in one pass
        links.ServerSendMsg(5, 8);
    links.ServerSendToAll(QStringLiteral("END"));
    ASSERT_TRUE(WaitFor([&] { return reader->data.endsWith("END\r\n"); }, 20000));
    EXPECT_EQ(links.ServerSocket.ClientCount(), 1);
    EXPECT_FALSE(st.info.lines.join(QLatin1Char('|')).contains(QStringLiteral("not reading")));

    links.ServerSocket.MaxPending = 64 * 1024;
    links.ServerSocket.StallMs = 300;
    StalledClient stalled(Port());
    ASSERT_GE(stalled.fd, 0);
    ASSERT_TRUE(WaitFor([&] { return links.ServerSocket.ClientCount() == 2; }));
    QElapsedTimer t;
    t.start();
    qint64 sent = 0;
    while (links.ServerSocket.ClientCount() == 2 && t.elapsed() < 10000) {
        for (int i = 0; i < 50; ++i)
            links.ServerSendMsg(5, 8);
        sent += 50 * 94;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(links.ServerSocket.ClientCount(), 1);
    EXPECT_GE(t.elapsed(), 300);
    EXPECT_LT(sent, links.ServerSocket.HardLimit);
    EXPECT_TRUE(st.info.lines.contains(QStringLiteral("Server: client not reading - disconnected")));
}

namespace {

// What a client that stalled and then reads again gets: the lines until the
// mark when it is still served, or the lines queued for it and then the end
// of the connection when it was cut off.
enum class Fate { Served, CutOff, Undecided };
Fate ReadOut(const StalledClient& c, const char* mark)
{
    QByteArray got;
    char buf[65536];
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
        const ssize_t k = ::recv(c.fd, buf, sizeof buf, MSG_DONTWAIT);
        if (k == 0 || (k < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return got.endsWith(QByteArray(mark) + "\r\n") ? Fate::Served : Fate::CutOff;
        if (k > 0) {
            got.append(buf, k);
            if (got.endsWith(QByteArray(mark) + "\r\n"))
                return Fate::Served;
            continue;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return Fate::Undecided;
}

}  // namespace

// Clients that each stay within their own limits hold no more than the
// server's bound together: past it the clients furthest behind go first,
// and a client that reads is served on.
TEST_F(ServerFixture, StalledClientsTogetherStayWithinTheBoundTheFurthestBehindGoFirst)
{
    Start();
    LineServer& server = links.ServerSocket;
    server.MaxPending = server.HardLimit;   // their own limits never cut them off here
    server.StallMs = 600000;
    server.TotalLimit = qint64(3) << 20;
    auto reader = Client();
    Slot(5, 0x3C6586);
    auto send = [&](qint64 bytes) {
        for (qint64 sent = 0; sent < bytes; sent += 20 * 94) {
            for (int i = 0; i < 20; ++i)
                links.ServerSendMsg(5, 8);
            links.FlushServers();
            ASSERT_LE(server.HeldBytes(), server.TotalLimit);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        }
    };
    // Four clients stall early and fall 400 KB behind; four more stall
    // later.
    std::vector<std::unique_ptr<StalledClient>> early, late;
    for (int i = 0; i < 4; ++i)
        early.push_back(std::make_unique<StalledClient>(Port()));
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 5; }));
    send(400 * 1024);
    ASSERT_EQ(server.ClientCount(), 5);
    for (int i = 0; i < 4; ++i)
        late.push_back(std::make_unique<StalledClient>(Port()));
    ASSERT_TRUE(WaitFor([&] { return server.ClientCount() == 9; }));
    // Until the bound has cut off four of them.
    QElapsedTimer t;
    t.start();
    while (server.ClientCount() > 5 && t.elapsed() < 20000)
        send(50 * 1024);
    ASSERT_EQ(server.ClientCount(), 5);
    EXPECT_EQ(st.info.lines.count(QStringLiteral("Server: client not reading - disconnected")), 4);
    // Those left hold what the bound allows them, not less.
    EXPECT_GT(server.HeldBytes(), server.TotalLimit / 4);

    SendMark();
    ASSERT_TRUE(WaitMark(*reader));
    for (const auto& c : early)
        EXPECT_EQ(ReadOut(*c, kMark), Fate::CutOff);
    for (const auto& c : late)
        EXPECT_EQ(ReadOut(*c, kMark), Fate::Served);
    EXPECT_EQ(server.ClientCount(), 5);
}
