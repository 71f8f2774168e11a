// The "Network setup" window: what it shows at creation, the port and host
// edits with their refusals, the local button, the check box, the format
// rule and the four presets.
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include "links/ui/network_setup_window.h"
#include "platform/ui/message_box.h"
#include "tests/links/links_fixture.h"

using namespace korvantis::platform;
using namespace korvantis::platform::ui;
using namespace korvantis::links;
using namespace korvantis::links::ui;

using namespace links_test;

namespace {

// Gives each test a fresh Station with its links, a message-box hook that records instead of
// showing, and a counter for the MLAT-off callback, so a test can check what the window changed,
// what it refused and what it reported.
struct FormFixture : ::testing::Test {
    Station st;
    NetworkLinks& links = *st.links;
    QStringList boxes;
    // Holds the hook that was in place before SetUp; TearDown puts it back because the new hook
    // captures this and must not outlive the fixture.
    MessageBoxHandler old;
    int mlatOff = 0;

    void SetUp() override
    {
        // Every box the window raises lands in boxes and is answered Ok at once, so a refusal
        // never blocks the test and the tests can count messages and compare their text.
        old = SetMessageBoxHandler([this](MsgKind, const QString&, const QString& text) {
            boxes << text;
            return MsgButton::Ok;
        });
        // Known server ports, so the creation test can compare the edit texts with "30003" and
        // "7777".
        links.ServerSocket.Port = 30003;
        links.RawServerSocket.Port = 7777;
    }
    void TearDown() override { SetMessageBoxHandler(old); }
    // Each call builds a separate window over the same links; the unique_ptr deletes it when the
    // test's scope ends.
    std::unique_ptr<NetworkSetupWindow> Form() { return std::make_unique<NetworkSetupWindow>(links, NoMlat()); }
    // The decoder link's "do not use MLAT", counted.
    std::function<void()> NoMlat()
    {
        // Captures this, so the callback is valid only while the fixture lives, which covers every
        // window a test makes.
        return [this] { ++mlatOff; };
    }
};

}  // namespace

TEST_F(FormFixture, CreationShowsTheCurrentValues)
{
    // Client values different from any preset, so the check below shows the edits mirror the links
    // rather than defaults.
    links.ClientSocket.Port = 1234;
    links.ClientSocket.Host = QStringLiteral("feed.example.invalid");
    links.LocalRawOnly = true;
    links.NetUseBinFormat = true;
    auto f = Form();
    EXPECT_EQ(f->windowTitle(), QStringLiteral("Network setup"));
    EXPECT_TRUE(f->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(f->ServerPortEdit->text(), QStringLiteral("30003"));
    EXPECT_EQ(f->RawServerPortEdit->text(), QStringLiteral("7777"));
    EXPECT_EQ(f->RawClientPortEdit->text(), QStringLiteral("1234"));
    EXPECT_EQ(f->RawClientUrlEdit->text(), QStringLiteral("feed.example.invalid"));
    EXPECT_TRUE(f->localRawOnlyCheckBox->isChecked());
    EXPECT_EQ(f->localRawOnlyCheckBox->text(), QStringLiteral("send data from local decoder only"));
    // The format shows "binary" without the format rule moving the port.
    EXPECT_EQ(f->ClientFormatIndex(), 1);
    // Opening with binary already set leaves the port at 1234, where clicking the binary button
    // moves it to 31001 (FormatRuleSetsPortAndFormat).
    EXPECT_EQ(links.ClientSocket.Port, 1234);
    EXPECT_EQ(f->clientFormatGroup->title(), QStringLiteral("dataformat"));
    EXPECT_EQ(f->clientFormatGroup->toolTip(), QStringLiteral("binary for BEAST and RTL1090 only"));
    EXPECT_EQ(f->clientFormatNormal->text(), QStringLiteral("normal"));
    EXPECT_EQ(f->clientFormatBinary->text(), QStringLiteral("binary"));
    EXPECT_EQ(f->localHostButton->text(), QStringLiteral("local"));
    EXPECT_EQ(f->localHostButton->toolTip(), QStringLiteral("localhost - receive data from this computer"));
    EXPECT_EQ(f->closeButton->text(), QStringLiteral("Close"));
    EXPECT_EQ(f->closeButton->toolTip(), QStringLiteral("close window"));
    EXPECT_TRUE(boxes.isEmpty());

    // A second window over the same links with the normal format shows index 0, and building it
    // leaves the port at 1234 too.
    links.NetUseBinFormat = false;
    auto g = Form();
    EXPECT_EQ(g->ClientFormatIndex(), 0);
    EXPECT_EQ(links.ClientSocket.Port, 1234);
}

TEST_F(FormFixture, PortEditsTakeOnlyPortNumbers)
{
    auto f = Form();
    // Pairs each edit with the port field it writes, so the same accept-and-refuse checks run over
    // all three.
    const struct {
        QLineEdit* edit;
        quint16* port;
    } edits[] = {{f->ServerPortEdit, &links.ServerSocket.Port},
                 {f->RawServerPortEdit, &links.RawServerSocket.Port},
                 {f->RawClientPortEdit, &links.ClientSocket.Port}};
    for (const auto& e : edits) {
        // A valid number is written to the links as soon as the text is set, with no confirming
        // step.
        e.edit->setText(QStringLiteral("8080"));
        EXPECT_EQ(*e.port, 8080);
        // Letters, zero, one above 65535, a minus sign and an empty text are each refused: the
        // port stays 8080 and the edit is put back to "8080", with no message box (checked at the
        // end).
        for (const char* bad : {"77a", "0", "65536", "-1", ""}) {
            e.edit->setText(QString::fromLatin1(bad));
            EXPECT_EQ(*e.port, 8080) << bad;
            EXPECT_EQ(e.edit->text(), QStringLiteral("8080")) << bad;
        }
        // 65535, the top of the range, is still taken.
        e.edit->setText(QStringLiteral("65535"));
        EXPECT_EQ(*e.port, 65535);
    }
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(FormFixture, ChangesOfActiveSocketsAreRefused)
{
    // All three sockets are started before the window opens, so each of the four edits below meets
    // an active socket.
    links.ServerSocket.Port = FreePort();
    links.RawServerSocket.Port = FreePort();
    links.ServerStartStop();
    links.RawServerStartStop();
    links.ClientSocket.Host = QStringLiteral("127.0.0.1");
    links.ClientSocket.Port = FreePort();
    links.RawClientStartStop();
    ASSERT_TRUE(links.ServerActive() && links.RawServerActive() && links.RawClientActive());
    const quint16 server = links.ServerSocket.Port, raw = links.RawServerSocket.Port,
                  client = links.ClientSocket.Port;
    auto f = Form();
    f->ServerPortEdit->setText(QStringLiteral("4000"));
    f->RawServerPortEdit->setText(QStringLiteral("4001"));
    f->RawClientPortEdit->setText(QStringLiteral("4002"));
    f->RawClientUrlEdit->setText(QStringLiteral("10.1.2.3"));
    // One message per refused edit, all with the same text, and neither the links nor the edits
    // keep the typed values.
    EXPECT_EQ(boxes.size(), 4);
    for (const QString& b : boxes)
        EXPECT_EQ(b, QString::fromLatin1(NetworkSetupWindow::kActiveSocketText));
    EXPECT_EQ(links.ServerSocket.Port, server);
    EXPECT_EQ(links.RawServerSocket.Port, raw);
    EXPECT_EQ(links.ClientSocket.Port, client);
    EXPECT_EQ(links.ClientSocket.Host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f->ServerPortEdit->text(), QString::number(server));
    EXPECT_EQ(f->RawClientUrlEdit->text(), QStringLiteral("127.0.0.1"));
}

TEST_F(FormFixture, HostEditLocalButtonAndCheckBox)
{
    links.LocalRawOnly = true;
    auto f = Form();
    f->RawClientUrlEdit->setText(QStringLiteral("peer.example.invalid"));
    EXPECT_EQ(links.ClientSocket.Host, QStringLiteral("peer.example.invalid"));
    f->localHostButton->click();
    EXPECT_EQ(f->RawClientUrlEdit->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(links.ClientSocket.Host, QStringLiteral("127.0.0.1"));
    f->localRawOnlyCheckBox->click();
    EXPECT_FALSE(links.LocalRawOnly);
    f->localRawOnlyCheckBox->click();
    EXPECT_TRUE(links.LocalRawOnly);
}

TEST_F(FormFixture, FormatRuleSetsPortAndFormat)
{
    auto f = Form();
    // Choosing binary sets port 31001 in both the edit and the links, along with the binary flag.
    f->clientFormatBinary->click();
    EXPECT_EQ(f->RawClientPortEdit->text(), QStringLiteral("31001"));
    EXPECT_EQ(links.ClientSocket.Port, 31001);
    EXPECT_TRUE(links.NetUseBinFormat);
    // A port typed after the format choice is kept when the same format is clicked again.
    f->RawClientPortEdit->setText(QStringLiteral("5000"));
    f->clientFormatBinary->click();   // already chosen: no change
    EXPECT_EQ(links.ClientSocket.Port, 5000);
    // Choosing normal sets port 7777 and clears the binary flag.
    f->clientFormatNormal->click();
    EXPECT_EQ(f->RawClientPortEdit->text(), QStringLiteral("7777"));
    EXPECT_EQ(links.ClientSocket.Port, 7777);
    EXPECT_FALSE(links.NetUseBinFormat);
}

TEST_F(FormFixture, Presets)
{
    // Each preset runs from both starting formats, so the table shows its result does not depend
    // on the format before; only rtlButton calls the MLAT-off callback, once.
    const struct {
        const char* name;
        bool startBinary;
        quint16 port;
        bool binary;
        int mlatOff;
    } cases[] = {
        {"korvantisButton", false, 7777, false, 0}, {"korvantisButton", true, 7777, false, 0},
        {"beastButton", false, 31001, true, 0},     {"beastButton", true, 31001, true, 0},
        {"rtlButton", false, 31001, true, 1},       {"rtlButton", true, 31001, true, 1},
        {"sharpButton", false, 47806, false, 0},    {"sharpButton", true, 47806, false, 0},
    };
    for (const auto& c : cases) {
        links.NetUseBinFormat = c.startBinary;
        // Port and counter are reset per case, so the port seen after the click and the callback
        // count come from this preset alone.
        links.ClientSocket.Port = 1234;
        mlatOff = 0;
        auto f = Form();
        // Buttons are found by object name, so each preset's objectName is part of what is tested.
        auto* b = f->findChild<QPushButton*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(b) << c.name;
        b->click();
        EXPECT_EQ(links.ClientSocket.Port, c.port) << c.name << c.startBinary;
        EXPECT_EQ(f->RawClientPortEdit->text(), QString::number(c.port)) << c.name;
        EXPECT_EQ(links.NetUseBinFormat, c.binary) << c.name;
        EXPECT_EQ(f->ClientFormatIndex(), c.binary ? 1 : 0) << c.name;
        EXPECT_EQ(mlatOff, c.mlatOff) << c.name;
    }
    auto f = Form();
    EXPECT_EQ(f->korvantisButton->text(), QStringLiteral("Korvantis"));
    EXPECT_EQ(f->beastButton->toolTip(), QStringLiteral("data-format and port number for BEAST-server"));
    EXPECT_EQ(f->rtlButton->text(), QStringLiteral("RTL1090"));
    EXPECT_EQ(f->sharpButton->text(), QStringLiteral("ADSB#"));
    EXPECT_EQ(f->sharpButton->toolTip(), QStringLiteral("data-format and port number for ADSB#-server"));
}

TEST_F(FormFixture, EveryOpeningIsANewWindowAndCloseEndsIt)
{
    // Two windows at once: each construction is its own object, not a shared one.
    QPointer<NetworkSetupWindow> a = new NetworkSetupWindow(links, NoMlat());
    QPointer<NetworkSetupWindow> b = new NetworkSetupWindow(links, NoMlat());
    a->show();
    b->show();
    EXPECT_NE(a.data(), b.data());
    a->closeButton->click();
    // Closing leads to deletion through a deferred delete; sending the posted DeferredDelete
    // events runs it now, and the QPointer turns null once the window is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    ASSERT_FALSE(b.isNull());
    // Closing one window leaves the other open.
    EXPECT_TRUE(b->isVisible());
    b->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
}

// With the RAW-data client on, its port cannot change: a format choice or a
// preset that would move the port is refused whole, with one message, and
// the format the client splits by stays as it is.
TEST_F(FormFixture, FormatAndPresetsOfAnActiveClientAreRefusedWhole)
{
    // The client is started at a port that is none of 7777, 31001 and 47806, so each format choice
    // and preset would move it and must be refused; the asserts stop the test early if the free
    // port happened to be one of them.
    links.ClientSocket.Host = QStringLiteral("127.0.0.1");
    links.ClientSocket.Port = FreePort();
    links.NetUseBinFormat = false;
    links.RawClientStartStop();
    ASSERT_TRUE(links.RawClientActive());
    const quint16 client = links.ClientSocket.Port;
    ASSERT_NE(client, 7777);
    ASSERT_NE(client, 31001);
    ASSERT_NE(client, 47806);
    auto f = Form();

    // Exactly one message; the binary flag, the shown format, the port and the port edit all stay
    // as they were.
    f->clientFormatBinary->click();
    EXPECT_EQ(boxes, QStringList{QString::fromLatin1(NetworkSetupWindow::kActiveSocketText)});
    EXPECT_FALSE(links.NetUseBinFormat);
    EXPECT_EQ(f->ClientFormatIndex(), 0);
    EXPECT_EQ(links.ClientSocket.Port, client);
    EXPECT_EQ(f->RawClientPortEdit->text(), QString::number(client));

    // Each preset is refused whole: one message, no format change, port and edit unchanged, and
    // not even rtlButton calls the MLAT-off callback.
    for (QPushButton* b : {f->korvantisButton, f->beastButton, f->rtlButton, f->sharpButton}) {
        boxes.clear();
        mlatOff = 0;
        b->click();
        EXPECT_EQ(boxes, QStringList{QString::fromLatin1(NetworkSetupWindow::kActiveSocketText)})
            << b->text().toStdString();
        EXPECT_FALSE(links.NetUseBinFormat) << b->text().toStdString();
        EXPECT_EQ(f->ClientFormatIndex(), 0) << b->text().toStdString();
        EXPECT_EQ(links.ClientSocket.Port, client) << b->text().toStdString();
        EXPECT_EQ(f->RawClientPortEdit->text(), QString::number(client)) << b->text().toStdString();
        EXPECT_EQ(mlatOff, 0) << b->text().toStdString();
    }
    // Stops the client started above.
    links.RawClientStartStop();
}

// A change that leaves the active client's port where it is goes through.
TEST_F(FormFixture, APresetThatKeepsTheActiveClientsPortIsApplied)
{
    // Port 31001 is the one the beast and rtl presets set, so applying them moves nothing.
    links.ClientSocket.Host = QStringLiteral("127.0.0.1");
    links.ClientSocket.Port = 31001;
    links.NetUseBinFormat = false;
    links.RawClientStartStop();
    ASSERT_TRUE(links.RawClientActive());
    auto f = Form();
    // Accepted with no message although the client is on: the format turns binary and the port
    // stays.
    f->beastButton->click();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(links.NetUseBinFormat);
    EXPECT_EQ(f->ClientFormatIndex(), 1);
    EXPECT_EQ(links.ClientSocket.Port, 31001);
    // The rtl preset is applied too, calling the MLAT-off callback once.
    f->rtlButton->click();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(mlatOff, 1);
    EXPECT_TRUE(links.NetUseBinFormat);
    links.RawClientStartStop();
}
