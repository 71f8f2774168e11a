/*
 * Holds the filter window's state for one followed aircraft: a reference to the decoder's filter
 * address, the time of the last update and an optional open log file. SetAddress and StateLines
 * restart the age clock that AgeBarValue measures. StartLog creates a fresh file named from the
 * address and the time and writes its header line. LogFrame then appends one line per frame
 * through WriteWholeLines, and closes the log itself on the first failed write. StopLog and the
 * destructor flush and close it. The log counts as on exactly while file_ holds a file.
 */
#include "aircraftdata/filter_follow.h"

#include <QDir>
#include <algorithm>
#include <cmath>

#include "aircraftdata/day_reports.h"
#include "aircraftdata/line_append.h"
#include "intake/text_helpers.h"
#include "platform/numtext.h"
#include "platform/programdir.h"
#include "platform/rounding.h"

namespace korvantis::aircraftdata {

// Only references are stored, so the caller's address variable and text options must outlive this
// object.
FilterFollow::FilterFollow(int& address, const TextOptions& texts) : address_(address), texts_(texts) {}

FilterFollow::~FilterFollow()
{
    // An open log is closed on destruction; no error text is asked for, so a failed flush goes
    // unreported here.
    StopLog();
}

bool FilterFollow::SetAddress(int address)
{
    // For the same address nothing changes, and LastUpdate keeps its value.
    if (address == address_)
        return false;
    address_ = address;
    LastUpdate = Now();
    return true;
}

bool FilterFollow::ParseAddress(const QString& text, int& out)
{
    // Six hex digits reach at most 0xFFFFFF, the 24-bit range; an empty text is refused.
    if (text.isEmpty() || text.size() > 6)
        return false;
    const auto v = ParseHex(text);
    // This refuses text that ParseHex cannot read as well as a negative value.
    if (!v || *v < 0)
        return false;
    out = static_cast<int>(*v);
    return true;
}

int FilterFollow::AgeBarValue(TDateTime now) const
{
    // Days are turned into seconds. A LastUpdate in the future, or a NaN, shows an empty bar.
    const double s = (now - LastUpdate) * kSecondsPerDay;
    if (!std::isfinite(s) || s <= 0)
        return 0;
    // From 20 seconds up the bar is full; below that, the seconds go through RoundHalfEven and are
    // clamped to 0..20.
    if (s >= kAgeBarMax)
        return kAgeBarMax;
    return std::clamp(static_cast<int>(RoundHalfEven(s)), 0, kAgeBarMax);
}

QStringList FilterFollow::StateLines(int slot, const AircraftRecord& a)
{
    // Every state text counts as an update, so the age bar starts again with each frame shown.
    LastUpdate = Now();
    auto line = [](const char* label, const QString& value) {
        // Labels are padded to 17 characters so the values line up in one column.
        return QString::fromLatin1(label).leftJustified(17, QLatin1Char(' ')) + value;
    };
    // The position counts as known when either coordinate is non-zero.
    const bool placed = a.Lat != 0.0 || a.Lon != 0.0;
    // Lat and Lon are in degrees and are scaled to radians for FormatCoordRad.
    constexpr double kRad = M_PI / 180.0;
    QStringList l;
    l << line("Time", FormatDateTime(u"hh:nn:ss:zzz", LastUpdate));
    l << line("Track", QString::number(slot));
    l << line("ICAO24", AddressHex(a.Icao24));
    // Values the aircraft has not sent yet stay blank.
    l << line("Latitude", placed ? FormatCoordRad(a.Lat * kRad, texts_) : QString());
    l << line("Longitude", placed ? FormatCoordRad(a.Lon * kRad, texts_) : QString());
    l << line("Altitude", a.Altitude != 0 ? QString::number(a.Altitude) + QStringLiteral(" ft") : QString());
    l << line("Speed", a.Speed != 0.0 ? QString::number(RoundHalfEven(a.Speed)) + QStringLiteral(" ktn") : QString());
    // kHeadingUnknown marks a heading not yet received, which stays blank.
    l << line("Heading", a.Heading != kHeadingUnknown ? QString::number(Rad2Degrees(a.Heading, false)) + kDegreeSign
                                                     : QString());
    l << line("Variometer", a.VertRate != 0 ? QString::number(a.VertRate) + QStringLiteral(" ft/min") : QString());
    l << line("Ident", a.Ident.Str());
    return l;
}

QString FilterFollow::LogLine(const RawFrame& frame, const QString& decoded)
{
    // The frame's bytes follow "*" as upper-case hex pairs, two digits each.
    QString s = QStringLiteral("*");
    for (uint8_t b : frame.Data)
        s += QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    // The downlink format is the top five bits of the first byte; for example, 0x8D >> 3 = 17.
    const int df = frame.Data[0] >> 3;
    s += QStringLiteral("; ,") + FormatDateTime(u"hh:nn:ss (zzz)", frame.Time) + QStringLiteral(",DF") +
         QString::number(df) + QLatin1Char(':');
    // A one-digit format gets a blank after its colon, so the decoded text starts in the same
    // column as after a two-digit one.
    if (df < 10)
        s += QLatin1Char(' ');
    s += QLatin1Char(',') + decoded;
    return s;
}

QString FilterFollow::LogFileNameFor(int address, TDateTime t)
{
    // Address, date and time are joined by underscores, so two starts give the same name only
    // within the same second.
    return AddressHex(address) + QLatin1Char('_') + FormatDateTime(u"yyyy_mm_dd", t) + QLatin1Char('_') +
           FormatDateTime(u"hh_nn_ss", t) + QStringLiteral(".txt");
}

bool FilterFollow::StartLog(TDateTime now, QStringList& messages, QString* error)
{
    // When the log is already on, the running file is kept and no new one is made.
    if (file_)
        return true;
    // From the first start on, header dates are written so.
    if (HeaderDates)
        HeaderDates->SwitchTo(u"yyyy_mm_dd");
    const QString name = LogFileNameFor(address_, now);
    // The same folder rule as the day reports: an empty Folder means the program's log folder.
    const QString dir = Folder.isEmpty() ? ProgramDir() + QStringLiteral("log/") : Folder;
    // The unique_ptr drops the file on every early return; only a fully started log is moved into
    // file_.
    auto f = std::make_unique<QFile>(dir + name);
    messages << QStringLiteral("open logfile ") + name;
    const QString first = QStringLiteral("Korvantis-LogFile  for  ") + AddressHex(address_) + QStringLiteral("  ") +
                          FormatDateTime(u"yyyy_mm_dd", now);
    // Unbuffered: every line reaches the system as it is written, so a full
    // disk is seen at that line, with the system's reason.
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = f->fileName() + QStringLiteral(" (") + f->errorString() + QLatin1Char(')');
        return false;
    }
    QString why;
    // If the header cannot be written, the new file is removed, so a failed start leaves no file
    // behind and the log stays off.
    if (!WriteWholeLines(*f, first.toLatin1() + "\r\n", &why)) {
        if (error)
            *error = f->fileName() + QStringLiteral(" (") + why + QLatin1Char(')');
        f->close();
        f->remove();
        return false;
    }
    // The header goes to the messages only after it has been written.
    messages << first;
    name_ = name;
    file_ = std::move(f);
    return true;
}

bool FilterFollow::StopLog(QString* error)
{
    if (!file_)
        return true;
    // The flush result is the answer; the file is closed and released either way.
    bool ok = file_->flush();
    if (!ok && error)
        *error = file_->fileName() + QStringLiteral(" (") + file_->errorString() + QLatin1Char(')');
    file_->close();
    file_.reset();
    return ok;
}

bool FilterFollow::LogFrame(const RawFrame& frame, const QString& decoded, QString* error)
{
    if (!file_)
        return true;
    // A line goes in whole or not at all: the file ends with the last
    // complete line when the disk is full.
    QString why;
    if (WriteWholeLines(*file_, LogLine(frame, decoded).toLatin1() + "\r\n", &why))
        return true;
    if (error)
        *error = file_->fileName() + QStringLiteral(" (") + why + QLatin1Char(')');
    // A failed write turns the log off. Later LogFrame calls then answer true without writing, and
    // LogOn answers false.
    file_->close();
    file_.reset();
    return false;
}

}  // namespace korvantis::aircraftdata
