#pragma once
// Colour checks of pixels read back from a view: a pixel is a colour when
// every channel lies within 3 of it.
#include <QColor>
#include <QImage>

namespace PixelMatch {

inline bool Near(QRgb c, const QColor& q)
{
    return qAbs(qRed(c) - q.red()) <= 3 && qAbs(qGreen(c) - q.green()) <= 3 && qAbs(qBlue(c) - q.blue()) <= 3;
}

// The number of pixels of the colour.
inline int CountNear(const QImage& q, const QColor& c)
{
    int n = 0;
    for (int y = 0; y < q.height(); ++y)
        for (int x = 0; x < q.width(); ++x)
            n += Near(q.pixel(x, y), c);
    return n;
}

} // namespace PixelMatch
