#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QToolButton>

#include "shell/form1.h"

TEST(MainWindow, CaptionPanelsAndTimer)
{
    // Before start-up the window has its plain caption; start-up adds the
    // variant (see the start-up tests).
    TForm1 small(256, QStringLiteral("small"));
    EXPECT_EQ(small.windowTitle(), QStringLiteral("Korvantis"));
    EXPECT_EQ(small.Planes().Capacity(), 256);
    const char* panels[6] = {"Center:", "Range:", "Koord:", "Framerate:", "Time:", "Watchlist:"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(small.StatusPanels[i]->text(), QString::fromLatin1(panels[i]));
    EXPECT_EQ(small.Timer1->interval(), 16);
    EXPECT_FALSE(small.Timer1->isActive());
    small.show();
    // A window whose start-up never ran writes no settings at close.
    EXPECT_TRUE(small.close());
    EXPECT_FALSE(small.SettingsRead);

    TForm1 big(16384, QStringLiteral("big"));
    EXPECT_EQ(big.Planes().Capacity(), 16384);
}

TEST(MainWindow, DecodedDataButtonShowsAndHidesTheList)
{
    TForm1 f(256, QStringLiteral("small"));
    f.show();
    f.FormResize();
    ASSERT_NE(f.ToolButton27, nullptr);
    EXPECT_FALSE(f.Memo2->isVisible());
    EXPECT_EQ(f.ToolButton27->toolTip(), QStringLiteral("show decoded data"));
    EXPECT_EQ(f.ToolButton27->property("imageIndex").toInt(), 53);

    f.ToolButton27->click();
    EXPECT_TRUE(f.Memo2visible());
    EXPECT_TRUE(f.Memo2->isVisible());
    EXPECT_EQ(f.ToolButton27->toolTip(), QStringLiteral("hide decoded data"));
    EXPECT_EQ(f.ToolButton27->property("imageIndex").toInt(), 52);
    // The decoder builds decoded text only while the list is shown.
    EXPECT_TRUE(f.decoder().Memo2visible);

    f.ToolButton27->click();
    EXPECT_FALSE(f.Memo2->isVisible());
    EXPECT_FALSE(f.decoder().Memo2visible);
}
