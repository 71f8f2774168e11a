/*
 * Tests the serial-port dialog over a SerialSettings it edits in place: the port list comes from
 * an injected PortNames function and UpdateLists fills both combo boxes and selects the entries
 * that match the settings. AcceptSettings writes the chosen port and rate back and accepts;
 * CancelDialog rejects and writes nothing. The port box is editable, so a typed name is taken
 * trimmed, a blank one keeps the old port, and a name containing '=' or '"' is refused with the
 * refusal text from InitTextRefusal while the dialog stays open.
 */
#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "links/ui/port_setup_dialog.h"
#include "platform/settings_file.h"
#include "platform/ui/message_box.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;

namespace {

// The fixed list stands in for the machine's serial ports; UpdateLists must run after PortNames is
// set for the boxes to be filled. The caller owns the returned dialog.
PortSetupDialog* MakeDialog(SerialSettings& s, QStringList ports)
{
    auto* d = new PortSetupDialog(s);
    d->PortNames = [ports] { return ports; };
    d->UpdateLists();
    return d;
}

TEST(PortSetupDialogTest, ListsAndSelection)
{
    SerialSettings s;
    // Spaces around the stored name still select "/dev/ttyUSB1", so the name is trimmed before it
    // is matched.
    s.Port = " /dev/ttyUSB1 ";
    s.BaudRate = 921600;
    std::unique_ptr<PortSetupDialog> d(MakeDialog(s, {"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyUSB1"}));
    EXPECT_EQ(d->windowTitle(), "Setup Com-Port");
    EXPECT_EQ(d->PortComboBox->count(), 3);
    EXPECT_EQ(d->PortComboBox->currentText(), "/dev/ttyUSB1");
    ASSERT_EQ(d->BaudrateComboBox->count(), 6);
    // Rates are listed from fastest down, padded with leading spaces; 921600 sits at index 2.
    const char* rates[] = {"3000000", "1000000", "   921600", "   230400", "   115200", "    19200"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d->BaudrateComboBox->itemText(i), rates[i]);
    EXPECT_EQ(d->BaudrateComboBox->currentIndex(), 2);

    // Values found in neither list leave both boxes with no selection (index -1).
    s.BaudRate = 57600;
    s.Port = "/dev/pts/9";
    d->UpdateLists();
    EXPECT_EQ(d->BaudrateComboBox->currentIndex(), -1);
    EXPECT_EQ(d->PortComboBox->currentIndex(), -1);
}

TEST(PortSetupDialogTest, OkTakesTheSelectionCancelNothing)
{
    SerialSettings s;
    s.Port = "/dev/ttyS0";
    s.BaudRate = 115200;
    std::unique_ptr<PortSetupDialog> d(MakeDialog(s, {"/dev/ttyS0", "/dev/ttyUSB0"}));
    d->PortComboBox->setCurrentIndex(1);
    d->BaudrateComboBox->setCurrentIndex(0);
    // Cancel first: the settings keep their values although other entries are selected.
    d->CancelDialog();
    EXPECT_EQ(d->result(), QDialog::Rejected);
    EXPECT_EQ(s.Port, "/dev/ttyS0");
    EXPECT_EQ(s.BaudRate, 115200);
    d->AcceptSettings();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(s.Port, "/dev/ttyUSB0");
    // Index 1 of the port list and index 0 of the rate list, 3000000, are written.
    EXPECT_EQ(s.BaudRate, 3000000);
}

TEST(PortSetupDialogTest, OkWithoutSelectionKeepsTheSettings)
{
    SerialSettings s;
    s.Port = "/dev/pts/4";   // from the settings file, not listed
    s.BaudRate = 57600;
    // An empty port list and a rate not listed: nothing selected, and Accept leaves both settings
    // unchanged.
    std::unique_ptr<PortSetupDialog> d(MakeDialog(s, {}));
    d->AcceptSettings();
    EXPECT_EQ(s.Port, "/dev/pts/4");
    EXPECT_EQ(s.BaudRate, 57600);
}

TEST(ComSetupForm, ATypedPortIsTakenAndKept)
{
    SerialSettings s;
    s.Port = "/dev/ttyS0";
    std::unique_ptr<PortSetupDialog> d(MakeDialog(s, {"/dev/ttyS0", "/dev/ttyUSB0"}));
    ASSERT_TRUE(d->PortComboBox->isEditable());
    // The spaces around a typed name are dropped before it is stored.
    d->PortComboBox->lineEdit()->setText(" /dev/pts/7 ");
    d->AcceptSettings();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(s.Port, "/dev/pts/7");
    // Shown again, the typed port is in the box though the list lacks it.
    d->UpdateLists();
    // Showing the dialog again keeps the typed name in the box text though it matches no list
    // entry, and accepting again stores it once more.
    EXPECT_EQ(d->PortComboBox->currentIndex(), -1);
    EXPECT_EQ(d->PortComboBox->currentText(), "/dev/pts/7");
    d->AcceptSettings();
    EXPECT_EQ(s.Port, "/dev/pts/7");
}

TEST(ComSetupForm, AnEmptyPortBoxKeepsThePort)
{
    SerialSettings s;
    s.Port = "/dev/ttyUSB0";
    std::unique_ptr<PortSetupDialog> d(MakeDialog(s, {"/dev/ttyUSB0"}));
    ASSERT_TRUE(d->PortComboBox->isEditable());
    // A blank text is treated like no entry: the stored port stays.
    d->PortComboBox->lineEdit()->setText("   ");
    d->AcceptSettings();
    EXPECT_EQ(s.Port, "/dev/ttyUSB0");
}

TEST(ComSetupForm, APortNameTheSettingsCannotHoldIsRefused)
{
    QStringList boxes;
    const MessageBoxHandler old = SetMessageBoxHandler([&](MsgKind, const QString&, const QString& text) {
        boxes << text;
        return MsgButton::Ok;
    });
    SerialSettings s;
    s.Port = "/dev/ttyUSB0";
    std::unique_ptr<PortSetupDialog> d(MakeDialog(s, {"/dev/ttyUSB0"}));
    for (const char* bad : {"/dev/a=b", "/dev/\"x\""}) {
        // The result is set to Rejected before each try, so the check below shows the refusal did
        // not accept the dialog.
        d->setResult(QDialog::Rejected);
        d->PortComboBox->lineEdit()->setText(QString::fromLatin1(bad));
        d->AcceptSettings();
        EXPECT_EQ(s.Port, "/dev/ttyUSB0") << bad;
        EXPECT_NE(d->result(), QDialog::Accepted) << bad;   // the dialog stays for a better name
    }
    // One refusal message per bad name; handler restored afterwards as only non-fatal checks come
    // before it.
    EXPECT_EQ(boxes, (QStringList{InitTextRefusal(), InitTextRefusal()}));
    SetMessageBoxHandler(old);
}

}  // namespace
