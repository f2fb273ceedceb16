// The readers of the force files of a Kovra run.
#include "modules/kovra/results/kovraforcefiles.h"

#include "core/nametables.h"
#include "modules/kovra/simulation/kovrasimulation.h"

#include <QIODevice>

#include <cmath>
#include <cstring>

namespace {

// The split limit is also the longest polygon that gets display pieces; 4096 points still pass,
// 4097 do not.
const int s_nForceTextLineLimit = 64 * 1024;
const int s_nForceSplitLimit = 4096;

// Reads the device in large blocks; Take copies bytes out while they last.
class CForceReader
{
public:
    explicit CForceReader(QIODevice& qDevice) : m_qDevice(qDevice) {}

    // False means the data ended before nBytes were there. pOut may then be partly written, so
    // callers must drop what they asked for.
    bool Take(void* pOut, qint64 nBytes)
    {
        char* p = static_cast<char*>(pOut);
        while (nBytes > 0) {
            // Position and buffer size are both 0 at the start, so the first call fills the
            // buffer. A value that straddles two blocks is put together over several turns of this
            // loop.
            if (m_nPosition == m_qBuffer.size() && !Fill())
                return false;
            const qint64 n = qMin<qint64>(nBytes, m_qBuffer.size() - m_nPosition);
            std::memcpy(p, m_qBuffer.constData() + m_nPosition, size_t(n));
            m_nPosition += int(n);
            p += n;
            nBytes -= n;
        }
        return true;
    }
    template <typename T> bool TakeValue(T& tValue) { return Take(&tValue, sizeof(T)); }

private:
    bool Fill()
    {
        m_qBuffer.resize(1 << 20);
        const qint64 n = m_qDevice.read(m_qBuffer.data(), m_qBuffer.size());
        // A failed read gives -1; clamping it to 0 leaves an empty buffer and a position of 0, so
        // no old bytes can be taken again.
        m_qBuffer.resize(int(qMax<qint64>(n, 0)));
        m_nPosition = 0;
        return n > 0;
    }

    QIODevice& m_qDevice;
    QByteArray m_qBuffer;
    int m_nPosition = 0;
};

} // namespace

void ReadKovraBinaryForceFile(QIODevice& qDevice, SKovraForcePolygons& sResult)
{
    CForceReader qReader(qDevice);
    const QStringList& qFaces = GetCoordinateRangeNames();
    for (;;) {
        qint32 aHeader[5];
        double dS = 0.0;
        double dSq = 0.0;
        // The header is read piece by piece, 20 bytes of integers and then two doubles, 36 bytes
        // in all, so the padding of a struct cannot shift the fields.
        if (!qReader.Take(aHeader, sizeof(aHeader)) || !qReader.TakeValue(dS) || !qReader.TakeValue(dSq))
            return;
        const qint32 nFace = aHeader[0];
        if (nFace < 0 || nFace > 5 || nFace >= qFaces.size())
            return;
        const QString sLabel = QString("%1 IJK: [%2, %3, %4], N: %5, S: %6, Sq: %7")
                                   .arg(qFaces.at(nFace))
                                   .arg(aHeader[1])
                                   .arg(aHeader[2])
                                   .arg(aHeader[3])
                                   .arg(aHeader[4])
                                   .arg(QString::number(dS, 'g', 6), QString::number(dSq, 'g', 6));
        // A count of 0 or less runs no turn, and the next header is read right behind this one.
        // All polygons of the record share its label.
        for (qint32 p = 0; p < aHeader[4]; ++p) {
            qint32 nPoints = 0;
            if (!qReader.TakeValue(nPoints) || nPoints < 1)
                break;
            QVector<DVector3D> qPolygon;
            // Room for a usual face; a longer polygon grows as its points come.
            qPolygon.reserve(qMin<qint32>(nPoints, 16));
            bool bComplete = true;
            for (qint32 n = 0; n < nPoints && bComplete; ++n) {
                double a[3];
                bComplete = qReader.Take(a, sizeof(a));
                if (bComplete)
                    qPolygon.append(DVector3D(a[0], a[1], a[2]));
            }
            // The unfinished polygon is dropped before either list grows, which keeps one label
            // per polygon.
            if (!bComplete)
                break;
            sResult.qPolygons.append(qPolygon);
            sResult.qLabels.append(sLabel);
        }
    }
}

void ReadKovraTextForceFile(QIODevice& qDevice, SKovraForcePolygons& sResult)
{
    QString sLabel;
    QVector<DVector3D> qPolygon;
    QByteArray qLine;
    for (;;) {
        qLine = qDevice.readLine(s_nForceTextLineLimit);
        if (qLine.isEmpty())
            break;
        // A last line without a line end also comes here; the device is at its end then, and the
        // line is used as it is.
        if (!qLine.endsWith('\n')) {
            // Pass over the rest of a line that is longer than the limit.
            while (!qDevice.atEnd()) {
                const QByteArray qRest = qDevice.readLine(s_nForceTextLineLimit);
                if (qRest.isEmpty() || qRest.endsWith('\n'))
                    break;
            }
        }
        QString sLine = QString::fromUtf8(qLine);
        while (sLine.endsWith('\n') || sLine.endsWith('\r'))
            sLine.chop(1);
        if (sLine.contains('#'))
            sLabel = QString(sLine).remove('#');
        if (sLine.contains('[')) {
            const QStringList qParts = sLine.remove('[').remove(']').split(',');
            if (qParts.size() == 3) {
                bool bX = false, bY = false, bZ = false;
                const DVector3D d(qParts[0].toDouble(&bX), qParts[1].toDouble(&bY), qParts[2].toDouble(&bZ));
                if (bX && bY && bZ)
                    qPolygon.append(d);
            }
            // A bracket line that does not give three numbers adds no point, but it does not end
            // the polygon either.
            continue;
        }
        if (!qPolygon.isEmpty()) {
            sResult.qPolygons.append(qPolygon);
            sResult.qLabels.append(sLabel);
            qPolygon.clear();
            sLabel.clear();
        }
    }
    // A file that ends on a point line has no other line to close its last polygon.
    if (!qPolygon.isEmpty()) {
        sResult.qPolygons.append(qPolygon);
        sResult.qLabels.append(sLabel);
    }
}

QVector<qint64> SplitKovraForcePolygon(const QVector<DVector3D>& qPolygon)
{
    // The length is tested first, so a very long polygon costs neither the coordinate scan nor the
    // triangulation.
    if (qPolygon.size() > s_nForceSplitLimit)
        return QVector<qint64>();
    for (const DVector3D& d : qPolygon)
        if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z))
            return QVector<qint64>();
    return TriangulatePolygon(qPolygon);
}
