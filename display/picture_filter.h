#pragma once
// The colour filters of the background pictures (Colors > "Background
// Picture"): full colour, "lessl color", "pale" and "gray".  Both picture
// builders run every pixel through the chosen one.  Colours are $00BBGGRR;
// every filter treats the three channels alike, so it gives the same result
// on a Qt 0xAARRGGBB value's low 24 bits (the top byte is cleared).
#include <cstdint>

#include "display/map_style.h"
#include "display/layer.h"

class QImage;

namespace korvantis::display {

// The colour c as the background picture's filter shows it.
//   full colour: c
//   lessl color: ((c and $FEFEFE) shr 1) or $808080
//   pale:        ((c and $FCFCFC) shr 2) or $C0C0C0
//   gray:        g x $010101 with g = (R + G + B) div 8 + $9F
inline uint32_t FilterColour(uint32_t c, PictureFilter filter)
{
    c &= 0xFFFFFFu;
    switch (filter) {
    case PictureFilter::FullColour:
        return c;
    case PictureFilter::LessColour:
        return ((c & 0xFEFEFEu) >> 1) | 0x808080u;
    case PictureFilter::Pale:
        return ((c & 0xFCFCFCu) >> 2) | 0xC0C0C0u;
    case PictureFilter::Gray: {
        const uint32_t g = ((c & 0xFFu) + ((c >> 8) & 0xFFu) + ((c >> 16) & 0xFFu)) / 8 + 0x9Fu;
        return g * 0x010101u;
    }
    }
    return c;
}

// The colour of the tile that could not be had: $0000FF (red) through the
// filter.
constexpr uint32_t kFallbackTileColour = 0x0000FFu;

// Every pixel of an RGB32 picture through the filter, in place (the alpha
// byte stays opaque).  Other formats are converted to RGB32 first.
void FilterPicture(QImage& picture, PictureFilter filter);

}  // namespace korvantis::display
