#pragma once
// The aircraft database: 24-bit address -> registration, ICAO type code and
// type text.  Two files are appended into one table: the distributed file
// (sorted by address) and the user's additions behind it (unsorted).  The
// sorted prefix is searched by halving, the unsorted tail linearly and first,
// so an addition wins over the distributed entry.
#include <QByteArray>
#include <QString>
#include <vector>

#include "aircraftdata/data_file_host.h"
#include "intake/airframe.h"
#include "intake/airframe_lookup.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

class AircraftDatabase : public AirframeLookup {
public:
    static constexpr int kCapacity = 200000;
    // The distributed database and the user's additions.
    static const char* const kMainFile;       // "extra/icao24plus.txt"
    static const char* const kAdditionsFile;  // "extra/icao24plus1.txt"

    // capacity: the most entries loaded (tests use small ones).
    explicit AircraftDatabase(int capacity = kCapacity);

    // Entries 0..AirframeCount-1 are loaded; the one at AirframeCount is
    // scratch space of the loader.  Entries 0..SortedEnd-1 are in
    // non-decreasing address order.
    std::vector<Airframe> Airframes;
    int AirframeCount = 0;
    int SortedEnd = 0;
    int Capacity() const { return capacity_; }

    // flag 0: the main file (the table starts empty when it opens);
    // flag 1: the additions, appended.  Reports to the host: the line
    // "<n> Aircrafts loaded", lines that did not fit, and for a main file
    // that cannot be had the line "###load error: <name>" (plus a warning
    // box when the file is there but cannot be read).  A missing additions
    // file is silent.
    void LoadJets(int flag, DataFileHost& host);
    // LoadJets(0) then LoadJets(1), as at start and after a download.
    void LoadBoth(DataFileHost& host);

    // Appends the entries of file text (as read from a file) behind the
    // loaded ones and recomputes SortedEnd.  Answers how many lines with an
    // address did not fit.  Used by LoadJets; tests feed it directly.
    struct AppendResult {
        int loaded = 0;      // entries added
        int notLoaded = 0;   // lines with an address beyond the capacity
        int skipped = 0;     // lines shorter than the six address characters
    };
    AppendResult AppendText(const QByteArray& text);
    void Clear();

    // The entry of the address with Known = 1, or Known = 0 and empty texts.
    void FindEntry(int address, Airframe& entry) const;
    Airframe Find(int address) const
    {
        Airframe a;
        FindEntry(address, a);
        return a;
    }
    Airframe FindAirframe(int address) const override { return Find(address); }

private:
    void ComputeSortedEnd();
    int capacity_;
};

}  // namespace korvantis::aircraftdata
