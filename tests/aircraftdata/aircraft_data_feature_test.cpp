/*
 * Tests the aircraft data feature as the shell starts it. Each test puts files under extra/ in the
 * fixture's folder dir, starts the window, and then checks the info list text, the recorded
 * message boxes and the tables the feature loaded. A missing database file only adds an info line,
 * while a path that exists but cannot be read also raises a box.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "aircraftdata/ui/aircraft_data_feature.h"
#include "tests/aircraftdata/data_test_support.h"
#include "tests/shell/shell_fixture.h"

using namespace korvantis::aircraftdata;
using namespace korvantis::aircraftdata::ui;

namespace {

class AircraftDataStart : public ShellFixture {
protected:
    // Missing parent folders are made first, so "extra/..." works in a fresh folder. An ASSERT
    // here ends only this helper, not the calling test.
    void PutFile(const QString& relative, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(dir + relative).absolutePath());
        QFile f(dir + relative);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QByteArray ReadFile(const QString& relative)
    {
        QFile f(dir + relative);
        // A missing or unreadable file reads as empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(AircraftDataStart, WithoutADatabaseOnlyTheInfoListSaysSo)
{
    auto w = Start();
    ASSERT_TRUE(StartedUp(*w));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    const QString info = InfoText(*w);
    EXPECT_TRUE(info.contains("###load error: extra/icao24plus.txt")) << info.toStdString();
    // The shipped country file was installed and loaded.
    EXPECT_FALSE(ReadFile(QStringLiteral("extra/state_icao24.txt")).isEmpty());
    AircraftDataFeature* data = w->Find<AircraftDataFeature>();
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->Countries().Count(), 150);
    // The count in the info line must equal the number of areas actually held.
    EXPECT_TRUE(info.contains(QString::number(data->Countries().Count()) + " AA24-areas loaded"));
    EXPECT_EQ(data->Database().AirframeCount, 0);
}

TEST_F(AircraftDataStart, NewAircraftGetsItsDatabaseEntryAndCountry)
{
    PutFile(QStringLiteral("extra/icao24plus.txt"), FixtureBytes("icao24plus_main.txt"));
    PutFile(QStringLiteral("extra/icao24plus1.txt"), FixtureBytes("icao24plus1_additions.txt"));
    auto w = Start();
    ASSERT_TRUE(StartedUp(*w));
    EXPECT_TRUE(boxes.isEmpty());
    // 11 entries from the main fixture plus 3 additions give 14.
    EXPECT_TRUE(InfoText(*w).contains("14 Aircrafts loaded"));

    AircraftTable& planes = *w->Core().planes;
    // NewAircraft answers a slot index, and an index at or above Capacity would be no slot, so it
    // is checked before planes[slot] is used.
    const int slot = planes.NewAircraft(0x3C4B26);
    ASSERT_LT(slot, planes.Capacity());
    const Airframe& e = planes[slot].DbEntry;
    ASSERT_TRUE(e.Known);
    EXPECT_EQ(e.Registration.Str(), "D-ABYT");
    EXPECT_EQ(e.TypeCode.Str(), "B748");

    // The user's addition wins over the distributed entry.
    const int mine = planes.NewAircraft(0x3C6444);
    EXPECT_EQ(planes[mine].DbEntry.Registration.Str(), "D-XXXX");

    const int unknown = planes.NewAircraft(0x3C0001);
    EXPECT_FALSE(planes[unknown].DbEntry.Known);

    // The country of an address, as the aircraft table and the decoder
    // ask it.
    EXPECT_EQ(w->Core().countries.CountryText(0x3C4B26), "Germany   ");
    EXPECT_EQ(w->Core().countries.CountryText(0x400000), "UK        ");
    EXPECT_EQ(w->Core().countries.CountryText(0xF10000), "ufo       ");
}

TEST_F(AircraftDataStart, TheUsersCountryFileIsKept)
{
    // A country file that already exists is not replaced by the shipped one. Its single line makes
    // one area, and 0x300000 falls in it.
    PutFile(QStringLiteral("extra/state_icao24.txt"), "Mine \t0011\r\n");
    auto w = Start();
    EXPECT_EQ(ReadFile(QStringLiteral("extra/state_icao24.txt")), QByteArray("Mine \t0011\r\n"));
    EXPECT_TRUE(InfoText(*w).contains("1 AA24-areas loaded"));
    EXPECT_EQ(w->Find<AircraftDataFeature>()->Countries().CountryName(0x300000), "Mine      ");
}

TEST_F(AircraftDataStart, ADatabaseThatCannotBeReadGetsTheBox)
{
    // A folder at the database path exists but cannot be read, which unlike a missing file also
    // raises the box.
    QDir().mkpath(dir + QStringLiteral("extra/icao24plus.txt"));
    auto w = Start();
    EXPECT_EQ(boxes, QStringList({"Datei extra/icao24plus.txt nicht auffindbar"}));
    EXPECT_TRUE(InfoText(*w).contains("###load error: extra/icao24plus.txt"));
}
