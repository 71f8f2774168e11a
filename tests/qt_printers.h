#pragma once
// Readable failure output for Qt's texts.  Every test file includes this
// header: gtest's printer for a type is one function for the whole test
// program, so a file that printed QString as a list of characters would
// make all of them do so.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray& b, std::ostream* os) { *os << '"' << b.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) { *os << '{' << l.join(" | ").toStdString() << '}'; }
inline void PrintTo(const QList<QByteArray>& l, std::ostream* os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i)
        *os << (i ? " | " : "") << '"' << l[i].toStdString() << '"';
    *os << '}';
}
