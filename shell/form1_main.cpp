/*
 * Builds and runs the main window. The constructor wires the intake, decoder, aircraft table and
 * main loop to each other, lays out the map, the side panel, the two lists and the status bar, and
 * then creates the decoder and network links and the settings table. The core collects lines in
 * string lists, and they reach the two read-only lists only when FlushLists runs. Clicks on the
 * lists switch their listing mode through an event filter. Status tips go to the status bar once
 * the hint handler is on, and closing runs the close sequence only once before the closed signal.
 */
#include "shell/form1.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "display/projection.h"
#include "intake/port_map.h"
#include "links/ui/comsetup_form.h"
#include "links/decoder_link.h"
#include "links/ui/decoder_menus_window.h"
#include "links/ui/i2c_form.h"
#include "links/network_links.h"
#include "platform/guard.h"
#include "platform/qt_serial_port.h"
#include "shell/form1_forwarders.h"
#include "shell/form1_parts.h"

QString MainCaption()
{
    return QStringLiteral("Korvantis");
}

// The initialiser list depends on members being built in declaration order: decoder_ takes intake_
// and the table, and loop_ takes fields of intake_ and decoder_ plus the duties object, so all of
// these must already exist when loop_ is made.
TForm1::TForm1(int capacity, const QString& variant, QWidget* parent)
    : QMainWindow(parent),
      variant_(variant),
      planes_(std::make_unique<AircraftTable>(capacity)),
      decoder_(intake_, *planes_),
      events_(std::make_unique<Form1Events>(*this)),
      duties_(std::make_unique<Form1LoopDuties>(*this)),
      loop_(MainLoopStats{intake_.FrameCount, intake_.LocalFrameCount, intake_.BadFrameCount, intake_.TimeTagSeen,
                          decoder_.HeartBeatSeen, decoder_.HighlightCount, decoder_.PaintTicks, intake_.AgcAutoOn,
                          intake_.Memo1ListAllFrames, intake_.DecoderActive},
            *duties_)
{
    setWindowTitle(MainCaption());
    ComPort1 = std::make_unique<QtSerialPort>();

    // The core objects write through each other and into the lists' collectors.
    intake_.Logs = &logs_;
    // The intake reaches the decoder only through this callback, which runs one decode pass.
    intake_.DrainRing = [this] { decoder_.Decode(); };
    decoder_.Logs = &logs_;
    decoder_.Events = events_.get();
    decoder_.Receiver = &receiver_;
    // The centre's sine and cosine are refreshed on every call, before movepunkt projects the
    // point with view_, so the projection always uses the current centre.
    decoder_.ProjectPoint = [this](TGeoPoint& p) {
        RefreshCenterSinCos(view_);
        movepunkt(p, view_);
    };
    planes_->Events = events_.get();
    // The log set and the main loop both write into the intake's Memo1Lines, so all three share
    // one collector, which FlushLists empties.
    logs_.Memo1 = &intake_.Memo1Lines;
    loop_.Memo1 = &intake_.Memo1Lines;
    SetMemo2visible(false);

    // The order matters. The links add menu items and tool buttons to the window built first,
    // RadioGroup1Index reads the decoder link, and the settings table captures the network links'
    // pointer, so BuildInitTable must come after CreateNetworkLinks.
    BuildWindow();
    CreateDecoderLink();
    CreateNetworkLinks();
    BuildInitTable();
    intake_.ClearRing();
    intake_.ClearBuffers();
    planes_->Clear();
}

TForm1::~TForm1()
{
    // The decoder's windows hold the link; they go before it.
    if (Menus) {
        delete Menus->ComSetup;
        delete Menus->Form7;
        delete Menus;
        Menus = nullptr;
    }
    // The network links are reset here, before the remaining members are destroyed in reverse
    // declaration order.
    links_.reset();
}

void TForm1::BuildWindow()
{
    auto* central = new QWidget(this);
    auto* layout = new QHBoxLayout(central);
    layout->setContentsMargins(2, 2, 2, 2);
    auto* split = new QSplitter(Qt::Horizontal, central);
    layout->addWidget(split);

    // The map image on the left, the side panel on the right.
    Image1 = new QWidget(split);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(400, 300);
    Image1->setAutoFillBackground(true);

    Panel1 = new QWidget(split);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* side = new QVBoxLayout(Panel1);
    side->setContentsMargins(0, 0, 0, 0);
    Label8 = new QLabel(QStringLiteral("Status:"), Panel1);
    Label5 = new QLabel(QStringLiteral("Framerate:"), Panel1);
    Label1 = new QLabel(QStringLiteral("Data-Quality:"), Panel1);
    TimeLabel = new QLabel(QStringLiteral("Time:"), Panel1);
    Label6 = new QLabel(QStringLiteral("U-ref ="), Panel1);
    Label3 = new QLabel(QStringLiteral("U-signal ="), Panel1);
    for (QLabel* l : {Label8, Label5, Label1, TimeLabel, Label6, Label3})
        side->addWidget(l);
    TimeGauge = new QProgressBar(Panel1);
    // The same range is used by the clamp in FlushLists.
    TimeGauge->setRange(-200, 200);
    TimeGauge->setValue(0);
    TimeGauge->setTextVisible(false);
    TimeGauge->setVisible(false);
    side->addWidget(TimeGauge);
    TimeKorrLabel = new QLabel(Panel1);
    TimeKorrLabel->setVisible(false);
    side->addWidget(TimeKorrLabel);

    StringGrid1 = new QTableWidget(0, 8, Panel1);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->verticalHeader()->setVisible(false);
    side->addWidget(StringGrid1, 3);

    Memo2 = new QPlainTextEdit(Panel1);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setUndoRedoEnabled(false);
    Memo2->setVisible(false);
    Memo2->setToolTip(QStringLiteral("decoded data"));
    // Mouse clicks on a QPlainTextEdit arrive at its viewport, so the filter watches the viewport
    // and not the edit itself.
    Memo2->viewport()->installEventFilter(this);
    side->addWidget(Memo2, 2);

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setUndoRedoEnabled(false);
    Memo1->setToolTip(QStringLiteral("RAW-data and Info"));
    Memo1->viewport()->installEventFilter(this);
    side->addWidget(Memo1, 2);

    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    setCentralWidget(central);

    // The six panels are ordinary widgets of the status bar, so a message
    // (a hint) covers them the way a single simple panel would.
    StatusBar1 = new QStatusBar(this);
    static const char* const panels[6] = {"Center:", "Range:", "Koord:", "Framerate:", "Time:", "Watchlist:"};
    for (int i = 0; i < 6; ++i) {
        StatusPanels[i] = new QLabel(QString::fromLatin1(panels[i]), StatusBar1);
        StatusBar1->addWidget(StatusPanels[i], 1);
    }
    setStatusBar(StatusBar1);

    ConnectatStart1 = new QAction(QStringLiteral("connect at Start"), this);
    ConnectatStart1->setObjectName(QStringLiteral("ConnectatStart1"));
    ConnectatStart1->setCheckable(true);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // 16 ms gives about 62 ticks a second (1000 / 16 = 62.5).
    Timer1->setInterval(16);
    Timer1->setTimerType(Qt::PreciseTimer);
    // The timer is only made here; it starts and stops through the network links' SetTimer1
    // callback.
    QObject::connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    resize(1272, 754);

    ToolButton27 = AddToolButton(MainToolBar(*this), "ToolButton27", "decoded data", "show decoded data", true);
    connect(ToolButton27, &QToolButton::clicked, this, [this] {
        // An error from the toggle goes to the error log instead of the event loop.
        Guarded([this] { ToolButton27Click(); }, [this](const QString& w) { Elog(w); });
    });
}

// ---- lists ----

void TForm1::AddMemo1(const QString& line)
{
    // The flush follows at once, so the line shows without waiting for the next timer tick.
    intake_.Memo1Lines << line;
    FlushLists();
}

// Collected lines are joined into one append per list and the collector is then emptied; for
// example, three lines give one append with two newlines. The gauge value is clamped, so a
// position of 350 shows as 200.
void TForm1::FlushLists()
{
    if (!intake_.Memo1Lines.isEmpty()) {
        Memo1->appendPlainText(intake_.Memo1Lines.join(QLatin1Char('\n')));
        intake_.Memo1Lines.clear();
    }
    if (!logs_.Memo2Lines.isEmpty()) {
        Memo2->appendPlainText(logs_.Memo2Lines.join(QLatin1Char('\n')));
        logs_.Memo2Lines.clear();
    }
    if (TimeGauge->isVisible())
        TimeGauge->setValue(std::clamp(intake_.TimeGaugePosition, -200, 200));
    if (TimeKorrLabel->isVisible())
        TimeKorrLabel->setText(intake_.TimeKorrLabel);
}

void TForm1::Memo1Click()
{
    // Toggling can add lines to the collector, which is why the flush follows straight away.
    ToggleRawListing(intake_.Memo1ListAllFrames, intake_.Memo1Lines);
    FlushLists();
}

void TForm1::Memo2Click()
{
    ToggleDecodedListing(decoder_.DecodedListing, logs_.Memo2Lines);
    FlushLists();
}

bool TForm1::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease) {
        if (Memo1 && watched == Memo1->viewport())
            Guarded([&] { Memo1Click(); }, nullptr);
        else if (Memo2 && watched == Memo2->viewport())
            Guarded([&] { Memo2Click(); }, nullptr);
    }
    // The release is still passed on, so the list's own mouse handling goes on as usual.
    return QMainWindow::eventFilter(watched, e);
}

void TForm1::DisplayHint(const QString& hint)
{
    // An empty hint clears the message, so the six panels show again.
    if (!hint.isEmpty())
        StatusBar1->showMessage(hint);
    else
        StatusBar1->clearMessage();
}

bool TForm1::event(QEvent* e)
{
    // Until start-up turns the hint handler on, status tips take QMainWindow's default path.
    if (hintHandler_ && e->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QMainWindow::event(e);
}

// ---- layout ----

void TForm1::FormResize()
{
    // The full layout comes with the window layout; for now the two flags
    // decide what is shown.
    Memo2->setVisible(logs_.Memo2visible);
    // Full-screen mode hides the whole side panel and leaves only the map.
    Panel1->setVisible(!intake_.FullScreen);
    if (ToolButton27) {
        const QString hint = logs_.Memo2visible ? QStringLiteral("hide decoded data") : QStringLiteral("show decoded data");
        ToolButton27->setProperty("imageIndex", logs_.Memo2visible ? 52 : 53);
        ToolButton27->setToolTip(hint);
        ToolButton27->setStatusTip(hint);
        ToolButton27->setChecked(logs_.Memo2visible);
    }
}

void TForm1::ToolButton27Click()
{
    // Only the flag flips here; FormResize then applies it to the list and the button.
    SetMemo2visible(!Memo2visible());
    FormResize();
}

void TForm1::resizeEvent(QResizeEvent* e)
{
    QMainWindow::resizeEvent(e);
    FormResize();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    // A close can arrive more than once; FormClose and the closed signal run only on the first,
    // but every close event is accepted.
    if (!closed_) {
        closed_ = true;
        FormClose();
        emit closed();
    }
    e->accept();
}
