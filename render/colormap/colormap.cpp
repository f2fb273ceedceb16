/*
 * Maps a value to a colour and draws a table as a preview bar, reading from tables shared by the
 * whole program. A record holds just an index, ranges and flags, so copies are cheap. Table access
 * goes through TableIndex, which falls back to the default for a bad index. The ends should change
 * through SetRange, because GetColor divides by the stored m_dRange.
 */
#include "render/colormap/colormap.h"

#include "render/colormap/colormaptables.h"

#include <QColor>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include <cfloat>
#include <cmath>

SColormap::SColormap()
{
    FillColormapTables();
    m_nIndex = DefaultColormapIndex;
    m_dMin = 0.0;
    m_dMax = 1.0;
    m_dRange = 1.0;
    // Reversed ends mean that no local range is set; GetEffectiveRange tests m_dLocalMin for this.
    m_dLocalMin = DBL_MAX;
    m_dLocalMax = -DBL_MAX;
    m_bBindToLocal = false;
    m_bDataRange = false;
}

void SColormap::SetRange(double dMin, double dMax)
{
    m_dMin = dMin;
    m_dMax = dMax;
    // With equal ends, such as 5 and 5, the divisor is DBL_EPSILON rather than zero.
    m_dRange = dMax - dMin + DBL_EPSILON;
}

QPair<double, double> SColormap::GetEffectiveRange() const
{
    if (m_bBindToLocal && m_dLocalMin != DBL_MAX)
        return qMakePair(m_dLocalMin, m_dLocalMax);
    return qMakePair(m_dMin, m_dMax);
}

int SColormap::TableIndex() const
{
    // Only valid indexes are ever stored; a stray one must still not read
    // outside the tables.
    if (m_nIndex < 0 || m_nIndex >= ColormapEntryCounts().size())
        return DefaultColormapIndex;
    return m_nIndex;
}

QColor SColormap::GetColor(double dValue) const
{
    const int nTable = TableIndex();
    const double t = (dValue - m_dMin) / m_dRange;
    double s = 1.0;
    // NaN fails every comparison, so it is tested here and takes entry 0, like the top.
    if (t >= 1.0 || std::isnan(t))
        s = 0.0;
    else if (t > 0.0)
        s = 1.0 - t;
    const qint64 n = ColormapEntryCounts()[nTable];
    // The factor n - 2 keeps k + 1 inside the table. With n = 5 and t = 0.25, p is 2.25: a quarter
    // of the way from entry 2 to 3.
    const double p = double(n - 2) * s;
    const qint64 k = qint64(p);
    const double f = p - double(k);
    int nRgb[3];
    const QVector<qint64>* pChannels[3] = {&ColormapRedChannels()[nTable], &ColormapGreenChannels()[nTable],
                                           &ColormapBlueChannels()[nTable]};
    for (int c = 0; c < 3; ++c) {
        const QVector<qint64>& v = *pChannels[c];
        nRgb[c] = int(double(v[k + 1] - v[k]) * f + double(v[k]));
    }
    return QColor(nRgb[0], nRgb[1], nRgb[2], 255);
}

const uchar* SColormap::GetTextureData() const
{
    return reinterpret_cast<const uchar*>(ColormapTextureImages()[TableIndex()].constData());
}

QPixmap SColormap::CreatePixmap(int nHeight) const
{
    const int nTable = TableIndex();
    const qint64 n = ColormapEntryCounts()[nTable];
    const QVector<qint64>& r = ColormapRedChannels()[nTable];
    const QVector<qint64>& g = ColormapGreenChannels()[nTable];
    const QVector<qint64>& b = ColormapBlueChannels()[nTable];

    if (nHeight < 1)
        return QPixmap();
    QPixmap qPixmap(2, nHeight);
    QPainter qPainter(&qPixmap);
    QLinearGradient qGradient(0, 0, 0, nHeight - 1);
    for (qint64 i = 0; i < n; ++i) {
        const qint64 e = n - 1 - i;
        qGradient.setColorAt(double(i) / double(n - 1), QColor(int(r[e]), int(g[e]), int(b[e])));
    }
    qPainter.fillRect(QRectF(0.0, 0.0, 2.0, nHeight), QBrush(qGradient));
    qPainter.end();
    return qPixmap;
}
