#pragma once
// A situation display on an offscreen 633 x 663 map bitmap with a small
// aircraft table and a host that records what leaves the display.  Points
// are placed by their pixel offsets directly, so the painting is tested
// apart from the projection.
#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>
#include <map>
#include <memory>

#include "display/situation_display.h"
#include "intake/aircraft_table.h"
#include "intake/receiver.h"
#include "platform/canvas.h"
#include "tests/recording_info_sink.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;

// The bitmap's background after a clear, as the painting tests read it.
inline constexpr uint32_t kWhite = 0xFFFFFF;

struct MapHostRecorder : MapHost {
    int Shown = 0;
    QImage Last;
    QStringList Errors, CenterTexts;
    TDateTime Time = 46000.5;
    void ShowMap(const QImage& map) override
    {
        ++Shown;
        Last = map;
    }
    void ShowCenterText(const QString& t) override { CenterTexts << t; }
    void LogError(const QString& t) override { Errors << t; }
    TDateTime Now() override { return Time; }
};

// Country texts by address; the rest have none.
struct CountryAnswers : CountryLookup {
    std::map<int, QString> Texts;
    QString CountryText(int address) const override
    {
        const auto it = Texts.find(address);
        return it == Texts.end() ? QString() : it->second;
    }
};

// Expects two paintings to be equal pixel for pixel, naming the first
// pixel where they differ.
inline void ExpectSameImage(const QImage& mine, const QImage& theirs)
{
    ASSERT_EQ(mine.size(), theirs.size());
    int differ = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < mine.height(); ++y)
        for (int x = 0; x < mine.width(); ++x)
            if (mine.pixel(x, y) != theirs.pixel(x, y) && differ++ == 0) {
                firstX = x;
                firstY = y;
            }
    EXPECT_EQ(differ, 0) << "first at " << firstX << "," << firstY;
}

class PaintFixture : public ::testing::Test {
protected:
    static constexpr int W = 633, H = 663, CX = W / 2, CY = H / 2;

    void SetUp() override
    {
        planes = std::make_unique<AircraftTable>(256, testsupport::UnknownAirframes(), testsupport::UnknownCountries());
        planes->Clear();
        view.Paint.PaintTicks = 5;
        display = std::make_unique<SituationDisplay>(view, *planes, receiver, layers, countries, texts, host, info);
        display->MakeBitmaps(W, H);
        // A quiet map: only what a test switches on is drawn.
        MapLayers& l = display->Layers;
        l.Grid = l.Crosshair = l.States = l.StateNames = l.Towns = l.Airports = l.Receiver = false;
        // Aircraft in their own colour unless a test colours by altitude.
        l.ColourByAltitude = false;
        // At this zoom the Earth outline lies far outside the bitmap.
        view.Zoom = 100.0;
        receiver.ProjectedPoint().Visible = false;
    }

    // A point at pixel (CX + x, CY + y), drawable.
    static GeoPoint At(int x, int y, int alt = 0)
    {
        GeoPoint p{};
        p.Lon = 0.1;
        p.Lat = 0.8;
        p.X = x;
        p.Y = y;
        p.Visible = true;
        p.Altitude = alt;
        return p;
    }
    static GeoPoint PenUp(int x, int y)
    {
        GeoPoint p = At(x, y);
        p.Lon = p.Lat = 0.0;
        return p;
    }

    // An aircraft in slot i with the track points given.
    AircraftRecord& Plane(int i, std::initializer_list<GeoPoint> track)
    {
        AircraftRecord& a = planes->Planes[i];
        a.InUse = 1;
        a.Airborne = 1;
        a.Icao24 = 0x3C6DD0 + i;
        a.Colour = 0x00A000;
        a.Heading = kHeadingUnknown;
        a.IffCode = -1;
        a.Altitude = 35000;
        a.Lat = 51.0;
        a.Lon = 6.0;
        a.TrackLast = -1;
        for (const GeoPoint& p : track) a.Track[++a.TrackLast] = p;
        if (i > planes->MaxPlaneIndex) planes->MaxPlaneIndex = i;
        return a;
    }

    // Selects the aircraft now in slot i.
    void Select(int i) { view.Selected.Select(i, planes->Planes[i].Icao24); }

    // The painted map as $00BBGGRR at pixel (x, y).
    uint32_t Px(int x, int y) const { return BgrFromRgb(display->Bitmaps.Map.pixel(x, y)); }
    // Whether a pixel within d of (x, y) has the colour.
    bool Near(int x, int y, uint32_t bgr, int d = 1) const
    {
        for (int dy = -d; dy <= d; ++dy)
            for (int dx = -d; dx <= d; ++dx) {
                const int px = x + dx, py = y + dy;
                if (px >= 0 && py >= 0 && px < W && py < H && Px(px, py) == bgr) return true;
            }
        return false;
    }
    int Count(uint32_t bgr) const
    {
        int n = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (Px(x, y) == bgr) ++n;
        return n;
    }
    // A full painting of everything from the pixels set.
    void PaintAll()
    {
        view.RedrawAll = true;
        display->Paint();
    }

    ViewState view;
    ReceiverLocation receiver;
    MapLayers layers;
    CountryAnswers countries;
    TextOptions texts;
    MapHostRecorder host;
    testsupport::RecordingInfoSink info;
    // The view's paint counters.
    int& paintTicks = view.Paint.PaintTicks;
    int& highlightCount = view.Paint.HighlightCount;
    int& highlightPlane = view.Paint.HighlightPlane;
    std::unique_ptr<AircraftTable> planes;
    std::unique_ptr<SituationDisplay> display;
};
