#pragma once
// What must hold when the settings file reader meets an arbitrary file,
// shared by the fuzz target and the replay in the test suite:
//  - it neither crashes nor throws;
//  - every line it puts into the info list is "##error init file:" + a line
//    whose key the program knows; a file without its end line is not read
//    and gives the one line that says so;
//  - lines with keys it does not know change nothing: the file with only its
//    known-key lines gives the same settings and the same info lines;
//  - what the writer then writes reads back without an error line to the
//    same settings (the written file is a fixed point; with a double quote
//    inside a text, the file written twice is).
#include <QFile>
#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <string>

#include "platform/programdir.h"
#include "platform/settings_file.h"
#include "shell/main_window.h"

using namespace korvantis::platform;
using namespace korvantis::shell;

namespace fuzz {

inline const QString& SettingsDate()
{
    static const QString d = QStringLiteral("2026/12/16");
    return d;
}

// Writes bytes as the settings file and reads it; answers the info lines it gave.
inline QStringList LoadSettings(MainWindow& form, const QByteArray& bytes)
{
    {
        QFile f(ProgramDir() + QStringLiteral("initfile.txt"));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {QStringLiteral("(settings file not writable)")};
        f.write(bytes);
    }
    form.Info().Clear();
    form.LoadSettings();
    const auto* list = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    const QString text = list ? list->toPlainText() : QString();
    form.Info().Clear();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The lines of bytes (cut as the reader cuts them) whose key, after the
// reader's normalising, is one the table knows, and the end line; the rest
// dropped.
inline QByteArray KnownKeyLines(const InitFile& table, const QByteArray& bytes)
{
    QByteArray out;
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        QString line = QString::fromUtf8(bytes.constData() + start, stop - start);
        const bool endLine = line == QLatin1String("#end of ini-file");
        if (endLine || (NormalizeInitLine(line) == 1 && table.Has(InitKey(line))))
            out += bytes.mid(start, end - start) + '\n';
        start = end + 1;
    }
    return out;
}

// Whether the file has its end line, cut into lines as the reader cuts it.
inline bool HasEndLine(const QByteArray& bytes)
{
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r')
            --stop;
        if (QString::fromUtf8(bytes.constData() + start, stop - start) == QLatin1String("#end of ini-file"))
            return true;
        start = end + 1;
    }
    return false;
}

inline std::string Text(const QStringList& l) { return l.join(QStringLiteral(" | ")).toStdString(); }

// Whether a line of the written file has more than the two quotes of a text.
inline bool HasInnerQuote(const QByteArray& written)
{
    for (const QByteArray& l : written.split('\n'))
        if (l.count('"') > 2)
            return true;
    return false;
}

// The first line in which two written files differ, both ways.
inline std::string FirstDifference(const QByteArray& a, const QByteArray& b)
{
    const QList<QByteArray> la = a.split('\n'), lb = b.split('\n');
    for (qsizetype i = 0; i < qMax(la.size(), lb.size()); ++i) {
        const QByteArray x = i < la.size() ? la[i].trimmed() : QByteArray("(none)");
        const QByteArray y = i < lb.size() ? lb[i].trimmed() : QByteArray("(none)");
        if (x != y)
            return "\"" + x.left(200).toStdString() + "\" vs \"" + y.left(200).toStdString() + "\"";
    }
    return "(same lines)";
}

// The checks above for one file; defaults is what the writer writes for a
// window that read no file.  Empty when all hold, else what did not.
inline std::string CheckSettings(MainWindow& form, const QByteArray& input, const QByteArray& defaults)
{
    std::string bad;
    const auto fail = [&](const std::string& what) { bad += (bad.empty() ? "" : "; ") + what; };
    const InitFile& table = form.Settings();

    if (const QStringList m = LoadSettings(form, defaults); !m.isEmpty())
        fail("the defaults read with info lines: " + Text(m));
    // What the window holds now: keys written only when set keep what an
    // earlier file set, so a file that must change nothing is held to this.
    const QByteArray before = table.Render(SettingsDate());
    const QStringList memoAll = LoadSettings(form, input);
    const QByteArray all = table.Render(SettingsDate());
    // A file without its end line is not read at all, and says so.
    const bool whole = HasEndLine(input);
    if (!whole && (memoAll.size() != 1 || !memoAll[0].startsWith(QStringLiteral("## init file not read: "))))
        fail("a file without its end line gave: " + Text(memoAll));
    if (!whole && all != before)
        fail("a file without its end line changed the settings: " + FirstDifference(before, all));
    for (const QString& l : whole ? memoAll : QStringList()) {
        static const QString prefix = QStringLiteral("##error init file:");
        if (!l.startsWith(prefix) || !table.Has(InitKey(l.mid(prefix.size()))))
            fail("unexpected info line: " + l.toStdString());
    }
    if (!all.startsWith("#Korvantis-InitFile    ") || !all.endsWith("#end of ini-file\r\n"))
        fail("the written file lacks its first or last line");

    LoadSettings(form, defaults);
    const QStringList memoKnown = LoadSettings(form, KnownKeyLines(table, input));
    const QByteArray known = table.Render(SettingsDate());
    if (known != all)
        fail("lines with unknown keys changed the settings: " + FirstDifference(all, known));
    if (memoKnown != memoAll)
        fail("lines with unknown keys changed the info lines: " + Text(memoAll) + " vs " + Text(memoKnown));

    if (const QStringList m = LoadSettings(form, all); !m.isEmpty())
        fail("the written file reads back with info lines: " + Text(m));
    const QByteArray again = table.Render(SettingsDate());
    // A text with a double quote in it cannot be written so that it reads
    // back whole (the format has no escapes: blanks after an inner quote are
    // lost); the second writing is then the fixed point.
    if (HasInnerQuote(all)) {
        LoadSettings(form, again);
        if (const QByteArray third = table.Render(SettingsDate()); third != again)
            fail("the file written twice reads back to other settings: " + FirstDifference(again, third));
    } else if (again != all) {
        fail("the written file reads back to other settings: " + FirstDifference(all, again));
    }
    return bad;
}

} // namespace fuzz
