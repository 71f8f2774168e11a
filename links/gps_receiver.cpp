#include "links/gps_receiver.h"

#include <QList>
#include <cmath>

namespace korvantis::links {

namespace {

constexpr double kDaySeconds = 86400.0;

bool AllDigits(const QByteArray& s)
{
    if (s.isEmpty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

int Digits2(const char* p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool HasChecksum(const QByteArray& s) { return s.size() >= 3 && s[s.size() - 3] == '*'; }

// Degrees from "ddmm.mmmm" with degreeDigits digits of degrees; the value
// must carry fraction digits.
bool ReadAngle(const QByteArray& value, int degreeDigits, double& out)
{
    const int dot = value.indexOf('.');
    if (dot < degreeDigits + 2 || dot + 1 >= value.size())
        return false;
    if (!AllDigits(value.left(dot)) || !AllDigits(value.mid(dot + 1)))
        return false;
    const int degrees = value.left(degreeDigits).toInt();
    bool ok = false;
    const double minutes = value.mid(degreeDigits).toDouble(&ok);
    if (!ok)
        return false;
    out = degrees + minutes / 60.0;
    return true;
}

// The fields of a sentence after its address field: what lies between the
// first "," and the "*" (or the end of a sentence without checksum).
struct Fields {
    explicit Fields(const QByteArray& sentence)
    {
        QByteArray body = HasChecksum(sentence) ? sentence.left(sentence.size() - 3) : sentence;
        list = body.split(',');
        next = 1;   // the address field is passed over
    }
    QByteArray Take() { return next < list.size() ? list[next++] : QByteArray(); }
    QByteArray Peek() const { return next < list.size() ? list[next] : QByteArray(); }
    bool AtEnd() const { return next >= list.size(); }
    QList<QByteArray> list;
    int next;
};

}  // namespace

// ---- field conversions ----

bool nmea::ReadTime(const QByteArray& field, TDateTime today, TDateTime& out)
{
    const int dot = field.indexOf('.');
    const QByteArray whole = dot < 0 ? field : field.left(dot);
    if (whole.size() != 6 || !AllDigits(whole))
        return false;
    const int h = Digits2(whole.constData()), m = Digits2(whole.constData() + 2), s = Digits2(whole.constData() + 4);
    if (h > 23 || m > 59 || s > 60)
        return false;
    out = today + (h * 3600 + m * 60 + s) / kDaySeconds;
    return true;
}

bool nmea::ReadDate(const QByteArray& field, TDateTime& out)
{
    if (field.size() != 6 || !AllDigits(field))
        return false;
    const int d = Digits2(field.constData()), m = Digits2(field.constData() + 2), y = 2000 + Digits2(field.constData() + 4);
    if (!QDate::isValid(y, m, d))
        return false;
    out = EncodeDateTime(y, m, d);
    return true;
}

bool nmea::ReadLatitude(const QByteArray& value, const QByteArray& hemisphere, double& out)
{
    if (hemisphere != "N" && hemisphere != "S")
        return false;
    double v = 0;
    if (!ReadAngle(value, 2, v) || v > 90.0)
        return false;
    out = hemisphere == "S" ? -v : v;
    return true;
}

bool nmea::ReadLongitude(const QByteArray& value, const QByteArray& hemisphere, double& out)
{
    if (hemisphere != "E" && hemisphere != "W")
        return false;
    double v = 0;
    if (!ReadAngle(value, 3, v) || v > 180.0)
        return false;
    out = hemisphere == "W" ? -v : v;
    return true;
}

double nmea::ReadDecimal(const QByteArray& field)
{
    bool ok = false;
    const double v = field.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

bool nmea::ReadInteger(const QByteArray& field, int& out)
{
    bool ok = false;
    const int v = field.toInt(&ok);
    if (!ok)
        return false;
    out = v;
    return true;
}

// ---- the receive text ----

void NmeaSplitter::DropBeforeDollar()
{
    const int dollar = text_.indexOf('$');
    if (dollar < 0)
        text_.clear();
    else if (dollar > 0)
        text_.remove(0, dollar);
}

void NmeaSplitter::Append(const char* data, qint64 n)
{
    text_.append(data, n);
    DropBeforeDollar();
}

bool NmeaSplitter::ChecksumOk(const QByteArray& s)
{
    if (!HasChecksum(s))
        return true;
    uint8_t sum = 0;
    for (int i = 1; i < s.size() - 3; ++i)
        sum ^= static_cast<uint8_t>(s[i]);
    const int hi = HexValue(s[s.size() - 2]), lo = HexValue(s[s.size() - 1]);
    return hi >= 0 && lo >= 0 && ((hi << 4) | lo) == sum;
}

bool NmeaSplitter::Next(QByteArray& sentence)
{
    for (;;) {
        DropBeforeDollar();
        if (text_.size() < 9)
            return false;
        int end = -1;
        for (int i = 1; i < text_.size(); ++i) {
            if (text_[i] == '\r' || text_[i] == '\n') {
                end = i;
                break;
            }
        }
        if (end < 0 || end == text_.size() - 1) {
            // No line end yet.  A sentence never grows past its limit: a
            // longer run is noise, passed over up to the next "$".
            const int limit = end < 0 ? text_.size() : end;
            if (limit > kMaxSentence) {
                text_.remove(0, 1);
                continue;
            }
            return false;
        }
        // Noise may hold a "$" of its own: the sentence starts at the last
        // "$" before its line end.
        const int start = text_.lastIndexOf('$', end - 1);
        if (start > 0) {
            text_.remove(0, start);
            continue;
        }
        sentence = text_.left(end);
        text_.remove(0, end);
        if (sentence.size() <= 6 || sentence.size() > kMaxSentence)
            continue;
        if (!ChecksumOk(sentence))
            continue;
        return true;
    }
}

// ---- the sentences ----

void NmeaReader::Reset()
{
    data_.Valid = false;
    data_.Date = 0;
    data_.Time = 0;
    for (auto& system : data_.Satellites)
        for (auto& signal : system)
            for (auto& s : signal)
                s.Prn = -1;
    lastValid_ = -1;
    positionRead_ = false;
    confirmed_ = false;
}

void NmeaReader::LoseFix()
{
    data_.Valid = false;
    lastValid_ = -1;
    positionRead_ = false;
    confirmed_ = false;
}

void NmeaReader::BeginPoll(TDateTime now)
{
    confirmed_ = false;
    if (lastValid_ < 0 || now - lastValid_ > SecondsToDays(kFixHoldSeconds))
        LoseFix();
    for (auto& system : data_.Satellites)
        for (auto& signal : system)
            for (auto& s : signal)
                if (s.Prn >= 0 && now - s.Seen > SecondsToDays(kSatelliteHoldSeconds))
                    s.Prn = -1;
}

void NmeaReader::Apply(const QByteArray& sentence, TDateTime now, TDateTime today)
{
    if (sentence.size() <= 9)
        return;
    const QByteArray talker = sentence.mid(1, 2);
    const QByteArray type = sentence.mid(3, 3);
    const bool positionTalker = talker == "GP" || talker == "GN";
    Fields f(sentence);

    // Latitude and longitude, each with its hemisphere, into the record;
    // true when both were read, with them in lat and lon.
    double lat = 0, lon = 0;
    auto position = [&] {
        const QByteArray latText = f.Take(), ns = f.Take(), lonText = f.Take(), ew = f.Take();
        const bool latOk = nmea::ReadLatitude(latText, ns, lat);
        const bool lonOk = nmea::ReadLongitude(lonText, ew, lon);
        if (latOk)
            data_.Lat = lat;
        if (lonOk)
            data_.Lon = lon;
        return latOk && lonOk;
    };
    // A position that belongs to a valid fix: the one the map may go to.
    auto takeFixPosition = [&] {
        fixLat_ = lat;
        fixLon_ = lon;
        positionRead_ = true;
    };
    // A status field: "A" valid, "V" not, anything else changes nothing.
    // Only a valid sentence's own position (or one of the same fix before
    // it) is a place for the map; a "V" cancels the move of this poll.
    auto status = [&](const QByteArray& s, bool positionNow) {
        if (s == "A") {
            data_.Valid = true;
            lastValid_ = now;
            if (positionNow)
                takeFixPosition();
            if (positionRead_)
                confirmed_ = true;
        } else if (s == "V") {
            LoseFix();
        }
    };

    if (type == "GSV") {
        SatelliteSystem system;
        if (positionTalker)
            system = SatelliteSystem::Gps;
        else if (talker == "GL")
            system = SatelliteSystem::Glonass;
        else if (talker == "GA")
            system = SatelliteSystem::Galileo;
        else
            return;
        ApplyGsv(system, f.list, now);
        return;
    }
    if (!positionTalker)
        return;

    if (type == "GGA") {
        nmea::ReadTime(f.Take(), today, data_.Time);
        const bool pos = position();
        int quality = -1;
        if (nmea::ReadInteger(f.Take(), quality))
            data_.FixQuality = quality;
        // Fix quality 0 is a receiver without a fix, whatever position it
        // repeats (0/0 at a cold start); a fix it gives is kept for the
        // status sentences that confirm it.
        if (quality == 0) {
            positionRead_ = false;
            confirmed_ = false;
        } else if (quality > 0 && pos) {
            takeFixPosition();
        }
        nmea::ReadInteger(f.Take(), data_.SatsUsed);
        data_.HDOP = nmea::ReadDecimal(f.Take());
        const double alt = nmea::ReadDecimal(f.Take());
        if (f.Take() == "M" && alt != 0)
            data_.Alt = alt;
        const double geoid = nmea::ReadDecimal(f.Take());
        if (f.Take() == "M" && geoid != 0)
            data_.Geoid = geoid;
    } else if (type == "RMC") {
        nmea::ReadTime(f.Take(), today, data_.Time);
        const QByteArray s = f.Take();
        const bool pos = position();
        data_.Speed = nmea::ReadDecimal(f.Take());
        data_.Course = nmea::ReadDecimal(f.Take());
        nmea::ReadDate(f.Take(), data_.Date);
        status(s, pos);
    } else if (type == "GLL") {
        const bool pos = position();
        nmea::ReadTime(f.Take(), today, data_.Time);
        status(f.Take(), pos);
    } else if (type == "GSA") {
        f.Take();   // mode
        nmea::ReadInteger(f.Take(), data_.FixType);
        // Up to 12 satellite numbers; empty ones pass.  A field that is no
        // integer ends the list and is read as the PDOP that follows it.
        for (int i = 0; i < 12 && !f.AtEnd(); ++i) {
            const QByteArray n = f.Peek();
            int v = 0;
            if (!n.isEmpty() && !nmea::ReadInteger(n, v))
                break;
            f.Take();
        }
        data_.PDOP = nmea::ReadDecimal(f.Take());
        data_.HDOP = nmea::ReadDecimal(f.Take());
        data_.VDOP = nmea::ReadDecimal(f.Take());
    }
}

void NmeaReader::ApplyGsv(SatelliteSystem system, const QList<QByteArray>& list, TDateTime now)
{
    auto field = [&](int i) -> QByteArray { return i < list.size() ? list[i] : QByteArray(); };
    auto gsvInt = [&](int i) {
        int v = -1;
        return nmea::ReadInteger(field(i), v) ? v : -1;
    };
    data_.GsvTotal = gsvInt(1);
    data_.GsvNumber = gsvInt(2);
    data_.SatsInView = gsvInt(3);
    // After the three counts come blocks of four fields; since NMEA 4.10 one
    // field more closes the sentence: the signal ID, never a satellite.
    qsizetype blockFields = list.size() - 4;
    int signal = 0;
    if (blockFields >= 0 && blockFields % 4 == 1) {
        --blockFields;
        const int id = HexValue(list.last().size() == 1 ? list.last()[0] : 'x');
        if (id < 0)
            return;   // no signal ID: a damaged sentence
        signal = id;
    }
    const int m = data_.GsvNumber;
    if (m <= 0)
        return;
    auto& entries = data_.Satellites[static_cast<size_t>(system)][static_cast<size_t>(signal)];
    for (int k = 0; k < 4; ++k) {
        const long index = (static_cast<long>(m) - 1) * 4 + k;
        if (index > kLastSatelliteEntry)
            break;
        const int at = 4 + k * 4;
        if (at >= 4 + blockFields)
            break;
        GpsSatellite& s = entries[static_cast<size_t>(index)];
        s.Prn = gsvInt(at);
        s.Elevation = gsvInt(at + 1);
        s.Azimuth = gsvInt(at + 2);
        s.Snr = gsvInt(at + 3);
        s.Seen = now;
    }
}

// ---- the poll ----

void GpsReceiver::Switch(bool on)
{
    splitter_.Clear();
    reader_.Reset();
    if (!on && port_.IsOpen())
        port_.Close();
}

void GpsReceiver::Reopen()
{
    port_.Close();
    splitter_.Clear();
    Poll();
}

void GpsReceiver::Poll()
{
    if (!port_.IsOpen()) {
        if (!port_.Open(settings_)) {
            host_.OpenFailed();
            return;
        }
        port_.Purge();
    }
    const qint64 waiting = port_.BytesWaiting();
    if (waiting > 0) {
        QByteArray chunk(static_cast<qsizetype>(waiting), Qt::Uninitialized);
        const qint64 n = port_.Read(chunk.data(), waiting);
        if (n > 0)
            splitter_.Append(chunk.constData(), n);
    }
    const QString lost = port_.LossReason();
    if (!lost.isEmpty()) {
        port_.Close();
        splitter_.Clear();
        host_.PortLost(lost);
        return;
    }
    const TDateTime now = Now();
    const TDateTime today = std::floor(WallNow());
    reader_.BeginPoll(now);
    QByteArray sentence;
    while (splitter_.Next(sentence))
        reader_.Apply(sentence, now, today);
    if (reader_.FixConfirmed())
        host_.MoveTo(reader_.FixLat(), reader_.FixLon());
}

namespace {
constexpr int kGpsRates[16] = {0, 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200, 128000, 256000};
}

int GpsBaudRateAt(int index) { return index >= 0 && index < 16 ? kGpsRates[index] : 0; }

int GpsBaudRateIndex(int baud)
{
    for (int i = 1; i < 16; ++i)
        if (kGpsRates[i] == baud)
            return i;
    return 0;
}

}  // namespace korvantis::links
