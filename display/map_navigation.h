#pragma once
// Moving the view: the mouse on the map image (pick an aircraft, drag to
// pan, right-drag to zoom, range and position under the cursor), the pan
// and zoom buttons, the fixed places, centring on a position and making the
// display centre the receiver's place.  Headless: the zoom track bar, the
// status panels, the confirmation and the selection report go through the
// host.
#include <QString>
#include <QStringList>

#include "display/map_style.h"
#include "display/layer.h"

namespace korvantis::display {

class SituationDisplay;
struct PictureView;
struct Airport;
struct MapTables;

// The mouse buttons a handler sees, as flags.
enum MouseButtonFlag { kLeftButton = 1, kRightButton = 2, kMiddleButton = 4 };

class NavigationHost {
public:
    virtual ~NavigationHost() = default;
    // Paints the map anew (see SituationDisplay::Repaint).
    virtual void Repaint(bool /*reproject*/, bool /*redraw*/) {}
    // Status panels 1 (range) and 2 (position).
    virtual void ShowCursorTexts(const QString& /*range*/, const QString& /*position*/) {}
    // The zoom track bar's position and a new one (the bar clamps it and
    // runs the zoom when it changes).
    virtual int ZoomPosition() { return 0; }
    virtual void SetZoomPosition(int /*position*/) {}
    // A picture a drag shifted was dropped: its View item is unchecked.
    virtual void PictureDropped(bool /*tiles*/) {}
    // "This will change the position of the ADS-B receiver !": true for OK.
    virtual bool ConfirmNewReceiver() { return false; }
    // Reports an aircraft picked on the map.
    virtual void ReportSelect(int /*address*/, const QString& /*registration*/, const QString& /*typeCode*/,
                              const QString& /*typeText*/) {}
};

// The fixed place "goto Prague", radians.
constexpr double kPragueLat = 0.8734945300564881;
constexpr double kPragueLon = 0.25036603257530743;
// A pick must be nearer than this (|dx| + |dy|, pixels).
constexpr int kPickDistance = 20;
// The toolbar pans by this many pixels.
constexpr int kPanStepPixels = 5;
// The view's centre latitude stays within this of the poles (radians), so
// the longitude step of a pan (divided by its cosine) stays finite.
constexpr double kCenterLatLimit = 1.5706217938697906;   // 89.99 degrees

class MapNavigation {
public:
    MapNavigation(SituationDisplay& display, NavigationHost& host) : display_(display), host_(host) {}

    // ---- mouse on the map image (x, y: pixels of the image) ----
    void MouseDown(int buttons, int x, int y);
    void MouseMove(int buttons, int x, int y, int imageWidth, int imageHeight);
    void MouseUp();

    // The slot of the aircraft drawn nearest to (x, y), nearer than
    // kPickDistance, or -1.
    int PlaneAt(int x, int y) const;
    // The two read-out texts for the cursor at (x, y) of an image of that size.
    void CursorTexts(int x, int y, int imageWidth, int imageHeight, QString& range, QString& position) const;

    // ---- toolbar ----
    void MoveWorldDown();    // centre 5 pixels north
    void MoveWorldUp();      // centre 5 pixels south
    void MoveWorldLeft();    // centre 5 pixels east
    void MoveWorldRight();   // centre 5 pixels west
    void ZoomIn();
    void ZoomOut();

    // ---- centring ----
    void GotoZeroZero();
    void GotoPrague();
    void GotoReceiver();
    // Centres the map on a place, in degrees.  Within 0.0001 rad (both differences summed) of the
    // centre nothing happens, not even a repaint.
    void GotoPlace(double latDeg, double lonDeg);
    // The receiver moves to the display centre after the user confirmed.
    void SetReceiverToCenter();

    // ---- drag state ----
    int DragX = 0;
    int DragY = 0;
    bool Dragging = false;
    // The view moved during the drag in progress.
    bool DragMoved = false;

private:
    void PanLatitude(double deltaRad);
    void PanLongitude(double deltaRad);
    void ShiftPictures(int dx, int dy);
    void DropPictures();
    void DropShiftedPicture(bool tiles);

    SituationDisplay& display_;
    NavigationHost& host_;
};

// The longitude in (-pi, pi].
double WrapCenterLongitude(double lonRad);
// The latitude kept within kCenterLatLimit of the equator.
double LimitCenterLatitude(double latRad);

// The view's centre when a picture made at (picture.Lat, picture.Lon) stands
// shifted by picture.OffsetX/OffsetY of its own pixels: the steps and drags
// that shifted it moved the centre by as many pixels the other way.
void CentreOfShiftedPicture(const PictureView& picture, double& latRad, double& lonRad);

// ---- the lists of the window "goto Town or Airport" ----
// The airport's label by the "Airport Names" choice ("N/A" of
// IATA shown as "-", "none" the empty text).
QString AirportLabelText(const Airport& airport, AirportLabel choice);
// The names of the towns, in table order, whose beginning equals prefix
// (upper case compared).
QStringList TownNames(const MapTables& tables, const QString& prefix);
// The same for the airport labels, leaving out those that are "-".
QStringList AirportLabels(const MapTables& tables, AirportLabel choice, const QString& prefix);
// The first town, in table order, whose name equals text (upper case
// compared), or -1; an empty text matches none.
int FindTown(const MapTables& tables, const QString& text);
// The same for the airports whose label is not "-".
int FindAirport(const MapTables& tables, AirportLabel choice, const QString& text);

}  // namespace korvantis::display
