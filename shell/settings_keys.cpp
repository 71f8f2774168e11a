/*
 * Builds, once, the fixed list of the settings file's key names in the order the file holds them,
 * grouped by window places, menus, colours, options, ports, watch list and addresses. Small
 * helpers append either literal names or a window's four bound keys. The list is made on the first
 * call to SettingsKeyOrder and kept for the rest of the program's life.
 */
#include "shell/settings_keys.h"

namespace korvantis::shell {

namespace {

// Appends the names in the order given, so the order of the call's arguments is the order of the
// keys in the file.
void AppendKeys(QStringList& order, std::initializer_list<const char*> keys)
{
    for (const char* k : keys)
        order << QLatin1String(k);
}

// A window's four bounds.
void AppendWindowBounds(QStringList& order, const char* prefix)
{
    // Appends the prefix joined to each suffix in this fixed order; for "FilterForm" that gives
    // FilterFormLeft, FilterFormTop, FilterFormWidth, FilterFormHeight.
    for (const char* f : {"Left", "Top", "Width", "Height"})
        order << QLatin1String(prefix) + QLatin1String(f);
}

// Only SettingsKeyOrder calls this. Each group's position in the list is the position of its keys
// in the file, so moving a line here moves those keys in the written file.
QStringList MakeSettingsKeyOrder()
{
    QStringList o;
    // ---- window places ----
    AppendKeys(o, {"FormLeft", "FormTop", "FormWidth", "FormHeight", "FullScreen", "WinMaximized"});
    // The table window has a fifth key, TableFormLocked, after its bounds, so its keys are listed
    // by name instead of through AppendWindowBounds.
    AppendKeys(o, {"TableFormLeft", "TableFormTop", "TableFormWidth", "TableFormHeight", "TableFormLocked"});
    AppendWindowBounds(o, "FilterForm");
    AppendWindowBounds(o, "WatchListForm");
    AppendWindowBounds(o, "AAmanager");
    AppendWindowBounds(o, "HeartBeatForm");

    // ---- View menu ----
    AppendKeys(o, {"ViewAircraft", "ViewGrid", "ViewCrosshair", "ViewStates", "ViewStatenames", "ViewTowns",
                   "ViewDetailedmaps", "ViewAirports", "ViewAirportILS", "ViewAirportAltitude", "ViewRangeCircles",
                   "ViewReceiver", "ViewRangeMax", "ViewGroundRADAR", "ViewATSRoutes", "ViewGPX", "ViewOSMbackground",
                   "ViewSRTMbackground"});

    // ---- colours ----
    AppendKeys(o, {"ColorGrid", "ColorCrosshair", "ColorBorder", "ColorStatename", "ColorTowns", "ColorReceiver",
                   "ColorRangemax", "ColorAirport", "ColorATS", "ColorGPX", "ColorRangeCircles", "ColorIFF",
                   "ColorBack", "ColorLabel", "ColorOverlay"});

    // ---- display options ----
    AppendKeys(o, {"OverlayBackTrans", "ShowPredictedPosition", "ColorByAltitude", "SingleFrameDetectAir",
                   "SingleFrameDetectSurface"});

    // ---- option menus ----
    AppendKeys(o, {"TransAlt5000ft", "TransAlt6000ft", "TransAlt7000ft", "TransAlt8000ft"});
    AppendKeys(o, {"TrackLabel2Lines", "TrackLabel3Lines", "TrackLabel4Lines", "TrackLabel0Lines",
                   "TrackLabeColorRandom"});
    AppendKeys(o, {"SymbolCircle", "SymbolRectangle", "SymbolAircraft"});
    AppendKeys(o, {"ColorOsmFull", "ColorOsmPale1", "ColorOsmPale2", "ColorOsmGray"});
    AppendKeys(o, {"Rr50km", "Rr50NM", "Rr5000f"});
    AppendKeys(o, {"AirportNameNormal", "AirportNameICAO", "AirportNameIATA", "AirportNameNone"});
    AppendKeys(o, {"AircraftDrop20s", "AircraftDrop1min", "AircraftDrop5min", "AircraftDrop30min", "AircraftDrop1hour",
                   "AircraftDrop10houre", "AircraftHide20s"});
    AppendKeys(o, {"Coordinates1", "Coordinates2", "Coordinates3"});

    // ---- the time tags, the lists, the decoder's heart beat ----
    AppendKeys(o, {"TagNoMHz", "Tag2MHz", "Tag12MHz", "Tag20MHz", "TagActive", "TagActiveBeast"});
    AppendKeys(o, {"Memo1ListAllFrames", "Memo2visible"});
    AppendKeys(o, {"HeartBeatActive"});

    // ---- more option menus ----
    AppendKeys(o, {"Heading360", "Heading180"});
    AppendKeys(o, {"RangeMaxMax", "RangeMaxAltitude", "Range00000", "Range10000", "Range20000", "Range30000"});
    AppendKeys(o, {"Background_SRTM", "Background_MPQ", "Background_MPQA", "Background_OSM"});
    AppendKeys(o, {"Town_100k", "Town_300k", "Town_1M", "Town_3M"});

    // ---- the decoder's kind and the Beast's options ----
    AppendKeys(o, {"DecoderOrvex", "DecoderGNS5890", "DecoderRxcontrol", "DecoderBeast"});
    AppendKeys(o, {"BeastMLAT", "BeastDF11u17", "BeastNoCRC", "BeastNoDF045", "BeastBinary"});

    // ---- map regions ----
    AppendKeys(o, {"MapsEuWest", "MapsEuUK", "MapsEuNorth", "MapsEuSouth", "MapsEuEast", "MapsEuBalkan",
                   "MapsRussia", "MapsAfrica", "MapsAsiaWest", "MapsAsiaCentre", "MapsAsiaEast", "MapsAntarctica",
                   "MapsAmericaNorthCan", "MapsAmericaNorthUsa", "MapsAmericaNorthCar", "MapsAmericaSouth"});

    // ---- logs, start-up, ports and links ----
    AppendKeys(o, {"LogSelect", "LogDetected", "AutoConnect", "DefaultPosition", "LastPosition"});
    AppendKeys(o, {"ComPort", "CustomBaudRate", "ComPort2", "BaudRate2"});
    AppendKeys(o, {"ServerPort", "RAWServerPort", "NetUseBinFormat", "ClientPort", "RawPeerHost", "ClientHost",
                   "ServerActive", "RAWServerActive", "LocalRawOnly"});
    AppendKeys(o, {"I2C_off", "I2C_fix", "I2C_flex"});
    // This gives seventeen keys, I2C_Data0 to I2C_Data16, because the count starts at 0. The watch
    // list below starts at 1 and gives ident, AA and activ for each number: Watchlist1ident,
    // Watchlist1AA, Watchlist1activ, then Watchlist2ident.
    for (int n = 0; n <= 16; ++n)
        o << QStringLiteral("I2C_Data") + QString::number(n);

    // ---- watch list ----
    for (int n = 1; n <= 16; ++n)
        for (const char* f : {"ident", "AA", "activ"})
            o << QStringLiteral("Watchlist") + QString::number(n) + QLatin1String(f);

    // ---- folders and the outside addresses ----
    AppendKeys(o, {"HtmlPath", "DownloadServerUrl", "OsmTileServerUrl", "MapQuestTileServerUrl",
                   "MapQuestAerialServerUrl", "VellmarkUrl", "HomepageUrl"});
    return o;
}

} // namespace

// The function-local static is built on the first call, under C++'s thread-safe initialisation of
// statics; every later caller gets the same list by reference.
const QStringList& SettingsKeyOrder()
{
    static const QStringList order = MakeSettingsKeyOrder();
    return order;
}

}  // namespace korvantis::shell
