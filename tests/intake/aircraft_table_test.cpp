/*
 * Tests the aircraft table, which hands each new address the lowest free slot, fills the record
 * with fixed starting values and then calls the airframe lookup, the country lookup and its
 * listeners in a fixed order. RecordingEvents plays all of these roles at once and logs each call,
 * so the tests can check both the record and the call sequence. Other tests cover a full table,
 * which answers Capacity() and notifies nobody, and slot choice inside and after a Pass. They also
 * check that FindAircraft agrees with a linear scan bounded by MaxPlaneIndex, and that a taken
 * slot's whole record is resident in memory.
 */
#include <gtest/gtest.h>

#include "tests/qt_printers.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "intake/aircraft_table.h"
#include "platform/guard.h"
#include "tests/no_lookups.h"

using namespace korvantis::platform;
using namespace korvantis::intake;

namespace {

// One recorded call: its name, up to two integer arguments (address and slot), and the five
// strings ReportSeen receives.
struct Call {
    QString what;
    int a = 0;
    int b = 0;
    QStringList args;
};

// Records every notification and lookup in order; knows a few addresses
// and answers every country with "Germany".
class RecordingEvents : public AircraftEvents, public AirframeLookup, public CountryLookup {
public:
    // Mutable because FindAirframe and CountryText are const overrides that still have to log.
    mutable std::vector<Call> calls;
    // Addresses that FindAirframe reports as known, each with a fixed registration and text and
    // the given type code; if an address is listed twice, the later entry wins.
    std::vector<std::pair<int, const char*>> known;   // address, type code

    Airframe FindAirframe(int address) const override
    {
        calls.push_back({"findairframe", address});
        // Starts from the shared unknown-airframe answer and only overwrites fields for listed
        // addresses, so an unlisted address looks exactly as it does to a table built with
        // UnknownAirframes().
        Airframe a = testsupport::UnknownAirframes().FindAirframe(address);
        for (auto& [addr, type] : known) {
            if (addr == address) {
                a.Known = 1;
                a.Registration.Set(QStringLiteral("D-ABCD"));
                a.TypeCode.Set(QString::fromLatin1(type));
                a.TypeText.Set(QStringLiteral("Some Type"));
            }
        }
        return a;
    }
    void ReportUnknownAircraft(int address) override { calls.push_back({"reportufo", address}); }
    void CheckNewPlane(int address, int slot) override { calls.push_back({"CheckNewPlane", address, slot}); }
    void ServerSendAir(int slot) override { calls.push_back({"ServerSendAir", slot}); }
    void ReportSeen(int address, const QString& reg, const QString& type, const QString& text, const QString& mark,
                    const QString& remark) override
    {
        calls.push_back({"reportseen", address, 0, {reg, type, text, mark, remark}});
    }
    QString CountryText(int) const override { return QStringLiteral("Germany"); }

    // Call names in recording order, so a whole notification sequence can be compared in one
    // expectation.
    QStringList names() const
    {
        QStringList n;
        for (const Call& c : calls) n << c.what;
        return n;
    }
};

class AircraftTableTest : public ::testing::Test {
protected:
    // The clock counts in days, so 46000.25 is the day number every FirstSeen and LastSeen in
    // these tests starts from; AdvanceSeconds(5) adds 5/86400.
    FakeClock clock{46000.25};
    // Installs the fake clock for the fixture's lifetime, so the table's timestamps read it
    // instead of real time.
    ScopedClock scoped{&clock};
    RecordingEvents events;
    // Capacity 256, with the recorder as both airframe and country lookup; events is declared
    // first, so it is constructed before the table that refers to it.
    AircraftTable table{256, events, events};
    // Registering the recorder as a listener is what makes CheckNewPlane, ServerSendAir and
    // ReportSeen appear in the log.
    void SetUp() override { table.AddListener(events); }
};

TEST_F(AircraftTableTest, NewAircraftStoresTheNewValuesAndNotifiesInOrder)
{
    // In an empty table the first address takes slot 0.
    const int slot = table.NewAircraft(0x3C6586);
    ASSERT_EQ(slot, 0);
    const AircraftRecord& a = table[slot];
    EXPECT_EQ(a.InUse, 1);
    EXPECT_EQ(a.Stale, 0);
    EXPECT_EQ(a.Airborne, 1);
    EXPECT_EQ(a.Icao24, 0x3C6586);
    EXPECT_DOUBLE_EQ(a.FirstSeen, 46000.25);
    EXPECT_DOUBLE_EQ(a.LastSeen, a.FirstSeen);
    EXPECT_EQ(a.LastPosTime, 0);
    EXPECT_EQ(a.CprLatEven | a.CprLatOdd | a.CprLonEven | a.CprLonOdd, 0);
    EXPECT_EQ(a.CprTimeEven, 0);
    EXPECT_EQ(a.CprTimeOdd, 0);
    EXPECT_EQ(a.PosQuality, 0);
    EXPECT_EQ(a.Altitude, 0);
    EXPECT_EQ(a.Speed, 0.0);
    // These expectations pin the starting values a fresh record must carry, including the non-zero
    // Heading, IffCode, Distance, SymbolClass and TrackLast.
    EXPECT_EQ(a.Heading, -10.0);
    EXPECT_EQ(a.VertRate, 0);
    EXPECT_TRUE(a.Ident.IsEmpty());
    EXPECT_EQ(a.ModeA, 0);
    EXPECT_TRUE(a.ModeAText.IsEmpty());
    EXPECT_EQ(a.IffCode, -1);
    EXPECT_EQ(a.Distance, 100000.0);
    EXPECT_EQ(a.SymbolClass, 1);
    EXPECT_EQ(a.TrackLast, -1);
    EXPECT_EQ(a.Colour, 0x000000u);

    // Unknown address: database, unknown list, watch list, AIR line, day report.
    EXPECT_EQ(events.names(), (QStringList{"findairframe", "reportufo", "CheckNewPlane", "ServerSendAir", "reportseen"}));
    // Both CheckNewPlane (second integer) and ServerSendAir (first integer) are given the slot, 0
    // here.
    EXPECT_EQ(events.calls[2].b, 0);
    EXPECT_EQ(events.calls[3].a, 0);
    // For an unknown airframe the first string is "#" followed by the country text, type and text
    // stay empty, and the mark is ">".
    EXPECT_EQ(events.calls[4].args, (QStringList{"#Germany", "", "", ">", ""}));
}

TEST_F(AircraftTableTest, KnownTypesChooseTheSymbolClass)
{
    // Only these exact type codes give symbol class 0; the lowercase "a388" and the prefix "A3"
    // both give 1, so the match is exact and case-sensitive.
    const struct { const char* type; int symbol; } cases[] = {
        {"B744", 0}, {"A388", 0}, {"A359", 0}, {"A343", 0}, {"B77W", 0}, {"DC10", 0}, {"MD11", 0},
        {"C17", 0},  {"A124", 0}, {"B738", 1}, {"a388", 1}, {"A3", 1},
    };
    int address = 0x100000;
    for (const auto& c : cases) {
        events.known.push_back({address, c.type});
        // Cleared for each address, so calls.back() is this aircraft's ReportSeen, and a reportufo
        // from an earlier case cannot leak in.
        events.calls.clear();
        const int slot = table.NewAircraft(address);
        EXPECT_EQ(table[slot].SymbolClass, c.symbol) << c.type;
        EXPECT_FALSE(events.names().contains("reportufo")) << c.type;
        EXPECT_EQ(events.calls.back().args, (QStringList{"D-ABCD", c.type, "Some Type", ">", ""}));
        ++address;
    }
}

TEST_F(AircraftTableTest, ColoursFollowTheSlot)
{
    // Colours repeat every eight slots; slot 9 gives 9 % 8 = 1 and so 0x0000FF, which the last
    // check repeats.
    const uint32_t expected[8] = {0x000000, 0x0000FF, 0x008000, 0xFF0000, 0x808080, 0x800080, 0x008080, 0x800000};
    for (int i = 0; i < 17; ++i) {
        const int slot = table.NewAircraft(0x400000 + i);
        ASSERT_EQ(slot, i);
        EXPECT_EQ(table[slot].Colour, expected[i % 8]) << i;
    }
    EXPECT_EQ(table[9].Colour, 0x0000FFu);
}

TEST_F(AircraftTableTest, FullTableAnswersCapacityAndNotifiesNobody)
{
    // Filling all 256 slots leaves MaxPlaneIndex at 255.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table.NewAircraft(0x500000 + i), i);
    EXPECT_EQ(table.MaxPlaneIndex, 255);
    events.calls.clear();
    // A full table answers Capacity() (256) without logging a single lookup or notification and
    // without moving MaxPlaneIndex.
    EXPECT_EQ(table.NewAircraft(0x600000), 256);
    EXPECT_TRUE(events.calls.empty());
    EXPECT_EQ(table.MaxPlaneIndex, 255);
    // 256 is also the not-found answer, so the refused address is not in the table.
    EXPECT_EQ(table.FindAircraft(0x600000), 256);
}

TEST_F(AircraftTableTest, InAPassTheLowestFreeSlotIsStillTaken)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(table.NewAircraft(0x510000 + i), i);
    // Freed before the pass, as the table refresh frees them.
    table.Planes[7].InUse = 0;
    table.Planes[3].InUse = 0;
    {
        // Within a pass, slots freed before the pass are still taken lowest first (3, then 7), and
        // only then new slots above the old top (10, 11).
        const AircraftTable::Pass pass(table);
        EXPECT_EQ(table.NewAircraft(0x520000), 3);
        EXPECT_EQ(table.NewAircraft(0x520001), 7);
        EXPECT_EQ(table.NewAircraft(0x520002), 10);
        EXPECT_EQ(table.NewAircraft(0x520003), 11);
        EXPECT_EQ(table.FindAircraft(0x520001), 7);
    }
    // After the pass a slot freed anywhere is found again.
    table.Planes[2].InUse = 0;
    // After the pass, slot 2, freed below the others, is taken at once; the next address continues
    // at 12.
    EXPECT_EQ(table.NewAircraft(0x520004), 2);
    EXPECT_EQ(table.NewAircraft(0x520005), 12);
}

// Once a pass has found the table full, 1000 further calls in that same pass all answer 256.
TEST_F(AircraftTableTest, AFullTableIsSearchedOnceAPassAndAFreedSlotTakenInTheNext)
{
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table.NewAircraft(0x530000 + i), i);
    {
        const AircraftTable::Pass pass(table);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(table.NewAircraft(0x540000 + i), 256);
    }
    // The refresh between two passes frees two slots.
    table.Planes[200].InUse = 0;
    table.Planes[17].InUse = 0;
    events.calls.clear();
    {
        // In the next pass, the slots freed in between are taken in ascending order (17, 200), and
        // the table is full again for the third address.
        const AircraftTable::Pass pass(table);
        EXPECT_EQ(table.NewAircraft(0x550000), 17);
        EXPECT_EQ(table.NewAircraft(0x550001), 200);
        EXPECT_EQ(table.NewAircraft(0x550002), 256);
        EXPECT_EQ(table.FindAircraft(0x550001), 200);
        EXPECT_EQ(table[200].Icao24, 0x550001);
    }
    // Exactly two notification sets are logged: the refused third address triggers no lookup and
    // no notification.
    EXPECT_EQ(events.names(), (QStringList{"findairframe", "reportufo", "CheckNewPlane", "ServerSendAir", "reportseen",
                                           "findairframe", "reportufo", "CheckNewPlane", "ServerSendAir", "reportseen"}));
    // Cleared in a pass, the table starts again at slot 0.
    {
        const AircraftTable::Pass pass(table);
        EXPECT_EQ(table.NewAircraft(0x560000), 256);
        // Clear() inside a pass undoes the full state seen earlier in the same pass, so slot 0 is
        // taken at once.
        table.Clear();
        EXPECT_EQ(table.NewAircraft(0x560001), 0);
        EXPECT_EQ(table.NewAircraft(0x560002), 1);
    }
}

// A reused slot resets TrackLast, LastPosTime and the predicted point, but keeps old track
// contents, Bearing, TableRow and CprKindEven; freeing a slot also removes its old address from
// lookup.
TEST_F(AircraftTableTest, FreedSlotIsReusedAndKeepsOnlyWhatItShould)
{
    for (int i = 0; i < 3; ++i)
        table.NewAircraft(0x700000 + i);
    EXPECT_EQ(table.MaxPlaneIndex, 2);
    AircraftRecord& old = table[1];
    old.TrackLast = 17;
    old.Track[5].Lat = 0.9;
    old.Bearing = 1.25;
    old.TableRow = 7;
    old.CprKindEven = 2;
    old.LastPosTime = 45999.0;
    old.Predicted.Time = 45999.5;
    old.Predicted.Visible = true;
    old.Predicted.Lat = 0.5;
    old.InUse = 0;   // freed the way the table window frees it

    // With InUse cleared, the old address is no longer found, even before the slot is reused.
    EXPECT_EQ(table.FindAircraft(0x700001), 256);
    const int slot = table.NewAircraft(0x7ABCDE);
    ASSERT_EQ(slot, 1);
    // Reusing slot 1 below the top leaves MaxPlaneIndex at 2.
    EXPECT_EQ(table.MaxPlaneIndex, 2);
    const AircraftRecord& a = table[1];
    EXPECT_EQ(a.TrackLast, -1);
    EXPECT_EQ(a.LastPosTime, 0);
    EXPECT_EQ(a.Track[5].Lat, 0.9);
    EXPECT_EQ(a.Bearing, 1.25);
    EXPECT_EQ(a.TableRow, 7);
    EXPECT_EQ(a.CprKindEven, 2);
    // The old dead-reckoned point is not this aircraft's reference.
    EXPECT_EQ(a.Predicted.Time, 0);
    EXPECT_FALSE(a.Predicted.Visible);
    EXPECT_EQ(table.FindAircraft(0x7ABCDE), 1);
    EXPECT_EQ(table.FindAircraft(0x700001), 256);
}

// Pages of the record that are not in memory (mincore), the end of its track
// included.
int PagesOutOfMemory(const AircraftRecord& a)
{
    // Rounds the record's start down to a page boundary and counts whole pages up to its end. For
    // example, with 4096-byte pages, a record at 0x1010 of size 0x3000 gives first 0x1000 and end
    // 0x4010, so (0x3010 + 0xFFF) / 0x1000 = 4 pages.
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t first = reinterpret_cast<uintptr_t>(&a) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(&a) + sizeof(AircraftRecord);
    std::vector<unsigned char> in((end - first + page - 1) / page);
    // mincore fills one byte per page and sets the low bit when the page is resident; a failed
    // call answers -1, which fails the caller's expectation of 0.
    if (mincore(reinterpret_cast<void*>(first), end - first, in.data()) != 0)
        return -1;
    int out = 0;
    for (unsigned char c : in) out += (c & 1) ? 0 : 1;
    return out;
}

TEST_F(AircraftTableTest, ATakenSlotHasItsWholeRecordInMemoryAtOnce)
{
    // The program's size must not creep up page by page as tracks fill: a
    // slot's record, its 512 track points included, is in memory as soon as
    // an aircraft takes the slot, the first time and when it is taken again.
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(table.NewAircraft(0x710000 + i), i);
    // Samples the first slots, one in the middle and the last one taken.
    for (int slot : {0, 1, 17, 39})
        EXPECT_EQ(PagesOutOfMemory(table[slot]), 0) << slot;
    // The last track point is written before the slot is freed, to show that reuse does not
    // overwrite it.
    table[17].Track[kTrackPoints - 1].Lat = 0.25;
    table[17].InUse = 0;
    ASSERT_EQ(table.NewAircraft(0x7AAAAA), 17);
    EXPECT_EQ(PagesOutOfMemory(table[17]), 0);
    // Taking a slot leaves what lies beyond the new track as it was.
    EXPECT_EQ(table[17].Track[kTrackPoints - 1].Lat, 0.25);
}

// A hit refreshes LastSeen to 46000.25 + 5/86400; a miss answers Capacity().
TEST_F(AircraftTableTest, FindAircraftRefreshesLastSeenAndRespectsTheScanBound)
{
    const int slot = table.NewAircraft(0x123456);
    clock.AdvanceSeconds(5);
    EXPECT_EQ(table.FindAircraft(0x123456), slot);
    EXPECT_DOUBLE_EQ(table[slot].LastSeen, 46000.25 + 5.0 / 86400.0);
    EXPECT_EQ(table.FindAircraft(0x654321), 256);

    // A bound of -1 hides every slot: the lookup misses and LastSeen stays at its earlier value.
    table.MaxPlaneIndex = -1;
    clock.AdvanceSeconds(5);
    EXPECT_EQ(table.FindAircraft(0x123456), 256);
    EXPECT_DOUBLE_EQ(table[slot].LastSeen, 46000.25 + 5.0 / 86400.0);

    // An in-use record above the bound is not found.
    table.MaxPlaneIndex = 1;
    for (int i = 0; i < 4; ++i)
        table.NewAircraft(0x200000 + i);
    table.MaxPlaneIndex = 2;
    EXPECT_EQ(table.FindAircraft(0x200003), 256);
    EXPECT_EQ(table.FindAircraft(0x200001), 2);
}

// The index gives exactly the results of a scan of slots 0..MaxPlaneIndex.
TEST_F(AircraftTableTest, IndexAgreesWithLinearScan)
{
    // Reference answer: the first in-use slot from 0 to MaxPlaneIndex with that address, otherwise
    // Capacity().
    auto scan = [&](int address) {
        if (table.MaxPlaneIndex < 0)
            return table.Capacity();
        for (int i = 0; i <= table.MaxPlaneIndex; ++i)
            if (table.Planes[i].InUse && table.Planes[i].Icao24 == address)
                return i;
        return table.Capacity();
    };
    uint32_t seed = 12345;
    // Fixed-seed linear congruential generator, so every run replays the same sequence; the shift
    // drops the weakest low bits.
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return seed >> 8; };
    std::vector<int> addresses;
    for (int step = 0; step < 5000; ++step) {
        // Values 0 to 3 insert, 4 and 5 free a slot if any exists, and the rest (or a free with no
        // slots) look up and compare; addresses 0 to 399 make repeats frequent.
        const int op = rnd() % 10;
        if (op < 4) {
            const int address = static_cast<int>(rnd() % 400);
            // Inserts only an address that is not already present, so no address ever sits in two
            // slots.
            if (scan(address) == table.Capacity()) {
                table.NewAircraft(address);
                addresses.push_back(address);
            }
        } else if (op < 6 && table.MaxPlaneIndex >= 0) {
            const int slot = static_cast<int>(rnd() % (table.MaxPlaneIndex + 1));
            table.Planes[slot].InUse = 0;
            // Freeing the top slot lowers MaxPlaneIndex from outside the table, so FindAircraft
            // has to honour bound changes it did not make.
            if (slot == table.MaxPlaneIndex)
                --table.MaxPlaneIndex;
        } else {
            const int address = static_cast<int>(rnd() % 400);
            ASSERT_EQ(table.FindAircraft(address), scan(address)) << "step " << step;
        }
    }
}

// Many aircraft coming and going, over the whole address range: every
// address is found exactly where a scan finds it, also after its slot went
// to another aircraft.
TEST_F(AircraftTableTest, IndexAgreesWithLinearScanThroughManyAircraft)
{
    auto scan = [&](int address) {
        for (int i = 0; i <= table.MaxPlaneIndex; ++i)
            if (table.Planes[i].InUse && table.Planes[i].Icao24 == address)
                return i;
        return table.Capacity();
    };
    uint32_t seed = 777;
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return seed >> 4; };
    std::vector<int> seen;
    for (int step = 0; step < 40000; ++step) {
        const int op = static_cast<int>(rnd() % 10);
        if (op < 5) {
            // Addresses over the full 24-bit range, so lookups must tell apart many distinct
            // values.
            const int address = static_cast<int>(rnd() & 0xFFFFFF);
            seen.push_back(address);
            if (scan(address) == table.Capacity())
                table.NewAircraft(address);
        } else if (op < 8) {
            // Frees any of the 256 slots, possibly one already free, without touching
            // MaxPlaneIndex.
            table.Planes[rnd() % 256].InUse = 0;
        } else if (!seen.empty()) {
            const int address = seen[rnd() % seen.size()];
            ASSERT_EQ(table.FindAircraft(address), scan(address)) << "step " << step;
        }
    }
    for (int address : seen)
        ASSERT_EQ(table.FindAircraft(address), scan(address));
    // After Clear() no address seen during the run is found any more.
    table.Clear();
    for (int address : seen)
        ASSERT_EQ(table.FindAircraft(address), table.Capacity());
}

TEST_F(AircraftTableTest, BigTableHasItsCapacity)
{
    // A table of 16384 slots built with the standard unknown-airframe and unknown-country answers.
    AircraftTable big(16384, testsupport::UnknownAirframes(), testsupport::UnknownCountries());
    EXPECT_EQ(big.Capacity(), 16384);
    EXPECT_EQ(big.FindAircraft(0xFFFFFF), 16384);
    // Marks every slot in use directly, leaving only the last one free, so the lowest free slot is
    // 16383.
    big.MaxPlaneIndex = 16383;
    for (int i = 0; i < 16384; ++i)
        big.Planes[i].InUse = 1;
    big.Planes[16383].InUse = 0;
    EXPECT_EQ(big.NewAircraft(0xABCDEF), 16383);
    EXPECT_EQ(big.FindAircraft(0xABCDEF), 16383);
    EXPECT_EQ(big.NewAircraft(0xABCDE0), 16384);
    // operator[] throws KvError for any index outside 0 to Capacity() - 1.
    EXPECT_THROW(big[16384], KvError);
    EXPECT_THROW(big[-1], KvError);
}

} // namespace
