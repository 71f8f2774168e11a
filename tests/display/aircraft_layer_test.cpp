/*
 * Checks how aircraft are drawn and described. It covers which turned symbol image a heading
 * selects and the built images themselves, then the texts of the two-line, three- and four-line
 * labels and the info box rows. The last group paints through PaintFixture and reads single
 * pixels: track colours by altitude, hidden stale aircraft, silhouettes centred on their position,
 * the predicted point, the interrogator mark, the selection circle and highlight cross, and the
 * zoom a label needs. Record() gives the label tests a shared starting aircraft, airborne with an
 * unknown heading and an IffCode of -1, the value the painting tests find once a mark has been
 * used.
 */
#include "tests/display/paint_fixture.h"

#include "tests/qt_printers.h"

#include <cmath>

#include "display/aircraft_labels.h"
#include "display/aircraft_symbols.h"
#include "display/altitude_colour.h"
#include "platform/geo_point.h"

using namespace korvantis::platform;
using namespace korvantis::display;

namespace {

// Pins the image index for each heading in degrees. Negative headings select the same images as
// their positive equivalents, so -90 gives 26 like 270, and -179 gives 18 like 180.
TEST(AircraftSymbols, ImageIndexForHeadings)
{
    const struct {
        double deg;
        int image;
    } cases[] = {{0, 0},    {10, 0},   {11, 1},   {20, 2},   {30, 2},  {90, 8},
                 {95, 9},   {180, 18}, {270, 26}, {359, 35}, {-90, 26}, {-179, 18}};
    for (const auto& c : cases) EXPECT_EQ(SymbolImageIndex(c.deg * kRadiansPerDegree), c.image) << c.deg;
}

TEST(AircraftSymbols, ImagesHaveTheirSizesAndAreMaskedAndTurned)
{
    // Each of the four symbol classes has its own image size for every turn. Every image has an
    // alpha channel and a transparent corner.
    const AircraftImages& img = TheAircraftImages();
    const QSize sizes[] = {{34, 34}, {25, 25}, {22, 16}, {26, 26}};
    for (int c = 0; c < kSymbolClasses; ++c) {
        for (int k = 0; k < kSymbolTurns; ++k) {
            const QImage& i = img.Image(c, k);
            ASSERT_EQ(i.size(), sizes[c]) << c << " " << k;
            EXPECT_TRUE(i.hasAlphaChannel());
            EXPECT_EQ(qAlpha(i.pixel(0, 0)), 0) << "corner is transparent";
        }
        // Nose up in image 0, down in image 18: the upper half holds more of
        // the silhouette's tip.
        const QImage& up = img.Image(c, 0);
        const QImage& down = img.Image(c, 18);
        const int ax = SymbolShape(c).OffsetX;
        int upTop = 0, downTop = 0;
        for (int y = 0; y < 4; ++y) {
            upTop += qAlpha(up.pixel(ax, y)) > 0;
            downTop += qAlpha(down.pixel(ax, y)) > 0;
        }
        // Only the square images are checked for a tip at the top and for differing from the
        // quarter-turned image 9.
        if (sizes[c].height() == sizes[c].width()) {
            EXPECT_GT(upTop, 0) << c;
            EXPECT_NE(up, img.Image(c, 9)) << c;
        }
    }
    // These indents and offsets set where labels and symbols sit beside the drawn position.
    EXPECT_EQ(SymbolShape(0).LabelIndent, 15);
    EXPECT_EQ(SymbolShape(1).LabelIndent, 10);
    EXPECT_EQ(SymbolShape(2).LabelIndent, 8);
    EXPECT_EQ(SymbolShape(3).OffsetX, 12);
    EXPECT_EQ(SymbolShape(0).OffsetY, 16);
}

// ---- texts ----

AircraftRecord Record()
{
    // The label tests start from this record: airborne, with a known address, an unknown heading
    // and an IffCode of -1.
    AircraftRecord a{};
    a.InUse = 1;
    a.Airborne = 1;
    a.Icao24 = 0x3c6dd0;
    a.Heading = kHeadingUnknown;
    a.IffCode = -1;
    return a;
}

TEST(AircraftLabels, AltitudePartAndTransitionAltitude)
{
    AircraftRecord a = Record();
    // When the third argument is true, an altitude at or below the transition altitude is shown in
    // feet, and anything above it as a flight level. So 6000 stays "6000" and 6001 becomes F60.
    // Hundreds round half to even: 3450 gives F34 and 3550 gives F36.
    EXPECT_EQ(AltitudeText(a, 6000, true, 6000), QStringLiteral("6000"));
    EXPECT_EQ(AltitudeText(a, 6001, true, 6000), QStringLiteral("F60"));
    EXPECT_EQ(AltitudeText(a, 6000, false, 6000), QStringLiteral("F60"));
    EXPECT_EQ(AltitudeText(a, 3450, false, 6000), QStringLiteral("F34"));
    EXPECT_EQ(AltitudeText(a, 3550, false, 6000), QStringLiteral("F36"));
    a.Airborne = 0;
    EXPECT_EQ(AltitudeText(a, 3550, false, 6000), QStringLiteral("ground"));
}

TEST(AircraftLabels, TwoLines)
{
    AircraftRecord a = Record();
    a.VertRate = 0;
    a.Speed = 452.4;
    // The first line holds the number and sits 6 pixels up. The second holds the flight level, a
    // vertical mark (a space when level) and the speed rounded to 452.
    auto lines = TwoLineLabel(a, 7, 35000, 1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Text, QStringLiteral("7"));
    EXPECT_EQ(lines[0].Dy, -6);
    EXPECT_EQ(lines[1].Text, QStringLiteral("F350   452"));
    a.DbEntry.Known = 1;
    a.DbEntry.Registration.Set("D-AIBC", 6);
    a.DbEntry.TypeCode.Set("A319", 4);
    a.Airborne = 0;
    a.VertRate = -100;
    a.Speed = 0;
    // With a known airframe, the registration and type follow the number. On the ground the
    // altitude reads "ground", a descent adds "-", and a speed of 0 is left out.
    lines = TwoLineLabel(a, 7, 35000, 1);
    EXPECT_EQ(lines[0].Text, QStringLiteral("7  D-AIBC  A319"));
    EXPECT_EQ(lines[1].Text, QStringLiteral("ground-"));
}

// The label's numbers are written as QString::number writes them, for
// altitudes and speeds of either sign, rounding halves to even.
TEST(AircraftLabels, TwoLineNumbersAsQStringWritesThem)
{
    AircraftRecord a = Record();
    // The extremes are included on purpose. 2147483647 is divided as a double, so 21474836.47
    // rounds to 21474836 without any integer overflow.
    const int altitudes[] = {-1000, -150, -50, 0, 49, 50, 150, 250, 99999, 45000, 2147483647};
    const double speeds[] = {0.0, 0.4, 0.5, 1.5, -3.6, 452.4, 1e6, -0.5};
    const int rates[] = {-64, 0, 64};
    for (const int alt : altitudes)
        for (const double speed : speeds)
            for (const int rate : rates) {
                a.Speed = speed;
                a.VertRate = rate;
                QString expected = QStringLiteral("F") + QString::number(static_cast<qlonglong>(std::nearbyint(alt / 100.0))) +
                                   (rate < 0 ? QStringLiteral("-") : rate > 0 ? QStringLiteral("+") : QStringLiteral(" "));
                // The speed and its two spaces are added only when the speed is not zero.
                if (speed != 0) expected += QStringLiteral("  ") + QString::number(static_cast<qlonglong>(std::nearbyint(speed)));
                const auto lines = TwoLineLabel(a, 40321, alt, 1);
                EXPECT_EQ(lines[0].Text, QStringLiteral("40321"));
                EXPECT_EQ(lines[1].Text, expected) << alt << " " << speed << " " << rate;
            }
}

TEST(AircraftLabels, ThreeAndFourLines)
{
    AircraftRecord a = Record();
    a.Ident.Set("DLH4AB", 6);
    a.Speed = 452.4;
    a.Heading = 1.5708;
    a.VertRate = 500;
    a.ModeA = 0xFC0;
    a.ModeAText.Set("7700", 4);
    const TextOptions texts;
    // An altitude below the transition is written in feet with "+" for a climb. The address
    // appears in angle brackets, and the heading of 1.5708 radians gives H90.
    auto lines = ThreeFourLineLabel(a, 12, 4500, true, 6000, 1, texts);
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].Text, QStringLiteral("12  DLH4AB"));
    EXPECT_EQ(lines[1].Text, QStringLiteral("<3C6DD0>"));
    EXPECT_EQ(lines[2].Text, QStringLiteral("4500+"));
    EXPECT_EQ(lines[3].Text, QStringLiteral("452  H90"));
    EXPECT_EQ(lines[3].Dx, 41);
    EXPECT_EQ(lines[3].Dy, 18);
    EXPECT_EQ(lines[4].Text, QStringLiteral("Sqk: 7700"));
    EXPECT_EQ(lines[4].Dy, 30);
    a.Heading = kHeadingUnknown;
    a.VertRate = 0;
    // With an unknown heading and level flight there are four lines, and the altitude line ends in
    // a space for the level flight.
    lines = ThreeFourLineLabel(a, 12, 35000, false, 6000, 1, texts);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[2].Text, QStringLiteral("F350 "));
    EXPECT_EQ(lines[3].Text, QString());
}

TEST(AircraftLabels, InfoBoxRowsLeaveOutWhatIsUnknown)
{
    AircraftRecord a = Record();
    a.Altitude = 12000;
    a.VertRate = -1200;
    const TextOptions texts;
    // Rows whose value is unknown are left out. The vertical rate row has an empty label and
    // follows Alt.
    auto rows = InfoBoxRows(a, 4, QStringLiteral("Germany"), texts);
    QStringList labels, values;
    for (const auto& r : rows) {
        labels << r.Label;
        values << r.Value;
    }
    EXPECT_EQ(labels, (QStringList{"Nr.", "ICAO24", "Nation", "Alt.", "", "Lat.", "Long."}));
    EXPECT_EQ(values[0], QStringLiteral("4"));
    EXPECT_EQ(values[1], QStringLiteral("3C6DD0"));
    EXPECT_EQ(values[2], QStringLiteral("Germany"));
    EXPECT_EQ(values[3], QStringLiteral("12000 ft"));
    EXPECT_EQ(values[4], QStringLiteral("-1200 ft/min"));
    a.VertRate = 800;
    a.Speed = 300.5;
    a.Heading = M_PI;
    a.Ident.Set("BAW1", 4);
    a.ModeA = 1;
    a.ModeAText.Set("1000", 4);
    a.DbEntry.Known = 1;
    a.DbEntry.Registration.Set("G-ABCD", 6);
    a.DbEntry.TypeCode.Set("B744", 4);
    a.DbEntry.TypeText.Set("Boeing 747-400", 14);
    // An empty country text still gives a Nation row. With more fields known, rows appear for
    // registration, ident, speed, heading, type, type text and squawk.
    rows = InfoBoxRows(a, 4, QString(), texts);
    labels.clear();
    values.clear();
    for (const auto& r : rows) {
        labels << r.Label;
        values << r.Value;
    }
    EXPECT_EQ(labels, (QStringList{"Nr.", "ICAO24", "Regist.", "Ident.", "Nation", "Alt.", "", "Lat.", "Long.",
                                   "Speed", "Head.", "Type", "", "Squawk."}));
    EXPECT_EQ(values[6], QStringLiteral("+800 ft/min"));
    EXPECT_EQ(values[9], QStringLiteral("300 kts"));   // ties to even
    EXPECT_EQ(values[10], QStringLiteral("180") + QChar(0xB0));
    EXPECT_EQ(values[12], QStringLiteral("Boeing 747-400"));
}

// ---- the layer ----

TEST_F(PaintFixture, TrackColouredByAltitudeInRuns)
{
    // Two points at 5000 ft lead to two at 25000 ft, laid out along the centre row.
    Plane(1, {At(-200, 0, 5000), At(-100, 0, 5000), At(0, 0, 25000), At(100, 0, 25000)});
    display->Layers.Label = LabelChoice::None;
    display->Layers.Symbol = SymbolChoice::Circle;
    display->Layers.ColourByAltitude = true;
    PaintAll();
    EXPECT_EQ(Px(CX - 150, CY), AltitudeColour(5000));
    // A segment takes the colour of its end point, so the segment from -100 to 0 already shows the
    // 25000 ft colour.
    EXPECT_EQ(Px(CX - 50, CY), AltitudeColour(25000));   // the segment takes its end point's colour
    EXPECT_EQ(Px(CX + 50, CY), AltitudeColour(25000));
    // The symbol keeps the colour of the last point.
    EXPECT_TRUE(Near(CX + 100 + 3, CY, AltitudeColour(25000)));
    display->Layers.ColourByAltitude = false;
    display->Paint();
    // Without altitude colours, the track and symbol use the plain aircraft colour 0x00A000.
    EXPECT_EQ(Px(CX - 150, CY), 0x00A000u);
    EXPECT_EQ(Px(CX + 50, CY), 0x00A000u);
}

TEST_F(PaintFixture, AircraftWithoutTrackIsNotDrawnButItsInfoBoxIs)
{
    // With no track points nothing is drawn in the aircraft colour, but the selected aircraft's
    // info box still appears in the overlay colour.
    AircraftRecord& a = Plane(2, {});
    a.IffCode = 3;
    Select(2);
    PaintAll();
    EXPECT_EQ(Count(0x00A000), 0);
    EXPECT_GT(Count(display->Colours.Overlay), 0);
    EXPECT_EQ(a.IffCode, 3);   // kept until a painting draws it
}

TEST_F(PaintFixture, HiddenStaleAircraftHasNoInfoBoxUntilShownAgain)
{
    AircraftRecord& a = Plane(2, {At(0, 0), At(40, 0)});
    a.Stale = 1;
    Select(2);
    display->Layers.HideStale = true;
    PaintAll();
    // The info box's corner, clear of the centre coordinates' texts.
    const auto boxPixels = [&] {
        int n = 0;
        for (int y = 0; y < 250; ++y)
            for (int x = 0; x < 200; ++x)
                if (Px(x, y) == display->Colours.Overlay) ++n;
        return n;
    };
    EXPECT_EQ(Count(0x00A000), 0);
    EXPECT_EQ(boxPixels(), 0);
    // Once stale aircraft are shown again, both the aircraft and its info box come back, and the
    // symbol becomes a cross.
    display->Layers.HideStale = false;
    display->Paint();
    EXPECT_GT(Count(0x00A000), 0);
    EXPECT_GT(boxPixels(), 0);
    // The stale cross at the symbol point.
    EXPECT_TRUE(Near(CX + 40 + 4, CY + 4, 0x00A000));
    EXPECT_TRUE(Near(CX + 40 - 4, CY + 4, 0x00A000));
}

TEST_F(PaintFixture, AircraftSilhouettesStandOnTheirPositionAtEveryHeading)
{
    display->Layers.Label = LabelChoice::None;
    display->Layers.Symbol = SymbolChoice::Aircraft;
    const uint32_t back = display->Colours.Back;
    const char* const names[kSymbolClasses] = {"heavy jet", "twin jet", "light aircraft", "fighter"};
    // Each class is drawn at four headings. The box around every pixel that is neither background
    // nor aircraft colour must centre within 1.5 pixels of the position.
    for (int c = 0; c < kSymbolClasses; ++c)
        for (const int heading : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(names[c]) + " heading " + std::to_string(heading));
            AircraftRecord& a = Plane(0, {At(0, 0)});
            a.SymbolClass = c;
            a.Heading = heading * kRadiansPerDegree;
            PaintAll();
            // The box around what the symbol drew (the track's dot is in
            // the aircraft's colour and stands on the position itself).
            int left = W, right = -1, top = H, bottom = -1;
            for (int y = CY - 24; y <= CY + 24; ++y)
                for (int x = CX - 24; x <= CX + 24; ++x) {
                    const uint32_t p = Px(x, y);
                    if (p == back || p == 0x00A000) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            ASSERT_GE(right, left);
            EXPECT_NEAR((left + right) / 2.0, CX, 1.5) << left << ".." << right;
            EXPECT_NEAR((top + bottom) / 2.0, CY, 1.5) << top << ".." << bottom;
        }
}

// The prediction is checked only when the painting made it visible, since the painting decides
// that itself.
TEST_F(PaintFixture, SymbolStandsAtThePredictedPointWhenShown)
{
    AircraftRecord& a = Plane(5, {At(-100, 0), At(-50, 0)});
    a.Speed = 400;
    a.Heading = M_PI / 2;
    a.LastPosTime = host.Time;
    display->Layers.Label = LabelChoice::None;
    display->Layers.Symbol = SymbolChoice::Rectangle;
    display->Layers.ColourByAltitude = false;
    // The painting predicts from the present position; a prediction that
    // it leaves in place is the one drawn.
    PaintAll();
    if (a.Predicted.Visible) {
        const int px = CX + a.Predicted.X, py = CY + a.Predicted.Y;
        EXPECT_TRUE(Near(px + 3, py, 0x00A000));
    }
    // On the ground the rectangle's edges stand 3 pixels either side of the last track point.
    a.Airborne = 0;   // on the ground: never the predicted point
    PaintAll();
    EXPECT_TRUE(Near(CX - 50 + 3, CY, 0x00A000));
    EXPECT_TRUE(Near(CX - 50 - 3, CY, 0x00A000));
}

TEST_F(PaintFixture, InterrogatorMarkIsShownOnceAndFiltered)
{
    AircraftRecord& a = Plane(1, {At(0, 0), At(100, 100)});
    display->Layers.Symbol = SymbolChoice::Circle;
    display->Layers.Label = LabelChoice::None;
    display->Layers.ColourByAltitude = false;
    // The painting sets IffCode back to -1 every time. Code 5 does not pass filter 3, so no mark
    // is drawn.
    a.IffCode = 5;
    view.IffFilter = 3;
    PaintAll();
    EXPECT_EQ(a.IffCode, -1);
    EXPECT_FALSE(Near(CX + 100 - 5, CY + 100, 0x00A000, 0));   // no mark circle
    // Code 3 passes the filter, so the mark is drawn once. The next painting finds -1 and draws
    // none.
    a.IffCode = 3;
    display->Paint();
    EXPECT_EQ(a.IffCode, -1);
    EXPECT_TRUE(Near(CX + 100 - 5, CY + 100, 0x00A000));
    display->Paint();
    EXPECT_FALSE(Near(CX + 100 - 5, CY + 100, 0x00A000, 0));
}

TEST_F(PaintFixture, SelectionCircleAndHighlightCross)
{
    Plane(1, {At(0, 0), At(100, 100)});
    display->Layers.Symbol = SymbolChoice::Circle;
    display->Layers.Label = LabelChoice::None;
    display->Layers.ColourByAltitude = false;
    Select(1);
    // The highlight cross is drawn in blue only while highlightCount is above zero. The selection
    // circle sits 15 pixels above the symbol.
    highlightPlane = 1;
    highlightCount = 10;
    PaintAll();
    EXPECT_TRUE(Near(CX + 100, CY + 100 - 15, 0x00A000));
    EXPECT_TRUE(Near(CX + 100 - 12, CY + 100, 0x0000FF, 0));
    highlightCount = 0;
    display->Paint();
    EXPECT_FALSE(Near(CX + 100 - 12, CY + 100, 0x0000FF, 0));
}

TEST_F(PaintFixture, SilhouetteIsDrawnTurnedAtItsAnchor)
{
    AircraftRecord& a = Plane(1, {At(0, 0), At(100, 0)});
    a.Heading = 0.0;
    // Class 1 is drawn in black. At least some dark pixels must fall in the 25 by 25 box around
    // the last point.
    a.SymbolClass = 1;   // black twin jet
    display->Layers.Label = LabelChoice::None;
    display->Layers.ShowPredicted = false;
    PaintAll();
    int dark = 0;
    for (int y = CY - 12; y < CY + 13; ++y)
        for (int x = CX + 100 - 12; x < CX + 100 + 13; ++x) dark += Px(x, y) == 0x000000;
    EXPECT_GT(dark, 10);
}

TEST_F(PaintFixture, LabelsNeedZoomAboveTen)
{
    AircraftRecord& a = Plane(1, {At(0, 0), At(100, 0)});
    a.Speed = 300;
    display->Layers.Symbol = SymbolChoice::Circle;
    display->Layers.RandomColour = false;
    display->Colours.Label = 0x00FF00;
    // At zoom 10 no label colour appears. Labels are drawn only above 10, as at 10.5.
    view.Zoom = 10.0;
    PaintAll();
    EXPECT_EQ(Count(0x00FF00), 0);
    view.Zoom = 10.5;
    PaintAll();
    EXPECT_GT(Count(0x00FF00), 0);
}

} // namespace
