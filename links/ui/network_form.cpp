/*
 * Top-level "Network setup" window that edits NetworkLinks directly: server ports, RAW server port
 * with a local-only checkbox, and the RAW client's port, host and data format. BuildWindow creates
 * the widgets; FormCreate fills them from the links and only then connects the handlers, each
 * wrapped by Guarded so failures are shown in a message box. Port and host edits go through the
 * links' setters, and a refused or invalid value puts the value in force back into the field. The
 * format radios and the preset buttons work by writing text into the client port field, so its own
 * change handler does the actual port update.
 */
#include "links/ui/network_form.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

#include "links/network_links.h"
#include "platform/guard.h"
#include "platform/ui/message_box.h"

// Shown when a setter refuses a port or host change.
const char* const TForm4::kActiveSocketText = "Cannot change value while socket is active";

namespace {

void Report(const QString& what)
{
    ShowMessageBox(MsgKind::Error, QString(), what);
}

}  // namespace

TForm4::TForm4(NetworkLinks& links, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), links_(links)
{
    // The window deletes itself when closed, so each close, including Button1, destroys this
    // instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Network setup"));
    BuildWindow();
    FormCreate();
}

void TForm4::BuildWindow()
{
    auto* top = new QVBoxLayout(this);

    auto* server = new QGroupBox(QStringLiteral("Server (decoded data)"), this);
    auto* sl = new QHBoxLayout(server);
    sl->addWidget(new QLabel(QStringLiteral("Portnumber"), server));
    ServerPortEdit = new QLineEdit(server);
    ServerPortEdit->setObjectName(QStringLiteral("ServerPortEdit"));
    sl->addWidget(ServerPortEdit);
    top->addWidget(server);

    auto* raw = new QGroupBox(QStringLiteral("RAW-data-server"), this);
    auto* rl = new QGridLayout(raw);
    rl->addWidget(new QLabel(QStringLiteral("Portnumber"), raw), 0, 0);
    RawServerPortEdit = new QLineEdit(raw);
    RawServerPortEdit->setObjectName(QStringLiteral("RawServerPortEdit"));
    rl->addWidget(RawServerPortEdit, 0, 1);
    RAWLocalCheckBox = new QCheckBox(QStringLiteral("send data from local decoder only"), raw);
    RAWLocalCheckBox->setObjectName(QStringLiteral("RAWLocalCheckBox"));
    rl->addWidget(RAWLocalCheckBox, 1, 0, 1, 2);
    top->addWidget(raw);

    auto* client = new QGroupBox(QStringLiteral("RAW-data-client"), this);
    auto* cl = new QGridLayout(client);
    cl->addWidget(new QLabel(QStringLiteral("Portnumber"), client), 0, 0);
    RawClientPortEdit = new QLineEdit(client);
    RawClientPortEdit->setObjectName(QStringLiteral("RawClientPortEdit"));
    cl->addWidget(RawClientPortEdit, 0, 1);
    cl->addWidget(new QLabel(QStringLiteral("URL"), client), 1, 0);
    RawClientUrlEdit = new QLineEdit(client);
    RawClientUrlEdit->setObjectName(QStringLiteral("RawClientUrlEdit"));
    cl->addWidget(RawClientUrlEdit, 1, 1);
    Button2 = new QPushButton(QStringLiteral("local"), client);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setToolTip(QStringLiteral("localhost - receive data from this computer"));
    cl->addWidget(Button2, 1, 2);

    clientformatRadioGroup = new QGroupBox(QStringLiteral("dataformat"), client);
    clientformatRadioGroup->setObjectName(QStringLiteral("clientformatRadioGroup"));
    clientformatRadioGroup->setToolTip(QStringLiteral("binary for BEAST and RTL1090 only"));
    auto* fl = new QVBoxLayout(clientformatRadioGroup);
    clientformatNormal = new QRadioButton(QStringLiteral("normal"), clientformatRadioGroup);
    clientformatBinary = new QRadioButton(QStringLiteral("binary"), clientformatRadioGroup);
    fl->addWidget(clientformatNormal);
    fl->addWidget(clientformatBinary);
    formatGroup_ = new QButtonGroup(this);
    formatGroup_->setExclusive(true);
    formatGroup_->addButton(clientformatNormal, 0);
    formatGroup_->addButton(clientformatBinary, 1);
    cl->addWidget(clientformatRadioGroup, 2, 0, 1, 2);

    auto* presets = new QGroupBox(QStringLiteral("presets"), client);
    auto* pl = new QVBoxLayout(presets);
    const auto preset = [&](QPushButton*& b, const char* name, const char* caption, const char* hint) {
        b = new QPushButton(QString::fromLatin1(caption), presets);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(QString::fromLatin1(hint));
        pl->addWidget(b);
    };
    preset(korvantisButton, "korvantisButton", "Korvantis", "data-format and port number for Korvantis-server");
    preset(beastButton, "beastButton", "BEAST", "data-format and port number for BEAST-server");
    preset(rtlButton, "rtlButton", "RTL1090", "data-format and port number for RTL1090-server");
    preset(sharpButton, "sharpButton", "ADSB#", "data-format and port number for ADSB#-server");
    cl->addWidget(presets, 2, 2);
    top->addWidget(client);

    Button1 = new QPushButton(QStringLiteral("Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setToolTip(QStringLiteral("close window"));
    top->addWidget(Button1);
}

void TForm4::FormCreate()
{
    // While creating_ is set the format handler ignores radio toggles; it is cleared again before
    // any handler is connected.
    creating_ = true;
    ServerPortEdit->setText(QString::number(links_.ServerSocket.Port));
    RawServerPortEdit->setText(QString::number(links_.ServerSocketRAW.Port));
    RawClientPortEdit->setText(QString::number(links_.ClientSocket.Port));
    RawClientUrlEdit->setText(links_.ClientSocket.Host);
    RAWLocalCheckBox->setChecked(links_.LocalRawOnly);
    (links_.NetUseBinFormat ? clientformatBinary : clientformatNormal)->setChecked(true);
    creating_ = false;

    // Every handler runs under a guard that reports in a message box.
    const auto guarded = [](auto fn) { return [fn] { Guarded(fn, Report); }; };
    // Connected only after the fields are filled, so loading the current values does not call the
    // setters.
    connect(ServerPortEdit, &QLineEdit::textChanged, this, guarded([this] { ServerPortEditChange(); }));
    connect(RawServerPortEdit, &QLineEdit::textChanged, this, guarded([this] { RawServerPortEditChange(); }));
    connect(RawClientPortEdit, &QLineEdit::textChanged, this, guarded([this] { RawClientPortEditChange(); }));
    connect(RawClientUrlEdit, &QLineEdit::textChanged, this, guarded([this] { RawClientUrlEditChange(); }));
    connect(RAWLocalCheckBox, &QCheckBox::toggled, this, guarded([this] { RAWLocalCheckBoxClick(); }));
    // idToggled fires both for the radio being unchecked and for the one being checked; only the
    // checked one runs the handler.
    connect(formatGroup_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !creating_)
            Guarded([this] { clientformatRadioGroupClick(); }, Report);
    });
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, guarded([this] { Button2Click(); }));
    connect(korvantisButton, &QPushButton::clicked, this, guarded([this] { korvantisButtonClick(); }));
    connect(beastButton, &QPushButton::clicked, this, guarded([this] { beastButtonClick(); }));
    connect(rtlButton, &QPushButton::clicked, this, guarded([this] { rtlButtonClick(); }));
    connect(sharpButton, &QPushButton::clicked, this, guarded([this] { sharpButtonClick(); }));

    adjustSize();
    // Centres the window on the available area of the primary screen; without a primary screen it
    // stays where it was placed.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void TForm4::PortEdited(QLineEdit* edit, int result, quint16 current)
{
    // result carries a PortEditResult passed as an int; it is cast back here to choose the
    // reaction.
    switch (static_cast<PortEditResult>(result)) {
    case PortEditResult::Applied:
        return;
    case PortEditResult::Refused:
        // A refusal is reported; an Invalid value is just replaced without a message.
        Report(QString::fromLatin1(kActiveSocketText));
        break;
    case PortEditResult::Invalid:
        break;
    }
    // Showing the port in force runs this handler once more, which then
    // finds nothing to change.
    edit->setText(QString::number(current));
}

void TForm4::ServerPortEditChange()
{
    // The port passed in is read from ServerSocket, which is the value the edit is reset to when
    // the change is not applied.
    PortEdited(ServerPortEdit, static_cast<int>(links_.SetServerPort(ServerPortEdit->text())),
               links_.ServerSocket.Port);
}

void TForm4::RawServerPortEditChange()
{
    // Same flow for the RAW server, with ServerSocketRAW as the source of the port in force.
    PortEdited(RawServerPortEdit, static_cast<int>(links_.SetRawServerPort(RawServerPortEdit->text())),
               links_.ServerSocketRAW.Port);
}

void TForm4::RawClientPortEditChange()
{
    PortEdited(RawClientPortEdit, static_cast<int>(links_.SetClientPort(RawClientPortEdit->text())),
               links_.ClientSocket.Port);
}

void TForm4::RawClientUrlEditChange()
{
    // On refusal the held host is written back, which runs this handler once more with that same
    // host.
    if (links_.SetClientHost(RawClientUrlEdit->text()))
        return;
    Report(QString::fromLatin1(kActiveSocketText));
    RawClientUrlEdit->setText(links_.ClientSocket.Host);
}

void TForm4::RAWLocalCheckBoxClick()
{
    // Takes effect directly, with no check on whether a socket is active.
    links_.LocalRawOnly = RAWLocalCheckBox->isChecked();
}

void TForm4::clientformatRadioGroupClick()
{
    // checkedId is -1 when no radio is checked, which takes the normal branch.
    if (clientformatItemIndex() == 1) {
        // Writing the field starts RawClientPortEditChange, so SetClientPort applies 31001 or
        // reports a refusal and restores the field.
        RawClientPortEdit->setText(QStringLiteral("31001"));
        links_.NetUseBinFormat = true;
    } else {
        RawClientPortEdit->setText(QStringLiteral("7777"));
        links_.NetUseBinFormat = false;
    }
}

int TForm4::clientformatItemIndex() const
{
    return formatGroup_->checkedId();
}

void TForm4::SetclientformatItemIndex(int index)
{
    // An id with no button is ignored.
    if (QAbstractButton* b = formatGroup_->button(index))
        b->setChecked(true);
}

void TForm4::Button1Click()
{
    close();
}

void TForm4::Button2Click()
{
    // Writing the field runs RawClientUrlEditChange, so the host goes through SetClientHost.
    RawClientUrlEdit->setText(QStringLiteral("127.0.0.1"));
}

void TForm4::korvantisButtonClick()
{
    // Checking the other radio first makes sure the final one really toggles to checked and its
    // handler runs. For example, if normal was already checked: binary sets 31001, then normal
    // sets 7777 with text format.
    SetclientformatItemIndex(1);
    SetclientformatItemIndex(0);
}

void TForm4::beastButtonClick()
{
    // Ends on binary, so the last run of the handler sets port 31001 and the binary format.
    SetclientformatItemIndex(0);
    SetclientformatItemIndex(1);
}

void TForm4::rtlButtonClick()
{
    // Called only when a callback is set; then the binary format is selected in the same way as
    // for BEAST.
    if (links_.donotuseMLAT1Click)
        links_.donotuseMLAT1Click();
    SetclientformatItemIndex(0);
    SetclientformatItemIndex(1);
}

void TForm4::sharpButtonClick()
{
    SetclientformatItemIndex(1);
    SetclientformatItemIndex(0);
    // Written after normal format has set 7777, so this port replaces it and goes through the port
    // setter.
    RawClientPortEdit->setText(QStringLiteral("47806"));
}
