/*
 * Holds time as a double count of days from 1899-12-30, with the fraction as the time of day, and
 * converts it to and from QDateTime and formatted text. TheClock answers the clock set through
 * SetClock or ScopedClock, else one shared SteadyClock. That clock pins the wall time once and
 * then advances only by a monotonic timer, so Now follows steady time rather than wall-clock
 * changes.
 */
#include "platform/tdatetime.h"

#include <QElapsedTimer>
#include <cmath>

namespace korvantis::platform {

namespace {

const QDate kEpoch(1899, 12, 30);

QElapsedTimer& Steady()
{
    // Started once on first use and shared by every SteadyClock, so their offsets share one
    // origin.
    static QElapsedTimer t = [] { QElapsedTimer e; e.start(); return e; }();
    return t;
}

Clock* g_clock = nullptr;

} // namespace

SteadyClock::SteadyClock()
    : start_(FromQDateTime(QDateTime::currentDateTime())), startNs_(Steady().nsecsElapsed())
{
}

TDateTime SteadyClock::Now()
{
    const qint64 ns = Steady().nsecsElapsed() - startNs_;
    // Elapsed nanoseconds become seconds, then days through kSecondsPerDay.
    return start_ + static_cast<double>(ns) / 1e9 / kSecondsPerDay;
}

TDateTime SteadyClock::WallNow()
{
    return FromQDateTime(QDateTime::currentDateTime());
}

namespace clock_detail {
int batchDepth = 0;
TDateTime batchNow = 0;
}  // namespace clock_detail

Clock& TheClock()
{
    static SteadyClock steady;
    return g_clock ? *g_clock : steady;
}

void SetClock(Clock* clock) { g_clock = clock; }

// The clock in force before is restored on destruction, so nested scopes unwind in order.
ScopedClock::ScopedClock(Clock* c) : previous_(g_clock) { g_clock = c; }
ScopedClock::~ScopedClock() { g_clock = previous_; }

QDateTime ToQDateTime(TDateTime t)
{
    // Out-of-range or non-finite values fall back to the epoch date.
    if (!std::isfinite(t) || std::fabs(t) > 3.0e6)
        t = 0;
    // floor keeps the fraction positive: -0.25 gives day -1 and 0.75, i.e. 1899-12-29 18:00.
    double days = std::floor(t);
    double frac = t - days;
    qint64 ms = static_cast<qint64>(std::llround(frac * kSecondsPerDay * 1000.0));
    // Rounding a fraction just under one can reach a whole day; it is carried into the date.
    if (ms >= 86400000) { ms -= 86400000; days += 1; }
    QDate d = kEpoch.addDays(static_cast<qint64>(days));
    return QDateTime(d, QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}

TDateTime FromQDateTime(const QDateTime& dt)
{
    // Only the date and time as shown are used; no time zone or offset enters.
    const qint64 days = kEpoch.daysTo(dt.date());
    return static_cast<double>(days) + dt.time().msecsSinceStartOfDay() / 1000.0 / kSecondsPerDay;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    const qint64 days = kEpoch.daysTo(QDate(year, month, day));
    return static_cast<double>(days) + (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 1000.0 / kSecondsPerDay;
}

QString FormatDateTime(QStringView pattern, TDateTime t)
{
    const QDateTime dt = ToQDateTime(t);
    const QDate d = dt.date();
    const QTime tm = dt.time();
    QString out;
    out.reserve(pattern.size() + 8);
    // An m right after an h token means minutes, otherwise months; separators leave this flag as
    // it is, so "hh:mm" prints minutes.
    bool lastWasHour = false;
    const int n = pattern.size();
    auto count = [&](int i) {
        int k = 1;
        const QChar c = pattern[i].toLower();
        while (i + k < n && pattern[i + k].toLower() == c)
            ++k;
        return k;
    };
    for (int i = 0; i < n;) {
        const QChar c = pattern[i];
        const QChar lc = c.toLower();
        // Quoted text is copied without its quotes; an unclosed quote runs to the end.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && pattern[j] != c)
                out += pattern[j++];
            i = j + 1;
            continue;
        }
        // The token's length counts the same letter in either case, e.g. "YYyy" gives 4.
        const int k = count(i);
        if (lc == QLatin1Char('y')) {
            // Up to two letters give a two-digit year, more give four digits.
            out += k <= 2 ? QString::number(d.year() % 100).rightJustified(2, QLatin1Char('0'))
                          : QString::number(d.year()).rightJustified(4, QLatin1Char('0'));
            lastWasHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int v = lastWasHour ? tm.minute() : d.month();
            out += k >= 2 ? QString::number(v).rightJustified(2, QLatin1Char('0')) : QString::number(v);
            lastWasHour = false;
        } else if (lc == QLatin1Char('d')) {
            out += k >= 2 ? QString::number(d.day()).rightJustified(2, QLatin1Char('0')) : QString::number(d.day());
            lastWasHour = false;
        } else if (lc == QLatin1Char('h')) {
            out += k >= 2 ? QString::number(tm.hour()).rightJustified(2, QLatin1Char('0')) : QString::number(tm.hour());
            lastWasHour = true;
        } else if (lc == QLatin1Char('n')) {
            out += k >= 2 ? QString::number(tm.minute()).rightJustified(2, QLatin1Char('0')) : QString::number(tm.minute());
            lastWasHour = false;
        } else if (lc == QLatin1Char('s')) {
            out += k >= 2 ? QString::number(tm.second()).rightJustified(2, QLatin1Char('0')) : QString::number(tm.second());
            lastWasHour = false;
        } else if (lc == QLatin1Char('z')) {
            out += k >= 3 ? QString::number(tm.msec()).rightJustified(3, QLatin1Char('0')) : QString::number(tm.msec());
            lastWasHour = false;
        } else {
            out += pattern.mid(i, k);
        }
        i += k;
    }
    return out;
}

}  // namespace korvantis::platform
