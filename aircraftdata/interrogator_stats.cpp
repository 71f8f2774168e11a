/*
 * Turns the decoder's per-code reply counts into the menu ranking and the statistics file.
 * RankInterrogators keeps a five-place list sorted by count, using an insertion step.
 * SaveInterrogatorStats writes InterrogatorStatsText through ReplaceFile.
 */
#include "aircraftdata/interrogator_stats.h"

#include "intake/text_helpers.h"
#include "platform/file_replace.h"

namespace korvantis::aircraftdata {

IffRanking RankInterrogators(const int (&counts)[kIffCodes])
{
    IffRanking codes = {0, 1, 2, 3, 4};
    std::array<int, kIffMenuItems> best = {1, 1, 1, 1, 1};
    for (int c = 0; c < kIffCodes; ++c) {
        for (int p = 0; p < kIffMenuItems; ++p) {
            // The test is strict against a seed count of 1. With code 7 at 5, code 9 at 3 and
            // every other count at most 1, the result is 7, 9, 0, 1, 2.
            if (best[p] < counts[c]) {
                for (int q = kIffMenuItems - 1; q > p; --q) {
                    best[q] = best[q - 1];
                    codes[q] = codes[q - 1];
                }
                best[p] = counts[c];
                codes[p] = c;
                break;
            }
        }
    }
    return codes;
}

QByteArray InterrogatorStatsText(const int (&counts)[kIffCodes])
{
    QByteArray text;
    // Code 0 is never written, and neither is any code with a count of zero or below.
    for (int c = 1; c < kIffCodes; ++c)
        if (counts[c] > 0)
            text += (FormatInterrogator(c) + QStringLiteral(" : ") + QString::number(counts[c])).toLatin1() + "\r\n";
    return text;
}

bool SaveInterrogatorStats(const QString& path, const int (&counts)[kIffCodes], QString* error)
{
    const ReplaceOutcome r = ReplaceFile(path, InterrogatorStatsText(counts));
    if (!r.Ok() && error)
        *error = path + QStringLiteral(" (") + r.Reason + QLatin1Char(')');
    return r.Ok();
}

}  // namespace korvantis::aircraftdata
