/*
 * Turns a GpsData record into what the "GPS Data" window shows. DrawSkyPlot paints a polar sky
 * plot. For each system it asks SatellitesToPlot for the merged satellites, places each one with
 * SatellitePoint and fills it by SatelliteColour. MakeGpsValueTexts turns the same record into
 * text and colour pairs for the value column. The zenith sits at the image centre and the horizon
 * 180 pixels out, so a 380-pixel image holds the plot with 10 pixels to spare, and no state is
 * kept between calls.
 */
#include "links/gps_sky_plot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "intake/text_helpers.h"
#include "platform/canvas.h"
#include "platform/rounding.h"

namespace korvantis::links {

namespace {

using namespace colours;

constexpr double kPixelsPerDegree = 2.0;

// QPainter::drawText takes the baseline, so adding the font ascent makes y the top of the text.
void TextAt(QPainter& p, int x, int y, const QString& text)
{
    // Text placed by its top left corner.
    p.drawText(QPoint(x, y + p.fontMetrics().ascent()), text);
}

uint32_t DopColour(double v)
{
    if (v < 6)
        return kGreen;
    if (v <= 10)
        return kBlack;
    return kRed;
}

}  // namespace

QPoint SatellitePoint(const QImage& image, int elevation, int azimuth)
{
    const int cx = image.width() / 2, cy = image.height() / 2;
    const double a = azimuth * M_PI / 180.0;
    // The radius grows with zenith angle: elevation 90 lands on the centre, 45 at 90 pixels and 0
    // at 180. Azimuth 0 points up (north) and 90 to the right, so elevation 45, azimuth 90 lands
    // at (cx+90, cy).
    const double r = (90 - elevation) * kPixelsPerDegree;
    return {cx + RoundToInt(std::sin(a) * r), cy - RoundToInt(std::cos(a) * r)};
}

uint32_t SatelliteColour(int snr)
{
    const int s = std::clamp(snr, 0, 100);
    // The green channel rises and the red falls with the clamped signal: 100 gives 65280 (0xFF00,
    // full green), 0 gives 255 (full red), in the $00BBGGRR order that ColorFromBgr reads.
    return static_cast<uint32_t>(RoundToInt(s / 100.0 * 65280)) | static_cast<uint32_t>(RoundToInt((100 - s) / 100.0 * 255));
}

void DrawSkyPlot(QImage& image, const GpsData& data)
{
    image.fill(Qt::white);
    QPainter p(&image);
    const int w = image.width(), h = image.height();
    const int cx = w / 2, cy = h / 2;
    p.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    p.setBrush(Qt::NoBrush);
    p.drawLine(0, cy, w, cy);
    p.drawLine(cx, 0, cx, h);
    // The rings at 45, 90, 135 and 180 pixels mark elevations 67.5, 45, 22.5 and 0 degrees.
    for (int l = 1; l <= 4; ++l) {
        const int r = RoundToInt(l * 22.5 * kPixelsPerDegree);
        p.drawEllipse(QPoint(cx, cy), r, r);
    }
    TextAt(p, cx + 10, 15, QStringLiteral("N"));
    TextAt(p, cx + 10, 2 * cy - 25, QStringLiteral("S"));
    TextAt(p, 15, cy - 15, QStringLiteral("W"));
    TextAt(p, 2 * cx - 20, cy - 15, QStringLiteral("E"));
    for (const auto& system : data.Satellites) {
        for (const PlottedSatellite& s : SatellitesToPlot(system)) {
            const QPoint at = SatellitePoint(image, s.Elevation, s.Azimuth);
            // A negative SNR means no signal value: the satellite gets an empty circle and no
            // percentage label.
            if (s.Snr < 0)
                p.setBrush(Qt::NoBrush);
            else
                p.setBrush(ColorFromBgr(SatelliteColour(s.Snr)));
            p.drawEllipse(at, 5, 5);
            // This clears the fill so the next satellite starts without one.
            p.setBrush(Qt::NoBrush);
            TextAt(p, at.x() + 10, at.y(), QString::number(s.Prn));
            if (s.Snr >= 0)
                TextAt(p, at.x() + 10, at.y() + 10, QString::number(s.Snr) + QLatin1Char('%'));
        }
    }
}

std::vector<PlottedSatellite> SatellitesToPlot(const std::array<SatelliteEntries, kSatelliteSignals>& system)
{
    std::vector<PlottedSatellite> out;
    // Place from the newest report that gives one, signal from the
    // strongest; each satellite once, in the order first met.
    std::vector<TDateTime> placedAt;
    for (const SatelliteEntries& signal : system) {
        for (const GpsSatellite& s : signal) {
            if (s.Prn < 0)
                continue;
            // An entry counts as placed only with elevation 0..90 and azimuth 0..360; an unplaced
            // entry still adds its SNR.
            const bool placed = s.Elevation >= 0 && s.Elevation <= 90 && s.Azimuth >= 0 && s.Azimuth <= 360;
            auto it = std::find_if(out.begin(), out.end(), [&](const PlottedSatellite& o) { return o.Prn == s.Prn; });
            if (it == out.end()) {
                out.push_back({s.Prn, placed ? s.Elevation : -1, placed ? s.Azimuth : -1, s.Snr});
                // -1 marks that this satellite has no placement yet.
                placedAt.push_back(placed ? s.Seen : -1);
                continue;
            }
            const size_t i = static_cast<size_t>(it - out.begin());
            // An equal or newer Seen wins the placement. For example, PRN 7 reported by signal 0
            // at elevation 30 and later by signal 1 at 32 with a higher SNR ends as one entry at
            // 32 with that higher SNR.
            if (placed && s.Seen >= placedAt[i]) {
                it->Elevation = s.Elevation;
                it->Azimuth = s.Azimuth;
                placedAt[i] = s.Seen;
            }
            it->Snr = std::max(it->Snr, s.Snr);
        }
    }
    // Without elevation or azimuth a satellite has no place on the sky.
    std::erase_if(out, [](const PlottedSatellite& s) { return s.Elevation < 0; });
    return out;
}

GpsValueTexts MakeGpsValueTexts(const GpsData& d, const TextOptions& texts)
{
    GpsValueTexts v;
    // While the record is not valid the position texts go grey, so they stay readable but marked.
    const uint32_t positionColour = d.Valid ? kBlack : kGrey;
    v.Latitude = {FormatCoordDeg(d.Lat, texts), positionColour};
    v.Longitude = {FormatCoordDeg(d.Lon, texts), positionColour};
    v.Altitude = {QString::number(RoundToInt(d.Alt)) + QStringLiteral(" m"), positionColour};
    // At 1 knot or less, both speed and course read "--".
    if (d.Speed > 1.0) {
        v.Speed = {QString::number(RoundToInt(d.Speed)) + QStringLiteral(" kn"), kBlack};
        v.Direction = {QString::number(RoundToInt(d.Course)) + QChar(0x00B0), kBlack};
    } else {
        v.Speed = {QStringLiteral("--"), kBlack};
        v.Direction = {QStringLiteral("--"), kBlack};
    }
    // Fix types 0 and 1 both read "no fix"; an unknown type shows its number in black.
    switch (d.FixType) {
    case 0:
    case 1: v.Fix = {QStringLiteral("no fix"), kRed}; break;
    case 2: v.Fix = {QStringLiteral("2D"), kRed}; break;
    case 3: v.Fix = {QStringLiteral("3D"), kPurple}; break;
    default: v.Fix = {QString::number(d.FixType), kBlack}; break;
    }
    static const char* const kQuality[] = {"no fix",     "GPS fix",  "DGPS fix",     "PPS fix",   "Real Time Kinematic",
                                           "Float RTK", "estimated", "Manual input", "Simulation"};
    // The index is checked against the nine-entry table, and a quality outside it is written as a
    // number.
    v.Quality = {d.FixQuality >= 0 && d.FixQuality <= 8 ? QString::fromLatin1(kQuality[d.FixQuality])
                                                        : QString::number(d.FixQuality),
                 kBlack};
    v.Satellites = {QString::number(d.SatsUsed), kBlack};
    v.Pdop = {QString::number(RoundToInt(d.PDOP)) + QStringLiteral("  (3D)"), DopColour(d.PDOP)};
    v.Hdop = {QString::number(RoundToInt(d.HDOP)) + QStringLiteral("  (2D)"), DopColour(d.HDOP)};
    v.Vdop = {QString::number(RoundToInt(d.VDOP)) + QStringLiteral("  (1D)"), DopColour(d.VDOP)};
    // A zero time or date reads "--" instead of being formatted.
    v.Time = {d.Time == 0 ? QStringLiteral("--") : FormatDateTime(QStringLiteral("hh:nn:ss"), d.Time), kBlack};
    v.Date = {d.Date == 0 ? QStringLiteral("--") : FormatDateTime(QStringLiteral("dd:mm:yyyy"), d.Date), kBlack};
    v.Valid = d.Valid ? GpsValue{QStringLiteral("VALID"), kBlack} : GpsValue{QStringLiteral("INVALID"), kRed};
    return v;
}

}  // namespace korvantis::links
