/*
 * Does the vector and matrix arithmetic behind the geometry types, their streaming, and the
 * drawing origin kept per context. Matrix steps are multiplied on the left, so they take effect in
 * call order. STransform draws from derived copies, so a direct change to m_dMatrix has to be
 * followed by Refresh. Drawing origins live in one static list, with a flag that mirrors whether
 * it holds anything; the origin helpers form products in double and round to float last.
 */
#include "core/geometry.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QString>
#include <QOpenGLContext>
#include <QVector3D>
#include <QtGui/qopengl.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// Truncation toward zero that stays defined for NaN and out-of-range values.
qint64 TruncateToInt64(double d)
{
    if (std::isnan(d))
        return 0;
    // The literal rounds to 2^63, one past the largest qint64, so >= also stops that value, whose
    // cast would be undefined.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(d);
}

DMatrix4x4 Translation(const DVector3D& v)
{
    DMatrix4x4 t;
    t.m[0][3] = v.x;
    t.m[1][3] = v.y;
    t.m[2][3] = v.z;
    return t;
}

DMatrix4x4 Scaling(double a, double b, double c)
{
    DMatrix4x4 s;
    s.m[0][0] = a;
    s.m[1][1] = b;
    s.m[2][2] = c;
    return s;
}

void Cross(const double* a, const double* b, double* pOut)
{
    // pOut must not be a or b: its first components are written before the inputs are last read.
    pOut[0] = a[1] * b[2] - a[2] * b[1];
    pOut[1] = a[2] * b[0] - a[0] * b[2];
    pOut[2] = a[0] * b[1] - a[1] * b[0];
}

// Writes n to pOut, divided by its length when that is positive; returns the length.
double NormaliseInto(const double* n, double* pOut)
{
    // A zero vector is copied unscaled and 0 returned, by which a caller can tell a degenerate
    // face.
    const double dLength = VectorLength(n);
    for (int i = 0; i < 3; ++i)
        pOut[i] = dLength > 0.0 ? n[i] / dLength : n[i];
    return dLength;
}

} // namespace

// ---------------------------------------------------------------- IVector3D

IVector3D& IVector3D::operator=(const DVector3D& d)
{
    i = TruncateToInt64(d.x);
    j = TruncateToInt64(d.y);
    k = TruncateToInt64(d.z);
    return *this;
}

bool IVector3D::operator==(const DVector3D& d) const
{
    return double(i) == d.x && double(j) == d.y && double(k) == d.z;
}

// ---------------------------------------------------------------- DVector3D

DVector3D& DVector3D::operator=(const QVector3D& q)
{
    x = double(q.x());
    y = double(q.y());
    z = double(q.z());
    return *this;
}

double DVector3D::Length() const
{
    return std::pow(x * x + y * y + z * z, 0.5);
}

DVector3D DVector3D::Normalized() const
{
    const double dLength = Length();
    if (dLength == 0.0)
        return DVector3D();
    return DVector3D(x / dLength, y / dLength, z / dLength);
}

QString IVector3D::ToString() const
{
    return QStringLiteral("%1 %2 %3").arg(i).arg(j).arg(k);
}

QString DVector3D::ToString(const QString& sSeparator) const
{
    return QStringLiteral("%2%1%3%1%4")
        .arg(sSeparator, QString::number(x, 'g', 6), QString::number(y, 'g', 6), QString::number(z, 'g', 6));
}

// ---------------------------------------------------------------- DMatrix4x4

DMatrix4x4::DMatrix4x4()
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

DMatrix4x4& DMatrix4x4::operator=(const float* p)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = double(p[c * 4 + r]);
    return *this;
}

bool DMatrix4x4::operator==(const DMatrix4x4& o) const
{
    // An exact test: IsIdentity fails on the smallest rounding remainder, and a NaN makes a matrix
    // unequal even to itself.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(m[r][c] == o.m[r][c]))
                return false;
    return true;
}

bool DMatrix4x4::IsIdentity() const
{
    return *this == DMatrix4x4();
}

DMatrix4x4 DMatrix4x4::operator*(const DMatrix4x4& o) const
{
    // Built in a separate matrix, so either operand may be the one assigned to. The product
    // applies o first, then this matrix.
    DMatrix4x4 p;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double dSum = 0.0;
            for (int k = 0; k < 4; ++k)
                dSum += m[r][k] * o.m[k][c];
            p.m[r][c] = dSum;
        }
    return p;
}

// Multiplied from the left, so the shift follows what the matrix already does: after Scale(2),
// Translate by (1, 0, 0) sends (1, 0, 0) to (3, 0, 0); the other order gives (4, 0, 0).
void DMatrix4x4::Translate(const DVector3D& v)
{
    *this = Translation(v) * *this;
}

// Right-handed turn by dAngle radians about an axis through (0, 0, 0), by Rodrigues' formula. The
// axis may have any length but zero.
void DMatrix4x4::Rotate(const DVector3D& axis, double dAngle)
{
    const DVector3D a = axis.Normalized();
    const double s = std::sin(dAngle);
    const double c = std::cos(dAngle);
    const double t = 1.0 - c;
    DMatrix4x4 r;
    r.m[0][0] = a.x * a.x * t + c;
    r.m[0][1] = a.x * a.y * t - a.z * s;
    r.m[0][2] = a.x * a.z * t + a.y * s;
    r.m[1][0] = a.x * a.y * t + a.z * s;
    r.m[1][1] = a.y * a.y * t + c;
    r.m[1][2] = a.y * a.z * t - a.x * s;
    r.m[2][0] = a.x * a.z * t - a.y * s;
    r.m[2][1] = a.y * a.z * t + a.x * s;
    r.m[2][2] = a.z * a.z * t + c;
    *this = r * *this;
}

void DMatrix4x4::Scale(double d)
{
    *this = Scaling(d, d, d) * *this;
}

void DMatrix4x4::Scale(const DVector3D& v)
{
    *this = Scaling(v.x, v.y, v.z) * *this;
}

// The bottom row is ignored and nothing is divided by w, so this suits affine matrices only.
DVector3D DMatrix4x4::Map(const DVector3D& p) const
{
    return DVector3D(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                     m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                     m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
}

void DMatrix4x4::MapInPlace(DVector3D& p) const
{
    p = Map(p);
}

QString DMatrix4x4::ToString() const
{
    QString sText;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const QString sValue = QString::number(m[r][c], 'g', 10);
            sText = (r == 0 && c == 0) ? sValue : QStringLiteral("%1,%2").arg(sText, sValue);
        }
    return sText;
}

// ---------------------------------------------------------------- STransform

STransform::STransform()
{
    Refresh();
}

// Leaves m_bIdentity alone; after a change that may make or end the identity, Refresh is needed,
// since ApplyGL skips on that flag.
void STransform::UpdateDerived()
{
    float dRowMajor[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            m_dGL[c * 4 + r] = m_dMatrix.m[r][c];
            dRowMajor[r * 4 + c] = float(m_dMatrix.m[r][c]);
        }
    // This constructor takes row-major values and marks the matrix as general.
    m_qMatrixF = QMatrix4x4(dRowMajor);
}

void STransform::Refresh()
{
    UpdateDerived();
    m_bIdentity = m_dMatrix.IsIdentity();
}

void STransform::SetFromFloats(const QMatrix4x4& q)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m_dMatrix.m[r][c] = double(q(r, c));
    Refresh();
}

void STransform::Scale(const DVector3D& dCentre, double dFactor)
{
    // The negated test also turns away NaN, along with zero and negative factors. The per-axis
    // overload has no such check.
    if (dFactor == 1.0 || !(dFactor > 0.0))
        return;
    Scale(dCentre, DVector3D(dFactor, dFactor, dFactor));
}

void STransform::Scale(const DVector3D& dCentre, const DVector3D& dFactors)
{
    if (dCentre == DVector3D()) {
        m_dMatrix.Scale(dFactors);
        Refresh();
        return;
    }
    // Centre to zero, scale, and back, which keeps the centre fixed: with centre 1 and factor 2, x
    // = 3 goes to 2, 4 and then 5.
    m_dMatrix.Translate(-dCentre);
    Refresh();
    m_dMatrix.Scale(dFactors);
    Refresh();
    m_dMatrix.Translate(dCentre);
    Refresh();
}

void STransform::ApplyGL() const
{
    if (m_bIdentity)
        return;
    // Resolved through the current context, so this file needs no GL library
    // at link time.
    using MultMatrixd = void(QOPENGLF_APIENTRYP)(const GLdouble*);
    // Kept per thread and looked up anew when the current context changes, as function addresses
    // can differ between contexts. A failed lookup is kept too, and nothing is multiplied then.
    thread_local QOpenGLContext* pResolvedFor = nullptr;
    thread_local MultMatrixd pMultMatrixd = nullptr;
    QOpenGLContext* pContext = QOpenGLContext::currentContext();
    if (!pContext)
        return;
    if (pContext != pResolvedFor) {
        pMultMatrixd = reinterpret_cast<MultMatrixd>(pContext->getProcAddress("glMultMatrixd"));
        pResolvedFor = pContext;
    }
    if (pMultMatrixd)
        pMultMatrixd(m_dGL);
}

// A fingerprint, not a listing: each round appends one value to the previous hex digest and hashes
// that, so the result depends on all sixteen values and their order. At six digits, 1 and
// 1.0000001 give the same text.
QString STransform::ToString() const
{
    QString sText;
    for (double d : m_dGL) {
        sText += QString::number(d, 'g', 6);
        sText = QString::fromLatin1(
            QCryptographicHash::hash(sText.toUtf8(), QCryptographicHash::Md5).toHex());
    }
    return sText;
}

// ---------------------------------------------------------------- drawing origin

namespace {
struct SContextOrigin
{
    const void* m_pContext;
    DVector3D m_dOrigin;
};
// A few views at most: a list looked through.
std::vector<SContextOrigin>& ContextOrigins()
{
    static std::vector<SContextOrigin> s_qOrigins;
    return s_qOrigins;
}
} // namespace

bool g_bAnyDrawingOrigin = false;
const DVector3D g_dNoDrawingOrigin(0.0, 0.0, 0.0);

// The reference may point into the list, so it holds only until the next SetDrawingOrigin, which
// can move or erase entries.
const DVector3D& DrawingOriginOfCurrentContext()
{
    const std::vector<SContextOrigin>& q = ContextOrigins();
    if (q.empty())
        return g_dNoDrawingOrigin;
    const void* pContext = QOpenGLContext::currentContext();
    for (const SContextOrigin& s : q)
        if (s.m_pContext == pContext)
            return s.m_dOrigin;
    return g_dNoDrawingOrigin;
}

void SetDrawingOrigin(const void* pContext, const DVector3D& dOrigin)
{
    std::vector<SContextOrigin>& q = ContextOrigins();
    const bool bZero = dOrigin == DVector3D(0.0, 0.0, 0.0);
    bool bFound = false;
    for (size_t i = 0; i < q.size() && !bFound; ++i)
        if (q[i].m_pContext == pContext) {
            if (bZero)
                q.erase(q.begin() + qint64(i));
            else
                q[i].m_dOrigin = dOrigin;
            bFound = true;
        }
    if (!bFound && !bZero && pContext)
        q.push_back(SContextOrigin{pContext, dOrigin});
    g_bAnyDrawingOrigin = !q.empty();
}

QMatrix4x4 TranslatedInDouble(const DVector3D& dBefore, const DMatrix4x4& m, const DVector3D& dAfter)
{
    // Large parts cancel before rounding: a shift of 10000000.25 with a dBefore of -10000000
    // leaves 0.25, which a float of that size, with steps of 1, could not hold.
    const DMatrix4x4 p = Translation(dBefore) * m * Translation(dAfter);
    float f[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            f[r * 4 + c] = float(p.m[r][c]);
    // (Row-major values.)
    return QMatrix4x4(f);
}

DMatrix4x4 InDouble(const QMatrix4x4& q)
{
    DMatrix4x4 d;
    d = q.constData();
    return d;
}

// Scaling by 2 with o = (100, 0, 0) gets the shift 2 * 100 - 100 = 100: relative x = 1 goes to
// 102, which is 202 in the scene, twice 101.
QMatrix4x4 ModelMatrixFromOrigin(const QMatrix4x4& q, const DVector3D& o)
{
    if (o == DVector3D(0.0, 0.0, 0.0) || q.isIdentity())
        return q;
    // The linear part as it is, the translation q o + t - o formed in double.
    return TranslatedInDouble(-o, InDouble(q), o);
}

// ---------------------------------------------------------------- streams

QDataStream& operator<<(QDataStream& s, const IVector3D& v)
{
    return s << v.i << v.j << v.k;
}

QDataStream& operator>>(QDataStream& s, IVector3D& v)
{
    return s >> v.i >> v.j >> v.k;
}

QDataStream& operator<<(QDataStream& s, const DVector3D& v)
{
    return s << v.x << v.y << v.z;
}

QDataStream& operator>>(QDataStream& s, DVector3D& v)
{
    return s >> v.x >> v.y >> v.z;
}

QDataStream& operator<<(QDataStream& s, const DMatrix4x4& m)
{
    // Row by row, the order the reader below repeats; changing only one of them scrambles what is
    // read.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s << m.m[r][c];
    return s;
}

QDataStream& operator>>(QDataStream& s, DMatrix4x4& m)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s >> m.m[r][c];
    return s;
}

// ---------------------------------------------------------------- free functions

double VectorLength(const double* p)
{
    return std::pow(p[0] * p[0] + p[1] * p[1] + p[2] * p[2], 0.5);
}

// Points by the right-hand rule for p0, p1, p2 and returns twice the triangle's area: (0, 0, 0),
// (1, 0, 0), (0, 1, 0) give (0, 0, 1) and 1.
double TriangleNormal(const double* p0, const double* p1, const double* p2, double* pOut)
{
    const double a[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    const double b[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    double n[3];
    Cross(a, b, n);
    return NormaliseInto(n, pOut);
}

// Crosses the two diagonals, so all four corners count even when they are not in one plane. The
// direction matches TriangleNormal for the same winding; a unit square returns 2.
double QuadNormal(const double* c0, const double* c1, const double* c2, const double* c3, double* pOut)
{
    const double a[3] = {c1[0] - c3[0], c1[1] - c3[1], c1[2] - c3[2]};
    const double b[3] = {c2[0] - c0[0], c2[1] - c0[1], c2[2] - c0[2]};
    double n[3];
    Cross(a, b, n);
    return NormaliseInto(n, pOut);
}

double TriangleArea(const double* a, const double* b, const double* c)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3];
    Cross(u, v, n);
    return 0.5 * VectorLength(n);
}

double QuadArea(const double* a, const double* b, const double* c, const double* d)
{
    // The corners go round the quad. It is split along a-c, so for a warped one the choice of
    // first corner affects the area.
    return TriangleArea(a, b, c) + TriangleArea(a, c, d);
}

double SignedPlaneDistance(const double* p, const double* q, const double* n)
{
    // Positive on the side n points to, with q on the plane. n must have length 1, or the result
    // is scaled by its length.
    return (p[0] - q[0]) * n[0] + (p[1] - q[1]) * n[1] + (p[2] - q[2]) * n[2];
}

DVector3D RotatePointAboutAxis(int nAxis, const DVector3D& p, double dAngle)
{
    if (nAxis < 0 || nAxis > 2)
        return p;
    STransform t;
    double dAxis[3] = {0.0, 0.0, 0.0};
    dAxis[nAxis] = 1.0;
    t.m_dMatrix.Rotate(DVector3D(dAxis[0], dAxis[1], dAxis[2]), dAngle);
    return t.m_dMatrix.Map(p);
}

// A turn by +90 degrees made of a swap and one sign change, so it is exact where the cosine of a
// rounded angle leaves a remainder: about axis 2, (1, 0, 0) becomes (0, 1, 0). Other axis numbers
// return v.
DVector3D RotateQuarterTurn(int nAxis, const DVector3D& v)
{
    DVector3D r = v;
    switch (nAxis) {
    case 0: r = DVector3D(v.x, -v.z, v.y); break;
    case 1: r = DVector3D(v.z, v.y, -v.x); break;
    case 2: r = DVector3D(-v.y, v.x, v.z); break;
    default: break;
    }
    return r;
}
