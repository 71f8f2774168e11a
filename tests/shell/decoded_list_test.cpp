#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>
#include <QTest>

#include "intake/ui/decoded_list.h"
#include "intake/ui/lists_feature.h"
#include "sim/fake_serial_port.h"
#include "tests/shell/main_window_access.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::intake;
using namespace korvantis::intake::ui;
namespace sim = korvantis::sim;

namespace {

class DecodedListWindow : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        f = Start();
        f->resize(1200, 900);
        f->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        lists = f->Find<ListsFeature>();
        list = Child<DecodedListView>(*f, "Memo2");
        if (!list->isVisible())
            Child<QToolButton>(*f, "ToolButton27")->click();
        ASSERT_TRUE(list->isVisible());
        lists->ClearDecodedList();
    }
    void TearDown() override
    {
        f->close();
        f.reset();
        ShellFixture::TearDown();
    }

    // n lines "line <k>" for the next batch, numbered on from the last.
    void Lines(int n)
    {
        QStringList& collected = f->Core().logs.DecodedListLines;
        for (int i = 0; i < n; ++i)
            collected << QStringLiteral("line %1").arg(next++);
    }
    int Rows() const { return list->model()->rowCount(); }
    QString Row(int r) const { return list->model()->index(r, 0).data().toString(); }
    QPoint At(int r) const { return list->visualRect(list->model()->index(r, 0)).center(); }
    // The lowest row a user sees in the list.
    QString LastRowInView() const
    {
        QApplication::processEvents();
        for (int y = list->viewport()->height() - 4; y >= 0; y -= 4) {
            const QModelIndex i = list->indexAt(QPoint(4, y));
            if (i.isValid())
                return i.data().toString();
        }
        return QString();
    }

    std::unique_ptr<MainWindow> f;
    ListsFeature* lists = nullptr;
    DecodedListView* list = nullptr;
    int next = 0;
};

// Lines picked with the mouse or the keyboard go to the clipboard as text,
// one a line, in the list's order whatever the order they were picked in.
TEST_F(DecodedListWindow, SelectedLinesAreCopiedAsText)
{
    Lines(40);
    lists->Flush();
    ASSERT_EQ(Rows(), 40);
    list->scrollToTop();
    QApplication::processEvents();
    struct Case {
        const char* what;
        std::function<void()> pick;
        QString copied;
    };
    auto lines = [](int from, int to) {
        QStringList l;
        for (int i = from; i <= to; ++i)
            l << QStringLiteral("line %1").arg(i);
        return l.join(QLatin1Char('\n'));
    };
    const Case cases[] = {
        {"a click", [&] { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(3)); }, lines(3, 3)},
        {"a click and a shift-click above it",
         [&] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(7));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ShiftModifier, At(2));
         },
         lines(2, 7)},
        {"control-clicks apart",
         [&] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(9));
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, At(1));
         },
         lines(1, 1) + QLatin1Char('\n') + lines(9, 9)},
        {"shift and the arrow keys",
         [&] {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, At(4));
             QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
             QTest::keyClick(list, Qt::Key_Down, Qt::ShiftModifier);
         },
         lines(4, 6)},
    };
    for (const Case& c : cases) {
        QApplication::clipboard()->clear();
        c.pick();
        list->setFocus();
        QTest::keySequence(list, QKeySequence::Copy);
        EXPECT_EQ(QApplication::clipboard()->text(), c.copied) << c.what;
    }
    // "Select All" takes every line, those the clicks added among them.
    QTest::keySequence(list, QKeySequence::SelectAll);
    QTest::keySequence(list, QKeySequence::Copy);
    const QStringList all = QApplication::clipboard()->text().split(QLatin1Char('\n'));
    ASSERT_EQ(all.size(), Rows());
    EXPECT_EQ(all.first(), QStringLiteral("line 0"));
    EXPECT_EQ(all.last(), Row(Rows() - 1));
    EXPECT_TRUE(all.contains(QStringLiteral("--data listing disabled")));
}

// The list keeps one line more than the main loop's limit, the newest;
// the loop's rate step then empties it, and only then.
TEST_F(DecodedListWindow, TheListKeepsTheNewestLinesUpToItsLimitAndIsEmptiedPastIt)
{
    auto* port = new sim::FakeSerialPort;
    DecoderOf(*f).ReplacePort(std::unique_ptr<SerialPort>(port));
    port->open = true;
    struct Case {
        int lines;         // in one batch, or in two halves a batch apart
        bool halves;
        int kept;          // rows shown after the batches
        int afterRateStep; // rows left by the rate step
    };
    const int limit = MainLoop::kListLimit;
    const Case cases[] = {
        {limit, false, limit, limit},
        {limit + 1, false, limit + 1, 0},
        {limit + 5000, false, limit + 1, 0},
        {limit + 5000, true, limit + 1, 0},
        {3 * limit, true, limit + 1, 0},
    };
    for (const Case& c : cases) {
        lists->ClearDecodedList();
        next = 0;
        if (c.halves) {
            Lines(c.lines / 2);
            lists->Flush();
            Lines(c.lines - c.lines / 2);
        } else {
            Lines(c.lines);
        }
        lists->Flush();
        ASSERT_EQ(Rows(), c.kept) << c.lines;
        EXPECT_EQ(Row(c.kept - 1), QStringLiteral("line %1").arg(c.lines - 1)) << c.lines;
        EXPECT_EQ(Row(0), QStringLiteral("line %1").arg(c.lines - c.kept)) << c.lines;
        EXPECT_EQ(LastRowInView(), QStringLiteral("line %1").arg(c.lines - 1)) << c.lines;

        f->Core().loop.RateTicks = 1500;
        f->Tick();
        ASSERT_EQ(f->Core().loop.RateTicks, 0);
        EXPECT_EQ(Rows(), c.afterRateStep) << c.lines;
        // The list takes lines again afterwards.
        Lines(3);
        lists->Flush();
        EXPECT_EQ(LastRowInView(), QStringLiteral("line %1").arg(next - 1)) << c.lines;
    }
}

// Lines that wait for their batch are bounded as well: a hidden list that
// was left with a long burst shows the newest of it when shown again.
TEST_F(DecodedListWindow, ALongBurstWaitingForTheListKeepsItsNewestLines)
{
    auto* button = Child<QToolButton>(*f, "ToolButton27");
    Lines(10);
    lists->ShowTick(1);
    Lines(2 * ListsFeature::kDecodedLinesKept);
    lists->ShowTick(1);
    button->click();
    ASSERT_FALSE(list->isVisible());
    button->click();
    ASSERT_TRUE(list->isVisible());
    ASSERT_EQ(Rows(), ListsFeature::kDecodedLinesKept);
    EXPECT_EQ(Row(Rows() - 1), QStringLiteral("line %1").arg(next - 1));
    EXPECT_EQ(Row(0), QStringLiteral("line %1").arg(next - ListsFeature::kDecodedLinesKept));
}

}  // namespace
