#include "aircraftdata/ui/watch_list_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include "aircraftdata/aircraft_database.h"
#include "platform/settings_file.h"
#include "platform/ui/feature.h"
#include "platform/ui/message_box.h"

namespace korvantis::aircraftdata::ui {

namespace {
const char* const kHeaders[8] = {"No", "Flight", "ICAO24", "Reg", "active", "present", "plane-No", "info"};
// The widest text each column shows, so that no column has to be cut.
const char* const kWidestCell[8] = {"16", "WWWWWWWW", "DDDDDD", "WWWWWWWWWW", "active", "present", "16383", "off"};
} // namespace

WatchListWindow::WatchListWindow(WatchList& list, const AircraftDatabase* database, QWidget* parent)
    : QWidget(parent, Qt::Window), list_(list), database_(database)
{
    setObjectName(QStringLiteral("WatchListForm"));
    setWindowTitle(QStringLiteral("Watchlist"));

    grid_ = new QTableWidget(kWatchEntries, 8, this);
    grid_->setObjectName(QStringLiteral("WatchlistStringGrid"));
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionMode(QAbstractItemView::NoSelection);
    grid_->verticalHeader()->setVisible(false);
    grid_->verticalHeader()->setDefaultSectionSize(24);
    QStringList headers;
    for (const char* h : kHeaders)
        headers << QLatin1String(h);
    grid_->setHorizontalHeaderLabels(headers);
    // The grid's row 0 is its header: entry n is row n of the grid, row
    // n - 1 of the table widget.
    connect(grid_, &QTableWidget::cellClicked, this,
            [this](int row, int column) { Run([this, row, column] { CellClicked(row + 1, column); }); });

    auto* editor = new QGroupBox(QStringLiteral("Editor"), this);
    auto* el = new QHBoxLayout(editor);
    el->addWidget(new QLabel(QStringLiteral("Flight"), editor));
    editId_ = new QLineEdit(editor);
    editId_->setObjectName(QStringLiteral("EditID"));
    editId_->setMaxLength(8);
    el->addWidget(editId_);
    el->addWidget(new QLabel(QStringLiteral("ICAO24"), editor));
    editAa_ = new QLineEdit(editor);
    editAa_->setObjectName(QStringLiteral("EditAA"));
    // Every key the user types stays in the field: a text that is no
    // address turns red and is not taken, it is never taken in part.
    editAa_->setText(QStringLiteral("--"));
    el->addWidget(editAa_);
    connect(editAa_, &QLineEdit::textEdited, this, [this](const QString& t) { Run([this, t] { AddressEdited(t); }); });
    connect(editAa_, &QLineEdit::editingFinished, this, [this] { Run([this] { AddressLeft(); }); });
    connect(editId_, &QLineEdit::editingFinished, this, [this] { Run([this] { IdentLeft(); }); });
    editId_->installEventFilter(this);
    editAa_->installEventFilter(this);

    close_ = new QPushButton(QStringLiteral("Close"), this);
    close_->setObjectName(QStringLiteral("CloseButton"));
    connect(close_, &QPushButton::clicked, this, &WatchListWindow::closeClicked);

    auto* l = new QVBoxLayout(this);
    l->addWidget(grid_, 1);
    l->addWidget(editor);
    l->addWidget(close_, 0, Qt::AlignRight);
    UpdateGrid();
    FitToGrid();
}

WatchListWindow::~WatchListWindow()
{
    // A field that loses its focus while the window goes must not call
    // back into the half-destroyed window.
    editId_->removeEventFilter(this);
    editAa_->removeEventFilter(this);
    editId_->disconnect(this);
    editAa_->disconnect(this);
}

void WatchListWindow::FitToGrid()
{
    // Every column as wide as its header or its widest cell, and the window
    // at its default size wide and high enough for all columns and rows.
    QHeaderView* header = grid_->horizontalHeader();
    const QFontMetrics cells(grid_->font());
    int width = 0;
    for (int c = 0; c < 8; ++c) {
        const int cell = cells.horizontalAdvance(QLatin1String(kWidestCell[c])) + 2 * cells.averageCharWidth();
        const int w = std::max(header->sectionSizeHint(c), cell);
        grid_->setColumnWidth(c, w);
        width += w;
    }
    const int frame = 2 * grid_->frameWidth();
    // Room for a vertical scroll bar too, should the window be made lower.
    const int gridWidth = width + frame + grid_->verticalScrollBar()->sizeHint().width();
    const int gridHeight = kWatchEntries * grid_->verticalHeader()->defaultSectionSize() + header->sizeHint().height() + frame;
    grid_->setMinimumSize(gridWidth, gridHeight);
    resize(minimumSizeHint());
    // The user may still make the window smaller.
    grid_->setMinimumSize(0, 0);
}

void WatchListWindow::Run(const std::function<void()>& f)
{
    if (frame_)
        frame_->RunGuarded(f);
    else
        f();
}

void WatchListWindow::UpdateGrid()
{
    grid_->clearContents();
    auto set = [this](int n, int column, const QString& text) {
        grid_->setItem(n - 1, column, new QTableWidgetItem(text));
    };
    for (int n = 1; n <= kWatchEntries; ++n) {
        const WatchEntry& e = list_.Entries[n];
        set(n, 0, QString::number(n));
        set(n, 1, e.Ident);
        set(n, 2, WatchList::AddressText(e.Icao24));
        if (database_) {
            const Airframe a = database_->Find(e.Icao24);
            if (a.Known)
                set(n, 3, a.Registration.Str());
        }
        if (e.Active)
            set(n, 4, QStringLiteral("active"));
        if (e.Present) {
            set(n, 5, QStringLiteral("present"));
            set(n, 6, QString::number(e.PlaneNo));
        }
        set(n, 7, e.Beep ? QStringLiteral("on") : QStringLiteral("off"));
    }
}

void WatchListWindow::CellClicked(int row, int column)
{
    if (row < 1 || row > kWatchEntries)
        return;
    selected_ = row;
    WatchEntry& e = list_.Entries[row];
    switch (column) {
    case 1:
        UpdateGrid();
        editId_->setText(QString(e.Ident).remove(QLatin1Char(' ')));
        editId_->setFocus();
        break;
    case 2:
        if (e.Icao24 != 0) {
            UpdateGrid();
            editAa_->setText(WatchList::AddressText(e.Icao24));
        }
        editAa_->setFocus();
        break;
    case 4:
        list_.ToggleActive(row);
        break;
    case 7:
        list_.ToggleBeep(row);
        break;
    default:
        break;
    }
}

void WatchListWindow::IdentEntered()
{
    // Entering shows the selected entry's ident; a text left over from
    // another entry is not taken into this one.
    if (selected_ < 1)
        return;
    editId_->setText(QString(list_.Entries[selected_].Ident).remove(QLatin1Char(' ')));
}

void WatchListWindow::IdentLeft()
{
    if (selected_ < 1)
        return;
    if (!InitTextStorable(editId_->text())) {
        // The settings line could not carry it: the entry keeps its ident,
        // and the field shows it again before the user is told why.
        editId_->setText(QString(list_.Entries[selected_].Ident).remove(QLatin1Char(' ')));
        ShowMessageBox(MsgKind::Warning, QString(), InitTextRefusal());
        return;
    }
    const QString shown = list_.SetIdent(selected_, editId_->text());
    if (editId_->text() != shown)
        editId_->setText(shown);
}

void WatchListWindow::AddressEntered()
{
    if (selected_ < 1)
        return;
    editAa_->setText(list_.SetAddressText(selected_, QString()));
    editAa_->setStyleSheet(QString());
}

void WatchListWindow::AddressLeft()
{
    if (selected_ < 1)
        return;
    // The address is taken only here, when the edit is finished: a half
    // typed address never changes an entry that is followed.
    editAa_->setText(list_.SetAddressText(selected_, editAa_->text()));
    editAa_->setStyleSheet(QString());
}

void WatchListWindow::AddressEdited(const QString& text)
{
    if (selected_ < 1)
        return;
    int v = 0;
    editAa_->setStyleSheet(WatchList::ParseAddress(text, v) ? QString() : QStringLiteral("color: #FF0000;"));
}

void WatchListWindow::closeEvent(QCloseEvent* e)
{
    // The close box is the menu toggle: it hides the window and takes the
    // check mark off.
    e->ignore();
    emit closeClicked();
}

bool WatchListWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
        const bool in = e->type() == QEvent::FocusIn;
        if (watched == editId_)
            Run([this, in] { in ? IdentEntered() : IdentLeft(); });
        else if (watched == editAa_)
            Run([this, in] { in ? AddressEntered() : AddressLeft(); });
    }
    return QWidget::eventFilter(watched, e);
}

}  // namespace korvantis::aircraftdata::ui
