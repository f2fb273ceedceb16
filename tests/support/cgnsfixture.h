#pragma once
// Writes small CGNS files through the CGNS library for tests, and checks them
// with the library's own checker (cgnscheck).
#include <QMap>
#include <QString>
#include <QVector>

namespace CgnsFixture {

struct SSection
{
    QString m_sName;
    int m_nType = 0;            // CGNS element type; MIXED entries carry their type
    QVector<qint64> m_qConnectivity;
    qint64 m_nStart = 1;
    qint64 m_nEnd = 0;
};

struct SBoco
{
    QString m_sName;
    qint64 m_nFirst = 0;
    qint64 m_nLast = 0;
};

struct SZone
{
    QString m_sName = "Zone";
    QVector<double> m_qX, m_qY, m_qZ; // no CoordinateZ when m_qZ is empty
    bool m_bSinglePrecision = false;
    qint64 m_nCellCount = 0;
    QVector<SSection> m_qSections;
    QVector<SBoco> m_qBocos;
    // Vertex fields of one flow solution (none when empty).
    QMap<QString, QVector<double>> m_qFields;
};

struct SBase
{
    QString m_sName = "Base";
    QVector<SZone> m_qZones;
};

// False with the library's error text in *pError when a call fails.
bool Write(const QString& sPath, const QVector<SBase>& qBases, QString* pError = nullptr);
// Replaces a node's integer data (e.g. "/Base/Zone/Hexa/ElementRange").
bool OverwriteIntegers(const QString& sPath, const QString& sNode, const QVector<int>& qValues);
// Makes a node's data declare nEntries values (e.g.
// "/Base/Zone/Hexa/ElementConnectivity"), of its own type, keeping the
// values it holds at the start: the rest are never written (HDF5 chunks left
// unallocated read as zeros), so the file stays about as small as before.
// False for a node that holds more than 4,194,304 values already.
bool DeclareDataSize(const QString& sPath, const QString& sNode, qint64 nEntries);
// Exit code of cgnscheck on the file; -1 when it cannot run.
int Check(const QString& sPath, QString* pOutput = nullptr);
bool CheckerAvailable();

// A block of (ni x nj x nk) vertices at integer positions (x fastest) shifted
// by dOffset in x, with its hexahedra in one section starting at element 1.
SZone HexBlock(int ni, int nj, int nk, double dOffset = 0.0);

} // namespace CgnsFixture
