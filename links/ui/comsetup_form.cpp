/*
 * A dialog that edits the decoder port's SerialSettings in place, with one combo box for the port
 * names PortNames reports and one for the six bit rates in kComSetupRates. updateLists rebuilds
 * both boxes from the current settings when the dialog is constructed and again each time it is
 * shown, so ports that appeared in the meantime are listed and the selection follows settings
 * changed elsewhere. OK writes the selections back and accepts; Cancel rejects and leaves the
 * settings as they were.
 */
#include "links/ui/comsetup_form.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "links/decoder_link.h"

TComSetup::TComSetup(SerialSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setWindowTitle(QStringLiteral("Setup Com-Port"));
    auto* group = new QGroupBox(QStringLiteral("Settings"), this);
    auto* grid = new QGridLayout(group);
    PortComboBox = new QComboBox(group);
    BaudrateComboBox = new QComboBox(group);
    grid->addWidget(new QLabel(QStringLiteral("Port"), group), 0, 0);
    grid->addWidget(PortComboBox, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Baud rate"), group), 1, 0);
    grid->addWidget(BaudrateComboBox, 1, 1);

    Button1 = new QPushButton(QStringLiteral("OK"), this);
    Button2 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Filled once here so that the combo boxes already hold items before the first showing.
    updateLists();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {PortComboBox, "PortComboBox"},
              {BaudrateComboBox, "BaudrateComboBox"},
              {Button1, "Button1"},
              {Button2, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

void TComSetup::showEvent(QShowEvent* e)
{
    // The lists are rebuilt before the base class shows the dialog, so what appears is the set of
    // ports present now.
    updateLists();
    QDialog::showEvent(e);
}

void TComSetup::updateLists()
{
    PortComboBox->clear();
    // An empty PortNames function yields no ports instead of being called.
    const QStringList names = PortNames ? PortNames() : QStringList();
    PortComboBox->addItems(names);
    // indexOf gives -1 when the trimmed saved port is not among the names. Index -1 leaves the box
    // with no selection, which Button1Click reads as "keep the setting".
    PortComboBox->setCurrentIndex(static_cast<int>(names.indexOf(settings_.Port.trimmed())));

    BaudrateComboBox->clear();
    int rateIndex = -1;
    // Exactly six entries are read from the table. Both sides are compared after trimming and
    // conversion to int, so padding in the table's text does not prevent a match. A BaudRate
    // matching no entry leaves rateIndex at -1, which means no selection.
    for (int i = 0; i < 6; ++i) {
        const QString item = QString::fromLatin1(kComSetupRates[i]);
        BaudrateComboBox->addItem(item);
        if (item.trimmed().toInt() == settings_.BaudRate)
            rateIndex = i;
    }
    BaudrateComboBox->setCurrentIndex(rateIndex);
}

void TComSetup::Button1Click()
{
    // A list without a selection keeps the setting it has (a port given in
    // the settings file need not be in the list).
    if (PortComboBox->currentIndex() >= 0)
        settings_.Port = PortComboBox->currentText();
    // Stored as the integer value of the trimmed text; toInt gives 0 for text that is not a
    // number.
    if (BaudrateComboBox->currentIndex() >= 0)
        settings_.BaudRate = BaudrateComboBox->currentText().trimmed().toInt();
    // Runs only after both settings have been written, so whoever waits on the accepted result
    // sees the new values.
    accept();
}

void TComSetup::Button2Click() { reject(); }
