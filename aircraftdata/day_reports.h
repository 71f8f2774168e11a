#pragma once
// The two day reports: "log/airframesseen-yymmdd.txt" gets a line when an
// aircraft enters the aircraft table (">") and when it leaves it ("<");
// "log/airframesselect-yymmdd.txt" gets a line the first time on a day an
// aircraft is selected on the map.  TAB-separated fields, CR LF, Latin-1.
// Each report is written only while its flag is set.  A report that cannot
// be written costs one error-log line; the caller never sees the failure.
#include <QByteArray>
#include <QString>

#include "intake/run_logs.h"
#include "platform/tdatetime.h"
#include "aircraftdata/layer.h"

namespace korvantis::aircraftdata {

class DayReports {
public:
    // errors: where a failed write is told, one error-log line each.
    explicit DayReports(RunLogs& errors) : errors_(errors) {}

    // The flags of the "Log-Setup" window (settings keys "LogDetected" and
    // "LogSelect").
    bool LogDetected = false;
    bool LogSelect = false;

    // The folder of the reports, with a trailing "/"; ProgramDir() + "log/"
    // when empty.
    QString Folder;

    // The "seen" report: mark ">" or "<", ident only on "<" lines.
    void ReportSeen(int address, const QString& registration, const QString& typeCode, const QString& typeText,
                    const QString& mark, const QString& ident);
    // The "select" report: at most one line per address and day.
    void ReportSelect(int address, const QString& registration, const QString& typeCode, const QString& typeText);

    QString SeenFile(TDateTime t) const;
    QString SelectFile(TDateTime t) const;

    // The lines as written, with their CR LF.
    static QByteArray SeenLine(int address, const QString& registration, const QString& typeCode,
                               const QString& typeText, const QString& mark, const QString& ident, TDateTime t);
    static QByteArray SelectLine(int address, const QString& registration, const QString& typeCode,
                                 const QString& typeText, TDateTime t);

private:
    QString Dir() const;
    void Fail(const char* who, const QString& why);

    RunLogs& errors_;
};

// An address as 6 upper-case hexadecimal digits.
QString AddressHex(int address);

}  // namespace korvantis::aircraftdata
