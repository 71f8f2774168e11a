#pragma once
// Fixed-capacity text stored inline in plain records (8-bit characters,
// Latin-1).  A longer value is cut to the capacity when stored.
#include <QByteArray>
#include <QString>
#include <cstring>

#include "platform/layer.h"

namespace korvantis::platform {

template <int N>
struct FixedText {
    char s[N + 1];

    void Clear() { s[0] = 0; }
    bool IsEmpty() const { return s[0] == 0; }
    int Length() const { return static_cast<int>(strnlen(s, N)); }
    void Set(const char* text, int len)
    {
        if (len > N) len = N;
        if (len < 0) len = 0;
        std::memcpy(s, text, static_cast<size_t>(len));
        s[len] = 0;
    }
    void Set(const QByteArray& b) { Set(b.constData(), static_cast<int>(b.size())); }
    void Set(const QString& t) { Set(t.toLatin1()); }
    QString Str() const { return QString::fromLatin1(s, Length()); }
    bool Equals(const char* text, int len) const
    {
        return Length() == len && std::memcmp(s, text, static_cast<size_t>(len)) == 0;
    }
};

}  // namespace korvantis::platform
