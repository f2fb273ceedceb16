// Geometric helpers, checked against independent computations: polygon
// clipping for the slab areas and the shoelace area for triangulations.
#include "core/geometryhelpers.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>

namespace {

// Half the length of the summed cross products of neighbouring corners. For a flat polygon this
// holds wherever the origin lies and for either winding; an empty one gives 0.
double PolygonArea3D(const QVector<DVector3D>& qPolygon)
{
    DVector3D dSum;
    for (int i = 0; i < qPolygon.size(); ++i)
        dSum += qPolygon[i].Cross(qPolygon[(i + 1) % qPolygon.size()]);
    return 0.5 * std::sqrt(dSum.Dot(dSum));
}

// Shoelace formula in x and y, with z ignored. The result is positive for counterclockwise corners
// and negative for clockwise ones, so callers take the absolute value where winding does not
// matter.
double SignedArea2D(const QVector<DVector3D>& qPolygon)
{
    double d = 0.0;
    for (int i = 0; i < qPolygon.size(); ++i) {
        const DVector3D& a = qPolygon[i];
        const DVector3D& b = qPolygon[(i + 1) % qPolygon.size()];
        d += a.x * b.y - b.x * a.y;
    }
    return 0.5 * d;
}

// Keeps the part of the polygon where p . d + dOffset has the sign nSide.
QVector<DVector3D> Clip(const QVector<DVector3D>& qPolygon, const DVector3D& d, double dOffset, int nSide)
{
    QVector<DVector3D> qOut;
    for (int i = 0; i < qPolygon.size(); ++i) {
        const DVector3D& p = qPolygon[i];
        const DVector3D& q = qPolygon[(i + 1) % qPolygon.size()];
        // Multiplying by nSide turns both cases into one: the kept side is where the value is at
        // least 0. Corners exactly on the plane are kept.
        const double sp = nSide * (p.Dot(d) + dOffset);
        const double sq = nSide * (q.Dot(d) + dOffset);
        if (sp >= 0)
            qOut.append(p);
        // The edge crosses the plane, and the cut lies at the fraction sp / (sp - sq): with sp = 1
        // and sq = -3 that is a quarter of the way. The divisor cannot be 0, as exactly one of the
        // two values is negative. A corner on the plane may be added twice, which adds no area.
        if ((sp >= 0) != (sq >= 0))
            qOut.append(p + (q - p) * (sp / (sp - sq)));
    }
    return qOut;
}

// Each coordinate lies within half of dScale on either side of 0.
DVector3D RandomPoint(QRandomGenerator& qRandom, double dScale)
{
    return DVector3D((qRandom.generateDouble() - 0.5) * dScale, (qRandom.generateDouble() - 0.5) * dScale,
                     (qRandom.generateDouble() - 0.5) * dScale);
}

// The areas alone of the slab cut (the moments are checked on their own).
void DistributeTriangleArea(qint64 nPlanes, const DVector3D& d, const double* pValues, double* pTotals,
                            const DVector3D& A, const DVector3D& B, const DVector3D& C)
{
    // n planes bound n - 1 slabs. The qMax keeps the size from going negative when there are no
    // planes.
    QVector<DVector3D> qMoments(int(qMax<qint64>(nPlanes - 1, 0)));
    DistributeTriangleMoments(nPlanes, d, pValues, pTotals, qMoments.data(), A, B, C);
}

} // namespace

class TestGeometryHelpers : public QObject
{
    Q_OBJECT
private slots:
    // The inverse of a turned, scaled and moved matrix undoes it; a scale of
    // 0 or a projective last row has none and leaves the output alone.
    void invertAffine()
    {
        DMatrix4x4 m;
        // The factors are uneven and one is negative, so the determinant is -3. An inverse that
        // relied on a pure rotation, or accepted only positive determinants, would fail here.
        m.Scale(DVector3D(2, -0.5, 3));
        m.Rotate(DVector3D(1, 2, 3), 0.7);
        m.Translate(DVector3D(4, -5, 6));
        DMatrix4x4 dInverse;
        QVERIFY(InvertAffineMatrix(m, dInverse));
        const DMatrix4x4 dProduct = dInverse * m;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                QVERIFY(std::fabs(dProduct.m[r][c] - (r == c ? 1.0 : 0.0)) < 1e-12);
        const DVector3D p(1.5, -2, 7);
        const DVector3D q = dInverse.Map(m.Map(p));
        QVERIFY(std::fabs(q.x - p.x) + std::fabs(q.y - p.y) + std::fabs(q.z - p.z) < 1e-12);

        DMatrix4x4 dFlat;
        dFlat.Scale(DVector3D(1, 0, 1));
        DMatrix4x4 dUntouched;
        dUntouched.Translate(DVector3D(9, 9, 9));
        // The output starts as a recognizable translation, so any write made before a failure is
        // noticed would show.
        DMatrix4x4 dOut = dUntouched;
        QVERIFY(!InvertAffineMatrix(dFlat, dOut));
        QVERIFY(dOut == dUntouched);
        DMatrix4x4 dProjective;
        // The last row becomes 1, 0, 0, 1, which is no longer affine although the matrix could
        // still be inverted in general.
        dProjective.m[3][0] = 1;
        QVERIFY(!InvertAffineMatrix(dProjective, dOut));
    }

    void orientationAndConvexity()
    {
        // Three points on one line count as 1, not 0, and the differing z values play no part.
        QCOMPARE(OrientationSign2D({0, 0, 0}, {1, 1, 5}, {2, 2, -3}), qint64(1));
        QCOMPARE(OrientationSign2D({1, 0, 0}, {0, 1, 0}, {0, 0, 0}), qint64(1));
        QCOMPARE(OrientationSign2D({0, 1, 0}, {1, 0, 0}, {0, 0, 0}), qint64(-1));

        const QVector<DVector3D> qSquare{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        // Convexity must not depend on winding, so the square is tested in both directions. The L
        // fails because of its inward corner at (1, 1).
        QVector<DVector3D> qReversed(qSquare.rbegin(), qSquare.rend());
        const QVector<DVector3D> qL{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}};
        QVERIFY(IsConvexPolygon2D({{0, 0, 0}, {5, 1, 0}, {-3, 7, 0}}));
        QVERIFY(IsConvexPolygon2D(qSquare));
        QVERIFY(IsConvexPolygon2D(qReversed));
        QVERIFY(!IsConvexPolygon2D(qL));
    }

    void distributeKnownTriangle()
    {
        // Each value is an offset added to p . d, so 0, -1 and -2 along x mean planes at x = 0, 1
        // and 2.
        const double dPlanes[] = {0, -1, -2};
        double dTotals[2] = {0, 0};
        DistributeTriangleArea(3, {1, 0, 0}, dPlanes, dTotals, {0, 0, 0}, {2, 0, 0}, {0, 1, 0});
        // The triangle has area 1 and is 0.5 high at x = 1. The tip beyond that has area 0.5 * 1 *
        // 0.5 = 0.25, which leaves 0.75 for the first slab.
        QVERIFY(qAbs(dTotals[0] - 0.75) < 1e-12);
        QVERIFY(qAbs(dTotals[1] - 0.25) < 1e-12);

        // Inside slab 1 whole; beyond the last plane nothing; totals add up.
        DistributeTriangleArea(3, {1, 0, 0}, dPlanes, dTotals, {1.2, 0, 0}, {1.8, 0, 0}, {1.5, 2, 0});
        // Totals are added to, not reset: 0.25 from before plus this triangle's 0.5 * 0.6 * 2 =
        // 0.6.
        QVERIFY(qAbs(dTotals[1] - 0.85) < 1e-12);
        DistributeTriangleArea(3, {1, 0, 0}, dPlanes, dTotals, {3, 0, 0}, {4, 0, 0}, {3, 1, 0});
        QVERIFY(qAbs(dTotals[0] - 0.75) < 1e-12 && qAbs(dTotals[1] - 0.85) < 1e-12);

        // Crossing plane 0 from outside: only the part inside counts.
        double dOne[2] = {0, 0};
        DistributeTriangleArea(3, {1, 0, 0}, dPlanes, dOne, {-1, 0, 0}, {1, 0, 0}, {-1, 2, 0});
        // The cut at x = 0 is 1 high, so the part reaching to x = 1 has area 0.5.
        QVERIFY(qAbs(dOne[0] - 0.5) < 1e-12);
        QCOMPARE(dOne[1], 0.0);
    }

    // Random triangles over many evenly spaced planes along a random
    // direction: each slab gets the area of the triangle clipped to it.
    void distributeMatchesClipping()
    {
        // The fixed seed repeats the same triangles on each run, so the run number in a failure
        // message is enough to find the case again.
        QRandomGenerator qRandom(20261216);
        for (int nRun = 0; nRun < 300; ++nRun) {
            const int nPlanes = 2 + int(qRandom.bounded(8));
            const DVector3D d = RandomPoint(qRandom, 2.0).Normalized();
            const double dStep = 0.05 + qRandom.generateDouble();
            QVector<double> qValues;
            // The offsets fall as i grows, which puts the planes in rising order around the
            // origin. With four planes they stand at -2, -1, 0 and 1 steps along d.
            for (int i = 0; i < nPlanes; ++i)
                qValues.append(-(i - nPlanes / 2) * dStep);
            // The corners spread wider than the planes, so triangles also stick out past the first
            // and last one or miss them all.
            const DVector3D A = RandomPoint(qRandom, 4 * dStep * nPlanes);
            const DVector3D B = RandomPoint(qRandom, 4 * dStep * nPlanes);
            const DVector3D C = RandomPoint(qRandom, 4 * dStep * nPlanes);
            QVector<double> qTotals(nPlanes - 1, 0.0);
            DistributeTriangleArea(nPlanes, d, qValues.constData(), qTotals.data(), A, B, C);
            QVector<double> qMomentAreas(nPlanes - 1, 0.0);
            QVector<DVector3D> qMoments(nPlanes - 1);
            DistributeTriangleMoments(nPlanes, d, qValues.constData(), qMomentAreas.data(), qMoments.data(), A, B, C);
            for (int i = 0; i < nPlanes - 1; ++i) {
                // Between plane i and i + 1: p . d + v[i] >= 0 and p . d + v[i + 1] <= 0.
                QVector<DVector3D> qPart = Clip({A, B, C}, d, qValues[i], 1);
                qPart = Clip(qPart, d, qValues[i + 1], -1);
                const double dExpected = qPart.size() < 3 ? 0.0 : PolygonArea3D(qPart);
                QVERIFY2(qAbs(qTotals[i] - dExpected) < 1e-9 * (1 + dExpected),
                         qPrintable(QString("run %1 slab %2: %3 vs %4").arg(nRun).arg(i).arg(qTotals[i]).arg(dExpected)));
                QCOMPARE(qMomentAreas[i], qTotals[i]);
                // The clipped polygon's first moment, its fan of triangles.
                DVector3D dMoment;
                // A triangle's first moment is its area times its centroid, hence the corner sum
                // times a / 3. The fan from corner 0 is valid because a clipped triangle is
                // convex.
                for (int k = 1; k + 1 < qPart.size(); ++k) {
                    const double a = PolygonArea3D({qPart[0], qPart[k], qPart[k + 1]});
                    dMoment += (qPart[0] + qPart[k] + qPart[k + 1]) * (a / 3.0);
                }
                // Moments grow with the distance from the origin, so the tolerance grows with the
                // range of the coordinates.
                const double dScale = 1e-9 * (1 + dExpected) * (1 + 4 * dStep * nPlanes);
                QVERIFY2((qMoments[i] - dMoment).Length() < dScale,
                         qPrintable(QString("run %1 slab %2: moment off by %3").arg(nRun).arg(i).arg((qMoments[i] - dMoment).Length())));
            }
        }
    }

    void projectToPlane()
    {
        const QVector<DVector3D> qSquare{{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}};
        const QVector<DVector3D> qFlat = ProjectPolygonToPlane2D(qSquare);
        const QVector<DVector3D> qExpected{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
        for (int i = 0; i < 4; ++i)
            QVERIFY((qFlat[i] - qExpected[i]).Length() < 1e-12);
        const QVector<DVector3D> qTwo{{1, 2, 3}, {4, 5, 6}};
        // Two points define no plane, so they come back unchanged, z included.
        QCOMPARE(ProjectPolygonToPlane2D(qTwo), qTwo);

        // A tilted polygon keeps its side lengths.
        const QVector<DVector3D> qTilted{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0.6, 0.1, 0.3}};
        const QVector<DVector3D> qProjected = ProjectPolygonToPlane2D(qTilted);
        for (int i = 0; i < 4; ++i) {
            QVERIFY(qAbs(qProjected[i].z) < 1e-15);
            QVERIFY(qAbs((qProjected[i] - qProjected[(i + 1) % 4]).Length()
                         - (qTilted[i] - qTilted[(i + 1) % 4]).Length()) < 1e-12);
        }
    }

    void triangulateSmallCases()
    {
        // With no labels given, corners are named by their index, so the two triangles use only 0
        // to 3.
        QVector<qint64> qLabels = SplitPolygonRecursive({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {});
        QCOMPARE(qLabels.size(), 6);
        for (qint64 n : qLabels)
            QVERIFY(n >= 0 && n <= 3);
        // A repeated corner leaves no area, and the result is empty rather than a degenerate
        // triangle.
        QVERIFY(SplitPolygonRecursive({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}, {}).isEmpty());
        QVERIFY(SplitPolygonRecursive({{0, 0, 0}, {1, 0, 0}}, {}).isEmpty());
        // The label list may be shorter than the polygon: the third corner has no label and falls
        // back to its index, 2.
        QCOMPARE(SplitPolygonRecursive({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {7, 8}), (QVector<qint64>{7, 8, 2}));
    }

    // Random star-shaped polygons, convex or not: n - 2 triangles that cover
    // exactly the polygon's area, each with three distinct vertices.
    void triangulateCoversPolygon()
    {
        QRandomGenerator qRandom(7);
        for (int nRun = 0; nRun < 200; ++nRun) {
            const int n = 4 + int(qRandom.bounded(12));
            QVector<double> qAngles;
            // Each angle stays inside its own n-th of the circle, so the angles rise and the
            // outline cannot cross itself. Even with n = 4 the widest gap is 0.9 pi, which keeps
            // the origin inside.
            for (int i = 0; i < n; ++i)
                qAngles.append(2 * M_PI * (i + 0.1 + 0.8 * qRandom.generateDouble()) / n);
            QVector<DVector3D> qPolygon;
            for (int i = 0; i < n; ++i) {
                // Radii from 0.3 to 1.3 push some corners inward, which gives polygons that are
                // not convex.
                const double r = 0.3 + qRandom.generateDouble();
                qPolygon.append(DVector3D(r * std::cos(qAngles[i]), r * std::sin(qAngles[i]), 0));
            }
            const QVector<qint64> qLabels = SplitPolygonRecursive(qPolygon, {});
            QCOMPARE(qLabels.size(), 3 * (n - 2));
            double dSum = 0.0;
            for (int t = 0; t < qLabels.size(); t += 3) {
                const qint64 a = qLabels[t], b = qLabels[t + 1], c = qLabels[t + 2];
                QVERIFY(a != b && b != c && a != c);
                // Absolute areas keep a flipped triangle from cancelling one that covers too much.
                dSum += qAbs(SignedArea2D({qPolygon[int(a)], qPolygon[int(b)], qPolygon[int(c)]}));
            }
            QVERIFY2(qAbs(dSum - qAbs(SignedArea2D(qPolygon))) < 1e-9, qPrintable(QString("run %1").arg(nRun)));
        }
    }
};

// Nothing here needs a display, so a core application is enough.
QTEST_GUILESS_MAIN(TestGeometryHelpers)
#include "tst_geometryhelpers.moc"
