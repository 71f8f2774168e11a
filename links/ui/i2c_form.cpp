/*
 * Dialog that edits the individual I2C code stored in a DecoderLink, with the same layout and flow
 * as I2cCodeWindow. The editor and label are refilled from DecoderLink::I2cDisplayText when the
 * dialog is built and on each show. i2cButtonClick parses the text into a local 17-byte buffer and
 * commits it only if ParseI2cText returns no error. Button1Click commits in the same way and then
 * calls the link's other1Click.
 */
#include "links/ui/i2c_form.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "links/decoder_link.h"
#include "platform/ui/message_box.h"

TForm7::TForm7(DecoderLink& link, QWidget* parent) : QDialog(parent), link_(link)
{
    setWindowTitle(QStringLiteral("I2C-code setup"));
    auto* prompt = new QLabel(QStringLiteral("type in new cmd"), this);
    i2cEdit = new QLineEdit(this);
    i2cLabel = new QLabel(QStringLiteral("I2C-Command:"), this);
    QFont bold = i2cLabel->font();
    bold.setBold(true);
    i2cLabel->setFont(bold);
    i2cButton = new QPushButton(QStringLiteral("change"), this);
    Button1 = new QPushButton(QStringLiteral("change and send via I2C"), this);
    Button2 = new QPushButton(QStringLiteral("close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(i2cButton);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(i2cEdit);
    layout->addWidget(i2cLabel);
    layout->addLayout(buttons);

    connect(i2cButton, &QPushButton::clicked, this, [this] { i2cButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    // Shows the link's current code before the first show; showEvent does this again on every
    // later show.
    updatei2ceditor();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {i2cEdit, "i2cEdit"},
              {i2cLabel, "i2cLabel"},
              {i2cButton, "i2cButton"},
              {Button1, "Button1"},
              {Button2, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

void TForm7::showEvent(QShowEvent* e)
{
    // The refresh comes before the base handler, so the code is already current when the dialog
    // appears.
    updatei2ceditor();
    QDialog::showEvent(e);
}

void TForm7::updatei2ceditor()
{
    const QString display = link_.I2cDisplayText();
    i2cEdit->setText(display);
    i2cLabel->setText(QStringLiteral("I2C-Commands: ") + display);
}

bool TForm7::i2cButtonClick()
{
    // A local zeroed buffer keeps the link's code unchanged whenever parsing fails.
    uint8_t code[17] = {};
    const QString why = DecoderLink::ParseI2cText(i2cEdit->text(), code);
    if (!why.isEmpty()) {
        // The code held stays as it was.
        ShowMessageBox(MsgKind::Warning, QStringLiteral("I2C-code setup"), why);
        return false;
    }
    // The link's 17 bytes are overwritten only after a clean parse; the redraw then shows them as
    // the link formats them.
    std::copy(code, code + 17, link_.I2cCode);
    updatei2ceditor();
    return true;
}

void TForm7::Button1Click()
{
    // other1Click runs only when the text was taken; after a warning nothing is sent.
    if (i2cButtonClick())
        link_.other1Click();
}

void TForm7::Button2Click() { close(); }
