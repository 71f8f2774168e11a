// Start-up and close of the main window, its command line and its settings.
#include <QDebug>
#include <QGuiApplication>
#include <QLocale>
#include <QProgressBar>
#include <QScreen>
#include <algorithm>
#include <functional>

#include "intake/port_map.h"
#include "links/network_links.h"
#include "platform/guard.h"
#include "platform/ui/message_box.h"
#include "platform/programdir.h"
#include "shell/folders.h"
#include "shell/form1.h"

namespace {

QString InitFileName()
{
    return ProgramDir() + QStringLiteral("initfile.txt");
}

} // namespace

void TForm1::kommandozeile()
{
    const QStringList args = Arguments.isEmpty() ? QCoreApplication::arguments() : Arguments;
    Switches = ParseCommandLine(args);
    if (Switches.ConnectAtStart) {
        ConnectAtStart = true;
        ConnectatStart1->setChecked(true);
    }
    if (Switches.StartRawClient)
        StartRawClient = true;
    if (Switches.LogError)
        logs_.LogError = true;
    if (Switches.LogMain)
        logs_.LogMain = true;
    if (Switches.NoTileWait)
        NoTileWait = true;
    if (Switches.LogUsb)
        logs_.LogUsb = true;
    if (Switches.ShowTimeGauge) {
        TimeGauge->setVisible(true);
        TimeKorrLabel->setVisible(true);
        intake_.TimeGaugeVisible = true;
    }
    // "/S" and "/R" act after the settings file has been read.
}

void TForm1::FormCreate()
{
    // The decoder status window collects status samples from the start,
    // shown or not.
    if (!HeartBeatForm)
        CreateStatusWindows();
    // Each step runs to its end before the next; an error shows its text and
    // ends the sequence there, and the program runs with what was set up.
    const std::pair<int, std::function<void()>> steps[] = {
        {1, [this] {
             PortMap = std::make_unique<TPortMap>();
             decoder_.PortMap = PortMap.get();
         }},
        {2, [this] { hintHandler_ = true; }},
        {3, [] { ProgramDir(); }},
        {4, [this] { kommandozeile(); }},
        {5, [this] {
             ConnectatStart1->setChecked(ConnectAtStart);
             // Numbers are written and read with "." whatever the locale.
             QLocale::setDefault(QLocale::c());
         }},
        {6, [] { CreateProgramFolders(ProgramDir()); }},
        {7, [this] {
             logs_.Caption = windowTitle();
             StartLog();
             StartErrorLog();
             StartUsbLog();
         }},
        {8, [this] { HideDecoderMenus(); }},
        {9, [this] {
             setWindowTitle(windowTitle() + QStringLiteral("  (") + variant_ + QLatin1Char(')'));
             if (const QScreen* s = QGuiApplication::primaryScreen()) {
                 const QRect r = s->geometry();
                 const QRect f = frameGeometry();
                 move((r.width() - f.width()) / 2, (r.height() - f.height()) / 2);
             }
         }},
        {13, [this] {
             intake_.ClearRing();
             intake_.TagZeroTime = 0;
             intake_.TagZeroCorrections = 0;
             loop_.FramerateIndex = 0;
             decoder_.LocalRawOnly = true;
             decoder_.HighlightCount = 0;
         }},
        {14, [this] {
             const ViewState initial;
             view_.CenterLat = initial.CenterLat;
             view_.CenterLon = initial.CenterLon;
             receiver_.SetPoint(initial.CenterLat, initial.CenterLon);
         }},
        {15, [this] {
             planes_->Clear();
             loop_.RateStart = Now();
             std::fill(std::begin(decoder_.IffCount), std::end(decoder_.IffCount), 0);
         }},
        {16, [this] {
             intake_.ClearBuffers();
             ResetDecoderPort();
         }},
        {19, [this] {
             HtmlPath = ProgramDir() + QStringLiteral("html/");
             LoadInit();
         }},
        {20, [this] {
             if (Switches.StartServer && !ServerRunning())
                 ServerStartStop();
             if (Switches.StartRawServer && !decoder_.ServerSocketRAWActive)
                 RAWServerStartStop();
         }},
        {22, [this] { HideFirmwareItems(); }},
        {24, [this] {
             if (WinMaximized)
                 setWindowState(windowState() | Qt::WindowMaximized);
         }},
        {25, [this] {
             if (ConnectatStart1->isChecked())
                 ConnectAtStart = true;
             ConnectDecoderAtStart();
         }},
        {26, [this] {
             if (StartRawClient)
                 RawClientStartStop();
         }},
    };
    for (const auto& [number, run] : steps) {
        QString failure;
        if (!Guarded(run, [&](const QString& what) { failure = what; })) {
            FlushLists();
            ShowMessageBox(MsgKind::Error, QString(), failure);
            return;
        }
        StartupStep = number;
    }
    FlushLists();
}

void TForm1::FormClose()
{
    // Every step is tried, whatever the one before did.
    const auto step = [this](const char* name, const std::function<void()>& run) {
        Guarded(run, [&](const QString& what) {
            AddMemo1(QStringLiteral("## ") + QLatin1String(name) + QStringLiteral(": ") + what);
            qWarning().noquote() << name << what;
        });
    };
    step("KillCommunication", [this] { KillCommunication(); });
    step("StopLog", [this] {
        StopLog();
        StopErrorLog();
        StopUsbLog();
    });
    // A start-up that ended before the settings were read would write the
    // defaults over them: the file is then left as it is.
    step("SaveInit", [this] {
        if (SettingsRead)
            SaveInit();
    });
    // The sockets close after the settings are written, so a server that
    // ran at the end starts again at the next start.
    step("CloseLinks", [this] {
        Net().CloseAll();
        Timer1->stop();
    });
    FlushLists();
}

// ---- settings file ----

void TForm1::LoadInit()
{
    SettingsRead = false;
    init_.Load(InitFileName(), intake_.Memo1Lines);
    SettingsRead = true;
    DecoderSettingsLoaded();
}

void TForm1::SaveInit()
{
    QString error;
    if (init_.Save(InitFileName(), DateToStr(WallNow()), &error))
        return;
    const QString text = QStringLiteral("## init file not written: ") + InitFileName() + QStringLiteral(" (") + error +
                         QLatin1Char(')');
    AddMemo1(text);
    ShowMessageBox(MsgKind::Warning, QString(), text);
}

void TForm1::BuildInitTable()
{
    InitFile& t = init_;
    // Window geometry.  A value that is no number keeps the window's own.
    t.AddIntDefault(QStringLiteral("FormLeft"), [this] { return x(); }, [this](int v) { move(v, y()); },
                    [this] { return x(); });
    t.AddIntDefault(QStringLiteral("FormTop"), [this] { return y(); }, [this](int v) { move(x(), v); },
                    [this] { return y(); });
    t.AddIntDefault(QStringLiteral("FormWidth"), [this] { return width(); }, [this](int v) { resize(v, height()); },
                    [this] { return width(); });
    t.AddIntDefault(QStringLiteral("FormHeight"), [this] { return height(); },
                    [this](int v) { resize(width(), v); }, [this] { return height(); });
    t.AddFlag(QStringLiteral("FullScreen"), [this] { return intake_.FullScreen; },
              [this](bool v) {
                  intake_.FullScreen = v;
                  FormResize();
              });
    t.AddFlag(QStringLiteral("WinMaximized"), [this] { return isMaximized(); }, [this](bool v) { WinMaximized = v; });

    // (the big table's place and the filter, watch-list and manager windows'
    // places come here)

    AddHeartBeatFormKeys(t);

    // (the view and colour menus, the display options and the option menus'
    // radio groups come here)

    AddMlatKeys(t);
    t.AddFlag(QStringLiteral("Memo1ListAllFrames"), [this] { return intake_.Memo1ListAllFrames; },
              [this](bool v) { intake_.Memo1ListAllFrames = v; }, InitFile::IfSet);
    t.AddFlag(QStringLiteral("Memo2visible"), [this] { return Memo2visible(); },
              [this](bool v) { SetMemo2visible(v); }, InitFile::IfSet);
    AddHeartBeatActiveKey(t);

    // (the remaining option menus come here)

    AddDecoderKindKeys(t);

    // (the map regions and the log set-up come here)

    AddAutoConnectKey(t);

    // (the start-up view comes here)

    AddDecoderPortKeys(t);

    // (the GPS port comes here)

    AddNetworkKeys(t);
    AddI2cKeys(t);

    // (the watch list comes here)

    t.AddText(QStringLiteral("HtmlPath"), [this] { return HtmlPath; }, [this](const QString& v) { HtmlPath = v; });
}
