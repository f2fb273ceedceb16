// Shared name tables: the codes other code stores, and the element topology
// checked against its own invariants.
#include "core/nametables.h"

#include <QIcon>
#include <QSet>
#include <QtTest>

// The names are looked up by position, so the tests fix list lengths and single entries by index,
// and for codes outside a table the neutral answer. The element tables are not compared with a
// second copy of their numbers: they are checked against one another, first face by face, then for
// the solids as closed surfaces.
class TestNameTables : public QObject
{
    Q_OBJECT
private slots:
    void listEntries_data()
    {
        // Each row fixes the length of a list and one entry. An entry inserted or dropped ahead of
        // that index shifts the later codes and shows up in one or the other.
        QTest::addColumn<QStringList>("qList");
        QTest::addColumn<int>("nSize");
        QTest::addColumn<int>("nIndex");
        QTest::addColumn<QString>("sEntry");
        QTest::newRow("colormaps") << GetColormapNames() << 18 << 17 << "RGB LINEAR";
        QTest::newRow("default colormap") << GetColormapNames() << 18 << 3 << "JET";
        QTest::newRow("faces") << GetCoordinateRangeNames() << 6 << 3 << "Jmax";
        QTest::newRow("phantom shapes") << GetPhantomShapeNames() << 5 << 4 << "Fan";
        QTest::newRow("style sheets") << GetStyleSheetPaths() << 4 << 0 << "";
        QTest::newRow("style sheet 2") << GetStyleSheetPaths() << 4 << 2 << ":/qss/combinear.qss";
        QTest::newRow("navigation") << GetNavigationActionNames() << 30 << 29 << "Focus Rotation";
        QTest::newRow("navigation 16") << GetNavigationActionNames() << 30 << 16 << "Rotate Around Screen";
        QTest::newRow("data filters") << GetDataFilterTypeNames() << 9 << 7 << "";
        QTest::newRow("data filter 8") << GetDataFilterTypeNames() << 9 << 8 << "Time History";
        QTest::newRow("chart kinds") << GetChartTypeNames() << 3 << 2 << "";
        // Codes 3 and 5 carry the same name, so a name alone cannot be turned back into its code.
        QTest::newRow("analysis items 3") << GetAnalyzeItemTypeNames() << 8 << 3 << "Force / Moment Distribution";
        QTest::newRow("analysis items 5") << GetAnalyzeItemTypeNames() << 8 << 5 << "Force / Moment Distribution";
        QTest::newRow("chart themes") << GetChartThemeNames() << 8 << 4 << "Natural color";
        QTest::newRow("grusk bc") << GetGruskBCTypeNames() << 5 << 3 << "2D";
        QTest::newRow("grusk thermal") << GetGruskThermalBCNames() << 6 << 5 << "Radiation";
    }
    void listEntries()
    {
        QFETCH(QStringList, qList);
        QFETCH(int, nSize);
        QFETCH(int, nIndex);
        QFETCH(QString, sEntry);
        // The length comes first because a failed QCOMPARE leaves the function, which keeps the
        // index below from running past a short list.
        QCOMPARE(qList.size(), nSize);
        QCOMPARE(qList[nIndex], sEntry);
    }

    void copiesAreCopies()
    {
        QStringList qNames = GetDataFilterTypeNames();
        // Writing to the returned list detaches it from the shared one, so the next caller still
        // gets the original name.
        qNames[0] = "changed";
        QCOMPARE(GetDataFilterTypeNames()[0], QString("Computational Line"));
        QCOMPARE(GetTimeHistoryChartThemes(), (QVector<int>{0, 2, 2, 0}));
    }

    void analysisLookUps()
    {
        // Position is the code: 0 to 3 and 7 belong to category 0, and 4 to 6 to category 1. Any
        // code outside the table, negative ones included, answers 2, which no valid code does.
        const QVector<qint64> qCategories{0, 0, 0, 0, 1, 1, 1, 0};
        for (qint64 n = 0; n < 8; ++n)
            QCOMPARE(GetAnalyzeItemTypeCategory(n), qCategories[int(n)]);
        for (qint64 n : {8, -1, 1000})
            QCOMPARE(GetAnalyzeItemTypeCategory(n), qint64(2));
        for (qint64 n : {2, 3, 5})
            QCOMPARE(GetAnalyzeItemTypeIconPath(n), QString(":/Icons/integral.png"));
        QCOMPARE(GetAnalyzeItemTypeIconPath(7), QString(":/Icons/worktable.png"));
        // The icons themselves are asked for only where a null one is expected. Loading a real
        // image needs a GUI application, which this program does not have, so valid codes are
        // checked by their path.
        QVERIFY(GetAnalyzeItemTypeIcon(8).isNull());
        QVERIFY(GetAnalyzeItemTypeIcon(-1).isNull());
        QCOMPARE(GetChartTypeIconPath(1), QString(":/Icons/scatter.png"));
        // Code 2 lies within the three chart type names and still has no icon.
        QVERIFY(GetChartTypeIcon(2).isNull());
        QCOMPARE(GetDataLocationIconPath(2), QString(":/Icons/cellcenter.png"));
        QVERIFY(GetDataLocationIcon(3).isNull());
        QVERIFY(GetDataLocationIcon(-1).isNull());
    }

    void elementTypeCodes()
    {
        const QHash<int, int> qMap = GetElementTypeIndexMap();
        QCOMPARE(qMap.size(), 8);
        // The position in this array is the expected table index, so code 2 maps to 0, code 10 to
        // 4 and code 17 to 7. The default -1 keeps a missing code apart from index 0.
        const int nCodes[] = {2, 3, 5, 7, 10, 12, 14, 17};
        for (int i = 0; i < 8; ++i)
            QCOMPARE(qMap.value(nCodes[i], -1), i);
        // These codes must be absent, not mapped to some near type, so that a caller can tell that
        // there is no table row for them.
        for (int nHigher : {4, 6, 8, 9, 11, 13, 15, 16, 18, 19, 20, 22, 23})
            QVERIFY(!qMap.contains(nHigher));
    }

    // Every table agrees with the counts and with itself: sizes add up,
    // offsets accumulate, each face edge joins consecutive face vertices, and
    // faces are distinct vertex sets.
    void elementTopologyInvariants()
    {
        for (int e = 0; e < ElementTypeCount; ++e) {
            const QVector<qint64>& qEdges = GetElementEdgeVertices()[e];
            const QVector<qint64>& qSizes = GetElementFaceSizes()[e];
            const QVector<qint64>& qOffsets = GetElementFaceOffsets()[e];
            const QVector<qint64>& qFaceVertices = GetElementFaceVertices()[e];
            const QVector<qint64>& qFaceEdges = GetElementFaceEdges()[e];
            const qint64 nVertices = GetElementVertexCounts()[size_t(e)];
            // Edges are stored flat, two vertices each, so edge n occupies places 2n and 2n + 1.
            QCOMPARE(qint64(qEdges.size()), 2 * GetElementEdgeCounts()[size_t(e)]);
            QCOMPARE(qint64(qSizes.size()), GetElementFaceCounts()[size_t(e)]);
            QCOMPARE(qOffsets.size(), qSizes.size());
            QCOMPARE(qFaceEdges.size(), qFaceVertices.size());
            for (qint64 v : qEdges)
                QVERIFY(v >= 0 && v < nVertices);
            // The running sum of the face sizes: with faces of 4, 3 and 3 vertices the offsets
            // have to be 0, 4 and 7, and the sum 10 has to equal the length of the vertex list at
            // the end.
            qint64 nOffset = 0;
            QSet<QSet<qint64>> qFaceSets;
            for (int f = 0; f < qSizes.size(); ++f) {
                QCOMPARE(qOffsets[f], nOffset);
                QSet<qint64> qFace;
                for (qint64 k = 0; k < qSizes[f]; ++k) {
                    const qint64 a = qFaceVertices[int(nOffset + k)];
                    // The modulo closes the face: in one of four vertices, k = 3 pairs the last
                    // vertex with (3 + 1) % 4 = 0, the first.
                    const qint64 b = qFaceVertices[int(nOffset + (k + 1) % qSizes[f])];
                    const qint64 nEdge = qFaceEdges[int(nOffset + k)];
                    // Checked before the edge number is used as an index in the next two lines.
                    QVERIFY(nEdge >= 0 && 2 * nEdge + 1 < qEdges.size());
                    const qint64 p = qEdges[int(2 * nEdge)];
                    const qint64 q = qEdges[int(2 * nEdge + 1)];
                    // An edge is stored in one direction only, while the faces on its two sides
                    // walk it in opposite ones, so either order is accepted.
                    QVERIFY2((p == a && q == b) || (p == b && q == a),
                             qPrintable(QString("element %1 face %2 edge %3").arg(e).arg(f).arg(k)));
                    qFace.insert(a);
                }
                // A vertex named twice within a face would leave the set smaller than the face.
                QCOMPARE(qint64(qFace.size()), qSizes[f]);
                // As sets, two faces are equal whatever vertex they start from and whichever way
                // they turn.
                QVERIFY(!qFaceSets.contains(qFace));
                qFaceSets.insert(qFace);
                nOffset += qSizes[f];
            }
            QCOMPARE(qint64(qFaceVertices.size()), nOffset);
        }
    }

    // A closed solid: every edge of a 3-D element borders exactly two faces,
    // walked in opposite directions (outward orientation throughout).
    void solidFacesAreClosedAndConsistent()
    {
        // The table indices from 4 on are the 3-D elements; the ones before have no closed surface
        // to check.
        for (int e = 4; e < ElementTypeCount; ++e) {
            const QVector<qint64>& qSizes = GetElementFaceSizes()[e];
            const QVector<qint64>& qFaceVertices = GetElementFaceVertices()[e];
            // Counts how often the faces walk each pair of vertices, with (a, b) and (b, a) as
            // separate keys.
            QHash<QPair<qint64, qint64>, int> qDirected;
            qint64 nOffset = 0;
            for (qint64 nSize : qSizes) {
                for (qint64 k = 0; k < nSize; ++k)
                    ++qDirected[qMakePair(qFaceVertices[int(nOffset + k)],
                                          qFaceVertices[int(nOffset + (k + 1) % nSize)])];
                nOffset += nSize;
            }
            // Every edge has to turn up in both directions. A tetrahedron, for example, has 4
            // faces of 3 steps, which makes 12 directed pairs for its 6 edges.
            QCOMPARE(qint64(qDirected.size()), 2 * GetElementEdgeCounts()[size_t(e)]);
            for (auto it = qDirected.cbegin(); it != qDirected.cend(); ++it) {
                // Two neighbouring faces turned differently would walk their common edge the same
                // way and count 2 here. A hole in the surface would lack the reverse pair asked
                // for next.
                QCOMPARE(it.value(), 1);
                QVERIFY(qDirected.contains(qMakePair(it.key().second, it.key().first)));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestNameTables)
#include "tst_nametables.moc"
