/*
 * Filters a picture in place: it is converted to RGB32 first, then each scan line is rewritten
 * pixel by pixel as opaque 32-bit words.
 */
#include "display/picture_filter.h"

#include <QImage>

namespace korvantis::display {

void FilterPicture(QImage& picture, PictureFilter filter)
{
    if (picture.isNull())
        return;
    if (picture.format() != QImage::Format_RGB32)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    // Full colour returns only after the conversion, so any non-null picture leaves as RGB32.
    if (filter == PictureFilter::FullColour)
        return;
    const int w = picture.width(), h = picture.height();
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<uint32_t*>(picture.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = 0xFF000000u | FilterColour(line[x], filter);
    }
}

}  // namespace korvantis::display
