/*
 * Puts the aircraft tables into the main window and keeps the big table's place. Build creates the
 * side-panel grid and the separate big table window over models from tables_, and sends header
 * presses and row clicks from either grid, tagged with their TableKind, to tables_. Three pieces
 * set the big table's place: the WindowPlaces start step resets it to the main window's bounds and
 * clears placeRead_, the settings reader stores each field it finds and marks it read, and the
 * Settings start step fills the unread fields from the main window and applies the result. The
 * main loop reaches the table passes through LoopPart, and the tables call out through EventsPart.
 */
#include "aircraftdata/ui/aircraft_tables_feature.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "aircraftdata/country_table.h"
#include "aircraftdata/ui/aircraft_grid_view.h"
#include "aircraftdata/ui/big_table_window.h"
#include "intake/decoder.h"
#include "platform/settings_file.h"
#include "platform/ui/screen_room.h"

namespace korvantis::aircraftdata::ui {

AircraftTablesFeature::AircraftTablesFeature(AircraftTable& planes, Decoder& decoder, MainLoop& loop,
                                             const CountryTable& countries, SelectedAircraft& selection,
                                             PaintCounters& paint, const ServiceOwner<MapRepaintService>& map,
                                             const TextOptions& texts)
    : planes_(planes),
      decoder_(decoder),
      loop_(loop),
      countries_(countries),
      map_(map),
      tables_(planes, paint.HighlightCount, paint.HighlightPlane, selection, eventsPart_, texts)
{
}

AircraftTablesFeature::~AircraftTablesFeature() = default;

void AircraftTablesFeature::Build(MainFrame& frame)
{
    frame_ = &frame;
    QWidget* window = &frame.Window();

    // The table sits in the side panel above the lists.
    grid_ = new AircraftGridView(tables_.MainModel(), tables_.Selection, frame.SidePanel()->parentWidget());
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    grid_->setToolTip(QStringLiteral("list of tracked planes"));
    grid_->setStatusTip(QStringLiteral("list of tracked planes"));
    frame.AddToSidePanel(SidePlace::Table, grid_, 3);
    ConnectGrid(*grid_, TableKind::Main);

    // The big table has no parent: it is owned here and closes with this object.
    bigTable_ = std::make_unique<BigTableWindow>(tables_.BigModel(), tables_.Selection);
    bigWatch_ = new PlacementWatch(*bigTable_);
    ConnectGrid(*bigTable_->Grid(), TableKind::Big);
    // The main window is captured as a pointer and is brought to the front and activated.
    connect(bigTable_.get(), &BigTableWindow::backToMainWindow, this, frame.Guard([window] {
        window->raise();
        window->activateWindow();
    }));

    // "other" > "Big Table".
    QMenu* other = frame.Menu("other1", "other");
    QMenu* big = other->addMenu(QStringLiteral("Big Table"));
    big->setObjectName(QStringLiteral("BigTable1"));
    activateItem_ = big->addAction(QStringLiteral("activate"));
    activateItem_->setObjectName(QStringLiteral("activate1"));
    activateItem_->setShortcut(QKeySequence(Qt::Key_F1));
    connect(activateItem_, &QAction::triggered, this, frame.Guard([this] { ActivateBigTable(); }));
    lockedItem_ = big->addAction(QStringLiteral("locked to main window"));
    lockedItem_->setObjectName(QStringLiteral("lockedtomainwindow1"));
    lockedItem_->setCheckable(true);
    // Locked by default; the TableFormLocked setting can clear it.
    lockedItem_->setChecked(true);

    QToolBar* bar = frame.ToolBar();
    bigTableButton_ = new QToolButton(bar);
    bigTableButton_->setObjectName(QStringLiteral("ToolButton21"));
    bigTableButton_->setText(QStringLiteral("Table"));
    bigTableButton_->setToolTip(QStringLiteral("big table"));
    bigTableButton_->setStatusTip(QStringLiteral("big table"));
    bar->addWidget(bigTableButton_);
    connect(bigTableButton_, &QToolButton::clicked, this, frame.Guard([this] { ActivateBigTable(); }));
}

void AircraftTablesFeature::ConnectGrid(AircraftGridView& grid, TableKind kind)
{
    // frame_ is read when a signal arrives; Build sets it before connecting, so it is never null
    // here.
    connect(&grid, &AircraftGridView::headerClicked, this,
            [this, kind](int column) { frame_->RunGuarded([this, kind, column] { HeaderClicked(kind, column); }); });
    connect(&grid, &AircraftGridView::rowClicked, this,
            [this, kind](int row) { frame_->RunGuarded([this, kind, row] { RowClicked(kind, row); }); });
}

bool AircraftTablesFeature::LockedToMainWindow() const
{
    // Before Build there is no menu item, which counts as not locked.
    return lockedItem_ && lockedItem_->isChecked();
}

void AircraftTablesFeature::AddSettings(InitFile& t)
{
    t.SetGroup(SettingsGroup::TableWindow);
    QWidget* window = &frame_->Window();
    // One row per field: its setting key, the WindowRect member and the matching QWidget getter.
    // The index i is also the placeRead_ index, in the order Left, Top, Width, Height that the
    // Settings start step uses.
    struct Field {
        const char* key;
        int WindowRect::*field;
        int (QWidget::*get)() const;
    };
    const Field fields[4] = {
        {"TableFormLeft", &WindowRect::Left, &QWidget::x},
        {"TableFormTop", &WindowRect::Top, &QWidget::y},
        {"TableFormWidth", &WindowRect::Width, &QWidget::width},
        {"TableFormHeight", &WindowRect::Height, &QWidget::height},
    };
    for (int i = 0; i < 4; ++i) {
        const Field f = fields[i];
        // Written from the window's bounds once it was shown or placed in
        // this run, else the remembered place stays; a value that is no
        // number takes the main window's.
        t.AddIntDefault(
            QLatin1String(f.key),
            [this, f] { return bigWatch_ && bigWatch_->Placed() ? (bigTable_.get()->*f.get)() : bigPlace_.*f.field; },
            [this, f, i](int v) {
                // Marking the field read keeps the Settings start step from overwriting it with
                // the main window's value.
                bigPlace_.*f.field = v;
                placeRead_[i] = true;
            },
            [window, f] { return (window->*f.get)(); });
    }
    t.AddFlag(QStringLiteral("TableFormLocked"), [this] { return LockedToMainWindow(); },
              [this](bool v) { lockedItem_->setChecked(v); });
}

void AircraftTablesFeature::AddSteps(ProgramSteps& steps)
{
    QWidget* window = &frame_->Window();
    auto mainBounds = [window] {
        WindowRect r;
        r.Left = window->x();
        r.Top = window->y();
        r.Width = window->width();
        r.Height = window->height();
        return r;
    };
    // The big table's place starts as the main window's bounds.
    steps.OnStart(StartStep::WindowPlaces, [this, mainBounds] {
        // Every field starts as the main window's, and none counts as read from the file.
        bigPlace_ = mainBounds();
        for (bool& r : placeRead_)
            r = false;
    });
    // The main window's own place, as the settings file set it, stands for
    // every field the file did not give.
    steps.OnStart(StartStep::Settings, [this, mainBounds] {
        const WindowRect m = mainBounds();
        if (!placeRead_[0]) bigPlace_.Left = m.Left;
        if (!placeRead_[1]) bigPlace_.Top = m.Top;
        if (!placeRead_[2]) bigPlace_.Width = m.Width;
        if (!placeRead_[3]) bigPlace_.Height = m.Height;
        // Geometry is applied only when both sizes are positive; a file with TableFormWidth=0
        // leaves the table's geometry as it was.
        if (bigPlace_.Width > 0 && bigPlace_.Height > 0)
            bigTable_->setGeometry(bigPlace_.Left, bigPlace_.Top, bigPlace_.Width, bigPlace_.Height);
    });
    // No aircraft is selected when the tables start.
    steps.OnStart(StartStep::ClearTables, [this] { tables_.Selection.Clear(); });
}

void AircraftTablesFeature::ActivateBigTable()
{
    if (!bigTable_->isVisible()) {
        // A hidden table reopens at the remembered place; a visible one is only brought to the
        // front.
        ShowTable(bigPlace_);
        return;
    }
    bigTable_->raise();
    bigTable_->activateWindow();
}

void AircraftTablesFeature::ShowTable(const WindowRect& rect)
{
    QWidget& window = frame_->Window();
    if (LockedToMainWindow()) {
        // While locked, the stored place is ignored and the table covers the main window exactly.
        bigTable_->move(window.x(), window.y());
        bigTable_->resize(window.width(), window.height());
    } else {
        // A place where the title bar is off the screens counts as none:
        // the table then takes the main window's place.
        const bool usable = TitleBarOnScreens(QPoint(rect.Left, rect.Top), rect.Width > 0 ? rect.Width : bigTable_->width());
        bigTable_->move(usable ? QPoint(rect.Left, rect.Top) : window.pos());
        // The size is applied only when both are positive, and is bounded to the screens.
        if (rect.Width > 0 && rect.Height > 0)
            bigTable_->resize(BoundToScreens(QSize(rect.Width, rect.Height)));
    }
    bigTable_->show();
    bigTable_->raise();
    // The table is filled when it is shown, not only after the next pass.
    tables_.FillTable();
}

void AircraftTablesFeature::HeaderClicked(TableKind kind, int column)
{
    // The count returned by the sort becomes the main loop's AircraftCount.
    loop_.AircraftCount = tables_.HeaderClicked(kind, column);
}

void AircraftTablesFeature::RowClicked(TableKind kind, int row)
{
    tables_.RowClicked(kind, row);
}

// ---- the table passes ----

int AircraftTablesFeature::RefreshTable()
{
    return tables_.RefreshTable();
}

bool AircraftTablesFeature::TableFormVisible()
{
    // False before Build, when there is no big table yet.
    return bigTable_ && bigTable_->isVisible();
}

void AircraftTablesFeature::FillTable()
{
    // The main loop fills the big table right after the main pass.
    tables_.FillTableAfterPass();
}

// ---- what the tables call outside ----

QString AircraftTablesFeature::CountryOfAddress(int address)
{
    return countries_.CountryName(address);
}

void AircraftTablesFeature::ReportLost(const AircraftRecord& a, const QString& country)
{
    // For a known aircraft the second field is its registration; for an unknown one it is "#" and
    // the country, with empty type code and type text.
    const Airframe& e = a.DbEntry;
    const QString second = e.Known ? e.Registration.Str() : QStringLiteral("#") + country;
    // Every listener of the aircraft table gets the line, marked "<", with the ident last.
    planes_.Listeners().Tell(&AircraftEvents::ReportSeen, a.Icao24, second, e.Known ? e.TypeCode.Str() : QString(),
                             e.Known ? e.TypeText.Str() : QString(), QStringLiteral("<"), a.Ident.Str());
}

void AircraftTablesFeature::SetFilterAddress(int address)
{
    // Whoever connects to filterAddressChosen follows the address; nothing else is done here.
    emit filterAddressChosen(address);
}

void AircraftTablesFeature::RepaintMap()
{
    map_->RepaintMap(false, false);
}

void AircraftTablesFeature::WriteErrorLog(const QString& text)
{
    // Before Build there is no frame, and the line is dropped.
    if (frame_)
        frame_->LogError(text);
}

}  // namespace korvantis::aircraftdata::ui
