#pragma once
// The GPS receiver on the second serial port: NMEA 0183 sentences taken out
// of what the port delivers, checked, and read into one record of position,
// time, fix and satellites.  The poll reads only what is waiting.
#include <QByteArray>
#include <array>
#include <functional>

#include "platform/serial_port.h"
#include "platform/tdatetime.h"
#include "links/layer.h"

namespace korvantis::links {

struct GpsSatellite {
    int Prn = -1;          // -1: empty entry
    int Elevation = 0;     // degrees
    int Azimuth = 0;       // degrees from north
    int Snr = -1;          // dB; -1 when not given
    TDateTime Seen = 0;    // when a sentence last reported it
};

// Satellites are kept per system, each as the receiver numbers its GSV
// messages: GPS (and combined "GN" reports), GLONASS, Galileo.  Receivers
// after NMEA 4.10 report one GSV set per signal (L1, L2, E5 ...), closed by
// the signal's ID; each signal has entries of its own, so an L2 set never
// overwrites the L1 one.  Signal 0 holds the sets that name no signal.
enum class SatelliteSystem { Gps, Glonass, Galileo };
constexpr int kSatelliteSystems = 3;
constexpr int kSatelliteSignals = 16;   // the signal ID is one hexadecimal digit
constexpr int kSatelliteEntries = 17;   // only 0..12 are ever filled
constexpr int kLastSatelliteEntry = 12;
using SatelliteEntries = std::array<GpsSatellite, kSatelliteEntries>;

struct GpsData {
    double Lon = 0, Lat = 0;        // degrees, east and north positive
    double Alt = 0, Geoid = 0;      // metres
    double Speed = 0, Course = 0;   // knots, degrees
    TDateTime Time = 0;             // today's local date + received UTC time of day; 0 = none
    TDateTime Date = 0;             // received date; 0 = none
    bool Valid = false;             // a recent sentence reported status "A"
    int SatsUsed = 0, FixType = 0, FixQuality = 0;
    int GsvTotal = 0, GsvNumber = 0, SatsInView = 0;
    double PDOP = 0, HDOP = 0, VDOP = 0;
    // [system][signal][entry]
    std::array<std::array<SatelliteEntries, kSatelliteSignals>, kSatelliteSystems> Satellites{};
};

// Takes sentences out of the receive text.
class NmeaSplitter {
public:
    // NMEA sentences are at most 82 characters with their line end.
    static constexpr int kMaxSentence = 82;

    void Append(const char* data, qint64 n);
    void Append(const QByteArray& data) { Append(data.constData(), data.size()); }
    // The next checked sentence ("$" up to the character before its line
    // end); false when none is complete yet.
    bool Next(QByteArray& sentence);
    void Clear() { text_.clear(); }
    const QByteArray& Text() const { return text_; }

    // The checksum rule: true when the sentence has no "*" at its
    // third-last place or when its two digits match.
    static bool ChecksumOk(const QByteArray& sentence);

private:
    void DropBeforeDollar();
    QByteArray text_;
};

// Reads checked sentences into the record.
class NmeaReader {
public:
    explicit NmeaReader(GpsData& data) : data_(data) {}

    // How long a status "A" keeps the fix valid without a new one, and how
    // long a satellite stays on the plot without being reported again.
    static constexpr double kFixHoldSeconds = 3.0;
    static constexpr double kSatelliteHoldSeconds = 20.0;

    // Applies one sentence; now is the steady time, today the local date
    // (whole days) the received time of day is added to.
    void Apply(const QByteArray& sentence, TDateTime now, TDateTime today);

    // The start of a poll: the fix ages out, old satellites leave.
    void BeginPoll(TDateTime now);
    // A sentence since the last BeginPoll reported a valid fix together with
    // a position read from it (or an earlier sentence of the same fix), and
    // no later sentence said the fix is lost.
    bool FixConfirmed() const { return confirmed_; }
    // Where the map goes after a confirmed fix: the position the last valid
    // report gave.  Lat and Lon of the record follow every sentence, a "V"
    // one too; this one never does.
    double FixLat() const { return fixLat_; }
    double FixLon() const { return fixLon_; }

    // Back to the state "use GPS" starts and ends with.
    void Reset();

private:
    void ApplyGsv(SatelliteSystem system, const QList<QByteArray>& fields, TDateTime now);
    // The fix is reported lost ("V", fix quality 0) or has aged out.
    void LoseFix();
    GpsData& data_;
    TDateTime lastValid_ = -1;
    bool positionRead_ = false;   // fixLat_/fixLon_ hold a position of the current fix
    bool confirmed_ = false;
    double fixLat_ = 0, fixLon_ = 0;
};

// One field conversion each, as the sentences use them (exposed for tests).
namespace nmea {
bool ReadTime(const QByteArray& field, TDateTime today, TDateTime& out);
bool ReadDate(const QByteArray& field, TDateTime& out);
// ddmm.mmmm / dddmm.mmmm with the hemisphere letter.
bool ReadLatitude(const QByteArray& value, const QByteArray& hemisphere, double& out);
bool ReadLongitude(const QByteArray& value, const QByteArray& hemisphere, double& out);
double ReadDecimal(const QByteArray& field);   // 0 when empty or unreadable
bool ReadInteger(const QByteArray& field, int& out);
}  // namespace nmea

// The poll of the GPS port: open when closed, read what waits, take the
// sentences, and move the map after a confirmed fix.
class GpsReceiver {
public:
    struct Host {
        virtual ~Host() = default;
        // The port could not be opened; "use GPS" is to be switched off.
        virtual void OpenFailed() = 0;
        // The receiver went away (unplugged, hung up, a failed read): the
        // port is closed; "use GPS" is to be switched off.  reason: the
        // system's words.
        virtual void PortLost(const QString& reason) = 0;
        // A confirmed fix: centre the map on it.
        virtual void MoveTo(double lat, double lon) = 0;
    };

    GpsReceiver(SerialPort& port, Host& host) : port_(port), host_(host), reader_(data_) {}

    SerialSettings& Settings() { return settings_; }
    const GpsData& Data() const { return data_; }
    GpsData& Data() { return data_; }
    NmeaSplitter& Splitter() { return splitter_; }
    NmeaReader& Reader() { return reader_; }
    SerialPort& Port() { return port_; }

    // One poll (every 500 ms while "use GPS" is on).
    void Poll();
    // "use GPS" switched: the receive text emptied, the fix, time and date
    // cleared, every satellite entry empty; off also closes the port.
    void Switch(bool on);
    // The port's settings changed while it is open: closed and opened again
    // with them (what was received at the old ones is dropped).
    void Reopen();

private:
    SerialPort& port_;
    Host& host_;
    SerialSettings settings_;
    GpsData data_;
    NmeaSplitter splitter_;
    NmeaReader reader_;
};

// The serial settings of the GPS port: the name, and the bit rate as its
// position in the rate list of the settings file (0 custom, 1 110 ... 15
// 256000).
int GpsBaudRateAt(int index);    // 0 for "custom" and for indexes outside 0..15
int GpsBaudRateIndex(int baud);  // 0 when the rate is not in the list

}  // namespace korvantis::links
