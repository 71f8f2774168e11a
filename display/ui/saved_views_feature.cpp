/*
 * Saves the map view to position files and reads it back, through four File menu items, a restore
 * at start-up and a save of the last view at close. Loading runs LoadPosition, which picks the
 * file (the dialog or a fixed name), then LoadFrom, which reads every file first and only then
 * applies the pictures, the window's place and size, the centre, the receiver's range diagram, the
 * zoom bar and the stored range tables. Saving runs SavePosition, then SaveTo, which writes both
 * picture records. Both paths share the remembered picture names and cache keys, which tell
 * SaveViewFiles whether a picture is unchanged since the last read or write. Build sets the frame;
 * before it, there is no dialog parent, the window's place is not moved and a fixed rectangle is
 * saved.
 */
#include "display/ui/saved_views_feature.h"

#include <QDir>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QSlider>

#include "display/map_navigation.h"
#include "display/saved_views.h"
#include "display/ui/map_feature.h"
#include "intake/receiver.h"
#include "platform/programdir.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen_room.h"

namespace korvantis::display::ui {

SavedViewsFeature::SavedViewsFeature(MapFeature& map, ViewState& view, ReceiverLocation& receiver, InfoSink& info,
                                     std::function<bool()> startWithLast)
    : map_(map), view_(view), info_(info), receiver_(receiver), startWithLast_(std::move(startWithLast))
{
    // The default dialog opens in the program's save folder. In save mode it accepts a new name
    // and adds ".pos" when none is typed. Any way out other than an accepted choice gives an empty
    // string, which SavePosition and LoadPosition take as "do nothing".
    AskFile = [this](bool save) {
        QWidget* parent = frame_ ? &frame_->Window() : nullptr;
        const QString folder = ProgramDir() + QStringLiteral("save/");
        const QString filter = QStringLiteral("position (*.pos *.POS)");
        QFileDialog dialog(parent, QString(), folder, filter);
        dialog.setDefaultSuffix(QStringLiteral("pos"));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().first();
    };
}

QString SavedViewsFeature::FileOf(Kind kind)
{
    // Only LastView picks lastpos.pos; every other Kind, AskForFile included, maps to default.pos,
    // so callers resolve AskForFile before they come here.
    return ProgramDir() + (kind == LastView ? QStringLiteral("save/lastpos.pos") : QStringLiteral("save/default.pos"));
}

void SavedViewsFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    QMenu* file = frame.Menu("File1", "File");
    const struct {
        const char* name;
        const char* caption;
        std::function<void()> run;
    } items[] = {
        {"load1", "load", [this] { LoadPosition(AskForFile); }},
        {"loaddefault1", "load default", [this] { LoadPosition(DefaultView); }},
        {"saveas1", "save as..", [this] { SavePosition(AskForFile); }},
        {"savedefault1", "save default", [this] { SavePosition(DefaultView); }},
    };
    for (const auto& item : items) {
        QAction* a = file->addAction(QString::fromLatin1(item.caption));
        a->setObjectName(QString::fromLatin1(item.name));
        connect(a, &QAction::triggered, this, frame.Guard(item.run));
    }
}

void SavedViewsFeature::AddSteps(ProgramSteps& steps)
{
    steps.OnStart(StartStep::StartupView, [this] {
        // An empty startWithLast_ counts as "default". The default is loaded with reportMissing
        // false, so a first start with no default.pos shows no message.
        LoadPosition(startWithLast_ && startWithLast_() ? LastView : DefaultView);
        // Set even when the load failed: once this step has run, the close step writes
        // lastpos.pos.
        restored_ = true;
    });
    // A start that never came to restoring a view leaves the last one alone.
    steps.OnClose(CloseStep::SaveView, [this] {
        if (restored_)
            SavePosition(LastView);
    });
}

void SavedViewsFeature::Failed(const QString& what, const QString& file, const QString& reason)
{
    // Any word other than "save" is reported as a load error.
    const bool save = what == QLatin1String("save");
    // The system's reason, when there is one, follows the file's name.
    const QString named = reason.isEmpty() ? file : file + QStringLiteral(" (") + reason + QLatin1Char(')');
    ShowMessageBox(MsgKind::Warning, QString(), (save ? QStringLiteral("can not create ") : QStringLiteral("can not open ")) + named);
    info_.AddInfoLine((save ? QStringLiteral("###save error: ") : QStringLiteral("###load error: ")) + named);
}

void SavedViewsFeature::SavePosition(Kind kind)
{
    // AskForFile with no AskFile set gives an empty name, so nothing is saved.
    QString file = kind == AskForFile ? (AskFile ? AskFile(true) : QString()) : FileOf(kind);
    if (file.isEmpty())
        return;
    // The save folder is made only for the two fixed files; a file from the dialog goes where the
    // dialog pointed.
    if (kind != AskForFile)
        QDir().mkpath(ProgramDir() + QStringLiteral("save"));
    SaveTo(file);
}

void SavedViewsFeature::SaveTo(const QString& file)
{
    MapBitmaps& b = map_.Display().Bitmaps;
    // The window's place is its frame's, as moving it back takes it; its
    // size is the inner one, as resizing takes it.
    const QWidget* w = frame_ ? &frame_->Window() : nullptr;
    const QRect window = w ? QRect(w->x(), w->y(), w->width(), w->height()) : QRect(0, 0, 633, 663);
    // With no zoom bar, position 0 is stored.
    const int trackBar = map_.ZoomBar() ? map_.ZoomBar()->value() : 0;
    const ViewFileNames names(file);
    ViewToSave v;
    // Both records carry the same view, track bar and window. They differ only in each picture's
    // own view and its present flag.
    v.TileRecord = PrepareRecord(b.TilesView, b.TilesPresent, view_, trackBar, window);
    v.TerrainRecord = PrepareRecord(b.TerrainView, b.TerrainPresent, view_, trackBar, window);
    v.Tiles = &b.Tiles;
    v.Terrain = &b.Terrain;
    v.Ranges = &map_.Display().Ranges;
    // True only when the same file is written again and the picture object is unchanged. For
    // example, loading x.pos and then saving to x.pos without a new picture passes true; a new or
    // changed QImage has a new cacheKey.
    const bool sameTiles = tilesFile_ == names.Tiles && tilesKey_ == b.Tiles.cacheKey();
    const bool sameTerrain = terrainFile_ == names.Terrain && terrainKey_ == b.Terrain.cacheKey();
    const ViewFileResult r = SaveViewFiles(names, v, sameTiles, sameTerrain);
    if (!r.Ok) {
        Failed(QStringLiteral("save"), r.FailedFile, r.Reason);
        return;
    }
    // Remembered only after a successful save, so a failed save keeps the earlier comparison.
    tilesFile_ = names.Tiles;
    tilesKey_ = b.Tiles.cacheKey();
    terrainFile_ = names.Terrain;
    terrainKey_ = b.Terrain.cacheKey();
}

void SavedViewsFeature::LoadPosition(Kind kind)
{
    const QString file = kind == AskForFile ? (AskFile ? AskFile(false) : QString()) : FileOf(kind);
    if (file.isEmpty())
        return;
    // A missing file is reported for the last view and for a chosen file, but not for the default
    // view.
    LoadFrom(file, kind != DefaultView);
}

bool SavedViewsFeature::LoadFrom(const QString& file, bool reportMissing)
{
    const ViewFileNames names(file);
    SavedView v;
    const ViewFileResult r = LoadViewFiles(names, v);
    if (!r.Ok) {
        // A bad record is reported even for the default view; only its absence is silent.
        if (reportMissing || r.BadRecord)
            Failed(QStringLiteral("load"), r.FailedFile);
        return false;
    }
    // Everything was read and checked: the view is applied.
    SituationDisplay& d = map_.Display();
    MapBitmaps& b = d.Bitmaps;
    const QSize imageSize = map_.Image() ? map_.Image()->size() : b.Map.size();
    auto take = [&](QImage& picture, bool& present, PictureView& record, const PictureView& stored, const QImage& read) {
        record = stored;
        if (!read.isNull()) {
            picture = read;
        } else {
            // An empty size becomes 1×1, so the picture is never null.
            picture = QImage(imageSize.isEmpty() ? QSize(1, 1) : imageSize, QImage::Format_RGB32);
            picture.fill(Qt::white);
        }
        // Present only with a picture of its own to show.
        present = stored.Kept && !read.isNull();
    };
    // The tile record is always applied. The terrain picture, its record and its remembered key
    // change only when the file had a terrain record.
    take(b.Tiles, b.TilesPresent, b.TilesView, v.TileRecord, v.Tiles);
    tilesFile_ = names.Tiles;
    tilesKey_ = b.Tiles.cacheKey();
    if (v.HasTerrainRecord) {
        take(b.Terrain, b.TerrainPresent, b.TerrainView, v.TerrainRecord, v.Terrain);
        terrainFile_ = names.Terrain;
        terrainKey_ = b.Terrain.cacheKey();
    }
    if (frame_) {
        const PictureView& rec = v.TileRecord;
        QWidget& w = frame_->Window();
        // A place where the title bar is off the screens leaves the window where it is.
        if (TitleBarOnScreens(QPoint(rec.Left, rec.Top), rec.Width))
            w.move(rec.Left, rec.Top);
        // The size is applied even when the place was refused, bounded to the screens and kept at
        // least the window's minimum.
        w.resize(BoundToScreens(QSize(rec.Width, rec.Height), w.minimumSize()));
    }
    // A kept picture stores its own centre and its shift; the view's centre
    // is where the shift puts it, so the picture stands where it stood.
    double lat = v.TileRecord.Lat, lon = v.TileRecord.Lon;
    if (v.TileRecord.Kept)
        CentreOfShiftedPicture(v.TileRecord, lat, lon);
    view_.SetCenter(lat, lon);
    // The receiver keeps its place ("make centre the receiver" moves it);
    // the range diagram starts again and then takes the stored tables.
    NewReceiverPosition(receiver_, d.Ranges, receiver_.Point().Lat, receiver_.Point().Lon);
    // The zoom bar is set before the repaint, which then draws at the stored zoom.
    if (QSlider* bar = map_.ZoomBar())
        bar->setValue(v.TileRecord.TrackBarPos);
    map_.Repaint(true, true);
    // Copied after the reset and the repaint, so the stored tables are not wiped. Cell i goes to
    // row i / kRangeBands, column i % kRangeBands; for example, i = kRangeBands + 2 lands in row
    // 1, column 2. The minimum table is taken only together with a maximum table.
    if (v.RangeMax) {
        for (int i = 0; i < kRangeCellCount; ++i)
            d.Ranges.RangeMax[i / kRangeBands][i % kRangeBands] = (*v.RangeMax)[static_cast<size_t>(i)];
        if (v.RangeMin)
            for (int i = 0; i < kRangeCellCount; ++i)
                d.Ranges.RangeMin[i / kRangeBands][i % kRangeBands] = (*v.RangeMin)[static_cast<size_t>(i)];
    }
    // True once the files are applied, whether or not the window could be moved.
    return true;
}

}  // namespace korvantis::display::ui
