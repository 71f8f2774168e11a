/*
 * Shows a LineRing of decoded lines in a list view without copying them. The model maps row r to
 * the ring's line number first_ + r and reads each line from the ring when the view asks for it.
 * Sync must be called after the ring changes: it removes rows for dropped lines and appends rows
 * for new ones. The view adds copy and select-all through keys and a context menu.
 */
#include "intake/ui/decoded_list.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>

namespace korvantis::intake::ui {

DecodedLineModel::DecodedLineModel(const LineRing& ring, QObject* parent)
    : QAbstractListModel(parent), ring_(ring), first_(ring.First())
{
}

int DecodedLineModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

QVariant DecodedLineModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_)
        return {};
    // The ring changes only before a Sync; a row is still a line of it.
    const int64_t n = first_ + index.row();
    // This guard covers reads that happen after the ring changed and before Sync caught up.
    if (n < ring_.First() || n >= ring_.End())
        return {};
    return ring_.At(static_cast<int>(n - ring_.First()));
}

void DecodedLineModel::Sync()
{
    // Rows whose lines the ring dropped (all of them once it was emptied).
    const int gone = static_cast<int>(std::min<int64_t>(rows_, std::max<int64_t>(0, ring_.First() - first_)));
    // When every row's line is gone, one reset is sent instead of a removal of all the rows.
    if (gone == rows_ && rows_ > 0) {
        beginResetModel();
        first_ = ring_.First();
        rows_ = 0;
        endResetModel();
    } else if (gone > 0) {
        beginRemoveRows(QModelIndex(), 0, gone - 1);
        first_ += gone;
        rows_ -= gone;
        endRemoveRows();
    }
    // With no rows left, the numbering restarts at the ring's first line, so the rows added below
    // start there.
    if (rows_ == 0)
        first_ = ring_.First();
    const int added = static_cast<int>(ring_.End() - (first_ + rows_));
    if (added > 0) {
        beginInsertRows(QModelIndex(), rows_, rows_ + added - 1);
        rows_ += added;
        endInsertRows();
    }
}

DecodedListView::DecodedListView(const LineRing& ring, QWidget* parent) : QListView(parent), model_(ring)
{
    setModel(&model_);
    // Every row one line of the same height: the view places a row by its
    // number and lays out only those in sight.
    setUniformItemSizes(true);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

QString DecodedListView::SelectedText() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    // selectedRows follows the order of the clicks, so the rows are sorted to copy the lines in
    // list order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    lines.reserve(rows.size());
    for (const QModelIndex& i : rows)
        lines << i.data().toString();
    return lines.join(QLatin1Char('\n'));
}

void DecodedListView::CopySelection()
{
    const QString text = SelectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

bool DecodedListView::event(QEvent* e)
{
    // Copying and selecting all are the list's own while it has the focus,
    // whatever the window's shortcuts are.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Accepting the override makes Qt deliver these keys to keyPressEvent instead of firing a
        // window shortcut.
        if (k == QKeySequence::Copy || k == QKeySequence::SelectAll) {
            e->accept();
            return true;
        }
    }
    return QListView::event(e);
}

void DecodedListView::keyPressEvent(QKeyEvent* e)
{
    if (e == QKeySequence::Copy) {
        CopySelection();
        e->accept();
        return;
    }
    if (e == QKeySequence::SelectAll) {
        selectAll();
        e->accept();
        return;
    }
    QListView::keyPressEvent(e);
}

void DecodedListView::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), QKeySequence::Copy, this, [this] { CopySelection(); });
    // Copy needs a selection, and Select All needs at least one row.
    copy->setEnabled(selectionModel()->hasSelection());
    menu.addSeparator();
    QAction* all = menu.addAction(QStringLiteral("Select All"), QKeySequence::SelectAll, this, [this] { selectAll(); });
    all->setEnabled(model_.rowCount() > 0);
    menu.exec(e->globalPos());
}

}  // namespace korvantis::intake::ui
