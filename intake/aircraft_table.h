#pragma once
#include <QString>
#include <cstdint>
#include <memory>

#include "intake/aircraft.h"
#include "intake/airframe_lookup.h"
#include "intake/country_lookup.h"
#include "platform/guard.h"
#include "platform/listener_list.h"
#include "intake/layer.h"

namespace korvantis::intake {

// What the table tells the other parts of the program when an aircraft
// enters it, in the order NewAircraft calls them: every listener hears
// each event and overrides those it takes part in.
class AircraftEvents {
public:
    virtual ~AircraftEvents() = default;
    virtual void ReportUnknownAircraft(int /*address*/) {}
    virtual void CheckNewPlane(int /*address*/, int /*slot*/) {}
    virtual void ServerSendAir(int /*slot*/) {}
    virtual void ReportSeen(int /*address*/, const QString& /*reg*/, const QString& /*type*/,
                            const QString& /*text*/, const QString& /*mark*/, const QString& /*remark*/) {}
};

// The aircraft table: a fixed array of records indexed by slot.  The slot
// number is the aircraft's number everywhere.  A search that finds nothing
// answers the capacity.
class AircraftTable {
public:
    // airframes: the database entry of a new aircraft; countries: the
    // country of a new aircraft the database does not know.
    AircraftTable(int capacity, const AirframeLookup& airframes, const CountryLookup& countries);
    ~AircraftTable();
    AircraftTable(const AircraftTable&) = delete;
    AircraftTable& operator=(const AircraftTable&) = delete;

    int Capacity() const { return capacity_; }

    // Slot of the address among slots 0..MaxPlaneIndex in use, refreshing its
    // LastSeen; the capacity when there is none.
    int FindAircraft(int address);
    // Takes the lowest free slot for a new aircraft and tells the others;
    // the capacity when the table is full.
    int NewAircraft(int address);
    // Starts loading the often used fields of every record up to
    // MaxPlaneIndex into the cache, all at once: for a pass with many
    // frames, whose records have left the cache since the last tick.
    void PrefetchRecords() const;

    // A decoding pass: while one is open no slot is freed (only the table
    // refresh between passes frees them), so every slot below the last one
    // taken stays in use, and NewAircraft goes on searching from there.  A
    // full table is thus searched once a pass, not once for every frame of
    // an aircraft that finds no room.  Outside a pass every search starts
    // at slot 0.
    class Pass {
    public:
        explicit Pass(AircraftTable& table) : table_(table) { table_.freeFrom_ = 0; }
        ~Pass() { table_.freeFrom_ = -1; }
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        AircraftTable& table_;
    };

    // Start state: every slot free, Distance unknown, MaxPlaneIndex 1.
    void Clear();

    // Checked: a slot outside the table throws.  In the header, as every
    // frame indexes the table several times.
    AircraftRecord& operator[](int slot) { return Planes[CheckedIndex(slot, capacity_, "Planes")]; }
    const AircraftRecord& operator[](int slot) const { return Planes[CheckedIndex(slot, capacity_, "Planes")]; }

    AircraftRecord* Planes = nullptr;
    int MaxPlaneIndex = 1;
    // Adds a listener of the new aircraft; it must outlive the table's use.
    void AddListener(AircraftEvents& listener) { listeners_.Add(listener); }
    void RemoveListener(AircraftEvents& listener) { listeners_.Remove(listener); }
    const ListenerList<AircraftEvents>& Listeners() const { return listeners_; }

private:
    const AirframeLookup& airframes_;
    const CountryLookup& countries_;
    ListenerList<AircraftEvents> listeners_;
    // Address -> slot: open addressing with linear probing in a table of at
    // least four entries per slot, small enough to stay in the cache.  It
    // holds the address NewAircraft put into each slot last; entries are
    // checked on every hit, so a slot freed elsewhere by clearing InUse
    // needs no bookkeeping here.
    struct IndexEntry {
        int32_t address;   // -1: empty
        int32_t slot;
    };
    uint32_t Home(int address) const { return (static_cast<uint32_t>(address) * 0x9E3779B1u) >> indexShift_; }
    int IndexFind(int address) const;
    void IndexPut(int address, int slot);
    void IndexRemove(int address);
    void IndexClear();

    int capacity_;
    IndexEntry* index_ = nullptr;
    uint32_t indexMask_ = 0;
    int indexShift_ = 32;
    // In a pass: no free slot below this one; -1 outside a pass.
    int freeFrom_ = -1;
};

// Colour of a new aircraft by slot number.
uint32_t SlotColour(int slot);

}  // namespace korvantis::intake
