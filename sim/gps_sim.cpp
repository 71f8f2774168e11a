/*
 * Simulates a GPS receiver that emits one block of NMEA sentences for each simulated second.
 * Produce turns every whole second up to now into text with SecondOf and queues it in pending_. It
 * then hands out at most max bytes and keeps the rest, so the caller paces the output. SecondOf
 * takes the position from PositionAt, the time from Clock and the framing from Sentence, and
 * varies the content by the cold-start, signal-ID, talker and noise options. SetStopAfter,
 * SecondsSent and Produce take the same mutex_.
 */
#include "sim/gps_sim.h"

#include <cmath>
#include <cstdio>
#include <numbers>

namespace korvantis::sim {

namespace {
// Used to turn the distance travelled, in nautical miles, into radians of arc.
constexpr double kEarthRadiusNm = 3440.065;

QByteArray Fixed(double v, int decimals) { return QByteArray::number(v, 'f', decimals); }

// Example: t = 3725 gives s = 46925, printed as 130205.00. Fractions of t are dropped and the hour
// wraps at 24.
QByteArray Clock(double t)
{
    // A fixed UTC start of 12:00:00 on 23 March 2024, so the texts are known.
    const int s = static_cast<int>(t) + 12 * 3600;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d.00", (s / 3600) % 24, (s / 60) % 60, s % 60);
    return buf;
}
}  // namespace

QByteArray NmeaChecksum(const QByteArray& body)
{
    // XORs every byte of body, which leaves out the leading $ and the *, and prints the result as
    // two upper-case hex digits; for example, body "A" (0x41) gives "41".
    uint8_t sum = 0;
    for (char c : body)
        sum ^= static_cast<uint8_t>(c);
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X", sum);
    return buf;
}

QByteArray NmeaLatitude(double lat)
{
    const double a = std::fabs(lat);
    const int d = static_cast<int>(a);
    char buf[32];
    // The degrees are truncated to whole numbers and the remainder becomes minutes. Example: 52.5
    // gives 5230.0000,N and -0.5 gives 0030.0000,S. The width of 7 with 4 decimals keeps two
    // digits before the point.
    std::snprintf(buf, sizeof buf, "%02d%07.4f,%c", d, (a - d) * 60.0, lat < 0 ? 'S' : 'N');
    return buf;
}

QByteArray NmeaLongitude(double lon)
{
    const double a = std::fabs(lon);
    const int d = static_cast<int>(a);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%03d%07.4f,%c", d, (a - d) * 60.0, lon < 0 ? 'W' : 'E');
    return buf;
}

// A zero seed is replaced by 1.
GpsBox::GpsBox(GpsOptions options) : o_(std::move(options)), rng_(o_.Seed ? o_.Seed : 1) {}

void GpsBox::SetStopAfter(double seconds)
{
    std::lock_guard<std::mutex> lock(mutex_);
    o_.StopAfter = seconds;
}

int GpsBox::SecondsSent() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return nextSecond_;
}

void GpsBox::PositionAt(double t, double& lat, double& lon) const
{
    // Uses a flat approximation: the arc travelled is split by course into north and east parts,
    // and the east part is stretched by 1/cos of the start latitude. Example: 60 kn for 3600 s is
    // 60 nm, about one degree of arc.
    const double dist = o_.SpeedKnots * t / 3600.0 / kEarthRadiusNm;   // radians of arc
    const double c = o_.CourseDeg * std::numbers::pi / 180.0;
    lat = o_.Lat + dist * std::cos(c) * 180.0 / std::numbers::pi;
    lon = o_.Lon + dist * std::sin(c) / std::cos(o_.Lat * std::numbers::pi / 180.0) * 180.0 / std::numbers::pi;
}

QByteArray GpsBox::Sentence(const QByteArray& body) const
{
    QByteArray s = "$" + body;
    // With checksums off the line is just $ and the body, with no *.
    if (o_.Checksums)
        s += "*" + NmeaChecksum(body);
    return s + "\r\n";
}

QByteArray GpsBox::SecondOf(double t)
{
    double lat = 0, lon = 0;
    PositionAt(t, lat, lon);
    const QByteArray& tk = o_.Talker;
    const QByteArray time = Clock(t);
    // Example with ColdStart 3: seconds 0..2 are cold, and second 3 has firstFix true, so RMC and
    // GGA carry the position while GLL still sends V at 0/0. With ColdStart 0 neither flag is ever
    // set.
    const bool cold = t < o_.ColdStart;
    const bool firstFix = o_.ColdStart > 0 && !cold && t < o_.ColdStart + 1;
    const QByteArray status = o_.Valid && !cold ? "A" : "V";
    const QByteArray noPlace = NmeaLatitude(0) + "," + NmeaLongitude(0);
    const QByteArray place = cold ? noPlace : NmeaLatitude(lat) + "," + NmeaLongitude(lon);
    QByteArray out;
    out += Sentence(tk + "RMC," + time + "," + status + "," + place + "," + Fixed(o_.SpeedKnots, 1) + "," +
                    Fixed(o_.CourseDeg, 1) + ",230324,,,A");
    out += Sentence(tk + "GGA," + time + "," + place + (cold ? ",0,00,99.9,,M,,M,," : ",1,08,0.9,545.4,M,46.9,M,,"));
    out += Sentence(tk + "GLL," + (firstFix ? noPlace : place) + "," + time + "," + (firstFix ? "V" : status) + ",A");
    out += Sentence(tk + (cold ? "GSA,A,1,,,,,,,,,,,,,99.9,99.9,99.9" : "GSA,A,3,04,05,,09,12,,,24,,,,,2.5,1.3,2.1"));
    // Ten satellites in view, slowly wandering over the sky.
    const QByteArray l1 = o_.SignalIds ? ",1" : "";
    // The PRNs run 2, 5, 8 up to 29. Elevation rises one degree a minute and azimuth one degree
    // every ten seconds, both wrapping. Satellite 7 leaves its SNR field empty.
    auto satellite = [&](int i, bool snr) {
        const int prn = 2 + i * 3;
        const int elevation = (10 + i * 8 + static_cast<int>(t / 60)) % 90;
        const int azimuth = (i * 37 + static_cast<int>(t / 10)) % 360;
        return "," + QByteArray::number(prn).rightJustified(2, '0') + "," + QByteArray::number(elevation) + "," +
               QByteArray::number(azimuth) + "," + (snr && i != 7 ? QByteArray::number(20 + i * 3) : QByteArray());
    };
    const int total = 3;
    // Ten satellites at four per sentence need three sentences, with 4, 4 and 2 entries.
    for (int m = 1; m <= total; ++m) {
        QByteArray body = "GPGSV," + QByteArray::number(total) + "," + QByteArray::number(m) + ",10";
        for (int k = 0; k < 4; ++k) {
            const int i = (m - 1) * 4 + k;
            if (i >= 10)
                break;
            body += satellite(i, true);
        }
        out += Sentence(body + l1);
    }
    if (o_.SignalIds) {
        // The L2 signal (ID 6, L2C-L) of the first six, one signal level.
        for (int m = 1; m <= 2; ++m) {
            // Two sentences of 4 and 2 entries cover satellites 0..5, and only satellite 0 keeps
            // its SNR.
            QByteArray body = "GPGSV,2," + QByteArray::number(m) + ",06";
            for (int k = 0; k < 4 && (m - 1) * 4 + k < 6; ++k) {
                const int i = (m - 1) * 4 + k;
                body += i == 0 ? satellite(i, true) : satellite(i, false);
            }
            out += Sentence(body + ",6");
        }
    }
    if (tk == "GN") {
        // A multi-system receiver reports the GLONASS satellites apart.
        out += Sentence("GLGSV,1,1,02,65,40,120,33,72,15,300," + l1);
    }
    if (o_.Noise) {
        // rng_ advances one linear congruential step per draw. The first draw picks a length of
        // 5..44 bytes, and each further draw gives one byte from bits 16..23, which can be any
        // value.
        rng_ = rng_ * 1103515245u + 12345u;
        const int n = 5 + static_cast<int>((rng_ >> 16) % 40);
        QByteArray noise;
        for (int i = 0; i < n; ++i) {
            rng_ = rng_ * 1103515245u + 12345u;
            noise += static_cast<char>((rng_ >> 16) & 0xFF);
        }
        out += noise;
    }
    return out;
}

QByteArray GpsBox::Produce(qint64 max, double now)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only seconds not yet produced are added, and a negative StopAfter means no limit. Example:
    // StopAfter 2 with now 5 produces seconds 0 and 1 and nothing after them.
    while (nextSecond_ <= now && (o_.StopAfter < 0 || nextSecond_ < o_.StopAfter)) {
        pending_ += SecondOf(nextSecond_);
        ++nextSecond_;
    }
    // Bytes beyond max stay in pending_ for the next call, so a slow line still receives every
    // second, in order.
    const QByteArray out = pending_.left(static_cast<qsizetype>(max));
    pending_.remove(0, out.size());
    return out;
}

}  // namespace korvantis::sim
