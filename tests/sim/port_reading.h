#pragma once
// Reading a serial port in the tests for a bounded time.
#include <QByteArray>
#include <QElapsedTimer>

#include "platform/serial_port.h"

using namespace korvantis::platform;

// What the port gives within ms milliseconds, at most max bytes.
inline QByteArray ReadFor(SerialPort& port, int ms, qsizetype max = 1 << 20)
{
    QByteArray out;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms && out.size() < max)
        out += port.ReadTimed(max - out.size(), 10);
    return out;
}
