/*
 * Checks vectors, matrices, transforms and the free functions around them against results worked
 * out by hand. The tests share no state, as each builds its own values, so they can run in any
 * order or alone. Slots ending in _data supply the rows for the test of the same name. Near()
 * absorbs the rounding of rotations and normalizing, while Consistent() is called after a
 * transform changes, to see that its copies followed. The GL test also needs a working context and
 * skips itself without one.
 */
#include "core/geometry.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_2_0>
#include <QVector3D>
#include <QtTest>

#include <cmath>

namespace {

// The tolerance holds for each component on its own, not for the distance. A NaN in either vector
// makes a comparison false, so expected NaN results have to be tested separately, as normalized()
// does.
bool Near(const DVector3D& a, const DVector3D& b, double dTolerance = 1e-12)
{
    return std::fabs(a.x - b.x) <= dTolerance && std::fabs(a.y - b.y) <= dTolerance
        && std::fabs(a.z - b.z) <= dTolerance;
}

// The copies of a transform agree with its matrix, and its flag with identity.
bool Consistent(const STransform& t)
{
    // The GL copy is column-major: element (r, c) sits at c * 4 + r, so the x translation m[0][3]
    // is m_dGL[12]. The QMatrix4x4 copy holds floats, so the double is narrowed before the two are
    // compared.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (t.m_dGL[c * 4 + r] != t.m_dMatrix.m[r][c] || t.m_qMatrixF(r, c) != float(t.m_dMatrix.m[r][c]))
                return false;
    // Checked both ways: a flag left set on a changed matrix fails, and so does one left clear on
    // an identity.
    return t.m_bIdentity == t.m_dMatrix.IsIdentity();
}

} // namespace

class TestGeometry : public QObject
{
    Q_OBJECT

private slots:
    void vectors();
    void normalized_data();
    void normalized();
    void matrixOperations();
    void matrixText();
    void transformScale_data();
    void transformScale();
    void transformCopiesAndFingerprint();
    void applyGL();
    void streams();
    void freeFunctions();
    void quarterTurn_data();
    void quarterTurn();
};

void TestGeometry::vectors()
{
    IVector3D n;
    // Conversion cuts toward zero instead of rounding: 1.9 gives 1, -1.9 gives -1 and 0.5 gives 0.
    n = DVector3D(1.9, -1.9, 0.5);
    QVERIFY(n == IVector3D(1, -1, 0));
    // Casting NaN or an out-of-range double to an integer is undefined in C++, so Set() has to
    // catch these first. The test fixes only the NaN result, 0.
    n.Set(DVector3D(std::nan(""), 1e300, -1e300)); // stays defined
    QCOMPARE(n.i, qint64(0));

    QVERIFY(IVector3D(1, 2, 3) == DVector3D(1, 2, 3));
    // The comparison takes place in double; cutting 3.0000001 down to 3 first would make these
    // equal.
    QVERIFY(!(IVector3D(1, 2, 3) == DVector3D(1, 2, 3.0000001)));
    QVERIFY(IVector3D(5, 7, 9) - IVector3D(1, 2, 3) == IVector3D(4, 5, 6));

    // Division by zero follows IEEE rules with no special case: 1/0 is +inf, 0/0 is NaN and -2/0
    // is -inf.
    const DVector3D d = DVector3D(1, 0, -2) / 0;
    QVERIFY(std::isinf(d.x) && d.x > 0);
    QVERIFY(std::isnan(d.y));
    QVERIFY(std::isinf(d.z) && d.z < 0);

    DVector3D q;
    q = QVector3D(0.5f, 1.0f, -2.0f);
    QVERIFY(q == DVector3D(0.5, 1, -2));
    const double p[3] = {4, 5, 6};
    QVERIFY(q.Set(p) == DVector3D(4, 5, 6));
    QVERIFY(!(DVector3D(std::nan(""), 0, 0) == DVector3D(std::nan(""), 0, 0)));
    QCOMPARE(DVector3D(3, 4, 12).Length(), 13.0);
    QCOMPARE(DVector3D(1.5, 2, 0.0000001).ToString(", "), QString("1.5, 2, 1e-07"));
}

void TestGeometry::normalized_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("z");
    QTest::addColumn<double>("ex");
    QTest::addColumn<double>("ey");
    QTest::addColumn<double>("ez");

    // Dividing by the length would turn this row into NaN, so Normalized() must treat length 0
    // apart.
    QTest::newRow("zero stays zero") << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("along z") << 0.0 << 0.0 << 2.0 << 0.0 << 0.0 << 1.0;
    QTest::newRow("3-4-0") << 3.0 << -4.0 << 0.0 << 0.6 << -0.8 << 0.0;
    QTest::newRow("NaN spreads") << std::nan("") << 1.0 << 0.0 << std::nan("") << std::nan("") << std::nan("");
}

void TestGeometry::normalized()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, z);
    QFETCH(double, ex);
    QFETCH(double, ey);
    QFETCH(double, ez);
    const DVector3D n = DVector3D(x, y, z).Normalized();
    // NaN compares unequal to everything, itself included, so this row cannot go through Near().
    if (std::isnan(ex)) {
        QVERIFY(std::isnan(n.x) && std::isnan(n.y) && std::isnan(n.z));
        return;
    }
    QVERIFY(Near(n, DVector3D(ex, ey, ez)));
}

void TestGeometry::matrixOperations()
{
    DMatrix4x4 m;
    QVERIFY(m.IsIdentity());
    QVERIFY(QVector<DMatrix4x4>(2).at(1).IsIdentity()); // containers build identities too

    // Translating first, then rotating, turns the translated point.
    m.Translate(DVector3D(1, 0, 0));
    // Each call adds its step after those already in the matrix: the origin moves to (1, 0, 0),
    // and the quarter turn about z takes that to (0, 1, 0).
    m.Rotate(DVector3D(0, 0, 1), M_PI / 2);
    QVERIFY(Near(m.Map(DVector3D()), DVector3D(0, 1, 0)));

    DMatrix4x4 a;
    DMatrix4x4 b;
    // The axis length must not matter: (0, 0, 5) is brought to unit length before use, or the two
    // matrices would differ.
    a.Rotate(DVector3D(0, 0, 5), 0.7);
    b.Rotate(DVector3D(0, 0, 1), 0.7);
    QVERIFY(a == b);

    // Steps act in the order they are applied: scale, then translate.
    DMatrix4x4 s;
    s.Scale(2);
    s.Translate(DVector3D(1, 2, 3));
    // (1, 1, 1) doubles to (2, 2, 2) and then moves to (3, 4, 5). The other order would give (4,
    // 6, 8).
    QVERIFY(s.Map(DVector3D(1, 1, 1)) == DVector3D(3, 4, 5));
    DMatrix4x4 t;
    t.Translate(DVector3D(1, 2, 3));
    QVERIFY(t * DMatrix4x4() == t);
    DMatrix4x4 sv;
    sv.Scale(DVector3D(2, 3, 4));
    // In a product the right-hand matrix acts first: (1, 1, 1) scales to (2, 3, 4) and then moves
    // to (3, 5, 7).
    QVERIFY((t * sv).Map(DVector3D(1, 1, 1)) == DVector3D(3, 5, 7));

    // Row 3 plays no part in mapping.
    DMatrix4x4 w;
    // With a perspective divide the point would be divided by 5 * 1 + 9 = 14; it has to come back
    // unchanged.
    w.m[3][0] = 5;
    w.m[3][3] = 9;
    DVector3D p(1, 2, 3);
    w.MapInPlace(p);
    QVERIFY(p == DVector3D(1, 2, 3));

    // Sixteen floats in column-major order.
    float f[16] = {};
    f[12] = 7; // column 3, row 0
    f[1] = 2;  // column 0, row 1
    DMatrix4x4 g;
    g = f;
    QCOMPARE(g.m[0][3], 7.0);
    QCOMPARE(g.m[1][0], 2.0);
    QVERIFY(!g.IsIdentity());
}

void TestGeometry::matrixText()
{
    QCOMPARE(DMatrix4x4().ToString(), QString("1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1"));
    DMatrix4x4 m;
    m.Translate(DVector3D(0.1234567891234, -2, 1e20));
    // Values are written row by row with ten significant digits, so the translation lands in the
    // 4th, 8th and 12th places.
    QCOMPARE(m.ToString(), QString("1,0,0,0.1234567891,0,1,0,-2,0,0,1,1e+20,0,0,0,1"));
}

void TestGeometry::transformScale_data()
{
    QTest::addColumn<double>("dFactor");
    QTest::addColumn<bool>("bUnchanged");

    // The single-factor overload ignores factors that are zero, negative or NaN, so a bad factor
    // cannot flatten or mirror the transform.
    QTest::newRow("factor 1") << 1.0 << true;
    QTest::newRow("factor 0") << 0.0 << true;
    QTest::newRow("factor -2") << -2.0 << true;
    QTest::newRow("factor NaN") << std::nan("") << true;
    QTest::newRow("factor 2") << 2.0 << false;
}

void TestGeometry::transformScale()
{
    QFETCH(double, dFactor);
    QFETCH(bool, bUnchanged);
    STransform t;
    t.Scale(DVector3D(1, 1, 1), dFactor);
    QVERIFY(Consistent(t));
    QCOMPARE(t.m_bIdentity, bUnchanged);
    if (!bUnchanged) {
        // The first argument is the fixed centre. (2, 1, 1) lies 1 away from it along x, and
        // factor 2 makes that 2, hence x = 3.
        QVERIFY(t.m_dMatrix.Map(DVector3D(1, 1, 1)) == DVector3D(1, 1, 1));
        QVERIFY(t.m_dMatrix.Map(DVector3D(2, 1, 1)) == DVector3D(3, 1, 1));
    }
}

void TestGeometry::transformCopiesAndFingerprint()
{
    STransform t;
    QVERIFY(t.m_bIdentity);
    QVERIFY(Consistent(t));

    // Per-axis factors apply as given, a zero among them too.
    t.Scale(DVector3D(0, 0, 5), DVector3D(1, 1, 0));
    QVERIFY(Consistent(t));
    // Factor 0 flattens z onto the centre's plane: 5 + (9 - 5) * 0 = 5.
    QVERIFY(t.m_dMatrix.Map(DVector3D(1, 2, 9)) == DVector3D(1, 2, 5));
    t.Scale(DVector3D(), DVector3D(2, 2, 2));
    // The new scale acts after the flattening: (1, 0, 0) first becomes (1, 0, 5), then doubles to
    // (2, 0, 10).
    QVERIFY(t.m_dMatrix.Map(DVector3D(1, 0, 0)) == DVector3D(2, 0, 10));

    // Back to the identity: the flag follows.
    QMatrix4x4 q;
    q.translate(1, 2, 3);
    t.SetFromFloats(q);
    QVERIFY(Consistent(t));
    QCOMPARE(t.m_dMatrix.m[1][3], 2.0);
    // SetFromFloats() replaces the matrix. Were it to combine with the old one, the translation
    // would remain and the flag would stay false.
    t.SetFromFloats(QMatrix4x4());
    QVERIFY(t.m_bIdentity);

    // The fingerprint chains MD5 over the growing text of the GL copy.
    QString sExpected;
    // Each round hashes the previous digest's hex text with the next number appended, so both the
    // order of the elements and their six-digit format affect the result.
    for (double d : t.m_dGL) {
        sExpected += QString::number(d, 'g', 6);
        sExpected = QCryptographicHash::hash(sExpected.toUtf8(), QCryptographicHash::Md5).toHex();
    }
    QCOMPARE(t.ToString(), sExpected);
    QCOMPARE(t.ToString().size(), 32);
    STransform u;
    u.Scale(DVector3D(), 2.0);
    QVERIFY(u.ToString() != t.ToString());
}

void TestGeometry::applyGL()
{
    STransform t;
    t.ApplyGL(); // no context: nothing happens
    // Writing to m_dMatrix directly leaves the copies and the flag behind; Refresh() brings them
    // up to date before ApplyGL().
    t.m_dMatrix.Translate(DVector3D(1, 2, 3));
    t.Refresh();
    t.ApplyGL();

    QOffscreenSurface qSurface;
    qSurface.create();
    QOpenGLContext qContext;
    QSurfaceFormat qFormat;
    qFormat.setVersion(2, 1);
    qContext.setFormat(qFormat);
    if (!qContext.create() || !qContext.makeCurrent(&qSurface))
        QSKIP("no GL context here (needs an X server)");
    auto* pGL = qContext.versionFunctions<QOpenGLFunctions_2_0>();
    if (!pGL || !pGL->initializeOpenGLFunctions())
        QSKIP("no fixed-function GL");
    pGL->glMatrixMode(GL_MODELVIEW);
    pGL->glLoadIdentity();
    // A scale is already on the stack, to show that ApplyGL() multiplies onto the current matrix
    // and does not load over it.
    pGL->glScaled(2, 2, 2);
    t.ApplyGL();
    double dRead[16];
    pGL->glGetDoublev(GL_MODELVIEW_MATRIX, dRead);
    // Scale(2) times Translate(1, 2, 3), column by column.
    const double dExpected[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1};
    for (int i = 0; i < 16; ++i)
        QCOMPARE(dRead[i], dExpected[i]);

    STransform qIdentity;
    pGL->glLoadIdentity();
    pGL->glScaled(3, 3, 3);
    // An identity transform must leave the current matrix alone, so the scale of 3 is still there.
    qIdentity.ApplyGL();
    pGL->glGetDoublev(GL_MODELVIEW_MATRIX, dRead);
    QCOMPARE(dRead[0], 3.0);
    QCOMPARE(dRead[12], 0.0);
    qContext.doneCurrent();
}

void TestGeometry::streams()
{
    DMatrix4x4 m;
    m.Translate(DVector3D(1, 2, 3));
    QByteArray qBytes;
    {
        QDataStream s(&qBytes, QIODevice::WriteOnly);
        s << IVector3D(1, -2, 3) << DVector3D(0.5, 1, 2) << m;
    }
    // No headers or type tags are written: three 8-byte integers, three doubles and sixteen
    // doubles.
    QCOMPARE(qBytes.size(), 24 + 24 + 128);
    // QDataStream is big-endian by default, so the bytes are the same on every machine.
    QCOMPARE(qBytes.left(8).toHex(), QByteArray("0000000000000001"));
    QCOMPARE(qBytes.mid(8, 8).toHex(), QByteArray("fffffffffffffffe"));
    QCOMPARE(qBytes.mid(24, 8).toHex(), QByteArray("3fe0000000000000"));
    QCOMPARE(qBytes.mid(48 + 3 * 8, 8).toHex(), QByteArray("3ff0000000000000")); // m[0][3], row by row

    QDataStream r(qBytes);
    IVector3D i;
    DVector3D d;
    DMatrix4x4 n;
    r >> i >> d >> n;
    QVERIFY(i == IVector3D(1, -2, 3));
    QVERIFY(d == DVector3D(0.5, 1, 2));
    QVERIFY(n == m);

    // A stream that runs dry gives zeros.
    QDataStream qShort(qBytes.left(12));
    // Starting from 7s shows that every component is overwritten. Twelve bytes hold the first
    // integer and half of the second, so j and k become 0.
    IVector3D j(7, 7, 7);
    qShort >> j;
    QVERIFY(j == IVector3D(1, 0, 0));
}

void TestGeometry::freeFunctions()
{
    const double o[3] = {0, 0, 0};
    const double x[3] = {2, 0, 0};
    const double y[3] = {0, 2, 0};
    const double xy[3] = {2, 2, 0};
    // The 9s would show through if a degenerate triangle left the normal unwritten.
    double n[3] = {9, 9, 9};

    // The return value is the length of the cross product, twice the triangle's area of 2.
    QCOMPARE(TriangleNormal(o, x, y, n), 4.0);
    QVERIFY(DVector3D(n[0], n[1], n[2]) == DVector3D(0, 0, 1));
    QCOMPARE(TriangleNormal(x, x, x, n), 0.0);
    QVERIFY(DVector3D(n[0], n[1], n[2]) == DVector3D(0, 0, 0));
    QCOMPARE(QuadNormal(o, x, xy, y, n), 8.0); // twice the area
    QVERIFY(DVector3D(n[0], n[1], n[2]) == DVector3D(0, 0, 1));
    QCOMPARE(TriangleArea(o, x, y), 2.0);
    QCOMPARE(QuadArea(o, x, xy, y), 4.0);
    const double up[3] = {0, 0, 1};
    const double p[3] = {5, 5, -3};
    // The distance is negative on the side the normal points away from.
    QCOMPARE(SignedPlaneDistance(p, o, up), -3.0);
    QCOMPARE(VectorLength(xy), std::sqrt(8.0));

    QVERIFY(Near(RotatePointAboutAxis(2, DVector3D(1, 0, 0), M_PI / 2), DVector3D(0, 1, 0)));
    QVERIFY(Near(RotatePointAboutAxis(0, DVector3D(0, 1, 0), M_PI / 2), DVector3D(0, 0, 1)));
    // An axis index outside 0 to 2 returns the point as it was, with no rounding.
    QVERIFY(RotatePointAboutAxis(7, DVector3D(1, 2, 3), 1.0) == DVector3D(1, 2, 3));
}

void TestGeometry::quarterTurn_data()
{
    QTest::addColumn<int>("nAxis");
    QTest::addColumn<QString>("sResult");

    // A quarter turn only swaps components and flips a sign: about x, (x, y, z) becomes (x, -z,
    // y).
    QTest::newRow("about x") << 0 << "1,-3,2";
    QTest::newRow("about y") << 1 << "3,2,-1";
    QTest::newRow("about z") << 2 << "-2,1,3";
    QTest::newRow("axis 3 leaves the vector") << 3 << "1,2,3";
}

void TestGeometry::quarterTurn()
{
    QFETCH(int, nAxis);
    QFETCH(QString, sResult);
    QCOMPARE(RotateQuarterTurn(nAxis, DVector3D(1, 2, 3)).ToString(","), sResult);

    // Exact: zero only changes its sign.
    const DVector3D v = RotateQuarterTurn(2, DVector3D(1, 0, 0));
    QVERIFY(v == DVector3D(0, 1, 0));
    // The new x is -y, and negating 0.0 gives -0.0. That equals 0 in the comparison above, so only
    // signbit() can tell.
    QVERIFY(std::signbit(v.x));
}

// QOffscreenSurface needs a GUI application object, which this macro creates when the test is
// built with Qt GUI.
QTEST_MAIN(TestGeometry)
#include "tst_geometry.moc"
