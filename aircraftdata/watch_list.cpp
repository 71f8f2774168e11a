/*
 * Matches the 16 watch entries against the aircraft table and logs what it finds. CheckNewPlane
 * marks entries present when an aircraft with their address is allocated. CheckAllFlights gives
 * ident-only entries the address of a matching callsign. CheckAllPlanes then confirms, loses or
 * refinds each active entry's slot, writing one log line per entry and building the status-bar
 * text. The editing setters normalise the field text before storing it, and every change goes
 * through Notify to the Changed callback. logFailing_ makes a failing log file be reported once
 * until a line is written again.
 */
#include "aircraftdata/watch_list.h"

#include <algorithm>
#include <exception>

#include "aircraftdata/line_append.h"
#include "intake/text_helpers.h"
#include "platform/numtext.h"
#include "platform/programdir.h"
#include "platform/rounding.h"

namespace korvantis::aircraftdata {

const char* const WatchList::kHeader =
    "    Watch     Time      AA   Flight    Alt        Lat       Long  Speed  Head  Vario       Reg      Type";

WatchList::WatchList(AircraftTable& planes, WatchHost& host, const TextOptions& texts)
    : planes_(planes), host_(host), texts_(texts)
{
}

WatchEntry& WatchList::Entry(int n)
{
    // Any n outside 1..16 falls to the unused entry 0, so a bad index reads or writes there
    // instead of beyond the array.
    return Entries[n >= 1 && n <= kWatchEntries ? n : 0];
}

void WatchList::Notify()
{
    if (!Changed)
        return;
    // A failing refill of the window costs nothing here.
    try {
        // Exceptions from the callback are swallowed, so a table pass or an edit always completes
        // whatever the window does.
        Changed();
    } catch (...) {
    }
}

void WatchList::Clear()
{
    for (WatchEntry& e : Entries)
        e = WatchEntry();
    Notify();
}

namespace {
// An ident that holds only blanks (or nothing) is no ident.
bool IsBlank(const QString& s)
{
    for (QChar c : s)
        if (c != u' ')
            return false;
    return true;
}
} // namespace

void WatchList::CheckNewPlane(int address, int slot)
{
    if (address == 0)
        return;
    bool matched = false;
    for (int n = 1; n <= kWatchEntries; ++n) {
        WatchEntry& e = Entries[n];
        // Every entry with that address is updated, so two entries watching the same aircraft both
        // become present in this slot.
        if (e.Icao24 == address) {
            e.Present = true;
            e.PlaneNo = slot;
            matched = true;
        }
    }
    // Only a change is shown: a burst of new aircraft does not refill the
    // window for each of them.
    if (matched)
        Notify();
}

void WatchList::CheckAllFlights()
{
    // Clamped to the table's last slot so a stale MaxPlaneIndex cannot index past Planes.
    const int top = std::min(planes_.MaxPlaneIndex, planes_.Capacity() - 1);
    for (int n = 1; n <= kWatchEntries; ++n) {
        WatchEntry& e = Entries[n];
        if (IsBlank(e.Ident))
            continue;
        // Slots are scanned downward and each match overwrites Icao24, so the lowest matching slot
        // wins; Beep sounds once per matching slot, not once per entry.
        for (int slot = top; slot >= 0; --slot) {
            const AircraftRecord& a = planes_.Planes[slot];
            if (!a.InUse || a.Ident.IsEmpty())
                continue;
            if (a.Ident.Str() != e.Ident)
                continue;
            e.Icao24 = a.Icao24;
            e.Active = true;
            if (e.Beep)
                host_.Beep();
        }
    }
}

QString WatchList::CheckAllPlanes()
{
    QString result;
    const int top = std::min(planes_.MaxPlaneIndex, planes_.Capacity() - 1);
    for (int n = 1; n <= kWatchEntries; ++n) {
        WatchEntry& e = Entries[n];
        if (!e.Active)
            continue;
        if (e.Present) {
            const int s = e.PlaneNo;
            // The slot is still this aircraft only if it is in range, in use and holds the same
            // address; a reused slot with another address counts as lost.
            if (s >= 0 && s < planes_.Capacity() && planes_.Planes[s].InUse && planes_.Planes[s].Icao24 == e.Icao24) {
                WriteLog(n, "-- ", result);
            } else {
                // PlaneNo is reset before logging, so a "<<" line's summary reads "n=0".
                e.PlaneNo = 0;
                e.Present = false;
                WriteLog(n, "<< ", result);
            }
        }
        // An aircraft lost from its slot may be found again in another one
        // in the same pass.
        if (!e.Present) {
            // As in CheckAllFlights, the downward scan leaves the lowest matching slot, but a ">>"
            // line is written for every match.
            for (int slot = top; slot >= 0; --slot) {
                const AircraftRecord& a = planes_.Planes[slot];
                if (a.InUse && a.Icao24 == e.Icao24) {
                    e.Present = true;
                    e.PlaneNo = slot;
                    WriteLog(n, ">> ", result);
                }
            }
        }
    }
    // Called on every pass, logged or not, so the grid always refreshes after a pass.
    Notify();
    if (result.isEmpty())
        return result;
    return QStringLiteral("Watch=Table: ") + result;
}

QString WatchList::AddressText(int address)
{
    // Masked to 24 bits and zero-padded: 0x1234 gives "001234", and -1 gives "FFFFFF".
    return QStringLiteral("%1").arg(static_cast<uint>(address) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

bool WatchList::ParseAddress(const QString& text, int& out)
{
    // Seven or more characters are refused before parsing, so "1234567" keeps the old address.
    if (text.isEmpty() || text.size() > 6)
        return false;
    const auto v = ParseHex(text);
    if (!v)
        return false;
    out = static_cast<int>(*v);
    return true;
}

QString WatchList::NormalIdent(const QString& text)
{
    const QString shown = text.toUpper().left(8);
    // Example: "dlh4ab" becomes "DLH4AB  " (padded to 8); "   " becomes an empty ident.
    return IsBlank(shown) ? QString() : shown.leftJustified(8, QLatin1Char(' '));
}

QString WatchList::SetIdent(int n, const QString& text)
{
    if (n < 1 || n > kWatchEntries)
        return text;
    WatchEntry& e = Entries[n];
    const QString shown = text.toUpper().left(8);
    e.Ident = NormalIdent(text);
    if (e.Icao24 == 0)
        e.Active = false;
    Notify();
    // The field gets the unpadded form: "dlh4ab" shows as "DLH4AB" while the entry stores "DLH4AB
    // ".
    return IsBlank(shown) ? QString() : shown;
}

QString WatchList::SetAddressText(int n, const QString& text)
{
    if (n < 1 || n > kWatchEntries)
        return text;
    WatchEntry& e = Entries[n];
    int v = 0;
    // Text that fails ParseAddress leaves the address unchanged; re-entering the same address
    // keeps Present and PlaneNo.
    if (ParseAddress(text, v) && v != e.Icao24) {
        // Another aircraft: it is present only once it is found.
        e.Icao24 = v;
        e.Present = false;
        e.PlaneNo = 0;
    }
    if (e.Icao24 == 0) {
        e.Active = false;
        e.Present = false;
    }
    Notify();
    // The field is always rewritten from the stored address, so rejected text is replaced by the
    // old one.
    return AddressText(e.Icao24);
}

void WatchList::ToggleActive(int n)
{
    if (n < 1 || n > kWatchEntries)
        return;
    WatchEntry& e = Entries[n];
    // An entry without an address is forced inactive instead of toggled.
    e.Active = e.Icao24 != 0 ? !e.Active : false;
    Notify();
}

void WatchList::ToggleBeep(int n)
{
    if (n < 1 || n > kWatchEntries)
        return;
    Entries[n].Beep = !Entries[n].Beep;
    Notify();
}

QString WatchList::LogFile(TDateTime t) const
{
    // An empty Folder falls back to the "log/" folder under the program directory; the file name
    // carries the day as yymmdd.
    const QString dir = Folder.isEmpty() ? ProgramDir() + QStringLiteral("log/") : Folder;
    return dir + QStringLiteral("watchlog-") + FormatDateTime(u"yymmdd", t) + QStringLiteral(".txt");
}

namespace {
QString Right(const QString& s, int width)
{
    return s.rightJustified(width, QLatin1Char(' '));
}

// The country text without its padding and control characters.
QString TrimmedCountry(const QString& s)
{
    int b = 0, e = s.size();
    // Anything at or below code 32 (blanks and control characters) is trimmed from both ends.
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}
} // namespace

QByteArray WatchList::LogLine(int n, const char* kind, TDateTime t)
{
    const WatchEntry& e = Entry(n);
    // Kind is cut or padded to 3 characters and the entry number right-aligned in 5: entry 3 gives
    // "    3".
    QString line = QString::fromLatin1(kind).left(3).rightJustified(3, QLatin1Char(' ')) + Right(QString::number(n), 5) +
                   Right(FormatDateTime(u"hh:nn:ss", t), 10) + Right(AddressText(e.Icao24), 8);
    const int s = e.PlaneNo;
    // A "<<" line stops after the address, since the aircraft has left its slot.
    if (qstrcmp(kind, "<< ") != 0 && s >= 0 && s < planes_.Capacity()) {
        const AircraftRecord& a = planes_.Planes[s];
        // A value the aircraft has not sent yet stays blank.
        line += Right(a.Ident.Str(), 10);
        line += Right(a.Altitude != 0 ? QString::number(a.Altitude) : QString(), 6);
        const bool placed = a.Lat != 0.0 || a.Lon != 0.0;
        line += Right(placed ? FormatCoordDeg(a.Lat, texts_) : QString(), 11);
        line += Right(placed ? FormatCoordDeg(a.Lon, texts_) : QString(), 11);
        line += Right(a.Speed != 0.0 ? QString::number(RoundHalfEven(a.Speed)) : QString(), 7);
        line += Right(a.Heading != kHeadingUnknown ? FormatAngle(a.Heading, texts_) : QString(), 6);
        line += Right(a.VertRate != 0 ? QString::number(a.VertRate) : QString(), 7);
        // Without a known database entry, the registration column shows the address's country
        // instead.
        const QString reg = a.DbEntry.Known ? a.DbEntry.Registration.Str() : TrimmedCountry(host_.CountryOfAddress(a.Icao24));
        line += Right(reg, 10);
        line += Right(a.DbEntry.Known ? a.DbEntry.TypeCode.Str() : QString(), 10);
    }
    return line.toLatin1();
}

void WatchList::WriteLog(int n, const char* kind, QString& result)
{
    const WatchEntry& e = Entries[n];
    // Summary item "entry=slot" followed by two blanks: entry 2 in slot 17 adds "2=17  ".
    result += QString::number(n) + QLatin1Char('=') + QString::number(e.PlaneNo) + QStringLiteral("  ");
    try {
        const TDateTime t = WallNow();
        const QString date = HeaderDates ? HeaderDates->Date(t) : FormatDateTime(kSystemShortDatePattern, t);
        // The two header lines (program name with date, then kHeader) are handed to AppendLines
        // together with the data line.
        const QByteArray header = (QStringLiteral("Korvantis-WatchLog    ") + date).toLatin1() + "\r\n" + kHeader + "\r\n";
        QString error;
        // A successful write clears logFailing_, so the next failure is reported again.
        if (AppendLines(LogFile(t), header, LogLine(n, kind, t) + "\r\n", &error))
            logFailing_ = false;
        else
            ReportLogFailure(QStringLiteral("watchlog: ") + error);
    } catch (const std::exception& ex) {
        // Any exception is turned into one error-log report, so a failing log never stops the
        // table pass.
        ReportLogFailure(QStringLiteral("watchlog: ") + QString::fromLocal8Bit(ex.what()));
    } catch (...) {
        ReportLogFailure(QStringLiteral("watchlog: unknown error"));
    }
}

void WatchList::ReportLogFailure(const QString& text)
{
    // A log that keeps failing (every pass, for every present entry) is
    // reported once; the next failure after a line got through is new.
    if (logFailing_)
        return;
    logFailing_ = true;
    host_.WriteErrorLog(text);
}

}  // namespace korvantis::aircraftdata
