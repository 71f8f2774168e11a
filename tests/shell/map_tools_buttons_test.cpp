#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QFile>
#include <QPushButton>

#include "display/ui/map_feature.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::display;
using namespace korvantis::display::ui;

namespace {
class MapToolsButtonsTest : public ShellFixture {};
}  // namespace

TEST_F(MapToolsButtonsTest, HiddenAfterStartAndDoWhatTheySay)
{
    auto w = Start();
    auto* bar = Child<QWidget>(*w, "MapToolButtons");
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    auto& points = w->Find<MapFeature>()->Display().Tables.MapPoints;
    const int before = points.Count();
    Child<QPushButton>(*w, "Button6")->click();   // "Start"
    EXPECT_EQ(points.Count(), before + 3);
    Child<QPushButton>(*w, "Button7")->click();   // "Post"
    EXPECT_EQ(points.Count(), before + 4);
    Child<QPushButton>(*w, "Button4")->click();   // "Mapout"
    EXPECT_TRUE(InfoText(*w).contains("0 nullzeilen entfernt"));
    // Named after the loaded border file, in the maps folder itself.
    EXPECT_TRUE(QFile::exists(dir + "maps/somewhere_borders.map"));
    EXPECT_TRUE(QFile::exists(dir + "maps/somewhere_borders.map_states.txt"));
    Child<QPushButton>(*w, "Button5")->click();   // "shrink"
    EXPECT_TRUE(InfoText(*w).contains(QString::number(before + 4) + " Punkte")) << InfoText(*w).toStdString();
    // Both points lie at the same centre: a closed ring of no size, removed.
    EXPECT_TRUE(InfoText(*w).contains("1 flecken gefunden"));
    EXPECT_TRUE(InfoText(*w).contains("2 fleckenpunkte entfernt"));
}

TEST_F(MapToolsButtonsTest, TimerButtonStartsTheMainLoopUntilTheSourcesDecideAgain)
{
    auto w = Start();
    auto* button = Child<QPushButton>(*w, "Button3");
    EXPECT_EQ(button->text(), QString("Timer an"));
    EXPECT_TRUE(button->isHidden() || !button->isVisibleTo(w.get()));
    ASSERT_FALSE(w->MainLoopTimer()->isActive());
    button->click();
    EXPECT_TRUE(w->MainLoopTimer()->isActive());
    // The next change of a source applies the rule again.
    w->Core().timer.SetRawClientOn(false);
    EXPECT_FALSE(w->MainLoopTimer()->isActive());
}
