/*
 * Framerate window drawing a sample history it does not own: the caller passes the history array,
 * a sample count and an open flag by reference, and the window reads and writes them in place.
 * Drawing happens only while the open flag is set; it is set on creation and cleared by Close or
 * by the frame's close box. Activation, the erase button and mouse moves over the image ask the
 * plot to redraw or to show one sample's values, and ShowPlot then copies its image and four texts
 * into the widgets.
 */
#include "links/ui/framerate_form.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "platform/guard.h"

// history, index and open refer to caller storage that must outlive the window; wherever index
// bounds a read of history it is clamped with std::min to kFramerateHistorySize.
TForm3::TForm3(TFramerateSample* history, int& index, bool& open, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), history_(history), index_(index), open_(open)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Framerate"));
    ImageR = new QLabel(this);
    ImageR->setFixedSize(kFramerateImageWidth, kFramerateImageHeight);
    ImageR->setMouseTracking(true);
    // Mouse tracking plus this filter deliver moves over the image with no button held, so
    // eventFilter can follow the cursor.
    ImageR->installEventFilter(this);
    Label1 = new QLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    for (QLabel* l : {Label1, Label2, Label3, Label4})
        l->setMinimumWidth(90);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button2 = new QPushButton(QStringLiteral("erase stats."), this);

    auto* row = new QHBoxLayout;
    for (QLabel* l : {Label1, Label2, Label3, Label4})
        row->addWidget(l);
    row->addStretch(1);
    row->addWidget(Button2);
    row->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ImageR);
    layout->addLayout(row);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }, nullptr); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }, nullptr); });
    adjustSize();
    FormCreate();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {ImageR, "ImageR"},
              {Label1, "Label1"},
              {Label2, "Label2"},
              {Label3, "Label3"},
              {Label4, "Label4"},
              {Button1, "Button1"},
              {Button2, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

void TForm3::FormCreate()
{
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Centres on the primary screen's free area, e.g. 1920 pixels wide and a 600-pixel window
    // gives x = 660; with no primary screen the window stays where it is.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect r = s->availableGeometry();
        move(r.x() + (r.width() - width()) / 2, r.y() + (r.height() - height()) / 2);
    }
    // Set before the first draw because makegrafik does nothing while the flag is clear.
    open_ = true;
    // Clearing and showing first blanks the widgets, so they stay empty if Draw produces nothing.
    plot_.Clear();
    ShowPlot();
    makegrafik();
}

void TForm3::makegrafik()
{
    if (!open_)
        return;
    // Draw reports whether it made a new image; the widgets are refreshed only then.
    if (plot_.Draw(history_, index_))
        ShowPlot();
}

void TForm3::showparameters(int index)
{
    // Ignores positions outside the stored samples, e.g. index 5 when only 3 samples exist.
    if (index < 0 || index >= std::min(index_, kFramerateHistorySize))
        return;
    plot_.showparameters(history_, index);
    ShowPlot();
}

void TForm3::Button1Click()
{
    open_ = false;
    hide();
}

void TForm3::Button2Click()
{
    // Erasing sets the caller's shared count to 0; the history array itself is left as it is.
    index_ = 0;
    makegrafik();
}

void TForm3::ImageRMouseMove(int x, int /*y*/)
{
    if (plot_.MouseMove(x, history_, std::min(index_, kFramerateHistorySize)))
        ShowPlot();
}

void TForm3::ShowPlot()
{
    ImageR->setPixmap(QPixmap::fromImage(plot_.Image));
    Label1->setText(plot_.Label1);
    Label2->setText(plot_.Label2);
    Label3->setText(plot_.Label3);
    Label4->setText(plot_.Label4);
}

bool TForm3::event(QEvent* e)
{
    // Redraws on each activation, picking up samples added while the window was in the background.
    if (e->type() == QEvent::WindowActivate)
        Guarded([this] { makegrafik(); }, nullptr);
    return QWidget::event(e);
}

bool TForm3::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ImageR && e->type() == QEvent::MouseMove) {
        // The position is relative to ImageR, the widget being watched.
        const QPoint p = static_cast<QMouseEvent*>(e)->position().toPoint();
        Guarded([&] { ImageRMouseMove(p.x(), p.y()); }, nullptr);
    }
    // The move still goes on to the label itself.
    return QWidget::eventFilter(watched, e);
}

void TForm3::closeEvent(QCloseEvent* e)
{
    // Closed by its frame it is hidden like "Close": a window nobody sees
    // takes no more updates.
    open_ = false;
    e->accept();
}
