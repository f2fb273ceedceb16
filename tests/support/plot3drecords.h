#pragma once
// PLOT3D files that gfortran wrote (sequential unformatted, 4-byte record
// markers, native order), read here independently of the program's reader,
// and the flow quantities of an ideal gas (air) that the tests expect from
// them.
#include "core/geometry.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

namespace Plot3DRecords {

// The Fortran program whose body is given (a program with integer
// parameters ni, nj and nk that calls writeq(file name, q)), completed by
// the subroutine writeq that writes the one-block, double-precision Q file
// of q(ni, nj, nk, 5) with the conditions Mach 0.5, angle of attack 2,
// Reynolds number 10^6 and time 0, and by writexyz(file name, x, y, z),
// which writes the one-block, double-precision grid file of the arrays
// x, y and z(ni, nj, nk).
QByteArray WithQWriter(const char* szProgramBody);

// The records of the file, in order; empty when it cannot be read. Reading
// stops at a marker that does not fit.
QVector<QByteArray> Read(const QString& sPath);

// The nNodes grid nodes of the one block of a grid file, I fastest: the
// first coordinate record of double (or single) precision, blanking values
// after it or not; empty without one.
QVector<DVector3D> ReadGridNodes(const QString& sPath, int nNodes);

// The one block of a double-precision Q file: its node counts and the five
// conservative values at every node, I fastest (q[v][node]); empty when the
// file is not of that form.
struct SQBlock
{
    int ni = 0, nj = 0, nk = 0;
    QVector<QVector<double>> q;
    int Count() const { return ni * nj * nk; }
    int Node(int i, int j, int k) const { return (i - 1) + ni * ((j - 1) + nj * (k - 1)); }
};
SQBlock ReadQ(const QString& sPath);

// U, V, W, Vmag, P[Q], T[Q], C[Q] and M[Q] from density, momentum and total
// energy (gamma 1.4, gas constant 287.22).
QMap<QString, double> FlowQuantities(double r, double ru, double rv, double rw, double re);

// The quantities of the block's node (R, RU, RV, RW, RE among them).
QMap<QString, double> FlowAt(const SQBlock& sBlock, int nNode);

} // namespace Plot3DRecords
