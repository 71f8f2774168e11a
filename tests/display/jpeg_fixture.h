#pragma once
// JPEG pictures made in memory, as a tile or terrain server would send them.
#include <QBuffer>
#include <QByteArray>
#include <QImage>

inline QByteArray Jpeg(const QImage& image, int quality = 95)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, "JPEG", quality);
    return bytes;
}

// A size x size picture of one colour.
inline QByteArray SolidJpeg(QRgb colour, int size = 16)
{
    QImage i(size, size, QImage::Format_RGB32);
    i.fill(colour);
    return Jpeg(i);
}
