#pragma once
// The interrogator statistics: the decoder counts the all-call replies per
// interrogator code; from those counts the five most frequent codes are
// ranked for the menu "show IFF-Reply", and at close the counts are written
// to "log/interogatoren.txt".
#include <QByteArray>
#include <QString>
#include <array>

#include "intake/decoder.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

constexpr int kIffMenuItems = 5;
using IffRanking = std::array<int, kIffMenuItems>;

// The five codes for the menu items, most frequent first.  The list starts
// as codes 0..4 with the count 1 each; a code goes in front of the first
// entry it beats strictly (so it needs at least 2, and a code 0..4 can
// appear twice); ties keep the earlier code in front.
IffRanking RankInterrogators(const int (&counts)[kIffCodes]);

// The statistics file's text: one line "<code text> : <count>" for every
// code 1..80 that was heard, in code order; CR LF.
QByteArray InterrogatorStatsText(const int (&counts)[kIffCodes]);
// Writes it anew at path; answers false with error set when the file could
// not be written (an old file is then left as it was).
bool SaveInterrogatorStats(const QString& path, const int (&counts)[kIffCodes], QString* error = nullptr);

}  // namespace korvantis::aircraftdata
