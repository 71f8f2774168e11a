#pragma once
// The aircraft the user selected (a click on the map or on a table row):
// the one whose info box and selection circle the map draws.  Held by its
// slot and its address together, so an aircraft that has left the table is
// never taken for the one that gets its slot later.  One instance for the
// whole program, in the view state; the tables hold a reference to it.
#include "intake/aircraft_table.h"
#include "intake/layer.h"

namespace korvantis::intake {

class SelectedAircraft {
public:
    void Select(int slot, int address)
    {
        slot_ = slot;
        address_ = address;
    }
    void Clear()
    {
        slot_ = -1;
        address_ = -1;
    }
    // The selected slot, -1 none.
    int Slot() const { return slot_; }
    int Address() const { return address_; }

    // The slot while it still holds the selected aircraft, else -1.
    int SlotIn(const AircraftTable& planes) const
    {
        if (slot_ < 0 || slot_ >= planes.Capacity())
            return -1;
        const AircraftRecord& a = planes.Planes[slot_];
        return a.InUse && a.Icao24 == address_ ? slot_ : -1;
    }

    // The aircraft with this address left the table from this slot: the
    // selection ends when it was that aircraft.
    void Dropped(int slot, int address)
    {
        if (slot == slot_ && address == address_)
            Clear();
    }

private:
    int slot_ = -1;
    int address_ = -1;
};

}  // namespace korvantis::intake
