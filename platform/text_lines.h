#pragma once
// The lines of a text file read whole: a line ends at CR, LF or CR LF, so
// files with either line end read the same and no line runs on into the
// next.  fn(line, lineEnd) is called for every line, empty ones too.
#include <QByteArray>

#include "platform/layer.h"

namespace korvantis::platform {

template <class Fn>
void ForEachLine(const QByteArray& text, Fn fn)
{
    const char* p = text.constData();
    const char* const end = p + text.size();
    while (p < end) {
        const char* lineEnd = p;
        while (lineEnd < end && *lineEnd != '\n' && *lineEnd != '\r')
            ++lineEnd;
        const char* const line = p;
        p = lineEnd;
        if (p < end && *p == '\r')
            ++p;
        if (p < end && *p == '\n')
            ++p;
        fn(line, lineEnd);
    }
}

}  // namespace korvantis::platform
