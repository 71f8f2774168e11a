#include "aircraftdata/ui/watch_feature.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include "aircraftdata/aircraft_database.h"
#include "aircraftdata/country_table.h"
#include "aircraftdata/ui/aircraft_tables_feature.h"
#include "aircraftdata/ui/filter_window.h"
#include "aircraftdata/ui/watch_list_window.h"
#include "platform/settings_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/tool_window.h"

namespace korvantis::aircraftdata::ui {

WatchFeature::WatchFeature(AircraftTable& planes, Decoder& decoder, HeaderDateFormat& headerDates,
                           const TextOptions& texts, const AircraftDatabase& database, const CountryTable& countries)
    : planes_(planes),
      database_(database),
      countries_(countries),
      watch_(planes, hostPart_, texts),
      filter_(filterOptions_.Address, texts)
{
    decoder.FollowFilter(filterOptions_);
    watch_.HeaderDates = &headerDates;
    filter_.HeaderDates = &headerDates;
}

WatchFeature::~WatchFeature()
{
    // Normally closed by the close step already; the main window may be
    // half gone here, so nothing is reported.
    filter_.StopLog();
    // The window rules first: a window going away must not call back here.
    delete watchTool_;
    delete filterTool_;
    delete watchWindow_;
    delete filterWindow_;
}

std::function<void()>& WatchFeature::Beeper()
{
    static std::function<void()> beep = [] { QApplication::beep(); };
    return beep;
}

void WatchFeature::Build(MainFrame& frame)
{
    frame_ = &frame;

    // Windows of their own, made at start and kept for the run.
    watchWindow_ = new WatchListWindow(watch_, &database_);
    watchTool_ = new ToolWindow(*watchWindow_, this);
    watchTool_->GuardWith(frame);
    watchWindow_->GuardWith(frame);
    connect(watchWindow_, &WatchListWindow::closeClicked, this, frame.Guard([this] { ToggleWatchlist(); }));
    watch_.Changed = [this] {
        if (watchWindow_)
            watchWindow_->UpdateGrid();
    };

    filterWindow_ = new FilterWindow();
    filterTool_ = new ToolWindow(*filterWindow_, this);
    filterTool_->GuardWith(frame);
    // The decoder's filter and the age clock run exactly while the window
    // is shown, however it was shown or hidden.
    connect(filterTool_, &ToolWindow::visibilityChanged, this,
            [this](bool shown) { frame_->RunGuarded([this, shown] { FilterShown(shown); }); });
    FilterWindow& filter = *filterWindow_;
    connect(&filter, &FilterWindow::logClicked, this, frame.Guard([this] { FilterLogClicked(); }));
    connect(&filter, &FilterWindow::closeClicked, this, frame.Guard([this] { FilterCloseClicked(); }));
    connect(&filter, &FilterWindow::addressEdited, this,
            [this](const QString& t) { frame_->RunGuarded([this, t] { FilterAddressEdited(t); }); });
    connect(&filter, &FilterWindow::addressLeft, this, frame.Guard([this] { FilterAddressLeft(); }));
    connect(filter.AgeTimer(), &QTimer::timeout, this, frame.Guard([this] { FilterTimer(); }));
    SetFilterAddress(0);
    filter_.LastUpdate = Now();

    QMenu* other = frame.Menu("other1", "other");
    filterItem_ = other->addAction(QStringLiteral("Filter"));
    filterItem_->setObjectName(QStringLiteral("filter1"));
    filterTool_->SetItem(filterItem_);
    watchItem_ = other->addAction(QStringLiteral("Watchlist"));
    watchItem_->setObjectName(QStringLiteral("Watchlist1"));
    watchItem_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    watchTool_->SetItem(watchItem_);

    QToolBar* bar = frame.ToolBar();
    watchButton_ = new QToolButton(bar);
    watchButton_->setObjectName(QStringLiteral("ToolButton20"));
    watchButton_->setText(QStringLiteral("Watch"));
    watchButton_->setToolTip(QStringLiteral("show Watchlist"));
    watchButton_->setStatusTip(QStringLiteral("show Watchlist"));
    bar->addWidget(watchButton_);
    watchTool_->AddButton(watchButton_);
}

// ---- toggles ----

void WatchFeature::ToggleWatchlist()
{
    watchTool_->Toggle();
}

void WatchFeature::ToggleFilter()
{
    filterTool_->Toggle();
}

void WatchFeature::FilterShown(bool on)
{
    filterOptions_.On = on;
    filter_.LastUpdate = Now();
    filterWindow_->AgeBar()->setValue(0);
    // The age clock runs exactly while the window is shown.
    if (on)
        filterWindow_->AgeTimer()->start();
    else
        filterWindow_->AgeTimer()->stop();
}

// ---- the filter window ----

void WatchFeature::SetFilterAddress(int address)
{
    if (!filter_.SetAddress(address))
        return;
    if (filterWindow_) {
        filterWindow_->StateMemo()->clear();
        filterWindow_->AddressField()->setText(WatchList::AddressText(address));
    }
}

void WatchFeature::FilterAddressEdited(const QString& text)
{
    int v = 0;
    if (FilterFollow::ParseAddress(text, v)) {
        // A typed address is followed at once; the state text stays.
        filter_.SetAddress(v);
    } else {
        filterWindow_->AddressField()->setText(WatchList::AddressText(filter_.Address()));
    }
    filter_.LastUpdate = Now();
}

void WatchFeature::FilterAddressLeft()
{
    filterWindow_->AddressField()->setText(WatchList::AddressText(filter_.Address()));
}

void WatchFeature::FilterTimer()
{
    // Clamped: a late tick past 20 s still fills the bar.
    filterWindow_->AgeBar()->setValue(filter_.AgeBarValue(Now()));
}

void WatchFeature::FilterLogClicked()
{
    if (!filter_.LogOn()) {
        QStringList messages;
        QString error;
        const bool ok = filter_.StartLog(WallNow(), messages, &error);
        for (const QString& m : messages)
            filterWindow_->AddLogLine(m);
        if (!ok) {
            // The log stays off; the user is told why.
            const QString text = QStringLiteral("log file not created: ") + error;
            filterWindow_->AddLogLine(text);
            WriteErrorLog(QStringLiteral("filter log: ") + error);
            ShowMessageBox(MsgKind::Error, QString(), text);
            return;
        }
        filterWindow_->LogButton()->setText(QStringLiteral("stop log to file"));
    } else {
        QString error;
        if (!filter_.StopLog(&error))
            WriteErrorLog(QStringLiteral("filter log: ") + error);
        filterWindow_->LogButton()->setText(QStringLiteral("start log to file"));
        filterWindow_->AddLogLine(QStringLiteral("logfile closed"));
    }
}

void WatchFeature::FilterCloseClicked()
{
    SetFilterAddress(0);
    if (filterItem_->isChecked())
        ToggleFilter();
    else
        filterWindow_->hide();
}

void WatchFeature::ShowFiltered(int slot, const QString& text, const RawFrame& frame)
{
    if (!filterWindow_ || slot < 0 || slot >= planes_.Capacity())
        return;
    const AircraftRecord& a = planes_.Planes[slot];
    if (a.Icao24 != filter_.Address())
        return;
    filterWindow_->StateMemo()->setPlainText(filter_.StateLines(slot, a).join(QLatin1Char('\n')));
    if (filter_.LogOn()) {
        QString error;
        if (!filter_.LogFrame(frame, text, &error)) {
            // One line for the failure; the log is off from here on, and
            // the memo says why where the user looks.
            WriteErrorLog(QStringLiteral("filter log: ") + error);
            filterWindow_->LogButton()->setText(QStringLiteral("start log to file"));
            filterWindow_->AddLogLine(QStringLiteral("log file not written: ") + error);
            filterWindow_->AddLogLine(QStringLiteral("logfile closed"));
            return;
        }
        filterWindow_->AddLogLine(text);
    }
}

void WatchFeature::CloseLogs()
{
    QString error;
    if (!filter_.StopLog(&error))
        WriteErrorLog(QStringLiteral("filter log: ") + error);
}

// ---- the watch list ----

void WatchFeature::RefreshWatchWindow()
{
    if (watchWindow_)
        watchWindow_->UpdateGrid();
}

void WatchFeature::WatchlistCheckIdents()
{
    watch_.CheckAllFlights();
}

QString WatchFeature::WatchlistCheckPlanes()
{
    return watch_.CheckAllPlanes();
}

void WatchFeature::CheckNewPlane(int address, int slot)
{
    watch_.CheckNewPlane(address, slot);
}

void WatchFeature::Beep()
{
    if (Beeper())
        Beeper()();
}

Airframe WatchFeature::FindAirframe(int address)
{
    return database_.Find(address);
}

QString WatchFeature::CountryOfAddress(int address)
{
    return countries_.CountryName(address);
}

void WatchFeature::WriteErrorLog(const QString& text)
{
    if (frame_)
        frame_->LogError(text);
}

// ---- settings and steps ----

void WatchFeature::AddSettings(InitFile& t)
{
    t.SetGroup(SettingsGroup::ToolWindowPlaces);
    filterTool_->AddPlaceSettings(t, QStringLiteral("FilterForm"), &frame_->Window());
    watchTool_->AddPlaceSettings(t, QStringLiteral("WatchListForm"), &frame_->Window());

    // For every entry with an address or an ident: ident, address, active.
    t.SetGroup(SettingsGroup::Watchlist);
    for (int n = 1; n <= kWatchEntries; ++n) {
        const QString key = QStringLiteral("Watchlist") + QString::number(n);
        auto used = [this, n] {
            const WatchEntry& e = watch_.Entries[n];
            return e.Icao24 != 0 || !e.Ident.isEmpty();
        };
        t.Add(
            key + QStringLiteral("ident"),
            [this, n](const QString& v, const InitFile::Reader& r) {
                // Read by the rule the writer follows: the text between the
                // quotes.  A hand-written ident is taken as the editor would
                // take it (upper case, padded), so that it can match; a
                // value without its quotes or with a quote inside is refused.
                QString text;
                if (!r.Text(v, text))
                    return;
                if (!InitTextStorable(text)) {
                    r.Error();
                    return;
                }
                watch_.Entries[n].Ident = WatchList::NormalIdent(text);
                RefreshWatchWindow();
            },
            [this, n, key, used](QStringList& lines) {
                if (used())
                    lines << WriteInitString(key + QStringLiteral("ident"), watch_.Entries[n].Ident);
            });
        t.Add(
            key + QStringLiteral("AA"),
            [this, n](const QString& v, const InitFile::Reader& r) {
                // An address has 24 bits; a larger value could never match.
                int a = 0;
                if (!r.Int(v, a))
                    return;
                if (a < 0 || a > 0xFFFFFF) {
                    r.Error();
                    return;
                }
                watch_.Entries[n].Icao24 = a;
                RefreshWatchWindow();
            },
            [this, n, key, used](QStringList& lines) {
                if (used())
                    lines << WriteInitHex8(key + QStringLiteral("AA"), static_cast<uint32_t>(watch_.Entries[n].Icao24));
            });
        t.Add(
            key + QStringLiteral("activ"),
            [this, n](const QString& v, const InitFile::Reader&) {
                watch_.Entries[n].Active = InitBool(v);
                RefreshWatchWindow();
            },
            [this, n, key, used](QStringList& lines) {
                if (used())
                    lines << WriteInitBool(key + QStringLiteral("activ"), watch_.Entries[n].Active);
            });
    }
}

void WatchFeature::AddSteps(ProgramSteps& steps)
{
    // The windows open where the settings file placed them.
    steps.OnStart(StartStep::WindowPlaces, [this] {
        watchTool_->Place = WindowRect();
        filterTool_->Place = WindowRect();
    });
    steps.OnStart(StartStep::ClearTables, [this] { watch_.Clear(); });
    // The filter log's last lines out and the file closed.
    steps.OnClose(CloseStep::CloseWatchLog, [this] {
        CloseLogs();
        if (filterWindow_)
            filterWindow_->AgeTimer()->stop();
    });
}

}  // namespace korvantis::aircraftdata::ui
