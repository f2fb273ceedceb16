/*
 * Generates, for each of the 256 inside/outside patterns of a cell's corners, the triangles that
 * separate the two sets. Build reduces a case to a corner mask, tries the cube's symmetries until
 * that mask matches a base configuration, and carries its triangles back to the case's own corner
 * numbers. The static helpers each do one step and keep no state.
 */
#include "docks/cornercasetable.h"

namespace {

// One base configuration: its inside corners and its triangles, each as
// three edges of two corners.
struct SCornerBaseClass
{
    QVector<qint64> m_qCorners;
    QVector<qint64> m_qTriangles;
};

const QVector<SCornerBaseClass>& CornerBaseClasses()
{
    // Each edge joins an inside corner to an outside one, and its two numbers differ in one bit;
    // an edited row has to keep both. In the second row corner 0 alone is inside, and its one
    // triangle cuts edges 0-1, 0-4 and 0-2.
    static const QVector<SCornerBaseClass> s_q{
        {{}, {}},
        {{0}, {0, 1, 0, 4, 0, 2}},
        {{0, 1}, {0, 4, 1, 5, 0, 2, 0, 2, 1, 5, 1, 3}},
        {{0, 3}, {0, 1, 0, 4, 0, 2, 2, 3, 3, 7, 1, 3}},
        {{0, 7}, {0, 1, 0, 4, 0, 2, 3, 7, 6, 7, 5, 7}},
        {{1, 4, 5}, {0, 1, 0, 4, 1, 3, 0, 4, 4, 6, 1, 3, 1, 3, 5, 7, 4, 6}},
        {{0, 1, 7}, {0, 4, 1, 5, 0, 2, 0, 2, 1, 5, 1, 3, 3, 7, 6, 7, 5, 7}},
        {{1, 2, 7}, {2, 3, 2, 6, 2, 0, 0, 1, 3, 1, 5, 1, 3, 7, 6, 7, 5, 7}},
        {{0, 1, 4, 5}, {0, 2, 1, 3, 5, 7, 0, 2, 4, 6, 5, 7}},
        {{0, 4, 5, 6}, {0, 1, 0, 2, 1, 5, 0, 2, 1, 5, 2, 6, 2, 6, 1, 5, 5, 7, 2, 6, 5, 7, 6, 7}},
        {{0, 2, 5, 7}, {0, 4, 0, 1, 2, 3, 0, 4, 2, 6, 2, 3, 1, 5, 4, 5, 3, 7, 6, 7, 4, 5, 3, 7}},
        {{0, 4, 5, 7}, {0, 1, 0, 2, 4, 6, 0, 1, 4, 6, 3, 7, 4, 6, 3, 7, 6, 7, 0, 1, 1, 5, 3, 7}},
        {{1, 2, 4, 5}, {2, 0, 2, 3, 2, 6, 0, 1, 0, 4, 4, 6, 0, 1, 4, 6, 1, 3, 1, 3, 4, 6, 5, 7}},
        {{0, 3, 5, 6}, {0, 1, 0, 4, 0, 2, 5, 1, 5, 4, 5, 7, 3, 1, 3, 2, 3, 7, 6, 2, 6, 4, 6, 7}},
        {{1, 4, 5, 6}, {0, 1, 0, 4, 2, 6, 0, 1, 2, 6, 5, 7, 2, 6, 5, 7, 6, 7, 0, 1, 1, 3, 5, 7}},
    };
    return s_q;
}

// Built during static initialisation, before main; destroyed at exit.
const CCornerCaseTable g_qCornerCaseTable;

} // namespace

CCornerCaseTable::CCornerCaseTable()
{
    Build();
}

CCornerCaseTable::~CCornerCaseTable() = default;

const CCornerCaseTable* CCornerCaseTable::Instance()
{
    return &g_qCornerCaseTable;
}

qint64 CCornerCaseTable::GetCornerMask(const QVector<qint64>& qCorners)
{
    qint64 nMask = 0;
    for (qint64 c = 0; c < 8; ++c)
        if (qCorners.contains(c))
            nMask += qint64(1) << c;
    return nMask;
}

QVector<qint64> CCornerCaseTable::GetCaseCorners(int nCase)
{
    QVector<qint64> q;
    for (qint64 c = 0; c < 8; ++c)
        if (nCase & (1 << c))
            q.append(c);
    return q;
}

QVector<qint64> CCornerCaseTable::GetComplementCorners(const QVector<qint64>& qCorners)
{
    QVector<qint64> q;
    for (qint64 c = 0; c < 8; ++c)
        if (!qCorners.contains(c))
            q.append(c);
    return q;
}

QVector<qint64> CCornerCaseTable::GetTransformCorners(const int nAxes[3], int nFlips)
{
    // Bit 2 of nFlips belongs to n = 0 and bit 0 to n = 2. With axes (0, 1, 2) and nFlips = 1 only
    // the third offset flips, so q[0] = 4 and q[4] = 0.
    const int f[3] = {(nFlips >> 2) & 1, (nFlips >> 1) & 1, nFlips & 1};
    QVector<qint64> q(8);
    for (int k = 0; k < 8; ++k) {
        const int i[3] = {k & 1, (k >> 1) & 1, (k >> 2) & 1};
        int nOffset[3] = {0, 0, 0};
        for (int n = 0; n < 3; ++n)
            nOffset[nAxes[n]] = f[n] ^ i[n];
        q[k] = nOffset[0] + 2 * nOffset[1] + 4 * nOffset[2];
    }
    return q;
}

// Reads the mapping backwards: the bit set is the position k whose entry is case corner c.
// MapCornerList reads the same mapping forwards.
qint64 CCornerCaseTable::GetMappedCornerMask(const QVector<qint64>& qCorners, const QVector<qint64>& qMapping)
{
    qint64 nMask = 0;
    for (qint64 c : qCorners) {
        const int k = qMapping.indexOf(c);
        if (k >= 0)
            nMask += qint64(1) << k;
    }
    return nMask;
}

QVector<qint64> CCornerCaseTable::MapCornerList(const QVector<qint64>& qList, const QVector<qint64>& qMapping)
{
    QVector<qint64> q(qList.size());
    for (int n = 0; n < qList.size(); ++n)
        q[n] = qMapping.value(int(qList[n]), qList[n]);
    return q;
}

void CCornerCaseTable::Build()
{
    const QVector<SCornerBaseClass>& qClasses = CornerBaseClasses();
    QVector<qint64> qMasks;
    for (const SCornerBaseClass& s : qClasses)
        qMasks.append(GetCornerMask(s.m_qCorners));

    // The 48 transforms in their fixed order: six axis permutations, each
    // with the eight flip combinations (the flip of the last permuted axis
    // innermost).
    QVector<QVector<qint64>> qMappings;
    for (int p0 = 0; p0 < 3; ++p0)
        for (int nStep = 1; nStep <= 2; ++nStep) {
            const int p1 = (p0 + nStep) % 3;
            const int nAxes[3] = {p0, p1, 3 - p0 - p1};
            for (int nFlips = 0; nFlips < 8; ++nFlips)
                qMappings.append(GetTransformCorners(nAxes, nFlips));
        }

    m_qCaseEdgeLists.clear();
    for (int m = 0; m < 256; ++m) {
        QVector<qint64> qCorners = GetCaseCorners(m);
        // Swapping inside and outside cuts the same edges, so case 254 (corners 1 to 7) gets the
        // list of case 1, and case 255, like case 0, gets no triangles.
        if (qCorners.size() > 4)
            qCorners = GetComplementCorners(qCorners);
        QVector<qint64> qList;
        bool bFound = false;
        for (const QVector<qint64>& qMapping : qMappings) {
            // The first transform that fits decides, so the loop order fixes the list. Case 2
            // (corner 1) fits at axes (0, 1, 2) with nFlips = 4: the mask becomes 1, and edges
            // 0-1, 0-4, 0-2 turn into 1-0, 1-5, 1-3.
            const int nClass = qMasks.indexOf(GetMappedCornerMask(qCorners, qMapping));
            if (nClass >= 0) {
                qList = MapCornerList(qClasses[nClass].m_qTriangles, qMapping);
                bFound = true;
                break;
            }
        }
        Q_ASSERT(bFound);
        Q_UNUSED(bFound);
        m_qCaseEdgeLists.append(qList);
    }

    m_qCaseEdgeData.clear();
    m_qCaseEdgeCounts.clear();
    // The pointers own nothing: each stays valid only while its list in m_qCaseEdgeLists is
    // neither changed nor destroyed.
    for (const QVector<qint64>& q : m_qCaseEdgeLists) {
        m_qCaseEdgeData.append(q.constData());
        m_qCaseEdgeCounts.append(q.size());
    }
}
