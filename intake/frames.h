#pragma once
#include <QByteArray>
#include <cstdint>

#include "platform/tdatetime.h"
#include "intake/layer.h"

namespace korvantis::intake {

// One received frame: a 56-bit frame fills bytes 0..6 (7..13 are 0), a
// 112-bit frame all 14.
struct RawFrame {
    uint8_t Data[14];
    TDateTime Time;
    uint8_t Source;   // 0 decoder port, 1 RAW-data client
};

constexpr int kFrameRingSize = 1024;

// The time-tag clock of one source: the time its counter's 0 stands for
// (0: not yet anchored) and the corrections made to it, each source by its
// own clock.
struct TagClock {
    TDateTime ZeroTime = 0;
    int Corrections = 0;
};

// The receive buffer of one source.  Bytes before Pos are already split off;
// the buffer is compacted once per poll, not per frame.
struct RxBuffer {
    QByteArray Data;
    qsizetype Pos = 0;
    TDateTime Previous = 0;
    TDateTime Latest = 0;
    // Kept when the buffer is cleared: the source's clock runs on.
    TagClock Tags;

    qsizetype Size() const { return Data.size() - Pos; }
    const char* Begin() const { return Data.constData() + Pos; }
    void Compact()
    {
        if (Pos > 0) {
            Data.remove(0, Pos);
            Pos = 0;
        }
    }
    void Clear()
    {
        Data.clear();
        Pos = 0;
        Previous = 0;
        Latest = 0;
    }
    // The bytes not yet split, as a copy (tests, logs).
    QByteArray Pending() const { return Data.mid(Pos); }
};

}  // namespace korvantis::intake
