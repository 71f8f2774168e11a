#pragma once
// Time in the program's own form: a TDateTime counts days since 1899-12-30,
// local time, the fraction being the time of day.
#include <QDateTime>
#include <QString>
#include <memory>

#include "platform/layer.h"

namespace korvantis::platform {

using TDateTime = double;

constexpr double kSecondsPerDay = 86400.0;
inline constexpr TDateTime SecondsToDays(double s) { return s / kSecondsPerDay; }

// The source of "now".  The program's clock does not jump: it is the local
// time read at start plus the time elapsed on a steady clock since then.
class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic "now" used for ages, pairing, stamps.
    virtual TDateTime Now() = 0;
    // Wall-clock local time for clock labels, file names and file headers.
    virtual TDateTime WallNow() = 0;
};

class SteadyClock : public Clock {
public:
    SteadyClock();
    TDateTime Now() override;
    TDateTime WallNow() override;
private:
    TDateTime start_;
    qint64 startNs_;
};

// A clock that tests move by hand.
class FakeClock : public Clock {
public:
    explicit FakeClock(TDateTime t = 46000.5) : t_(t) {}
    TDateTime Now() override { return t_; }
    TDateTime WallNow() override { return t_; }
    void Set(TDateTime t) { t_ = t; }
    void AdvanceSeconds(double s) { t_ += SecondsToDays(s); }
private:
    TDateTime t_;
};

// The process-wide clock.  SetClock does not take ownership; passing nullptr
// returns to the steady clock.
Clock& TheClock();
void SetClock(Clock* clock);
namespace clock_detail {
extern int batchDepth;
extern TDateTime batchNow;
}  // namespace clock_detail
inline TDateTime Now() { return clock_detail::batchDepth ? clock_detail::batchNow : TheClock().Now(); }

// While one lives, Now() answers the time it was made: a pass over a batch
// of frames reads the clock once, and every frame and line of the pass
// carries the same time.  Nested batches keep the outer one's time.
class BatchTime {
public:
    BatchTime()
    {
        if (clock_detail::batchDepth++ == 0)
            clock_detail::batchNow = TheClock().Now();
    }
    ~BatchTime() { --clock_detail::batchDepth; }
    BatchTime(const BatchTime&) = delete;
    BatchTime& operator=(const BatchTime&) = delete;
};
inline TDateTime WallNow() { return TheClock().WallNow(); }

// Restores the previous clock when it goes out of scope.
class ScopedClock {
public:
    explicit ScopedClock(Clock* c);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;
private:
    Clock* previous_;
};

QDateTime ToQDateTime(TDateTime t);
TDateTime FromQDateTime(const QDateTime& dt);
TDateTime EncodeDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int msec = 0);

// Date and time texts.  Every text is made from the pattern given with it;
// there is no program-wide format behind them.  Patterns use the letters
// y, m, d, h, n (minutes), s, z; "m" right after "h" gives minutes too; text
// in quotes is copied, so is every other character ("/" included).
QString FormatDateTime(QStringView pattern, TDateTime t);
inline QString FormatDateTime(const QString& pattern, TDateTime t) { return FormatDateTime(QStringView(pattern), t); }

// Patterns several parts of the program use.
// The time of day in the clock label, the error log and the frame-rate window.
inline constexpr QStringView kClockTimePattern = u"hh:nn:ss";
// The system's short date format, the one the header dates start with.
inline constexpr QStringView kSystemShortDatePattern = u"dd.mm.yyyy";

// The date format of the header lines of the run logs and the settings file.
// It starts as the system's short date format; the first time tag switches it
// to "yyyy/mm/dd" for the rest of the run, so a header written after that is
// dated so.  One object, owned by the main window and handed to those that
// switch it or date a header with it.
class HeaderDateFormat {
public:
    const QString& Pattern() const { return pattern_; }
    void SwitchTo(QStringView pattern) { pattern_ = pattern.toString(); }
    QString Date(TDateTime t) const { return FormatDateTime(pattern_, t); }

private:
    QString pattern_ = kSystemShortDatePattern.toString();
};

}  // namespace korvantis::platform
