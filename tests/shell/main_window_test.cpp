#include <gtest/gtest.h>

#include "shell/form1.h"

TEST(MainWindow, CaptionPanelsAndTimer)
{
    TForm1 small(256, QStringLiteral("small"));
    EXPECT_EQ(small.windowTitle(), QStringLiteral("Korvantis  (small)"));
    EXPECT_EQ(small.Planes().Capacity(), 256);
    const char* panels[6] = {"Center:", "Range:", "Koord:", "Framerate:", "Time:", "Watchlist:"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(small.StatusPanels[i]->text(), QString::fromLatin1(panels[i]));
    EXPECT_EQ(small.Timer1->interval(), 16);
    EXPECT_FALSE(small.Timer1->isActive());
    small.show();
    EXPECT_TRUE(small.close());

    TForm1 big(16384, QStringLiteral("big"));
    EXPECT_TRUE(big.windowTitle().endsWith(QStringLiteral("  (big)")));
    EXPECT_EQ(big.Planes().Capacity(), 16384);
}
