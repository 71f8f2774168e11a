#pragma once
// The view state of the map that every drawing reads: the display centre,
// the zoom, the selection and the paint bookkeeping.  One instance for the
// whole program.
#include "intake/paint_counters.h"
#include "intake/selected_aircraft.h"
#include "platform/geo_point.h"
#include "display/layer.h"

namespace korvantis::display {

struct ViewState {
    // Latitude and longitude of the display centre, radians.  Change them
    // through SetCenter / SetCenterLat so that the cached sine and cosine
    // follow; Reproject refreshes the cache too, at its start.
    double CenterLat = 0.8901179185171081;    // 51 N
    double CenterLon = 0.10471975511965978;   // 6 E
    double Zoom = 100.0;                      // 60 x Zoom pixels per radian of arc
    int ScaleFactor = 1;                      // map bitmap width / map image width, rounded
    // How far from the centre a point may lie and still be drawn, in
    // bitmap pixels: set with the bitmaps' size (0: none made yet).
    double DrawableRadius = 0;
    double SinCenterLat = 0.7771459614569709;  // sin(CenterLat)
    double CosCenterLat = 0.6293203910498375;  // cos(CenterLat)

    // The static layers must be drawn again at the next paint (the painter
    // clears it once they are complete).
    bool RedrawAll = true;
    // Main-loop ticks since the last paint, and the aircraft highlighted by
    // a table click with its countdown.
    PaintCounters Paint;
    // The aircraft selected by a click on the map or a table row, the one
    // selection of the program.
    SelectedAircraft Selected;
    // Interrogator code shown on the map, -1 all.
    int IffFilter = -1;

    void SetCenterLat(double latRad);
    void SetCenter(double latRad, double lonRad);
};

}  // namespace korvantis::display
