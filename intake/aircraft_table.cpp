#include "intake/aircraft_table.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/guard.h"

namespace {
constexpr int kAddressSpace = 1 << 24;
AircraftEvents g_nullEvents;

const char* const kHeavyTypes[] = {"A38", "A35", "A34", "B74", "B77", "DC1", "MD1", "C17", "A12"};
} // namespace

Airframe AircraftEvents::FindAirframe(int address)
{
    Airframe a;
    std::memset(&a, 0, sizeof a);
    a.Icao24 = address;
    return a;
}

uint32_t SlotColour(int slot)
{
    static const uint32_t colours[8] = {0x000000, 0x0000FF, 0x008000, 0xFF0000,
                                        0x808080, 0x800080, 0x008080, 0x800000};
    return colours[((slot % 8) + 8) % 8];
}

AircraftTable::AircraftTable(int capacity) : capacity_(capacity)
{
    // calloc: the pages of the (large) table are committed only when touched.
    Planes = static_cast<AircraftRecord*>(std::calloc(static_cast<size_t>(capacity), sizeof(AircraftRecord)));
    index_ = static_cast<uint16_t*>(std::calloc(kAddressSpace, sizeof(uint16_t)));
    if (!Planes || !index_) {
        std::free(Planes);
        std::free(index_);
        throw std::bad_alloc();
    }
    static_assert(std::is_trivially_copyable_v<AircraftRecord>);
    Events = &g_nullEvents;
    Clear();
}

AircraftTable::~AircraftTable()
{
    std::free(Planes);
    std::free(index_);
}

void AircraftTable::Clear()
{
    for (int i = 0; i < capacity_; ++i) {
        AircraftRecord& a = Planes[i];
        if (a.InUse && a.Icao24 >= 0 && a.Icao24 < kAddressSpace && index_[a.Icao24] == i + 1)
            index_[a.Icao24] = 0;
        a.InUse = 0;
        a.Distance = kDistanceUnknown;
    }
    MaxPlaneIndex = 1;
}

AircraftRecord& AircraftTable::operator[](int slot)
{
    return Planes[CheckedIndex(slot, capacity_, "Planes")];
}

const AircraftRecord& AircraftTable::operator[](int slot) const
{
    return Planes[CheckedIndex(slot, capacity_, "Planes")];
}

int AircraftTable::FindAircraft(int address)
{
    if (MaxPlaneIndex < 0 || address < 0 || address >= kAddressSpace)
        return capacity_;
    const int slot = static_cast<int>(index_[address]) - 1;
    if (slot < 0 || slot > MaxPlaneIndex)
        return capacity_;
    AircraftRecord& a = Planes[slot];
    if (!a.InUse || a.Icao24 != address)
        return capacity_;
    a.LastSeen = Now();
    return slot;
}

int AircraftTable::NewAircraft(int address)
{
    int slot = 0;
    while (slot < capacity_ && Planes[slot].InUse)
        ++slot;
    if (slot >= capacity_)
        return capacity_;
    if (slot > MaxPlaneIndex)
        MaxPlaneIndex = slot;

    AircraftRecord& a = Planes[slot];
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
        index_[address] = static_cast<uint16_t>(slot + 1);

    AircraftEvents& ev = Events ? *Events : g_nullEvents;
    a.DbEntry = ev.FindAirframe(address);
    if (!a.DbEntry.Known) {
        ev.ReportUnknownAircraft(address);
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
    ev.CheckNewPlane(address, slot);
    ev.ServerSendAir(slot);
    const Airframe& e = a.DbEntry;
    const QString second = e.Known ? e.Registration.Str() : QStringLiteral("#") + ev.CountryOfAddress(address);
    ev.ReportSeen(address, second, e.Known ? e.TypeCode.Str() : QString(), e.Known ? e.TypeText.Str() : QString(),
                  QStringLiteral(">"), QString());
    return slot;
}
