#pragma once
#include <QString>
#include <cstdint>
#include <memory>

#include "intake/aircraft.h"

// What the table tells the other parts of the program when an aircraft
// enters it, in the order NewAircraft calls them.  The defaults do nothing.
class AircraftEvents {
public:
    virtual ~AircraftEvents() = default;
    // Database lookup; an address that is not there answers Known = 0.
    virtual Airframe FindAirframe(int address);
    virtual void ReportUnknownAircraft(int /*address*/) {}
    virtual void CheckNewPlane(int /*address*/, int /*slot*/) {}
    virtual void ServerSendAir(int /*slot*/) {}
    virtual void ReportSeen(int /*address*/, const QString& /*reg*/, const QString& /*type*/,
                            const QString& /*text*/, const QString& /*mark*/, const QString& /*remark*/) {}
    virtual QString CountryOfAddress(int /*address*/) { return QString(); }
};

// The aircraft table: a fixed array of records indexed by slot.  The slot
// number is the aircraft's number everywhere.  A search that finds nothing
// answers the capacity.
class AircraftTable {
public:
    explicit AircraftTable(int capacity);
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

    // Start state: every slot free, Distance unknown, MaxPlaneIndex 1.
    void Clear();

    AircraftRecord& operator[](int slot);               // checked
    const AircraftRecord& operator[](int slot) const;   // checked

    AircraftRecord* Planes = nullptr;
    int MaxPlaneIndex = 1;
    AircraftEvents* Events = nullptr;

private:
    int capacity_;
    // Address -> slot + 1 (0 none).  Entries are checked on every hit, so a
    // slot freed elsewhere by clearing InUse needs no bookkeeping here.
    uint16_t* index_ = nullptr;
};

// Colour of a new aircraft by slot number.
uint32_t SlotColour(int slot);
