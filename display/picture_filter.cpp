#include "display/picture_filter.h"

uint32_t FilterPictureColour(PictureFilter filter, uint32_t bgr)
{
    const uint32_t c = bgr & 0xFFFFFFu;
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
