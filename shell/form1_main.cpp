#include "shell/form1.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "platform/guard.h"
#include "platform/qt_serial_port.h"

QString MainCaption(const QString& variant)
{
    return QStringLiteral("Korvantis  (") + variant + QLatin1Char(')');
}

TForm1::TForm1(int capacity, const QString& variant, QWidget* parent)
    : QMainWindow(parent), planes_(std::make_unique<AircraftTable>(capacity))
{
    setWindowTitle(MainCaption(variant));
    ComPort1 = std::make_unique<QtSerialPort>();
    BuildWindow();
    intake_.ClearRing();
    intake_.ClearBuffers();
    planes_->Clear();
}

TForm1::~TForm1() = default;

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
    Memo2->setVisible(false);
    side->addWidget(Memo2, 2);

    Memo1 = new QPlainTextEdit(Panel1);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    side->addWidget(Memo1, 2);

    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    setCentralWidget(central);

    StatusBar1 = new QStatusBar(this);
    static const char* const panels[6] = {"Center:", "Range:", "Koord:", "Framerate:", "Time:", "Watchlist:"};
    for (int i = 0; i < 6; ++i) {
        StatusPanels[i] = new QLabel(QString::fromLatin1(panels[i]), StatusBar1);
        StatusBar1->addWidget(StatusPanels[i], 1);
    }
    setStatusBar(StatusBar1);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(16);
    Timer1->setTimerType(Qt::PreciseTimer);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    resize(1200, 800);
}

void TForm1::AddMemo1(const QString& line)
{
    Memo1->appendPlainText(line);
}

void TForm1::FlushLists()
{
    if (!intake_.Memo1Lines.isEmpty()) {
        Memo1->appendPlainText(intake_.Memo1Lines.join(QLatin1Char('\n')));
        intake_.Memo1Lines.clear();
    }
    if (TimeGauge->isVisible())
        TimeGauge->setValue(std::clamp(intake_.TimeGaugePosition, -200, 200));
    if (TimeKorrLabel->isVisible())
        TimeKorrLabel->setText(intake_.TimeKorrLabel);
}

void TForm1::Workoff()
{
    intake_.Workoff(*ComPort1);
}

void TForm1::WorkoffNet()
{
    intake_.WorkoffNet();
}

void TForm1::Timer1Timer()
{
    Guarded([&] {
        if (ComPort1->IsOpen())
            Workoff();
    }, [&](const QString& what) { intake_.Memo1Lines << QStringLiteral("### Workoff: ") + what; });
    FlushLists();
}

void TForm1::closeEvent(QCloseEvent* e)
{
    Timer1->stop();
    if (ComPort1->IsOpen())
        ComPort1->Close();
    emit closed();
    e->accept();
}
