#pragma once
// JPEG pictures made in memory, as a tile or terrain server would send them,
// and pixels compared within what JPEG coding changes.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <cstdlib>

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

// Each colour channel of a and b within tolerance of the other.
inline bool Near(QRgb a, QRgb b, int tolerance = 2)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
