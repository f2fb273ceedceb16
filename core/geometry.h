#pragma once
// Small geometry value types passed around the whole program: index triples,
// points, 4 x 4 matrices and the item transform with its drawing copies.

#include <QtGlobal>
#include <QMatrix4x4>

class QDataStream;
class QString;
class QVector3D;
struct DVector3D;

struct IVector3D
{
    qint64 i = 0;
    qint64 j = 0;
    qint64 k = 0;

    IVector3D() = default;
    IVector3D(qint64 nI, qint64 nJ, qint64 nK) : i(nI), j(nJ), k(nK) {}
    IVector3D(const IVector3D&) = default;
    IVector3D& operator=(const IVector3D&) = default;
    IVector3D& Set(const IVector3D& o) { return *this = o; }
    IVector3D& operator=(const DVector3D& d);
    IVector3D& Set(const DVector3D& d) { return *this = d; }
    bool operator==(const IVector3D& o) const { return i == o.i && j == o.j && k == o.k; }
    bool operator!=(const IVector3D& o) const { return !(*this == o); }
    bool operator==(const DVector3D& d) const;
    IVector3D operator+(const IVector3D& o) const { return IVector3D(i + o.i, j + o.j, k + o.k); }
    IVector3D operator-(const IVector3D& o) const { return IVector3D(i - o.i, j - o.j, k - o.k); }
    // Component by axis: 0 is i, 1 is j, anything else k.
    qint64& operator[](int nAxis) { return nAxis == 0 ? i : (nAxis == 1 ? j : k); }
    qint64 operator[](int nAxis) const { return nAxis == 0 ? i : (nAxis == 1 ? j : k); }
    // "I J K" in decimal, single blanks between.
    QString ToString() const;
};

struct IVector4D
{
    qint64 v[4] = {0, 0, 0, 0};
    IVector4D() = default;
    IVector4D(qint64 a, qint64 b, qint64 c, qint64 d) : v{a, b, c, d} {}
};

struct DVector3D
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    DVector3D() = default;
    DVector3D(double dX, double dY, double dZ) : x(dX), y(dY), z(dZ) {}
    DVector3D(const DVector3D&) = default;
    DVector3D& operator=(const DVector3D&) = default;
    DVector3D& operator=(const QVector3D& q);
    DVector3D& Set(const QVector3D& q) { return *this = q; }
    DVector3D& operator=(const double* p) { x = p[0]; y = p[1]; z = p[2]; return *this; }
    DVector3D& Set(const double* p) { return *this = p; }
    DVector3D operator+(const DVector3D& o) const { return DVector3D(x + o.x, y + o.y, z + o.z); }
    DVector3D operator-(const DVector3D& o) const { return DVector3D(x - o.x, y - o.y, z - o.z); }
    DVector3D operator-() const { return DVector3D(-x, -y, -z); }
    DVector3D operator*(double d) const { return DVector3D(x * d, y * d, z * d); }
    DVector3D operator/(qint64 n) const
    {
        const double d = double(n);
        return DVector3D(x / d, y / d, z / d);
    }
    DVector3D& operator+=(const DVector3D& o) { x += o.x; y += o.y; z += o.z; return *this; }
    bool operator==(const DVector3D& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const DVector3D& o) const { return !(*this == o); }
    // Coordinate by axis: 0 is x, 1 is y, anything else z.
    double& operator[](int nAxis) { return nAxis == 0 ? x : (nAxis == 1 ? y : z); }
    double operator[](int nAxis) const { return nAxis == 0 ? x : (nAxis == 1 ? y : z); }
    double Dot(const DVector3D& o) const { return x * o.x + y * o.y + z * o.z; }
    DVector3D Cross(const DVector3D& o) const
    {
        return DVector3D(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    double Length() const;
    DVector3D Normalized() const;
    QString ToString(const QString& sSeparator) const;
};

struct DVector4D
{
    double v[4] = {0, 0, 0, 0};
    DVector4D() = default;
    DVector4D(double a, double b, double c, double d) : v{a, b, c, d} {}
    DVector4D& Set(const DVector4D& o) { return *this = o; }
};

// Row-major 4 x 4 matrix of doubles; points are column vectors (p' = M p).
struct DMatrix4x4
{
    double m[4][4];

    DMatrix4x4();
    DMatrix4x4(const DMatrix4x4&) = default;
    DMatrix4x4& operator=(const DMatrix4x4&) = default;
    DMatrix4x4& Set(const DMatrix4x4& o) { return *this = o; }
    // Sixteen floats in column-major (OpenGL) order.
    DMatrix4x4& operator=(const float* p);
    DMatrix4x4& Set(const float* p) { return *this = p; }
    bool operator==(const DMatrix4x4& o) const;
    bool operator!=(const DMatrix4x4& o) const { return !(*this == o); }
    bool IsIdentity() const;
    DMatrix4x4 operator*(const DMatrix4x4& o) const;
    void Translate(const DVector3D& v);
    void Rotate(const DVector3D& axis, double dAngle);
    void Scale(double d);
    void Scale(const DVector3D& v);
    DVector3D Map(const DVector3D& p) const;
    void MapInPlace(DVector3D& p) const;
    QString ToString() const;
};

// Item transform: a matrix with its single-precision and column-major copies.
struct STransform
{
    bool m_bIdentity = true;
    DMatrix4x4 m_dMatrix;
    QMatrix4x4 m_qMatrixF;
    double m_dGL[16];

    STransform();
    void UpdateDerived();
    // Refreshes both copies and the identity flag from the matrix.
    void Refresh();
    void SetFromFloats(const QMatrix4x4& q);
    void Scale(const DVector3D& dCentre, double dFactor);
    void Scale(const DVector3D& dCentre, const DVector3D& dFactors);
    void ApplyGL() const;
    QString ToString() const;
};

// The point of the scene a view draws relative to: while a view's context is
// current, every vertex goes to the driver as float(p - origin), and the view
// forms its matrices in double with the origin added back, so that small
// cells far from (0, 0, 0) keep their size. Zero (the origin itself) while the
// view's scene lies near (0, 0, 0), which leaves every float as it was. Kept
// per context; a context with none set answers zero.
inline const DVector3D& DrawingOrigin();
// Whether any context has an origin other than zero (set by
// SetDrawingOrigin; while none has, DrawingOrigin asks no context: it is
// asked at every upload and model matrix).
extern bool g_bAnyDrawingOrigin;
inline bool AnyDrawingOrigin()
{
    return g_bAnyDrawingOrigin;
}
extern const DVector3D g_dNoDrawingOrigin;
const DVector3D& DrawingOriginOfCurrentContext();
inline const DVector3D& DrawingOrigin()
{
    return g_bAnyDrawingOrigin ? DrawingOriginOfCurrentContext() : g_dNoDrawingOrigin;
}
// Sets (zero: forgets) the origin of what is drawn with the context.
void SetDrawingOrigin(const void* pContext, const DVector3D& dOrigin);
// The matrix T(dBefore) * m * T(dAfter), formed in double and only then
// rounded to floats.
QMatrix4x4 TranslatedInDouble(const DVector3D& dBefore, const DMatrix4x4& m, const DVector3D& dAfter);
// The float matrix's values in double.
DMatrix4x4 InDouble(const QMatrix4x4& q);
// The matrix T(-origin) * q * T(origin): a model matrix for positions sent
// relative to the origin (q itself while the origin is zero or q the identity).
QMatrix4x4 ModelMatrixFromOrigin(const QMatrix4x4& q, const DVector3D& dOrigin);

QDataStream& operator<<(QDataStream& s, const IVector3D& v);
QDataStream& operator>>(QDataStream& s, IVector3D& v);
QDataStream& operator<<(QDataStream& s, const DVector3D& v);
QDataStream& operator>>(QDataStream& s, DVector3D& v);
QDataStream& operator<<(QDataStream& s, const DMatrix4x4& m);
QDataStream& operator>>(QDataStream& s, DMatrix4x4& m);

double VectorLength(const double* p);
double TriangleNormal(const double* p0, const double* p1, const double* p2, double* pOut);
double QuadNormal(const double* c0, const double* c1, const double* c2, const double* c3, double* pOut);
double TriangleArea(const double* a, const double* b, const double* c);
double QuadArea(const double* a, const double* b, const double* c, const double* d);
double SignedPlaneDistance(const double* p, const double* q, const double* n);
DVector3D RotatePointAboutAxis(int nAxis, const DVector3D& p, double dAngle);
DVector3D RotateQuarterTurn(int nAxis, const DVector3D& v);

Q_DECLARE_TYPEINFO(IVector3D, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(DVector3D, Q_PRIMITIVE_TYPE);
// Movable, not primitive: a default-constructed matrix is the identity, not zeros.
Q_DECLARE_TYPEINFO(DMatrix4x4, Q_MOVABLE_TYPE);
