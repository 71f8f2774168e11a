/*
 * Builds the window that moves the map to a town or airport chosen by name: two text boxes, each
 * above a sorted list filled from the map tables. Editing a box refills its list with the matching
 * names. When the text names a place exactly, the map is centred there through the navigation.
 * Choosing a list entry copies it into the box and does the same. The map centre at construction
 * is kept in radians so "go back" can return to it.
 */
#include "display/ui/goto_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "display/map_navigation.h"
#include "display/map_tables.h"
#include "display/view_state.h"
#include "platform/guard.h"

namespace korvantis::display::ui {

namespace {

// Table positions and BackLat/BackLon are in radians while GotoPlace takes degrees; for example
// 0.5 rad times this factor is about 28.65 degrees.
constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

void FillList(QListWidget* list, const QStringList& names)
{
    // Blocks the list's signals while it is rebuilt, because clearing and refilling would
    // otherwise emit currentTextChanged, which writes into the box and moves the map.
    QSignalBlocker b(list);
    list->clear();
    list->addItems(names);   // the list sorts them
}

} // namespace

GotoWindow::GotoWindow(const MapTables& tables, const AirportLabel& labels, const ViewState& view,
                       MapNavigation& navigation, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), tables_(tables), labels_(labels),
      navigation_(navigation)
{
    setObjectName(QStringLiteral("Form5"));
    setWindowTitle(QStringLiteral("goto Town or Airport"));

    auto* townLabel = new QLabel(QStringLiteral("Towns"), this);
    auto* portLabel = new QLabel(QStringLiteral("Airports"), this);
    TownBox = new QLineEdit(this);
    TownBox->setObjectName(QStringLiteral("TownComboBox"));
    TownList = new QListWidget(this);
    TownList->setObjectName(QStringLiteral("TownList"));
    TownList->setSortingEnabled(true);
    PortBox = new QLineEdit(this);
    PortBox->setObjectName(QStringLiteral("PortComboBox"));
    PortList = new QListWidget(this);
    PortList->setObjectName(QStringLiteral("PortList"));
    PortList->setSortingEnabled(true);
    BackButton = new QPushButton(QStringLiteral("go back"), this);
    BackButton->setObjectName(QStringLiteral("Button2"));
    CloseButton = new QPushButton(QStringLiteral("Close"), this);
    CloseButton->setObjectName(QStringLiteral("Button1"));

    auto* grid = new QGridLayout;
    grid->addWidget(townLabel, 0, 0);
    grid->addWidget(portLabel, 0, 1);
    grid->addWidget(TownBox, 1, 0);
    grid->addWidget(PortBox, 1, 1);
    grid->addWidget(TownList, 2, 0);
    grid->addWidget(PortList, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BackButton);
    buttons->addWidget(CloseButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid, 1);
    column->addLayout(buttons);
    resize(460, 360);

    // Every handler except Close runs its work through Guarded.
    auto guarded = [](const std::function<void()>& f) { Guarded(f, nullptr); };
    // Typing narrows the list to the names that begin with the text, and an
    // exact name goes there.
    connect(TownBox, &QLineEdit::textEdited, this, [this, guarded](const QString& text) {
        guarded([&] {
            FillList(TownList, TownNames(tables_, text));
            GotoTheTown();
        });
    });
    connect(PortBox, &QLineEdit::textEdited, this, [this, guarded](const QString& text) {
        guarded([&] {
            FillList(PortList, AirportLabels(tables_, labels_, text));
            GotoThePort();
        });
    });
    connect(TownList, &QListWidget::currentTextChanged, this, [this, guarded](const QString& text) {
        guarded([&] {
            // setText does not emit textEdited, so copying the entry into the box does not refill
            // the list from it.
            TownBox->setText(text);
            GotoTheTown();
        });
    });
    connect(PortList, &QListWidget::currentTextChanged, this, [this, guarded](const QString& text) {
        guarded([&] {
            PortBox->setText(text);
            GotoThePort();
        });
    });
    connect(BackButton, &QPushButton::clicked, this, [this, guarded] { guarded([this] { GoBack(); }); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });

    // The lists are filled here directly without moving the map, since neither call goes through
    // GotoTheTown or GotoThePort.
    UpdateTownList(QString());
    UpdatePortList(QString());
    BackLat = view.CenterLat;
    BackLon = view.CenterLon;
}

void GotoWindow::UpdateTownList(const QString& prefix)
{
    TownBox->setText(prefix);
    // The cursor goes after the prefix so further typing extends it.
    TownBox->setCursorPosition(static_cast<int>(prefix.size()));
    FillList(TownList, TownNames(tables_, prefix));
}

void GotoWindow::UpdatePortList(const QString& prefix)
{
    PortBox->setText(prefix);
    PortBox->setCursorPosition(static_cast<int>(prefix.size()));
    FillList(PortList, AirportLabels(tables_, labels_, prefix));
}

void GotoWindow::GotoTheTown()
{
    // A negative index means no town has exactly this name, as while a partial name is being
    // typed, and the map stays where it is.
    const int i = FindTown(tables_, TownBox->text());
    if (i < 0) return;
    const GeoPoint& p = tables_.Towns[i].Position;
    navigation_.GotoPlace(p.Lat * kRadToDeg, p.Lon * kRadToDeg);
}

void GotoWindow::GotoThePort()
{
    // The same lookup for airports goes through the labels choice held by reference, so the labels
    // matched are those of the present Airport Names setting.
    const int i = FindAirport(tables_, labels_, PortBox->text());
    if (i < 0) return;
    const GeoPoint& p = tables_.Airports[i].Position;
    navigation_.GotoPlace(p.Lat * kRadToDeg, p.Lon * kRadToDeg);
}

void GotoWindow::GoBack()
{
    // This is always the centre found at construction; moves made through this window do not
    // change BackLat or BackLon.
    navigation_.GotoPlace(BackLat * kRadToDeg, BackLon * kRadToDeg);
}

}  // namespace korvantis::display::ui
