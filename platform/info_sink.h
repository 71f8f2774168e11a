#pragma once
// Where the lines of the info list ("RAW-data and Info") go.  The list is
// the one object that answers it; every part that writes such a line is
// handed that object by reference when it is made, and tests hand in a
// recorder.
#include <QString>
#include <QStringView>

#include "platform/layer.h"

namespace korvantis::platform {

class InfoSink {
public:
    // Adds a line at the end of the info list.
    virtual void AddInfoLine(const QString& line) = 0;

protected:
    ~InfoSink() = default;
};

// The longest piece of a file's line an info line quotes.
constexpr qsizetype kQuotedTextLength = 200;

// A text read from a file as an info line quotes it: a control character
// (a lone CR, a byte of a binary file) would end the line early or show as
// a box, so it shows as "?"; of a longer text the first kQuotedTextLength
// characters are quoted.
inline QString QuotedText(QStringView text)
{
    QString shown = text.left(kQuotedTextLength).toString();
    for (QChar& c : shown)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char('?');
    return shown;
}

}  // namespace korvantis::platform
