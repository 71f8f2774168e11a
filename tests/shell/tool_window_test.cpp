/*
 * Tests ToolWindow, which keeps a top-level window, a checkable menu item and toggle buttons in
 * step, and NewestWindow, which holds the most recently taken window. The fixture binds one
 * window, item and button to a ToolWindow and records every visibilityChanged value, so each test
 * can check showing, hiding, the close box and the window's own hide()/show(). Tests also check
 * which rectangle is remembered in Place, which rectangle BoundsToSave returns, and how
 * AddPlaceSettings reads and writes the four place rows.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"
#include "tests/recording_info_sink.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include "platform/settings_file.h"
#include "platform/ui/tool_window.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;

namespace {

class ToolWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 200);
        item.setCheckable(true);
        tool.SetItem(&item);
        tool.AddButton(&button);
        // Each signal appends its flag, so a test can check both how many changes there were and
        // their order, as in {true, false} after show then close.
        QObject::connect(&tool, &ToolWindow::visibilityChanged, [this](bool on) { changes.push_back(on); });
    }
    QWidget main;
    // A top-level window, so pos() is a screen position and showing or hiding it never depends on
    // main being shown.
    QWidget window{nullptr, Qt::Window};
    QAction item{QStringLiteral("decoder status")};
    QToolButton button;
    // Declared after window, so the tool is built after the window it refers to and destroyed
    // before it.
    ToolWindow tool{window};
    std::vector<bool> changes;
};

TEST_F(ToolWindowTest, FirstShowWithoutAPlaceLeavesTheWindowWhereItIs)
{
    window.move(40, 30);
    const QPoint at = window.pos();
    item.trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(item.isChecked());
    // Place is still default here with no width, so the show does not move the window.
    EXPECT_EQ(window.pos(), at);
    EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(ToolWindowTest, HideThenShowReturnsToTopLeftWithTheSizeItHasNow)
{
    item.trigger();
    window.move(120, 80);
    window.resize(310, 210);
    const QPoint at = window.pos();
    button.click();   // hide
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(item.isChecked());
    // Hiding stores the position and size at the moment of hiding into Place.
    EXPECT_EQ(tool.Place.Left, at.x());
    EXPECT_EQ(tool.Place.Top, at.y());
    EXPECT_EQ(tool.Place.Width, 310);
    EXPECT_EQ(tool.Place.Height, 210);
    window.move(500, 500);
    window.resize(400, 250);
    item.trigger();   // show
    // Showing moves the window back to Place's corner but keeps the size it has at the time of
    // showing: 400x250, not the stored 310x210.
    EXPECT_EQ(window.pos(), at);
    EXPECT_EQ(window.size(), QSize(400, 250));
}

TEST_F(ToolWindowTest, APlaceWithoutWidthIsNotUsed)
{
    tool.Place = WindowRect{70, 60, 0, 100};
    window.move(10, 20);
    const QPoint at = window.pos();
    // Width 0 makes Place count as unset, so the window stays at (10, 20).
    tool.ShowHide(true);
    EXPECT_EQ(window.pos(), at);
    tool.ShowHide(false);
    tool.Place = WindowRect{70, 60, 5, 100};
    tool.ShowHide(true);
    // WindowRect's fields run Top, Left, Width, Height, so {70, 60, 5, 100} puts the window at x
    // 60, y 70.
    EXPECT_EQ(window.pos(), QPoint(60, 70));
}

TEST_F(ToolWindowTest, TheCloseBoxKeepsTheCheckMarkInStep)
{
    // Mended: a window closed by its close box used to leave its item
    // checked, so the next click only unchecked it and showed nothing.
    item.trigger();
    window.move(150, 90);
    const QPoint at = window.pos();
    // close() must behave like a hide through the item: it unchecks the item, stores Place and
    // emits false.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(item.isChecked());
    EXPECT_EQ(tool.Place.Left, at.x());
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
    item.trigger();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(item.isChecked());
    EXPECT_EQ(window.pos(), at);

    // hide() and show() from the window's own code count too.
    window.hide();
    EXPECT_FALSE(item.isChecked());
    window.show();
    EXPECT_TRUE(item.isChecked());
    EXPECT_TRUE(tool.Checked());
}

TEST_F(ToolWindowTest, AWindowNeverShownOrPlacedSavesTheRectangleItRead)
{
    // Mended: a window never shown in the run used to write its design
    // bounds over the place remembered from the last run.
    tool.Place = WindowRect{11, 22, 333, 444};
    // Assigning Place does not count as placing; only moving or showing the window does.
    EXPECT_FALSE(tool.PlacedThisRun());
    const WindowRect r = tool.BoundsToSave();
    EXPECT_EQ(r.Top, 11);
    EXPECT_EQ(r.Left, 22);
    EXPECT_EQ(r.Width, 333);
    EXPECT_EQ(r.Height, 444);

    window.move(71, 62);   // placed by the program
    EXPECT_TRUE(tool.PlacedThisRun());
    // Once the window is moved, its live geometry is saved instead of the rectangle that was read.
    EXPECT_EQ(tool.BoundsToSave().Left, window.x());
}

TEST_F(ToolWindowTest, AWindowShownDuringTheRunSavesItsBoundsShownOrHidden)
{
    tool.ShowHide(true);
    window.move(90, 80);
    window.resize(320, 230);
    EXPECT_EQ(tool.BoundsToSave().Width, 320);
    tool.ShowHide(false);
    window.move(95, 85);   // moved while hidden, then the program ends
    const WindowRect r = tool.BoundsToSave();
    // Even while hidden, a window shown during this run saves where it is now, not the Place it
    // was hidden at.
    EXPECT_EQ(r.Left, window.x());
    EXPECT_EQ(r.Top, window.y());
    EXPECT_EQ(r.Height, 230);
}

TEST_F(ToolWindowTest, PlaceSettingsRowsInOrderReadAndWritten)
{
    InitFile t;
    t.SetGroup(0);
    main.move(5, 6);
    main.resize(700, 500);
    tool.AddPlaceSettings(t, QStringLiteral("FilterForm"), &main);
    // The rows are registered in the order Left, Top, Width, Height under the given prefix, and
    // Render writes them in that order.
    EXPECT_EQ(t.Keys(), (QStringList{"FilterFormLeft", "FilterFormTop", "FilterFormWidth", "FilterFormHeight"}));
    testsupport::RecordingInfoSink memo;
    t.ApplyLine(WriteInitInt("FilterFormLeft", 33), memo);
    t.ApplyLine(WriteInitInt("FilterFormTop", 44), memo);
    t.ApplyLine(WriteInitInt("FilterFormWidth", 550), memo);
    t.ApplyLine(InitKeyLine("FilterFormHeight", "x"), memo);
    EXPECT_EQ(tool.Place.Left, 33);
    EXPECT_EQ(tool.Place.Top, 44);
    EXPECT_EQ(tool.Place.Width, 550);
    EXPECT_EQ(tool.Place.Height, main.height());   // no number: the main window's value
    // Only the unreadable Height value is reported to the sink, as a single line.
    EXPECT_EQ(memo.lines.size(), 1);
    const QString text = QString::fromLatin1(t.Render("d"));
    EXPECT_TRUE(text.contains(WriteInitInt("FilterFormLeft", 33) + "\r\n" + WriteInitInt("FilterFormTop", 44) +
                              "\r\n" + WriteInitInt("FilterFormWidth", 550) + "\r\n"))
        << text.toStdString();

    // Shown and then hidden: the place it was hidden at.
    tool.ShowHide(true);
    const QPoint at = window.pos();
    tool.ShowHide(false);
    const QString after = QString::fromLatin1(t.Render("d"));
    // Rendering reads Place at render time, so after the hide it writes the position the window
    // was hidden at.
    EXPECT_TRUE(after.contains(WriteInitInt("FilterFormLeft", at.x()))) << after.toStdString();
}

TEST(NewestWindowTest, FreedWhenClosedAndTheHolderGoesNull)
{
    QWidget parent;
    NewestWindow<QWidget> newest;
    EXPECT_EQ(newest.Get(), nullptr);
    QPointer<QWidget> a = newest.Take(new QWidget(&parent, Qt::Window));
    a->show();
    QPointer<QWidget> b = newest.Take(new QWidget(&parent, Qt::Window));
    b->show();
    EXPECT_EQ(newest.Get(), b.data());
    EXPECT_TRUE(newest.Holds(b));
    EXPECT_FALSE(newest.Holds(a));
    a->close();
    // Closing only schedules the deletion, so deferred deletes must be run before the QPointer can
    // become null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_EQ(newest.Get(), b.data());
    b->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    // Once the held window is freed, the holder is empty and converts to false.
    EXPECT_EQ(newest.Get(), nullptr);
    EXPECT_FALSE(static_cast<bool>(newest));
}

} // namespace
