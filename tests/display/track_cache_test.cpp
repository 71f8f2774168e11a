// The aircraft layer draws the tracks from its track cache: a repaint of
// the aircraft over the cached static layers must set exactly the pixels,
// and leave the pen as, the drawing from the track points does - after
// tracks grew, after a slot went to another aircraft, after a compressed
// track, a re-projection, a zoom, a pan, a new bitmap size, with colour by
// altitude switched, with pen-ups, hidden points, runs that close on
// themselves (which the painter draws) and tracks that leave the map.
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "display/altitude_colour.h"
#include "display/projection.h"
#include "display/track_cache.h"
#include "tests/display/paint_fixture.h"

using namespace korvantis::display;

namespace {

class TrackCacheTest : public PaintFixture {
protected:
    void SetUp() override
    {
        PaintFixture::SetUp();
        display->Layers.Label = LabelChoice::None;
    }

    // A random walk of n points from (x, y) with pen-ups, hidden points,
    // climbs and turns; the walk may leave the map and come back.
    void Walk(AircraftRecord& a, int n, std::mt19937& rng)
    {
        int x = 0, y = 0, alt = 5000;
        if (a.TrackLast >= 0) {
            const GeoPoint& last = a.Track[a.TrackLast];
            x = last.X;
            y = last.Y;
            alt = last.Altitude;
        } else {
            x = static_cast<int>(rng() % (W + 300)) - 150 - CX;
            y = static_cast<int>(rng() % (H + 300)) - 150 - CY;
        }
        int sx = static_cast<int>(rng() % 5) - 2, sy = static_cast<int>(rng() % 5) - 2;
        for (int j = 0; j < n && a.TrackLast < kTrackPoints - 1; ++j) {
            if (rng() % 8 == 0) {
                sx = static_cast<int>(rng() % 5) - 2;
                sy = static_cast<int>(rng() % 5) - 2;
            }
            x += sx;
            y += sy;
            alt += static_cast<int>(rng() % 120) - 40;
            GeoPoint p = At(x, y, alt);
            const unsigned r = rng() % 60;
            if (r == 0) p = PenUp(x, y);
            if (r == 1) p.Visible = false;
            p.Time = ++time_;
            a.Track[++a.TrackLast] = p;
        }
        a.Altitude = alt;
    }

    void Fill(int planes, std::mt19937& rng)
    {
        for (int i = 0; i < planes; ++i) {
            AircraftRecord& a = Plane(i, {});
            a.Colour = 0x0F1F2F + 0x030507 * static_cast<uint32_t>(i);
            a.FirstSeen = 1000.0 + i;
            Walk(a, 2 + static_cast<int>(rng() % 200), rng);
        }
    }

    QImage PaintAircraftOnly(bool cached, uint32_t& pen, QPoint& pos)
    {
        display->UseTrackCache = cached;
        display->Paint();
        Canvas& c = display->Bitmaps.MapCanvas;
        pen = c.PenColor();
        pos = c.PenPos();
        c.End();
        display->UseTrackCache = true;
        return display->Bitmaps.Map.copy();
    }

    // The aircraft-only repaint from the cache against the one from the
    // track points, the static layers not redrawn in either.
    void ExpectSameAsFromPoints()
    {
        uint32_t penMine = 0, penTheirs = 0;
        QPoint posMine, posTheirs;
        const QImage mine = PaintAircraftOnly(true, penMine, posMine);
        const QImage theirs = PaintAircraftOnly(false, penTheirs, posTheirs);
        ExpectSameImage(mine, theirs);
        EXPECT_EQ(penMine, penTheirs);
        EXPECT_EQ(posMine, posTheirs);
        // The static layers were not drawn again: this was the cache's
        // following of the tracks, not a fresh start.
        EXPECT_FALSE(view.RedrawAll);
    }

    double time_ = 0;
    int Rebuilds() const { return display->Tracks().Rebuilds; }
    int Extensions() const { return display->Tracks().Extensions; }
};

} // namespace

// The static layers drawn again for the growing range diagram leave the
// tracks where they were: the cache keeps them and follows them on; any
// other redraw takes them anew.
TEST_F(TrackCacheTest, TheRangeDiagramsRedrawKeepsTheTracks)
{
    std::mt19937 rng(11);
    display->Layers.MaximumRange = true;
    Fill(40, rng);
    PaintAll();
    ExpectSameAsFromPoints();
    const int rebuilds = Rebuilds(), passes = display->StaticPasses;
    for (int i = 0; i < 40; i += 2) Walk(planes->Planes[i], 5, rng);
    ++display->Ranges.Changes;
    host.Time += SecondsToDays(kRangeRedrawSeconds + 1);
    ExpectSameAsFromPoints();
    EXPECT_EQ(display->StaticPasses, passes + 1);
    EXPECT_EQ(Rebuilds(), rebuilds);
    display->Repaint(false, true);
    EXPECT_EQ(display->StaticPasses, passes + 2);
    EXPECT_GT(Rebuilds(), rebuilds);
}

TEST_F(TrackCacheTest, GrowingTracksPaintAsFromTheirPoints)
{
    for (const bool byAltitude : {true, false}) {
        SCOPED_TRACE(byAltitude);
        std::mt19937 rng(byAltitude ? 7 : 8);
        display->Layers.ColourByAltitude = byAltitude;
        Fill(60, rng);
        PaintAll();
        ExpectSameAsFromPoints();
        const int rebuilds = Rebuilds(), extensions = Extensions();
        for (const int grow : {1, 1, 3, 17, 120}) {
            SCOPED_TRACE(grow);
            for (int i = 0; i < 60; i += 1 + i % 3) Walk(planes->Planes[i], grow, rng);
            ExpectSameAsFromPoints();
        }
        // Unchanged tracks are not taken again; grown ones only gained.
        EXPECT_EQ(Rebuilds(), rebuilds);
        EXPECT_GT(Extensions(), extensions);
        // A painting with nothing new paints the same again.
        ExpectSameAsFromPoints();
    }
}

TEST_F(TrackCacheTest, ASlotTakenByAnotherAircraftIsDrawnAfresh)
{
    std::mt19937 rng(11);
    display->Layers.ColourByAltitude = true;
    Fill(20, rng);
    PaintAll();
    ExpectSameAsFromPoints();
    const int rebuilds = Rebuilds();

    // Slot 4 now holds another aircraft whose track has as many points as
    // the old one, with the same newest point.
    AircraftRecord& a = planes->Planes[4];
    const int n = a.TrackLast;
    const GeoPoint newest = a.Track[n];
    a.Icao24 = 0x4CA123;
    a.FirstSeen = 2000.0;
    a.TrackLast = -1;
    Walk(a, n, rng);
    a.Track[++a.TrackLast] = newest;
    ASSERT_EQ(a.TrackLast, n);
    ExpectSameAsFromPoints();
    EXPECT_EQ(Rebuilds(), rebuilds + 1);

    // The same aircraft in another colour.
    display->Layers.ColourByAltitude = false;
    AircraftRecord& c = Plane(25, {At(-40, -40), At(0, -40), At(0, 0), At(30, 10)});
    c.Colour = 0x00A0FF;
    ExpectSameAsFromPoints();
    c.Colour = 0x123456;
    ExpectSameAsFromPoints();
    EXPECT_EQ(Px(CX - 20, CY - 40), 0x123456u);
}

// Tracks wholly off the map (far off, or just beyond an edge, with pen-ups
// and hidden points among them) paint nothing and leave the pen as the
// drawing from their points does; coming onto the map a point at a time,
// and compressed while off it, they paint as from their points again, and
// the cache only follows them.
TEST_F(TrackCacheTest, TracksOffTheMapPaintAsFromTheirPointsWhenTheyComeOn)
{
    for (const bool byAltitude : {true, false}) {
        SCOPED_TRACE(byAltitude);
        display->Layers.ColourByAltitude = byAltitude;
        // Where each track starts (map pixels) and the step towards the map.
        struct Start {
            int x, y, dx, dy;
        };
        const Start starts[] = {{-3000, 100, 40, 3}, {-3, 50, 1, 1},     {-2, 300, 0, 1},   {-1, 400, 1, 0},
                                {W + 2, 200, -1, 0}, {W, 10, -1, 2},     {100, -3, 2, 1},   {300, H + 1, 0, -1},
                                {-40, -40, 1, 1},    {W + 9, H + 9, -1, -1}};
        const int n = static_cast<int>(std::size(starts));
        for (int i = 0; i < n; ++i) {
            AircraftRecord& a = Plane(i, {});
            a.Colour = 0x0F1F2F + 0x030507 * static_cast<uint32_t>(i);
            a.FirstSeen = 2000.0 + i;
            // A few points along the edge, off the map.
            for (int k = 0; k < 12; ++k) {
                const bool alongX = starts[i].dx == 0 || (starts[i].dy != 0 && starts[i].x >= 0 && starts[i].x < W);
                const int x = starts[i].x + (alongX ? k * 7 : 0), y = starts[i].y + (alongX ? 0 : k * 7);
                GeoPoint p = At(x - CX, y - CY, 3000 + 900 * k);
                if (k == 5) p = PenUp(x - CX, y - CY);
                if (k == 8) p.Visible = false;
                p.Time = ++time_;
                a.Track[++a.TrackLast] = p;
            }
        }
        PaintAll();
        ExpectSameAsFromPoints();
        const int rebuilds = Rebuilds();
        for (int step = 0; step < 12; ++step) {
            SCOPED_TRACE(step);
            for (int i = 0; i < n; ++i) {
                AircraftRecord& a = planes->Planes[i];
                const GeoPoint& q = a.Track[a.TrackLast];
                GeoPoint p = At(q.X + starts[i].dx * (step < 2 ? 1 : 25), q.Y + starts[i].dy * (step < 2 ? 1 : 25),
                                q.Altitude + 300);
                p.Time = ++time_;
                a.Track[++a.TrackLast] = p;
            }
            ExpectSameAsFromPoints();
        }
        EXPECT_EQ(Rebuilds(), rebuilds);
        // Compressed while wholly off the map, then back on it.
        AircraftRecord& far = planes->Planes[n];
        Plane(n, {});
        far.FirstSeen = 3000.0;
        for (int k = 0; k < kTrackPoints; ++k) {
            GeoPoint p = At(-CX - 500 + k % 50, k % 30, 2000 + 40 * k);
            p.Time = ++time_;
            far.Track[++far.TrackLast] = p;
        }
        ExpectSameAsFromPoints();
        const int half = far.TrackLast / 2;
        for (int k = 1; k <= half; ++k) far.Track[k] = far.Track[2 * k];
        far.TrackLast = half;
        ExpectSameAsFromPoints();
        GeoPoint on = At(0, 0, 30000);
        on.Time = ++time_;
        far.Track[++far.TrackLast] = on;
        ExpectSameAsFromPoints();
        for (int i = 0; i <= n; ++i) planes->Planes[i] = AircraftRecord{};
    }
}

TEST_F(TrackCacheTest, ACompressedTrackIsTakenAfresh)
{
    std::mt19937 rng(12);
    display->Layers.ColourByAltitude = true;
    Fill(8, rng);
    AircraftRecord& a = planes->Planes[2];
    a.TrackLast = -1;
    Walk(a, kTrackPoints, rng);
    ASSERT_EQ(a.TrackLast, kTrackPoints - 1);
    PaintAll();
    ExpectSameAsFromPoints();

    // As the decoder compresses a full track: every second point kept.
    auto compress = [&] {
        const int n = a.TrackLast / 2;
        for (int k = 1; k <= n; ++k) a.Track[k] = a.Track[2 * k];
        a.TrackLast = n + 1;
        a.Track[a.TrackLast] = At(a.Track[n].X + 1, a.Track[n].Y, a.Track[n].Altitude + 100);
        a.Track[a.TrackLast].Time = 9999.0;
    };
    compress();
    int rebuilds = Rebuilds();
    ExpectSameAsFromPoints();
    EXPECT_EQ(Rebuilds(), rebuilds + 1);

    // Compressed and grown back to the count it had at the last painting:
    // the newest point taken is no longer where it was.
    Walk(a, 30, rng);
    ExpectSameAsFromPoints();
    const int taken = a.TrackLast;
    ASSERT_GT(taken, kTrackPoints / 2);
    while (a.TrackLast < kTrackPoints - 1) {
        const GeoPoint& q = a.Track[a.TrackLast];
        a.Track[a.TrackLast + 1] = At(q.X, q.Y - 1, 9000);
        a.Track[++a.TrackLast].Time = ++time_;
    }
    compress();
    Walk(a, taken - a.TrackLast, rng);
    ASSERT_EQ(a.TrackLast, taken);
    rebuilds = Rebuilds();
    ExpectSameAsFromPoints();
    EXPECT_EQ(Rebuilds(), rebuilds + 1);
}

TEST_F(TrackCacheTest, ColourByAltitudeSwitchedBetweenRepaints)
{
    std::mt19937 rng(13);
    display->Layers.ColourByAltitude = true;
    Fill(40, rng);
    PaintAll();
    ExpectSameAsFromPoints();
    for (const bool byAltitude : {false, true, false}) {
        SCOPED_TRACE(byAltitude);
        display->Layers.ColourByAltitude = byAltitude;
        ExpectSameAsFromPoints();
        for (int i = 0; i < 40; i += 3) Walk(planes->Planes[i], 5, rng);
        ExpectSameAsFromPoints();
    }
}

TEST_F(TrackCacheTest, RunsThatCloseOnThemselvesAndPenUps)
{
    display->Layers.ColourByAltitude = false;
    // A square walked back to its start: the run's first and last pixel
    // are the same, which the canvas leaves to the painter.
    AircraftRecord& a = Plane(0, {At(0, 0), At(20, 0), At(20, 20), At(0, 20), At(0, 0)});
    // A run of one colour that closes, then goes on.
    AircraftRecord& b = Plane(1, {At(-50, -50), At(-30, -50), At(-30, -30), At(-50, -50)});
    // Pen-ups and hidden points only at the end.
    AircraftRecord& c = Plane(2, {At(60, 60), At(70, 61), PenUp(80, 80)});
    Plane(3, {PenUp(-90, 90)});
    PaintAll();
    ExpectSameAsFromPoints();

    a.Track[++a.TrackLast] = At(5, 5);
    b.Track[++b.TrackLast] = At(-60, -60);
    c.Track[++c.TrackLast] = At(90, 81);
    ExpectSameAsFromPoints();
    a.Track[++a.TrackLast] = At(0, 0);   // closes again
    GeoPoint hidden = At(100, 100);
    hidden.Visible = false;
    c.Track[++c.TrackLast] = hidden;
    ExpectSameAsFromPoints();
    display->Layers.ColourByAltitude = true;
    for (AircraftRecord* p : {&a, &b}) p->Track[p->TrackLast].Altitude = 30000;
    ExpectSameAsFromPoints();
    a.Track[++a.TrackLast] = At(0, 0, 30000);   // the same pixel again
    ExpectSameAsFromPoints();
}

TEST_F(TrackCacheTest, ReprojectionZoomPanAndNewBitmaps)
{
    // Tracks placed on the globe and projected, as the decoder places them.
    constexpr double kDeg = M_PI / 180.0;
    view.SetCenter(51.0 * kDeg, 6.0 * kDeg);
    view.Zoom = 400.0;
    display->Layers.ColourByAltitude = true;
    std::mt19937 rng(14);
    std::vector<std::pair<double, double>> heads;
    for (int i = 0; i < 30; ++i) {
        AircraftRecord& a = Plane(i, {});
        a.FirstSeen = 100.0 + i;
        heads.push_back({50.5 + (rng() % 1000) / 1000.0, 5.3 + (rng() % 1400) / 1000.0});
    }
    auto grow = [&](int n) {
        for (int i = 0; i < 30; ++i) {
            AircraftRecord& a = planes->Planes[i];
            for (int j = 0; j < n && a.TrackLast < kTrackPoints - 1; ++j) {
                auto& [lat, lon] = heads[static_cast<size_t>(i)];
                lat += ((i % 5) - 2) * 0.002;
                lon += ((i % 7) - 3) * 0.003;
                GeoPoint p = MakeGeoPoint(lat * kDeg, lon * kDeg);
                p.Altitude = 3000 + 37 * a.TrackLast;
                p.Time = a.TrackLast + 1.0;
                ProjectPoint(p, view);
                a.Track[++a.TrackLast] = p;
            }
        }
    };
    grow(80);
    display->Repaint(true, true);
    ExpectSameAsFromPoints();

    view.Zoom = 900.0;   // zoom in
    display->Repaint(true, false);
    grow(10);
    ExpectSameAsFromPoints();

    view.SetCenter(51.2 * kDeg, 6.3 * kDeg);   // pan
    display->Repaint(true, false);
    ExpectSameAsFromPoints();
    grow(25);
    ExpectSameAsFromPoints();

    view.Zoom = 150.0;   // zoom out
    display->Repaint(true, true);
    grow(3);
    ExpectSameAsFromPoints();

    display->MakeBitmaps(1000, 500);   // another map size
    display->Repaint(true, true);
    ExpectSameAsFromPoints();
    grow(4);
    ExpectSameAsFromPoints();
}

TEST_F(TrackCacheTest, ACanvasThatLeavesLinesToThePainterIsServedFromThePoints)
{
    std::mt19937 rng(15);
    display->Layers.ColourByAltitude = true;
    Fill(10, rng);
    PaintAll();
    ExpectSameAsFromPoints();
    const int rebuilds = Rebuilds(), extensions = Extensions();
    display->Bitmaps.MapCanvas.SetPenWidth(2);
    for (int i = 0; i < 10; ++i) Walk(planes->Planes[i], 4, rng);
    ExpectSameAsFromPoints();
    EXPECT_EQ(Rebuilds(), rebuilds);
    EXPECT_EQ(Extensions(), extensions);
    display->Bitmaps.MapCanvas.SetPenWidth(1);
    ExpectSameAsFromPoints();
    EXPECT_GT(Extensions(), extensions);
}

TEST_F(TrackCacheTest, AZoomAboutTheNewestPointsMovesTheOlderOnes)
{
    // Every track ends at the centre of the view: a zoom leaves the newest
    // points where they were and moves all the others.
    constexpr double kDeg = M_PI / 180.0;
    view.SetCenter(51.0 * kDeg, 6.0 * kDeg);
    view.Zoom = 300.0;
    display->Layers.ColourByAltitude = true;
    for (int i = 0; i < 12; ++i) {
        AircraftRecord& a = Plane(i, {});
        a.FirstSeen = 10.0 + i;
        for (int j = 40; j >= 0; --j) {
            GeoPoint p = MakeGeoPoint((51.0 + ((i % 4) - 1.5) * 0.004 * j) * kDeg,
                                      (6.0 + ((i / 4) - 1.0) * 0.006 * j) * kDeg);
            p.Altitude = 30000 - 40 * j;
            p.Time = 100.0 - j;
            a.Track[++a.TrackLast] = p;
        }
    }
    display->Repaint(true, true);
    ExpectSameAsFromPoints();
    const GeoPoint newest = planes->Planes[0].Track[planes->Planes[0].TrackLast];
    for (const double zoom : {700.0, 120.0}) {
        SCOPED_TRACE(zoom);
        view.Zoom = zoom;
        display->Repaint(true, false);
        const GeoPoint& now = planes->Planes[0].Track[planes->Planes[0].TrackLast];
        ASSERT_EQ(now.X, newest.X);
        ASSERT_EQ(now.Y, newest.Y);
        ExpectSameAsFromPoints();
    }
}

TEST_F(TrackCacheTest, PointsWrittenInPlaceShowAfterARedraw)
{
    std::mt19937 rng(16);
    display->Layers.ColourByAltitude = false;
    Fill(10, rng);
    PaintAll();
    ExpectSameAsFromPoints();
    // Older points moved in place, the newest left as they were, then the
    // static layers drawn again (as whoever moves points does).
    for (int i = 0; i < 10; ++i) {
        AircraftRecord& a = planes->Planes[i];
        for (int j = 0; j < a.TrackLast; ++j) a.Track[j].Y += 7;
    }
    PaintAll();
    ExpectSameAsFromPoints();
}

// The cache on its own: the same slot drawn onto bitmaps of other sizes
// without being told, each time as the drawer draws it from the points.
TEST(TrackCacheAlone, AnotherBitmapSizeIsNoticed)
{
    auto a = std::make_unique<AircraftRecord>();
    *a = AircraftRecord{};
    a->InUse = 1;
    a->Icao24 = 0x3C0001;
    a->Colour = 0x2040A0;
    a->TrackLast = -1;
    for (int j = 0; j < 200; ++j) {
        GeoPoint& p = a->Track[++a->TrackLast];
        p.Lon = 0.1;
        p.Lat = 0.8;
        p.X = -150 + j * 3 / 2;
        p.Y = 80 - j + (j % 7);
        p.Visible = true;
        p.Altitude = 1000 + 90 * j;
        p.Time = j;
    }
    TrackCache cache;
    for (const QSize size : {QSize(400, 300), QSize(401, 300), QSize(400, 260), QSize(400, 300)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        QImage mine(size, QImage::Format_RGB32), theirs(size, QImage::Format_RGB32);
        mine.fill(Qt::white);
        theirs.fill(Qt::white);
        const int cx = size.width() / 2, cy = size.height() / 2;
        Canvas c1(&mine);
        ASSERT_TRUE(cache.Draw(c1, *a, 3, true, cx, cy));
        c1.End();
        Canvas c2(&theirs);
        PolylineDrawer d(c2);
        d.Begin(cx, cy);
        d.SetColour(a->Colour);
        for (int j = 0; j <= a->TrackLast; ++j) {
            d.SetColour(AltitudeColour(a->Track[j].Altitude));
            d.Point(a->Track[j]);
        }
        d.End();
        c2.End();
        EXPECT_TRUE(mine == theirs);
        EXPECT_EQ(c1.PenColor(), c2.PenColor());
        EXPECT_EQ(c1.PenPos(), c2.PenPos());
    }
}

// A track wholly off the bitmap leaves the pen where and in the colour the
// drawing from its points leaves it, whatever its last points are (hidden,
// a pen-up, none visible at all), and draws nothing; grown onto the bitmap
// it draws as from its points.
TEST(TrackCacheAlone, TracksOffTheBitmapLeaveThePenAsTheDrawerDoes)
{
    constexpr int kW = 300, kH = 200, cx = kW / 2, cy = kH / 2;
    auto point = [](int x, int y, int alt, bool visible = true, bool penUp = false) {
        GeoPoint p{};
        p.Lon = penUp ? 0.0 : 0.1;
        p.Lat = penUp ? 0.0 : 0.8;
        p.X = x;
        p.Y = y;
        p.Visible = visible;
        p.Altitude = alt;
        return p;
    };
    // Tails after a run of points off the left edge.
    const std::vector<std::vector<GeoPoint>> tails = {
        {},
        {point(-cx - 20, 5, 9000, false)},
        {point(-cx - 30, 9, 12000, true, true)},
        {point(-cx - 30, 9, 12000, true, true), point(-cx - 31, 9, 13000, false)},
        {point(-cx - 5, 0, 500)},
    };
    for (const bool byAltitude : {true, false}) {
        for (size_t t = 0; t <= tails.size(); ++t) {
            SCOPED_TRACE(testing::Message() << byAltitude << " " << t);
            auto a = std::make_unique<AircraftRecord>();
            *a = AircraftRecord{};
            a->InUse = 1;
            a->Icao24 = 0x3C0002;
            a->Colour = 0x2040A0;
            a->TrackLast = -1;
            // The last case: no visible point at all.
            const bool hidden = t == tails.size();
            for (int j = 0; j < 40; ++j) a->Track[++a->TrackLast] = point(-cx - 3 - j % 4, j * 3 - 60, 1000 + 300 * j, !hidden);
            if (!hidden)
                for (const GeoPoint& p : tails[t]) a->Track[++a->TrackLast] = p;
            TrackCache cache;
            for (int round = 0; round < 2; ++round) {
                QImage mine(kW, kH, QImage::Format_RGB32), theirs(kW, kH, QImage::Format_RGB32);
                mine.fill(Qt::white);
                theirs.fill(Qt::white);
                Canvas c1(&mine), c2(&theirs);
                c1.SetPenColor(0x123456);
                c2.SetPenColor(0x123456);
                c1.MoveTo(7, 7);
                c2.MoveTo(7, 7);
                ASSERT_TRUE(cache.Draw(c1, *a, 1, byAltitude, cx, cy));
                PolylineDrawer d(c2);
                d.Begin(cx, cy);
                d.SetColour(a->Colour);
                for (int j = 0; j <= a->TrackLast; ++j) {
                    if (byAltitude) d.SetColour(AltitudeColour(a->Track[j].Altitude));
                    d.Point(a->Track[j]);
                }
                d.End();
                c1.End();
                c2.End();
                EXPECT_TRUE(mine == theirs);
                EXPECT_EQ(c1.PenColor(), c2.PenColor());
                EXPECT_EQ(c1.PenPos(), c2.PenPos());
                // Then onto the bitmap.
                for (int j = 0; j < 30; ++j) a->Track[++a->TrackLast] = point(-cx + j * 4 - 8, j, 20000 + 50 * j);
            }
        }
    }
}

// The memory the recorded tracks hold follows the tracks drawn: slots that
// once held long tracks and then hold short ones give most of it back, and
// drawing the same again and again holds no more.
TEST(TrackCacheAlone, RecordedTracksHoldWhatTheTracksDrawnNeed)
{
    QImage image(QSize(800, 600), QImage::Format_RGB32);
    image.fill(Qt::white);
    auto a = std::make_unique<AircraftRecord>();
    TrackCache cache;
    // A track of n points zigzagging across the bitmap.
    auto track = [&](int address, int n) {
        *a = AircraftRecord{};
        a->InUse = 1;
        a->Icao24 = address;
        a->FirstSeen = address;
        a->Colour = 0x2040A0;
        a->TrackLast = -1;
        for (int j = 0; j < n; ++j) {
            GeoPoint& p = a->Track[++a->TrackLast];
            p.Lon = 0.1;   // 0 N 0 E is a pen-up
            p.Lat = 0.8;
            p.X = (j % 2) ? 390 : -390;
            p.Y = -290 + j % 580;
            p.Visible = true;
            p.Altitude = 1000 + 10 * j;
            p.Time = j;
        }
    };
    auto draw = [&](int count, int n, int round) {
        for (int s = 0; s < count; ++s) {
            track(0x100000 + round * 1000 + s, n);
            Canvas c(&image);
            ASSERT_TRUE(cache.Draw(c, *a, s, false, 400, 300));
            c.End();
        }
    };
    const int slotCount = 10;
    draw(slotCount, kTrackPoints, 0);
    const size_t longTracks = cache.HeldBytes();
    ASSERT_GT(longTracks, size_t(slotCount) * kTrackPoints * 400);
    struct Step {
        int points, rounds;
        double atMost;   // of what the long tracks held
    };
    int round = 1;
    for (const Step& step : {Step{4, 2, 0.05}, Step{kTrackPoints, 1, 1.0}, Step{4, 2, 0.05}, Step{4, 20, 0.05}}) {
        for (int r = 0; r < step.rounds; ++r)
            draw(slotCount, step.points, round++);
        EXPECT_LE(cache.HeldBytes(), static_cast<size_t>(longTracks * step.atMost))
            << step.points << " points, " << step.rounds << " rounds";
    }
}
