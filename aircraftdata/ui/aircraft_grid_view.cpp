#include "aircraftdata/ui/aircraft_grid_view.h"

#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

#include "aircraftdata/aircraft_table_model.h"
#include "intake/selected_aircraft.h"

namespace korvantis::aircraftdata::ui {

AircraftGridView::AircraftGridView(AircraftTableModel& model, const SelectedAircraft& selection, QWidget* parent)
    : QTableView(parent), model_(model), selection_(selection), kind_(model.Kind())
{
    setModel(&model);
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(11);
    setFont(font);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->setVisible(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font).height() + 4);
    QHeaderView* h = horizontalHeader();
    h->setSectionsClickable(false);
    h->setSectionResizeMode(QHeaderView::Interactive);
    h->setStretchLastSection(false);
    h->setHighlightSections(false);
    for (int c = 0; c < ColumnCount(kind_); ++c)
        setColumnWidth(c, std::max(ColumnWidth(kind_, c), NeededWidth(c)));
    // A column the user makes narrower stops at its caption or its longest
    // cell.
    connect(h, &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        const int needed = NeededWidth(column);
        if (width < needed)
            horizontalHeader()->resizeSection(column, needed);
    });
    h->viewport()->installEventFilter(this);
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit rowClicked(index.row());
    });
    // The model changes its cells in place, so the selection would stay on
    // the row number while the sort moves the aircraft elsewhere.
    connect(&model, &AircraftTableModel::rowsShown, this, [this] {
        WidenToFit();
        ChooseSelectedRow();
    });
}

int AircraftGridView::NeededWidth(int column) const
{
    return std::max(horizontalHeader()->sectionSizeHint(column), FittingWidth(model_.LongestCell(column)));
}

void AircraftGridView::WidenToFit()
{
    for (int c = 0; c < ColumnCount(kind_); ++c) {
        const int needed = NeededWidth(c);
        if (columnWidth(c) < needed)
            setColumnWidth(c, needed);
    }
}

void AircraftGridView::ChooseSelectedRow()
{
    int row = -1;
    if (selection_.Slot() >= 0) {
        const std::vector<TableRowValues>& rows = model_.Rows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Slot == selection_.Slot() && rows[i].Icao24 == selection_.Address()) {
                row = static_cast<int>(i);
                break;
            }
    }
    QItemSelectionModel* chosen = selectionModel();
    const QModelIndex current = currentIndex();
    if (row < 0) {
        if (current.isValid() || chosen->hasSelection())
            chosen->clear();
        return;
    }
    if (current.isValid() && current.row() == row && chosen->isRowSelected(row, QModelIndex()))
        return;
    // The table stays where the user scrolled it; the keys scroll to the
    // row they move to.
    const int across = horizontalScrollBar()->value();
    const int down = verticalScrollBar()->value();
    chosen->setCurrentIndex(model_.index(row, current.isValid() ? current.column() : 0),
                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    horizontalScrollBar()->setValue(across);
    verticalScrollBar()->setValue(down);
}

int AircraftGridView::FittingWidth(int characters) const
{
    if (characters <= 0)
        return 0;
    // The font is fixed-pitch; the cell keeps a margin on either side of
    // its text and gives one pixel to the grid line.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return QFontMetrics(font()).horizontalAdvance(QString(characters, u'W')) + 2 * margin + 2;
}

int AircraftGridView::HeaderColumnAt(int x) const
{
    const int column = horizontalHeader()->logicalIndexAt(x);
    return column < 0 ? 0 : column;
}

bool AircraftGridView::OnBorder(int x) const
{
    // The header's own test for the start of a resize: within the grip
    // margin of a section's right edge, or of its left edge when a shown
    // section lies before it (that one is resized then).
    const QHeaderView* h = horizontalHeader();
    const int visual = h->visualIndexAt(x);
    if (visual < 0)
        return false;
    const int column = h->logicalIndex(visual);
    const int left = h->sectionViewportPosition(column);
    const int grip = h->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, h);
    int resized = -1;
    if (x < left + grip) {
        for (int v = visual - 1; v >= 0 && resized < 0; --v)
            if (!h->isSectionHidden(h->logicalIndex(v)))
                resized = h->logicalIndex(v);
    } else if (x > left + h->sectionSize(column) - grip) {
        resized = column;
    }
    return resized >= 0 && h->sectionResizeMode(resized) == QHeaderView::Interactive;
}

bool AircraftGridView::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == horizontalHeader()->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() == Qt::LeftButton) {
            // A press on a border starts the header's resize and nothing
            // else; one on a caption sorts.
            const int x = me->position().toPoint().x();
            if (!OnBorder(x))
                emit headerClicked(HeaderColumnAt(x));
            return false;
        }
    }
    return QTableView::eventFilter(watched, e);
}

void AircraftGridView::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex before = currentIndex();
    QTableView::keyPressEvent(e);
    const QModelIndex now = currentIndex();
    // Moving the cursor to another row selects that row's aircraft, as a
    // click on it does.
    if (now.isValid() && (!before.isValid() || now.row() != before.row()))
        emit rowClicked(now.row());
}

}  // namespace korvantis::aircraftdata::ui
