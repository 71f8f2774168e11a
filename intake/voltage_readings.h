#pragma once
// The decoder's two voltages as the window shows them: reported by every
// status frame, or read by a click on their label.
#include <QString>

#include "intake/layer.h"

namespace korvantis::intake {

struct VoltageReadings {
    QString Reference = QStringLiteral("U-ref =");
    QString Signal = QStringLiteral("U-signal =");
};

}  // namespace korvantis::intake
