// The watch list, the filter window, the day reports and the interrogator
// menu in the main window: items, windows, settings rows, steps and files.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "aircraftdata/ui/aircraft_tables_feature.h"
#include "aircraftdata/ui/filter_window.h"
#include "aircraftdata/ui/iff_timeline_window.h"
#include "aircraftdata/ui/log_setup_window.h"
#include "aircraftdata/ui/reports_feature.h"
#include "aircraftdata/ui/watch_feature.h"
#include "aircraftdata/ui/watch_list_window.h"
#include "display/view_state.h"
#include "platform/settings_file.h"
#include "tests/qt_printers.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::display;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;

namespace {

// Runs each test against a full main window from ShellFixture, with the clock held at a fixed
// instant and the beep replaced by a counter, so times, file names and beeps come out the same on
// every run.
class WatchFeatureTest : public ShellFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first so the shell exists before the beeper is swapped;
        // TearDown undoes the two steps in reverse order.
        ShellFixture::SetUp();
        // The previous beeper is kept before the swap because the replacement captures this, and
        // leaving it installed after the test would let later code call into a destroyed fixture.
        oldBeep = WatchFeature::Beeper();
        WatchFeature::Beeper() = [this] { ++beeps; };
    }
    void TearDown() override
    {
        WatchFeature::Beeper() = oldBeep;
        ShellFixture::TearDown();
    }
    // Returns an empty array when the file cannot be opened, so a missing file and an empty one
    // compare alike and a test fails on content instead of stopping.
    QByteArray Read(const QString& name)
    {
        QFile f(dir + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Writes the settings file before Start reads it, followed by the end marker line; the
    // ASSERT_TRUE inside returns only from this helper, so a failed open lets the test go on with
    // no file.
    void WriteInit(const QByteArray& text)
    {
        QFile f(dir + QStringLiteral("initfile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.write("#end of ini-file\r\n");
    }
    // Lists the keys of the written settings file in file order, skipping lines that start with
    // '#' and empty ones; the key is the text before the first space, e.g. "Watchlist5AA
    // = $003C6441\r" gives "Watchlist5AA", and a line with no space is taken whole, since left(-1)
    // returns all of it.
    QStringList Keys()
    {
        QStringList keys;
        for (const QByteArray& l : InitText().split('\n'))
            if (!l.startsWith('#') && !l.isEmpty())
                keys << QString::fromUtf8(l.left(l.indexOf(' ')));
        return keys;
    }

    // The fake clock is declared before the scope that installs it, because members are built in
    // declaration order and scoped takes its address.
    FakeClock clock{EncodeDateTime(2026, 3, 14, 10, 20, 30)};
    ScopedClock scoped{&clock};
    std::function<void()> oldBeep;
    // Counts calls of the swapped beeper, starting from zero in each test.
    int beeps = 0;
};

TEST_F(WatchFeatureTest, ItemsButtonsAndWindowsAreThere)
{
    auto f = Start();
    Child<QAction>(*f, "filter1");
    QAction* watch = Child<QAction>(*f, "Watchlist1");
    EXPECT_EQ(watch->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    Child<QAction>(*f, "Log1");
    Child<QMenu>(*f, "showReply1");
    // Before any interrogator counts exist, "all" is checked and the rank items show plain digits;
    // MakeIffMasks later replaces them with code names.
    EXPECT_TRUE(Child<QAction>(*f, "all1")->isChecked());
    EXPECT_EQ(Child<QAction>(*f, "N11")->text(), QString("0"));
    EXPECT_EQ(Child<QAction>(*f, "N41")->text(), QString("4"));
    EXPECT_EQ(Child<QToolButton>(*f, "ToolButton20")->toolTip(), QString("show Watchlist"));
    EXPECT_FALSE(Child<QToolButton>(*f, "ToolButton18")->isVisible());
    WatchFeature& w = *f->Find<WatchFeature>();
    EXPECT_EQ(w.WatchWindow()->windowTitle(), QString("Watchlist"));
    EXPECT_EQ(w.FilterWin()->windowTitle(), QString("Filter"));
    EXPECT_TRUE(w.FilterWin()->windowFlags() & Qt::WindowStaysOnTopHint);
    // The filter address starts at zero in the decoder and is shown as six hexadecimal digits.
    EXPECT_EQ(w.FilterWin()->AddressField()->text(), QString("000000"));
    EXPECT_EQ(f->Core().decoder.Filter().Address, 0);
}

TEST_F(WatchFeatureTest, WatchlistToggleFromMenuButtonAndCloseBox)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    QAction* item = Child<QAction>(*f, "Watchlist1");
    // The checked state of the item follows the window on all three paths: the menu item,
    // ToolButton20, and the window's own close, which must also uncheck the item.
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(w.WatchWindow()->isVisible());
    Child<QToolButton>(*f, "ToolButton20")->click();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(w.WatchWindow()->isVisible());
    item->trigger();
    w.WatchWindow()->close();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(w.WatchWindow()->isVisible());
}

TEST_F(WatchFeatureTest, FilterToggleRunsTheAgeClockAndTheDecoderFilter)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    QAction* item = Child<QAction>(*f, "filter1");
    item->trigger();
    EXPECT_TRUE(f->Core().decoder.Filter().On);
    EXPECT_TRUE(w.FilterWin()->isVisible());
    EXPECT_TRUE(w.FilterWin()->AgeTimer()->isActive());
    // The test calls FilterTimer itself instead of waiting for the QTimer, so the fake clock alone
    // decides the age: 21 seconds on, the bar shows 20.
    clock.AdvanceSeconds(21);
    w.FilterTimer();
    EXPECT_EQ(w.FilterWin()->AgeBar()->value(), 20);
    // Switching the filter off stops the age timer, resets the bar to 0 and clears the decoder's
    // On flag.
    item->trigger();
    EXPECT_FALSE(f->Core().decoder.Filter().On);
    EXPECT_FALSE(w.FilterWin()->AgeTimer()->isActive());
    EXPECT_EQ(w.FilterWin()->AgeBar()->value(), 0);
}

TEST_F(WatchFeatureTest, TableClickSetsTheFilterAddressAndClearsTheStateOnlyOnAChange)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    AircraftTablesFeature& tables = *f->Find<AircraftTablesFeature>();
    AircraftTable& planes = *f->Core().planes;
    // One aircraft sits at table row 0, so the row click below selects this address.
    const int slot = planes.NewAircraft(0x3C6441);
    tables.RefreshTable();
    ASSERT_TRUE(tables.Tables().RowClicked(TableKind::Main, 0));
    EXPECT_EQ(f->Core().decoder.Filter().Address, 0x3C6441);
    // The field shows the clicked address in upper case, zero-padded to six digits.
    EXPECT_EQ(w.FilterWin()->AddressField()->text(), QString("3C6441"));
    // An empty RawFrame is enough for the state memo, which is built from the aircraft's slot; its
    // time line is the fake clock's 10:20:30 with milliseconds.
    w.ShowFiltered(slot, "some frame", RawFrame{});
    const QString state = w.FilterWin()->StateMemo()->toPlainText();
    EXPECT_TRUE(state.startsWith("Time             10:20:30:000\nTrack            0\nICAO24           3C6441"));
    // The same aircraft again keeps the state; another clears it.
    tables.Tables().RowClicked(TableKind::Main, 0);
    EXPECT_EQ(w.FilterWin()->StateMemo()->toPlainText(), state);
    // 0x123 differs from the followed address, so the state is cleared, and the frame below then
    // belongs to an aircraft no longer followed.
    w.SetFilterAddress(0x123);
    EXPECT_TRUE(w.FilterWin()->StateMemo()->toPlainText().isEmpty());
    // A frame of an aircraft not followed is not shown.
    w.ShowFiltered(slot, "other", RawFrame{});
    EXPECT_TRUE(w.FilterWin()->StateMemo()->toPlainText().isEmpty());
}

TEST_F(WatchFeatureTest, FilterLogShowsFramesAndIsClosedAtProgramClose)
{
    QString name;
    {
        auto f = Start();
        WatchFeature& w = *f->Find<WatchFeature>();
        AircraftTable& planes = *f->Core().planes;
        const int slot = planes.NewAircraft(0x4840D6);
        w.SetFilterAddress(0x4840D6);
        w.FilterWin()->LogButton()->click();
        EXPECT_EQ(w.FilterWin()->LogButton()->text(), QString("stop log to file"));
        EXPECT_TRUE(w.Filter().LogOn());
        name = w.Filter().LogFileName();
        // The first byte 0x8D has 17 in its top five bits, which the log line shows as DF17; the
        // 14 bytes appear in hex between '*' and ';'.
        const RawFrame frame = RawFrame{{0x8D, 0x48, 0x40, 0xD6, 0x20, 0x2C, 0xC3, 0x71, 0xC3, 0x2C, 0xE0, 0x57, 0x60, 0x98},
                                           Now(), 0};
        w.ShowFiltered(slot, "ident KLM1023", frame);
        EXPECT_TRUE(w.FilterWin()->LogMemo()->toPlainText().endsWith("ident KLM1023"));
        // Closing the window is what closes the filter log, so the file is complete only after
        // this call.
        f->close();
    }
    // The log name joins the filter address and the fake clock's time.
    EXPECT_EQ(name, QString("4840D6_2026_03_14_10_20_30.txt"));
    EXPECT_EQ(Read("log/" + name), QByteArray("Korvantis-LogFile  for  4840D6  2026_03_14\r\n"
                                              "*8D4840D6202CC371C32CE0576098; ,10:20:30 (000),DF17:,ident KLM1023\r\n"));
    // The settings file was dated in the format the filter log switched to.
    EXPECT_TRUE(InitText().startsWith("#Korvantis-InitFile    2026_03_14\r\n"));
}

TEST_F(WatchFeatureTest, AFilterLogThatCannotBeCreatedIsReportedAndStaysOff)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    // A plain file named log stands where the log folder goes, so neither the folder nor the log
    // file in it can be created.
    QDir(dir + "log").removeRecursively();
    QFile block(dir + "log");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    w.FilterWin()->LogButton()->click();
    EXPECT_FALSE(w.Filter().LogOn());
    EXPECT_EQ(w.FilterWin()->LogButton()->text(), QString("start log to file"));
    // The failure gives exactly one message box and a memo line, and the button keeps its start
    // text.
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(w.FilterWin()->LogMemo()->toPlainText().contains("log file not created: "));
    // The blocking file is removed so the log folder can be created again.
    QFile::remove(dir + "log");
}

TEST_F(WatchFeatureTest, FilterAddressFieldAndCloseButton)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    Child<QAction>(*f, "filter1")->trigger();
    // Lower-case hex is accepted; an empty edit leaves the address as it was and restores the
    // field to the current value.
    w.FilterAddressEdited("3c6441");
    EXPECT_EQ(f->Core().decoder.Filter().Address, 0x3C6441);
    w.FilterAddressEdited("");
    EXPECT_EQ(w.FilterWin()->AddressField()->text(), QString("3C6441"));
    EXPECT_EQ(f->Core().decoder.Filter().Address, 0x3C6441);
    // The close button acts like switching the filter off: the address returns to 0 and the menu
    // item is unchecked.
    w.FilterWin()->CloseButton()->click();
    EXPECT_EQ(f->Core().decoder.Filter().Address, 0);
    EXPECT_FALSE(Child<QAction>(*f, "filter1")->isChecked());
    EXPECT_FALSE(w.FilterWin()->isVisible());
}

TEST_F(WatchFeatureTest, WatchedIdentFoundBeepedLoggedAndShownInTheStatusBar)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    WatchListWindow& win = *w.WatchWindow();
    // Entries are numbered 1 to 16 while grid rows start at 0, so column 7 of entry 1 is shown in
    // row 0.
    win.CellClicked(1, 1);
    win.IdentField()->setText("klm1023");
    // The ident is taken on leaving the field, upper-cased and padded with spaces to eight
    // characters.
    win.IdentLeft();
    EXPECT_EQ(w.Watch().Entries[1].Ident, QString("KLM1023 "));
    win.CellClicked(1, 7);
    EXPECT_EQ(win.Grid()->item(0, 7)->text(), QString("on"));
    AircraftTable& planes = *f->Core().planes;
    const int slot = planes.NewAircraft(0x4840D6);
    planes[slot].Ident.Set(QByteArray("KLM1023 "));
    // The loop runs its watch duties only with a live source: call them as it does.
    w.WatchlistCheckIdents();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(w.Watch().Entries[1].Icao24, 0x4840D6);
    // WatchlistCheckPlanes returns the status text pairing entry number and table slot, and fills
    // the grid's address, active and present columns.
    EXPECT_EQ(w.WatchlistCheckPlanes(), QString("Watch=Table: 1=%1  ").arg(slot));
    EXPECT_EQ(win.Grid()->item(0, 2)->text(), QString("4840D6"));
    EXPECT_EQ(win.Grid()->item(0, 4)->text(), QString("active"));
    EXPECT_EQ(win.Grid()->item(0, 5)->text(), QString("present"));
    // The day's watch log carries '>>' for an aircraft found, followed by entry, time, address and
    // ident.
    const QByteArray log = Read("log/watchlog-260314.txt");
    EXPECT_TRUE(log.contains("\r\n>>     1  10:20:30  4840D6  KLM1023 ")) << log.toStdString();
}

TEST_F(WatchFeatureTest, WatchGridEditing)
{
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    WatchListWindow& win = *w.WatchWindow();
    EXPECT_EQ(win.AddressField()->text(), QString("--"));
    EXPECT_TRUE(win.IdentField()->text().isEmpty());
    EXPECT_EQ(win.Grid()->rowCount(), 16);
    EXPECT_EQ(win.Grid()->horizontalHeaderItem(6)->text(), QString("plane-No"));
    // "active" of an entry without address stays off.
    win.CellClicked(2, 4);
    EXPECT_FALSE(w.Watch().Entries[2].Active);
    EXPECT_TRUE(win.Grid()->item(1, 4) == nullptr || win.Grid()->item(1, 4)->text().isEmpty());
    // The address is taken when the edit is finished, not per keystroke.
    win.CellClicked(2, 2);
    // AddressEdited is the per-keystroke path and stores nothing; only AddressLeft parses, stores
    // and rewrites the field zero-padded, so "3C" becomes 0x3C shown as "00003C".
    win.AddressEdited("3C");
    EXPECT_EQ(w.Watch().Entries[2].Icao24, 0);
    win.AddressField()->setText("3C");
    win.AddressLeft();
    EXPECT_EQ(w.Watch().Entries[2].Icao24, 0x3C);
    EXPECT_EQ(win.AddressField()->text(), QString("00003C"));
    // An empty text is shown red and not taken.
    win.AddressEdited("");
    EXPECT_TRUE(win.AddressField()->styleSheet().contains("FF0000"));
    win.AddressField()->setText("");
    win.AddressLeft();
    EXPECT_EQ(w.Watch().Entries[2].Icao24, 0x3C);
    // At most six hexadecimal digits are taken: more, or another key, is
    // shown red and not taken.
    for (const QString& text : {QStringLiteral("1234567"), QStringLiteral("12G")}) {
        win.AddressField()->setText(text);
        win.AddressEdited(text);
        EXPECT_TRUE(win.AddressField()->styleSheet().contains("FF0000")) << text.toStdString();
        win.AddressLeft();
        EXPECT_EQ(w.Watch().Entries[2].Icao24, 0x3C) << text.toStdString();
    }
    // With an address now set, the same click on column 4 turns the entry active.
    win.CellClicked(2, 4);
    EXPECT_TRUE(w.Watch().Entries[2].Active);
    // Leaving the ident field of an empty entry gives it no ident.
    win.CellClicked(5, 1);
    win.IdentLeft();
    EXPECT_TRUE(w.Watch().Entries[5].Ident.isEmpty());
    // Rows outside 1..16 do nothing.
    win.CellClicked(0, 4);
    win.CellClicked(17, 4);
    EXPECT_EQ(win.Selected(), 5);
}

TEST_F(WatchFeatureTest, SettingsRowsInTheirGroupsAndBack)
{
    {
        auto f = Start();
        WatchFeature& w = *f->Find<WatchFeature>();
        w.Watch().SetIdent(2, "dlh4ab");
        w.Watch().SetAddressText(5, "3C6441");
        w.Watch().ToggleActive(5);
        f->Find<ReportsFeature>()->Reports().LogDetected = true;
        f->close();
    }
    const QStringList keys = Keys();
    // These window place keys must appear in the file as one unbroken run in this order.
    const QStringList places = {"TableFormLocked", "FilterFormLeft", "FilterFormTop", "FilterFormWidth",
                                "FilterFormHeight", "WatchListFormLeft", "WatchListFormTop", "WatchListFormWidth",
                                "WatchListFormHeight", "AAmanagerLeft"};
    const int at = keys.indexOf("TableFormLocked");
    ASSERT_GE(at, 0);
    EXPECT_EQ(keys.mid(at, places.size()), places);
    // LogDetected follows LogSelect directly, and the log keys sit between the decoder key and
    // ComPort.
    const int log = keys.indexOf("LogSelect");
    ASSERT_GE(log, 0);
    EXPECT_EQ(keys[log + 1], QString("LogDetected"));
    EXPECT_LT(keys.indexOf("DecoderOrvex"), log);
    EXPECT_GT(keys.indexOf("ComPort"), log);
    // Entries 2 and 5 give three keys each and follow one another with nothing for entries 3 and 4
    // between them; HtmlPath comes right after the last watch key.
    const int watch = keys.indexOf("Watchlist2ident");
    ASSERT_GE(watch, 0);
    EXPECT_EQ(keys.mid(watch, 7), (QStringList{"Watchlist2ident", "Watchlist2AA", "Watchlist2activ", "Watchlist5ident",
                                               "Watchlist5AA", "Watchlist5activ", "HtmlPath"}));
    const QByteArray init = InitText();
    // Formats in the file: the ident quoted and padded to eight characters, the address as '$'
    // with eight hex digits, and flags as 1 or 0.
    EXPECT_TRUE(init.contains("Watchlist2ident               = \"DLH4AB  \"\r\n"));
    EXPECT_TRUE(init.contains("Watchlist5AA                  = $003C6441\r\n"));
    EXPECT_TRUE(init.contains("Watchlist5activ               = 1\r\n"));
    EXPECT_TRUE(init.contains("LogDetected                   = 1\r\n"));
    EXPECT_TRUE(init.contains("LogSelect                     = 0\r\n"));

    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    EXPECT_EQ(w.Watch().Entries[2].Ident, QString("DLH4AB  "));
    EXPECT_EQ(w.Watch().Entries[5].Icao24, 0x3C6441);
    EXPECT_TRUE(w.Watch().Entries[5].Active);
    // Entry 5's beep was never toggled, so it reads back off.
    EXPECT_FALSE(w.Watch().Entries[5].Beep);
    EXPECT_TRUE(f->Find<ReportsFeature>()->Reports().LogDetected);
    // Entry 5 shows in grid row 4 after loading.
    EXPECT_EQ(w.WatchWindow()->Grid()->item(4, 2)->text(), QString("3C6441"));
}

TEST_F(WatchFeatureTest, WatchAddressThatIsNoNumberGivesTheErrorLine)
{
    // '$12Z' is no hex number and the ident has ten characters; the two place keys are valid.
    WriteInit((InitKeyLine("Watchlist3AA", "$12Z") + "\r\n" + InitKeyLine("Watchlist3ident", "\"ABCDEFGHIJ\"") +
               "\r\n" + InitKeyLine("WatchListFormLeft", "77") + "\r\n" + InitKeyLine("WatchListFormWidth", "300") +
               "\r\n")
                  .toLatin1());
    auto f = Start();
    WatchFeature& w = *f->Find<WatchFeature>();
    // The bad address leaves entry 3 at 0 and adds an error line to the info text, while the long
    // ident is cut to eight characters.
    EXPECT_EQ(w.Watch().Entries[3].Icao24, 0);
    EXPECT_EQ(w.Watch().Entries[3].Ident, QString("ABCDEFGH"));
    EXPECT_TRUE(InfoText(*f).contains("##error init file:"));
    // The place the file gave is where the window opens.
    Child<QAction>(*f, "Watchlist1")->trigger();
    // The left position from the file is applied when the window is shown.
    EXPECT_EQ(w.WatchWindow()->x(), 77);
}

TEST_F(WatchFeatureTest, DayReportsFromNewAircraftAndTheTablePass)
{
    auto f = Start();
    f->Find<ReportsFeature>()->Reports().LogDetected = true;
    AircraftTable& planes = *f->Core().planes;
    const int slot = planes.NewAircraft(0x3C6441);
    planes[slot].Ident.Set(QByteArray("DLH4AB  "));
    // LastSeen is set 400 seconds back, so the table pass frees the slot, as RefreshTable does in
    // the next test, and the day report gets a leaving line.
    planes[slot].LastSeen = Now() - SecondsToDays(400);
    f->Find<AircraftTablesFeature>()->RefreshTable();
    // Split on '\n', the file gives the arrival line, the leaving line and the empty text after
    // the last line end; each line keeps its '\r'.
    const QList<QByteArray> lines = Read("log/airframesseen-260314.txt").split('\n');
    ASSERT_EQ(lines.size(), 3);
    // '>' marks the arrival with the clock time, '<' the leaving with the ident.
    EXPECT_TRUE(lines[0].startsWith("3C6441\t#"));
    EXPECT_TRUE(lines[0].endsWith("\t> 10:20:30\t\r"));
    EXPECT_TRUE(lines[1].endsWith("\t< 10:20:30\tDLH4AB  \r"));
}

TEST_F(WatchFeatureTest, DayReportFailureIsOneErrorLineAndThePassGoesOn)
{
    auto f = Start({QStringLiteral("/E")});
    f->Find<ReportsFeature>()->Reports().LogDetected = true;
    // The reports' files cannot be made: a folder stands where the file goes.
    QDir().mkpath(dir + "log/airframesseen-260314.txt");
    AircraftTable& planes = *f->Core().planes;
    EXPECT_EQ(planes.NewAircraft(0x3C6441), 0);
    planes[0].LastSeen = Now() - SecondsToDays(400);
    // RefreshTable still frees the aged slot and returns 0 despite the failed reports.
    EXPECT_EQ(f->Find<AircraftTablesFeature>()->RefreshTable(), 0);
    EXPECT_FALSE(planes[0].InUse);
    f->close();
    // Error lines are read after close from every errorlog file, keeping only those that name
    // reportseen.
    QStringList errorLines;
    for (const QString& n : QDir(dir + "log").entryList({"errorlog*"}, QDir::Files))
        for (const QByteArray& l : Read("log/" + n).split('\n'))
            if (l.contains("reportseen"))
                errorLines << QString::fromUtf8(l);
    EXPECT_EQ(errorLines.size(), 2) << errorLines.join('|').toStdString();
}

TEST_F(WatchFeatureTest, InterrogatorMenuRanksAndFiltersTheMap)
{
    auto f = Start();
    ReportsFeature& r = *f->Find<ReportsFeature>();
    InterrogatorCounts& d = f->Core().interrogators;
    // With no counts, rank 1 shows code 0 as II-0.
    r.MakeIffMasks();
    EXPECT_EQ(Child<QAction>(*f, "N11")->text(), QString("II-0"));
    // Counts of 500 for code 17 and 300 for code 2 rank 17 first; the statistics test shows these
    // codes named SI-1 and II-2.
    d.Count[17] = 500;
    d.Count[2] = 300;
    r.MakeIffMasks();
    const char* names[5] = {"N11", "N12", "N21", "N31", "N41"};
    const char* captions[5] = {"SI-1", "II-2", "II-0", "II-1", "II-2"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Child<QAction>(*f, names[i])->text(), QString(captions[i]));
    // Choosing a rank sets the map's IFF filter to that code, turns the ground radar layer on, and
    // moves the check from "all" to the item.
    Child<QAction>(*f, "N11")->trigger();
    EXPECT_EQ(f->Core().view.IffFilter, 17);
    EXPECT_TRUE(Child<QAction>(*f, "GroundRADAR1")->isChecked());
    EXPECT_TRUE(Child<QAction>(*f, "N11")->isChecked());
    EXPECT_FALSE(Child<QAction>(*f, "all1")->isChecked());
    // The code is the one at the position at the moment of the click.
    d.Count[5] = 1000;
    r.MakeIffMasks();
    EXPECT_EQ(f->Core().view.IffFilter, 17);
    Child<QAction>(*f, "N11")->trigger();
    EXPECT_EQ(f->Core().view.IffFilter, 5);
    // "all" sets the filter to -1.
    Child<QAction>(*f, "all1")->trigger();
    EXPECT_EQ(f->Core().view.IffFilter, -1);
}

// Builds ReportsFeature alone, with a recording layer and a redraw callback, to check the order of
// steps: the layer is switched on and the filter set before the redraw is asked for.
TEST(InterrogatorChoiceTest, TheRedrawSeesTheNewFilter)
{
    testsupport::RecordingInfoSink info;
    bool groundRadarShown = false;
    InterrogatorCounts interrogators;
    ViewState view;
    RunLogFiles logs(info);
    // Layer holds a reference to groundRadarShown, which is declared earlier and so outlives it.
    struct Layer : GroundRadarSwitch {
        bool& shown;
        explicit Layer(bool& s) : shown(s) {}
        void SetGroundRadar(bool on) override { shown = on; }
    } layer(groundRadarShown);
    QList<int> seen;
    ReportsFeature r(interrogators, view, logs, layer, [&](bool reproject, bool redraw) {
        EXPECT_TRUE(reproject && redraw);
        // The layer is on before the redraw, with the filter.
        EXPECT_TRUE(groundRadarShown);
        seen << view.IffFilter;
    });
    interrogators.Count[40] = 9;
    r.MakeIffMasks();
    // ChooseIff(0) picks the code at rank 0, here 40, the only one counted; ChooseIff(-1) chooses
    // all and gives -1.
    r.ChooseIff(0);
    r.ChooseIff(-1);
    EXPECT_EQ(seen, (QList<int>{40, -1}));
}

TEST_F(WatchFeatureTest, StatisticsFileAtCloseAndASilentFailure)
{
    {
        auto f = Start();
        f->Core().interrogators.Count[2] = 300;
        f->Core().interrogators.Count[17] = 500;
        f->close();
    }
    EXPECT_EQ(Read("log/interogatoren.txt"), QByteArray("II-2 : 300\r\nSI-1 : 500\r\n"));
    {
        auto f = Start();
        // The second run blocks the log folder with a plain file before close; the failed
        // statistics write must show no message box, close must still succeed, and the settings
        // file must still be written through its end marker.
        QDir(dir + "log").removeRecursively();
        QFile block(dir + "log");
        ASSERT_TRUE(block.open(QIODevice::WriteOnly));
        block.close();
        f->Core().interrogators.Count[3] = 1;
        EXPECT_TRUE(f->close());
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    }
    EXPECT_TRUE(InitText().contains("#end of ini-file"));
    QFile::remove(dir + "log");
}

TEST_F(WatchFeatureTest, LogSetupWindowShowsAndSetsTheFlags)
{
    auto f = Start();
    ReportsFeature& r = *f->Find<ReportsFeature>();
    // LogSelect is set before the window opens, so the window shows the flags as they are at that
    // moment.
    r.Reports().LogSelect = true;
    Child<QAction>(*f, "Log1")->trigger();
    auto windows = f->findChildren<LogSetupWindow*>();
    ASSERT_EQ(windows.size(), 1);
    LogSetupWindow* w = windows[0];
    EXPECT_EQ(w->windowTitle(), QString("Log-Setup"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->SelectedBox()->isChecked());
    EXPECT_FALSE(w->DetectedBox()->isChecked());
    // Each box writes its flag at once, without waiting for OK.
    w->DetectedBox()->click();
    EXPECT_TRUE(r.Reports().LogDetected);
    w->SelectedBox()->click();
    EXPECT_FALSE(r.Reports().LogSelect);
    EXPECT_FALSE(Child<QGroupBox>(*w, "DebugGroup")->isEnabled());
    EXPECT_FALSE(Child<QGroupBox>(*w, "TypeOfLog")->isEnabled());
    // A new window for every click; "OK" closes and deletes it.
    Child<QAction>(*f, "Log1")->trigger();
    EXPECT_EQ(f->findChildren<LogSetupWindow*>().size(), 2);
    Child<QPushButton>(*w, "OkButton")->click();
    // The window count drops only after pending events have run, hence the wait instead of a
    // direct count.
    EXPECT_TRUE(testsupport::WaitFor([&] { return f->findChildren<LogSetupWindow*>().size() == 1; }));
}

TEST_F(WatchFeatureTest, TimelineLanesAndMarks)
{
    auto f = Start();
    ReportsFeature& r = *f->Find<ReportsFeature>();
    // The start label takes the fake clock's time when the timeline is first shown.
    r.ShowTimeline();
    IffTimelineWindow* t = r.Timeline();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(r.IffFormVisible());
    EXPECT_EQ(t->StartLabel()->text(), QString("10:20:30.000"));
    clock.AdvanceSeconds(1);
    // Lanes go to codes in the order of their first event, so 17 gets lane 0 and 3 gets lane 1; at
    // x 50, lane 1's red is drawn at y 5 and lane 0's blue at y 20.
    r.AddIffEvent(17, 0, 0x0000FF);
    r.AddIffEvent(3, 0, 0xFF0000);
    EXPECT_EQ(t->LaneCode(0), 17);
    EXPECT_EQ(t->LaneCode(1), 3);
    EXPECT_EQ(t->Image().pixelColor(50, 5), QColor(255, 0, 0));
    EXPECT_EQ(t->Image().pixelColor(50, 20), QColor(0, 0, 255));
    // Click and pointer are 120 pixels apart, which is 6 seconds at 20 pixels a second; one
    // rotation every 6 seconds is 60 / 6 = 10 per minute.
    t->ClickAt(30);
    t->PointerAt(30 + 20 * 6);   // 6 s later: 10 rotations per minute
    EXPECT_EQ(t->RpmLabel()->text(), QString("10.0"));
    EXPECT_EQ(t->NowLabel()->text(), QString("10:20:36.000"));
    // Past the right edge the timeline starts again with its lanes.
    clock.AdvanceSeconds(60);
    r.AddIffEvent(17, 0, 0x0000FF);
    EXPECT_EQ(t->LaneCode(0), 17);
    EXPECT_EQ(t->StartLabel()->text(), QString("10:21:31.000"));
    // Hiding the window directly is reflected by IffFormVisible.
    t->hide();
    EXPECT_FALSE(r.IffFormVisible());
}

} // namespace
