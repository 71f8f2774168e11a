#pragma once
// The items of the View menu that switch a layer of the map, shared by the
// menu and its settings rows.
#include "display/layer.h"
#include "display/ui/layer.h"

namespace korvantis::display::ui {

// The View items, in the menu's and the settings file's order, without the
// two background pictures that follow them.
struct ViewItem {
    const char* Name;
    const char* Caption;
    const char* Shortcut;
    const char* Key;
    bool MapLayers::*Field;
    bool Reproject;
};
inline const ViewItem kViewItems[] = {
    {"Aircraft1", "Aircraft", "Ctrl+A", "ViewAircraft", &MapLayers::Aircraft, true},
    {"Grid1", "Lat/Long.-Grid", "Ctrl+L", "ViewGrid", &MapLayers::Grid, true},
    {"Crosshair1", "Crosshair", "Ctrl+X", "ViewCrosshair", &MapLayers::Crosshair, true},
    {"States1", "States", "Ctrl+S", "ViewStates", &MapLayers::States, true},
    {"Statenames1", "State Names", "Ctrl+N", "ViewStatenames", &MapLayers::StateNames, true},
    {"Towns1", "Towns", "Ctrl+T", "ViewTowns", &MapLayers::Towns, true},
    {"Detailedmaps1", "Detailed maps only", "Ctrl+D", "ViewDetailedmaps", &MapLayers::DetailedMapsOnly, true},
    {"Airports1", "Airports", "Ctrl+P", "ViewAirports", &MapLayers::Airports, true},
    {"AirportILS1", "Airport ILS", "Ctrl+I", "ViewAirportILS", &MapLayers::AirportIls, true},
    {"AirportAltitude1", "Airport Altitude", "Ctrl+H", "ViewAirportAltitude", &MapLayers::AirportAltitude, false},
    {"RangeCircles1", "Range Rings", "Ctrl+R", "ViewRangeCircles", &MapLayers::RangeRings, false},
    {"Receiver1", "Receiver", nullptr, "ViewReceiver", &MapLayers::Receiver, false},
    {"maximumrange1", "maximum Range", nullptr, "ViewRangeMax", &MapLayers::MaximumRange, true},
    {"GroundRADAR1", "Ground RADAR", nullptr, "ViewGroundRADAR", &MapLayers::GroundRadar, true},
    {"ATSRoutes1", "ATS-Routes", nullptr, "ViewATSRoutes", &MapLayers::AtsRoutes, true},
    {"GPXOverlay1", "GPX-Overlay", nullptr, "ViewGPX", &MapLayers::Gpx, true},
};

}  // namespace korvantis::display::ui
