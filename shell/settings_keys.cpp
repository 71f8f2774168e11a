#include "shell/settings_keys.h"

#include "links/endpoints.h"

#include "platform/ui/feature.h"

namespace {

class TableBuilder {
public:
    std::vector<InitKeySpec> Keys;

    void Group(SettingsGroup g) { group_ = static_cast<int>(g); }
    // A flag written always.
    void Flag(const char* key, bool on) { Push(key, InitKeySpec::Flag, InitKeySpec::Always, on ? "1" : "0"); }
    // A flag written as "= 1" only when set.
    void IfSet(const char* key, bool on = false, int choice = 0, bool handler = false)
    {
        InitKeySpec& k = Push(key, InitKeySpec::Flag, InitKeySpec::IfSet, on ? "1" : "0");
        k.Choice = choice;
        k.Handler = handler;
    }
    // A radio group written "if set"; the default item first in line is
    // named by its index.  handler: only "1" counts.
    void Radio(std::initializer_list<const char*> keys, int checked, bool handler = false)
    {
        ++choices_;
        int i = 0;
        for (const char* key : keys)
            IfSet(key, i++ == checked, choices_, handler);
    }
    InitKeySpec& Decimal(const char* key, int value)
    {
        return Push(key, InitKeySpec::Decimal, InitKeySpec::Always, QString::number(value));
    }
    void Hex8(const char* key, uint32_t value)
    {
        Push(key, InitKeySpec::Hex8, InitKeySpec::Always, WriteInitHex8(QString(), value).mid(32));
    }
    InitKeySpec& Text(const char* key, const QString& value)
    {
        return Push(key, InitKeySpec::Text, InitKeySpec::Always, QLatin1Char('"') + value + QLatin1Char('"'));
    }
    InitKeySpec& Push(const QString& key, InitKeySpec::Form form, InitKeySpec::Write rule, const QString& value)
    {
        InitKeySpec k;
        k.Key = key;
        k.Group = group_;
        k.Kind = form;
        k.Rule = rule;
        k.Default = value;
        Keys.push_back(k);
        return Keys.back();
    }

private:
    int group_ = 0;
    int choices_ = 0;
};

// A window's four bounds, 0 when never placed.
void Rect(TableBuilder& t, const char* prefix)
{
    for (const char* f : {"Left", "Top", "Width", "Height"})
        t.Push(QLatin1String(prefix) + QLatin1String(f), InitKeySpec::Decimal, InitKeySpec::Always, QStringLiteral("0"));
}

std::vector<InitKeySpec> MakeTable()
{
    TableBuilder t;

    // ---- window places ----
    // The main window's and the big table's defaults come from the windows
    // at start; their rows are always there.
    t.Group(SettingsGroup::MainWindow);
    t.Decimal("FormLeft", 0);
    t.Decimal("FormTop", 0);
    t.Decimal("FormWidth", 1272);
    t.Decimal("FormHeight", 754);
    t.Flag("FullScreen", false);
    t.Flag("WinMaximized", false);
    t.Group(SettingsGroup::TableWindow);
    t.Decimal("TableFormLeft", 0);
    t.Decimal("TableFormTop", 0);
    t.Decimal("TableFormWidth", 1272);
    t.Decimal("TableFormHeight", 754);
    t.Flag("TableFormLocked", true);
    t.Group(SettingsGroup::ToolWindowPlaces);
    Rect(t, "FilterForm");
    Rect(t, "WatchListForm");
    Rect(t, "AAmanager");
    t.Group(SettingsGroup::DecoderStatusWindow);
    Rect(t, "HeartBeatForm");

    // ---- View menu ----
    t.Group(SettingsGroup::ViewMenu);
    t.Flag("ViewAircraft", true);
    t.Flag("ViewGrid", true);
    t.Flag("ViewCrosshair", true);
    t.Flag("ViewStates", true);
    t.Flag("ViewStatenames", true);
    t.Flag("ViewTowns", true);
    t.Flag("ViewDetailedmaps", false);
    t.Flag("ViewAirports", true);
    t.Flag("ViewAirportILS", false);
    t.Flag("ViewAirportAltitude", true);
    t.Flag("ViewRangeCircles", false);
    t.Flag("ViewReceiver", true);
    t.Flag("ViewRangeMax", false);
    t.Flag("ViewGroundRADAR", false);
    t.Flag("ViewATSRoutes", false);
    t.Flag("ViewGPX", false);
    t.Flag("ViewOSMbackground", false);
    t.Flag("ViewSRTMbackground", false);

    // ---- colours ($00BBGGRR) ----
    t.Group(SettingsGroup::Colours);
    t.Hex8("ColorGrid", 0xC0C0C0);
    t.Hex8("ColorCrosshair", 0x80FF80);
    t.Hex8("ColorBorder", 0xC0C0C0);
    t.Hex8("ColorStatename", 0xFFC080);
    t.Hex8("ColorTowns", 0xFFC080);
    t.Hex8("ColorReceiver", 0x8080FF);
    t.Hex8("ColorRangemax", 0x000000);
    t.Hex8("ColorAirport", 0xFFA080);
    t.Hex8("ColorATS", 0x80FFFF);
    t.Hex8("ColorGPX", 0x8080FF);
    t.Hex8("ColorRangeCircles", 0x80FF80);
    t.Hex8("ColorIFF", 0x8080FF);
    t.Hex8("ColorBack", 0xFFFFFF);
    t.Hex8("ColorLabel", 0x000000);
    t.Hex8("ColorOverlay", 0xFF0000);

    // ---- display options ----
    t.Group(SettingsGroup::DisplayOptions);
    t.Flag("OverlayBackTrans", false);
    t.Flag("ShowPredictedPosition", true);
    t.Flag("ColorByAltitude", true);
    t.Flag("SingleFrameDetectAir", false);
    t.Flag("SingleFrameDetectSurface", false);

    // ---- option menus ----
    t.Group(SettingsGroup::OptionMenus);
    t.Radio({"TransAlt5000ft", "TransAlt6000ft", "TransAlt7000ft", "TransAlt8000ft"}, 1);
    t.Radio({"TrackLabel2Lines", "TrackLabel3Lines", "TrackLabel4Lines", "TrackLabel0Lines"}, 0);
    t.Flag("TrackLabeColorRandom", true);
    t.Radio({"SymbolCircle", "SymbolRectangle", "SymbolAircraft"}, 2);
    t.Radio({"ColorOsmFull", "ColorOsmPale1", "ColorOsmPale2", "ColorOsmGray"}, 2);
    // The first two name the other unit than their item ("50 NM", "50 km").
    t.Radio({"Rr50km", "Rr50NM", "Rr5000f"}, 1);
    t.Radio({"AirportNameNormal", "AirportNameICAO", "AirportNameIATA", "AirportNameNone"}, 2);
    t.Radio({"AircraftDrop20s", "AircraftDrop1min", "AircraftDrop5min", "AircraftDrop30min", "AircraftDrop1hour",
             "AircraftDrop10houre"},
            2, true);
    t.IfSet("AircraftHide20s");
    t.Radio({"Coordinates1", "Coordinates2", "Coordinates3"}, 0);

    t.Group(SettingsGroup::MlatClock);
    t.Radio({"TagNoMHz", "Tag2MHz", "Tag12MHz", "Tag20MHz"}, 2, true);
    t.IfSet("TagActive", false, 0, true);
    t.IfSet("TagActiveBeast", false, 0, true);

    t.Group(SettingsGroup::Lists);
    t.Flag("Memo1ListAllFrames", false);
    t.Flag("Memo2visible", false);

    t.Group(SettingsGroup::HeartBeat);
    t.IfSet("HeartBeatActive", false, 0, true);

    t.Group(SettingsGroup::MoreOptionMenus);
    t.Radio({"Heading360", "Heading180"}, 0, true);
    t.Radio({"RangeMaxMax", "RangeMaxAltitude", "Range00000", "Range10000", "Range20000", "Range30000"}, 0);
    t.Radio({"Background_SRTM", "Background_MPQ", "Background_MPQA", "Background_OSM"}, 1);
    t.Radio({"Town_100k", "Town_300k", "Town_1M", "Town_3M"}, 0);

    t.Group(SettingsGroup::DecoderKind);
    t.Radio({"DecoderOrvex", "DecoderGNS5890", "DecoderRxcontrol", "DecoderBeast"}, 0, true);
    for (const char* k : {"BeastMLAT", "BeastDF11u17", "BeastNoCRC", "BeastNoDF045", "BeastBinary"})
        t.IfSet(k);

    // ---- map regions: "= 1" for a loaded region; "1" loads it ----
    t.Group(SettingsGroup::MapRegions);
    for (const char* k : {"MapsEuWest", "MapsEuUK", "MapsEuNorth", "MapsEuSouth", "MapsEuEast", "MapsEuBalkan",
                          "MapsRussia", "MapsAfrica", "MapsAsiaWest", "MapsAsiaCentre", "MapsAsiaEast",
                          "MapsAntarctica", "MapsAmericaNorthCan", "MapsAmericaNorthUsa", "MapsAmericaNorthCar",
                          "MapsAmericaSouth"})
        t.IfSet(k, false, 0, true);

    // ---- logs, start-up, ports and links ----
    t.Group(SettingsGroup::LogSetup);
    t.Flag("LogSelect", false);
    t.Flag("LogDetected", false);
    t.Group(SettingsGroup::AutoConnect);
    t.IfSet("AutoConnect");
    t.Group(SettingsGroup::StartupPosition);
    t.Flag("DefaultPosition", true);
    t.Flag("LastPosition", false);
    t.Group(SettingsGroup::DecoderPort);
    t.Text("ComPort", QStringLiteral("COM4"));
    t.Decimal("CustomBaudRate", 115200);
    t.Group(SettingsGroup::GpsPort);
    t.Text("ComPort2", QStringLiteral("COM1"));
    // The place in the list of rates, 0 custom .. 15 256000; 6 is 4800.
    InitKeySpec& rate = t.Decimal("BaudRate2", 6);
    rate.Min = 0;
    rate.Max = 15;
    rate.HasFallback = true;
    rate.Fallback = 0;
    t.Group(SettingsGroup::Network);
    t.Decimal("ServerPort", 30003);
    t.Decimal("RAWServerPort", 7777);
    t.Flag("NetUseBinFormat", false);
    t.Decimal("ClientPort", 7777);
    t.Text("RawPeerHost", QString());
    t.Text("ClientHost", QString());
    t.IfSet("ServerActive");
    t.IfSet("RAWServerActive");
    t.Flag("LocalRawOnly", true);
    t.Group(SettingsGroup::I2c);
    t.Radio({"I2C_off", "I2C_fix", "I2C_flex"}, 0);
    for (int n = 0; n <= 16; ++n) {
        // Written only up to the code's length; kept here as written.
        t.Push(QStringLiteral("I2C_Data") + QString::number(n), InitKeySpec::Hex2, InitKeySpec::CodeByte,
               QStringLiteral("$00"))
            .Entry = n;
        if (n == 0)
            t.Keys.back().Max = 16;   // the length: at most 16 bytes follow
    }

    // ---- watch list: an entry with an address or an ident ----
    t.Group(SettingsGroup::Watchlist);
    for (int n = 1; n <= 16; ++n) {
        const QString w = QStringLiteral("Watchlist") + QString::number(n);
        InitKeySpec& ident = t.Push(w + QStringLiteral("ident"), InitKeySpec::Text, InitKeySpec::WatchEntry,
                                    QStringLiteral("\"\""));
        ident.Entry = n;
        ident.TextLimit = 8;
        t.Push(w + QStringLiteral("AA"), InitKeySpec::Hex8, InitKeySpec::WatchEntry, QStringLiteral("$00000000")).Entry = n;
        t.Push(w + QStringLiteral("activ"), InitKeySpec::Flag, InitKeySpec::WatchEntry, QStringLiteral("0")).Entry = n;
    }

    t.Group(SettingsGroup::Folders);
    t.Text("HtmlPath", QString());
    // The outside addresses, after the folder.
    const Endpoints defaults;
    t.Text("DownloadServerUrl", defaults.DownloadServer);
    t.Text("OsmTileServerUrl", defaults.OsmTileServer);
    t.Text("MapQuestTileServerUrl", defaults.MapQuestTileServer);
    t.Text("MapQuestAerialServerUrl", defaults.MapQuestAerialServer);
    t.Text("VellmarkUrl", defaults.Vellmark);
    t.Text("HomepageUrl", defaults.Homepage);
    return t.Keys;
}

} // namespace

const std::vector<InitKeySpec>& SettingsKeyTable()
{
    static const std::vector<InitKeySpec> table = MakeTable();
    return table;
}
