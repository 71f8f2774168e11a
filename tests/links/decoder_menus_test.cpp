/*
 * Tests the decoder menus on a fixture window with a port and link, covering their start state,
 * what connecting and disconnecting show, hide and disable, the commands that items and mode
 * buttons send, the Beast decoder items and reading the signal voltage from its label. Each test
 * triggers actions, clicks buttons or sends events directly, then checks checked and visible
 * state, the "lit" and "imageIndex" properties, and what the port recorded. Port fields such as
 * Version, Silent and Signal are set before the step that depends on them. Clearing port.Lines
 * first keeps Commands() limited to the next action.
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

#include "links/ui/decoder_menus.h"
#include "tests/links/link_menus_window.h"
#include "tests/links/link_test_support.h"
#include "tests/test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::links;
using namespace korvantis::links::ui;

namespace {

// Adds nothing to DecoderMenusFixture; it only gives these tests their own suite name.
class MenusTest : public DecoderMenusFixture {};

TEST_F(MenusTest, StartState)
{
    EXPECT_TRUE(menus->orvexItem->isChecked());
    EXPECT_TRUE(menus->clock12MHzItem->isChecked());
    // Offset items are picked by index: the default index, index 17 and the off entry are pinned
    // by their texts.
    EXPECT_TRUE(menus->OffsetItems[kOffset100Item]->isChecked());
    EXPECT_EQ(menus->OffsetItems[kOffset100Item]->text(), "100 mV");
    EXPECT_EQ(menus->OffsetItems[17]->text(), "250 mV");
    EXPECT_EQ(menus->OffsetItems[kOffsetOffItem]->text(), "off");
    EXPECT_TRUE(menus->rate115kItem->isChecked());
    EXPECT_TRUE(menus->withDriverItem->isChecked());
    EXPECT_TRUE(menus->noI2cItem->isChecked());
    // Decoder-specific menus and items start hidden and appear only on connect, while the
    // auto-gain item is already visible.
    EXPECT_FALSE(menus->orvexMenu->menuAction()->isVisible());
    EXPECT_FALSE(menus->beastMenu->menuAction()->isVisible());
    EXPECT_FALSE(menus->heartBeatItem->isVisible());
    EXPECT_FALSE(menus->nearTargetsItem->isVisible());
    EXPECT_FALSE(menus->binaryFormatItem->isVisible());
    EXPECT_TRUE(menus->autoGainItem->isVisible());
    EXPECT_TRUE(menus->modeButtons[0]->isChecked());
    EXPECT_EQ(menus->modeGroup->title(), "Orvex-Decoder-Mode");
    EXPECT_EQ(menus->ComLamp->toolTip(), "Com port connected");
    EXPECT_EQ(menus->RxLamp->toolTip(), "receive data");
    EXPECT_FALSE(menus->ComLamp->property("lit").toBool());
}

// Counts the style changes a widget goes through.
class StyleChanges : public QObject {
public:
    // Returning false lets every event go on to the lamp, so counting never changes how it reacts.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(MenusTest, TheReceiveLampLightsAtEveryPollButIsRestyledOnlyWhenItChanges)
{
    // A shown lamp (it sits on the window): a new style sheet restyles it
    // at once.
    window.show();
    StyleChanges changes;
    menus->RxLamp->installEventFilter(&changes);
    menus->FlashRxLamp();
    EXPECT_TRUE(menus->RxLamp->property("lit").toBool());
    // Kept both to compare its text and, further down, its data pointer.
    const QString litSheet = menus->RxLamp->styleSheet();
    EXPECT_EQ(litSheet, "background-color: rgb(255,255,0); border-radius: 7px;");
    const int once = changes.count;
    EXPECT_GE(once, 1);
    // A streaming box flashes the lamp at every tick: no new style each time.
    for (int i = 0; i < 50; ++i)
        menus->FlashRxLamp();
    // An unchanged count shows that flashing an already lit lamp does not set its style sheet
    // again.
    EXPECT_EQ(changes.count, once);
    // The very text set first is still in place: it was not set anew.
    EXPECT_EQ(menus->RxLamp->styleSheet().constData(), litSheet.constData());
    // The lamp goes dark 100 ms after the last poll with bytes.
    ASSERT_TRUE(testsupport::WaitFor([&] { return !menus->RxLamp->property("lit").toBool(); }, 2000));
    EXPECT_EQ(menus->RxLamp->styleSheet(), "background-color: rgb(96,96,96); border-radius: 7px;");
    EXPECT_GT(changes.count, once);
    // Detaches the counter before it is destroyed at the end of the test.
    menus->RxLamp->removeEventFilter(&changes);
}

TEST_F(MenusTest, ConnectShowsTheOwnDecoderControls)
{
    // Set before the connect item fires, so it is in place during the connect sequence.
    port.Version = 11;
    menus->connectItem->trigger();
    EXPECT_TRUE(port.IsOpen());
    EXPECT_TRUE(menus->orvexMenu->menuAction()->isVisible());
    EXPECT_EQ(menus->orvexMenu->title(), "Orvex");
    EXPECT_TRUE(menus->i2cMenu->menuAction()->isVisible());
    EXPECT_TRUE(menus->rs232SpeedMenu->menuAction()->isVisible());
    EXPECT_TRUE(menus->heartBeatItem->isVisible());
    EXPECT_TRUE(menus->modeButtons[2]->isChecked());
    EXPECT_FALSE(menus->connectItem->isEnabled());
    EXPECT_FALSE(menus->selectPortItem->isEnabled());
    EXPECT_FALSE(menus->selectPortPanelButton->isEnabled());
    EXPECT_FALSE(menus->selectPortButton->isEnabled());
    // The port button shows image 25 while connected and 24 again after disconnect.
    EXPECT_EQ(menus->selectPortButton->property("imageIndex").toInt(), 25);
    EXPECT_TRUE(menus->ComLamp->property("lit").toBool());
    EXPECT_EQ(signalLabel.text(), "U-signal = 2500mV");

    port.Lines.clear();
    menus->timeTagItem->trigger();
    EXPECT_TRUE(menus->timeTagItem->isChecked());
    EXPECT_EQ(menus->timeTagItem->text(), "disable time tag");
    EXPECT_EQ(menus->timeTagItem->property("imageIndex").toInt(), 34);
    // Enabling the time tag sends two commands, in this order.
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#43-12-"}));

    port.Lines.clear();
    // Choosing offset 0 sends one command and moves the check off the default item, so the offsets
    // act as one exclusive choice.
    menus->OffsetItems[0]->trigger();
    EXPECT_EQ(port.Commands(), QStringList{"#39-02-01-28-"});
    EXPECT_TRUE(menus->OffsetItems[0]->isChecked());
    EXPECT_FALSE(menus->OffsetItems[kOffset100Item]->isChecked());

    port.Lines.clear();
    menus->modeButtons[4]->click();
    EXPECT_EQ(port.Commands(), QStringList{"#43-14-"});

    menus->disconnectItem->trigger();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(menus->orvexMenu->menuAction()->isVisible());
    EXPECT_TRUE(menus->connectItem->isEnabled());
    EXPECT_FALSE(menus->ComLamp->property("lit").toBool());
    EXPECT_EQ(menus->selectPortButton->property("imageIndex").toInt(), 24);
}

TEST_F(MenusTest, KindsAndBeastItems)
{
    menus->beastItem->trigger();
    EXPECT_TRUE(menus->beastItem->isChecked());
    EXPECT_FALSE(menus->orvexItem->isChecked());
    EXPECT_EQ(link.DecoderSelected, kBeastKind);
    // Even with Silent set, connecting through the panel button shows the Beast menu and hides the
    // mode group.
    port.Silent = true;
    menus->connectPanelButton->click();
    EXPECT_TRUE(menus->beastMenu->menuAction()->isVisible());
    // isVisibleTo judges visibility relative to the window, so the test needs no shown window.
    EXPECT_FALSE(menus->modeGroup->isVisibleTo(&window));
    port.written.clear();
    menus->BeastTimeTags->trigger();
    // The expected bytes are split into two literals because a hex escape would otherwise take in
    // the following 1 and E.
    EXPECT_EQ(port.written, QByteArray("\x1a" "1E"));
    EXPECT_EQ(menus->BeastTimeTags->text(), "disable time tag");
    menus->clock20MHzItem->trigger();
    // MlatClock is in hertz: the 20 MHz item gives 20000000.
    EXPECT_EQ(link.MlatClock(), 20000000);
    EXPECT_TRUE(menus->clock20MHzItem->isChecked());
}

TEST_F(MenusTest, ClickingTheVoltageLabelReadsIt)
{
    menus->connectItem->trigger();
    port.Signal = 64;
    port.Lines.clear();
    // The event type is a release, despite the variable's name; sendEvent delivers it at once, so
    // its effects can be checked as soon as it returns.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&signalLabel, &press);
    // The read command is the second command sent after Lines was cleared.
    EXPECT_EQ(port.Commands().at(1), "#51-01-00-");
    EXPECT_EQ(signalLabel.text(), "U-signal = 312mV");
}

}  // namespace
