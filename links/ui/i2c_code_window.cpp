/*
 * Dialog for viewing and editing the 17-byte individual I2C code held by a DecoderLink. The text
 * field and the bold label are filled from the link's display text when the dialog is built and
 * again on every show. "change" parses the field into a scratch buffer and copies it into the link
 * only when parsing reports no error. "change and send via I2C" does the same and then, only on
 * success, asks the link to choose the individual code.
 */
#include "links/ui/i2c_code_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <initializer_list>
#include <utility>

#include "links/decoder_link.h"
#include "platform/ui/message_box.h"

namespace korvantis::links::ui {

I2cCodeWindow::I2cCodeWindow(DecoderLink& link, QWidget* parent) : QDialog(parent), link_(link)
{
    setWindowTitle(QStringLiteral("I2C-code setup"));
    auto* prompt = new QLabel(QStringLiteral("type in new cmd"), this);
    i2cEdit = new QLineEdit(this);
    i2cLabel = new QLabel(QStringLiteral("I2C-Command:"), this);
    QFont bold = i2cLabel->font();
    bold.setBold(true);
    i2cLabel->setFont(bold);
    changeButton = new QPushButton(QStringLiteral("change"), this);
    changeAndSendButton = new QPushButton(QStringLiteral("change and send via I2C"), this);
    closeButton = new QPushButton(QStringLiteral("close"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(changeButton);
    buttons->addWidget(changeAndSendButton);
    buttons->addWidget(closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(i2cEdit);
    layout->addWidget(i2cLabel);
    layout->addLayout(buttons);

    connect(changeButton, &QPushButton::clicked, this, [this] { TakeI2cCode(); });
    connect(changeAndSendButton, &QPushButton::clicked, this, [this] { ChangeAndSend(); });
    connect(closeButton, &QPushButton::clicked, this, [this] { CloseWindow(); });
    // Fills the field and label from the link straight away; showEvent repeats this each time the
    // dialog is shown.
    UpdateI2cEditor();
    // Object names as the members are called, so tests and tools can find
    // the widgets by name.
    for (const auto& [object, name] : std::initializer_list<std::pair<QObject*, const char*>>{
              {i2cEdit, "i2cEdit"},
              {i2cLabel, "i2cLabel"},
              {changeButton, "i2cButton"},
              {changeAndSendButton, "Button1"},
              {closeButton, "Button2"}})
        object->setObjectName(QLatin1String(name));
}

void I2cCodeWindow::showEvent(QShowEvent* e)
{
    // Refreshing before the base event runs means the dialog opens with the link's current code,
    // including changes made while it was hidden.
    UpdateI2cEditor();
    QDialog::showEvent(e);
}

void I2cCodeWindow::UpdateI2cEditor()
{
    const QString display = link_.I2cDisplayText();
    i2cEdit->setText(display);
    i2cLabel->setText(QStringLiteral("I2C-Commands: ") + display);
}

bool I2cCodeWindow::TakeI2cCode()
{
    // Parsing writes into this zeroed buffer first, so a rejected text never touches
    // link_.I2cCode.
    uint8_t code[17] = {};
    // An empty result means the text parsed; otherwise it holds the reason shown in the warning.
    const QString why = DecoderLink::ParseI2cText(i2cEdit->text(), code);
    if (!why.isEmpty()) {
        // The code held stays as it was.
        ShowMessageBox(MsgKind::Warning, QStringLiteral("I2C-code setup"), why);
        return false;
    }
    // All 17 bytes are replaced together, then the editor is redrawn from the link, so the field
    // shows the stored code in the link's own format.
    std::copy(code, code + 17, link_.I2cCode);
    UpdateI2cEditor();
    return true;
}

void I2cCodeWindow::ChangeAndSend()
{
    // A rejected text leaves both the held code and the link's code choice as they were.
    if (TakeI2cCode())
        link_.ChooseIndividualI2cCode();
}

void I2cCodeWindow::CloseWindow() { close(); }

}  // namespace korvantis::links::ui
