// Where the names of the shipped region maps stand: each one inside, or a
// few km from, an outline of its own in the same region's border file, as
// the program loads them.  A name placed in the open sea (a shape across the
// date line measured as if it spanned the globe), one whose country's
// outline is missing, or one standing in a neighbour's outline is caught.
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <numbers>
#include <vector>

#include "mapdata/outlines.h"
#include "tests/mapdata/map_data_support.h"

using namespace korvantis::mapdata;

// Named, not anonymous: the unity build puts other tests' helpers beside these.
namespace shippedlabels {

const QString kShippedMaps = QStringLiteral(KV_FIXTURES "/../../data/maps/");

// How far a name may stand from its outline: the borders are simplified
// and stored in steps of about 600 m.
constexpr double kNearKm = 5.0;
constexpr double kKmPerDegree = 111.2;

struct Place {
    double lon;   // degrees
    double lat;
};

using Ring = std::vector<Place>;

double Wrapped(double degrees)
{
    while (degrees > 180)
        degrees -= 360;
    while (degrees < -180)
        degrees += 360;
    return degrees;
}

// Ground distance in km for places a few hundred km apart at most (longitudes
// taken the short way round, across the date line too).
double NearKm(const Place& a, const Place& b)
{
    const double k = std::cos((a.lat + b.lat) / 2 * std::numbers::pi / 180);
    return std::hypot(Wrapped(b.lon - a.lon) * k, b.lat - a.lat) * kKmPerDegree;
}

double GreatCircleKm(const Place& a, const Place& b)
{
    const double r = std::numbers::pi / 180;
    const double c = std::sin(a.lat * r) * std::sin(b.lat * r) +
                     std::cos(a.lat * r) * std::cos(b.lat * r) * std::cos((a.lon - b.lon) * r);
    return std::acos(std::clamp(c, -1.0, 1.0)) * 6371.0;
}

// The drawn lines of one loaded border file: the points between pen-ups.
std::vector<Ring> LoadedLines(const MapTables& t)
{
    std::vector<Ring> lines;
    Ring cur;
    for (int i = 0; i < t.MapPoints.Count(); ++i) {
        const GeoPoint& p = t.MapPoints[i];
        if (IsPenUp(p)) {
            if (cur.size() > 1)
                lines.push_back(cur);
            cur.clear();
        } else {
            cur.push_back({Deg(p.Lon), Deg(p.Lat)});
        }
    }
    if (cur.size() > 1)
        lines.push_back(cur);
    return lines;
}

// Outlines: the closed lines, and the open ones chained end to start where
// their ends meet (an outline cut where it touches the date line).
std::vector<Ring> OutlinesOf(std::vector<Ring> lines)
{
    std::vector<Ring> rings;
    std::vector<Ring> open;
    for (Ring& l : lines)
        (NearKm(l.front(), l.back()) < 0.01 ? rings : open).push_back(std::move(l));
    while (!open.empty()) {
        Ring r = std::move(open.front());
        open.erase(open.begin());
        while (NearKm(r.back(), r.front()) > 2) {
            auto next = std::min_element(open.begin(), open.end(), [&](const Ring& a, const Ring& b) {
                return NearKm(r.back(), a.front()) < NearKm(r.back(), b.front());
            });
            if (next == open.end() || NearKm(r.back(), next->front()) > 2)
                break;
            r.insert(r.end(), next->begin(), next->end());
            open.erase(next);
        }
        rings.push_back(std::move(r));
    }
    return rings;
}

// Even-odd test along the meridian northwards from the place; every edge is
// taken the short way round, so outlines across the date line and round
// the pole count as they lie on the globe.
bool Inside(const Ring& r, const Place& p)
{
    int crossings = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        const Place& a = r[i];
        const Place& b = r[(i + 1) % r.size()];
        const double from = Wrapped(a.lon - p.lon);
        const double to = from + Wrapped(b.lon - a.lon);
        if ((from < 0) != (to < 0) && a.lat + (b.lat - a.lat) * (-from / (to - from)) > p.lat)
            ++crossings;
    }
    return crossings % 2 == 1;
}

double DistanceKm(const Ring& r, const Place& p)
{
    const double k = std::cos(p.lat * std::numbers::pi / 180);
    double best = 1e18;
    for (size_t i = 0; i < r.size(); ++i) {
        const Place& a = r[i];
        const Place& b = r[(i + 1) % r.size()];
        const double ax = Wrapped(a.lon - p.lon) * k, ay = a.lat - p.lat;
        const double dx = Wrapped(b.lon - a.lon) * k, dy = b.lat - a.lat;
        const double dd = dx * dx + dy * dy;
        const double s = dd == 0 ? 0 : std::clamp(-(ax * dx + ay * dy) / dd, 0.0, 1.0);
        best = std::min(best, std::hypot(ax + s * dx, ay + s * dy) * kKmPerDegree);
    }
    return best;
}

double AreaSquareDegrees(const Ring& r)
{
    double lon = r[0].lon, sum = 0, meanLat = 0;
    for (const Place& p : r)
        meanLat += p.lat / r.size();
    const double k = std::cos(meanLat * std::numbers::pi / 180);
    for (size_t i = 0; i < r.size(); ++i) {
        const Place& a = r[i];
        const Place& b = r[(i + 1) % r.size()];
        const double next = lon + Wrapped(b.lon - a.lon);
        sum += lon * k * b.lat - next * k * a.lat;
        lon = next;
    }
    return std::fabs(sum) / 2;
}

class ShippedLabels : public MapFolders {
protected:
    // The region's border and label files, loaded by the program's loaders.
    void LoadRegion(const QString& region)
    {
        // The tables are large: emptied, not made anew.
        tables->MapPoints.Clear();
        tables->StateNames.Clear();
        OutlineLoader loader(*tables, host);
        const QDir d(kShippedMaps + region);
        const QStringList borders = d.entryList({QStringLiteral("*_borders.map")}, QDir::Files);
        const QStringList names = d.entryList({QStringLiteral("*_states.txt")}, QDir::Files);
        ASSERT_EQ(borders.size(), 1);
        ASSERT_EQ(names.size(), 1);
        loader.LoadBigMap(d.filePath(borders[0]));
        loader.LoadStates(d.filePath(names[0]));
        ASSERT_TRUE(host.boxes.isEmpty()) << host.boxes.join(' ').toStdString();
        ASSERT_GT(tables->MapPoints.Count(), 10);
        ASSERT_GT(tables->StateNames.Count(), 0);
    }
};

// The region folders of the "load Maps" menu.
const char* const kRegionFolders[] = {
    "europe/west", "europe/uk", "europe/north", "europe/south", "europe/east", "europe/balkan",
    "gus", "africa", "asia/west", "asia/central", "asia/east", "antarctica",
    "northamerica/canada", "northamerica/usa", "northamerica/carib", "southamerica",
};

}  // namespace shippedlabels

using shippedlabels::ShippedLabels;

TEST_F(ShippedLabels, EveryNameStandsOnAnOutlineOfItsOwn)
{
    using namespace shippedlabels;
    int names = 0;
    for (const char* region : kRegionFolders) {
        SCOPED_TRACE(region);
        LoadRegion(QLatin1String(region));
        if (HasFatalFailure())
            return;
        const std::vector<Ring> rings = OutlinesOf(LoadedLines(*tables));
        std::vector<double> areas;
        // The latitudes each outline spans, to pass over those far from a
        // name quickly; one round a pole spans up to it.
        std::vector<std::pair<double, double>> spans;
        for (const Ring& r : rings) {
            areas.push_back(AreaSquareDegrees(r));
            auto [low, high] = std::minmax_element(r.begin(), r.end(),
                                                   [](const Place& a, const Place& b) { return a.lat < b.lat; });
            double turn = 0;
            for (size_t i = 0; i < r.size(); ++i)
                turn += Wrapped(r[(i + 1) % r.size()].lon - r[i].lon);
            const bool polar = std::fabs(turn) > 180;
            spans.push_back({polar && low->lat < 0 ? -90.0 : low->lat, polar && high->lat > 0 ? 90.0 : high->lat});
        }
        constexpr double kBand = 2 * kNearKm / kKmPerDegree;
        // The outline a name belongs to: the smallest it stands in, else
        // the nearest; no two names share one.
        QMap<size_t, QString> owner;
        for (int i = 0; i < tables->StateNames.Count(); ++i) {
            const StateName& s = tables->StateNames[i];
            // The text keeps the blank that separates it in the file.
            const QString name = s.Name.Str().trimmed();
            const Place p{Deg(s.Position.Lon), Deg(s.Position.Lat)};
            const size_t none = rings.size();
            std::vector<size_t> around, near;
            double nearest = 1e18;   // of the outlines in its band of latitude
            for (size_t r = 0; r < rings.size(); ++r) {
                if (p.lat < spans[r].first - kBand || p.lat > spans[r].second + kBand)
                    continue;
                const double d = Inside(rings[r], p) ? 0 : DistanceKm(rings[r], p);
                nearest = std::min(nearest, d);
                if (d == 0)
                    around.push_back(r);
                else if (d <= kNearKm)
                    near.push_back(r);
            }
            const auto smaller = [&](size_t a, size_t b) { return areas[a] < areas[b]; };
            size_t own = none;
            if (!around.empty()) {
                // The smallest outline around it, or an enclave in that one
                // close by (one too small to stand in at this resolution).
                own = *std::min_element(around.begin(), around.end(), smaller);
                const size_t container = own;
                for (size_t r : near)
                    if (Inside(rings[container], rings[r].front()) && areas[r] < areas[own])
                        own = r;
            } else if (!near.empty()) {
                own = *std::min_element(near.begin(), near.end(), [&](size_t a, size_t b) {
                    return DistanceKm(rings[a], p) < DistanceKm(rings[b], p);
                });
            }
            ++names;
            EXPECT_NE(own, none) << name.toStdString() << " at " << p.lon << ", " << p.lat
                                         << ": no outline within " << kNearKm << " km (" << nearest << " km)";
            if (own == none)
                continue;
            EXPECT_FALSE(owner.contains(own)) << name.toStdString() << " stands in the outline of "
                                              << owner.value(own).toStdString();
            owner.insert(own, name);
        }
    }
    EXPECT_GT(names, 200);
}

// The shapes across the date line and round the pole: each name on the
// country's own land, not thousands of km off.
TEST_F(ShippedLabels, NamesOfShapesAcrossTheDateLineStandOnThem)
{
    using namespace shippedlabels;
    const struct {
        const char* region;
        const char* name;
        Place land;   // a place on the country's largest land
        double withinKm;
    } cases[] = {
        {"asia/east", "Fiji", {178.0, -17.8}, 150},
        {"gus", "Russian Federation", {90.0, 60.0}, 2500},
        {"antarctica", "Antarctica", {60.0, -80.0}, 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadRegion(QLatin1String(c.region));
        if (HasFatalFailure())
            return;
        int found = 0;
        for (int i = 0; i < tables->StateNames.Count(); ++i) {
            const StateName& s = tables->StateNames[i];
            if (s.Name.Str().trimmed() != QLatin1String(c.name))
                continue;
            ++found;
            const Place p{Deg(s.Position.Lon), Deg(s.Position.Lat)};
            EXPECT_LT(GreatCircleKm(p, c.land), c.withinKm) << "at " << p.lon << ", " << p.lat;
        }
        EXPECT_EQ(found, 1);
    }
}
