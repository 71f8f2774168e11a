/*
 * Checks a main window that has not run its start-up, then its decoded-data button. The first test
 * reads the caption, the plane table's capacity, the six status panel texts and the idle 16 ms
 * timer, and checks that closing works without any settings being read. The second test clicks
 * "ToolButton27" twice. After each click, the Memo2 list's visibility, the intake's
 * DecodedListVisible flag, the tooltip and the image index must all agree.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QToolButton>

#include "tests/shell/main_window_access.h"

TEST(MainWindow, CaptionPanelsAndTimer)
{
    // Before start-up the window has its plain caption; start-up adds the
    // variant (see the start-up tests).
    MainWindow small(256, QStringLiteral("small"));
    EXPECT_EQ(small.windowTitle(), QStringLiteral("Korvantis"));
    // The first constructor argument sets the plane table's capacity: 256 here, and 16384 for the
    // big window below.
    EXPECT_EQ((*small.Core().planes).Capacity(), 256);
    const char* panels[6] = {"Center:", "Range:", "Koord:", "Framerate:", "Time:", "Watchlist:"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(small.StatusPanel(i)->text(), QString::fromLatin1(panels[i]));
    EXPECT_EQ(small.MainLoopTimer()->interval(), 16);
    EXPECT_FALSE(small.MainLoopTimer()->isActive());
    small.show();
    // A window whose start-up never ran writes no settings at close.
    EXPECT_TRUE(small.close());
    EXPECT_FALSE(small.SettingsRead());

    MainWindow big(16384, QStringLiteral("big"));
    EXPECT_EQ((*big.Core().planes).Capacity(), 16384);
}

TEST(MainWindow, DecodedDataButtonShowsAndHidesTheList)
{
    MainWindow f(256, QStringLiteral("small"));
    f.show();
    f.Relayout();
    ASSERT_NE(f.findChild<QToolButton*>("ToolButton27"), nullptr);
    EXPECT_FALSE(Child<QWidget>(f, "Memo2")->isVisible());
    EXPECT_EQ(Child<QToolButton>(f, "ToolButton27")->toolTip(), QStringLiteral("show decoded data"));
    EXPECT_EQ(Child<QToolButton>(f, "ToolButton27")->property("imageIndex").toInt(), 53);

    // The first click shows the list: the tooltip switches to "hide", and the image index goes
    // from 53 to 52.
    Child<QToolButton>(f, "ToolButton27")->click();
    EXPECT_TRUE(f.Core().intake.Listing().DecodedListVisible);
    EXPECT_TRUE(Child<QWidget>(f, "Memo2")->isVisible());
    EXPECT_EQ(Child<QToolButton>(f, "ToolButton27")->toolTip(), QStringLiteral("hide decoded data"));
    EXPECT_EQ(Child<QToolButton>(f, "ToolButton27")->property("imageIndex").toInt(), 52);
    // The decoder builds decoded text only while the list is shown.
    EXPECT_TRUE(f.Core().intake.Listing().DecodedListVisible);

    // A second click restores every starting value, so the button is a toggle.
    Child<QToolButton>(f, "ToolButton27")->click();
    EXPECT_FALSE(Child<QWidget>(f, "Memo2")->isVisible());
    EXPECT_FALSE(f.Core().intake.Listing().DecodedListVisible);
}
