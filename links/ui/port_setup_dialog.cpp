#include "links/ui/port_setup_dialog.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <utility>

#include "links/decoder_link.h"
#include "platform/settings_file.h"
#include "platform/ui/message_box.h"
#include "platform/ui/screen_room.h"

namespace korvantis::links::ui {

namespace {
QStringList DecoderPortRates()
{
    QStringList rates;
    for (const char* rate : kPortSetupRates)
        rates << QString::fromLatin1(rate);
    return rates;
}
}  // namespace

PortSetupDialog::PortSetupDialog(SerialSettings& settings, QWidget* parent)
    : PortSetupDialog(settings, DecoderPortRates(), parent)
{
}

PortSetupDialog::PortSetupDialog(SerialSettings& settings, QStringList rates, QWidget* parent)
    : QDialog(parent), settings_(settings), rates_(std::move(rates))
{
    setWindowTitle(QStringLiteral("Setup Com-Port"));
    auto* group = new QGroupBox(QStringLiteral("Settings"), this);
    auto* grid = new QGridLayout(group);
    PortComboBox = new QComboBox(group);
    // The list holds the ports the system names; any other device path
    // (a pseudo-terminal, an adapter under another name) can be typed in.
    // It is checked when the port opens.
    PortComboBox->setEditable(true);
    PortComboBox->setInsertPolicy(QComboBox::NoInsert);
    BaudrateComboBox = new QComboBox(group);
    grid->addWidget(new QLabel(QStringLiteral("Port"), group), 0, 0);
    grid->addWidget(PortComboBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Baud rate"), group), 1, 0);
    grid->addWidget(BaudrateComboBox, 1, 1);

    okButton = new QPushButton(QStringLiteral("OK"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    okButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okButton);
    buttons->addWidget(cancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(okButton, &QPushButton::clicked, this, [this] { AcceptSettings(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { CancelDialog(); });
    UpdateLists();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {PortComboBox, "PortComboBox"},
              {BaudrateComboBox, "BaudrateComboBox"},
              {okButton, "Button1"},
              {cancelButton, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

void PortSetupDialog::showEvent(QShowEvent* e)
{
    UpdateLists();
    QDialog::showEvent(e);
}

void PortSetupDialog::UpdateLists()
{
    PortComboBox->clear();
    const QStringList names = PortNames ? PortNames() : QStringList();
    PortComboBox->addItems(names);
    const QString current = settings_.Port.trimmed();
    const int portIndex = static_cast<int>(names.indexOf(current));
    PortComboBox->setCurrentIndex(portIndex);
    // A port the list lacks (typed earlier or from the settings file) is
    // shown as text.
    if (portIndex < 0)
        PortComboBox->setEditText(current);

    FitPortNames(names, current);

    BaudrateComboBox->clear();
    int rateIndex = -1;
    for (int i = 0; i < rates_.size(); ++i) {
        const QString& item = rates_[i];
        BaudrateComboBox->addItem(item);
        if (item.trimmed().toInt() == settings_.BaudRate)
            rateIndex = i;
    }
    BaudrateComboBox->setCurrentIndex(rateIndex);
}

void PortSetupDialog::FitPortNames(const QStringList& names, const QString& current)
{
    // The port box as wide as the longest name it lists or holds (a name
    // under /dev/serial/by-id/ runs to some sixty letters), with the room
    // the style gives its frame and arrow.
    const QFontMetrics letters(PortComboBox->fontMetrics());
    int widest = letters.horizontalAdvance(current);
    for (const QString& name : names)
        widest = std::max(widest, letters.horizontalAdvance(name));
    QStyleOptionComboBox option;
    option.initFrom(PortComboBox);
    option.editable = true;
    const QSize box = PortComboBox->style()->sizeFromContents(QStyle::CT_ComboBox, &option,
                                                              QSize(widest + 2 * letters.averageCharWidth(), 0),
                                                              PortComboBox);
    // A name longer than the screens are wide is cut, not the dialog.
    PortComboBox->setMinimumWidth(std::min(box.width(), ScreensRoom().width() * 3 / 4));
    // The title readable beside the window manager's icon and buttons,
    // about four squares of a title bar two lines high.
    const QFontMetrics title(font());
    setMinimumWidth(title.horizontalAdvance(windowTitle()) + 8 * title.height());
    if (width() < minimumSizeHint().width())
        adjustSize();
}

void PortSetupDialog::AcceptSettings()
{
    // The port box's text, chosen from the list or typed; an empty box keeps
    // the port there is.
    const QString port = PortComboBox->currentText().trimmed();
    // The settings file could not hold the name again: the dialog stays.
    if (!InitTextStorable(port)) {
        ShowMessage(InitTextRefusal());
        return;
    }
    if (!port.isEmpty())
        settings_.Port = port;
    if (BaudrateComboBox->currentIndex() >= 0)
        settings_.BaudRate = BaudrateComboBox->currentText().trimmed().toInt();
    accept();
}

void PortSetupDialog::CancelDialog() { reject(); }

}  // namespace korvantis::links::ui
