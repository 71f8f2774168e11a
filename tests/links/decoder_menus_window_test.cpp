/*
 * Drives DecoderMenus against a scripted port through menu triggers, button clicks and a mouse
 * release on a label, and checks check marks, captions, images, lamps, label texts and the
 * commands the port received. Every test gets a fresh fixture: a link whose pauses cost nothing,
 * menus built on a window that is never shown, and two labels bound for the voltage readings.
 * Before each step, the tests clear port.Lines and then read Commands(), expecting only the
 * commands of that step.
 */
#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "links/ui/decoder_menus_window.h"
#include "tests/links/link_test_support.h"

namespace {

class MenusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Replaced by a lambda that returns at once, so any pause the link asks for costs no test
        // time; it is set before the menus are built, so they already see it.
        link.Sleep = [](int) {};
        menus = new DecoderMenus(link, &window);
        // The two labels get their readings appended to their captions, as "U-signal = 2500mV"
        // shows after the connect.
        menus->BindLabels(&label3, &label6);
    }
    ScriptedPort port;
    Intake intake;
    // Members are initialized in declaration order, so port and intake must stay declared above
    // the link that is built from them.
    DecoderLink link{port, intake};
    QLabel label3{"U-signal ="}, label6{"U-ref ="};
    QWidget window;
    DecoderMenus* menus = nullptr;
};

// The state before any connect: the menus of each device kind stay hidden, and the defaults are
// checked.
TEST_F(MenusTest, StartState)
{
    EXPECT_TRUE(menus->Orvex2->isChecked());
    EXPECT_TRUE(menus->N12MHz1->isChecked());
    EXPECT_TRUE(menus->OffsetItems[kOffset100Item]->isChecked());
    EXPECT_EQ(menus->OffsetItems[kOffset100Item]->text(), "100 mV");
    EXPECT_EQ(menus->OffsetItems[17]->text(), "250 mV");
    EXPECT_EQ(menus->OffsetItems[kOffsetOffItem]->text(), "off");
    EXPECT_TRUE(menus->N115kbit1->isChecked());
    EXPECT_TRUE(menus->withdriver1->isChecked());
    EXPECT_TRUE(menus->donotuse1->isChecked());
    EXPECT_FALSE(menus->Orvex1->menuAction()->isVisible());
    EXPECT_FALSE(menus->Beast2->menuAction()->isVisible());
    EXPECT_FALSE(menus->enableheartbeat1->isVisible());
    EXPECT_FALSE(menus->closetargets1->isVisible());
    EXPECT_FALSE(menus->binarydataformat1->isVisible());
    EXPECT_TRUE(menus->automatic1->isVisible());
    EXPECT_TRUE(menus->RadioItems[0]->isChecked());
    EXPECT_EQ(menus->RadioGroup1->title(), "Orvex-Decoder-Mode");
    EXPECT_EQ(menus->ComLamp->toolTip(), "Com port connected");
    EXPECT_EQ(menus->RxLamp->toolTip(), "receive data");
    EXPECT_FALSE(menus->ComLamp->property("lit").toBool());
}

TEST_F(MenusTest, ConnectShowsTheOwnDecoderControls)
{
    // Set before the connect so that the detection reads this firmware.
    port.Version = 11;
    menus->connect1->trigger();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(menus->Orvex1->menuAction()->isVisible());
    EXPECT_EQ(menus->Orvex1->title(), "Orvex");
    EXPECT_TRUE(menus->I2C1->menuAction()->isVisible());
    EXPECT_TRUE(menus->RS232speed1->menuAction()->isVisible());
    EXPECT_TRUE(menus->enableheartbeat1->isVisible());
    EXPECT_TRUE(menus->RadioItems[2]->isChecked());
    // Once connected, the connect and port selection controls are disabled until the disconnect
    // enables them again.
    EXPECT_FALSE(menus->connect1->isEnabled());
    EXPECT_FALSE(menus->selcetCOMport1->isEnabled());
    EXPECT_FALSE(menus->Button1->isEnabled());
    EXPECT_FALSE(menus->ToolButton16->isEnabled());
    // The image index follows the connection: 25 while connected, 24 again after the disconnect
    // below.
    EXPECT_EQ(menus->ToolButton16->property("imageIndex").toInt(), 25);
    EXPECT_TRUE(menus->ComLamp->property("lit").toBool());
    EXPECT_EQ(label3.text(), "U-signal = 2500mV");

    port.Lines.clear();
    menus->usetimetag1->trigger();
    EXPECT_TRUE(menus->usetimetag1->isChecked());
    EXPECT_EQ(menus->usetimetag1->text(), "disable time tag");
    EXPECT_EQ(menus->usetimetag1->property("imageIndex").toInt(), 34);
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#43-12-"}));

    port.Lines.clear();
    // The offset items form one exclusive set: checking item 0 unchecks the 100 mV default.
    menus->OffsetItems[0]->trigger();
    EXPECT_EQ(port.Commands(), QStringList{"#39-02-01-28-"});
    EXPECT_TRUE(menus->OffsetItems[0]->isChecked());
    EXPECT_FALSE(menus->OffsetItems[kOffset100Item]->isChecked());

    port.Lines.clear();
    menus->RadioItems[4]->click();
    EXPECT_EQ(port.Commands(), QStringList{"#43-14-"});

    menus->disconnect1->trigger();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(menus->Orvex1->menuAction()->isVisible());
    EXPECT_TRUE(menus->connect1->isEnabled());
    EXPECT_FALSE(menus->ComLamp->property("lit").toBool());
    EXPECT_EQ(menus->ToolButton16->property("imageIndex").toInt(), 24);
}

TEST_F(MenusTest, KindsAndBeastItems)
{
    menus->Beast1->trigger();
    EXPECT_TRUE(menus->Beast1->isChecked());
    EXPECT_FALSE(menus->Orvex2->isChecked());
    EXPECT_EQ(link.DecoderSelected, kBeastKind);
    // With the port silent, clicking Button2 still shows the Beast menu and hides the mode group.
    port.Silent = true;
    menus->Button2->click();
    EXPECT_TRUE(menus->Beast2->menuAction()->isVisible());
    // isVisibleTo is used because the window is never shown, so isVisible would be false for every
    // child.
    EXPECT_FALSE(menus->RadioGroup1->isVisibleTo(&window));
    port.written.clear();
    menus->enabletimetag1->trigger();
    EXPECT_EQ(port.written, QByteArray("\x1a" "1E"));
    EXPECT_EQ(menus->enabletimetag1->text(), "disable time tag");
    menus->N20MHz1->trigger();
    // The clock is counted in Hz: the 20 MHz item gives 20000000.
    EXPECT_EQ(link.MlatClock(), 20000000);
    EXPECT_TRUE(menus->N20MHz1->isChecked());
}

TEST_F(MenusTest, ClickingTheVoltageLabelReadsIt)
{
    menus->connect1->trigger();
    // The reading the scripted port will report; the label below shows the value the link derives
    // from it.
    port.Signal = 64;
    port.Lines.clear();
    // A left-button release at (1, 1) is the event the label reacts to here; sendEvent delivers it
    // at once, with no event loop.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&label3, &press);
    // Only the second command is checked; it is the one the voltage read sends.
    EXPECT_EQ(port.Commands().at(1), "#51-01-00-");
    EXPECT_EQ(label3.text(), "U-signal = 312mV");
}

}  // namespace
