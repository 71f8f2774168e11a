#pragma once
// The watch list: up to 16 aircraft the user wants to be told about, each
// given by a flight ident and/or a 24-bit address.  Idents are matched
// against the callsigns in the aircraft table; a matched or typed address is
// followed as it enters and leaves the table, each event logged in the day
// file "log/watchlog-yymmdd.txt" and summed up for the status bar.
// Headless: the window shows the entries and calls the editing operations.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>

#include "intake/aircraft_table.h"
#include "intake/text_helpers.h"
#include "platform/tdatetime.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

struct WatchEntry {
    int32_t Icao24 = 0;      // 0 none
    QString Ident;           // upper case, blank-padded to 8 once edited; empty none
    bool Active = false;     // followed in the aircraft table
    bool Present = false;    // the address is in the table now
    int32_t PlaneNo = 0;     // its slot while present
    bool Beep = false;       // beep when the ident is matched (not saved)
};

constexpr int kWatchEntries = 16;

// What the watch list asks outside; every call has its answer.
class WatchHost {
public:
    virtual ~WatchHost() = default;
    // A matched ident whose entry asks for it.
    virtual void Beep() = 0;
    // The database entry of an address (not Known when there is none).
    virtual Airframe FindAirframe(int address) = 0;
    // The padded country text of an address.
    virtual QString CountryOfAddress(int address) = 0;
    // A watch log that cannot be written, one error-log line.
    virtual void WriteErrorLog(const QString& text) = 0;
};

class WatchList {
public:
    // texts: how the log lines write the position and the heading.
    WatchList(AircraftTable& planes, WatchHost& host, const TextOptions& texts);

    // Entries 1..16; entry 0 exists and is never used.
    WatchEntry Entries[kWatchEntries + 1];
    WatchEntry& Entry(int n);

    // Called when the list changed (the window refills its grid).
    std::function<void()> Changed;

    // The log's folder with a trailing "/"; ProgramDir() + "log/" when empty.
    QString Folder;
    // The date format of the log's header line; the system's when unset.
    const HeaderDateFormat* HeaderDates = nullptr;

    // All entries cleared (program start).
    void Clear();

    // A newly allocated aircraft: every entry with its address is present
    // in that slot.
    void CheckNewPlane(int address, int slot);
    // Ident matching: an entry whose ident equals an aircraft's callsign
    // takes its address and becomes active; one beep per match when asked.
    void CheckAllFlights();
    // Address following: answers the status-bar text, empty when nothing
    // was logged.
    QString CheckAllPlanes();

    // ---- editing of entry n ----
    // The ident field left (or entered): upper case, cut to 8, padded to 8.
    // A blank text leaves the entry without an ident.  Answers the text the
    // field shows.
    QString SetIdent(int n, const QString& text);
    // The address field left (or entered) with its text: 1 to 6 hexadecimal
    // digits are taken, anything else keeps the address.  A new address is
    // not present until it is found; address 0 clears active and present.
    // Answers the text the field shows (6 digits).
    QString SetAddressText(int n, const QString& text);
    // The "active" column clicked: toggles, but only an entry with an
    // address can be active.
    void ToggleActive(int n);
    void ToggleBeep(int n);

    // An ident as the entries hold it: upper case, cut to 8 characters and
    // padded with blanks to 8; a blank text is no ident (empty).
    static QString NormalIdent(const QString& text);
    // Whether text is an address the fields take: 1 to 6 hexadecimal digits.
    static bool ParseAddress(const QString& text, int& out);
    // The entry's address as 6 hexadecimal digits.
    static QString AddressText(int address);

    // ---- the log ----
    QString LogFile(TDateTime t) const;
    static const char* const kHeader;
    // One line of the log, without its line end; kind is ">> ", "-- " or "<< ".
    QByteArray LogLine(int n, const char* kind, TDateTime t);

private:
    void WriteLog(int n, const char* kind, QString& result);
    void Notify();
    void ReportLogFailure(const QString& text);

    AircraftTable& planes_;
    WatchHost& host_;
    const TextOptions& texts_;
    // The last write of the log failed and was reported.
    bool logFailing_ = false;
};

}  // namespace korvantis::aircraftdata
