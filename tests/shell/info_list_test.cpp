// The info list "RAW-data and Info": every part writes its lines to it, and
// the list shows each line once, in the order the lines were written.
#include "tests/shell/shell_fixture.h"

#include "tests/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>

#include "intake/ui/info_list.h"
#include "intake/ui/lists_feature.h"
#include "mapdata/ui/map_data_feature.h"
#include "shell/main_window.h"
#include "sim/fake_serial_port.h"

using namespace korvantis::intake;
using namespace korvantis::intake::ui;
using namespace korvantis::mapdata;
using namespace korvantis::mapdata::ui;
using namespace korvantis::shell;
namespace sim = korvantis::sim;

namespace {

QStringList ShownLines(const QPlainTextEdit& view)
{
    const QString text = view.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// ---- the list on its own ----

TEST(InfoListLines, LinesWaitForTheWidgetAndForTheEndOfAHold)
{
    InfoList list;
    QPlainTextEdit view;
    // Before the list has its widget (start-up), lines wait.
    list.AddInfoLine(QStringLiteral("early 1"));
    list.AddInfoLine(QStringLiteral("early 2"));
    EXPECT_EQ(list.Count(), 0);
    list.ShowIn(view);
    EXPECT_EQ(ShownLines(view), (QStringList{"early 1", "early 2"}));
    // Outside a hold a line is shown at once.
    list.AddInfoLine(QStringLiteral("at once"));
    EXPECT_EQ(ShownLines(view).last(), QStringLiteral("at once"));
    {
        // A hold (the main loop's tick) keeps them until its end, even
        // when a second hold starts and ends within it.
        const InfoList::Hold tick(list);
        list.AddInfoLine(QStringLiteral("tick 1"));
        {
            const InfoList::Hold inner(list);
            list.AddInfoLine(QStringLiteral("tick 2"));
        }
        list.AddInfoLine(QString());
        EXPECT_EQ(ShownLines(view).size(), 3);
    }
    EXPECT_EQ(ShownLines(view), (QStringList{"early 1", "early 2", "at once", "tick 1", "tick 2", ""}));
    EXPECT_EQ(list.Count(), 6);
    list.Clear();
    EXPECT_TRUE(view.toPlainText().isEmpty());
    list.AddInfoLine(QStringLiteral("after the clear"));
    EXPECT_EQ(ShownLines(view), QStringList{"after the clear"});
}

// ---- the running program ----

class InfoListInTheWindow : public ShellFixture {
protected:
    void Put(const QString& relative, const QString& fixture)
    {
        QDir().mkpath(QFileInfo(dir + relative).absolutePath());
        QFile in(QStringLiteral(KV_FIXTURES "/mapdata/") + fixture);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << fixture.toStdString();
        QFile out(dir + relative);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(in.readAll());
    }
};

TEST_F(InfoListInTheWindow, LinesOfTheCoresAppearInTheirOrderEachOnce)
{
    auto w = Start();
    ASSERT_TRUE(StartedUp(*w));
    Put(QStringLiteral("extra/citys.txt"), QStringLiteral("citys.txt"));
    auto* port = new sim::FakeSerialPort;
    DecoderOf(*w).ReplacePort(std::unique_ptr<SerialPort>(port));
    LinkOf(*w).Exchange().Sleep = [](int) {};
    const int before = InfoListLines(*w).size();

    // The intake: the first time tag sets the time base.
    Intake& intake = w->Core().intake;
    intake.PortRx.Latest = intake.PortRx.Previous = 46000.5;
    intake.TagToTime(intake.PortRx, 0.0);
    // The decoder link: a port on which no decoder answers.
    LinkOf(*w).OpenPortAndDetect();
    ASSERT_FALSE(port->open);
    // The lists: a click on the info list lists every frame ...
    w->Find<ListsFeature>()->InfoListClick();
    // ... and the intake lists the frame the main loop's tick takes.
    port->open = true;
    // (the text after the frame lets the splitter take it at once)
    port->Receive("*8D4840D6202CC371C32CE0576098;\r\n" + QByteArray(64, '-'));
    w->Tick();
    // The map data: the towns loaded again.
    w->Find<MapDataFeature>()->LoadTowns();
    // The main loop: the frame-rate history halved.
    w->Core().loop.CompressFramerates();

    const QStringList lines = InfoListLines(*w).mid(before);
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("initiate 0-time to "))) << lines[0].toStdString();
    EXPECT_EQ(lines.mid(1), (QStringList{"### No Decoder detected !", "++RAW-data listing enabled",
                                          "*8D4840D6202CC371C32CE0576098;", "4 Towns loaded", "Compress Frameraten"}));
    // The whole list holds each of them once.
    const QStringList all = InfoListLines(*w);
    for (const QString& line : lines)
        EXPECT_EQ(all.count(line), 1) << line.toStdString();
}

} // namespace
