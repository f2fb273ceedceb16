#pragma once
// The cell-corner case table with which an iso-surface cuts one hexahedral
// grid cell into triangles. Corner c of a cell is di + 2 dj + 4 dk for its
// offsets (0 or 1) along the three index directions; the case index of a
// cell is the set of its corners whose value lies below the iso value (bit c
// set for corner c). For each of the 256 cases the table lists the
// triangles of the surface inside the cell, each as three cell edges, each
// edge as two corner numbers (a, b): six integers per triangle.
//
// The table is generated, not stored: 15 base configurations are mapped onto
// every case through the 48 symmetries of the cube and, for cases with more
// than four inside corners, through the complement of the inside set. One
// process-wide instance is built before main and never changes afterwards,
// so readers need no lock.

#include <QVector>

class CCornerCaseTable
{
public:
    CCornerCaseTable();
    ~CCornerCaseTable();
    CCornerCaseTable(const CCornerCaseTable&) = delete;
    CCornerCaseTable& operator=(const CCornerCaseTable&) = delete;

    // The process-wide table; never null.
    static const CCornerCaseTable* Instance();

    // The edge list of a case (0 to 255) and its length (0, 6, 12, 18 or 24);
    // null with length 0 for a case outside that range.
    const qint64* GetCaseTriangles(int nCase, qint64& nCount) const
    {
        if (nCase < 0 || nCase > 255) {
            nCount = 0;
            return nullptr;
        }
        nCount = m_qCaseEdgeCounts[nCase];
        return m_qCaseEdgeData[nCase];
    }

    // Fills the three fields from the base classes; starts from empty fields,
    // so building again gives the same table.
    void Build();

    // The case lists, one per case index.
    QVector<QVector<qint64>> m_qCaseEdgeLists;
    // Entry m points to the first integer of case list m.
    QVector<const qint64*> m_qCaseEdgeData;
    // Entry m is the length of case list m.
    QVector<qint64> m_qCaseEdgeCounts;

private:
    static qint64 GetCornerMask(const QVector<qint64>& qCorners);
    static QVector<qint64> GetCaseCorners(int nCase);
    static QVector<qint64> GetComplementCorners(const QVector<qint64>& qCorners);
    // The eight-entry corner mapping of the transform that permutes the axes
    // as (p0, p1, p2) and flips permuted axis n when bit n of nFlips is set.
    static QVector<qint64> GetTransformCorners(const int nAxes[3], int nFlips);
    static qint64 GetMappedCornerMask(const QVector<qint64>& qCorners, const QVector<qint64>& qMapping);
    static QVector<qint64> MapCornerList(const QVector<qint64>& qList, const QVector<qint64>& qMapping);
};
