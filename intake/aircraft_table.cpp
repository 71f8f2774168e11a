#include "intake/aircraft_table.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/guard.h"

namespace korvantis::intake {

namespace {
constexpr int kAddressSpace = 1 << 24;

const char* const kHeavyTypes[] = {"A38", "A35", "A34", "B74", "B77", "DC1", "MD1", "C17", "A12"};

// Commits every page of a record that a slot takes, its contents unchanged.
// The table's pages are committed only when first written, and a track
// reaches the end of its record point by point, over a quarter of an hour
// for an aircraft heard well: without this the program would go on growing
// by a page of some aircraft's track every few seconds long after the number
// of aircraft stopped growing.  So an aircraft costs its whole record from
// the moment it enters a slot never used before, and a slot taken again
// costs nothing more.  Slots are taken lowest first, so what is committed
// follows the most aircraft held at once.
void CommitRecord(AircraftRecord& a)
{
    constexpr size_t kPage = 4096;   // no larger than the system's page
    volatile unsigned char* const p = reinterpret_cast<volatile unsigned char*>(&a);
    for (size_t off = 0; off < sizeof(AircraftRecord); off += kPage)
        p[off] = p[off];
    p[sizeof(AircraftRecord) - 1] = p[sizeof(AircraftRecord) - 1];
}
} // namespace

uint32_t SlotColour(int slot)
{
    static const uint32_t colours[8] = {0x000000, 0x0000FF, 0x008000, 0xFF0000,
                                        0x808080, 0x800080, 0x008080, 0x800000};
    return colours[((slot % 8) + 8) % 8];
}

AircraftTable::AircraftTable(int capacity, const AirframeLookup& airframes, const CountryLookup& countries)
    : airframes_(airframes), countries_(countries), capacity_(capacity)
{
    // calloc: the pages of the (large) table are committed only when touched.
    Planes = static_cast<AircraftRecord*>(std::calloc(static_cast<size_t>(capacity), sizeof(AircraftRecord)));
    int bits = 2;
    while ((1 << bits) < 4 * capacity && bits < 30)
        ++bits;
    indexMask_ = (1u << bits) - 1;
    indexShift_ = 32 - bits;
    index_ = static_cast<IndexEntry*>(std::malloc((static_cast<size_t>(indexMask_) + 1) * sizeof(IndexEntry)));
    if (!Planes || !index_) {
        std::free(Planes);
        std::free(index_);
        throw std::bad_alloc();
    }
    static_assert(std::is_trivially_copyable_v<AircraftRecord>);
    Clear();
}

AircraftTable::~AircraftTable()
{
    std::free(Planes);
    std::free(index_);
}

void AircraftTable::IndexClear()
{
    for (uint32_t i = 0; i <= indexMask_; ++i)
        index_[i] = {-1, 0};
}

int AircraftTable::IndexFind(int address) const
{
    for (uint32_t i = Home(address);; i = (i + 1) & indexMask_) {
        const IndexEntry& e = index_[i];
        if (e.address == address)
            return e.slot;
        if (e.address < 0)
            return -1;
    }
}

void AircraftTable::IndexPut(int address, int slot)
{
    uint32_t i = Home(address);
    for (uint32_t n = 0; n <= indexMask_; ++n, i = (i + 1) & indexMask_) {
        IndexEntry& e = index_[i];
        if (e.address == address || e.address < 0) {
            e = {address, slot};
            return;
        }
    }
    // Full (only when records were changed behind the table's back over and
    // over): made anew from the slots in use, then the new entry.
    IndexClear();
    for (int s = 0; s < capacity_; ++s)
        if (Planes[s].InUse && Planes[s].Icao24 >= 0 && Planes[s].Icao24 < kAddressSpace && s != slot)
            IndexPut(Planes[s].Icao24, s);
    IndexPut(address, slot);
}

void AircraftTable::IndexRemove(int address)
{
    uint32_t i = Home(address);
    while (index_[i].address != address) {
        if (index_[i].address < 0)
            return;
        i = (i + 1) & indexMask_;
    }
    // Backward shift: the entries behind the gap that belong before it move
    // up, so no search stops early at the gap.
    for (uint32_t j = (i + 1) & indexMask_; index_[j].address >= 0; j = (j + 1) & indexMask_) {
        const uint32_t home = Home(index_[j].address);
        // The entry at j may fill the gap at i when its home is not in (i, j].
        const bool between = i <= j ? (home > i && home <= j) : (home > i || home <= j);
        if (!between) {
            index_[i] = index_[j];
            i = j;
        }
    }
    index_[i] = {-1, 0};
}

void AircraftTable::Clear()
{
    for (int i = 0; i < capacity_; ++i) {
        AircraftRecord& a = Planes[i];
        a.InUse = 0;
        a.Distance = kDistanceUnknown;
    }
    IndexClear();
    MaxPlaneIndex = 1;
    if (freeFrom_ > 0)
        freeFrom_ = 0;
}

int AircraftTable::FindAircraft(int address)
{
    if (MaxPlaneIndex < 0 || address < 0 || address >= kAddressSpace)
        return capacity_;
    const int slot = IndexFind(address);
    if (slot < 0 || slot > MaxPlaneIndex)
        return capacity_;
    AircraftRecord& a = Planes[slot];
    if (!a.InUse || a.Icao24 != address)
        return capacity_;
    a.LastSeen = Now();
    return slot;
}

void AircraftTable::PrefetchRecords() const
{
    const int last = std::min(MaxPlaneIndex, capacity_ - 1);
    for (int slot = 0; slot <= last; ++slot) {
        const char* p = reinterpret_cast<const char*>(&Planes[slot]);
        for (size_t off = 0; off < offsetof(AircraftRecord, Track); off += 64)
            __builtin_prefetch(p + off, 1);
    }
    // Then the track point each one's next position goes to: by now the
    // first records have arrived.
    for (int slot = 0; slot <= last; ++slot) {
        const AircraftRecord& a = Planes[slot];
        if (a.InUse)
            __builtin_prefetch(&a.Track[std::clamp(a.TrackLast + 1, 0, kTrackPoints - 1)], 1);
    }
}

int AircraftTable::NewAircraft(int address)
{
    int slot = freeFrom_ > 0 ? freeFrom_ : 0;
    while (slot < capacity_ && Planes[slot].InUse)
        ++slot;
    if (freeFrom_ >= 0)
        freeFrom_ = slot;
    if (slot >= capacity_)
        return capacity_;
    if (slot > MaxPlaneIndex)
        MaxPlaneIndex = slot;

    AircraftRecord& a = Planes[slot];
    CommitRecord(a);
    // The slot's previous aircraft is no longer found under its address.
    if (a.Icao24 >= 0 && a.Icao24 < kAddressSpace && IndexFind(a.Icao24) == slot)
        IndexRemove(a.Icao24);
    a.InUse = 1;
    a.Stale = 0;
    a.Airborne = 1;
    a.Icao24 = address;
    a.FirstSeen = Now();
    a.LastSeen = a.FirstSeen;
    a.LastPosTime = 0;
    a.CprLatEven = a.CprLatOdd = a.CprLonEven = a.CprLonOdd = 0;
    a.CprTimeEven = a.CprTimeOdd = 0;
    a.PosQuality = 0;
    a.Lat = a.Lon = 0.0;
    a.Altitude = 0;
    a.Speed = 0.0;
    a.Heading = kHeadingUnknown;
    a.VertRate = 0;
    a.Ident.Clear();
    a.ModeA = 0;
    a.ModeAText.Clear();
    a.IffCode = -1;
    a.Distance = kDistanceUnknown;
    a.SymbolClass = 1;
    a.Colour = SlotColour(slot);
    a.TrackLast = -1;
    // The previous occupant's dead-reckoned point must not become this
    // aircraft's position reference.
    a.Predicted.Time = 0;
    a.Predicted.Visible = false;
    if (address >= 0 && address < kAddressSpace)
        IndexPut(address, slot);

    a.DbEntry = airframes_.FindAirframe(address);
    if (!a.DbEntry.Known) {
        listeners_.Tell(&AircraftEvents::ReportUnknownAircraft, address);
    } else {
        const Airframe& e = a.DbEntry;
        if (e.TypeCode.Length() >= 3) {
            for (const char* h : kHeavyTypes) {
                if (std::memcmp(e.TypeCode.s, h, 3) == 0) {
                    a.SymbolClass = 0;
                    break;
                }
            }
        }
    }
    listeners_.Tell(&AircraftEvents::CheckNewPlane, address, slot);
    listeners_.Tell(&AircraftEvents::ServerSendAir, slot);
    const Airframe& e = a.DbEntry;
    const QString second = e.Known ? e.Registration.Str() : QStringLiteral("#") + countries_.CountryText(address);
    listeners_.Tell(&AircraftEvents::ReportSeen, address, second, e.Known ? e.TypeCode.Str() : QString(),
                    e.Known ? e.TypeText.Str() : QString(), QStringLiteral(">"), QString());
    return slot;
}

}  // namespace korvantis::intake
