#pragma once
// The seed layouts and texts of the streamline dock, free of widgets: the
// point-text parser shared by the entries, the table cells and paste, the
// clipboard lines, the seed-count limits, and the point sets of the seeding
// pages (segment, tube, rectangle, grid-plane lattice, coordinate plane).
// Every layout is made only after its count has been judged, so no count
// typed by the user sizes an allocation unchecked.

#include "core/geometry.h"

#include <QString>
#include <QVector>

namespace StreamlineSeeding {

// Seeds per seeding operation: refused above, asked above.
constexpr qint64 RefuseSeedsAbove = 250000;
constexpr qint64 AskSeedsAbove = 62500;
// Streamlines per integration asked above.
constexpr qint64 AskStreamlinesAbove = 1000;

enum SeedCount_e { SeedCountPass = 0, SeedCountAsk = 1, SeedCountRefuse = 2 };
SeedCount_e JudgeSeedCount(qint64 nCount);

// a * b, held at the largest qint64 instead of overflowing; negative
// factors give 0.
qint64 SaturatedProduct(qint64 a, qint64 b);

// One to three numbers split at the separator (empty parts count); missing
// components are 0. Fails on an empty text, more than three parts or a part
// that is no number.
DVector3D ParseTriple(const QString& sText, const QString& sSeparator, bool* pOk);
// The blank first, then the comma (bCommaFirst the other way round).
bool ParsePoint(const QString& sText, bool bCommaFirst, DVector3D& dPoint);

// The points of pasted text: per line the first three numbers (brackets
// dropped, commas and tabs as blanks, parts that are no numbers skipped);
// lines with fewer are skipped. Collecting stops after nLimit points, so
// that *pMore tells that more followed.
QVector<DVector3D> ParsePastedPoints(const QString& sText, qint64 nLimit, bool* pMore);

// "%1 %2 %3" with 17 significant digits, then a tab and the cell when it has one.
QString SeedClipboardLine(const DVector3D& dPoint, const IVector3D& nCell);
// "(%1, %2, %3)", 'g' with 6 significant digits.
QString PointText(const DVector3D& dPoint);
// A count read from an edit: base-10 integer, 0 when it does not read.
qint64 ReadCount(const QString& sText);
// The segment's count: a number truncated toward zero, 0 when it does not
// read, held within the qint64 range.
qint64 ReadSegmentCount(const QString& sText);
// A number read from an edit, 0 when it does not read or is not finite.
double ReadNumber(const QString& sText);

// Start and end always, with evenly spaced points between for n > 2.
QVector<DVector3D> SegmentSeeds(const DVector3D& dStart, const DVector3D& dEnd, qint64 nCount);

// The in-plane axes of a tube's unit normal; false for a zero normal.
bool TubeBasis(const DVector3D& dUnitNormal, DVector3D& dA, DVector3D& dB);
// The point at radius and angle in the plane of the axes.
DVector3D TubePoint(const DVector3D& dCentre, const DVector3D& dA, const DVector3D& dB, double dRadius,
                    double dAngle);
// The outer ring as the preview draws it: 360 points.
QVector<DVector3D> TubeOutline(const DVector3D& dCentre, const DVector3D& dNormal, double dRadius);
// The centre, then nRings rings inner to outer of nPerRing points each.
QVector<DVector3D> TubeSeeds(const DVector3D& dCentre, const DVector3D& dNormal, double dRadius, qint64 nRings,
                             qint64 nPerRing);
qint64 TubeSeedCount(qint64 nRings, qint64 nPerRing);

// The world point of (m, n) at the constant c on plane 0 XY, 1 XZ, 2 YZ.
DVector3D RectanglePoint(int nPlane, double m, double n, double c);
// The corners of the rectangle preview.
QVector<DVector3D> RectangleOutline(int nPlane, double dMLow, double dMHigh, double dNLow, double dNHigh,
                                    double dConstant);
// rows x cols from the start corner, stepping by extent / count: the far
// edges carry no seeds.
QVector<DVector3D> RectangleSeeds(int nPlane, double dMStart, double dMEnd, double dNStart, double dNEnd,
                                  double dConstant, qint64 nRows, qint64 nCols);

// The indices of one direction of a grid-plane lattice: lower + step * t for
// t = 0 ... count / step, a step past the upper index held at it and the
// upper index listed once. A step of 0 or less gives the lower index alone.
QVector<qint64> LatticeIndices(qint64 nLower, qint64 nUpper, qint64 nStep);

// rows x cols on the plane of the normal axis (0 X, 1 Y, 2 Z) at w, spanning
// the bounds in the two other axes, edges included.
QVector<DVector3D> CoordinatePlaneSeeds(int nAxis, double w, const DVector3D& dMin, const DVector3D& dMax,
                                        qint64 nRows, qint64 nCols);

} // namespace StreamlineSeeding
