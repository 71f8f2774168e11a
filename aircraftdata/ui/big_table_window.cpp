/*
 * Builds the "Table of detected aircraft" window around an AircraftGridView over the given model
 * and selection, plus two routes back to the main window and a "Close" item. The tool button and
 * the F1 menu item both emit backToMainWindow; the window never switches itself, so whoever
 * receives the signal does that. "Close" only hides the window, so the window and its grid stay
 * alive and can be shown again. All child widgets are parented to the window, so Qt deletes them
 * with it.
 */
#include "aircraftdata/ui/big_table_window.h"

#include <QAction>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "aircraftdata/aircraft_table_model.h"
#include "aircraftdata/ui/aircraft_grid_view.h"

namespace korvantis::aircraftdata::ui {

BigTableWindow::BigTableWindow(AircraftTableModel& model, const SelectedAircraft& selection, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TableForm"));
    setWindowTitle(QStringLiteral("Table of detected aircraft"));

    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    addToolBar(bar);
    backButton_ = new QToolButton(bar);
    backButton_->setObjectName(QStringLiteral("ToolButton1"));
    backButton_->setText(QStringLiteral("Main"));
    backButton_->setToolTip(QStringLiteral("Main Window"));
    bar->addWidget(backButton_);

    backItem_ = menuBar()->addAction(QStringLiteral("Main window"));
    backItem_->setObjectName(QStringLiteral("hallo1"));
    backItem_->setShortcut(QKeySequence(Qt::Key_F1));
    closeItem_ = menuBar()->addAction(QStringLiteral("Close"));
    closeItem_->setObjectName(QStringLiteral("Close1"));

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    // The grid keeps a border of its own inside the window.
    layout->setContentsMargins(24, 8, 24, 30);
    // The window keeps no reference to the model or the selection itself; only the grid is handed
    // them.
    grid_ = new AircraftGridView(model, selection, central);
    grid_->setObjectName(QStringLiteral("StringGrid1"));
    layout->addWidget(grid_);
    setCentralWidget(central);

    // Both routes emit one signal, so a receiver connects once, whichever of the two the user
    // takes.
    connect(backButton_, &QToolButton::clicked, this, &BigTableWindow::backToMainWindow);
    connect(backItem_, &QAction::triggered, this, &BigTableWindow::backToMainWindow);
    // Hiding rather than closing keeps the grid and its connections intact for the next time the
    // window is shown.
    connect(closeItem_, &QAction::triggered, this, [this] { hide(); });
}

}  // namespace korvantis::aircraftdata::ui
