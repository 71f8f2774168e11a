/*
 * Holds the colour table that ties each settings key to its Colors item, caption and the
 * MapColours field it sets, the same keys in settings-file order, and a lookup by key.
 */
#include "display/map_style.h"

#include <cstring>

namespace korvantis::display {

// Menu order; Field is a pointer to member, so one row reads or writes colours.*Field of any
// MapColours; Center has no row, so this table never loads or saves it.
const ColourEntry kColourEntries[kColourEntryCount] = {
    {"ColorBorder", "Borders1", "State Borders", &MapColours::Border},
    {"ColorGrid", "Grid2", "Lat/Long.-Grid", &MapColours::Grid},
    {"ColorTowns", "Towns2", "Towns", &MapColours::Towns},
    {"ColorCrosshair", "Crosshair2", "Crosshair", &MapColours::Crosshair},
    {"ColorOverlay", "Textoverlay1", "Text overlay", &MapColours::Overlay},
    {"ColorStatename", "Statenames2", "State Names", &MapColours::StateName},
    {"ColorAirport", "Airports2", "Airports", &MapColours::Airport},
    {"ColorATS", "ATSRoutes2", "ATS-Routes", &MapColours::Ats},
    {"ColorGPX", "GPXOverlay2", "GPX-Overlay", &MapColours::Gpx},
    {"ColorRangeCircles", "rangering1", "Range Ring", &MapColours::RangeCircles},
    {"ColorReceiver", "Receiver2", "Receiver", &MapColours::Receiver},
    {"ColorRangemax", "maximumRange2", "maximum Range", &MapColours::RangeMax},
    {"ColorIFF", "GroundRADAR2", "Ground RADAR", &MapColours::Iff},
    {"ColorBack", "Background1", "Background", &MapColours::Back},
    {"ColorLabel", "AircraftLabel1", "Aircraft Label: random", &MapColours::Label},
};

// The same fifteen keys as kColourEntries, reordered; a key here reaches its field only through
// FindColourEntry.
const char* const kColourKeyOrder[kColourEntryCount] = {
    "ColorGrid",     "ColorCrosshair", "ColorBorder", "ColorStatename",    "ColorTowns",
    "ColorReceiver", "ColorRangemax",  "ColorAirport", "ColorATS",         "ColorGPX",
    "ColorRangeCircles", "ColorIFF",   "ColorBack",   "ColorLabel",        "ColorOverlay",
};

// Linear strcmp scan; the first equal key wins and an unknown key gives nullptr, which callers
// must check before using Field.
const ColourEntry* FindColourEntry(const char* key)
{
    for (const ColourEntry& e : kColourEntries)
        if (std::strcmp(e.Key, key) == 0)
            return &e;
    return nullptr;
}

}  // namespace korvantis::display
