#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

#include "platform/command_line.h"
#include "platform/ui/message_box.h"
#include "platform/programdir.h"
#include "shell/folders.h"
#include <QStatusBar>

#include "intake/ui/decoded_list.h"
#include "intake/ui/lists_feature.h"
#include "tests/shell/main_window_access.h"
#include "sim/fake_serial_port.h"
#include "tests/test_support.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::intake;
using namespace korvantis::intake::ui;
using namespace korvantis::shell;
namespace sim = korvantis::sim;

namespace {

// The decoded-data list's lines as a user reads them, one a line.
QString DecodedListText(DecodedListView& list)
{
    QStringList lines;
    QAbstractItemModel* m = list.model();
    for (int r = 0; r < m->rowCount(); ++r)
        lines << m->index(r, 0).data().toString();
    return lines.join(QLatin1Char('\n'));
}

class StartupTest : public ShellFixture {
protected:
    QString InfoListText(MainWindow& f) { return Child<QPlainTextEdit>(f, "Memo1")->toPlainText(); }
    void WriteInit(const QByteArray& text)
    {
        QFile f(dir + QStringLiteral("initfile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QStringList LogFolder() { return QDir(dir + QStringLiteral("log")).entryList(QDir::Files); }

    FakeClock clock{EncodeDateTime(2024, 1, 31, 9, 5, 7)};
    ScopedClock scoped{&clock};
};

} // namespace

TEST_F(StartupTest, FirstStartMakesFoldersAndRunsWithDefaults)
{
    auto f = Start();
    EXPECT_EQ(f->LastStartStep(), kStartStepCount - 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    for (const QString& folder : korvantis::shell::ProgramFolders())
        EXPECT_TRUE(QFileInfo(dir + folder).isDir()) << folder.toStdString();
    EXPECT_TRUE(InfoListText(*f).contains(QStringLiteral("## no init file")));
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korvantis  (small)"));
    EXPECT_EQ(f->Core().htmlPath, dir + QStringLiteral("html/"));
    EXPECT_FALSE(Child<QAction>(*f, "ConnectatStart1")->isChecked());
    EXPECT_NE(f->Core().decoder.Airports, nullptr);
    EXPECT_TRUE(f->close());
    // The settings are written at close, in their order, switches only when set.
    const QByteArray init = InitText();
    EXPECT_TRUE(init.startsWith("#Korvantis-InitFile    31.01.2024\r\n#software-generated, do not edit !\r\n"));
    EXPECT_TRUE(init.endsWith("#end of ini-file\r\n"));
    const QList<QByteArray> lines = init.split('\n');
    QStringList keys;
    for (const QByteArray& l : lines)
        if (!l.startsWith('#') && !l.isEmpty())
            keys << QString::fromUtf8(l.left(l.indexOf(' ')));
    // Every key of the file, those of features not built yet with their
    // defaults; the switches and radio items only where set.
    const QString expected = QStringLiteral(
        "FormLeft FormTop FormWidth FormHeight FullScreen WinMaximized TableFormLeft TableFormTop TableFormWidth "
        "TableFormHeight TableFormLocked FilterFormLeft FilterFormTop FilterFormWidth FilterFormHeight "
        "WatchListFormLeft WatchListFormTop WatchListFormWidth WatchListFormHeight AAmanagerLeft AAmanagerTop "
        "AAmanagerWidth AAmanagerHeight HeartBeatFormLeft HeartBeatFormTop HeartBeatFormWidth HeartBeatFormHeight "
        "ViewAircraft ViewGrid ViewCrosshair ViewStates ViewStatenames ViewTowns ViewDetailedmaps ViewAirports "
        "ViewAirportILS ViewAirportAltitude ViewRangeCircles ViewReceiver ViewRangeMax ViewGroundRADAR "
        "ViewATSRoutes ViewGPX ViewOSMbackground ViewSRTMbackground ColorGrid ColorCrosshair ColorBorder "
        "ColorStatename ColorTowns ColorReceiver ColorRangemax ColorAirport ColorATS ColorGPX ColorRangeCircles "
        "ColorIFF ColorBack ColorLabel ColorOverlay OverlayBackTrans ShowPredictedPosition ColorByAltitude "
        "SingleFrameDetectAir SingleFrameDetectSurface TransAlt6000ft TrackLabel2Lines TrackLabeColorRandom "
        "SymbolAircraft ColorOsmPale2 Rr50NM AirportNameIATA AircraftDrop5min Coordinates1 Tag12MHz Heading360 "
        "RangeMaxMax Background_MPQ Town_100k DecoderOrvex LogSelect LogDetected DefaultPosition LastPosition "
        "ComPort CustomBaudRate ComPort2 BaudRate2 ServerPort RAWServerPort NetUseBinFormat ClientPort "
        "RawPeerHost ClientHost LocalRawOnly I2C_off HtmlPath DownloadServerUrl OsmTileServerUrl MapQuestTileServerUrl "
        "MapQuestAerialServerUrl VellmarkUrl HomepageUrl");
    EXPECT_EQ(keys, expected.split(QLatin1Char(' ')));
}

TEST_F(StartupTest, SettingsSurviveARestart)
{
    {
        auto f = Start({QStringLiteral("/A")});
        EXPECT_TRUE(LinkOf(*f).ConnectAtStart);
        EXPECT_TRUE(Child<QAction>(*f, "ConnectatStart1")->isChecked());
        f->Find<ListsFeature>()->InfoListClick();   // RAW-data listing on
        f->Core().intake.Listing().DecodedListVisible = true;
        f->Core().htmlPath = QStringLiteral("/srv/my html/");
        f->move(40, 30);
        f->resize(1300, 820);
        f->close();
    }
    const QByteArray init = InitText();
    EXPECT_TRUE(init.contains("AutoConnect                   = 1\r\n"));
    EXPECT_TRUE(init.contains("Memo1ListAllFrames            = 1\r\n"));
    EXPECT_TRUE(init.contains("Memo2visible                  = 1\r\n"));
    EXPECT_TRUE(init.contains("HtmlPath                      = \"/srv/my html/\"\r\n"));
    // The next start, without "/A", still connects.
    auto g = Start();
    EXPECT_FALSE(InfoListText(*g).contains(QStringLiteral("## no init file")));
    EXPECT_TRUE(Child<QAction>(*g, "ConnectatStart1")->isChecked());
    EXPECT_TRUE(LinkOf(*g).ConnectAtStart);
    EXPECT_TRUE(g->Core().intake.Listing().ListAllFrames);
        EXPECT_TRUE(g->Core().intake.Listing().DecodedListVisible);
    EXPECT_EQ(g->Core().htmlPath, QStringLiteral("/srv/my html/"));
    EXPECT_EQ(g->x(), 40);
    EXPECT_EQ(g->y(), 30);
    EXPECT_EQ(g->width(), 1300);
    EXPECT_EQ(g->height(), 820);
}

TEST_F(StartupTest, BadAndUnknownLinesDoNotStopTheStart)
{
    WriteInit("#Korvantis-InitFile    x\r\n"
              "FormWidth                     = abc\r\n"
              "SomeFutureKey                 = 1\r\n"
              "fullscreen                    = 1\r\n"
              "FullScreen                    = 1\r\n"
              "#end of ini-file\r\n");
    auto f = Start();
    EXPECT_EQ(f->LastStartStep(), kStartStepCount - 1);
    EXPECT_TRUE(InfoListText(*f).contains(QStringLiteral("##error init file:FormWidth=abc"))) << InfoListText(*f).toStdString();
    EXPECT_TRUE(f->Core().intake.Listing().FullScreen);
    EXPECT_TRUE(Child<QWidget>(*f, "Panel1")->isHidden());
    f->close();
    EXPECT_FALSE(InitText().contains("SomeFutureKey"));
}

TEST_F(StartupTest, AnErrorLineQuotesTheLinesFirst200CharactersWithControlsAsQuestionMarks)
{
    const QByteArray huge(1 << 20, 'x');
    const struct {
        const char* what;
        QByteArray value;
        QString quoted;   // what follows "##error init file:"
    } cases[] = {
        {"control characters", "12\a\x01\x1b", "FormWidth=12???"},
        {"a line of a megabyte", "1" + huge, ("FormWidth=1" + huge).left(200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteInit("#Korvantis-InitFile    x\r\nFormWidth                     = " + c.value +
                  "\r\n#end of ini-file\r\n");
        auto f = Start();
        EXPECT_EQ(f->LastStartStep(), kStartStepCount - 1);
        QStringList errors;
        for (const QString& line : InfoListText(*f).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("##error init file:")))
                errors << line;
        ASSERT_EQ(errors.size(), 1) << errors.join('|').left(2000).toStdString();
        EXPECT_EQ(errors[0], QStringLiteral("##error init file:") + c.quoted);
    }
}

TEST_F(StartupTest, TheLeftoversOfWritesThatWereCutOffGoAtTheNextStart)
{
    const struct {
        const char* file;
        bool leftover;
    } files[] = {
        {"initfile.txt.new-4711-0", true},
        {"initfile.txt.new-4711-12", true},
        {"save/lastpos.rri.new-88-3", true},
        {"extra/aircraft.zip.part", true},
        {"maps/europe/west/land_pts.txt.part", true},
        {"osm/5_17_11.png.part", true},
        {"log/notes.txt", false},
        {"initfile.txt.new", false},
        {"save/trip.new-draft", false},
        {"extra/list.part.txt", false},
    };
    for (const auto& f : files) {
        QDir().mkpath(QFileInfo(dir + f.file).absolutePath());
        testsupport::Write(dir + f.file, "x");
    }
    auto w = Start();
    for (const auto& f : files)
        EXPECT_EQ(QFileInfo::exists(dir + f.file), !f.leftover) << f.file;
}

TEST_F(StartupTest, SwitchesActAtTheirSteps)
{
    auto f = Start({QStringLiteral("/L"), QStringLiteral("/E"), QStringLiteral("/U"), QStringLiteral("/T"),
                    QStringLiteral("/M"), QStringLiteral("/C"), QStringLiteral("/S"), QStringLiteral("/x")});
    EXPECT_TRUE(f->Core().logs.LogOpen());
    EXPECT_TRUE(f->Core().logs.ReceiveLogOpen());
    EXPECT_EQ(LogFolder().size(), 3);
    EXPECT_FALSE(Child<QWidget>(*f, "TimeGauge")->isHidden());
    EXPECT_FALSE(Child<QLabel>(*f, "TimeKorrLabel")->isHidden());
    EXPECT_TRUE(f->Core().intake.TimeGaugeVisible());
    EXPECT_TRUE(f->Core().switches.NoTileWait);
    EXPECT_TRUE(f->Core().switches.StartRawClient);
    EXPECT_TRUE(f->Core().switches.StartServer);
    EXPECT_FALSE(f->Core().switches.StartRawServer);
    // The log headers name the window as it was when they were opened.
    f->LogError(QStringLiteral("Decode"));
    f->close();
    // Logs with nothing but their header are gone; the error log and the
    // main log (which names the RAW-data peer "/C" started) stay, beside
    // the interrogator statistics written at every close.
    EXPECT_EQ(LogFolder(), (QStringList{QStringLiteral("errorlog-240131-0905.txt"),
                                        QStringLiteral("interogatoren.txt"),
                                        QStringLiteral("logfile-240131-0905.txt")}));
    QFile e(dir + QStringLiteral("log/errorlog-240131-0905.txt"));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.readAll(), QByteArray("Korvantis-Error-LogFile    31.01.2024\nKorvantis\n09:05:07 : Decode\n"));
}

TEST_F(StartupTest, UnknownAndMalformedSwitchesStillStartToTheLastStep)
{
    auto f = Start({QStringLiteral("/X"), QStringLiteral("/"), QString(), QStringLiteral("//"), QStringLiteral("-E"),
                    QStringLiteral("/e"), QStringLiteral("/1"), QStringLiteral("/\u00dc"), QStringLiteral("/\t"),
                    QStringLiteral("--help"), QStringLiteral("/?"), QStringLiteral("file.txt"),
                    QStringLiteral("/") + QString(5000, QLatin1Char('Q')), QStringLiteral("/M=1"),
                    QStringLiteral("/Uextra"), QString(QChar(0)) + QStringLiteral("/L")});
    EXPECT_TRUE(StartedUp(*f)) << f->LastStartStep();
    EXPECT_EQ(f->LastStartStep(), kStartStepCount - 1);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
    // Only the well-formed switches act: "/M=1" and "/Uextra" count as
    // "/M" and "/U", the rest are ignored.
    CommandLineFlags expected;
    expected.NoTileWait = true;
    expected.LogUsb = true;
    EXPECT_EQ(f->Core().switches, expected);
    EXPECT_TRUE(f->Core().logs.ReceiveLogOpen());
    EXPECT_FALSE(f->Core().logs.LogOpen());
    EXPECT_TRUE(f->MainLoopTimer() != nullptr);
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(InitText().endsWith("#end of ini-file\r\n"));
}

TEST_F(StartupTest, AfterTheFirstTimeTagTheSettingsHeaderIsDatedAsTheTags)
{
    auto f = Start({QStringLiteral("/E")});
    f->Core().intake.PortRx.Latest = f->Core().intake.PortRx.Previous = clock.Now();
    f->Core().intake.TagToTime(f->Core().intake.PortRx, 0.0);
    ASSERT_TRUE(InfoText(*f).contains(
        QStringLiteral("initiate 0-time to 2024/01/31,09:05:07.000")));
    // The error log opened before the tag keeps the date it was opened with.
    f->LogError(QStringLiteral("Decode"));
    EXPECT_TRUE(f->close());
    EXPECT_TRUE(InitText().startsWith("#Korvantis-InitFile    2024/01/31\r\n#software-generated, do not edit !\r\n"));
    QFile e(dir + QStringLiteral("log/errorlog-240131-0905.txt"));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    EXPECT_EQ(e.readAll(), QByteArray("Korvantis-Error-LogFile    31.01.2024\nKorvantis\n09:05:07 : Decode\n"));
}

TEST_F(StartupTest, AStartEndedBeforeTheSettingsLeavesThemUntouched)
{
    const QByteArray saved =
        "#Korvantis-InitFile    x\r\nHtmlPath                      = \"/keep/\"\r\n#end of ini-file\r\n";
    WriteInit(saved);
    QFile blocker(dir + QStringLiteral("log"));   // a file where a folder must go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto f = Start({QStringLiteral("/A")});
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Verzeichnis ") + dir + QStringLiteral("log kann nicht erstellt werden")});
    EXPECT_EQ(f->LastStartStep(), int(StartStep::Locale));
    EXPECT_FALSE(f->SettingsRead());
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Korvantis"));
    f->close();
    EXPECT_EQ(InitText(), saved);
}

TEST_F(StartupTest, AFailedSettingsWriteIsReported)
{
    auto f = Start();
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("initfile.txt")));   // cannot be replaced by a file
    f->close();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("## init file not written: ")));
    EXPECT_TRUE(InfoListText(*f).contains(boxes[0]));
}

TEST_F(StartupTest, TimerRunsTheLoopFromAFakePort)
{
    auto f = Start();
    auto* port = new sim::FakeSerialPort;
    DecoderOf(*f).ReplacePort(std::unique_ptr<SerialPort>(port));
    f->Tick();
    EXPECT_EQ(f->Core().loop.StatusTicks, 0);   // closed port: nothing counts
    port->open = true;
    f->Find<ListsFeature>()->InfoListClick();   // list every frame
    const QByteArray frame = "*8D4840D6202CC371C32CE0576098;\r\n";
    for (int i = 0; i < 1501; ++i) {
        if (i < 10)
            port->Receive(frame + frame);
        f->Tick();
    }
    EXPECT_TRUE(port->incoming.isEmpty());
    EXPECT_EQ(Child<QLabel>(*f, "TimeLabel")->text(), QStringLiteral("Time: 09:05:07"));
    EXPECT_EQ(f->StatusPanel(4)->text(), Child<QLabel>(*f, "TimeLabel")->text());
    EXPECT_TRUE(Child<QLabel>(*f, "Label5")->text().startsWith(QStringLiteral("Framerate:  ")));
    EXPECT_EQ(f->StatusPanel(3)->text(), Child<QLabel>(*f, "Label5")->text());
    EXPECT_EQ(Child<QLabel>(*f, "Label8")->text(), QStringLiteral("Status: "));
    EXPECT_EQ(f->StatusPanel(5)->text(), QString());   // no watched aircraft
    EXPECT_EQ(Child<QLabel>(*f, "Label1")->text(), QStringLiteral("Data-Quality: 100 %"));
    EXPECT_TRUE(InfoListText(*f).contains(QStringLiteral("*8D4840D6202CC371C32CE0576098;")));
}

TEST_F(StartupTest, ClicksOnTheListsAndHints)
{
    auto f = Start();
    f->show();
    const auto click = [](QWidget* w) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    };
    click(Child<DecodedListView>(*f, "Memo2")->viewport());
    click(Child<DecodedListView>(*f, "Memo2")->viewport());
    EXPECT_EQ(DecodedListText(*Child<DecodedListView>(*f, "Memo2")),
              QStringLiteral("--data listing disabled\n--click again to see decoded data\n++data listing enabled"));
    click(Child<QPlainTextEdit>(*f, "Memo1")->viewport());
    EXPECT_TRUE(f->Core().intake.Listing().ListAllFrames);
    EXPECT_TRUE(InfoListText(*f).endsWith(QStringLiteral("++RAW-data listing enabled")));

    f->ShowHint(QStringLiteral("this is the end ..."));
    EXPECT_EQ(f->StatusBar()->currentMessage(), QStringLiteral("this is the end ..."));
    EXPECT_TRUE(f->StatusPanel(0)->isHidden());
    f->ShowHint(QString());
    EXPECT_TRUE(f->StatusBar()->currentMessage().isEmpty());
    EXPECT_FALSE(f->StatusPanel(0)->isHidden());
    f->close();
}

TEST_F(StartupTest, TheTimerDrivesTheLoopEvery16Ms)
{
    auto f = Start();
    auto* port = new sim::FakeSerialPort;
    port->open = true;
    DecoderOf(*f).ReplacePort(std::unique_ptr<SerialPort>(port));
    f->MainLoopTimer()->start();
    QElapsedTimer t;
    t.start();
    // Ten ticks come within 800 ms, none sooner than 16 ms after the last
    // (give or take the timer's coarseness); the load decides the rest.
    const bool ticked = testsupport::WaitUntil([&] { return f->Core().loop.StatusTicks >= 10; }, 800);
    const qint64 took = t.elapsed();
    f->MainLoopTimer()->stop();
    EXPECT_TRUE(ticked) << f->Core().loop.StatusTicks << " ticks in " << took << " ms";
    EXPECT_GE(took, 10 * 13);
    f->close();
}

namespace {

// The decoded-data list, shown by its tool button when it is hidden.
DecodedListView* ShownDecodedList(MainWindow& f)
{
    auto* list = Child<DecodedListView>(f, "Memo2");
    if (!list->isVisible())
        Child<QToolButton>(f, "ToolButton27")->click();
    return list;
}

// The decoded-data list as the user sees it while frames come in: every
// line, in order, appended about once a second rather than at every tick.
TEST_F(StartupTest, TheDecodedListTakesItsLinesInBatches)
{
    auto f = Start();
    f->show();
    auto* port = new sim::FakeSerialPort;
    DecoderOf(*f).ReplacePort(std::unique_ptr<SerialPort>(port));
    port->open = true;
    ListsFeature* lists = f->Find<ListsFeature>();
    auto* list = ShownDecodedList(*f);
    auto* button = Child<QToolButton>(*f, "ToolButton27");
    ASSERT_TRUE(list->isVisible());
    const QString start = DecodedListText(*list);
    auto added = [&] { return DecodedListText(*list).mid(start.size()); };

    // One identification a tick: its line is decoded at once, shown with
    // the batch.
    const QByteArray frame = "*8D4840D6202CC371C32CE0576098;\r\n";
    port->Receive(frame);
    f->Tick();
    EXPECT_EQ(added(), QString());
    for (int i = 1; i < ListsFeature::kDecodedBatchTicks; ++i) {
        port->Receive(frame);
        f->Tick();
    }
    const QString batch = added();
    ASSERT_FALSE(batch.isEmpty());
    const QStringList lines = batch.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The last frame waits for the bytes that follow it.
    EXPECT_GE(lines.size(), ListsFeature::kDecodedBatchTicks - 1);
    // Every frame gave the same line; none is lost or doubled by batching.
    EXPECT_EQ(lines.count(lines.first()), lines.size());

    // Lines still waiting when the list is hidden come in once it is shown
    // again, after those before them.
    const int before = lists->DecodedLineCount();
    port->Receive(frame);
    f->Tick();
    button->click();
    ASSERT_FALSE(list->isVisible());
    for (int i = 0; i < 2 * ListsFeature::kDecodedBatchTicks; ++i)
        f->Tick();
    button->click();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(lists->DecodedLineCount(), before + 1);
    EXPECT_TRUE(DecodedListText(*list).endsWith(lines.last()));
    f->close();
}

// The timer's wake-ups that stand for several ticks: the batch comes after
// the same span of ticks, with every line of a burst in order.
TEST_F(StartupTest, ABurstReachesTheDecodedListWholeAndInOrderWhateverTheWakeUps)
{
    auto f = Start();
    f->show();
    auto* port = new sim::FakeSerialPort;
    DecoderOf(*f).ReplacePort(std::unique_ptr<SerialPort>(port));
    port->open = true;
    auto* list = ShownDecodedList(*f);
    ASSERT_TRUE(list->isVisible());
    f->Find<ListsFeature>()->ClearDecodedList();
    QStringList& collected = f->Core().logs.DecodedListLines;
    QStringList burst;
    for (int i = 0; i < 5000; ++i)
        burst << QStringLiteral("line %1").arg(i);
    const int ticksPerWake = 4;
    int ticks = 0;
    for (int wake = 0; ticks < ListsFeature::kDecodedBatchTicks; ++wake) {
        // A part of the burst with every wake-up.
        if (wake < 5)
            collected += burst.mid(wake * 1000, 1000);
        EXPECT_EQ(DecodedListText(*list), QString()) << "after " << ticks << " ticks";
        f->Tick(ticksPerWake);
        ticks += ticksPerWake;
    }
    EXPECT_EQ(DecodedListText(*list).split(QLatin1Char('\n')), burst);
    f->close();
}

TEST_F(StartupTest, DecodedLinesWaitingCountTowardsTheListLimit)
{
    auto f = Start();
    f->show();
    ListsFeature* lists = f->Find<ListsFeature>();
    auto* list = ShownDecodedList(*f);
    f->Find<ListsFeature>()->ClearDecodedList();
    QStringList& collected = f->Core().logs.DecodedListLines;
    for (int i = 0; i <= MainLoop::kListLimit; ++i)
        collected << QStringLiteral("line %1").arg(i);
    lists->ShowTick(1);
    EXPECT_EQ(lists->DecodedLineCount(), MainLoop::kListLimit + 1);
    // The limit clears what waits as well: nothing of it shows afterwards.
    lists->ClearDecodedList();
    for (int i = 0; i < ListsFeature::kDecodedBatchTicks; ++i)
        lists->ShowTick(1);
    EXPECT_EQ(DecodedListText(*list), QString());
    EXPECT_EQ(lists->DecodedLineCount(), 1);
    f->close();
}

} // namespace

namespace {

// The line a user sees at the foot of a list.
QString LastLineInView(QPlainTextEdit& list)
{
    QApplication::processEvents();
    const QTextBlock block = list.cursorForPosition(QPoint(4, list.viewport()->height() - 4)).block();
    return block.text();
}

QString LastLineInView(DecodedListView& list)
{
    QApplication::processEvents();
    return list.indexAt(QPoint(4, list.viewport()->height() - 4)).data().toString();
}

// A list that shows its newest line goes on showing it: after it was
// hidden and shown again, and after the window changed its size.  Scrolled
// up by the user, it stays where it was put.
TEST_F(StartupTest, AListThatShowsItsNewestLineKeepsShowingItAfterHidingAndResizing)
{
    auto f = Start();
    f->resize(1200, 900);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    ListsFeature* lists = f->Find<ListsFeature>();
    auto* list = ShownDecodedList(*f);
    auto* button = Child<QToolButton>(*f, "ToolButton27");
    ASSERT_TRUE(list->isVisible());
    f->Find<ListsFeature>()->ClearDecodedList();
    QStringList& collected = f->Core().logs.DecodedListLines;
    int next = 0;
    auto lines = [&](int n) {
        for (int i = 0; i < n; ++i)
            collected << QStringLiteral("line %1").arg(next++);
    };
    lines(300);
    lists->Flush();
    EXPECT_EQ(LastLineInView(*list), QStringLiteral("line 299"));

    // Hidden, shown again, and a batch after that.
    button->click();
    ASSERT_FALSE(list->isVisible());
    lines(300);
    for (int i = 0; i < 2 * ListsFeature::kDecodedBatchTicks; ++i)
        f->Tick();
    button->click();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(LastLineInView(*list), QStringLiteral("line 599"));
    lines(50);
    lists->Flush();
    EXPECT_EQ(LastLineInView(*list), QStringLiteral("line 649"));

    // The info list, after the window grew smaller and larger again.
    auto* info = Child<QPlainTextEdit>(*f, "Memo1");
    InfoSink& sink = f->Info();
    for (int i = 0; i < 300; ++i)
        sink.AddInfoLine(QStringLiteral("info %1").arg(i));
    EXPECT_EQ(LastLineInView(*info), QStringLiteral("info 299"));
    f->resize(1200, 600);
    EXPECT_EQ(LastLineInView(*info), QStringLiteral("info 299"));
    sink.AddInfoLine(QStringLiteral("info 300"));
    EXPECT_EQ(LastLineInView(*info), QStringLiteral("info 300"));
    f->resize(1200, 900);
    sink.AddInfoLine(QStringLiteral("info 301"));
    EXPECT_EQ(LastLineInView(*info), QStringLiteral("info 301"));

    // Scrolled up by the user: new lines do not move the view.
    list->verticalScrollBar()->setValue(10);
    const QString seen = LastLineInView(*list);
    lines(50);
    lists->Flush();
    EXPECT_EQ(LastLineInView(*list), seen);
    f->close();
}

} // namespace
