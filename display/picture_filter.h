#pragma once
// The colour filters of the background pictures (Colors > "Background
// Picture"), applied to every pixel when a tile or terrain picture is built.
// Colours are $00BBGGRR.  The rules treat the three channels alike, so they
// give the same result on a QImage pixel (0x00RRGGBB) with R and B swapped.
#include <cstdint>

#include "display/map_style.h"

// "full color": c; "lessl color": ((c and $FEFEFE) shr 1) or $808080;
// "pale": ((c and $FCFCFC) shr 2) or $C0C0C0; "gray": g x $010101 with
// g = (R + G + B) div 8 + $9F.  Bits above the colour are ignored.
uint32_t FilterPictureColour(PictureFilter filter, uint32_t bgr);
