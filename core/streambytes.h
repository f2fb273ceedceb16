#pragma once
// Writes values as this Qt's big-endian data stream writes them (version 7
// or later, doubles at double precision), into a byte array sized before the
// first write. A record of a few dozen small fields written through a
// stream pays the device's bookkeeping and the array's growth for every
// field: the view state of a case of many blocks holds hundreds of thousands
// of such records, written for every undo step.

#include "core/geometry.h"

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QtEndian>

#include <cstring>
#include <limits>

class CStreamBytes
{
public:
    // The bytes of what f writes into a CStreamBytes: f runs twice, once to
    // count and once to write. Null past what a byte array holds.
    template <class F>
    static QByteArray Write(F f)
    {
        CStreamBytes qCount(nullptr);
        f(qCount);
        if (qCount.m_nBytes > std::numeric_limits<int>::max())
            return QByteArray();
        QByteArray q(int(qCount.m_nBytes), Qt::Uninitialized);
        CStreamBytes qWrite(q.data());
        f(qWrite);
        return q;
    }

    void Put(bool b)
    {
        if (m_p)
            *m_p = char(b ? 1 : 0);
        Advance(1);
    }
    void Put(qint64 n)
    {
        if (m_p)
            qToBigEndian(n, m_p);
        Advance(8);
    }
    void Put(quint32 n)
    {
        if (m_p)
            qToBigEndian(n, m_p);
        Advance(4);
    }
    void Put(qint32 n) { Put(quint32(n)); }
    void Put(double d)
    {
        quint64 u = 0;
        std::memcpy(&u, &d, sizeof u);
        Put(qint64(u));
    }
    // A 32-bit length and the bytes; 0xffffffff for the null array.
    void Put(const QByteArray& q)
    {
        if (q.isNull()) {
            Put(quint32(0xffffffffu));
            return;
        }
        Put(quint32(q.size()));
        if (m_p)
            std::memcpy(m_p, q.constData(), size_t(q.size()));
        Advance(q.size());
    }
    // The components in order, as the geometry types' stream operators write them.
    void Put(const IVector3D& v)
    {
        Put(v.i);
        Put(v.j);
        Put(v.k);
    }
    void Put(const DVector3D& v)
    {
        Put(v.x);
        Put(v.y);
        Put(v.z);
    }
    // A 32-bit length in bytes and the UTF-16 code units, big-endian;
    // 0xffffffff for the null string.
    void Put(const QString& q)
    {
        if (q.isNull()) {
            Put(quint32(0xffffffffu));
            return;
        }
        const int n = q.size();
        Put(quint32(2 * n));
        if (m_p)
            qToBigEndian<quint16>(q.utf16(), n, m_p);
        Advance(2 * qint64(n));
    }
    // A list: its 32-bit count, then each value.
    template <class T>
    void PutList(const T& q)
    {
        Put(quint32(q.size()));
        for (const auto& x : q)
            Put(x);
    }
    // The colour's specification and its five stored components: the
    // stream's own encoding, kept for the last few colours written on this
    // thread (the drawables of a case share a few colours).
    void Put(const QColor& c)
    {
        static constexpr int ColorBytes = 11;
        static constexpr int Kept = 4;
        if (m_p) {
            struct SKept
            {
                QColor qColor;
                char aBytes[ColorBytes];
            };
            thread_local SKept t_aKept[Kept];
            thread_local int t_nKept = 0;
            thread_local int t_nNext = 0;
            const auto fnSame = [&c](const QColor& q) {
                return std::memcmp(static_cast<const void*>(&q), static_cast<const void*>(&c), sizeof c) == 0;
            };
            int k = 0;
            while (k < t_nKept && !fnSame(t_aKept[k].qColor))
                ++k;
            if (k == t_nKept) {
                QByteArray q;
                QDataStream s(&q, QIODevice::WriteOnly);
                s << c;
                q = q.leftJustified(ColorBytes, '\0', true);
                k = t_nKept < Kept ? t_nKept++ : t_nNext;
                t_nNext = (k + 1) % Kept;
                std::memcpy(t_aKept[k].aBytes, q.constData(), ColorBytes);
                std::memcpy(static_cast<void*>(&t_aKept[k].qColor), static_cast<const void*>(&c), sizeof c);
            }
            std::memcpy(m_p, t_aKept[k].aBytes, ColorBytes);
        }
        Advance(ColorBytes);
    }

private:
    explicit CStreamBytes(char* p) : m_p(p) {}
    void Advance(qint64 n)
    {
        m_nBytes += n;
        if (m_p)
            m_p += n;
    }
    char* m_p;
    qint64 m_nBytes = 0;
};
