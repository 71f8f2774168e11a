/*
 * Tests the GPS path from serial bytes to map moves, the satellite sky and the value texts. Poller
 * wires a fake serial port and a recording host into a GpsReceiver, fixes the clock and opens the
 * port with a first poll. Each later poll hands the received bytes to NmeaSplitter, which cuts out
 * sentences and checks them, and the sentences are read into GpsData, with the host told of moves,
 * failed opens and lost lines. Most polls end with "$" because a sentence is only taken once a
 * character follows its line end. The sky plot and texts are then drawn from GpsData.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <cmath>

#include "links/gps_receiver.h"
#include "links/gps_sky_plot.h"
#include "platform/canvas.h"
#include "sim/fake_serial_port.h"
#include "sim/gps_sim.h"

using namespace korvantis::platform;
using namespace korvantis::links;
namespace sim = korvantis::sim;

namespace {

// Wraps a sentence body in "$" and "*" plus the checksum the simulator computes, giving a sentence
// the splitter accepts.
QByteArray WithSum(const QByteArray& body) { return "$" + body + "*" + sim::NmeaChecksum(body); }

// The poll's host: where the map was sent, and failed opens.
struct RecordingGpsHost : GpsReceiver::Host {
    void OpenFailed() override { ++failures; }
    void PortLost(const QString& reason) override { lost << reason; }
    void MoveTo(double lat, double lon) override { moves.push_back({lat, lon}); }
    int failures = 0;
    QStringList lost;
    std::vector<std::pair<double, double>> moves;
};

// Members are built in the order they are declared, so the clock is set before the receiver
// exists, and the port and host exist before the receiver takes them. The constructor turns the
// receiver on and polls once to open the port.
struct Poller {
    Poller() : receiver(port, host)
    {
        receiver.Switch(true);
        receiver.Poll();   // opens the port
    }
    void Poll(const QByteArray& bytes)
    {
        port.Receive(bytes);
        receiver.Poll();
    }
    // A fixed time that every age and timeout is measured from; tests move it on with
    // AdvanceSeconds.
    FakeClock clock{46000.5};
    ScopedClock scoped{&clock};
    sim::FakeSerialPort port;
    RecordingGpsHost host;
    GpsReceiver receiver;
};

// Appends all of the text at once and drains every sentence the splitter yields, for counting.
QList<QByteArray> SplitAll(const QByteArray& text)
{
    NmeaSplitter s;
    s.Append(text);
    QList<QByteArray> out;
    QByteArray one;
    while (s.Next(one))
        out << one;
    return out;
}

}  // namespace

// The checksum is compared without regard to hex case, a wrong digit drops the sentence, and a
// sentence without "*" is taken unchecked.
TEST(NmeaSplitterTest, ChecksumRules)
{
    const QByteArray body = "GPGLL,4916.45,N,12311.12,W,225444,A";
    const QByteArray good = WithSum(body);
    QByteArray lower = good;
    lower.replace(lower.size() - 2, 2, lower.right(2).toLower());
    QByteArray wrong = good;
    // Switches the last checksum digit between '0' and '1', so it always differs from the correct
    // one.
    wrong[wrong.size() - 1] = wrong[wrong.size() - 1] == '0' ? '1' : '0';
    struct Case {
        QByteArray text;
        int sentences;
    } cases[] = {
        {good + "\r\n", 1},
        {lower + "\r\n", 1},
        {wrong + "\r\n", 0},
        {"$" + body + "\r\n", 1},      // no checksum: taken unchecked
        {"$GPA\r\n$GPB\r\n", 0},        // 6 characters or fewer
        {good + "\r", 0},               // the line end is the last character: waits
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitAll(c.text).size(), c.sentences) << c.text.constData();
}

TEST(NmeaSplitterTest, SentenceSplitAcrossPollsWaitsForTerminatorAndOneMore)
{
    // The sentence arrives in pieces. "\r" as the last received character is not enough; the
    // splitter yields the sentence only when the "\n" after it arrives.
    const QByteArray s = WithSum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W");
    NmeaSplitter split;
    QByteArray out;
    split.Append(s.left(20));
    EXPECT_FALSE(split.Next(out));
    split.Append(s.mid(20) + "\r");
    EXPECT_FALSE(split.Next(out));
    split.Append("\n");
    ASSERT_TRUE(split.Next(out));
    EXPECT_EQ(out, s);
}

TEST(NmeaSplitterTest, ReceiveTextStaysBounded)
{
    NmeaSplitter split;
    // Bytes before any "$" are thrown away, so 5000 bytes of noise leave no text behind.
    QByteArray garbage(5000, 'x');
    split.Append(garbage);
    EXPECT_TRUE(split.Text().isEmpty());   // nothing before a "$" is kept
    QByteArray out;
    // A "$" followed by endless noise never grows past one sentence.
    split.Append("$" + QByteArray(4000, 'y'));
    EXPECT_FALSE(split.Next(out));
    EXPECT_LE(split.Text().size(), NmeaSplitter::kMaxSentence);
    // An over-long line is passed over; the sentence behind it is taken.
    const QByteArray good = WithSum("GPGLL,4916.45,N,12311.12,W,225444,A");
    split.Clear();
    // "$GPXXX," plus 120 digits makes a 127-character line. It is passed over as too long, and the
    // valid sentence behind it is still returned.
    split.Append("$GPXXX," + QByteArray(120, '1') + "\r\n" + good + "\r\n");
    ASSERT_TRUE(split.Next(out));
    EXPECT_EQ(out, good);
}

TEST(NmeaFieldsTest, Conversions)
{
    // Failed conversions leave the output at its old value 7. A latitude needs a fraction and N or
    // S.
    double v = 7;
    EXPECT_FALSE(nmea::ReadLatitude("4807", "N", v));        // no fraction
    EXPECT_FALSE(nmea::ReadLatitude("4807.038", "X", v));
    EXPECT_FALSE(nmea::ReadLatitude("", "N", v));
    EXPECT_EQ(v, 7);
    // ddmm.mmm: 48 + 7.038 / 60 = 48.1173, negated for south. 011 degrees 31 minutes west gives
    // -(11 + 31 / 60) = -11.516667.
    ASSERT_TRUE(nmea::ReadLatitude("4807.038", "S", v));
    EXPECT_NEAR(v, -48.1173, 1e-4);
    ASSERT_TRUE(nmea::ReadLongitude("01131.000", "W", v));
    EXPECT_NEAR(v, -11.516667, 1e-6);

    TDateTime t = 5;
    // hhmmss needs all six digits. The time is added to the given day, and the fractional seconds
    // are dropped.
    EXPECT_FALSE(nmea::ReadTime("12351", 46000, t));
    EXPECT_EQ(t, 5);
    ASSERT_TRUE(nmea::ReadTime("123519.75", 46000, t));
    EXPECT_NEAR((t - 46000) * 86400, 12 * 3600 + 35 * 60 + 19, 1e-6);   // fraction dropped
    TDateTime d = 0;
    // ddmmyy; a day that the month lacks is rejected.
    ASSERT_TRUE(nmea::ReadDate("230324", d));
    EXPECT_EQ(d, EncodeDateTime(2024, 3, 23));
    EXPECT_FALSE(nmea::ReadDate("310224", d));   // no 31 February

    // An empty or non-numeric field reads as 0 rather than failing.
    EXPECT_DOUBLE_EQ(nmea::ReadDecimal("-0.5"), -0.5);   // the sign is kept
    EXPECT_DOUBLE_EQ(nmea::ReadDecimal(""), 0);
    EXPECT_DOUBLE_EQ(nmea::ReadDecimal("abc"), 0);
}

TEST(NmeaReaderTest, RmcMovesMapOnceAndVDoesNot)
{
    Poller p;
    // An RMC with status A moves the map once to 48.1173 N 11.5167 E. The two-digit year 94 is
    // read as 2094.
    const QByteArray rmc = WithSum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + "\r\n";
    p.Poll(rmc + "$");
    ASSERT_EQ(p.host.moves.size(), 1u);
    EXPECT_NEAR(p.host.moves[0].first, 48.1173, 1e-4);
    EXPECT_NEAR(p.host.moves[0].second, 11.5167, 1e-4);
    EXPECT_TRUE(p.receiver.Data().Valid);
    EXPECT_EQ(p.receiver.Data().Date, EncodeDateTime(2094, 3, 23));
    EXPECT_NEAR(p.receiver.Data().Speed, 22.4, 1e-9);

    Poller q;
    // Status V: no move and not valid, but the position fields are still stored.
    q.Poll(WithSum("GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + "\r\n$");
    EXPECT_TRUE(q.host.moves.empty());
    EXPECT_FALSE(q.receiver.Data().Valid);
    EXPECT_NEAR(q.receiver.Data().Lat, 48.1173, 1e-4);   // updated all the same
}

TEST(NmeaReaderTest, FixStaysValidBetweenSentencesAndAgesOut)
{
    Poller p;
    p.Poll(WithSum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + "\r\n$");
    ASSERT_TRUE(p.receiver.Data().Valid);
    // The next poll brings only a GGA (a 1 Hz receiver polled twice a second).
    p.clock.AdvanceSeconds(0.5);
    p.Poll(WithSum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,") + "\r\n$");
    EXPECT_TRUE(p.receiver.Data().Valid);
    EXPECT_EQ(p.host.moves.size(), 1u);   // only a confirming sentence moves the map
    p.clock.AdvanceSeconds(3.0);
    p.Poll(QByteArray());
    EXPECT_FALSE(p.receiver.Data().Valid);
}

TEST(NmeaReaderTest, ValidWithoutPositionDoesNotMoveMap)
{
    Poller p;
    // Status A with empty position fields marks the fix valid but has no place to move to.
    p.Poll(WithSum("GPRMC,123519,A,,,,,022.4,084.4,230394,003.1,W") + "\r\n$");
    EXPECT_TRUE(p.receiver.Data().Valid);
    EXPECT_TRUE(p.host.moves.empty());
}

TEST(NmeaReaderTest, SentenceWithoutChecksumKeepsItsLastCharacter)
{
    Poller p;
    // Without a checksum the last character before the line end is still part of the sentence: the
    // GLL status A is read, and 123 + 11.12 / 60 gives longitude -123.18533.
    p.Poll("$GPGLL,4916.45,N,12311.12,W,225444,A\r\n$");
    EXPECT_TRUE(p.receiver.Data().Valid);
    ASSERT_EQ(p.host.moves.size(), 1u);
    EXPECT_NEAR(p.host.moves[0].second, -123.18533, 1e-5);
}

TEST(NmeaReaderTest, TalkersGnReadAndOthersIgnored)
{
    Poller gn;
    // The GN talker is read like GP. An RMC from the GL talker is ignored, so Lat stays at its
    // initial 0.
    gn.Poll(WithSum("GNRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,") + "\r\n$");
    EXPECT_EQ(gn.host.moves.size(), 1u);
    Poller other;
    other.Poll(WithSum("GLRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,,") + "\r\n$");
    EXPECT_TRUE(other.host.moves.empty());
    EXPECT_EQ(other.receiver.Data().Lat, 0);
}

TEST(NmeaReaderTest, GgaStoresAltitudeOnlyInMetresAndKeepsIntegersWhenEmpty)
{
    Poller p;
    // GGA fills fix quality, satellites used, altitude and geoid height. In the second GGA, empty
    // quality and count fields keep the old integers, and an altitude given in feet (F) is not
    // stored.
    p.Poll(WithSum("GPGGA,123519,4807.038,N,01131.000,E,2,08,0.9,545.4,M,-0.5,M,,") + "\r\n$");
    const GpsData& d = p.receiver.Data();
    EXPECT_EQ(d.FixQuality, 2);
    EXPECT_EQ(d.SatsUsed, 8);
    EXPECT_DOUBLE_EQ(d.Alt, 545.4);
    EXPECT_DOUBLE_EQ(d.Geoid, -0.5);
    p.Poll(WithSum("GPGGA,123520,4807.038,N,01131.000,E,,,0.9,600.0,F,46.9,M,,") + "\r\n$");
    EXPECT_EQ(d.FixQuality, 2);
    EXPECT_EQ(d.SatsUsed, 8);
    EXPECT_DOUBLE_EQ(d.Alt, 545.4);   // feet are not stored
}

TEST(NmeaReaderTest, GsaReadsDopsBehindShortSatelliteList)
{
    Poller p;
    // GSA: fix type, then the used-satellite slots, empty ones included, then PDOP, HDOP and VDOP.
    p.Poll(WithSum("GPGSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1") + "\r\n$");
    EXPECT_EQ(p.receiver.Data().FixType, 3);
    EXPECT_DOUBLE_EQ(p.receiver.Data().PDOP, 2.5);
    EXPECT_DOUBLE_EQ(p.receiver.Data().VDOP, 2.1);
    // A receiver that lists fewer numbers: the first non-integer is the PDOP.
    p.Poll(WithSum("GPGSA,A,2,04,05,3.5,1.5,2.5") + "\r\n$");
    EXPECT_EQ(p.receiver.Data().FixType, 2);
    EXPECT_DOUBLE_EQ(p.receiver.Data().PDOP, 3.5);
    EXPECT_DOUBLE_EQ(p.receiver.Data().HDOP, 1.5);
}

TEST(NmeaReaderTest, GsvFillsEntriesUpToTwelveAndOldOnesLeave)
{
    Poller p;
    // A reference into the GPS entries for signal set 0; the index order is system, signal set,
    // entry.
    const auto& gps = p.receiver.Data().Satellites[0][0];
    // Message 4 of 4 starts at entry (4 - 1) * 4 = 12, and only its first satellite, 30, lands
    // there. Its second satellite and the fifth message's 32 leave entry 13 and everything after
    // it empty.
    p.Poll(WithSum("GPGSV,4,4,13,30,10,200,40,31,11,201,41") + "\r\n" + WithSum("GPGSV,5,5,17,32,12,202,") + "\r\n$");
    EXPECT_EQ(gps[12].Prn, 30);
    EXPECT_EQ(gps[12].Snr, 40);
    for (int i = 13; i < kSatelliteEntries; ++i)
        EXPECT_EQ(gps[static_cast<size_t>(i)].Prn, -1) << i;
    // Empty elevation and level fields are stored as -1.
    p.Poll(WithSum("GPGSV,3,1,10,07,,,") + "\r\n$");
    EXPECT_EQ(gps[0].Prn, 7);
    EXPECT_EQ(gps[0].Elevation, -1);
    EXPECT_EQ(gps[0].Snr, -1);
    // GLONASS satellites have their own entries.
    p.Poll(WithSum("GLGSV,1,1,01,65,40,120,33") + "\r\n$");
    EXPECT_EQ(p.receiver.Data().Satellites[1][0][0].Prn, 65);
    EXPECT_EQ(gps[0].Prn, 7);
    // Not reported for a while: off the plot.
    p.clock.AdvanceSeconds(NmeaReader::kSatelliteHoldSeconds + 1);
    p.Poll(QByteArray());
    EXPECT_EQ(gps[12].Prn, -1);
    EXPECT_EQ(p.receiver.Data().Satellites[1][0][0].Prn, -1);
}

TEST(NmeaReaderTest, SwitchingClearsStateAndClosesPort)
{
    Poller p;
    // The poll ends in a partial "$GPR", so the splitter still holds text when the receiver is
    // switched off.
    p.Poll(WithSum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + "\r\n" +
           WithSum("GPGSV,1,1,01,07,40,120,33") + "\r\n$GPR");
    ASSERT_TRUE(p.port.IsOpen());
    // Switching off closes the port and clears validity, time, date, satellites and the partial
    // text, but keeps the last position.
    p.receiver.Switch(false);
    EXPECT_FALSE(p.port.IsOpen());
    const GpsData& d = p.receiver.Data();
    EXPECT_FALSE(d.Valid);
    EXPECT_EQ(d.Time, 0);
    EXPECT_EQ(d.Date, 0);
    EXPECT_EQ(d.Satellites[0][0][0].Prn, -1);
    EXPECT_TRUE(p.receiver.Splitter().Text().isEmpty());
    EXPECT_NEAR(d.Lat, 48.1173, 1e-4);   // the position stays
}

TEST(NmeaReaderTest, FailedOpenIsReported)
{
    Poller p;
    // The port is marked closed and set to fail on open; the next poll tries to open it again and
    // reports the failure to the host once.
    p.port.open = false;
    p.port.FailOpen = true;
    p.receiver.Poll();
    EXPECT_EQ(p.host.failures, 1);
}

TEST(NmeaReaderTest, NoiseAroundSentencesChangesNothingElse)
{
    // Twenty seconds of simulated output with noise bytes between sentences. The last position and
    // the 3D fix must match the simulator at second 19, and at least 18 of the seconds move the
    // map.
    sim::GpsOptions o;
    o.Noise = true;
    sim::GpsBox box(o);
    Poller p;
    for (int t = 0; t < 20; ++t) {
        p.Poll(box.SecondOf(t));
        p.clock.AdvanceSeconds(1);
    }
    double lat = 0, lon = 0;
    box.PositionAt(19, lat, lon);
    EXPECT_NEAR(p.receiver.Data().Lat, lat, 1e-4);
    EXPECT_NEAR(p.receiver.Data().Lon, lon, 1e-4);
    EXPECT_EQ(p.receiver.Data().FixType, 3);
    EXPECT_GE(p.host.moves.size(), 18u);
}

TEST(GpsSkyPlotTest, SatellitePlacesAndColours)
{
    // SatellitePoint puts elevation 90 in the centre (190, 190) and elevation 0 at radius 180.
    // Elevation 30, azimuth 45 gives r = 120 and (190 + 84.85, 190 - 84.85), rounded to (275,
    // 105).
    QImage image(kSkyPlotSize, kSkyPlotSize, QImage::Format_RGB32);
    EXPECT_EQ(SatellitePoint(image, 90, 123), QPoint(190, 190));
    EXPECT_EQ(SatellitePoint(image, 0, 90), QPoint(370, 190));
    EXPECT_EQ(SatellitePoint(image, 45, 0), QPoint(190, 100));
    EXPECT_EQ(SatelliteColour(100), 0x00FF00u);
    EXPECT_EQ(SatelliteColour(0), 0x0000FFu);

    GpsData d;
    for (auto& system : d.Satellites)
        for (auto& signal : system)
            for (auto& s : signal)
                s.Prn = -1;
    // Fields are PRN, elevation, azimuth and level. Level 100 is drawn filled in the full-level
    // colour; level -1 is drawn as a hollow circle, white inside with a black outline 5 pixels
    // out.
    d.Satellites[0][0][0] = {5, 0, 90, 100, 0};   // green, on the outer circle to the right
    d.Satellites[0][0][1] = {6, 30, 45, -1, 0};   // no signal: hollow
    DrawSkyPlot(image, d);
    EXPECT_EQ(image.pixelColor(370, 190).rgb() & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(SatellitePoint(image, 30, 45), QPoint(275, 105));
    EXPECT_EQ(image.pixelColor(275, 105).rgb() & 0xFFFFFF, 0xFFFFFFu);   // inside the hollow circle
    EXPECT_EQ(image.pixelColor(275 + 5, 105).rgb() & 0xFFFFFF, 0x000000u);   // its outline
    // Checks of the empty background, the 45-pixel circle and the vertical axis show that the plot
    // grid is drawn along with the satellites.
    EXPECT_EQ(image.pixelColor(250, 191).rgb() & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixelColor(190 + 45, 190 + 1).rgb() & 0xFFFFFF, 0x000000u);   // the 45-pixel circle
    EXPECT_EQ(image.pixelColor(190, 10).rgb() & 0xFFFFFF, 0x000000u);   // the vertical axis
}

TEST(GpsSkyPlotTest, ValueTexts)
{
    GpsData d;
    d.FixType = 3;
    d.FixQuality = 4;
    d.PDOP = 12.4;
    d.HDOP = 5.5;
    d.VDOP = 8;
    d.Speed = 0.5;
    const TextOptions texts;
    // With an invalid fix: PDOP 12.4 shows as 12, HDOP 5.5 rounds half to even to 6, speed 0.5 and
    // the zero time show "--", and the latitude is greyed out.
    GpsValueTexts v = MakeGpsValueTexts(d, texts);
    EXPECT_EQ(v.Fix.Text, "3D");
    EXPECT_EQ(v.Fix.Colour, 0x800080u);
    EXPECT_EQ(v.Quality.Text, "Real Time Kinematic");
    EXPECT_EQ(v.Pdop.Text, "12  (3D)");
    EXPECT_EQ(v.Pdop.Colour, 0x0000FFu);
    EXPECT_EQ(v.Hdop.Text, "6  (2D)");   // 5.5 rounds half to even
    EXPECT_EQ(v.Hdop.Colour, 0x008000u);
    EXPECT_EQ(v.Vdop.Colour, 0x000000u);
    EXPECT_EQ(v.Speed.Text, "--");
    EXPECT_EQ(v.Time.Text, "--");
    EXPECT_EQ(v.Valid.Text, "INVALID");
    EXPECT_EQ(v.Latitude.Colour, 0x808080u);
    // FixType 1 reads "no fix". Speed 22.5 rounds half to even to 22 kn, the course gets a degree
    // sign, and the date is written day:month:year with colons.
    d.FixType = 1;
    d.Speed = 22.5;
    d.Course = 84.4;
    d.Valid = true;
    d.Date = EncodeDateTime(2024, 3, 23);
    v = MakeGpsValueTexts(d, texts);
    EXPECT_EQ(v.Fix.Text, "no fix");
    EXPECT_EQ(v.Speed.Text, "22 kn");
    EXPECT_EQ(v.Direction.Text, QString("84") + QChar(0x00B0));
    EXPECT_EQ(v.Date.Text, "23:03:2024");
    EXPECT_EQ(v.Valid.Text, "VALID");
}

// Where the map goes, poll by poll, for sentence sequences a receiver sends
// around losing and gaining its fix.  P is 48.1173 N 11.5167 E, Q 47.5 N
// 10.0 E, Z the 0/0 of a receiver without a fix.
TEST(NmeaReaderTest, MapGoesOnlyWhereAValidSentenceReported)
{
    // Sentence bodies combined per poll below. V at 0/0 and GGA quality 0 are what a receiver
    // without a fix sends; rmcNoPlace is status A with empty position fields.
    const QByteArray rmcP = "GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230324,,";
    const QByteArray rmcQ = "GPRMC,123520,A,4730.000,N,01000.000,E,022.4,084.4,230324,,";
    const QByteArray rmcVZ = "GPRMC,123520,V,0000.0000,N,00000.0000,E,0.0,0.0,230324,,";
    const QByteArray rmcVQ = "GPRMC,123520,V,4730.000,N,01000.000,E,0.0,0.0,230324,,";
    const QByteArray rmcNoPlace = "GPRMC,123521,A,,,,,022.4,084.4,230324,,";
    const QByteArray ggaZ0 = "GPGGA,123520,0000.0000,N,00000.0000,E,0,00,99.9,,M,,M,,";
    const QByteArray ggaP1 = "GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,";
    const QByteArray gllVZ = "GPGLL,0000.0000,N,00000.0000,E,123519,V,N";
    const QByteArray gllAQ = "GPGLL,4730.000,N,01000.000,E,123520,A,A";
    using Polls = std::vector<std::vector<QByteArray>>;
    using Moves = std::vector<std::vector<std::pair<double, double>>>;   // per poll
    const std::pair<double, double> P{48.1173, 11.5167}, Q{47.5, 10.0};
    // Each case lists the sentences of each poll, the moves expected from each poll and whether
    // the fix is valid after the last one.
    struct Case {
        const char* name;
        Polls polls;
        Moves moves;
        bool validAtEnd;
    } cases[] = {
        {"A only", {{rmcP}}, {{P}}, true},
        {"A then V in one poll", {{rmcP, rmcVQ}}, {{}}, false},
        {"V then A in one poll", {{rmcVQ, rmcP}}, {{P}}, true},
        {"V only, at 0/0", {{rmcVZ, ggaZ0, gllVZ}}, {{}}, false},
        {"first fix: RMC and GGA have it, GLL still V at 0/0", {{rmcP, ggaP1, gllVZ}, {gllAQ}}, {{}, {Q}}, true},
        {"fix quality 0 gives no place for a status A", {{ggaZ0, rmcNoPlace}}, {{}}, true},
        {"fix quality 1 gives the place for a status A", {{ggaP1, rmcNoPlace}}, {{P}}, true},
        {"fix quality 0 after A cancels the move", {{rmcP, ggaZ0}}, {{}}, true},
        {"a V between polls forgets the old place", {{rmcP}, {rmcVZ}, {rmcNoPlace}}, {{P}, {}, {}}, true},
        {"a new A after V moves on", {{rmcP}, {rmcVZ}, {rmcQ}}, {{P}, {}, {Q}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Poller p;
        ASSERT_EQ(c.polls.size(), c.moves.size());
        for (size_t i = 0; i < c.polls.size(); ++i) {
            QByteArray bytes;
            for (const QByteArray& body : c.polls[i])
                bytes += WithSum(body) + "\r\n";
            // Moves are cleared before each poll so that each poll's moves are checked on their
            // own.
            p.host.moves.clear();
            p.Poll(bytes + "$");
            ASSERT_EQ(p.host.moves.size(), c.moves[i].size()) << "poll " << i;
            for (size_t k = 0; k < c.moves[i].size(); ++k) {
                EXPECT_NEAR(p.host.moves[k].first, c.moves[i][k].first, 1e-4) << "poll " << i;
                EXPECT_NEAR(p.host.moves[k].second, c.moves[i][k].second, 1e-4) << "poll " << i;
            }
            // Half a second between polls keeps the fix from ageing out inside a case.
            p.clock.AdvanceSeconds(0.5);
        }
        EXPECT_EQ(p.receiver.Data().Valid, c.validAtEnd);
    }
}

namespace {

// A receiver after NMEA 4.10: GPS on L1 C/A (signal 1) with eleven
// satellites, the L2C set (signal 6) of six of them mostly without signal
// level, Galileo on E1 (7) and E5b (2).  One satellite (23) comes without
// elevation and azimuth, as receivers report satellites they only know of.
const char* const kGsv41[] = {
    "GPGSV,3,1,11,02,45,120,42,05,30,200,38,07,10,300,31,09,60,045,44,1",
    "GPGSV,3,2,11,13,75,310,40,15,05,030,22,18,52,160,41,20,15,250,29,1",
    "GPGSV,3,3,11,21,20,100,35,23,,,28,25,05,350,,1",
    "GPGSV,2,1,06,02,45,120,,05,30,200,,07,10,300,,09,60,045,30,6",
    "GPGSV,2,2,06,13,75,310,,18,52,160,,6",
    "GAGSV,1,1,03,03,50,080,40,13,20,250,35,26,33,190,,7",
    "GAGSV,1,1,02,03,50,080,,13,20,250,,2",
};

// The same sky as an older receiver reports it: no signal ID, one set.
const char* const kGsvOld[] = {
    "GPGSV,3,1,11,02,45,120,42,05,30,200,38,07,10,300,31,09,60,045,44",
    "GPGSV,3,2,11,13,75,310,40,15,05,030,22,18,52,160,41,20,15,250,29",
    "GPGSV,3,3,11,21,20,100,35,23,,,28,25,05,350,",
    "GAGSV,1,1,03,03,50,080,40,13,20,250,35,26,33,190,",
};

// The satellites of that sky as drawn: each once, with its L1 level.
GpsData ExpectedSky()
{
    // Satellites 2..25 of the GPS L1 set and Galileo's E1 set, placed in signal set 0 at the
    // expected places. 23 is left out because it has no elevation or azimuth, and 25 and 26 have
    // no level (-1). Fields are PRN, elevation, azimuth, level and one more left at 0.
    GpsData d;
    const GpsSatellite gps[] = {{2, 45, 120, 42, 0},  {5, 30, 200, 38, 0}, {7, 10, 300, 31, 0}, {9, 60, 45, 44, 0},
                                {13, 75, 310, 40, 0}, {15, 5, 30, 22, 0},  {18, 52, 160, 41, 0}, {20, 15, 250, 29, 0},
                                {21, 20, 100, 35, 0}, {25, 5, 350, -1, 0}};
    const GpsSatellite galileo[] = {{3, 50, 80, 40, 0}, {13, 20, 250, 35, 0}, {26, 33, 190, -1, 0}};
    for (size_t i = 0; i < std::size(gps); ++i)
        d.Satellites[0][0][i] = gps[i];
    for (size_t i = 0; i < std::size(galileo); ++i)
        d.Satellites[2][0][i] = galileo[i];
    return d;
}

QImage SkyOf(const GpsData& d)
{
    // Draws the given data into a fresh sky-plot-sized image, so two GpsData can be compared by
    // their images.
    QImage image(kSkyPlotSize, kSkyPlotSize, QImage::Format_RGB32);
    DrawSkyPlot(image, d);
    return image;
}

}  // namespace

TEST(NmeaReaderTest, GsvSignalSetsKeepTheirOwnEntries)
{
    Poller p;
    QByteArray bytes;
    for (const char* body : kGsv41)
        bytes += WithSum(body) + "\r\n";
    // With the trailing signal ID, GP sentences for ID 1 go to set [0][1], ID 6 to [0][6], and GA
    // sentences with IDs 7 and 2 to [2][7] and [2][2].
    p.Poll(bytes + "$");
    const GpsData& d = p.receiver.Data();
    const auto& l1 = d.Satellites[0][1];
    const auto& l2 = d.Satellites[0][6];
    // The signal ID is no satellite: the last message holds three.
    EXPECT_EQ(l1[8].Prn, 21);
    EXPECT_EQ(l1[9].Prn, 23);
    EXPECT_EQ(l1[10].Prn, 25);
    EXPECT_EQ(l1[10].Snr, -1);
    EXPECT_EQ(l1[11].Prn, -1);
    EXPECT_EQ(l2[5].Prn, 18);
    EXPECT_EQ(l2[6].Prn, -1);
    // The L2 set leaves the L1 levels as they were.
    EXPECT_EQ(l1[0].Prn, 2);
    EXPECT_EQ(l1[0].Snr, 42);
    EXPECT_EQ(l1[4].Prn, 13);
    EXPECT_EQ(l2[0].Snr, -1);
    EXPECT_EQ(d.Satellites[2][7][2].Prn, 26);
    EXPECT_EQ(d.Satellites[2][2][1].Prn, 13);
    // Any PRN of 0 or 1 here would be a signal ID read as a satellite.
    for (const auto& system : d.Satellites)
        for (const auto& signal : system)
            for (const GpsSatellite& s : signal)
                EXPECT_TRUE(s.Prn < 0 || s.Prn >= 2) << "a signal ID read as satellite " << s.Prn;

    // Each satellite once on the plot, with its strongest level; 23 has no
    // place on the sky.
    std::vector<int> prns, levels;
    // SatellitesToPlot merges the signal sets of one system: each PRN once, with its strongest
    // level. 23 is dropped because it has no elevation or azimuth, and 25 keeps -1 because no set
    // gave it a level.
    for (const PlottedSatellite& s : SatellitesToPlot(d.Satellites[0])) {
        prns.push_back(s.Prn);
        levels.push_back(s.Snr);
    }
    EXPECT_EQ(prns, (std::vector<int>{2, 5, 7, 9, 13, 15, 18, 20, 21, 25}));
    EXPECT_EQ(levels, (std::vector<int>{42, 38, 31, 44, 40, 22, 41, 29, 35, -1}));

    // An empty set (no satellite in view) is only its counts and signal ID.
    p.Poll(WithSum("GLGSV,1,1,00,1") + "\r\n$");
    EXPECT_EQ(d.Satellites[1][1][0].Prn, -1);
    EXPECT_EQ(d.SatsInView, 0);
}

TEST(GpsSkyPlotTest, SignalSetsAndUnplacedSatellitesDrawTheSkyOnce)
{
    // Both sentence styles must draw the same image as ExpectedSky. Comparing it with the empty
    // plot first shows the expected image has satellites at all.
    const QImage expected = SkyOf(ExpectedSky());
    const QImage empty = SkyOf(GpsData{});
    ASSERT_NE(expected, empty);
    struct Case {
        const char* name;
        std::vector<const char*> sentences;
    } cases[] = {
        {"NMEA 4.10 with two signal sets per system", {std::begin(kGsv41), std::end(kGsv41)}},
        {"without signal ID", {std::begin(kGsvOld), std::end(kGsvOld)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Poller p;
        QByteArray bytes;
        for (const char* body : c.sentences)
            bytes += WithSum(body) + "\r\n";
        p.Poll(bytes + "$");
        const QImage drawn = SkyOf(p.receiver.Data());
        EXPECT_EQ(drawn, expected);
        // Around "N" at the top nothing but the plain plot: no phantom
        // satellite of a signal ID, none without elevation and azimuth.
        // (Satellite 25 at 5 degrees, azimuth 350, lies just left of it.)
        for (int y = 0; y < 20; ++y)
            for (int x = 170; x < 215; ++x)
                ASSERT_EQ(drawn.pixel(x, y), empty.pixel(x, y)) << x << "," << y;
        // Satellite 2 keeps its L1 level: filled, not hollow.
        const QPoint at = SatellitePoint(drawn, 45, 120);
        // At satellite 2's point the fill matches the colour for level 42, proving the L2C set's
        // empty level did not replace it.
        EXPECT_EQ(drawn.pixel(at) & 0xFFFFFF, ColorFromBgr(SatelliteColour(42)).rgb() & 0xFFFFFF);
    }
}

TEST(GpsReceiverTest, AReceiverThatGoesIsClosedAndToldOnce)
{
    Poller p;
    const QByteArray rmc = WithSum("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W") + "\r\n";
    p.Poll(rmc);
    ASSERT_EQ(p.host.moves.size(), 1u);
    // The line hangs up: the port is let go, the host told why.
    p.port.Lost = QStringLiteral("Input/output error");
    p.Poll(rmc);
    EXPECT_FALSE(p.port.IsOpen());
    EXPECT_EQ(p.host.lost, QStringList{"Input/output error"});
    EXPECT_EQ(p.host.moves.size(), 1u);
    EXPECT_EQ(p.host.failures, 0);
    EXPECT_TRUE(p.receiver.Splitter().Text().isEmpty());
}
