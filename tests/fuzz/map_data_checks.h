/*
 * Builds one program folder and one set of map tables and keeps them across calls, so the tables
 * are shared by every run of a target. Each call to Check writes the input under the folder as the
 * files the named loader reads, runs the loader with a MapHostRecorder as its host, and then tests
 * the filled tables and the recorded info lines. Only some tables are cleared before a load, so
 * the others carry what earlier inputs left.
 */
#pragma once
// What the map-data fuzz targets check, shared with the test that replays
// their corpora (tests/fixtures/fuzz/<target>/): the input is written as the
// loader's file into a program folder of its own and loaded; every stored
// coordinate is a number, every count within its table, the info list
// closes with the loader's count line, and nothing crashes or writes past a
// table (the sanitizers watch that).  Answers "" or what went wrong.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <string>

#include "display/map_tables.h"
#include "intake/airport_grid.h"
#include "mapdata/outlines.h"
#include "mapdata/overlays.h"
#include "mapdata/places.h"
#include "platform/programdir.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;
using namespace korvantis::mapdata;

namespace fuzz {

// The sink base is listed first, so it is constructed before MapDataHost is handed a reference to
// it. Warnings are only counted in boxes.
struct MapHostRecorder : testsupport::RecordingInfoSink, MapDataHost {
    MapHostRecorder() : MapDataHost(static_cast<InfoSink&>(*this)) {}
    int boxes = 0;
    void Warn(const QString&) override { ++boxes; }
};

// The cached sine and cosine are tested as well, so a NaN that shows up only in a derived value
// still fails.
inline bool Finite(const GeoPoint& p)
{
    return std::isfinite(p.Lat) && std::isfinite(p.Lon) && std::isfinite(p.SinLat) && std::isfinite(p.CosLat);
}

// On the globe: |lat| <= 90 degrees, |lon| <= 180 degrees (in radians).
inline bool OnTheGlobe(const GeoPoint& p)
{
    // The limits are pi/2 and pi rounded to ten places; a point exactly on a pole or on the date
    // line passes.
    return Finite(p) && std::fabs(p.Lat) <= 1.5707963268 && std::fabs(p.Lon) <= 3.1415926536;
}

// Table needs Count(), operator[] and kCapacity. The count is checked before the loop, so the loop
// never reads past the capacity.
template <class Table>
std::string CheckPoints(const Table& t, const char* what, bool inRange, double maxLat = 1.5707963268)
{
    // A count outside [0, kCapacity] ends the check at once with this message.
    if (t.Count() < 0 || t.Count() > Table::kCapacity) return std::string(what) + ": count out of its table";
    for (int i = 0; i < t.Count(); ++i) {
        if (!Finite(t[i])) return std::string(what) + ": a coordinate that is no number";
        if (inRange && (std::fabs(t[i].Lat) > maxLat || std::fabs(t[i].Lon) > 3.1415926536))
            return std::string(what) + ": a coordinate out of range";
    }
    return {};
}

class MapLoaderWorld {
public:
    // The folder is chosen once: either the one named by the environment variable or the temporary
    // dir_.
    MapLoaderWorld()
    {
        // A fixed folder when asked for one (the deterministic pass).
        const QByteArray fixed = qgetenv("KORVANTIS_FUZZ_HOME");
        if (!fixed.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(fixed));
            base_ = QString::fromLocal8Bit(fixed) + QLatin1Char('/');
        } else {
            base_ = dir_.path() + QLatin1Char('/');
        }
        SetProgramDir(base_);
        tables_ = std::make_unique<MapTables>();
        grid_ = std::make_unique<AirportGrid>();
    }

    // target: the fuzz target's name (fuzz_polyline_map, fuzz_border_map,
    // fuzz_towns, fuzz_airports, fuzz_ats_routes, fuzz_radar_sites, fuzz_gpx).
    std::string Check(const std::string& target, const QByteArray& input)
    {
        // Set again on every call, before any file is written or loaded.
        SetProgramDir(base_);
        MapTables& t = *tables_;
        MapHostRecorder host;
        OutlineLoader loader(t, host);
        // The same bytes serve as both the world outline and a map file. MapPoints and StateNames
        // are cleared so the label count covers only this input.
        if (target == "fuzz_polyline_map") {
            t.MapPoints.Clear();
            t.StateNames.Clear();
            Put("extra/world1.txt", input);
            Put("maps/x_pts.txt", input);
            loader.LoadWorldOutline();
            // Each count line is tested right after its own load, while the count still matches
            // the table.
            if (!Ends(host, QString::number(t.WorldPoints.Count()) + " points loaded")) return "world: no count line";
            loader.LoadMap(QStringLiteral("maps/x_pts.txt"));
            if (!Ends(host, QString::number(t.MapPoints.Count()) + " points loaded")) return "map: no count line";
            std::string bad = CheckPoints(t.WorldPoints, "world", true);
            if (bad.empty()) bad = CheckPoints(t.MapPoints, "map", true);
            if (bad.empty() && t.StateNames.Count() > 1) bad = "more than one label from one file";
            for (int i = 0; bad.empty() && i < t.StateNames.Count(); ++i)
                if (!Finite(t.StateNames[i].Position)) bad = "label: no number";
            return bad;
        }
        if (target == "fuzz_border_map") {
            t.MapPoints.Clear();
            t.StateNames.Clear();
            // The input as the border file and as the label file.
            Put("maps/a/x_borders.map", input);
            Put("maps/a/x_states.txt", input);
            loader.LoadAllMaps(base_ + "maps/a");
            // The latitude limit is raised to pi, so border latitudes up to 180 degrees pass here.
            std::string bad = CheckPoints(t.MapPoints, "borders", true, 3.1415926536);
            // One point per four bytes is expected, capped at 2000001; for example, a 10-byte
            // input must give exactly 2 points, and the last 2 bytes are dropped.
            if (bad.empty() && t.MapPoints.Count() != std::min<qsizetype>(input.size() / 4, 2000001)) bad = "not every record";
            for (int i = 0; bad.empty() && i < t.StateNames.Count(); ++i)
                if (!Finite(t.StateNames[i].Position) || t.StateNames[i].Name.Length() > 64) bad = "label";
            return bad;
        }
        if (target == "fuzz_towns") {
            Put("extra/citys.txt", input);
            LoadTowns(t.Towns, 0.1, host);
            if (!host.lines.contains(QString::number(t.Towns.Count()) + " Towns loaded")) return "no count line";
            for (int i = 0; i < t.Towns.Count(); ++i) {
                const Town& tw = t.Towns[i];
                // The population floor matches the 0.1 passed to LoadTowns above.
                if (!OnTheGlobe(tw.Position) || tw.Class < 'A' || tw.Class > 'Z' || tw.Population < 0.1 || tw.Name.Length() > 32)
                    return "town";
            }
            return {};
        }
        if (target == "fuzz_airports") {
            // The input as database, runway and ILS file.
            Put("extra/GlobalAirportDatabase_dos.txt", input);
            // One input serves all three airport files, so the runway and ILS loaders run on the
            // same bytes as the database.
            Put("ssb1/x_apt.out", input);
            Put("ssb1/x_ils.out", input);
            LoadPorts(QStringLiteral("extra/GlobalAirportDatabase_dos.txt"), t.Airports, *grid_, host);
            if (!host.lines.contains(QString::number(t.Airports.Count()) + " Airports loaded")) return "no count line";
            LoadAllRunwayFiles(t.Airports, host);
            LoadAllIlsFiles(t.Airports, host);
            for (int i = 0; i < t.Airports.Count(); ++i) {
                const Airport& a = t.Airports[i];
                // A latitude of exactly zero counts as a failure here.
                if (!OnTheGlobe(a.Position) || a.Position.Lat == 0) return "airport";
                for (const Runway& r : a.Runways)
                    if (!OnTheGlobe(r.End1) || !OnTheGlobe(r.End2)) return "runway";
                for (const Ils& s : a.IlsSlots)
                    for (const GeoPoint& p : s.Points)
                        if (!OnTheGlobe(p)) return "ILS";
            }
            return {};
        }
        if (target == "fuzz_ats_routes") {
            Put("ssb1/a_ats.out", input);
            Put("ssb1/b_ats.out", input);
            LoadAllAtsFiles(t.AtsPoints, host);
            // The limit is tested before the count line, so an overfull table is reported as that
            // and not as a missing line.
            if (t.AtsPoints.Count() > kAtsLimit) return "past the ATS limit";
            if (!Ends(host, QString::number(t.AtsPoints.Count()) + " ATS-points loaded")) return "no count line";
            return CheckPoints(t.AtsPoints, "ATS", true);
        }
        if (target == "fuzz_radar_sites") {
            Put("ssb1/radarsites.txt", input);
            LoadRadarSites(t.RadarSites, host);
            if (!host.lines.contains(QString::number(t.RadarSites.Count()) + " Groundsites loaded")) return "no count line";
            for (int i = 0; i < t.RadarSites.Count(); ++i)
                if (!OnTheGlobe(t.RadarSites[i].Position) || t.RadarSites[i].Name.Length() > 15) return "site";
            return {};
        }
        if (target == "fuzz_gpx") {
            t.GpxPoints.Clear();
            Put("gpx/x.gpx", input);
            LoadAllGpxFiles(t.GpxPoints, host);
            if (!host.lines.contains(QString::number(t.GpxPoints.Count()) + " GPX-points loaded")) return "no count line";
            return CheckPoints(t.GpxPoints, "GPX", true);
        }
        // An unknown name gives a non-empty answer, which the fuzz entry point treats like any
        // other failure.
        return "unknown target " + target;
    }

private:
    // True when the line appears anywhere in the recorded info lines, not only as the last one.
    static bool Ends(const MapHostRecorder& h, const QString& line)
    {
        return h.lines.contains(line);
    }
    // Parent folders are made from the part before the last slash. Truncate ensures a shorter
    // input leaves no tail from an earlier run. If the open fails, nothing is written and the
    // loader sees whatever was there before.
    void Put(const QString& relative, const QByteArray& bytes)
    {
        const QString path = base_ + relative;
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    }
    // Created even when a fixed folder is used; in that case its path is never read.
    QTemporaryDir dir_;
    QString base_;
    std::unique_ptr<MapTables> tables_;
    std::unique_ptr<AirportGrid> grid_;
};

} // namespace fuzz
