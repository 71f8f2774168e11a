#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "intake/line_ring.h"

using namespace korvantis::intake;

namespace {

QStringList Numbered(int from, int to)
{
    QStringList l;
    for (int i = from; i < to; ++i)
        l << QString::number(i);
    return l;
}

QStringList Kept(const LineRing& r)
{
    QStringList l;
    for (int i = 0; i < r.Size(); ++i)
        l << r.At(i);
    return l;
}

// Whatever the mix of single lines, batches and emptying, the ring holds
// the newest lines up to its capacity, oldest first, and counts them all.
TEST(LineRing, KeepsTheNewestLinesInOrder)
{
    struct Step {
        int lines;        // added, numbered on from the last; -1 empties
        bool batch;       // taken as one list rather than one at a time
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int from, to;     // the numbers kept at the end
    };
    const int cap = 10;
    const Case cases[] = {
        {"below the capacity", {{7, false}}, 0, 7},
        {"round the ring twice", {{25, false}}, 15, 25},
        {"a batch longer than the ring", {{4, false}, {23, true}}, 17, 27},
        {"a long batch into a ring half grown", {{5, true}, {12, true}, {3, false}}, 10, 20},
        {"emptied, then half full", {{14, false}, {-1, false}, {6, false}}, 14, 20},
        {"emptied, then a long batch", {{3, false}, {-1, false}, {11, true}, {2, true}}, 6, 16},
    };
    for (const Case& c : cases) {
        LineRing ring(cap);
        int next = 0;
        for (const Step& s : c.steps) {
            if (s.lines < 0) {
                ring.Clear();
                EXPECT_TRUE(ring.IsEmpty()) << c.what;
                continue;
            }
            QStringList lines = Numbered(next, next + s.lines);
            next += s.lines;
            if (s.batch) {
                ring.Take(lines);
                EXPECT_TRUE(lines.isEmpty()) << c.what;
            } else {
                for (const QString& l : lines)
                    ring.Append(l);
            }
        }
        EXPECT_EQ(Kept(ring), Numbered(c.from, c.to)) << c.what;
        EXPECT_EQ(ring.End(), next) << c.what;
        EXPECT_EQ(ring.First(), c.from) << c.what;
    }
}

}  // namespace
