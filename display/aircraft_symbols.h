#pragma once
// The aircraft symbols: the index of the turned image for a heading, and the
// four lists of 36 silhouettes (nose 10k degrees clockwise from north in
// image k), drawn by the program itself at start-up into images that are
// transparent around the silhouette.
#include <QImage>
#include <array>

#include "display/layer.h"

namespace korvantis::display {

constexpr int kSymbolClasses = 4;
constexpr int kSymbolTurns = 36;

struct SymbolClassShape {
    int Width, Height;    // image size
    int OffsetX, OffsetY; // the image's top-left is (x - OffsetX, y - OffsetY)
    int LabelIndent;      // label lines move right by this much
};

// By SymbolClass: 0 heavy four-engine jet, 1 twin jet, 2 light propeller
// aircraft, 3 fighter.
const SymbolClassShape& SymbolShape(int symbolClass);

// The image for a heading in radians: d = round(degrees), then
// round((d + 355) / 10) mod 36.
int SymbolImageIndex(double headingRad);

class AircraftImages {
public:
    AircraftImages();   // draws all 144 images
    const QImage& Image(int symbolClass, int index) const;

private:
    std::array<std::array<QImage, kSymbolTurns>, kSymbolClasses> images_;
};

// The program's one set, made at first use.
const AircraftImages& TheAircraftImages();

}  // namespace korvantis::display
