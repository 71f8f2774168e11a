// The decoder's controls in the main window: what the start leaves shown,
// and the state after a disconnect, a reset and the bootloader.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

#include "links/decoder_link.h"
#include "links/ui/decoder_menus.h"
#include "links/ui/port_setup_dialog.h"
#include "platform/settings_file.h"
#include "sim/decoder_sim.h"
#include "sim/pty.h"
#include "tests/links/link_test_support.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::links;
using namespace korvantis::links::ui;
namespace sim = korvantis::sim;

namespace {

class DecoderControlsTest : public ShellFixture {
protected:
    // A started window whose decoder port is a scripted own decoder.
    std::unique_ptr<MainWindow> StartWithScriptedPort()
    {
        auto f = Start();
        port = new ScriptedPort;
        DecoderOf(*f).ReplacePort(std::unique_ptr<SerialPort>(port));
        LinkOf(*f).Exchange().Sleep = [](int) {};
        return f;
    }
    static bool Shown(MainWindow& f, QWidget* w) { return w->isVisibleTo(&f); }

    // The controls a closed port shows: the port items usable, no kind's menu.
    void ExpectPortControlsOfAClosedPort(MainWindow& f)
    {
        DecoderMenus& m = MenusOf(f);
        EXPECT_FALSE(DecoderOf(f).Port().IsOpen());
        EXPECT_TRUE(m.selectPortItem->isEnabled());
        EXPECT_TRUE(m.connectItem->isEnabled());
        EXPECT_TRUE(m.selectPortPanelButton->isEnabled());
        EXPECT_TRUE(m.selectPortButton->isEnabled());
        EXPECT_EQ(m.selectPortButton->property("imageIndex").toInt(), 24);
        EXPECT_FALSE(m.orvexMenu->menuAction()->isVisible());
        EXPECT_FALSE(m.beastMenu->menuAction()->isVisible());
        EXPECT_FALSE(Shown(f, m.ButtonStart));
        EXPECT_FALSE(Shown(f, m.ButtonStop));
    }

    ScriptedPort* port = nullptr;
};

}  // namespace

TEST_F(DecoderControlsTest, TheStartShowsTheModeGroupAndTheVoltageLabels)
{
    auto f = Start();
    ASSERT_TRUE(StartedUp(*f));
    DecoderMenus& m = MenusOf(*f);
    EXPECT_TRUE(Shown(*f, m.modeGroup));
    EXPECT_TRUE(Shown(*f, Child<QLabel>(*f, "Label3")));
    EXPECT_TRUE(Shown(*f, Child<QLabel>(*f, "Label6")));
    EXPECT_EQ(Child<QLabel>(*f, "Label3")->text(), QStringLiteral("U-signal ="));
    EXPECT_EQ(Child<QLabel>(*f, "Label6")->text(), QStringLiteral("U-ref ="));
    // The kinds' menus and buttons wait for a detection.
    ExpectPortControlsOfAClosedPort(*f);
}

TEST_F(DecoderControlsTest, AResetFromTheMenuEndsAsADisconnect)
{
    auto f = StartWithScriptedPort();
    DecoderMenus& m = MenusOf(*f);
    m.connectItem->trigger();
    ASSERT_TRUE(DecoderOf(*f).Port().IsOpen());
    ASSERT_TRUE(m.orvexMenu->menuAction()->isVisible());
    ASSERT_FALSE(m.connectItem->isEnabled());
    m.resetItem->trigger();
    ExpectPortControlsOfAClosedPort(*f);
    // The user can connect again.
    m.connectItem->trigger();
    EXPECT_TRUE(DecoderOf(*f).Port().IsOpen());
    EXPECT_TRUE(m.orvexMenu->menuAction()->isVisible());
    f->close();
}

TEST_F(DecoderControlsTest, TheBootloaderEndsAsADisconnect)
{
    auto f = StartWithScriptedPort();
    DecoderMenus& m = MenusOf(*f);
    m.connectItem->trigger();
    ASSERT_TRUE(DecoderOf(*f).Port().IsOpen());
    m.bootloaderItem->trigger();   // the recorded warning answers OK
    ExpectPortControlsOfAClosedPort(*f);
    f->close();
}

TEST_F(DecoderControlsTest, AfterADisconnectTheModeGroupFollowsTheKind)
{
    auto f = StartWithScriptedPort();
    DecoderMenus& m = MenusOf(*f);
    m.connectItem->trigger();
    m.disconnectItem->trigger();
    ExpectPortControlsOfAClosedPort(*f);
    EXPECT_TRUE(Shown(*f, m.modeGroup));
    EXPECT_TRUE(Shown(*f, Child<QLabel>(*f, "Label3")));

    port->Silent = true;
    m.beastItem->trigger();
    m.connectItem->trigger();
    ASSERT_TRUE(m.beastMenu->menuAction()->isVisible());
    EXPECT_FALSE(Shown(*f, m.modeGroup));
    m.disconnectItem->trigger();
    ExpectPortControlsOfAClosedPort(*f);
    EXPECT_FALSE(Shown(*f, m.modeGroup));
    EXPECT_FALSE(Shown(*f, Child<QLabel>(*f, "Label3")));
    EXPECT_FALSE(Shown(*f, Child<QLabel>(*f, "Label6")));
    f->close();
}

// "select COM-port" with a simulator: its pseudo-terminal is typed into the
// port box, the program connects to it and keeps the port for the next start.
TEST_F(DecoderControlsTest, ASimulatorsPseudoTerminalTypedIntoSelectComPortIsConnected)
{
    sim::OrvexBox box;
    box.SetFirmware(9);
    sim::PtyHarness pty;
    if (!pty.Start(&box))
        GTEST_SKIP() << "no pseudo-terminal: " << pty.ErrorString().toStdString();
    auto f = Start();
    DecoderMenus& m = MenusOf(*f);
    PortSetupDialog& dialog = *m.portSetupDialog;
    // The dialog runs modally: type and press OK once it is up.
    QTimer::singleShot(0, &dialog, [&] {
        if (!dialog.PortComboBox->isEditable()) {
            ADD_FAILURE() << "the port box cannot be typed into";
            dialog.cancelButton->click();
            return;
        }
        dialog.PortComboBox->lineEdit()->setText(pty.SlavePath());
        dialog.okButton->click();
    });
    m.selectPortItem->trigger();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(LinkOf(*f).ComSettings.Port, pty.SlavePath());
    // The box answers within the link's 100 ms read time-out; on a loaded
    // machine a reply may come late, and the user would connect again.
    for (int attempt = 0; attempt < 3 && !DecoderOf(*f).Port().IsOpen(); ++attempt)
        m.connectItem->trigger();
    ASSERT_TRUE(DecoderOf(*f).Port().IsOpen()) << InfoText(*f).toStdString();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(LinkOf(*f).DetectedDecoder(), kOrvexKind);
    EXPECT_TRUE(m.orvexMenu->menuAction()->isVisible());
    EXPECT_EQ(box.ModeNumber(), 2);
    f->close();
    pty.Close();
    EXPECT_TRUE(InitText().contains(WriteInitString(QStringLiteral("ComPort"), pty.SlavePath()).toLatin1() + "\r\n"));
}

// The request items are named by their last switch, not by the mark alone:
// a settings file whose BeastMLAT line clears the mark its TagActiveBeast
// line switched on leaves the Beast's item unchecked under "disable time tag".
TEST_F(DecoderControlsTest, TheTimeTagItemsAfterAStartAreNamedByTheSwitchTheSettingsRan)
{
    {
        auto f = Start();
        DecoderMenus& m = MenusOf(*f);
        EXPECT_EQ(m.timeTagItem->text(), QStringLiteral("enable MLAT"));
        EXPECT_EQ(m.BeastTimeTags->text(), QStringLiteral("enable MLAT"));
        EXPECT_FALSE(m.timeTagItem->property("imageIndex").isValid());
        m.timeTagItem->trigger();
        m.BeastTimeTags->trigger();
        f->close();
    }
    QByteArray init = InitText();
    const QByteArray beastMark = WriteInitBool(QStringLiteral("BeastMLAT"), true).toLatin1() + "\r\n";
    ASSERT_TRUE(init.contains(beastMark));
    init.replace(beastMark, WriteInitBool(QStringLiteral("BeastMLAT"), false).toLatin1() + "\r\n");
    testsupport::Write(dir + QStringLiteral("initfile.txt"), init);

    auto g = Start();
    ASSERT_TRUE(g->SettingsRead());
    DecoderMenus& m = MenusOf(*g);
    EXPECT_TRUE(m.timeTagItem->isChecked());
    EXPECT_EQ(m.timeTagItem->text(), QStringLiteral("disable time tag"));
    EXPECT_EQ(m.timeTagItem->property("imageIndex").toInt(), 34);
    EXPECT_FALSE(m.BeastTimeTags->isChecked());
    EXPECT_EQ(m.BeastTimeTags->text(), QStringLiteral("disable time tag"));
    EXPECT_EQ(m.BeastTimeTags->property("imageIndex").toInt(), 34);
    g->close();
}
