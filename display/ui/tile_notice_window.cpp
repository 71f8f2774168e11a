/*
 * Builds the modal notice window and runs its count-down. The window holds fixed advice text, a
 * label for the remaining seconds and a Continue button. Each time it is shown, the count resets
 * to ten and the button is disabled. A one-second timer calls Tick, which lowers the count and, at
 * zero, clears the label, enables the button and stops the timer. Continue accepts the dialog.
 * done clears the label and stops the timer however the dialog ends.
 */
#include "display/ui/tile_notice_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvantis::display::ui {

namespace {
const char* const kNoticeLines[] = {
    "You should not use the option",
    "  Config -> Background Picture -> OpenStreetMap",
    "on regular base.",
    "",
    "Please prefere ",
    "  Config -> Background Picture -> MapQuest/OSM",
    "  Config -> Background Picture -> MapQuest/Aerial",
    "  Config -> Background Picture -> SRTM",
    "",
    "to reduce the load at OpenStreatMap Servers.",
};

// Label text for the remaining seconds: for example, 3 gives "wait 3 seconds".
QString WaitText(int count)
{
    return QStringLiteral("wait ") + QString::number(count) + QStringLiteral(" seconds");
}
}  // namespace

TileNoticeWindow::TileNoticeWindow(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("wait4osm"));
    setWindowTitle(QStringLiteral("Information"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    memo_ = new QPlainTextEdit(this);
    memo_->setObjectName(QStringLiteral("Memo1"));
    memo_->setReadOnly(true);
    QStringList lines;
    for (const char* l : kNoticeLines) lines << QString::fromLatin1(l);
    memo_->setPlainText(lines.join(QLatin1Char('\n')));
    memo_->setMinimumSize(380, 200);
    column->addWidget(memo_);
    label_ = new QLabel(WaitText(10), this);
    label_->setObjectName(QStringLiteral("Label1"));
    column->addWidget(label_);
    button_ = new QPushButton(QStringLiteral("Continue"), this);
    button_->setObjectName(QStringLiteral("Button1"));
    // Off, so the button does not become the dialog's default button when it gains focus.
    button_->setAutoDefault(false);
    column->addWidget(button_);
    timer_.setInterval(1000);
    timer_.setObjectName(QStringLiteral("Timer1"));
    connect(&timer_, &QTimer::timeout, this, &TileNoticeWindow::Tick);
    connect(button_, &QPushButton::clicked, this, &QDialog::accept);
}

void TileNoticeWindow::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Reset on every show, so a window shown again waits the full ten seconds.
    count_ = 10;
    label_->setText(WaitText(count_));
    button_->setEnabled(false);
    timer_.start();
}

void TileNoticeWindow::Tick()
{
    --count_;
    // Ten ticks after showing, count_ drops from 10 to 0 and the wait ends; later ticks cannot
    // come because the timer is stopped here.
    if (count_ < 1) {
        label_->clear();
        button_->setEnabled(true);
        timer_.stop();
    } else {
        label_->setText(WaitText(count_));
    }
}

void TileNoticeWindow::done(int result)
{
    label_->clear();
    timer_.stop();
    QDialog::done(result);
}

}  // namespace korvantis::display::ui
