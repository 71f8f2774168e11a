// The interrogator codes ranked for the menu and written at close.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

#include "aircraftdata/interrogator_stats.h"
#include "tests/qt_printers.h"

using namespace korvantis::aircraftdata;

namespace {

// A zeroed count per interrogator code, in the array shape the ranking and stats functions take.
struct Counts {
    int c[kIffCodes] = {};
};

TEST(InterrogatorRankingTest, RankingTable)
{
    struct Case {
        std::vector<std::pair<int, int>> counts;
        IffRanking codes;
    };
    // Five codes come back: counts above 1 ranked highest first, ties to the lower code (7 before
    // 8), only the top five of more (15 down to 11), and free places filled 0, 1, 2 and on; code 5
    // with a count of 1 is not ranked.
    const Case cases[] = {
        {{}, {0, 1, 2, 3, 4}},
        {{{17, 500}, {2, 300}}, {17, 2, 0, 1, 2}},
        {{{5, 1}}, {0, 1, 2, 3, 4}},
        {{{7, 9}, {8, 9}}, {7, 8, 0, 1, 2}},
        {{{10, 2}, {11, 3}, {12, 4}, {13, 5}, {14, 6}, {15, 7}}, {15, 14, 13, 12, 11}},
        {{{0, 1000000000}, {80, 2}}, {0, 80, 0, 1, 2}},
    };
    for (const Case& k : cases) {
        Counts n;
        for (auto [code, count] : k.counts)
            n.c[code] = count;
        EXPECT_EQ(RankInterrogators(n.c), k.codes);
    }
}

TEST(InterrogatorStatsTest, FileHoldsHeardCodesFromOneInOrder)
{
    Counts n;
    n.c[17] = 500;
    n.c[2] = 300;
    n.c[0] = 99;
    // Code 0 is left out despite 99 hits; code 2 prints as II-2 and 17 as SI-1, in code order,
    // each line ending CR LF.
    EXPECT_EQ(InterrogatorStatsText(n.c), QByteArray("II-2 : 300\r\nSI-1 : 500\r\n"));
    QTemporaryDir tmp;
    const QString name = tmp.path() + "/interogatoren.txt";
    {
        QFile old(name);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old text that is longer than the new one\r\n");
    }
    ASSERT_TRUE(SaveInterrogatorStats(name, n.c));
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The shorter new text fully replaces the longer old content.
    EXPECT_EQ(f.readAll(), QByteArray("II-2 : 300\r\nSI-1 : 500\r\n"));
}

TEST(InterrogatorStatsTest, AFileThatCannotBeWrittenIsReported)
{
    QTemporaryDir tmp;
    QFile block(tmp.path() + "/log");
    ASSERT_TRUE(block.open(QIODevice::WriteOnly));
    block.close();
    Counts n;
    n.c[1] = 1;
    QString error;
    // The folder part is a plain file, so the save fails and the error names the file.
    EXPECT_FALSE(SaveInterrogatorStats(tmp.path() + "/log/interogatoren.txt", n.c, &error));
    EXPECT_TRUE(error.contains("interogatoren.txt"));
}

} // namespace
