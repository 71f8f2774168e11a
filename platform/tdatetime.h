#pragma once
// Time in the program's own form: a TDateTime counts days since 1899-12-30,
// local time, the fraction being the time of day.
#include <QDateTime>
#include <QString>
#include <memory>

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
inline TDateTime Now() { return TheClock().Now(); }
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

// The process-wide date and time formats that some outputs change at run time.
// Patterns use the letters y, m, d, h, n (minutes), s, z; "/" stands for the
// date separator, text in quotes is copied.
struct DateTimeFormats {
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QChar DateSeparator = QLatin1Char('.');
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
};
DateTimeFormats& Formats();

// Formats t by pattern; "/" gives the current date separator.
QString FormatDateTime(const QString& pattern, TDateTime t);
QString DateToStr(TDateTime t);   // current short date format
QString TimeToStr(TDateTime t);   // current long time format
