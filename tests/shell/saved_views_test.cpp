/*
 * Tests saved views at two levels: the byte format of picture records and range cells and how
 * companion file names are derived from a view file, then, through a started main window, saving,
 * loading and restoring. The window tests set AskFile so that the "saveas1" and "load1" actions
 * get a path without a dialog. They read results back from the files, the view state, the map's
 * bitmaps and ranges, the captured message boxes and the info text. The last view is checked end
 * to end: it is saved on close and shown again on the next start. A save that fails partway must
 * leave the older set of files unchanged, byte for byte.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QFileInfo>
#include <QSlider>
#include <map>
#include <optional>
#include <vector>

#include "display/saved_views.h"
#include "display/ui/map_feature.h"
#include "display/ui/saved_views_feature.h"
#include "display/zoom.h"
#include "platform/settings_file.h"
#include "intake/receiver.h"
#include "tests/file_size_limit.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::intake;
using namespace korvantis::display;
using namespace korvantis::display::ui;

namespace {

// Adds lookups of the window's saved-views and map features, and a plain file read, to the shell
// fixture.
class SavedViewsTest : public ShellFixture {
protected:
    SavedViewsFeature& Views(MainWindow& w) { return *w.Find<SavedViewsFeature>(); }
    MapFeature& Map(MainWindow& w) { return *w.Find<MapFeature>(); }
    // A file that cannot be opened reads as an empty array, so a missing file shows up as a
    // mismatch instead of an error.
    QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

// The picture record is 64 bytes, with Kept at byte 44, TrackBarPos at byte 32 and Left at byte
// 60. Each field is checked as a single byte, and the values are below 256, so the byte alone must
// equal the value.
TEST(SavedViewFormat, RecordsRoundTripAtTheirOffsets)
{
    PictureView v;
    v.Lat = 0.9;
    v.Lon = -0.2;
    v.Zoom = 123.5;
    v.TrackBarPos = 60;
    v.OffsetX = -7;
    v.OffsetY = 9;
    v.Kept = true;
    v.Width = 800;
    v.Height = 600;
    v.Top = 10;
    v.Left = 20;
    const QByteArray r = EncodePictureRecord(v);
    ASSERT_EQ(r.size(), 64);
    EXPECT_EQ(static_cast<uint8_t>(r[44]), 1);
    EXPECT_EQ(static_cast<uint8_t>(r[32]), 60);
    EXPECT_EQ(static_cast<uint8_t>(r[60]), 20);
    const PictureView back = DecodePictureRecord(r.constData());
    EXPECT_EQ(back.Lat, v.Lat);
    EXPECT_EQ(back.Zoom, v.Zoom);
    EXPECT_EQ(back.OffsetX, -7);
    EXPECT_EQ(back.Left, 20);
    EXPECT_TRUE(back.Kept);

    // A range cell is also 64 bytes. The round trip covers a negative X, the Visible flag and a
    // fractional Time (46000.25), so flags and doubles must come back exactly.
    RangeCell c{};
    c.RangeKm = 321.5;
    c.Point = MakeGeoPoint(0.8, 0.1);
    c.Point.X = -5;
    c.Point.Visible = true;
    c.Point.Altitude = 35000;
    c.Point.Time = 46000.25;
    const QByteArray rc = EncodeRangeCell(c);
    ASSERT_EQ(rc.size(), 64);
    const RangeCell cb = DecodeRangeCell(rc.constData());
    EXPECT_EQ(cb.RangeKm, 321.5);
    EXPECT_EQ(cb.Point.Lat, 0.8);
    EXPECT_EQ(cb.Point.X, -5);
    EXPECT_TRUE(cb.Point.Visible);
    EXPECT_EQ(cb.Point.Altitude, 35000);
    EXPECT_EQ(cb.Point.Time, 46000.25);
}

// The companion names replace the extension: trip.pos gives trip.jpg, trip_srtm.jpg, trip.rri and
// trip.rrj. A view file already named trip.jpg gets trip.jpg.jpg, so the tile picture never
// overwrites it. The upper-case ".POS" is replaced too, and the new extension is lower case.
TEST(SavedViewFormat, DerivedNamesNeverHitTheViewFile)
{
    const ViewFileNames pos("/x/trip.pos");
    EXPECT_EQ(pos.Tiles, "/x/trip.jpg");
    EXPECT_EQ(pos.Terrain, "/x/trip_srtm.jpg");
    EXPECT_EQ(pos.RangeMax, "/x/trip.rri");
    EXPECT_EQ(pos.RangeMin, "/x/trip.rrj");
    const ViewFileNames jpg("/x/trip.jpg");
    EXPECT_NE(jpg.Tiles, jpg.Pos);
    EXPECT_EQ(jpg.Tiles, "/x/trip.jpg.jpg");
    EXPECT_EQ(ViewFileNames("/x/A.POS").Tiles, "/x/A.jpg");
}

// Expects all five files after one save. The .pos holds 128 bytes, which is two 64-byte records,
// and the .rri holds 288 cells of 64 bytes each.
TEST_F(SavedViewsTest, SaveAsWritesFiveFilesAndLoadRestoresView)
{
    auto w = Start();
    SavedViewsFeature& views = Views(*w);
    MapFeature& map = Map(*w);
    ViewState& view = w->Core().view;
    view.SetCenter(0.7, 0.3);
    map.ZoomBar()->setValue(70);
    // Marks one range cell so that its value can be traced through the save and the load.
    map.Display().Ranges.RangeMax[5][1].RangeKm = 250.0;
    const QString file = dir + "trips/trip.pos";
    QDir().mkpath(dir + "trips");
    views.AskFile = [&](bool) { return file; };
    Child(*w, "saveas1")->trigger();
    for (const char* f : {"trip.pos", "trip.jpg", "trip_srtm.jpg", "trip.rri", "trip.rrj"})
        EXPECT_TRUE(QFile::exists(dir + "trips/" + f)) << f;
    EXPECT_EQ(Read(file).size(), 128);
    EXPECT_EQ(Read(dir + "trips/trip.rri").size(), 288 * 64);

    // Moves the centre, the zoom and the marked cell away from their saved values, so that the
    // load must restore each one.
    view.SetCenter(0.1, 0.1);
    map.ZoomBar()->setValue(40);
    map.Display().Ranges.RangeMax[5][1].RangeKm = 0;
    const GeoPoint receiverBefore = w->Core().receiver.Point();
    Child(*w, "load1")->trigger();
    EXPECT_DOUBLE_EQ(view.CenterLat, 0.7);
    EXPECT_DOUBLE_EQ(view.CenterLon, 0.3);
    EXPECT_EQ(map.ZoomBar()->value(), 70);
    EXPECT_EQ(map.Display().Ranges.RangeMax[5][1].RangeKm, 250.0);
    // The receiver stays where it was.
    EXPECT_EQ(w->Core().receiver.Point().Lat, receiverBefore.Lat);
    EXPECT_TRUE(boxes.isEmpty());
}

// Only the latitude is invalid (NaN), and the other fields are plausible. The test expects the
// load to return false, the centre to stay at 0.5, one "can not open" box and a "###load error:"
// line in the info text.
TEST_F(SavedViewsTest, BadRecordIsReportedAndNotApplied)
{
    auto w = Start();
    ViewState& view = w->Core().view;
    view.SetCenter(0.5, 0.5);
    PictureView bad;
    bad.Lat = std::nan("");
    bad.Zoom = 100;
    bad.TrackBarPos = 56;
    bad.Width = 600;
    bad.Height = 600;
    QDir().mkpath(dir + "save");
    QFile f(dir + "save/broken.pos");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodePictureRecord(bad));
    f.close();
    EXPECT_FALSE(Views(*w).LoadFrom(dir + "save/broken.pos", true));
    EXPECT_DOUBLE_EQ(view.CenterLat, 0.5);
    EXPECT_TRUE(InfoText(*w).contains("###load error: " + dir + "save/broken.pos"));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "can not open " + dir + "save/broken.pos");
}

TEST_F(SavedViewsTest, MissingDefaultIsSilentMissingOtherIsReported)
{
    auto w = Start();
    // Drops any messages from start-up, so that only the two loads below count.
    boxes.clear();
    // A missing default view file is expected to pass silently, while a missing last view file
    // gives one box.
    Views(*w).LoadPosition(SavedViewsFeature::DefaultView);
    EXPECT_TRUE(boxes.isEmpty());
    Views(*w).LoadPosition(SavedViewsFeature::LastView);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("can not open "));
}

// A .pos with a single 64-byte record has no terrain record, so the terrain view's zoom of 42 is
// expected to stay. There is no .jpg, so the tiles count as absent. The .rri is only 100 bytes,
// far short of a full table, so it is skipped and the range table starts empty.
TEST_F(SavedViewsTest, OneRecordFileKeepsTerrainAndShortRangesAreSkipped)
{
    auto w = Start();
    MapFeature& map = Map(*w);
    PictureView rec;
    rec.Lat = 0.6;
    rec.Lon = 0.2;
    rec.Zoom = 100;
    rec.TrackBarPos = 56;
    rec.Width = 700;
    rec.Height = 650;
    QDir().mkpath(dir + "v");
    QFile f(dir + "v/one.pos");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(EncodePictureRecord(rec));
    f.close();
    QFile r(dir + "v/one.rri");
    ASSERT_TRUE(r.open(QIODevice::WriteOnly));
    r.write(QByteArray(100, 'x'));
    r.close();
    map.Display().Bitmaps.TerrainView.Zoom = 42;
    ASSERT_TRUE(Views(*w).LoadFrom(dir + "v/one.pos", true));
    EXPECT_DOUBLE_EQ(w->Core().view.CenterLat, 0.6);
    EXPECT_EQ(map.Display().Bitmaps.TerrainView.Zoom, 42);   // left as it was
    EXPECT_FALSE(map.Display().Bitmaps.TilesPresent);
    EXPECT_EQ(map.Display().Ranges.RangeMax[0][0].RangeKm, 0);   // started again, short file skipped
}

// After the first save, lastpos.jpg is replaced with the marker "same". A second save with an
// unchanged picture must leave the marker in place. The centre is then moved and the window
// closed, and the close must store the new latitude.
TEST_F(SavedViewsTest, CloseSavesLastViewAndUnchangedPictureIsNotWrittenAgain)
{
    auto w = Start();
    SavedViewsFeature& views = Views(*w);
    views.SavePosition(SavedViewsFeature::LastView);
    const QString jpg = dir + "save/lastpos.jpg";
    ASSERT_TRUE(QFile::exists(jpg));
    QFile::remove(jpg);
    QFile marker(jpg);
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write("same");
    marker.close();
    views.SavePosition(SavedViewsFeature::LastView);
    EXPECT_EQ(Read(jpg), "same");   // the picture did not change: the file stays
    w->Core().view.SetCenter(0.2, 0.4);
    w->close();
    ViewFileNames names(dir + "save/lastpos.pos");
    SavedView v;
    ASSERT_TRUE(LoadViewFiles(names, v).Ok);
    EXPECT_DOUBLE_EQ(v.TileRecord.Lat, 0.2);
}

namespace {

// A picture of two halves, so that where it stands on the map shows.
QByteArray TwoHalvesJpeg(QSize size, QRgb left, QRgb right)
{
    // The left half is filled with one colour and the columns from width/2 onward with the other.
    // For a width of 500, columns 250 to 499 get the right colour. The picture is saved as JPEG at
    // quality 95.
    QImage image(size, QImage::Format_RGB32);
    image.fill(left);
    for (int y = 0; y < size.height(); ++y)
        for (int x = size.width() / 2; x < size.width(); ++x)
            image.setPixel(x, y, right);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPG", 95);
    return bytes;
}

// Within what JPEG coding of a two-coloured picture changes.
bool NearAfterJpeg(QRgb a, QRgb b)
{
    // Each channel may differ by up to 12, the margin the tests allow for JPEG coding of a flat
    // two-coloured picture.
    return std::abs(qRed(a) - qRed(b)) <= 12 && std::abs(qGreen(a) - qGreen(b)) <= 12 &&
           std::abs(qBlue(a) - qBlue(b)) <= 12;
}

// The last view as a set of files, with "position on startup" "last" and
// the tile picture shown.
void WriteLastView(const QString& dir, const PictureView& rec, const QByteArray& tiles, const QByteArray& terrain)
{
    QDir().mkpath(dir + "save");
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The two identical records become the tile record and the terrain record. The init file turns
    // on "LastPosition" and "ViewOSMbackground" and ends with the end marker.
    write("save/lastpos.pos", EncodePictureRecord(rec) + EncodePictureRecord(rec));
    write("save/lastpos.jpg", tiles);
    write("save/lastpos_srtm.jpg", terrain);
    write("initfile.txt", (WriteInitBool("LastPosition", true) + "\r\n" + WriteInitBool("ViewOSMbackground", true) +
                           "\r\n#end of ini-file\r\n")
                              .toLatin1());
}

// Forwards to the free function with the fixture's folder. The "::" is needed because the member's
// name hides the free function.
class LastViewTest : public SavedViewsTest {
protected:
    void WriteLastView(const PictureView& rec, const QByteArray& tiles, const QByteArray& terrain)
    {
        ::WriteLastView(dir, rec, tiles, terrain);
    }
};

}  // namespace

TEST_F(LastViewTest, StartFromTheLastViewShowsItsPictureAndTheCloseKeepsItsFiles)
{
    // The last view, saved with both pictures at the start's centre and zoom.
    PictureView rec;
    // Latitude and longitude are stored in radians, here 51° and 6°. The zoom is the start
    // position's zoom, so the picture is expected at the scale the window starts with.
    rec.Lat = 51.0 * M_PI / 180;
    rec.Lon = 6.0 * M_PI / 180;
    rec.Zoom = ZoomForPosition(kZoomPositionAtStart, 1);
    rec.TrackBarPos = kZoomPositionAtStart;
    rec.Kept = true;
    rec.Width = 1300;
    rec.Height = 820;
    rec.Top = 30;
    rec.Left = 40;
    const QRgb west = qRgb(200, 40, 40), east = qRgb(40, 40, 200);
    const QByteArray tiles = TwoHalvesJpeg(QSize(500, 400), west, east);
    const QByteArray terrain = TwoHalvesJpeg(QSize(480, 360), qRgb(40, 160, 40), qRgb(160, 160, 40));
    WriteLastView(rec, tiles, terrain);

    auto w = Start();
    w->show();
    QApplication::processEvents();
    MapFeature& map = Map(*w);
    // The map bitmap must match the size of the image widget before any pixels are compared.
    ASSERT_EQ(map.Display().Bitmaps.Map.size(), map.Image()->size());
    EXPECT_TRUE(Child<QAction>(*w, "OSMbackground1")->isChecked());
    // The map shows the picture about its centre: west half left, east
    // half right.
    const QImage& shown = map.Image()->Picture();
    const int cx = shown.width() / 2, cy = shown.height() / 2;
    // Sixty pixels either side of the centre, at the same row, must show the west colour on the
    // left and the east colour on the right.
    EXPECT_TRUE(NearAfterJpeg(shown.pixel(cx - 60, cy + 40), west)) << std::hex << shown.pixel(cx - 60, cy + 40);
    EXPECT_TRUE(NearAfterJpeg(shown.pixel(cx + 60, cy + 40), east)) << std::hex << shown.pixel(cx + 60, cy + 40);
    // Outside the picture the map's own background.
    EXPECT_FALSE(NearAfterJpeg(shown.pixel(cx - 280, cy + 40), west));

    // Closing saves the last view again. The test expects both picture files to be byte-identical
    // and both records to still be Kept at the same position and zoom.
    w->close();
    // Both pictures are kept with their records, their files untouched.
    EXPECT_EQ(Read(dir + "save/lastpos.jpg"), tiles);
    EXPECT_EQ(Read(dir + "save/lastpos_srtm.jpg"), terrain);
    ViewFileNames names(dir + "save/lastpos.pos");
    SavedView v;
    ASSERT_TRUE(LoadViewFiles(names, v).Ok);
    ASSERT_TRUE(v.HasTerrainRecord);
    for (const PictureView* r : {&v.TileRecord, &v.TerrainRecord}) {
        EXPECT_TRUE(r->Kept);
        EXPECT_DOUBLE_EQ(r->Lat, rec.Lat);
        EXPECT_DOUBLE_EQ(r->Lon, rec.Lon);
        EXPECT_DOUBLE_EQ(r->Zoom, rec.Zoom);
        EXPECT_EQ(r->TrackBarPos, kZoomPositionAtStart);
    }
    EXPECT_EQ(v.Tiles.size(), QSize(500, 400));
    EXPECT_EQ(v.Terrain.size(), QSize(480, 360));
}

TEST_F(LastViewTest, AViewMovedOffItsPictureComesBackAtTheUsersCentreWithThePictureInPlace)
{
    PictureView rec;
    rec.Lat = 51.0 * M_PI / 180;
    rec.Lon = 6.0 * M_PI / 180;
    rec.Zoom = ZoomForPosition(kZoomPositionAtStart, 1);
    rec.TrackBarPos = kZoomPositionAtStart;
    rec.Kept = true;
    rec.Width = 1300;
    rec.Height = 820;
    const QRgb west = qRgb(200, 40, 40), east = qRgb(40, 40, 200);
    // The terrain picture here is only 8 by 8, so the map row checked below shows only the tile
    // picture's two halves, not the terrain picture.
    WriteLastView(rec, TwoHalvesJpeg(QSize(500, 400), west, east), TwoHalvesJpeg(QSize(8, 8), west, east));

    // Started on the picture, then "E" eight times: the picture moves left
    // with the world.
    double lat = 0, lon = 0;
    std::vector<QRgb> row;
    int boundary = -1;
    {
        auto w = Start();
        w->show();
        QApplication::processEvents();
        // Eight clicks on ToolButton3 must move the centre east, past 6.2° of longitude.
        for (int i = 0; i < 8; ++i)
            Child<QAbstractButton>(*w, "ToolButton3")->click();
        QApplication::processEvents();
        const ViewState& view = w->Core().view;
        lat = view.CenterLat;
        lon = view.CenterLon;
        ASSERT_GT(lon * 180 / M_PI, 6.2);
        const QImage& shown = Map(*w).Image()->Picture();
        const int y = shown.height() / 2 + 40;
        // Scans one row for the first x where the pixel four to the left is west-coloured and the
        // pixel at x is east-coloured. The boundary is set midway, at x-2.
        for (int x = 0; x < shown.width(); ++x) {
            row.push_back(shown.pixel(x, y));
            if (boundary < 0 && x >= 4 && NearAfterJpeg(row[x - 4], west) && NearAfterJpeg(row[x], east))
                boundary = x - 2;
        }
        ASSERT_GT(boundary, 0);
        EXPECT_LT(boundary, shown.width() / 2 - 20);   // left of the centre
        w->close();
    }
    // Started again with "last": the centre the user left, the picture
    // where it stood, pixel for pixel along a row across it.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "first start after" : "the start after that");
        auto w = Start();
        w->show();
        QApplication::processEvents();
        const ViewState& view = w->Core().view;
        EXPECT_NEAR(view.CenterLat, lat, 1e-9);
        EXPECT_NEAR(view.CenterLon, lon, 1e-9);
        const QImage& shown = Map(*w).Image()->Picture();
        ASSERT_EQ(static_cast<size_t>(shown.width()), row.size());
        const int y = shown.height() / 2 + 40;
        int differ = 0;
        for (int x = 0; x < shown.width(); ++x)
            differ += shown.pixel(x, y) != row[static_cast<size_t>(x)];
        EXPECT_EQ(differ, 0);
        EXPECT_TRUE(NearAfterJpeg(shown.pixel(boundary - 3, y), west));
        EXPECT_TRUE(NearAfterJpeg(shown.pixel(boundary + 3, y), east));
        w->close();   // and the close stores that same view again
    }
}

// Each case saves a good set first, then fails a second save on one file. It then checks the
// message, the info line, the old files' bytes and the folder's listing.
TEST_F(SavedViewsTest, ASetThatCannotBeWrittenWholeLeavesTheOldSetByteForByte)
{
    auto w = Start();
    SavedViewsFeature& views = Views(*w);
    MapFeature& map = Map(*w);
    MapBitmaps& b = map.Display().Bitmaps;
    ViewState& view = w->Core().view;
    QDir().mkpath(dir + "trips");
    const QString file = dir + "trips/trip.pos";
    views.AskFile = [&](bool) { return file; };
    const QStringList names = {"trip.pos", "trip.jpg", "trip_srtm.jpg", "trip.rri", "trip.rrj"};
    // Small pictures, so that only the range table is past the size limit.
    auto picture = [](QRgb c) {
        QImage i(64, 48, QImage::Format_RGB32);
        i.fill(c);
        return i;
    };

    const struct {
        const char* what;
        const char* failing;   // the file the message names
        const char* reason;    // and the system's reason
        bool folderAtPos;
        // Zero means no size limit. The 8000-byte case lets the two 64 by 48 pictures and the
        // 128-byte .pos through, but not the .rri, which needs 288 × 64 = 18432 bytes.
        rlim_t sizeLimit;      // 0: none
    } cases[] = {
        {"a folder at the view file's name", "trip.pos", "Is a directory", true, 0},
        {"the range table does not fit on the disk", "trip.rri", "File too large", false, 8000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(dir + "trips").removeRecursively();
        QDir().mkpath(dir + "trips");
        // The set as it was saved before.
        view.SetCenter(0.7, 0.3);
        b.Tiles = picture(qRgb(200, 30, 30));
        b.Terrain = picture(qRgb(30, 200, 30));
        b.TilesPresent = b.TerrainPresent = true;
        b.TilesView.Zoom = b.TerrainView.Zoom = view.Zoom;
        map.Display().Ranges.RangeMax[5][1].RangeKm = 250.0;
        Child(*w, "saveas1")->trigger();
        ASSERT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        // A folder in place of trip.pos makes creating the view file fail, and it leaves four
        // regular files to compare instead of five.
        if (c.folderAtPos) {
            ASSERT_TRUE(QFile::remove(file));
            ASSERT_TRUE(QDir().mkpath(file));
        }
        std::map<QString, QByteArray> before;
        for (const QString& n : names)
            if (QFileInfo(dir + "trips/" + n).isFile())
                before[n] = Read(dir + "trips/" + n);
        ASSERT_EQ(before.size(), c.folderAtPos ? 4u : 5u);
        // A snapshot of the folder's listing, so that any extra file left by the failed save shows
        // up.
        const QStringList entries = QDir(dir + "trips").entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        // Another view with other pictures, and the save fails on one file.
        view.SetCenter(0.1, 0.2);
        b.Tiles = picture(qRgb(30, 30, 200));
        b.Terrain = picture(qRgb(200, 200, 30));
        map.Display().Ranges.RangeMax[5][1].RangeKm = 90.0;
        {
            // The limit is optional so that it applies only in the size case. It ends at the
            // closing brace, before the files are read back.
            std::optional<FileSizeLimit> limit;
            if (c.sizeLimit) {
                limit.emplace(c.sizeLimit);
                ASSERT_TRUE(limit->On());
            }
            Child(*w, "saveas1")->trigger();
        }
        // The expected message names the failing file and the system's reason in parentheses, for
        // example "trip.rri (File too large)".
        const QString failing = dir + "trips/" + c.failing + " (" + c.reason + ")";
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_EQ(boxes[0], "can not create " + failing);
        EXPECT_TRUE(InfoText(*w).contains("###save error: " + failing)) << InfoText(*w).toStdString();
        boxes.clear();
        // Every old file as it was, and nothing left beside them.
        for (const auto& [n, bytes] : before)
            EXPECT_EQ(Read(dir + "trips/" + n), bytes) << n.toStdString();
        EXPECT_EQ(QDir(dir + "trips").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);
    }
}
