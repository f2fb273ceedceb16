/*
 * Turns the texts typed or pasted by the user into numbers and points, and turns counts and
 * extents into lists of seed points. The functions share no state: a text goes through one of the
 * readers, the count through SaturatedProduct and JudgeSeedCount, and a layout function then
 * returns its points by value. The tube, rectangle and coordinate-plane layouts test the refusal
 * limit again themselves and return an empty list above it, so they never reserve room for a
 * refused count.
 */
#include "postprocessing/streamlineseeding.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <limits>

namespace StreamlineSeeding {

// Both limits are exclusive: 62500 passes, 62501 and 250000 ask, 250001 is refused. The refusal is
// tested first because such a count is above the asking limit too. Zero and negative counts pass.
SeedCount_e JudgeSeedCount(qint64 nCount)
{
    if (nCount > RefuseSeedsAbove)
        return SeedCountRefuse;
    if (nCount > AskSeedsAbove)
        return SeedCountAsk;
    return SeedCountPass;
}

qint64 SaturatedProduct(qint64 a, qint64 b)
{
    // Tested before multiplying, so that two negative factors do not make a positive count.
    if (a <= 0 || b <= 0)
        return 0;
    qint64 n = 0;
    // The builtin reports an overflow instead of running into undefined signed arithmetic. The
    // largest qint64 returned for it is above every limit, so JudgeSeedCount refuses it.
    if (__builtin_mul_overflow(a, b, &n))
        return std::numeric_limits<qint64>::max();
    return n;
}

// Only *pOk tells failure from success: a failed parse returns (999999, 999999, 999999) for an
// empty text and (0, 0, 0) otherwise, and the latter is also a valid point. pOk may be null. With
// "," as separator "1,2" gives (1, 2, 0).
DVector3D ParseTriple(const QString& sText, const QString& sSeparator, bool* pOk)
{
    if (pOk)
        *pOk = false;
    if (sText.isEmpty())
        return DVector3D(999999, 999999, 999999);
    // Empty parts are kept so that "1,,3" fails on its middle part instead of moving the 3 into y.
    // For the same reason two blanks in a row fail when the blank is the separator.
    const QStringList qParts = sText.trimmed().split(sSeparator, Qt::KeepEmptyParts);
    if (qParts.size() > 3)
        return DVector3D(0, 0, 0);
    double d[3] = {0.0, 0.0, 0.0};
    for (int n = 0; n < qParts.size(); ++n) {
        bool bOk = false;
        d[n] = qParts[n].trimmed().toDouble(&bOk);
        if (!bOk || !std::isfinite(d[n]))
            return DVector3D(0, 0, 0);
    }
    if (pOk)
        *pOk = true;
    return DVector3D(d[0], d[1], d[2]);
}

// For "1, 2, 3" the blank split yields "1,", which is no number, so the comma split is tried and
// succeeds. dPoint is written only on success; a caller keeps its old point otherwise.
bool ParsePoint(const QString& sText, bool bCommaFirst, DVector3D& dPoint)
{
    const QString sFirst = bCommaFirst ? QStringLiteral(",") : QStringLiteral(" ");
    const QString sSecond = bCommaFirst ? QStringLiteral(" ") : QStringLiteral(",");
    bool bOk = false;
    DVector3D d = ParseTriple(sText, sFirst, &bOk);
    if (!bOk)
        d = ParseTriple(sText, sSecond, &bOk);
    if (bOk)
        dPoint = d;
    return bOk;
}

// Reads back what SeedClipboardLine writes: of "1 2 3", a tab and "4 5 6" the first three numbers
// form the point and the cell is dropped. A label such as "P1" is skipped because it does not
// convert.
QVector<DVector3D> ParsePastedPoints(const QString& sText, qint64 nLimit, bool* pMore)
{
    static const QRegularExpression s_qLineBreaks("[\r\n]");
    static const QRegularExpression s_qBlanks("\\s+");
    if (pMore)
        *pMore = false;
    QVector<DVector3D> qPoints;
    // A "\r\n" pair matches twice and leaves an empty part between, which is skipped here.
    const QStringList qLines = sText.split(s_qLineBreaks, Qt::SkipEmptyParts);
    for (QString sLine : qLines) {
        sLine.remove('(').remove(')').replace(',', ' ').replace('\t', ' ');
        double d[3] = {0.0, 0.0, 0.0};
        int nFound = 0;
        for (const QString& sPart : sLine.split(s_qBlanks, Qt::SkipEmptyParts)) {
            bool bOk = false;
            const double v = sPart.toDouble(&bOk);
            if (!bOk || !std::isfinite(v))
                continue;
            d[nFound++] = v;
            if (nFound == 3)
                break;
        }
        if (nFound < 3)
            continue;
        // The limit is tested only once a further complete point has been read, so trailing blank
        // lines or headings do not set *pMore. With a limit of 2, the third point sets it and is
        // not stored.
        if (qPoints.size() >= nLimit) {
            if (pMore)
                *pMore = true;
            break;
        }
        qPoints.append(DVector3D(d[0], d[1], d[2]));
    }
    return qPoints;
}

// 17 significant digits are enough for a double to be read back to the same value.
QString SeedClipboardLine(const DVector3D& dPoint, const IVector3D& nCell)
{
    QString s = QString("%1 %2 %3")
                    .arg(dPoint.x, 0, 'g', 17)
                    .arg(dPoint.y, 0, 'g', 17)
                    .arg(dPoint.z, 0, 'g', 17);
    // A negative i marks a point without a cell; j and k are not tested.
    if (nCell.i >= 0)
        s += QString("\t%1 %2 %3").arg(nCell.i).arg(nCell.j).arg(nCell.k);
    return s;
}

QString PointText(const DVector3D& dPoint)
{
    return QString("(%1, %2, %3)")
        .arg(dPoint.x, 0, 'g', 6)
        .arg(dPoint.y, 0, 'g', 6)
        .arg(dPoint.z, 0, 'g', 6);
}

// Unlike ReadSegmentCount this takes no fractions or exponents: "12.5" and "1e3" give 0 here, but
// 12 and 1000 there.
qint64 ReadCount(const QString& sText)
{
    bool bOk = false;
    const qint64 n = sText.trimmed().toLongLong(&bOk, 10);
    return bOk ? n : 0;
}

qint64 ReadSegmentCount(const QString& sText)
{
    bool bOk = false;
    const double d = sText.trimmed().toDouble(&bOk);
    if (!bOk || std::isnan(d))
        return 0;
    // Beyond every limit either way; only the judgement sees such counts.
    if (d >= 9.0e18)
        return std::numeric_limits<qint64>::max();
    if (d <= -9.0e18)
        return std::numeric_limits<qint64>::min();
    // The two tests above keep d strictly within 9.0e18 either way, below the qint64 limit of
    // about 9.22e18. Converting a double outside that range would be undefined.
    return qint64(d);
}

double ReadNumber(const QString& sText)
{
    bool bOk = false;
    const double d = sText.trimmed().toDouble(&bOk);
    return bOk && std::isfinite(d) ? d : 0.0;
}

// A count of 5 from x = 0 to x = 8 steps by 2 and gives 0, 2, 4, 6, 8. Counts below 2, and those
// above the refusal limit, still give the two ends.
QVector<DVector3D> SegmentSeeds(const DVector3D& dStart, const DVector3D& dEnd, qint64 nCount)
{
    QVector<DVector3D> q;
    q.append(dStart);
    if (nCount > 2 && nCount <= RefuseSeedsAbove) {
        const DVector3D dStep = (dEnd - dStart) / qint64(nCount - 1);
        q.reserve(int(nCount));
        // Each point is computed from the start, so rounding does not add up along the segment,
        // and the end is appended as given rather than computed.
        for (qint64 i = 1; i <= nCount - 2; ++i)
            q.append(dStart + dStep * double(i));
    }
    q.append(dEnd);
    return q;
}

// dA is the normal with one component dropped and the other two swapped, one negated, which makes
// it perpendicular; dB is the cross product of normal and dA. Dropping the smaller of x and y
// keeps the divisor away from zero. The normal (0, 0, 1) gives dA = (1, 0, 0) and dB = (0, 1, 0).
// On false neither output is written.
bool TubeBasis(const DVector3D& dUnitNormal, DVector3D& dA, DVector3D& dB)
{
    const double u = dUnitNormal.x, v = dUnitNormal.y, w = dUnitNormal.z;
    double a[3];
    if (std::fabs(v) > std::fabs(u)) {
        const double l = std::sqrt(v * v + w * w);
        // Written as a negated comparison so that a NaN length fails as well.
        if (!(l > 0.0))
            return false;
        a[0] = 0.0, a[1] = w / l, a[2] = -v / l;
    } else {
        const double l = std::sqrt(u * u + w * w);
        if (!(l > 0.0))
            return false;
        a[0] = w / l, a[1] = 0.0, a[2] = -u / l;
    }
    // The axes are kept in single precision, as the ring points are made.
    const float fa[3] = {float(a[0]), float(a[1]), float(a[2])};
    const float fn[3] = {float(u), float(v), float(w)};
    const float fb[3] = {fn[1] * fa[2] - fn[2] * fa[1], fn[2] * fa[0] - fn[0] * fa[2], fn[0] * fa[1] - fn[1] * fa[0]};
    dA = DVector3D(fa[0], fa[1], fa[2]);
    dB = DVector3D(fb[0], fb[1], fb[2]);
    return true;
}

// Angle 0 lies on dA and a quarter turn on dB. Outline and seeds both come through here, so they
// share the same single-precision rounding.
DVector3D TubePoint(const DVector3D& dCentre, const DVector3D& dA, const DVector3D& dB, double dRadius,
                    double dAngle)
{
    const float c = float(std::cos(dAngle)), s = float(std::sin(dAngle)), r = float(dRadius);
    const float x = float(dCentre.x) + r * (c * float(dA.x) + s * float(dB.x));
    const float y = float(dCentre.y) + r * (c * float(dA.y) + s * float(dB.y));
    const float z = float(dCentre.z) + r * (c * float(dA.z) + s * float(dB.z));
    return DVector3D(x, y, z);
}

QVector<DVector3D> TubeOutline(const DVector3D& dCentre, const DVector3D& dNormal, double dRadius)
{
    QVector<DVector3D> q;
    DVector3D a, b;
    if (!TubeBasis(dNormal.Normalized(), a, b))
        return q;
    q.reserve(360);
    // One point per degree from 0 to 359; the first point is not repeated at the end.
    for (int i = 0; i < 360; ++i)
        q.append(TubePoint(dCentre, a, b, dRadius, double(i) * M_PI / 180.0));
    return q;
}

qint64 TubeSeedCount(qint64 nRings, qint64 nPerRing)
{
    const qint64 n = SaturatedProduct(nRings, nPerRing);
    // One more for the centre: 3 rings of 8 make 25. The saturated value is passed on as it is,
    // since adding 1 would overflow.
    return n == std::numeric_limits<qint64>::max() ? n : n + 1;
}

QVector<DVector3D> TubeSeeds(const DVector3D& dCentre, const DVector3D& dNormal, double dRadius, qint64 nRings,
                             qint64 nPerRing)
{
    QVector<DVector3D> q;
    DVector3D a, b;
    // The centre counts towards the limit, so 500 rings of 500 points, 250001 seeds in all, give
    // an empty list.
    if (!TubeBasis(dNormal.Normalized(), a, b) || TubeSeedCount(nRings, nPerRing) > RefuseSeedsAbove)
        return q;
    q.append(dCentre);
    if (nRings <= 0 || nPerRing <= 0)
        return q;
    for (qint64 k = 1; k <= nRings; ++k) {
        // Rings are evenly spaced and the last lies on the full radius: 4 rings at radius 2 lie at
        // 0.5, 1, 1.5 and 2.
        const double r = double(k) * dRadius / double(nRings);
        for (qint64 i = 0; i < nPerRing; ++i)
            q.append(TubePoint(dCentre, a, b, r, double(i) * 2.0 * M_PI / double(nPerRing)));
    }
    return q;
}

// Every plane number other than 0 and 1 lands on YZ, so the callers reject numbers outside 0 to 2
// beforehand.
DVector3D RectanglePoint(int nPlane, double m, double n, double c)
{
    switch (nPlane) {
    case 0:
        return DVector3D(m, n, c);
    case 1:
        return DVector3D(m, c, n);
    default:
        return DVector3D(c, m, n);
    }
}

QVector<DVector3D> RectangleOutline(int nPlane, double dMLow, double dMHigh, double dNLow, double dNHigh,
                                    double dConstant)
{
    if (nPlane < 0 || nPlane > 2)
        return {};
    // The corners follow one another around the edge, so joining them in order draws no diagonal.
    return {RectanglePoint(nPlane, dMHigh, dNLow, dConstant), RectanglePoint(nPlane, dMHigh, dNHigh, dConstant),
            RectanglePoint(nPlane, dMLow, dNHigh, dConstant), RectanglePoint(nPlane, dMLow, dNLow, dConstant)};
}

QVector<DVector3D> RectangleSeeds(int nPlane, double dMStart, double dMEnd, double dNStart, double dNEnd,
                                  double dConstant, qint64 nRows, qint64 nCols)
{
    QVector<DVector3D> q;
    const qint64 nCount = SaturatedProduct(nRows, nCols);
    // A positive product also means that both factors are positive, which the divisions below rely
    // on.
    if (nPlane < 0 || nPlane > 2 || nCount <= 0 || nCount > RefuseSeedsAbove)
        return q;
    const double dN = (dNEnd - dNStart) / double(nRows);
    const double dM = (dMEnd - dMStart) / double(nCols);
    const float c = float(dConstant);
    q.reserve(int(nCount));
    for (qint64 i = 0; i < nRows; ++i)
        for (qint64 j = 0; j < nCols; ++j) {
            // Four columns from 0 to 8 give 0, 2, 4, 6. An end below the start makes the step
            // negative and the seeds run downwards.
            const float m = float(double(j) * dM) + float(dMStart);
            const float n = float(double(i) * dN) + float(dNStart);
            q.append(RectanglePoint(nPlane, m, n, c));
        }
    return q;
}

QVector<qint64> LatticeIndices(qint64 nLower, qint64 nUpper, qint64 nStep)
{
    QVector<qint64> q;
    q.append(nLower);
    if (nStep <= 0 || nUpper <= nLower)
        return q;
    // t = 0 ... count / step, each index held at the upper one, which then
    // ends the list once.
    const qint64 nSteps = (nUpper - nLower + 1) / nStep;
    // Comparing the distance left with the step, rather than adding first, keeps the index from
    // passing the upper one. 1 to 6 by 3 gives 1, 4, 6, while 1 to 10 by 4 gives 1, 5, 9, as 10 /
    // 4 allows only two steps.
    for (qint64 t = 1; t <= nSteps && q.last() < nUpper; ++t)
        q.append(nUpper - q.last() > nStep ? q.last() + nStep : nUpper);
    return q;
}

QVector<DVector3D> CoordinatePlaneSeeds(int nAxis, double w, const DVector3D& dMin, const DVector3D& dMax,
                                        qint64 nRows, qint64 nCols)
{
    QVector<DVector3D> q;
    // Any axis other than 1 and 2 is taken as X, and counts below 1 become 1, so a plane within
    // the limit yields at least one seed.
    if (nAxis != 1 && nAxis != 2)
        nAxis = 0;
    nRows = qMax<qint64>(1, nRows);
    nCols = qMax<qint64>(1, nCols);
    const qint64 nCount = SaturatedProduct(nRows, nCols);
    if (nCount > RefuseSeedsAbove)
        return q;
    // The in-plane axes: Y and Z for X, X and Z for Y, X and Y for Z.
    const double lo[3] = {dMin.x, dMin.y, dMin.z};
    const double hi[3] = {dMax.x, dMax.y, dMax.z};
    const int u = nAxis == 0 ? 1 : 0;
    const int v = nAxis == 2 ? 1 : 2;
    // Three columns from 0 to 10 lie at 0, 5 and 10. A single column would divide by zero, so it
    // gets step 0 and stays at the lower bound.
    const double du = nCols > 1 ? (hi[u] - lo[u]) / double(nCols - 1) : 0.0;
    const double dv = nRows > 1 ? (hi[v] - lo[v]) / double(nRows - 1) : 0.0;
    q.reserve(int(nCount));
    for (qint64 r = 0; r < nRows; ++r) {
        const double dV = lo[v] + double(r) * dv;
        for (qint64 c = 0; c < nCols; ++c) {
            const double dU = lo[u] + double(c) * du;
            switch (nAxis) {
            case 1:
                q.append(DVector3D(dU, w, dV));
                break;
            case 2:
                q.append(DVector3D(dU, dV, w));
                break;
            default:
                q.append(DVector3D(w, dU, dV));
                break;
            }
        }
    }
    return q;
}

} // namespace StreamlineSeeding
