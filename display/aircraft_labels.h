#pragma once
// The texts of the aircraft layer: label lines and the info box rows.
#include <QString>
#include <array>
#include <cstddef>
#include <vector>

#include "intake/aircraft.h"
#include "intake/text_helpers.h"
#include "platform/canvas.h"
#include "display/layer.h"

namespace korvantis::display {

// "F" + flight level; in the 3/4-line label plain feet up to the
// transition altitude; "ground" on the ground.
QString AltitudeText(const AircraftRecord& a, int shownAltitude, bool feetBelowTransition, int transAlt);
// "-", "+" or one blank.
QString ClimbSign(int vertRate);
// Registration + "  " + type code; empty when the database does not know it.
QString DatabaseText(const AircraftRecord& a);
QString Icao24Text(int address);

struct LabelLine {
    int Dx, Dy;   // from the symbol point, before the indent
    QString Text;
};

// The lines of one label, held in place.
struct LabelLines {
    std::array<LabelLine, 5> Line{};
    size_t Count = 0;

    void Add(int dx, int dy, QString text) { Line[Count++] = LabelLine{dx, dy, std::move(text)}; }
    size_t size() const { return Count; }
    const LabelLine& operator[](size_t i) const { return Line[i]; }
    const LabelLine* begin() const { return Line.data(); }
    const LabelLine* end() const { return Line.data() + Count; }
};

// The 2-line label of slot i (offsets with scale s).
LabelLines TwoLineLabel(const AircraftRecord& a, int slot, int shownAltitude, int s);
// The 3- or 4-line label; texts: how the heading is written.
LabelLines ThreeFourLineLabel(const AircraftRecord& a, int slot, int shownAltitude, bool fourLines, int transAlt,
                              int s, const TextOptions& texts);

struct InfoRow {
    QString Label;   // may be empty
    QString Value;
};
// The info box rows of the selected aircraft, the ones left out omitted;
// texts: how the position and the heading are written.
std::vector<InfoRow> InfoBoxRows(const AircraftRecord& a, int slot, const QString& country, const TextOptions& texts);

// Where the info box's values begin: a label's width after the widest
// label the box can have, at 50 x s at the least; with canvas's font.
int InfoBoxValueX(const Canvas& canvas, int s);

}  // namespace korvantis::display
