#pragma once
// A small block's points as one shared list: the header (SPointBlockBox, the
// low corner of the block's index box and its point counts) in entry 0, then
// the points as single-precision triples, two to an entry, i fastest. Made
// only where a float holds every coordinate as it is, so that each point
// reads back as the same doubles. A storage grid of such a block keeps its
// points so (half the bytes of three double arrays), and the surfaces over
// the block keep that same list as their positions (TakeZoneBlock in
// render/drawable/surface.cpp) instead of a copy of their own.

#include "core/geometry.h"

#include <QVector>

#include <cstring>

namespace PointBlock
{
constexpr int HeaderEntries = 1;
// The most points a block holds.
constexpr qint64 MaxPoints = 256;

struct SBox
{
    qint32 m_nLow[3];
    qint32 m_nSize[3];
};
static_assert(sizeof(SBox) == sizeof(DVector3D), "the header is one entry");

inline SBox BoxOf(const QVector<DVector3D>& q)
{
    SBox b;
    std::memcpy(&b, q.constData(), sizeof b);
    return b;
}

inline const char* PointBytes(const QVector<DVector3D>& q)
{
    return reinterpret_cast<const char*>(q.constData() + HeaderEntries);
}

// The point at a place (its index counted from the box's low corner, i
// fastest).
inline DVector3D PointAt(const QVector<DVector3D>& q, qint64 nPlace)
{
    float f[3];
    std::memcpy(f, PointBytes(q) + nPlace * qint64(sizeof f), sizeof f);
    return DVector3D(double(f[0]), double(f[1]), double(f[2]));
}

// Whether d goes through a float and back bit for bit.
inline bool FloatHolds(double d)
{
    const double dBack = double(float(d));
    return std::memcmp(&dBack, &d, sizeof d) == 0;
}

// The list of the box's points, fnFloats(v, f) writing the three floats of
// the v-th (i fastest); empty where the box holds no points or more than
// MaxPoints (the caller has checked that a float holds each).
template <typename F>
QVector<DVector3D> Packed(const IVector3D& nLow, const IVector3D& nSize, const F& fnFloats)
{
    const qint64 n = nSize.i * nSize.j * nSize.k;
    if (nSize.i < 1 || nSize.j < 1 || nSize.k < 1 || n > MaxPoints)
        return QVector<DVector3D>();
    QVector<DVector3D> q(HeaderEntries + int((n + 1) / 2));
    const SBox sBox{{qint32(nLow.i), qint32(nLow.j), qint32(nLow.k)},
                    {qint32(nSize.i), qint32(nSize.j), qint32(nSize.k)}};
    std::memcpy(static_cast<void*>(q.data()), &sBox, sizeof sBox);
    char* pBytes = reinterpret_cast<char*>(q.data() + HeaderEntries);
    for (qint64 v = 0; v < n; ++v) {
        float f[3];
        fnFloats(v, f);
        std::memcpy(pBytes + v * qint64(sizeof f), f, sizeof f);
    }
    return q;
}
} // namespace PointBlock
