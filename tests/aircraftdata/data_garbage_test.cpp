// Random bytes as database and country files: the loaders keep their
// invariants whatever they are given (run under the sanitizers).
#include <gtest/gtest.h>

#include <random>

#include "aircraftdata/aircraft_database.h"
#include "aircraftdata/country_table.h"
#include "tests/qt_printers.h"

using namespace korvantis::aircraftdata;

namespace {

QByteArray Garbage(std::mt19937& rng, int size)
{
    // Line ends, TABs, hex digits, blanks and "-" dominate so that parts of the input look like
    // real lines; the TAB is listed three times to weight it.
    static const char alphabet[] = "0123456789ABCDEFabcdefXx\t\t\t\r\n\n- 01";
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = (rng() % 8 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % (sizeof alphabet - 1)];
    return b;
}

} // namespace

TEST(AircraftDataGarbage, DatabaseInvariantsHold)
{
    // A fixed seed makes every round repeat exactly, so a failing round can be run again.
    std::mt19937 rng(7);
    for (int round = 0; round < 300; ++round) {
        AircraftDatabase db(50);
        db.AppendText(Garbage(rng, static_cast<int>(rng() % 3000)));
        // A second append tests text added to a database that already holds entries.
        db.AppendText(Garbage(rng, static_cast<int>(rng() % 500)));
        ASSERT_LE(db.AirframeCount, 50);
        ASSERT_GE(db.SortedEnd, 0);
        ASSERT_LE(db.SortedEnd, db.AirframeCount);
        // Only the entries before SortedEnd must be in address order; those after may be in any
        // order.
        for (int i = 1; i < db.SortedEnd; ++i)
            ASSERT_LE(db.Airframes[i - 1].Icao24, db.Airframes[i].Icao24);
        for (int i = 0; i < db.AirframeCount; ++i) {
            const Airframe& e = db.Airframes[i];
            ASSERT_GT(e.Icao24, 0);
            ASSERT_LE(e.Icao24, 0xFFFFFF);
            ASSERT_LE(e.Registration.Length(), 16);
            ASSERT_LE(e.TypeText.Length(), 32);
            ASSERT_FALSE(e.TypeText.Str().contains(QLatin1Char('\n')));
            ASSERT_FALSE(e.Registration.Str().contains(QLatin1Char('\t')));
            // Each stored entry, sorted or not, must be found again by its address.
            ASSERT_TRUE(db.Find(e.Icao24).Known) << round << " " << i;
        }
    }
}

TEST(AircraftDataGarbage, CountryInvariantsHold)
{
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round) {
        CountryTable t;
        t.ReadText(Garbage(rng, static_cast<int>(rng() % 4000)));
        ASSERT_LE(t.Count(), CountryTable::kCapacity);
        for (const CountryBlock& b : t.Blocks) {
            ASSERT_GE(b.First, 0);
            ASSERT_LE(b.First, b.Last);
            ASSERT_LE(b.Last, 0xFFFFFF);
        }
        for (int k = 0; k < 20; ++k) {
            // Look-ups stay within 0 to 0xFFFFFF, and each name must have 10 to 14 characters.
            const QString s = t.CountryName(static_cast<int>(rng() % 0x1000000));
            ASSERT_GE(s.size(), 10);
            ASSERT_LE(s.size(), 14);
        }
    }
}
