// The port dialog of "select COM-port" and "select GPS-COM-port" in the
// started program: every port name it lists or holds is shown whole, and
// its title has room.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "links/ui/gps_feature.h"
#include "links/ui/port_setup_dialog.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::links;
using namespace korvantis::links::ui;

namespace {

const QString kByIdName = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");

// What the dialog showed of each name, while it was open.
struct Seen {
    bool open = false;
    int titleRoom = 0;          // the dialog's width less its title's letters
    int lineHeight = 0;         // of the dialog's letters
    QStringList cut;            // the names wider than the port box's text room
    int names = 0;
};

// Opens the dialog with its item; while it is up, each name is put into
// the port box and measured there; then "Cancel".
Seen LookAtNames(QAction* item, const QStringList& names)
{
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<PortSetupDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        seen.open = true;
        seen.titleRoom = d->width() - QFontMetrics(d->font()).horizontalAdvance(d->windowTitle());
        seen.lineHeight = QFontMetrics(d->font()).height();
        QLineEdit* edit = d->PortComboBox->lineEdit();
        for (const QString& name : names) {
            const int at = d->PortComboBox->findText(name);
            if (at >= 0)
                d->PortComboBox->setCurrentIndex(at);
            else
                d->PortComboBox->setEditText(name);
            QApplication::processEvents();
            ++seen.names;
            // The line edit keeps 2 px on either side of its text.
            const QMargins m = edit->textMargins();
            const int room = edit->contentsRect().width() - m.left() - m.right() - 4;
            if (QFontMetrics(edit->font()).horizontalAdvance(name) > room)
                seen.cut << name;
        }
        d->cancelButton->click();
    });
    item->trigger();
    return seen;
}

class PortDialogWidthTest : public ShellFixture {};

TEST_F(PortDialogWidthTest, EveryPortNameTheDialogListsOrHoldsIsShownWholeAndItsTitleHasRoom)
{
    auto w = Start();
    w->show();
    QApplication::processEvents();
    struct Case {
        const char* dialog;
        QAction* item;
        QStringList names;
    };
    // The decoder's dialog lists the system's ports; the GPS dialog holds
    // the port of the settings file.
    PortSetupDialog& decoder = *MenusOf(*w).portSetupDialog;
    const QStringList listed{"/dev/ttyS0", "/dev/ttyUSB0", kByIdName};
    decoder.PortNames = [listed] { return listed; };
    LinkOf(*w).ComSettings.Port = QStringLiteral("/dev/ttyUSB0");
    w->Find<GpsFeature>()->Receiver().Settings().Port = kByIdName + QStringLiteral("-2");
    const Case cases[] = {
        {"select COM-port", MenusOf(*w).selectPortItem, listed},
        {"select GPS-COM-port", Child(*w, "selectCOMport1"), {kByIdName + QStringLiteral("-2"), "/dev/ttyUSB0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        ASSERT_NE(c.item, nullptr);
        const Seen seen = LookAtNames(c.item, c.names);
        ASSERT_TRUE(seen.open);
        EXPECT_EQ(seen.names, c.names.size());
        EXPECT_EQ(seen.cut, QStringList());
        // Beside the title's letters, room for a window manager's icon and
        // its three buttons: four squares of a title bar two lines high.
        EXPECT_GE(seen.titleRoom, 4 * 2 * seen.lineHeight);
    }
}

}  // namespace
