/*
 * Builds the HeartBeat window: five fixed-size image labels in one grid column, each with a column
 * of scale, caption and value labels at its right, plus Erase and Close buttons. All pictures and
 * texts come from the owned HeartBeatPlot, and every change made here (draw, erase) is followed by
 * ShowPlot, which copies the plot's images and strings into the widgets. Close is only forwarded
 * as closeClicked and show/hide events are reported through visibilityChanged, so the main window
 * decides what happens to the window.
 */
#include "links/ui/decoder_status_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "platform/guard.h"

namespace korvantis::links::ui {

namespace {

// Every plot shares one fixed width and only the height varies, so the five images line up in
// column 0 and the layout cannot stretch them.
QLabel* ImageLabel(QWidget* parent, int height)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(kHeartBeatPlotWidth, height);
    l->setFrameShape(QFrame::NoFrame);
    return l;
}

} // namespace

// Qt::Window makes it a top-level window even though it has a parent, so it can be shown apart
// from the main window while still being destroyed with its parent.
DecoderStatusWindow::DecoderStatusWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HeartBeatForm"));
    setWindowTitle(QStringLiteral("HeartBeat - decoder status of the last 5 minutes"));

    VoltageImage = ImageLabel(this, kHeartBeatVoltageHeight);
    HeaderErrorImage = ImageLabel(this, kHeartBeatPlotHeight);
    DataErrorImage = ImageLabel(this, kHeartBeatPlotHeight);
    SentLostImage = ImageLabel(this, kHeartBeatPlotHeight);
    FramesImage = ImageLabel(this, kHeartBeatPlotHeight);
    HeaderScaleLabel = new QLabel(this);
    DataScaleLabel = new QLabel(this);
    FramesScaleLabel = new QLabel(this);
    HeaderErrorsLabel = new QLabel(this);
    DataErrorsLabel = new QLabel(this);
    FramesLabel = new QLabel(this);
    SentLabel = new QLabel(this);
    LostLabel = new QLabel(this);
    closeButton = new QPushButton(QStringLiteral("Close"), this);
    eraseButton = new QPushButton(QStringLiteral("Erase Data"), this);

    // Each plot with its scale at the top right, its caption and current
    // value below that.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    // The right-hand column of one row: the top widgets stack downward, a stretch takes the spare
    // height and the bottom widgets sit at the row's foot, so in the voltage row "1.2 V" lies
    // level with the plot's top and "0.6 V" with its bottom.
    auto side = [this](std::initializer_list<QWidget*> top, std::initializer_list<QWidget*> bottom) {
        auto* box = new QVBoxLayout;
        for (QWidget* w : top)
            box->addWidget(w);
        box->addStretch(1);
        for (QWidget* w : bottom)
            box->addWidget(w);
        return box;
    };
    grid->addWidget(VoltageImage, 0, 0);
    grid->addLayout(side({new QLabel(QStringLiteral("1.2 V"), this), new QLabel(QStringLiteral("U threshould"), this),
                          new QLabel(QStringLiteral("U signal"), this)},
                         {new QLabel(QStringLiteral("0.6 V"), this)}),
                    0, 1);
    grid->addWidget(HeaderErrorImage, 1, 0);
    grid->addLayout(side({HeaderScaleLabel, new QLabel(QStringLiteral("Header-Errors"), this), HeaderErrorsLabel}, {}), 1, 1);
    grid->addWidget(DataErrorImage, 2, 0);
    grid->addLayout(side({DataScaleLabel, new QLabel(QStringLiteral("Data-Errors"), this), DataErrorsLabel}, {}), 2, 1);
    grid->addWidget(SentLostImage, 3, 0);
    // The sent/lost row has no scale or caption, only the two current values.
    grid->addLayout(side({SentLabel, LostLabel}, {}), 3, 1);
    grid->addWidget(FramesImage, 4, 0);
    grid->addLayout(side({FramesScaleLabel, new QLabel(QStringLiteral("Frames"), this), FramesLabel}, {}), 4, 1);
    // Keeps the text column at least 90 pixels wide even when the scale and value texts are short.
    grid->setColumnMinimumWidth(1, 90);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(eraseButton);
    buttons->addStretch(1);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Erase goes straight to the plot; Close is only re-emitted, leaving the hiding to whoever
    // listens to closeClicked.
    connect(eraseButton, &QPushButton::clicked, this, [this] { Guarded([this] { EraseHeartData(); }, nullptr); });
    connect(closeButton, &QPushButton::clicked, this, &DecoderStatusWindow::closeClicked);
    // Filling the labels before adjustSize lets the window size itself to the current scale and
    // value texts.
    ShowPlot();
    adjustSize();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {VoltageImage, "UImage"},
              {HeaderErrorImage, "HImage"},
              {DataErrorImage, "DImage"},
              {SentLostImage, "FImage2"},
              {FramesImage, "FImage"},
              {HeaderScaleLabel, "HScaleLabel"},
              {DataScaleLabel, "DScaleLabel"},
              {FramesScaleLabel, "FScaleLabel"},
              {HeaderErrorsLabel, "Label8"},
              {DataErrorsLabel, "Label9"},
              {FramesLabel, "Label10"},
              {SentLabel, "Label11"},
              {LostLabel, "Label12"},
              {closeButton, "Button1"},
              {eraseButton, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

// Samples passed to AddHeartBeat reach the plot only; the widgets show them once this redraws the
// images and copies them over.
void DecoderStatusWindow::DrawHeartBeatChart()
{
    plot_.DrawHeartBeatChart();
    ShowPlot();
}

void DecoderStatusWindow::EraseHeartData()
{
    plot_.EraseHeartData();
    ShowPlot();
}

// The widgets keep no link to the plot, so any change to the plot appears only after this copy
// runs.
void DecoderStatusWindow::ShowPlot()
{
    VoltageImage->setPixmap(QPixmap::fromImage(plot_.VoltageImage));
    HeaderErrorImage->setPixmap(QPixmap::fromImage(plot_.HeaderErrorImage));
    DataErrorImage->setPixmap(QPixmap::fromImage(plot_.DataErrorImage));
    SentLostImage->setPixmap(QPixmap::fromImage(plot_.SentLostImage));
    FramesImage->setPixmap(QPixmap::fromImage(plot_.FramesImage));
    HeaderScaleLabel->setText(plot_.HeaderScaleLabel);
    DataScaleLabel->setText(plot_.DataScaleLabel);
    FramesScaleLabel->setText(plot_.FramesScaleLabel);
    HeaderErrorsLabel->setText(plot_.HeaderErrorsLabel);
    DataErrorsLabel->setText(plot_.DataErrorsLabel);
    FramesLabel->setText(plot_.FramesLabel);
    SentLabel->setText(plot_.SentLabel);
    LostLabel->setText(plot_.LostLabel);
}

void DecoderStatusWindow::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Emitted after the base handling, so listeners see the window already shown or hidden.
    emit visibilityChanged(true);
}

void DecoderStatusWindow::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    emit visibilityChanged(false);
}

}  // namespace korvantis::links::ui
