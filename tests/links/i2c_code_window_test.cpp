/*
 * Tests the I2C-code window over a decoder link on a scripted port. The tests type byte codes into
 * the window's edit and take them into the link's code, which is stored with its count first and
 * then the bytes. They also check that bad input is refused with a message box and that the code
 * is sent. The fixture replaces the link's sleep with a no-op and the message box with a recorder
 * that answers OK.
 */
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include "links/ui/i2c_code_window.h"
#include "platform/ui/message_box.h"
#include "tests/links/link_test_support.h"
#include "tests/recording_info_sink.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;

namespace {

class I2cFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        link.Exchange().Sleep = [](int) {};
        // Each box is kept as "caption|text", so a test can check the caption with startsWith; the
        // previous handler is saved in old and put back in TearDown.
        old = SetMessageBoxHandler([this](MsgKind, const QString& c, const QString& t) {
            boxes << c + "|" + t;
            return MsgButton::Ok;
        });
    }
    void TearDown() override { SetMessageBoxHandler(old); }
    ScriptedPort port;
    testsupport::RecordingInfoSink info;
    AttachedBox box;
    Intake intake{info, box};
    RecordingHost host;
    RecordingLogs logs;
    // Members are built in declaration order, so the link comes after the port, intake, box, info,
    // host and logs it is given.
    DecoderLink link{port, intake, box, info, host, logs};
    QStringList boxes;
    MessageBoxHandler old;
};

TEST_F(I2cFormTest, ChangeParsesAndShows)
{
    I2cCodeWindow f(link);
    EXPECT_EQ(f.windowTitle(), "I2C-code setup");
    EXPECT_EQ(f.i2cLabel->text(), "I2C-Commands: ");
    EXPECT_TRUE(f.i2cLabel->font().bold());
    f.i2cEdit->setText("c2 30 8c");
    // "c2 30 8c" becomes 3 bytes: I2cCode[0] holds the count 3, and the edit and label are
    // rewritten as upper-case hex with a dash before each byte.
    EXPECT_TRUE(f.TakeI2cCode());
    EXPECT_EQ(link.I2cCode[0], 3);
    EXPECT_EQ(f.i2cEdit->text(), "-C2-30-8C");
    EXPECT_EQ(f.i2cLabel->text(), "I2C-Commands: -C2-30-8C");
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(I2cFormTest, RefusesTooManyOrTooLargeAndKeepsTheCode)
{
    I2cCodeWindow f(link);
    f.i2cEdit->setText("C2-30-8C-8E-00");
    ASSERT_TRUE(f.TakeI2cCode());
    // The first text has 20 values and the second has 0x1FF, which is over a byte; each gives
    // exactly one box captioned with the window title and leaves the 5-byte code in place.
    for (const QString& text : {QString("1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20"), QString("C2 1FF")}) {
        boxes.clear();
        f.i2cEdit->setText(text);
        EXPECT_FALSE(f.TakeI2cCode());
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].startsWith("I2C-code setup|"));
        EXPECT_EQ(link.I2cCode[0], 5);
        EXPECT_EQ(link.I2cDisplayText(), "-C2-30-8C-8E-00");
    }
}

TEST_F(I2cFormTest, ChangeAndSendChecksIndividualCodeAndSends)
{
    port.Open({});
    I2cCodeWindow f(link);
    f.i2cEdit->setText("c2 30 8c");
    f.ChangeAndSend();
    EXPECT_EQ(link.I2cItemChecked, kI2cFlex);
    // The edit's bytes go out after their count (03); clearing port.Lines makes the second check
    // see only the empty code's round, with count 00.
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#54-03-C2-30-8C-", "#43-00-"}));
    port.Lines.clear();
    f.i2cEdit->setText("");
    f.ChangeAndSend();
    EXPECT_EQ(port.Commands(), (QStringList{"#43-00-", "#54-00-", "#43-00-"}));
}

TEST_F(I2cFormTest, ShowingTheWindowShowsTheCodeHeld)
{
    I2cCodeWindow f(link);
    link.I2cCode[0] = 2;
    link.I2cCode[1] = 0xAB;
    link.I2cCode[2] = 0x01;
    f.i2cEdit->setText("junk");
    f.show();
    // Showing the window overwrites "junk" with the link's held code: a count of 2 and bytes AB
    // and 01 give "-AB-01".
    EXPECT_EQ(f.i2cEdit->text(), "-AB-01");
    f.CloseWindow();
    EXPECT_FALSE(f.isVisible());
}

}  // namespace
