#pragma once
// Writes values as this Qt's big-endian data stream writes them (version 7
// or later, doubles at double precision), into a byte array sized before the
// first write. A record of a few dozen small fields written through a
// stream pays the device's bookkeeping and the array's growth for every
// field: the view state of a case of many blocks holds hundreds of thousands
// of such records, written for every undo step.

#include "core/freshpages.h"
#include "core/geometry.h"

#include <QByteArray>
#include <QColor>
#include <QDataStream>
#include <QtEndian>

#include <algorithm>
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
        if (qCount.m_nBytes > std::numeric_limits<int>::max() || qCount.m_bTooLarge)
            return QByteArray();
        QByteArray q(int(qCount.m_nBytes), Qt::Uninitialized);
        CStreamBytes qWrite(q.data());
        // A large array's fresh pages are faulted in by a few threads before
        // the writes, not one by one under them (the size tested here: the
        // writer makes a small array for every drawable of a snapshot).
        if (q.size() >= SharedPopulateBytes)
            PopulateFreshPages(q.data(), q.size());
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
    // What Put(bytes) writes for the bytes f writes, written in place: no
    // array of their own (a case's serialization nests a zone's pack in its
    // item and that in its record, each once copied into the next). The
    // length goes in once they are written: the count before sized the
    // whole. Past what a byte array holds, Write gives the null array.
    template <class F>
    void PutNested(F f)
    {
        char* pLength = m_p;
        const qint64 nStart = m_nBytes;
        Advance(4);
        f(*this);
        const qint64 n = m_nBytes - nStart - 4;
        if (n > std::numeric_limits<int>::max())
            m_bTooLarge = true;
        if (pLength)
            qToBigEndian(quint32(n), pLength);
    }
    // As Put, the bytes copied a stretch at a time with fnBetween run before
    // each (once they are written, not counted): a copy of some hundred
    // megabytes into fresh pages takes a while.
    template <class F>
    void PutInStretches(const QByteArray& q, F fnBetween)
    {
        if (!m_p || q.isNull()) {
            Put(q);
            return;
        }
        Put(quint32(q.size()));
        CopyInStretches(m_p, q.constData(), q.size(), fnBetween);
        Advance(q.size());
    }
    // Copies nSize bytes 8 MiB at a time, fnBetween run before each stretch.
    template <class F>
    static void CopyInStretches(char* pTo, const char* pFrom, int nSize, F fnBetween)
    {
        constexpr int Stretch = 8 << 20;
        for (int nAt = 0; nAt < nSize; nAt += Stretch) {
            fnBetween();
            std::memcpy(pTo + nAt, pFrom + nAt, size_t(std::min(Stretch, nSize - nAt)));
        }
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
    // The colour's kind (RGB, HSV, ...) and its five stored components: the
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
    // A nested part past what a byte array holds was counted.
    bool m_bTooLarge = false;
};

// Reads what CStreamBytes writes, each length checked against what the input
// still holds. Past the end or at a damaged value it fails and reads nothing
// more; the values then read are not to be used.
class CStreamBytesReader
{
public:
    // q must outlive the reader, which reads its bytes in place.
    explicit CStreamBytesReader(const QByteArray& q) : m_p(q.constData()), m_nLeft(q.size()) {}
    CStreamBytesReader(QByteArray&&) = delete;

    bool Ok() const { return !m_bFailed; }
    void Get(bool& b)
    {
        if (Take(1))
            b = m_p[-1] != 0;
    }
    void Get(qint64& n)
    {
        if (Take(8))
            n = qFromBigEndian<qint64>(m_p - 8);
    }
    void Get(quint32& n)
    {
        if (Take(4))
            n = qFromBigEndian<quint32>(m_p - 4);
    }
    void Get(double& d)
    {
        qint64 n = 0;
        Get(n);
        if (!m_bFailed)
            std::memcpy(&d, &n, sizeof d);
    }
    // A 32-bit length and the bytes (the null array for 0xffffffff).
    void Get(QByteArray& q) { GetBytes(q, false); }
    // The same, as a view of the input's bytes rather than a copy: for a
    // caller that uses it only while the input lives.
    void GetView(QByteArray& q) { GetBytes(q, true); }
    // The bytes not read yet, and where they start.
    qint64 Left() const { return m_nLeft; }
    const char* Here() const { return m_p; }
    // A colour of a kind Qt knows (RGB, HSV, ...); the stream's own
    // decoding, kept for the last few colours read on this thread.
    void Get(QColor& c)
    {
        static constexpr int ColorBytes = 11;
        static constexpr int Kept = 4;
        if (!Take(ColorBytes))
            return;
        const char* p = m_p - ColorBytes;
        if (qint8(p[0]) < qint8(QColor::Invalid) || qint8(p[0]) > qint8(QColor::ExtendedRgb)) {
            m_bFailed = true;
            return;
        }
        struct SKept
        {
            char aBytes[ColorBytes];
            QColor qColor;
        };
        thread_local SKept t_aKept[Kept];
        thread_local int t_nKept = 0;
        thread_local int t_nNext = 0;
        for (int k = 0; k < t_nKept; ++k)
            if (std::memcmp(t_aKept[k].aBytes, p, ColorBytes) == 0) {
                c = t_aKept[k].qColor;
                return;
            }
        QDataStream s(QByteArray::fromRawData(p, ColorBytes));
        QColor q;
        s >> q;
        if (s.status() != QDataStream::Ok) {
            m_bFailed = true;
            return;
        }
        const int k = t_nKept < Kept ? t_nKept++ : t_nNext;
        t_nNext = (k + 1) % Kept;
        std::memcpy(t_aKept[k].aBytes, p, ColorBytes);
        t_aKept[k].qColor = q;
        c = q;
    }

private:
    void GetBytes(QByteArray& q, bool bView)
    {
        quint32 n = 0;
        Get(n);
        if (m_bFailed)
            return;
        if (n == 0xffffffffu) {
            q = QByteArray();
            return;
        }
        if (Take(n))
            q = bView ? QByteArray::fromRawData(m_p - n, int(n)) : QByteArray(m_p - n, int(n));
    }
    bool Take(qint64 n)
    {
        if (m_bFailed || n > m_nLeft) {
            m_bFailed = true;
            return false;
        }
        m_p += n;
        m_nLeft -= n;
        return true;
    }
    const char* m_p;
    qint64 m_nLeft;
    bool m_bFailed = false;
};
