#pragma once
// The decoded-data list's widget: the lines of a LineRing shown through a
// list view that lays out only the rows in sight (every row one line of
// the same height).  The view learns of new lines when it is told to show
// them, in batches; rows can be selected (a click, shift and control
// clicks, "Select All") and copied as text, one line a row.
#include <QAbstractListModel>
#include <QListView>

#include "intake/line_ring.h"
#include "intake/ui/layer.h"

namespace korvantis::intake::ui {

// The ring's lines as rows, as far as the view has been told of them.
class DecodedLineModel : public QAbstractListModel {
    Q_OBJECT
public:
    explicit DecodedLineModel(const LineRing& ring, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Shows what the ring holds now: the rows of lines that left its front
    // go, the new lines come in at the end.
    void Sync();

private:
    const LineRing& ring_;
    int64_t first_ = 0;   // the ring's number of row 0
    int rows_ = 0;
};

class DecodedListView : public QListView {
    Q_OBJECT
public:
    explicit DecodedListView(const LineRing& ring, QWidget* parent = nullptr);

    DecodedLineModel& Lines() { return model_; }
    // The selected rows' lines, in their order, one a line.
    QString SelectedText() const;
    // Puts the selected lines on the clipboard.
    void CopySelection();

protected:
    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    DecodedLineModel model_;
};

}  // namespace korvantis::intake::ui
