/*
 * Lays out the heartbeat window: five image labels on the left, each with a column on the right
 * holding its scale, caption and current value, plus the buttons "Erase Data" and "Close". A
 * HeartBeatPlot holds the samples and renders the images and texts. AddHeartBeat only stores a
 * sample, DrawHeartData renders, and ShowPlot copies the plot's five images and eight texts into
 * the widgets. Close defers to the CloseClick callback when one is set, and show and hide events
 * report to VisibilityChanged so the owner can follow the window's state.
 */
#include "links/ui/heartbeat_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "platform/guard.h"

namespace {

QLabel* ImageLabel(QWidget* parent, int height)
{
    auto* l = new QLabel(parent);
    // All plots share one width; only the height differs, and the signal plot uses
    // kHeartBeatUHeight.
    l->setFixedSize(kHeartBeatPlotWidth, height);
    l->setFrameShape(QFrame::NoFrame);
    return l;
}

} // namespace

THeartBeatForm::THeartBeatForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HeartBeatForm"));
    setWindowTitle(QStringLiteral("HeartBeat - decoder status of the last 5 minutes"));

    UImage = ImageLabel(this, kHeartBeatUHeight);
    HImage = ImageLabel(this, kHeartBeatPlotHeight);
    DImage = ImageLabel(this, kHeartBeatPlotHeight);
    FImage2 = ImageLabel(this, kHeartBeatPlotHeight);
    FImage = ImageLabel(this, kHeartBeatPlotHeight);
    HScaleLabel = new QLabel(this);
    DScaleLabel = new QLabel(this);
    FScaleLabel = new QLabel(this);
    Label8 = new QLabel(this);
    Label9 = new QLabel(this);
    Label10 = new QLabel(this);
    Label11 = new QLabel(this);
    Label12 = new QLabel(this);
    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button2 = new QPushButton(QStringLiteral("Erase Data"), this);

    // Each plot with its scale at the top right, its caption and current
    // value below that.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // Builds a column of top widgets, then a stretch, then bottom widgets, so the bottom widgets
    // are pushed to the foot of the column.
    auto side = [this](std::initializer_list<QWidget*> top, std::initializer_list<QWidget*> bottom) {
        auto* box = new QVBoxLayout;
        for (QWidget* w : top)
            box->addWidget(w);
        box->addStretch(1);
        for (QWidget* w : bottom)
            box->addWidget(w);
        return box;
    };
    grid->addWidget(UImage, 0, 0);
    // The signal plot's column has "1.2 V" and the captions at the top and "0.6 V" alone at the
    // bottom.
    grid->addLayout(side({new QLabel(QStringLiteral("1.2 V"), this), new QLabel(QStringLiteral("U threshould"), this),
                          new QLabel(QStringLiteral("U signal"), this)},
                         {new QLabel(QStringLiteral("0.6 V"), this)}),
                    0, 1);
    grid->addWidget(HImage, 1, 0);
    grid->addLayout(side({HScaleLabel, new QLabel(QStringLiteral("Header-Errors"), this), Label8}, {}), 1, 1);
    grid->addWidget(DImage, 2, 0);
    grid->addLayout(side({DScaleLabel, new QLabel(QStringLiteral("Data-Errors"), this), Label9}, {}), 2, 1);
    grid->addWidget(FImage2, 3, 0);
    // The second frame plot's column has no scale or caption, only the sent and lost frame counts.
    grid->addLayout(side({Label11, Label12}, {}), 3, 1);
    grid->addWidget(FImage, 4, 0);
    grid->addLayout(side({FScaleLabel, new QLabel(QStringLiteral("Frames"), this), Label10}, {}), 4, 1);
    // Keeps the text column at least 90 pixels wide whatever the label texts are.
    grid->setColumnMinimumWidth(1, 90);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Button2);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { eraseheartdata(); }, nullptr); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        Guarded(
            [this] {
                // With no CloseClick set, the window only hides itself; with one set, the owner
                // handles the close, such as toggling its "decoder status" item.
                if (CloseClick)
                    CloseClick();
                else
                    hide();
            },
            nullptr);
    });
    // ShowPlot fills the labels before adjustSize, so the window's size fits their texts.
    ShowPlot();
    adjustSize();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {UImage, "UImage"},
              {HImage, "HImage"},
              {DImage, "DImage"},
              {FImage2, "FImage2"},
              {FImage, "FImage"},
              {HScaleLabel, "HScaleLabel"},
              {DScaleLabel, "DScaleLabel"},
              {FScaleLabel, "FScaleLabel"},
              {Label8, "Label8"},
              {Label9, "Label9"},
              {Label10, "Label10"},
              {Label11, "Label11"},
              {Label12, "Label12"},
              {Button1, "Button1"},
              {Button2, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

void THeartBeatForm::DrawHeartData()
{
    // Renders into the plot's images first and then copies them to the widgets; AddHeartBeat on
    // its own changes no widget.
    plot_.DrawHeartData();
    ShowPlot();
}

void THeartBeatForm::eraseheartdata()
{
    // The plot's data is erased and the widgets are refreshed at once, so the window never shows
    // the erased samples.
    plot_.eraseheartdata();
    ShowPlot();
}

void THeartBeatForm::ShowPlot()
{
    // fromImage copies each image, so later drawing into the plot leaves the widgets unchanged
    // until the next ShowPlot.
    UImage->setPixmap(QPixmap::fromImage(plot_.UImage));
    HImage->setPixmap(QPixmap::fromImage(plot_.HImage));
    DImage->setPixmap(QPixmap::fromImage(plot_.DImage));
    FImage2->setPixmap(QPixmap::fromImage(plot_.FImage2));
    FImage->setPixmap(QPixmap::fromImage(plot_.FImage));
    HScaleLabel->setText(plot_.HScaleLabel);
    DScaleLabel->setText(plot_.DScaleLabel);
    FScaleLabel->setText(plot_.FScaleLabel);
    Label8->setText(plot_.Label8);
    Label9->setText(plot_.Label9);
    Label10->setText(plot_.Label10);
    Label11->setText(plot_.Label11);
    Label12->setText(plot_.Label12);
}

void THeartBeatForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The base handler runs first, and the callback is told true each time the window is shown.
    if (VisibilityChanged)
        VisibilityChanged(true);
}

void THeartBeatForm::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // The callback is told false after every hide, including a hide through "Close" when no
    // CloseClick is set.
    if (VisibilityChanged)
        VisibilityChanged(false);
}
