// The view orientation functions: looking along an axis keeps the nearest
// allowed up direction (ties broken in a fixed order), and quarter turns
// come back to the start.
#include "postprocessing/vieworientation.h"

#include <QMatrix4x4>
#include <QRandomGenerator>
#include <QVector3D>
#include <QtTest>

#include <cmath>

namespace {

// Sets only the second row, the up direction, and leaves the rest of the identity. The result need
// not be a rotation; the tests expect the alignment to depend on the up row alone.
QMatrix4x4 WithUp(const QVector3D& qUp)
{
    QMatrix4x4 q;
    q(1, 0) = qUp.x();
    q(1, 1) = qUp.y();
    q(1, 2) = qUp.z();
    return q;
}

// Builds a view from its right, up and front rows; the fourth row and column stay those of the
// identity.
QMatrix4x4 FromRows(const QVector3D& r0, const QVector3D& r1, const QVector3D& r2)
{
    QMatrix4x4 q;
    for (int c = 0; c < 3; ++c) {
        q(0, c) = r0[c];
        q(1, c) = r1[c];
        q(2, c) = r2[c];
    }
    return q;
}

// Compares element by element. A tolerance of 0 asks for equal values, where 0 and -0 count as
// equal.
bool Near(const QMatrix4x4& a, const QMatrix4x4& b, float fTolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::fabs(a(r, c) - b(r, c)) > fTolerance)
                return false;
    return true;
}

QVector3D Row(const QMatrix4x4& q, int r)
{
    return QVector3D(q(r, 0), q(r, 1), q(r, 2));
}

} // namespace

// Row 0 of a view matrix is the direction to the right, row 1 is up and row 2 is the axis looked
// along. Right is the cross product of up and front, which the expected matrices below follow.
class TestViewOrientation : public QObject
{
    Q_OBJECT

private slots:
    void alignCases_data()
    {
        QTest::addColumn<int>("nAxis");
        QTest::addColumn<int>("nSign");
        QTest::addColumn<QVector3D>("qUp");
        QTest::addColumn<QMatrix4x4>("qExpected");
        const QVector3D X(1, 0, 0), Y(0, 1, 0), Z(0, 0, 1);
        QTest::newRow("+Z from up +Y is the identity") << 2 << 1 << Y << QMatrix4x4();
        // The old up is allowed here and is kept. Right is Y x X = -Z.
        QTest::newRow("+X from up +Y") << 0 << 1 << Y << FromRows(-Z, Y, X);
        QTest::newRow("-Z from up +Y") << 2 << -1 << Y << FromRows(-X, Y, -Z);
        // The old up lies on the axis looked along, so each remaining direction has a dot product
        // of 0 with it and the fixed order decides. Right is -X x Y = -Z.
        QTest::newRow("+Y: all zero, -X wins") << 1 << 1 << Y << FromRows(-Z, -X, Y);
        // Both candidates score 0.7071; taking +X gives the right row X x Z = -Y.
        QTest::newRow("+Z: +X and +Y tie, +X wins")
            << 2 << 1 << QVector3D(0.7071f, 0.7071f, 0.0f) << FromRows(-Y, X, Z);
    }

    void alignCases()
    {
        QFETCH(int, nAxis);
        QFETCH(int, nSign);
        QFETCH(QVector3D, qUp);
        QFETCH(QMatrix4x4, qExpected);
        QMatrix4x4 qCurrent = WithUp(qUp);
        qCurrent.translate(5, 6, 7); // dropped
        QMatrix4x4 qResult;
        // The result starts with other values, so an element the function fails to write would be
        // noticed.
        qResult.scale(3.0f);
        AlignViewToAxis(qResult, nAxis, nSign, qCurrent);
        QVERIFY2(Near(qResult, qExpected, 0.0f), qPrintable(QString("row 1 %1 %2 %3")
                                                                  .arg(qResult(1, 0))
                                                                  .arg(qResult(1, 1))
                                                                  .arg(qResult(1, 2))));
    }

    void alignRandomUpsGiveProperRotations()
    {
        // The fixed seed gives the same 300 directions in every run.
        QRandomGenerator qRandom(4711);
        for (int n = 0; n < 300; ++n) {
            QVector3D qUp(float(qRandom.generateDouble() * 2 - 1), float(qRandom.generateDouble() * 2 - 1),
                          float(qRandom.generateDouble() * 2 - 1));
            // A vector this short has no dependable direction after normalizing.
            if (qUp.length() < 1e-3f)
                continue;
            qUp.normalize();
            for (int nAxis = 0; nAxis < 3; ++nAxis)
                for (int nSign : {-1, 1}) {
                    QMatrix4x4 q;
                    AlignViewToAxis(q, nAxis, nSign, WithUp(qUp));
                    const QVector3D r = Row(q, 0), u = Row(q, 1), f = Row(q, 2);
                    // The rows are signed unit axes, so the zeros below are exact.
                    QCOMPARE(f[nAxis], float(nSign));
                    QCOMPARE(QVector3D::dotProduct(r, u), 0.0f);
                    QCOMPARE(QVector3D::dotProduct(u, f), 0.0f);
                    QCOMPARE(r.lengthSquared(), 1.0f);
                    QCOMPARE(u.lengthSquared(), 1.0f);
                    // A determinant of 1 rules out a mirrored view, which would pass the checks of
                    // length and right angles.
                    QCOMPARE(QVector3D::dotProduct(QVector3D::crossProduct(r, u), f), 1.0f); // determinant
                    QCOMPARE(Row(q, 3), QVector3D(0, 0, 0));
                    QCOMPARE(q(3, 3), 1.0f);
                    // The up row is the allowed signed axis nearest the old up.
                    float fBest = -2.0f;
                    // The best score is the larger absolute value of the two components off the
                    // view axis. Looking along Z with up (0.6, -0.7, 0.39), the new up is -Y and
                    // the dot product 0.7.
                    for (int a = 0; a < 3; ++a)
                        if (a != nAxis)
                            fBest = std::max(fBest, std::fabs(qUp[a]));
                    QCOMPARE(QVector3D::dotProduct(u, qUp), fBest);
                }
        }
    }

    void quarterTurns()
    {
        // The identity turned by +1.
        QMatrix4x4 qIdentity;
        QMatrix4x4 qOut;
        // The second argument is changed too: the turn is applied to it and the result is also
        // written to the first.
        QVERIFY(RotateViewQuarterTurn(qOut, qIdentity, 1));
        // After +1 the new right is the old down, and the new up is the old right.
        QVERIFY(Near(qOut, FromRows(QVector3D(0, -1, 0), QVector3D(1, 0, 0), QVector3D(0, 0, 1)), 1e-6f));
        QCOMPARE(qIdentity, qOut);

        QMatrix4x4 qStart;
        // A slanted start, so that no row lies on an axis and a turn about the wrong axis would
        // show.
        qStart.rotate(37.0f, 1.0f, -2.0f, 0.5f);
        QMatrix4x4 qTurned = qStart;
        for (int i = 0; i < 4; ++i)
            QVERIFY(RotateViewQuarterTurn(qOut, qTurned, 1));
        QVERIFY(Near(qTurned, qStart, 1e-6f));
        QVERIFY(Near(qOut, qStart, 1e-6f));
        QVERIFY(RotateViewQuarterTurn(qOut, qTurned, 1));
        // Four turns alone would also come back if the function did nothing; the fifth has to
        // leave the start.
        QVERIFY(!Near(qTurned, qStart, 1e-3f));
        QVERIFY(Near(Row(qTurned, 2), Row(qStart, 2), 1e-6f)); // about its own third axis
        QVERIFY(RotateViewQuarterTurn(qOut, qTurned, -1));
        QVERIFY(Near(qTurned, qStart, 1e-6f));
    }

    void badDirectionChangesNothing()
    {
        // Zero and a value beyond one step are both refused, with the view and the output left
        // exactly as they were.
        for (int nDirection : {0, 2}) {
            QMatrix4x4 qRotation;
            qRotation.rotate(20.0f, 0, 1, 0);
            const QMatrix4x4 qBefore = qRotation;
            QMatrix4x4 qOut;
            qOut.scale(2.0f);
            const QMatrix4x4 qOutBefore = qOut;
            // The inner quotes belong to the text, as qDebug() puts them around a QString. The
            // test also fails if the message does not appear.
            QTest::ignoreMessage(QtDebugMsg, "\"Invalid rotation direction. Must be +1 or -1.\"");
            QVERIFY(!RotateViewQuarterTurn(qOut, qRotation, nDirection));
            QCOMPARE(qRotation, qBefore);
            QCOMPARE(qOut, qOutBefore);
        }
    }

private:
    // Members named Near hide the function of the same name outside the class, so the matrix
    // version is passed on beside this one, which measures the distance of two rows.
    static bool Near(const QVector3D& a, const QVector3D& b, float f) { return (a - b).length() <= f; }
    static bool Near(const QMatrix4x4& a, const QMatrix4x4& b, float f) { return ::Near(a, b, f); }
};

QTEST_MAIN(TestViewOrientation)
#include "tst_vieworientation.moc"
