#pragma once
// What the window "GPS Data" shows of the GPS record: the sky plot of the
// satellites and the column of value texts with their colours.
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

#include "intake/text_helpers.h"
#include "links/gps_receiver.h"
#include "links/layer.h"

namespace korvantis::links {

constexpr int kSkyPlotSize = 380;

// Draws the sky plot onto image (white, axes, the four elevation circles,
// N/S/W/E, one circle per satellite filled by its signal).
void DrawSkyPlot(QImage& image, const GpsData& data);
// Where a satellite is drawn: 2 pixels per degree of zenith angle.
QPoint SatellitePoint(const QImage& image, int elevation, int azimuth);
// What the plot shows of one system: each satellite once, however many
// signals report it, with the newest elevation and azimuth and the strongest
// signal; satellites reported without elevation or azimuth are left out.
struct PlottedSatellite {
    int Prn, Elevation, Azimuth, Snr;
};
std::vector<PlottedSatellite> SatellitesToPlot(const std::array<SatelliteEntries, kSatelliteSignals>& system);
// The fill colour ($00BBGGRR) of a satellite with this signal (0..100).
uint32_t SatelliteColour(int snr);

struct GpsValue {
    QString Text;
    uint32_t Colour = 0;   // $00BBGGRR
};

struct GpsValueTexts {
    GpsValue Latitude, Longitude, Altitude;
    GpsValue Speed, Direction;
    GpsValue Fix, Quality, Satellites;
    GpsValue Pdop, Hdop, Vdop;
    GpsValue Time, Date, Valid;
};

// texts: how the position is written.
GpsValueTexts MakeGpsValueTexts(const GpsData& data, const TextOptions& texts);

}  // namespace korvantis::links
