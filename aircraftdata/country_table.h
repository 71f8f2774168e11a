#pragma once
// Country by address: the blocks of 24-bit addresses handed out to states,
// each given by a bit prefix.  Loaded from "extra/state_icao24.txt"; without
// a loaded table a short built-in list answers.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

#include "aircraftdata/data_file_host.h"
#include "intake/country_lookup.h"
#include "platform/fixed_text.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

struct CountryBlock {
    int First;
    int Last;                 // inclusive
    FixedText<31> Country;    // as in the file, often with a trailing blank
};

class CountryTable : public CountryLookup {
public:
    static constexpr int kCapacity = 200;
    static const char* const kFile;   // "extra/state_icao24.txt"
    // The length of a country text: cut to the longest, padded to the shortest.
    static constexpr int kTextLongest = 14;
    static constexpr int kTextShortest = 10;

    // Blocks in file order.
    std::vector<CountryBlock> Blocks;
    int Count() const { return static_cast<int>(Blocks.size()); }

    // Loads the file: "<n> AA24-areas loaded", or for a missing file a
    // warning box and "###load error: <name>" (the built-in list then
    // answers).  Lines without a TAB or with more than 24 prefix bits are
    // skipped and counted, as are lines beyond the capacity.
    void LoadCountryFile(DataFileHost& host);

    struct ReadResult {
        int loaded = 0;
        int skipped = 0;     // no TAB, or more than 24 prefix bits
        int notLoaded = 0;   // beyond the capacity
    };
    // Replaces the blocks by those of file text.
    ReadResult ReadText(const QByteArray& text);

    // Country text of the address, 10 to 14 characters: the first block
    // holding it, "ufo" when none does; long names shortened, cut to 14,
    // padded with blanks to 10.
    QString CountryName(int address) const;
    // CountryLookup: the same text.
    QString CountryText(int address) const override { return CountryName(address); }

private:
    // The country text of a name as the tables show it.
    static QString ShownText(QString name);
    // The text of each block, made as it is read.
    std::vector<QString> texts_;
    // The blocks that may hold the addresses of each bucket of 4096 (by
    // the address's top 12 bits): candidates_ from bucketFirst_[k] up to
    // bucketFirst_[k + 1].  Made as the blocks are read.
    static constexpr int kBucketBits = 12;
    static constexpr size_t kBuckets = size_t(1) << (24 - kBucketBits);
    void MakeIndex();
    std::vector<uint32_t> bucketFirst_;
    std::vector<uint16_t> candidates_;
};

// The country file the program ships, installed into the program folder's
// extra/ at start when none is there; a file already there is never
// touched.  Answers true when it wrote the file.
bool InstallCountryFile(const QString& programDir);

}  // namespace korvantis::aircraftdata
