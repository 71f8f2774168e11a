#pragma once
// The map-data tables: fixed capacity, allocated at the first append and
// kept for the run, filled in place by their loaders.  Every table is filled
// from index 0 on; Filled() is the inclusive index range that holds data,
// and projection and painting walk exactly that range.  Tests fill them
// directly with Append.
#include <memory>

#include "platform/fixed_text.h"
#include "platform/geo_point.h"
#include "display/layer.h"

namespace korvantis::display {

// Inclusive index range; empty when Last < First.
struct IndexRange {
    int First = 0;
    int Last = -1;
    bool Empty() const { return Last < First; }
    int Size() const { return Empty() ? 0 : Last - First + 1; }
};

template <typename T, int N>
class FixedTable {
public:
    static constexpr int kCapacity = N;
    // Adds one entry; false (nothing written) when the table is full.
    bool Append(const T& value)
    {
        if (count_ >= N) return false;
        if (!data_) data_.reset(new T[N]);
        data_[count_++] = value;
        return true;
    }
    void Clear() { count_ = 0; }
    // Keeps the first count entries (a count above Count() changes nothing).
    void Truncate(int count)
    {
        if (count >= 0 && count < count_) count_ = count;
    }
    int Count() const { return count_; }
    IndexRange Filled() const { return {0, count_ - 1}; }
    // Entries 0..Count()-1 only.
    T& operator[](int i) { return data_[i]; }
    const T& operator[](int i) const { return data_[i]; }
    T* Data() { return data_.get(); }
    const T* Data() const { return data_.get(); }

private:
    std::unique_ptr<T[]> data_;
    int count_ = 0;
};

// An area label of the borders.
struct StateName {
    GeoPoint Position;
    FixedText<64> Name;
    double BestLen;   // radians: the arc that decided the label's place
};

struct Town {
    GeoPoint Position;
    char Class;          // "A".."Z"
    double Population;   // millions
    FixedText<32> Name;
};

struct Runway {
    FixedText<4> Designator;   // empty: free slot
    GeoPoint End1, End2;
    int LineType;              // 1 solid, 2 dotted
};

struct Ils {
    FixedText<4> Runway;   // empty: free slot
    GeoPoint Points[6];    // three lines: 0-1, 2-3, 4-5
};

struct Airport {
    FixedText<7> Icao;
    FixedText<7> Iata;
    FixedText<31> Name;
    GeoPoint Position;     // Altitude: elevation in feet
    Runway Runways[6];
    Ils IlsSlots[10];
};

struct RadarSite {
    FixedText<15> Name;
    GeoPoint Position;
};

struct MapTables {
    FixedTable<GeoPoint, 2000001> MapPoints;    // detailed borders
    FixedTable<GeoPoint, 20001> WorldPoints;    // world outline
    FixedTable<StateName, 300> StateNames;
    FixedTable<Town, 4000> Towns;
    FixedTable<Airport, 6000> Airports;
    FixedTable<GeoPoint, 200001> AtsPoints;
    FixedTable<GeoPoint, 200000> GpxPoints;
    FixedTable<RadarSite, 300> RadarSites;
};

}  // namespace korvantis::display
