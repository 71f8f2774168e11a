/*
 * Writes the seen and select day reports as appended lines in dated files under the report folder.
 * Each report method checks its flag, reads the wall clock once, builds its line with the static
 * line makers and hands it to AppendLines. Any failure, whether answered by AppendLines or thrown,
 * becomes one error-log line through Fail, which also swallows exceptions from the error log, so
 * nothing reaches the caller. Before writing, the select report scans the day's file for the
 * address and writes nothing when the address is already there.
 */
#include "aircraftdata/day_reports.h"

#include <QFile>
#include <exception>

#include "aircraftdata/line_append.h"
#include "intake/text_helpers.h"
#include "platform/programdir.h"

namespace korvantis::aircraftdata {

QString AddressHex(int address)
{
    // Masks to 24 bits before formatting, so any int gives exactly six digits: 0x3C6444 gives
    // "3C6444" and -1 gives "FFFFFF".
    return QStringLiteral("%1").arg(static_cast<uint>(address) & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

namespace {
// Patterns for FormatDateTime: the clock time inside a line and the date inside a file name.
const QStringView kReportTime = u"hh:nn:ss";
const QStringView kFileDate = u"yymmdd";
} // namespace

QString DayReports::Dir() const
{
    // A set Folder is used exactly as given, so it must carry its own trailing separator.
    return Folder.isEmpty() ? ProgramDir() + QStringLiteral("log/") : Folder;
}

QString DayReports::SeenFile(TDateTime t) const
{
    return Dir() + QStringLiteral("airframesseen-") + FormatDateTime(kFileDate, t) + QStringLiteral(".txt");
}

QString DayReports::SelectFile(TDateTime t) const
{
    return Dir() + QStringLiteral("airframesselect-") + FormatDateTime(kFileDate, t) + QStringLiteral(".txt");
}

QByteArray DayReports::SeenLine(int address, const QString& registration, const QString& typeCode,
                                const QString& typeText, const QString& mark, const QString& ident, TDateTime t)
{
    const QChar tab(u'\t');
    // The mark and the time share one field, split by a blank. The TAB before the ident is always
    // written; the ident itself only on "<" lines.
    const QString line = AddressHex(address) + tab + registration + tab + typeCode + tab + typeText + tab + mark +
                         QLatin1Char(' ') + FormatDateTime(kReportTime, t) + tab + (mark == u"<" ? ident : QString());
    // toLatin1 turns characters outside Latin-1 into '?'; the line end is added as bytes after the
    // conversion.
    return line.toLatin1() + "\r\n";
}

QByteArray DayReports::SelectLine(int address, const QString& registration, const QString& typeCode,
                                  const QString& typeText, TDateTime t)
{
    const QChar tab(u'\t');
    const QString line = AddressHex(address) + tab + registration + tab + typeCode + tab + typeText + tab +
                         FormatDateTime(kReportTime, t);
    return line.toLatin1() + "\r\n";
}

void DayReports::Fail(const char* who, const QString& why)
{
    // An exception from the error log itself is dropped, so a failing log cannot throw out of a
    // report call.
    try {
        errors_.WriteErrorLog(QLatin1String(who) + QStringLiteral(": ") + why);
    } catch (...) {
    }
}

void DayReports::ReportSeen(int address, const QString& registration, const QString& typeCode,
                            const QString& typeText, const QString& mark, const QString& ident)
{
    // When the report is off, this returns before the clock or the disk is touched.
    if (!LogDetected)
        return;
    try {
        // One clock reading both names the file and stamps the line, so a line written around
        // midnight lands in the file of its own date.
        const TDateTime t = WallNow();
        QString error;
        // An empty header: a new day file starts directly with its first line.
        if (!AppendLines(SeenFile(t), QByteArray(), SeenLine(address, registration, typeCode, typeText, mark, ident, t),
                         &error))
            Fail("reportseen", error);
    } catch (const std::exception& e) {
        // A thrown exception is logged in the same way as a failed append.
        Fail("reportseen", QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Fail("reportseen", QStringLiteral("unknown error"));
    }
}

void DayReports::ReportSelect(int address, const QString& registration, const QString& typeCode,
                              const QString& typeText)
{
    if (!LogSelect)
        return;
    try {
        const TDateTime t = WallNow();
        const QString name = SelectFile(t);
        QFile f(name);
        // A missing file means no line yet today: the scan is skipped and AppendLines creates the
        // file.
        if (f.exists()) {
            // An existing file that cannot be read gets nothing written, so no duplicate line can
            // appear.
            if (!f.open(QIODevice::ReadOnly)) {
                Fail("reportselect", name + QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
                return;
            }
            // The first six characters of a line are its address; a
            // character that is no hexadecimal digit counts as 0.
            while (!f.atEnd()) {
                const QByteArray line = f.readLine();
                int a = 0;
                for (int i = 0; i < 6; ++i) {
                    // Past the end of a short line, '0' is used. For example, "3C\r\n" reads 3, C,
                    // 0, 0, 0, 0, which is 0x3C0000.
                    const QChar c = i < line.size() ? QChar(static_cast<uchar>(line[i])) : QChar(u'0');
                    a = a * 16 + HexDigitOrZero(c);
                }
                // This compares against the address cut to 24 bits. A match leaves the file
                // unchanged, and QFile's destructor closes it on this return.
                if (a == (address & 0xFFFFFF))
                    return;
            }
            f.close();
        }
        QString error;
        // Reached only when the file is missing or holds no line for this address.
        if (!AppendLines(name, QByteArray(), SelectLine(address, registration, typeCode, typeText, t), &error))
            Fail("reportselect", error);
    } catch (const std::exception& e) {
        Fail("reportselect", QString::fromLocal8Bit(e.what()));
    } catch (...) {
        Fail("reportselect", QStringLiteral("unknown error"));
    }
}

}  // namespace korvantis::aircraftdata
