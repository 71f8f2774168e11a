// The date and time texts made once per millisecond read exactly as the
// texts made afresh for every time.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/datetime_cache.h"
#include "platform/tdatetime.h"

using namespace korvantis::platform;

namespace {

constexpr double kMs = 1.0 / 86400000.0;   // one millisecond in days

struct Boundary {
    const char* name;
    TDateTime at;   // the first millisecond after the boundary
};

// Times just before, on and after each boundary, in steps a fraction of a
// millisecond, so a text is asked for several times within one millisecond
// and the millisecond changes between others.
std::vector<TDateTime> AcrossBoundary(TDateTime at)
{
    std::vector<TDateTime> v;
    for (double ms = -3.0; ms <= 3.0; ms += 0.25)
        v.push_back(at + ms * kMs);
    // Right at the rounding edges: x.4999 and x.5001 of a millisecond.
    v.push_back(at - 0.5001 * kMs);
    v.push_back(at - 0.4999 * kMs);
    v.push_back(at + 0.4999 * kMs);
    v.push_back(at + 0.5001 * kMs);
    return v;
}

const Boundary kBoundaries[] = {
    {"millisecond", EncodeDateTime(2024, 5, 1, 12, 0, 1, 251)},
    {"second", EncodeDateTime(2024, 5, 1, 12, 0, 2, 0)},
    {"minute", EncodeDateTime(2024, 5, 1, 12, 1, 0, 0)},
    {"hour", EncodeDateTime(2024, 5, 1, 13, 0, 0, 0)},
    {"day", EncodeDateTime(2024, 5, 2, 0, 0, 0, 0)},
    {"month", EncodeDateTime(2024, 6, 1, 0, 0, 0, 0)},
    {"leap day", EncodeDateTime(2024, 2, 29, 0, 0, 0, 0)},
    {"after the leap day", EncodeDateTime(2024, 3, 1, 0, 0, 0, 0)},
    {"year", EncodeDateTime(2025, 1, 1, 0, 0, 0, 0)},
    {"century", EncodeDateTime(2000, 1, 1, 0, 0, 0, 0)},
    {"the epoch", 0.0},
    {"before the epoch", EncodeDateTime(1899, 12, 29, 0, 0, 0, 0)},
};

const char16_t* const kPatterns[] = {
    u"hh:nn:ss (zzz)", u"hh:nn:ss.zzz", u"hh:nn:ss", u"yyyy/mm/dd", u"yyyy\"/\"mm\"/\"dd\",\"hh:nn:ss.zzz",
    u"d.m.yy h:n:s z", u"yymmdd",
};

}  // namespace

TEST(DateTimeCache, TextsEqualTheUncachedOnesAcrossBoundaries)
{
    for (const char16_t* pattern : kPatterns) {
        DateTimeTextCache cache{QStringView(pattern)};
        for (const Boundary& b : kBoundaries) {
            for (TDateTime t : AcrossBoundary(b.at))
                ASSERT_EQ(cache.Text(t), FormatDateTime(QStringView(pattern), t))
                    << b.name << " " << QString::fromUtf16(pattern).toStdString() << " t=" << t;
        }
    }
}

TEST(DateTimeCache, TimeGoingBackOrJumpingIsFormattedAgain)
{
    DateTimeTextCache cache{u"yyyy/mm/dd hh:nn:ss.zzz"};
    const TDateTime t = EncodeDateTime(2024, 5, 1, 12, 0, 1, 250);
    const std::vector<TDateTime> times = {
        t, t + 0.2 * kMs, t - 1 * kMs, t, t + 1000 * kMs, t + 1, t - 365, t, t + 0.7 * kMs, t + 0.3 * kMs,
    };
    for (TDateTime x : times)
        ASSERT_EQ(cache.Text(x), FormatDateTime(u"yyyy/mm/dd hh:nn:ss.zzz", x)) << x;
}

TEST(DateTimeCache, TimesTheTextsDoNotTakeReadAsTheirZero)
{
    DateTimeTextCache cache{u"yyyy/mm/dd hh:nn:ss.zzz"};
    const TDateTime odd[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 3.5e6, -3.5e6, 0.0, 45000.25};
    for (TDateTime x : odd)
        ASSERT_EQ(cache.Text(x), FormatDateTime(u"yyyy/mm/dd hh:nn:ss.zzz", x)) << x;
    EXPECT_EQ(WholeMilliseconds(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(WholeMilliseconds(4.0e6), 0);
}

TEST(DateTimeCache, WholeMillisecondsFollowTheTextsRounding)
{
    const TDateTime day = EncodeDateTime(2024, 5, 1);
    EXPECT_EQ(WholeMilliseconds(day + 0.4999 * kMs), WholeMilliseconds(day));
    EXPECT_EQ(WholeMilliseconds(day + 0.5001 * kMs), WholeMilliseconds(day) + 1);
    // The last half millisecond of a day reads as the next day's first.
    EXPECT_EQ(WholeMilliseconds(day - 0.4 * kMs), WholeMilliseconds(day));
    EXPECT_EQ(WholeMilliseconds(day - 0.6 * kMs), WholeMilliseconds(day) - 1);
    EXPECT_EQ(WholeMilliseconds(day + 1) - WholeMilliseconds(day), 86400000LL);
}
