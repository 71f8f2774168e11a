#pragma once
// What the map shows and how: the check marks of the View items and of the
// Config choices that the painting reads, and the colour table.  The menus
// write them; the painting only reads them.  Colours are $00BBGGRR.
#include <cstdint>

#include "display/layer.h"

namespace korvantis::display {

enum class RingChoice { None, Nm50, Km50, Altitude5000ft };
enum class RangeDiagramChoice { MaximumOnly, AllAltitudes, Band0, Band1, Band2, Band3 };
enum class AirportLabel { Normal, Icao, Iata, None };
enum class SymbolChoice { Circle, Rectangle, Aircraft };
enum class LabelChoice { None, Two, Three, Four };
// Config > "Background Picture": the terrain picture or one of the tile sources.
enum class PictureSource { Terrain, MapQuestOsm, MapQuestAerial, OpenStreetMap };
// Colors > "Background Picture": the filter applied when a picture is built.
enum class PictureFilter { FullColour, LessColour, Pale, Gray };
// Config > "position on startup".
enum class StartupPosition { Default, Last };

struct MapLayers {
    // View menu
    bool Aircraft = true;
    bool Grid = true;
    bool Crosshair = true;
    bool States = true;
    bool StateNames = true;
    bool Towns = true;
    bool DetailedMapsOnly = false;
    bool Airports = true;
    bool AirportIls = false;
    bool AirportAltitude = true;
    bool RangeRings = false;
    bool Receiver = true;
    bool MaximumRange = false;
    bool GroundRadar = false;
    bool AtsRoutes = false;
    bool Gpx = false;
    bool TilePicture = false;      // "Background picture"
    bool TerrainPicture = false;   // "SRTM-Background"

    // Config menu
    RingChoice Rings = RingChoice::Km50;
    RangeDiagramChoice RangeDiagram = RangeDiagramChoice::MaximumOnly;
    bool ShowMinimumRange = false;
    AirportLabel AirportNames = AirportLabel::Iata;
    bool HideStale = false;        // "hide it after 20 sec"
    SymbolChoice Symbol = SymbolChoice::Aircraft;
    LabelChoice Label = LabelChoice::Two;
    bool RandomColour = true;
    bool ShowPredicted = true;
    bool ColourByAltitude = true;
    bool OpaqueTextOverlay = false; // "background not transparent"
    int TransAlt = 6000;            // feet
    PictureSource Source = PictureSource::MapQuestOsm;
    PictureFilter Filter = PictureFilter::Pale;
    double TownThreshold = 0.1;     // millions: smaller towns are not loaded
    StartupPosition Startup = StartupPosition::Default;
};

struct MapColours {
    uint32_t Border = 0xC0C0C0;
    uint32_t Grid = 0xC0C0C0;
    uint32_t Towns = 0xFFC080;
    uint32_t Crosshair = 0x80FF80;
    uint32_t Center = 0xFF0000;
    uint32_t Overlay = 0xFF0000;
    uint32_t StateName = 0xFFC080;
    uint32_t Airport = 0xFFA080;
    uint32_t Ats = 0x80FFFF;
    uint32_t Gpx = 0x8080FF;
    uint32_t RangeCircles = 0x80FF80;
    uint32_t Receiver = 0x8080FF;
    uint32_t RangeMax = 0x000000;
    uint32_t Iff = 0x8080FF;
    uint32_t Back = 0xFFFFFF;
    uint32_t Label = 0x000000;
};

// The colour table's entries that have a Colors item and a settings key, in
// the menu's order (ColorCenter has neither).
struct ColourEntry {
    const char* Key;       // settings key
    const char* Item;      // object name of the Colors item
    const char* Caption;
    uint32_t MapColours::*Field;
};
constexpr int kColourEntryCount = 15;
extern const ColourEntry kColourEntries[kColourEntryCount];
// The keys in the settings file's order.
extern const char* const kColourKeyOrder[kColourEntryCount];
const ColourEntry* FindColourEntry(const char* key);

}  // namespace korvantis::display
