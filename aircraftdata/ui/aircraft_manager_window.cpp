/*
 * Builds the manager window: a group box for the unknown list and one for the known list, each
 * holding a read-only fixed-pitch memo and its buttons, plus a side column with the log memo and
 * the remaining buttons. Every button re-emits one of the window's own signals, so the window
 * holds no actions. The feature fills the memos through ShowUnknown and ShowKnown, which share
 * ShowList, and appends to the log with AddInfo. The import timer lives here but only the feature
 * starts it; any hide stops it, and the close box is passed on as closeClicked instead of closing
 * the window.
 */
#include "aircraftdata/ui/aircraft_manager_window.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace korvantis::aircraftdata::ui {

namespace {
// No wrapping and a fixed-pitch font at 13 pixels keep each list line on one row with its columns
// aligned.
QPlainTextEdit* ListMemo(const char* name, QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setObjectName(QLatin1String(name));
    m->setReadOnly(true);
    m->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setPixelSize(13);
    m->setFont(f);
    return m;
}
}  // namespace

// The Qt::Tool flag makes the window a tool window over its parent.
AircraftManagerWindow::AircraftManagerWindow(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("AAmanager"));
    setWindowTitle(QStringLiteral("Aircraftmanager"));
    resize(900, 560);

    unknownBox_ = new QGroupBox(QStringLiteral("my list of unknown aircraft"), this);
    unknownBox_->setObjectName(QStringLiteral("UfoGroupBox"));
    unknownMemo_ = ListMemo("UfoMemo", unknownBox_);
    auto* ub = new QVBoxLayout(unknownBox_);
    ub->addWidget(unknownMemo_);

    knownBox_ = new QGroupBox(QStringLiteral("my list of known aircraft"), this);
    knownBox_->setObjectName(QStringLiteral("ExtraGroupBox"));
    knownMemo_ = ListMemo("ExtraMemo", knownBox_);
    auto* kb = new QVBoxLayout(knownBox_);
    kb->addWidget(knownMemo_);

    infoMemo_ = new QPlainTextEdit(this);
    infoMemo_->setObjectName(QStringLiteral("InfoMemo"));
    infoMemo_->setReadOnly(true);
    infoMemo_->setPlainText(QStringLiteral("Log:"));

    // Created stopped; at a 1000 ms interval the import reads one page per second once the feature
    // starts it.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("AATimer"));
    timer_->setInterval(1000);

    // Each list's buttons go under its memo inside the same group box.
    ub->addWidget(Button("Button1", QStringLiteral("Erase all UFOs"),
                         QStringLiteral("erase all aircraft of unknown (not existing) origin"),
                         &AircraftManagerWindow::eraseUfosClicked));
    ub->addWidget(Button("Button2", QStringLiteral("Erase ALL unknown aircraft"),
                         QStringLiteral("erase the whole list of unknown aircraft"),
                         &AircraftManagerWindow::eraseAllClicked));
    kb->addWidget(Button("Button7", QStringLiteral("check list of known aircraft"),
                         QStringLiteral("check the list of known aircraft for errors"),
                         &AircraftManagerWindow::checkKnownClicked));

    auto* side = new QVBoxLayout;
    side->addWidget(infoMemo_, 1);
    side->addWidget(Button("Button5", QStringLiteral("open Vellmark"), QStringLiteral("open the webpage in the browser"),
                           &AircraftManagerWindow::openVellmarkClicked));
    side->addWidget(Button("BitBtn2", QStringLiteral("select HTML-directory"),
                           QStringLiteral("select the directory with the saved HTML-files"),
                           &AircraftManagerWindow::selectHtmlFolderClicked));
    // The page import is the window's main action, so its button is drawn bold.
    QPushButton* read = Button("Button6", QStringLiteral("read HTML-File"), QStringLiteral("read the downloaded webpages"),
                               &AircraftManagerWindow::readHtmlClicked);
    QFont bold = read->font();
    bold.setBold(true);
    read->setFont(bold);
    side->addWidget(read);
    side->addWidget(Button("BitBtn1", QStringLiteral("download new aircraft-database"),
                           QStringLiteral("download latest icao24plus.txt file "),
                           &AircraftManagerWindow::downloadClicked));
    side->addWidget(Button("Button3", QStringLiteral("Close"), QStringLiteral("close window"),
                           &AircraftManagerWindow::closeClicked));

    auto* arrow = new QLabel(QStringLiteral(">>"), this);
    // Stretch factors 2:3:2 share the width among the unknown list, the known list and the side
    // column; the arrow label does not stretch.
    auto* row = new QHBoxLayout(this);
    row->addWidget(unknownBox_, 2);
    row->addWidget(arrow);
    row->addWidget(knownBox_, 3);
    row->addLayout(side, 2);
}

// The same hint serves as tooltip and status tip; clicked's bool argument is dropped when it is
// connected to the argument-free signal passed in.
QPushButton* AircraftManagerWindow::Button(const char* name, const QString& caption, const QString& hint,
                                           void (AircraftManagerWindow::*clicked)())
{
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setStatusTip(hint);
    connect(b, &QPushButton::clicked, this, clicked);
    return b;
}

void AircraftManagerWindow::ShowList(const ListText& t, QGroupBox* box, QPlainTextEdit* memo, const QString& kind)
{
    // Clearing first means each status replaces the whole memo, never appending to an earlier
    // list.
    memo->clear();
    switch (t.Status) {
    case ListText::Loaded:
        memo->setPlainText(t.Lines.join(QLatin1Char('\n')));
        // The caption counts the loaded lines, e.g. 12 lines of kind "known" give "my list of 12
        // known aircraft".
        box->setTitle(QStringLiteral("my list of ") + QString::number(t.Lines.size()) + QLatin1Char(' ') + kind +
                      QStringLiteral(" aircraft"));
        break;
    case ListText::Corrupt:
        // A corrupt file shows a marker instead of its lines, and the caption drops the count.
        memo->setPlainText(QStringLiteral("## File corrupt ##"));
        box->setTitle(QStringLiteral("my list of ") + kind + QStringLiteral(" aircraft"));
        break;
    case ListText::NoFile:
        // No list, so no count: the caption keeps none of an earlier one.
        memo->setPlainText(QStringLiteral("##  no File ##"));
        box->setTitle(QStringLiteral("my list of ") + kind + QStringLiteral(" aircraft"));
        break;
    }
}

void AircraftManagerWindow::AddInfo(const QString& line)
{
    infoMemo_->appendPlainText(line);
}

void AircraftManagerWindow::closeEvent(QCloseEvent* e)
{
    // Closing is the menu toggle, as the Close button.
    e->ignore();
    // Because the event is ignored the widget stays open here; the feature's ToggleWindow then
    // hides it and clears the menu check mark, keeping the two in step.
    emit closeClicked();
}

void AircraftManagerWindow::hideEvent(QHideEvent* e)
{
    // Whatever hides the window, pages are read only while it is shown.
    timer_->stop();
    QWidget::hideEvent(e);
}

}  // namespace korvantis::aircraftdata::ui
