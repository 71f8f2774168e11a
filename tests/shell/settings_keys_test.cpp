// The settings file's key order and its rows: every key in its place with
// exactly one row, the features' rows reading and writing their keys, files
// read and written back unchanged, damaged files, the start that fails and
// the close on a signal.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QTemporaryDir>
#include <csignal>

#include "aircraftdata/ui/aircraft_manager_feature.h"
#include "aircraftdata/ui/aircraft_manager_window.h"
#include "links/ui/decoder_status_window.h"
#include "links/ui/network_setup_window.h"
#include "platform/ui/feature.h"
#include "shell/close_signals.h"
#include "shell/settings_keys.h"
#include "tests/program_folders.h"
#include "tests/recording_info_sink.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"
#include "tests/test_support.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;
using namespace korvantis::shell;

namespace {

QString Line(const char* key, const char* value)
{
    return InitKeyLine(QString::fromLatin1(key), QString::fromLatin1(value));
}

QStringList TableKeys()
{
    return SettingsKeyOrder();
}

// The file's key lines (header, end line and line ends dropped).
QStringList KeyLines(const QByteArray& file)
{
    QStringList out;
    for (const QByteArray& l : file.split('\n')) {
        const QString s = QString::fromUtf8(l).chopped(l.endsWith('\r') ? 1 : 0);
        if (!s.isEmpty() && !s.startsWith(QLatin1Char('#')))
            out << s;
    }
    return out;
}

QByteArray FileOf(const QString& date, const QStringList& lines)
{
    QByteArray out = "#Korvantis-InitFile    " + date.toUtf8() + "\r\n#software-generated, do not edit !\r\n";
    for (const QString& l : lines)
        out += l.toUtf8() + "\r\n";
    return out + "#end of ini-file\r\n";
}

class SettingsKeys : public ShellFixture {
protected:
    void WriteInit(const QByteArray& text)
    {
        QFile f(dir + QStringLiteral("initfile.txt"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // A window that read the file (without the rest of the start-up).
    std::unique_ptr<MainWindow> Loaded(const QByteArray& text, QStringList* info = nullptr)
    {
        WriteInit(text);
        auto f = std::make_unique<MainWindow>(256, QStringLiteral("small"));
        f->Info().Clear();
        f->LoadSettings();
        if (info)
            *info = InfoListLines(*f);
        return f;
    }
    static QByteArray Written(MainWindow& f) { return f.Settings().Render(QStringLiteral("16.12.2026")); }
};

} // namespace

TEST(SettingsKeyTable, EveryKeyOnce)
{
    const QStringList& order = SettingsKeyOrder();
    QSet<QString> seen;
    for (const QString& k : order) {
        EXPECT_FALSE(seen.contains(k)) << k.toStdString();
        seen.insert(k);
    }
    // The file's first and last keys, and the odd spellings kept as they are.
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), QStringLiteral("FormLeft"));
    EXPECT_EQ(order.back(), QStringLiteral("HomepageUrl"));   // the outside addresses follow HtmlPath
    for (const char* k : {"TrackLabeColorRandom", "AircraftDrop10houre", "Rr5000f", "Watchlist16activ",
                          "MapsAsiaCentre", "I2C_Data16", "BaudRate2", "ComPort2", "ColorOverlay"})
        EXPECT_TRUE(seen.contains(QLatin1String(k))) << k;
    EXPECT_FALSE(seen.contains(QStringLiteral("ColorCenter")));
    // 16 window places, 18 view items, 15 colours, 16 regions, 17 code bytes
    // and 48 watch-list keys among them, and the six outside addresses.
    EXPECT_EQ(order.size(), 241);
}

TEST(SettingsKeyTable, SomeKeysInTheirOrder)
{
    const QStringList keys = TableKeys();
    const auto before = [&](const char* a, const char* b) {
        EXPECT_LT(keys.indexOf(QLatin1String(a)), keys.indexOf(QLatin1String(b))) << a << " before " << b;
    };
    before("WinMaximized", "TableFormLeft");
    before("TableFormLocked", "FilterFormLeft");
    before("FilterFormHeight", "WatchListFormLeft");
    before("WatchListFormHeight", "AAmanagerLeft");
    before("AAmanagerHeight", "HeartBeatFormLeft");
    before("HeartBeatFormHeight", "ViewAircraft");
    before("ViewSRTMbackground", "ColorGrid");
    before("ColorOverlay", "OverlayBackTrans");
    before("SingleFrameDetectSurface", "TransAlt5000ft");
    before("Coordinates3", "TagNoMHz");
    before("TagActiveBeast", "Memo1ListAllFrames");
    before("Memo2visible", "HeartBeatActive");
    before("HeartBeatActive", "Heading360");
    before("Town_3M", "DecoderOrvex");
    before("BeastBinary", "MapsEuWest");
    before("MapsAmericaSouth", "LogSelect");
    before("LogDetected", "AutoConnect");
    before("AutoConnect", "DefaultPosition");
    before("LastPosition", "ComPort");
    before("CustomBaudRate", "ComPort2");
    before("BaudRate2", "ServerPort");
    before("LocalRawOnly", "I2C_off");
    before("I2C_Data16", "Watchlist1ident");
    before("Watchlist1activ", "Watchlist2ident");
    before("Watchlist16activ", "HtmlPath");
}

TEST_F(SettingsKeys, TheWindowWritesEveryKeyInTheTablesOrder)
{
    MainWindow f(256, QStringLiteral("small"));
    // Every key the program knows, in the table's order: a feature's key
    // that is not in the table needs its line there.
    EXPECT_EQ(f.Settings().Keys(), TableKeys());
    // And the lines written follow that order.
    const QStringList keys = TableKeys();
    qsizetype last = -1;
    for (const QString& l : KeyLines(Written(f))) {
        QString n = l;
        NormalizeInitLine(n);
        const qsizetype at = keys.indexOf(InitKey(n));
        EXPECT_GT(at, last) << l.toStdString();
        last = at;
    }
}

TEST_F(SettingsKeys, EveryKeyHasOneRowFromItsFeature)
{
    MainWindow f(256, QStringLiteral("small"));
    const InitFile& t = f.Settings();
    EXPECT_EQ(t.KeysWithoutRow(), QStringList());
    // One row per key: the keys written are the order's, each once, and the
    // rows' groups follow each other as the file's do.
    const QStringList keys = t.Keys();
    EXPECT_EQ(keys, TableKeys());
    int group = 0;
    for (const QString& k : keys) {
        ASSERT_TRUE(t.Has(k)) << k.toStdString();
        EXPECT_GE(t.GroupOf(k), group) << k.toStdString() << ": the groups must follow each other";
        group = t.GroupOf(k);
    }
    // A fresh window writes the recorded file: the defaults, each stated in
    // its feature's row, in the recorded order.
    EXPECT_EQ(Written(f), FixtureFileBytes("shell", "fresh_initfile.txt"));
}

TEST_F(SettingsKeys, DefaultsOfTheKeptKeys)
{
    MainWindow f(256, QStringLiteral("small"));
    const QStringList lines = KeyLines(Written(f));
    for (const QString& l : {Line("FilterFormLeft", "0"), Line("ViewGrid", "1"), Line("ViewDetailedmaps", "0"),
                             Line("ColorBack", "$00FFFFFF"), Line("ColorGrid", "$00C0C0C0"),
                             Line("ColorOverlay", "$00FF0000"), Line("ShowPredictedPosition", "1"),
                             Line("TransAlt6000ft", "1"), Line("TrackLabel2Lines", "1"),
                             Line("TrackLabeColorRandom", "1"), Line("SymbolAircraft", "1"),
                             Line("ColorOsmPale2", "1"), Line("Rr50NM", "1"), Line("AirportNameIATA", "1"),
                             Line("Coordinates1", "1"), Line("Heading360", "1"), Line("RangeMaxMax", "1"),
                             Line("Background_MPQ", "1"), Line("Town_100k", "1"), Line("LogSelect", "0"),
                             Line("DefaultPosition", "1"), Line("LastPosition", "0"),
                             Line("ComPort2", "\"COM1\""), Line("BaudRate2", "6")})
        EXPECT_TRUE(lines.contains(l)) << l.toStdString();
    // Unset switches, regions, empty watch entries: no line.
    for (const QString& l : lines)
        for (const char* k : {"TransAlt5000ft", "AircraftHide20s", "MapsEuWest", "Watchlist", "Heading180"})
            EXPECT_FALSE(l.startsWith(QLatin1String(k))) << l.toStdString();
}

TEST_F(SettingsKeys, ACompleteFileRoundTripsByteForByte)
{
    // The writer's file for the defaults, with every kind of kept key
    // changed by hand as the features not built yet would write them.
    MainWindow base(256, QStringLiteral("small"));
    QStringList lines = KeyLines(Written(base));
    const auto replace = [&](const char* key, const QString& with) {
        for (QString& l : lines)
            if (l.startsWith(QLatin1String(key) + QLatin1Char(' '))) {
                l = with;
                return;
            }
        ADD_FAILURE() << "no line " << key;
    };
    const auto insertAfter = [&](const char* key, const QStringList& more) {
        for (qsizetype i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(QLatin1String(key) + QLatin1Char(' '))) {
                for (qsizetype j = 0; j < more.size(); ++j)
                    lines.insert(i + 1 + j, more[j]);
                return;
            }
        ADD_FAILURE() << "no line " << key;
    };
    replace("FilterFormLeft", Line("FilterFormLeft", "-15"));
    replace("AAmanagerHeight", Line("AAmanagerHeight", "480"));
    replace("ViewGrid", Line("ViewGrid", "0"));
    replace("ViewGPX", Line("ViewGPX", "1"));
    replace("ColorBack", Line("ColorBack", "$00123456"));
    replace("OverlayBackTrans", Line("OverlayBackTrans", "1"));
    replace("TransAlt6000ft", Line("TransAlt8000ft", "1"));
    replace("TrackLabeColorRandom", Line("TrackLabeColorRandom", "0"));
    insertAfter("AircraftDrop5min", {Line("AircraftHide20s", "1")});
    replace("Coordinates1", Line("Coordinates3", "1"));
    replace("Heading360", Line("Heading180", "1"));
    replace("Town_100k", Line("Town_3M", "1"));
    // (Region keys are written from the regions loaded, so they round-trip
    // with their map files: see the map data's own tests.)
    insertAfter("DecoderOrvex", {Line("BeastNoCRC", "1")});
    replace("LogDetected", Line("LogDetected", "1"));
    replace("DefaultPosition", Line("DefaultPosition", "0"));
    replace("LastPosition", Line("LastPosition", "1"));
    replace("ComPort2", Line("ComPort2", "\"/dev/ttyS1 gps\""));
    replace("BaudRate2", Line("BaudRate2", "13"));
    // Watch entries 3 (ident with blanks, address, active) and 16 (address only).
    const QStringList watch{Line("Watchlist3ident", "\"AB12    \""), Line("Watchlist3AA", "$003C6586"),
                            Line("Watchlist3activ", "1"), Line("Watchlist16ident", "\"\""),
                            Line("Watchlist16AA", "$00ABCDEF"), Line("Watchlist16activ", "0")};
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("HtmlPath "))) {
            for (qsizetype j = 0; j < watch.size(); ++j)
                lines.insert(i + j, watch[j]);
            break;
        }
    const QByteArray file = FileOf(QStringLiteral("16.12.2026"), lines);

    QStringList info;
    auto f = Loaded(file, &info);
    EXPECT_TRUE(f->SettingsRead());
    EXPECT_EQ(info, QStringList());
    EXPECT_EQ(Written(*f), file);
    // Through a whole start and close too.
    f.reset();
    WriteInit(file);
    auto g = Start();
    ASSERT_TRUE(StartedUp(*g));
    g->close();
    const QByteArray again = InitText();
    EXPECT_EQ(KeyLines(again), KeyLines(file));
}

TEST_F(SettingsKeys, KeptKeysFollowTheirFeaturesRules)
{
    const QString err = QStringLiteral("##error init file:");
    QStringList info;
    auto f = Loaded(FileOf(QStringLiteral("x"),
                           {Line("ViewGrid", "yes"),              // a flag is "1" or not
                            Line("ColorGrid", "$GG"),             // kept, with the error line
                            Line("ColorTowns", "255"),            // decimal is a number too
                            Line("TransAlt5000ft", "1"),          // radio: the others are cleared
                            Line("Heading180", "0"),              // a handler key: only "1" counts
                            Line("MapsEuUK", "0"),
                            Line("BaudRate2", "16"),              // outside 0..15: refused
                            Line("ComPort2", "ttyS1"),            // a text without its quotes: refused
                            Line("Watchlist2ident", "\"ABCDEFGHIJ\""),   // cut to 8 characters
                            Line("Watchlist5AA", "$00000000"),    // no address, no ident: not written
                            Line("Watchlist5activ", "1"),
                            Line("I2C_Data0", "$11")}),          // a code longer than 16 bytes
                    &info);
    EXPECT_EQ(info, (QStringList{err + "ColorGrid=$GG", err + "BaudRate2=16", err + "ComPort2=ttyS1",
                                 err + "I2C_Data0=$11"}));
    EXPECT_TRUE(f->SettingsRead());
    const QStringList lines = KeyLines(Written(*f));
    for (const QString& l : {Line("ViewGrid", "0"), Line("ColorGrid", "$00C0C0C0"), Line("ColorTowns", "$000000FF"),
                             Line("TransAlt5000ft", "1"), Line("Heading360", "1"), Line("BaudRate2", "6"),
                             Line("ComPort2", "\"COM1\""), Line("Watchlist2ident", "\"ABCDEFGH\""),
                             Line("Watchlist2AA", "$00000000"), Line("Watchlist2activ", "0")})
        EXPECT_TRUE(lines.contains(l)) << l.toStdString();
    for (const QString& l : lines)
        for (const char* k : {"TransAlt6000ft", "Heading180", "MapsEuUK", "Watchlist5", "I2C_Data"})
            EXPECT_FALSE(l.startsWith(QLatin1String(k))) << l.toStdString();
    // A rate that is no number takes 0 (custom).
    auto g = Loaded(FileOf(QStringLiteral("x"), {Line("BaudRate2", "fast")}), &info);
    EXPECT_EQ(info, QStringList{err + "BaudRate2=fast"});
    EXPECT_TRUE(KeyLines(Written(*g)).contains(Line("BaudRate2", "0")));
}

TEST_F(SettingsKeys, TextValuesNeedBothQuotes)
{
    const QString err = QStringLiteral("##error init file:");
    const QString port = MainWindow(256, QStringLiteral("small")).Find<DecoderFeature>()->Link().ComSettings.Port;
    QStringList info;
    auto f = Loaded(FileOf(QStringLiteral("x"), {Line("HtmlPath", "\"/a b/\""), Line("ComPort", "\""),
                                                 Line("ClientHost", "host"), Line("ComPort2", "x\"in\"y")}),
                    &info);
    EXPECT_EQ(info, (QStringList{err + "ComPort=\"", err + "ClientHost=host"}));
    EXPECT_EQ(f->Core().htmlPath, QStringLiteral("/a b/"));
    EXPECT_EQ(LinkOf(*f).ComSettings.Port, port);
    EXPECT_TRUE(KeyLines(Written(*f)).contains(Line("ComPort2", "\"in\"")));
    // A line whose text holds "=" is passed over as before.
    auto g = Loaded(FileOf(QStringLiteral("x"), {Line("HtmlPath", "\"/a=b/\"")}), &info);
    EXPECT_EQ(info, QStringList());
    EXPECT_EQ(g->Core().htmlPath, QString());
}

TEST_F(SettingsKeys, TheClientHostEditRefusesWhatTheFileCannotHold)
{
    auto f = Start();
    NetworkLinks& links = NetOf(*f);
    const QString host = links.ClientSocket.Host;
    NetworkSetupWindow w(links, [] {});
    w.RawClientUrlEdit->setText(QStringLiteral("a=b"));
    EXPECT_EQ(boxes, QStringList{InitTextRefusal()});
    EXPECT_EQ(links.ClientSocket.Host, host);
    EXPECT_EQ(w.RawClientUrlEdit->text(), host);
    w.RawClientUrlEdit->setText(QStringLiteral("say\"hi"));
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_EQ(links.ClientSocket.Host, host);
    w.RawClientUrlEdit->setText(QStringLiteral("feed.example.invalid"));
    EXPECT_EQ(links.ClientSocket.Host, QStringLiteral("feed.example.invalid"));
    EXPECT_EQ(boxes.size(), 2);
    EXPECT_TRUE(InitTextStorable(QStringLiteral("/home/me/html/")));
    EXPECT_FALSE(InitTextStorable(QStringLiteral("a=b")));
}

TEST(SettingsKeyRows, ARowStandsAtItsKeysPlace)
{
    InitFile t;
    t.UseKeyOrder({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    EXPECT_EQ(t.KeysWithoutRow(), (QStringList{"Alpha", "Beta", "Gamma"}));
    int beta = 20;
    // Added in a later group and after a later key: its place is the order's.
    t.SetGroup(1);
    t.AddIntDefault(QStringLiteral("Gamma"), [] { return 30; }, [](int) {}, [] { return 0; });
    t.AddIntDefault(QStringLiteral("Extra"), [] { return 99; }, [](int) {}, [] { return 0; });
    t.SetGroup(0);
    t.AddIntDefault(QStringLiteral("Beta"), [&] { return beta; }, [&](int v) { beta = v; }, [] { return 0; });
    t.AddIntDefault(QStringLiteral("Alpha"), [] { return 1; }, [](int) {}, [] { return 0; });
    EXPECT_EQ(t.KeysWithoutRow(), QStringList());
    EXPECT_EQ(t.Keys(), (QStringList{"Alpha", "Beta", "Gamma", "Extra"}));
    testsupport::RecordingInfoSink info;
    t.ApplyLine(Line("Beta", "21"), info);
    EXPECT_EQ(beta, 21);
    EXPECT_EQ(KeyLines(t.Render(QString())),
              (QStringList{Line("Alpha", "1"), Line("Beta", "21"), Line("Gamma", "30"), Line("Extra", "99")}));
    // A key added twice is refused at once, and so is a key twice in the order.
    EXPECT_THROW(t.AddIntDefault(QStringLiteral("Beta"), [] { return 0; }, [](int) {}, [] { return 0; }), KvError);
    EXPECT_THROW(t.UseKeyOrder({QStringLiteral("Alpha"), QStringLiteral("Alpha")}), KvError);
}

TEST(SettingsKeyRows, AFailingEffectIsOneErrorLine)
{
    InitFile t;
    int later = 0;
    t.AddFlag(QStringLiteral("Starts"), [] { return false; }, [](bool) { throw KvError("port taken"); });
    t.AddIntDefault(QStringLiteral("Later"), [&] { return later; }, [&](int v) { later = v; }, [] { return 0; });
    QTemporaryDir tmp;
    QFile f(tmp.path() + QStringLiteral("/initfile.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FileOf(QStringLiteral("x"), {Line("Starts", "1"), Line("Later", "5")}));
    f.close();
    testsupport::RecordingInfoSink info;
    EXPECT_TRUE(t.Load(f.fileName(), info));
    EXPECT_EQ(info.lines, QStringList{QStringLiteral("##error init file:Starts=1 (port taken)")});
    EXPECT_EQ(later, 5);
}

TEST_F(SettingsKeys, AFileCutShortIsReportedAndKept)
{
    // The writer's file without its last lines.
    MainWindow base(256, QStringLiteral("small"));
    QByteArray file = Written(base);
    file.replace("FullScreen                    = 0", "FullScreen                    = 1");
    file.chop(QByteArray("#end of ini-file\r\n").size() + 40);
    WriteInit(file);
    auto f = Start();
    EXPECT_TRUE(StartedUp(*f));                   // the start goes on, on the defaults
    EXPECT_FALSE(f->SettingsRead());
    EXPECT_FALSE(f->Core().intake.Listing().FullScreen);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("## init file not read: ")));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("#end of ini-file")));
    EXPECT_TRUE(InfoText(*f).contains(boxes[0]));
    f->close();
    EXPECT_EQ(InitText(), file);                  // not written over
}

TEST_F(SettingsKeys, AnUnreadableFileIsReportedAndKept)
{
    ASSERT_TRUE(QDir(dir).mkdir(QStringLiteral("initfile.txt")));
    auto f = Start();
    EXPECT_TRUE(StartedUp(*f));
    EXPECT_FALSE(f->SettingsRead());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("## init file not read: ")));
    f->close();
    // No attempt to write over it (which would have said so in a box).
    EXPECT_EQ(boxes.size(), 1);
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("initfile.txt")).isDir());
}

TEST_F(SettingsKeys, AFailedStartWritesNeitherSettingsNorView)
{
    MainWindow base(256, QStringLiteral("small"));
    const QByteArray file = Written(base);
    WriteInit(file);
    QFile blocker(dir + QStringLiteral("save"));   // a file where a folder must go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto f = std::make_unique<MainWindow>(256, QStringLiteral("small"));
    int viewSaved = 0, statistics = 0;
    f->Steps().OnClose(CloseStep::SaveView, [&] { ++viewSaved; });
    f->Steps().OnClose(CloseStep::SaveStatistics, [&] { ++statistics; });
    f->Arguments = QStringList{QStringLiteral("korvantis")};
    f->RunStartup();
    EXPECT_LT(f->LastStartStep(), int(StartStep::Settings));
    f->close();
    EXPECT_EQ(InitText(), file);
    EXPECT_EQ(viewSaved, 0);
    EXPECT_EQ(statistics, 1);
    // A whole start saves both.
    QFile::remove(dir + QStringLiteral("save"));
    auto g = std::make_unique<MainWindow>(256, QStringLiteral("small"));
    g->Steps().OnClose(CloseStep::SaveView, [&] { ++viewSaved; });
    g->Arguments = QStringList{QStringLiteral("korvantis")};
    g->RunStartup();
    ASSERT_TRUE(StartedUp(*g));
    g->close();
    EXPECT_EQ(viewSaved, 1);
}

TEST_F(SettingsKeys, EveryCloseStepRunsUnderItsOwnGuard)
{
    auto f = std::make_unique<MainWindow>(256, QStringLiteral("small"));
    std::vector<int> ran;
    f->Steps().OnClose(CloseStep::KillCommunication, [] { throw KvError("port gone"); });
    f->Steps().OnClose(CloseStep::KillCommunication, [&] { ran.push_back(0); });
    f->Steps().OnClose(CloseStep::CloseWatchLog, [] { throw std::runtime_error("disk gone"); });
    f->Steps().OnClose(CloseStep::SaveStatistics, [&] { ran.push_back(6); });
    f->Arguments = QStringList{QStringLiteral("korvantis"), QStringLiteral("/E")};
    f->RunStartup();
    ASSERT_TRUE(StartedUp(*f));
    f->close();
    EXPECT_EQ(ran, (std::vector<int>{0, 6}));
    EXPECT_TRUE(InfoText(*f).contains(QStringLiteral("## KillCommunication: port gone")));
    EXPECT_TRUE(InfoText(*f).contains(QStringLiteral("## CloseWatchLog: disk gone")));
    EXPECT_TRUE(InitText().endsWith("#end of ini-file\r\n"));
}

TEST_F(SettingsKeys, AWindowNeverShownKeepsItsRememberedPlace)
{
    WriteInit(FileOf(QStringLiteral("x"), {Line("HeartBeatFormLeft", "123"), Line("HeartBeatFormTop", "45"),
                                           Line("HeartBeatFormWidth", "600"), Line("HeartBeatFormHeight", "400")}));
    auto f = Start();
    ASSERT_TRUE(StartedUp(*f));
    const QStringList lines = KeyLines(Written(*f));
    for (const QString& l : {Line("HeartBeatFormLeft", "123"), Line("HeartBeatFormTop", "45"),
                             Line("HeartBeatFormWidth", "600"), Line("HeartBeatFormHeight", "400")})
        EXPECT_TRUE(lines.contains(l)) << l.toStdString();
    // Shown and moved, the window says where it is.
    QWidget* w = StatusOf(*f).StatusWindow();
    w->show();
    w->setGeometry(200, 210, 640, 480);
    const QStringList after = KeyLines(Written(*f));
    ASSERT_NE(w->height(), 400);
    EXPECT_TRUE(after.contains(WriteInitInt(QStringLiteral("HeartBeatFormWidth"), w->width())));
    EXPECT_TRUE(after.contains(WriteInitInt(QStringLiteral("HeartBeatFormHeight"), w->height())));
    w->hide();
}

TEST_F(SettingsKeys, TheAircraftManagerOpensWhereItWasLeft)
{
    WriteInit(FileOf(QStringLiteral("x"), {Line("AAmanagerLeft", "130"), Line("AAmanagerTop", "70"),
                                           Line("AAmanagerWidth", "600"), Line("AAmanagerHeight", "400")}));
    auto f = Start();
    ASSERT_TRUE(StartedUp(*f));
    // Not shown yet: the place is written back as it was read.
    for (const QString& l : {Line("AAmanagerLeft", "130"), Line("AAmanagerTop", "70"), Line("AAmanagerWidth", "600"),
                             Line("AAmanagerHeight", "400")})
        EXPECT_TRUE(KeyLines(Written(*f)).contains(l)) << l.toStdString();
    // "manage unknown aircraft" shows it at the place read, in its own size.
    AircraftManagerFeature* manager = f->Find<AircraftManagerFeature>();
    ASSERT_NE(manager, nullptr);
    QWidget* w = manager->Window();
    const QSize own = w->size();
    manager->MenuItem()->trigger();
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->pos(), QPoint(130, 70));
    EXPECT_EQ(w->size(), own);
    // Moved and closed by the item, it is written where it was left.
    w->move(210, 90);
    manager->MenuItem()->trigger();
    ASSERT_FALSE(w->isVisible());
    const QStringList lines = KeyLines(Written(*f));
    EXPECT_TRUE(lines.contains(Line("AAmanagerLeft", "210"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(Line("AAmanagerTop", "90")));
    EXPECT_TRUE(lines.contains(WriteInitInt(QStringLiteral("AAmanagerWidth"), own.width())));
    manager->MenuItem()->trigger();
    EXPECT_EQ(w->pos(), QPoint(210, 90));
    manager->MenuItem()->trigger();
}

TEST_F(SettingsKeys, AMaximisedWindowSavesItsNormalBounds)
{
    auto f = Start();
    f->setGeometry(50, 60, 1300, 820);
    f->show();
    f->showMaximized();
    testsupport::WaitFor([&] { return f->isMaximized(); }, 2000);
    const QStringList lines = KeyLines(Written(*f));
    EXPECT_TRUE(lines.contains(Line("WinMaximized", f->isMaximized() ? "1" : "0")));
    EXPECT_TRUE(lines.contains(Line("FormWidth", "1300"))) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(Line("FormHeight", "820")));
    f->close();
}

TEST_F(SettingsKeys, ASignalClosesTheWindowThroughTheCloseSequence)
{
    auto f = Start();
    ASSERT_TRUE(StartedUp(*f));
    f->show();
    {
        CloseOnSignals onSignals([&] { f->close(); });
        ::raise(SIGTERM);
        EXPECT_TRUE(testsupport::WaitFor([&] { return !f->isVisible(); }, 5000));
        EXPECT_EQ(onSignals.LastSignal(), SIGTERM);
    }
    EXPECT_TRUE(InitText().endsWith("#end of ini-file\r\n"));
}

TEST(ProgramSignals, SigtermSigintAndSighupWriteTheSettings)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        QTemporaryDir home;
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANTIS_HOME"), home.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The leak checker of a sanitizer build with the test program's own
        // options: without them a library's thread still there at the end
        // now and then trips it, and it ends the program with code 1.
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("use_tls=0:suppressions=" KV_FIXTURES "/../lsan.supp"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KV_PROGRAM), {});
        ASSERT_TRUE(p.waitForStarted(10000));
        // Once start-up has made the last folder, the signals are handled
        // (from before the window was made); the closing waits for the loop.
        const QString init = home.path() + QStringLiteral("/initfile.txt");
        ASSERT_TRUE(testsupport::WaitFor([&] { return QFileInfo::exists(home.path() + QStringLiteral("/srtm/lupe")); },
                                         30000))
            << sig;
        ::kill(static_cast<pid_t>(p.processId()), sig);
        ASSERT_TRUE(p.waitForFinished(30000)) << sig;
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << sig;
        EXPECT_EQ(p.exitCode(), 0) << sig << ": " << p.readAllStandardError().right(2000).toStdString();
        QFile f(init);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << sig;
        const QByteArray text = f.readAll();
        EXPECT_TRUE(text.startsWith("#Korvantis-InitFile    ")) << sig;
        EXPECT_TRUE(text.endsWith("#end of ini-file\r\n")) << sig;
    }
}
