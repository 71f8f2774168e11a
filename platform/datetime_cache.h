#pragma once
// Date and time texts made once per millisecond.  A text only shows whole
// milliseconds, so while the time stays within one millisecond the text
// made last is answered again: lines and frames stamped within the same
// millisecond (a pass over a batch carries one time) do not format it anew,
// and nothing is allocated for them.
#include <QString>
#include <QStringView>
#include <climits>
#include <limits>
#include <string_view>

#include "platform/tdatetime.h"
#include "platform/layer.h"

namespace korvantis::platform {

// The whole millisecond a time reads as in every date and time text:
// milliseconds since 1899-12-30, the time of day rounded to the nearest
// millisecond.  A time the texts do not take (not finite, beyond 3,000,000
// days either way) reads as 0, as it does in the texts.
long long WholeMilliseconds(TDateTime t);

// The text of one pattern (see FormatDateTime), made again only when the
// whole millisecond changes.
class DateTimeTextCache {
public:
    explicit DateTimeTextCache(QStringView pattern) : pattern_(pattern.toString()) {}

    // The same text as FormatDateTime(pattern, t).  The reference stays
    // valid until the next call.
    const QString& Text(TDateTime t)
    {
        // A pass over a batch stamps all its frames with one time.
        if (t == t_)
            return text_;
        t_ = t;
        const long long ms = WholeMilliseconds(t);
        if (ms != ms_) {
            text_ = FormatDateTime(pattern_, t);
            ms_ = ms;
        }
        return text_;
    }

private:
    QString pattern_;
    TDateTime t_ = std::numeric_limits<double>::quiet_NaN();   // equal to no time
    long long ms_ = LLONG_MIN;
    QString text_;
};

// The same for a text written into a fixed buffer by a function of the
// time: Format(t, out) writes at most Capacity characters and answers
// their number.
template <int Capacity, int (*Format)(TDateTime, char*)>
class FixedDateTimeText {
public:
    // The characters of the text; they stay valid until the next call.
    std::string_view Text(TDateTime t)
    {
        if (t != t_) {
            t_ = t;
            const long long ms = WholeMilliseconds(t);
            if (ms != ms_) {
                length_ = Format(t, text_);
                ms_ = ms;
            }
        }
        return std::string_view(text_, static_cast<size_t>(length_));
    }

private:
    TDateTime t_ = std::numeric_limits<double>::quiet_NaN();   // equal to no time
    long long ms_ = LLONG_MIN;
    int length_ = 0;
    char text_[Capacity] = {};
};

}  // namespace korvantis::platform
