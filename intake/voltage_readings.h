#pragma once
// The decoder's two voltages as the window shows them: reported by every
// status frame, or read by a click on their label.
#include <QString>

struct VoltageReadings {
    QString Reference = QStringLiteral("U-ref =");
    QString Signal = QStringLiteral("U-signal =");
};
