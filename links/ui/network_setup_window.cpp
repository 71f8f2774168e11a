/*
 * Builds and runs a window that stays on top and edits the network settings held in a NetworkLinks
 * object: the decoded-data server port, the RAW server port and its local-only flag, and the RAW
 * client's port, host and data format. Every edit goes straight to links_ through a handler
 * wrapped in Guarded, so errors come up in a message box. When a value is refused or invalid, the
 * field gets the value in force back. The client's format and port move together: normal sets port
 * 7777 and binary sets 31001, and the four presets drive that same rule through the radio buttons.
 * The creating_ flag lets code check a format button without running that rule.
 */
#include "links/ui/network_setup_window.h"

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
#include <QSignalBlocker>
#include <QScreen>
#include <QVBoxLayout>

#include "links/network_links.h"
#include "platform/guard.h"
#include "platform/settings_file.h"
#include "platform/ui/message_box.h"

namespace korvantis::links::ui {

const char* const NetworkSetupWindow::kActiveSocketText = "Cannot change value while socket is active";

namespace {

void Report(const QString& what)
{
    // Errors are shown with an empty title, so the text alone carries the message.
    ShowMessageBox(MsgKind::Error, QString(), what);
}

}  // namespace

NetworkSetupWindow::NetworkSetupWindow(NetworkLinks& links, std::function<void()> chooseNoMlat, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), links_(links), chooseNoMlat_(std::move(chooseNoMlat))
{
    // Closing, also through CloseWindow, deletes the window, so no pointer to it may be kept after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Network setup"));
    BuildWindow();
    // Must follow BuildWindow, because it writes into and connects the widgets that BuildWindow
    // creates.
    ShowCurrentSettings();
}

void NetworkSetupWindow::BuildWindow()
{
    auto* top = new QVBoxLayout(this);

    auto* server = new QGroupBox(QStringLiteral("Server (decoded data)"), this);
    auto* sl = new QHBoxLayout(server);
    sl->addWidget(new QLabel(QStringLiteral("Portnumber"), server));
    ServerPortEdit = new QLineEdit(server);
    // Lookups by object name must use these strings. For several widgets they differ from the
    // member names, such as Button2 for localHostButton or RAWLocalCheckBox for
    // localRawOnlyCheckBox.
    ServerPortEdit->setObjectName(QStringLiteral("ServerPortEdit"));
    sl->addWidget(ServerPortEdit);
    top->addWidget(server);

    auto* raw = new QGroupBox(QStringLiteral("RAW-data-server"), this);
    auto* rl = new QGridLayout(raw);
    rl->addWidget(new QLabel(QStringLiteral("Portnumber"), raw), 0, 0);
    RawServerPortEdit = new QLineEdit(raw);
    RawServerPortEdit->setObjectName(QStringLiteral("RawServerPortEdit"));
    rl->addWidget(RawServerPortEdit, 0, 1);
    localRawOnlyCheckBox = new QCheckBox(QStringLiteral("send data from local decoder only"), raw);
    localRawOnlyCheckBox->setObjectName(QStringLiteral("RAWLocalCheckBox"));
    rl->addWidget(localRawOnlyCheckBox, 1, 0, 1, 2);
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
    localHostButton = new QPushButton(QStringLiteral("local"), client);
    localHostButton->setObjectName(QStringLiteral("Button2"));
    localHostButton->setToolTip(QStringLiteral("localhost - receive data from this computer"));
    cl->addWidget(localHostButton, 1, 2);

    clientFormatGroup = new QGroupBox(QStringLiteral("dataformat"), client);
    clientFormatGroup->setObjectName(QStringLiteral("clientformatRadioGroup"));
    clientFormatGroup->setToolTip(QStringLiteral("binary for BEAST and RTL1090 only"));
    auto* fl = new QVBoxLayout(clientFormatGroup);
    clientFormatNormal = new QRadioButton(QStringLiteral("normal"), clientFormatGroup);
    clientFormatBinary = new QRadioButton(QStringLiteral("binary"), clientFormatGroup);
    fl->addWidget(clientFormatNormal);
    fl->addWidget(clientFormatBinary);
    // The ids 0 and 1 are the indexes that ClientFormatIndex returns and SetClientFormatIndex
    // takes. Because the group is exclusive, checking one button unchecks the other, and checkedId
    // gives -1 only while neither is checked.
    formatGroup_ = new QButtonGroup(this);
    formatGroup_->setExclusive(true);
    formatGroup_->addButton(clientFormatNormal, 0);
    formatGroup_->addButton(clientFormatBinary, 1);
    cl->addWidget(clientFormatGroup, 2, 0, 1, 2);

    auto* presets = new QGroupBox(QStringLiteral("presets"), client);
    auto* pl = new QVBoxLayout(presets);
    // The lambda takes b by reference, so it fills the member pointer itself.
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

    closeButton = new QPushButton(QStringLiteral("Close"), this);
    closeButton->setObjectName(QStringLiteral("Button1"));
    closeButton->setToolTip(QStringLiteral("close window"));
    top->addWidget(closeButton);
}

void NetworkSetupWindow::ShowCurrentSettings()
{
    // The fields are filled before any handler below is connected, so these writes do not reach
    // links_ as edits.
    creating_ = true;
    ServerPortEdit->setText(QString::number(links_.ServerSocket.Port));
    RawServerPortEdit->setText(QString::number(links_.RawServerSocket.Port));
    RawClientPortEdit->setText(QString::number(links_.ClientSocket.Port));
    RawClientUrlEdit->setText(links_.ClientSocket.Host);
    localRawOnlyCheckBox->setChecked(links_.LocalRawOnly);
    (links_.NetUseBinFormat ? clientFormatBinary : clientFormatNormal)->setChecked(true);
    creating_ = false;

    // Every handler runs under a guard that reports in a message box.
    const auto guarded = [](auto fn) { return [fn] { Guarded(fn, Report); }; };
    connect(ServerPortEdit, &QLineEdit::textChanged, this, guarded([this] { ServerPortEditChange(); }));
    connect(RawServerPortEdit, &QLineEdit::textChanged, this, guarded([this] { RawServerPortEditChange(); }));
    connect(RawClientPortEdit, &QLineEdit::textChanged, this, guarded([this] { RawClientPortEditChange(); }));
    connect(RawClientUrlEdit, &QLineEdit::textChanged, this, guarded([this] { RawClientHostEditChange(); }));
    connect(localRawOnlyCheckBox, &QCheckBox::toggled, this, guarded([this] { ToggleLocalRawOnly(); }));
    // idToggled fires twice for each change: once for the button losing its check and once for the
    // one gaining it. Only the second, and only outside ShowClientFormat, runs the rule, so one
    // change runs it once, and clicking the button already chosen fires nothing.
    connect(formatGroup_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !creating_)
            Guarded([this] { ApplyClientFormat(); }, Report);
    });
    connect(closeButton, &QPushButton::clicked, this, guarded([this] { CloseWindow(); }));
    connect(localHostButton, &QPushButton::clicked, this, guarded([this] { UseLocalHost(); }));
    connect(korvantisButton, &QPushButton::clicked, this, guarded([this] { UseKorvantisPreset(); }));
    connect(beastButton, &QPushButton::clicked, this, guarded([this] { UseBeastPreset(); }));
    connect(rtlButton, &QPushButton::clicked, this, guarded([this] { UseRtl1090Preset(); }));
    connect(sharpButton, &QPushButton::clicked, this, guarded([this] { UseAdsbSharpPreset(); }));

    // Sizing first gives rect() its final size, so the centring is exact. On a 1920×1040 area at
    // 0,0 the centre is (959,519), and a 400×300 window, whose centre is (199,149), moves to
    // (760,370).
    adjustSize();
    // Without a primary screen, the window keeps the position Qt gives it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - rect().center());
    }
}

void NetworkSetupWindow::PortEdited(QLineEdit* edit, int result, quint16 current)
{
    // Refused and Invalid both leave the port as it was, so current holds the port in force
    // whichever argument the caller evaluated first. The Applied case never reads it.
    switch (static_cast<PortEditResult>(result)) {
    case PortEditResult::Applied:
        return;
    case PortEditResult::Refused:
        Report(QString::fromLatin1(kActiveSocketText));
        break;
    case PortEditResult::Invalid:
        // An invalid entry is put back silently; only a refusal for an active socket is reported.
        break;
    }
    // Showing the port in force runs this handler once more, which then
    // finds nothing to change.
    edit->setText(QString::number(current));
}

void NetworkSetupWindow::ServerPortEditChange()
{
    PortEdited(ServerPortEdit, static_cast<int>(links_.SetServerPort(ServerPortEdit->text())),
               links_.ServerSocket.Port);
}

void NetworkSetupWindow::RawServerPortEditChange()
{
    PortEdited(RawServerPortEdit, static_cast<int>(links_.SetRawServerPort(RawServerPortEdit->text())),
               links_.RawServerSocket.Port);
}

void NetworkSetupWindow::RawClientPortEditChange()
{
    PortEdited(RawClientPortEdit, static_cast<int>(links_.SetClientPort(RawClientPortEdit->text())),
               links_.ClientSocket.Port);
}

void NetworkSetupWindow::RawClientHostEditChange()
{
    // The settings file could not hold the host again.
    if (!InitTextStorable(RawClientUrlEdit->text())) {
        Report(InitTextRefusal());
        // Blocked so that the restore does not run this handler again and check the old host once
        // more.
        const QSignalBlocker b(RawClientUrlEdit);
        RawClientUrlEdit->setText(links_.ClientSocket.Host);
        return;
    }
    if (links_.SetClientHost(RawClientUrlEdit->text()))
        return;
    Report(QString::fromLatin1(kActiveSocketText));
    // Not blocked, so the handler runs once more with the host in force.
    RawClientUrlEdit->setText(links_.ClientSocket.Host);
}

void NetworkSetupWindow::ToggleLocalRawOnly()
{
    // Written at once, with no check of the socket state, unlike the ports and the host.
    links_.LocalRawOnly = localRawOnlyCheckBox->isChecked();
}

bool NetworkSetupWindow::ClientPortMayBecome(quint16 port)
{
    // Either case lets the caller go on: an inactive client takes any port, and an active one
    // takes only the port it already has.
    if (!links_.RawClientActive() || port == links_.ClientSocket.Port)
        return true;
    Report(QString::fromLatin1(kActiveSocketText));
    return false;
}

void NetworkSetupWindow::ShowClientFormat(bool binary)
{
    // Restores the earlier value rather than false, so a call made while creating_ is already set
    // leaves it set.
    const bool was = creating_;
    creating_ = true;
    (binary ? clientFormatBinary : clientFormatNormal)->setChecked(true);
    creating_ = was;
}

void NetworkSetupWindow::ApplyClientFormat()
{
    const bool binary = ClientFormatIndex() == 1;
    const quint16 port = binary ? 31001 : 7777;
    // Format and port go together: a port the active client cannot take
    // refuses the format too, so a live stream is not split in the wrong one.
    if (!ClientPortMayBecome(port)) {
        // Puts the radio buttons back to the stored format without running this rule again.
        ShowClientFormat(links_.NetUseBinFormat);
        return;
    }
    // Setting the text runs RawClientPortEditChange, which hands the port to links_; the format is
    // stored only after that.
    RawClientPortEdit->setText(QString::number(port));
    links_.NetUseBinFormat = binary;
}

void NetworkSetupWindow::SelectFormats(std::initializer_list<int> order)
{
    if (order.size() == 0)
        return;
    if (links_.RawClientActive()) {
        // Callers have checked that the port stays, so the last step alone sets the format. It is
        // shown and stored directly, without the port moves the earlier steps would make.
        const bool binary = *(order.end() - 1) == 1;
        ShowClientFormat(binary);
        links_.NetUseBinFormat = binary;
        return;
    }
    // Each step that changes the checked button runs ApplyClientFormat. Starting from normal with
    // {1,0}, the first step sets binary and port 31001 and the second sets normal and 7777, so the
    // rule runs for the final format even when that format was already chosen.
    for (int index : order)
        SetClientFormatIndex(index);
}

int NetworkSetupWindow::ClientFormatIndex() const
{
    return formatGroup_->checkedId();
}

void NetworkSetupWindow::SetClientFormatIndex(int index)
{
    // An index with no button, such as -1, is ignored.
    if (QAbstractButton* b = formatGroup_->button(index))
        b->setChecked(true);
}

void NetworkSetupWindow::CloseWindow()
{
    close();
}

void NetworkSetupWindow::UseLocalHost()
{
    // Goes through the host field's handler, so the same checks apply as for a typed host.
    RawClientUrlEdit->setText(QStringLiteral("127.0.0.1"));
}

void NetworkSetupWindow::UseKorvantisPreset()
{
    if (!ClientPortMayBecome(7777))
        return;
    // Ends on normal with port 7777.
    SelectFormats({1, 0});
}

void NetworkSetupWindow::UseBeastPreset()
{
    if (!ClientPortMayBecome(31001))
        return;
    // Ends on binary with port 31001.
    SelectFormats({0, 1});
}

void NetworkSetupWindow::UseRtl1090Preset()
{
    // Refused, the preset changes nothing, the time-tag clock included.
    if (!ClientPortMayBecome(31001))
        return;
    // Runs before the formats, so it takes effect even when the client is active and only the
    // format is stored.
    chooseNoMlat_();
    SelectFormats({0, 1});
}

void NetworkSetupWindow::UseAdsbSharpPreset()
{
    if (!ClientPortMayBecome(47806))
        return;
    // Leaves normal with port 7777, which the next line replaces by 47806. While the client is
    // active on 47806, the port text stays 47806.
    SelectFormats({1, 0});
    RawClientPortEdit->setText(QStringLiteral("47806"));
}

}  // namespace korvantis::links::ui
