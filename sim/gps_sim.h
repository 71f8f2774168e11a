#pragma once
// A simulated GPS receiver on a pseudo-terminal: once a second the NMEA 0183
// sentences RMC, GGA, GLL, GSA and three GSV of a receiver moving on a
// straight course, paced by the line's bit rate.  It can leave out the
// checksums, use the "GN" talker of multi-system receivers, report GSV as
// NMEA 4.10 does, start cold, mix noise between the sentences and fall
// silent.
#include <QByteArray>
#include <QList>
#include <mutex>

#include "sim/pty.h"
#include "sim/layer.h"

namespace korvantis::sim {

struct GpsOptions {
    double Lat = 52.0, Lon = 13.0;   // start, degrees
    double SpeedKnots = 60.0;
    double CourseDeg = 45.0;
    bool Checksums = true;
    QByteArray Talker = "GP";
    bool Noise = false;              // random bytes between the sentences
    bool Valid = true;               // status "A"; false sends "V"
    // Seconds of a cold start: no fix, status "V", fix quality 0 and the
    // position 0/0, as receivers report before their first fix.  In the
    // second the fix comes, RMC and GGA have it while the GLL still says
    // "V" at 0/0.
    double ColdStart = 0;
    // NMEA 4.10 and later: each GSV closes with its signal ID, and a second
    // GSV set for the L2 signal (mostly without SNR) follows the L1 one.
    bool SignalIds = false;
    double StopAfter = -1;           // seconds; after this nothing more is sent
    unsigned Seed = 1;
};

class GpsBox : public PtyDevice {
public:
    explicit GpsBox(GpsOptions options = {});

    void Received(const char*, qint64, double) override {}
    QByteArray Produce(qint64 max, double now) override;

    // The sentences of the second t (seconds since start), with line ends.
    QByteArray SecondOf(double t);
    // One sentence with "$", checksum (when on) and CR LF.
    QByteArray Sentence(const QByteArray& body) const;
    // Where the receiver is at time t.
    void PositionAt(double t, double& lat, double& lon) const;

    void SetStopAfter(double seconds);
    int SecondsSent() const;

private:
    GpsOptions o_;
    mutable std::mutex mutex_;
    QByteArray pending_;
    int nextSecond_ = 0;
    unsigned rng_;
};

// The NMEA coordinate fields: "ddmm.mmmm,N" and "dddmm.mmmm,E".
QByteArray NmeaLatitude(double lat);
QByteArray NmeaLongitude(double lon);
// The two hexadecimal digits of the exclusive-or of body.
QByteArray NmeaChecksum(const QByteArray& body);

}  // namespace korvantis::sim
