// Questions asked of CGNS files (flow solutions, zones, boundary names, field
// names) and vertex fields read over several files.

#include "core/preferences.h"
#include "grid/unstructuredgrid.h"
#include "grid/unstructuredgridio.h"
#include "support/cgnsfixture.h"
#include "support/messagelog.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cgnsconfig.h>
#include <cgnslib.h>

using namespace CgnsFixture;

namespace {
// Builds a 12-point block whose boundary names come from its conditions. Section "Top" holds two
// quads on the upper point layer, elements 3 and 4, and each gets its own condition. The expected
// names are therefore "wall" and "lid", while "Top" must not turn up in a boundary list.
SZone TypedZone(const QString& sName, double dOffset)
{
    SZone s = HexBlock(3, 2, 2, dOffset);
    s.m_sName = sName;
    // Points are numbered from 1 with x running fastest, then y, then z. In a 3 x 2 x 2 block the
    // upper layer is thus 7 to 12, and the quad 7, 8, 11, 10 walks round its first cell.
    SSection sTop{"Top", CGNS_ENUMV(QUAD_4), {7, 8, 11, 10, 8, 9, 12, 11}, 3, 4};
    s.m_qSections << sTop;
    s.m_qBocos << SBoco{"wall", 3, 3} << SBoco{"lid", 4, 4};
    return s;
}

// Builds a zone without boundary conditions of its own, so the queries have to fall back on
// section names. The volume section must stay last, because the tests expect the names of all
// sections before it.
SZone MixedZone(const QString& sName)
{
    SZone s = HexBlock(3, 2, 2);
    s.m_sName = sName;
    // In a MIXED section each element's point list is preceded by its type. The assignment
    // replaces the sections HexBlock made, so numbering restarts at 1: a triangle at x = 0, a quad
    // at x = 2, then the hexahedron.
    s.m_qSections = {SSection{"inlet", CGNS_ENUMV(MIXED), {CGNS_ENUMV(TRI_3), 1, 4, 7}, 1, 1},
                     SSection{"outlet", CGNS_ENUMV(MIXED), {CGNS_ENUMV(QUAD_4), 3, 6, 12, 9}, 2, 2},
                     SSection{"cells", CGNS_ENUMV(MIXED), {CGNS_ENUMV(HEXA_8), 1, 2, 5, 4, 7, 8, 11, 10}, 3, 3}};
    // Only one hexahedron is listed above, although a block of 3 x 2 x 2 points has room for two,
    // so the count is set to match.
    s.m_nCellCount = 1;
    return s;
}

// Gives n values rising by one from dStart, so a value shows which point it belongs to: Ramp(8,
// 1000) is 1000 to 1007.
QVector<double> Ramp(int n, double dStart)
{
    QVector<double> q;
    for (int i = 0; i < n; ++i)
        q << dStart + i;
    return q;
}

} // namespace

// The files are written once in initTestCase and then only read by the tests, so the slots share
// paths but no results. The temporary folder is a member and is removed with the test object.
class TestCgnsQueries : public QObject
{
    Q_OBJECT
    QTemporaryDir m_qDir;
    QString m_sTyped, m_sMixed, m_sTwoBases, m_sFirst, m_sSecond, m_sLacking, m_sText;

    // Returns the path even when writing fails; the failure is only logged and does not stop the
    // set-up.
    QString Make(const QString& sName, const QVector<SBase>& qBases)
    {
        QString sError;
        const QString sPath = m_qDir.filePath(sName);
        if (!Write(sPath, qBases, &sError))
            qWarning() << sName << sError;
        return sPath;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        qInstallMessageHandler(MessageLog::Collect);
        CPreferences::Instance().SetInt("Data.DebugLevel", 2, 0);
        // One base, two zones, a flow solution only in the second.
        SZone sWithSolution = TypedZone("Second", 5.0);
        sWithSolution.m_qFields["Pressure"] = Ramp(12, 100);
        // The solution sits in the second zone, so a search that stopped at the first zone would
        // miss it.
        m_sTyped = Make("typed.cgns", {SBase{"Base", {TypedZone("First", 0.0), sWithSolution}}});
        m_sMixed = Make("mixed.cgns", {SBase{"Base", {MixedZone("Only")}}});
        // Both bases number their single zone 1, which makes the two names compete for one key in
        // zones().
        m_sTwoBases = Make("bases.cgns", {SBase{"BaseA", {TypedZone("Alpha", 0)}}, SBase{"BaseB", {TypedZone("Beta", 0)}}});
        // The three blocks differ in x offset (0, 10, 20), and every field has its own value
        // range. A joined result therefore shows which file and field each value came from.
        SZone sA = HexBlock(3, 2, 2);
        sA.m_qFields["Pressure"] = Ramp(12, 0);
        sA.m_qFields["Density"] = Ramp(12, 50);
        SZone sB = HexBlock(2, 2, 2, 10.0);
        sB.m_qFields["Pressure"] = Ramp(8, 1000);
        SZone sC = HexBlock(2, 2, 2, 20.0);
        sC.m_qFields["Density"] = Ramp(8, 2000);
        m_sFirst = Make("first.cgns", {SBase{"Base", {sA}}});
        m_sSecond = Make("second.cgns", {SBase{"Base", {sB}}});
        m_sLacking = Make("lacking.cgns", {SBase{"Base", {sC}}});
        m_sText = m_qDir.filePath("text.cgns");
        QFile f(m_sText);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no CGNS here\n");
        f.close();
        // The external check runs only where the checker is installed; without it the files are
        // used unchecked.
        if (CheckerAvailable())
            for (const QString& s : {m_sTyped, m_sMixed, m_sTwoBases, m_sFirst})
                QCOMPARE(Check(s), 0);
    }
    // A null handler puts Qt's default message output back.
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void flowSolutions()
    {
        QVERIFY(HasFlowSolution(m_sTyped));
        QVERIFY(!HasFlowSolution(m_sMixed));
        // Drops what was logged so far, so the message checked below comes from the call on the
        // text file.
        MessageLog::Take();
        QVERIFY(!HasFlowSolution(m_sText));
        QVERIFY(MessageLog::Take().contains("HasFlowSolution: Failed to open file: " + m_sText));
    }

    // The rows use paths filled in by initTestCase, which Qt Test runs before it asks for this
    // table.
    void boundaryLists_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<int>("nZone");
        QTest::addColumn<QStringList>("qExpected");
        QTest::newRow("typed zone 1") << m_sTyped << 1 << QStringList{"lid", "wall"};
        QTest::newRow("zone 0 inserts nothing") << m_sTyped << 0 << QStringList{};
        QTest::newRow("zone above the count inserts nothing") << m_sTyped << 3 << QStringList{};
        QTest::newRow("mixed zone: all sections but the last") << m_sMixed << 1 << QStringList{"inlet", "outlet"};
        QTest::newRow("unreadable file") << m_sText << 1 << QStringList{};
    }
    void boundaryLists()
    {
        QFETCH(QString, sFile);
        QFETCH(int, nZone);
        QFETCH(QStringList, qExpected);
        // The name already in the set must survive, which shows that the call adds to the set and
        // does not clear it, even for a bad zone or file.
        QSet<QString> qNames{"kept"};
        ReadCGNSBoundaryList(sFile, nZone, qNames);
        qExpected << "kept";
        QCOMPARE(qNames, QSet<QString>(qExpected.begin(), qExpected.end()));
    }

    void boundaryNamesOfEveryZone()
    {
        QSet<QString> qNames;
        QCOMPARE(ReadCGNSBoundaryNames(m_sTyped, qNames), 0);
        QCOMPARE(qNames, (QSet<QString>{"lid", "wall"}));
        // Emptied so that "lid" and "wall" cannot carry over into the next comparison.
        qNames.clear();
        QCOMPARE(ReadCGNSBoundaryNames(m_sMixed, qNames), 0);
        QCOMPARE(qNames, (QSet<QString>{"inlet", "outlet"}));
        QCOMPARE(ReadCGNSBoundaryNames(m_sText, qNames), 3);
    }

    void zones()
    {
        QCOMPARE(ReadCGNSZones(m_sTyped), (QMap<qint32, QString>{{1, "First"}, {2, "Second"}}));
        // A later base overwrites the entry of the same index.
        QCOMPARE(ReadCGNSZones(m_sTwoBases), (QMap<qint32, QString>{{1, "Beta"}}));
        QVERIFY(ReadCGNSZones(m_sText).isEmpty());
    }

    void fieldNames()
    {
        // The library keeps fields in the order they were written (the map
        // wrote them sorted by name).
        QCOMPARE(ReadCGNSFieldNames(m_sFirst), (QStringList{"Density", "Pressure"}));
        QVERIFY(ReadCGNSFieldNames(m_sMixed).isEmpty());
        // A file that does not open gives the empty list and no library call
        // on a handle that was never opened.
        MessageLog::Take();
        QVERIFY(ReadCGNSFieldNames(m_sText).isEmpty());
        QVERIFY(ReadCGNSFieldNames(m_qDir.filePath("absent.cgns")).isEmpty());
        QVERIFY(MessageLog::Take().contains("Failed to open for reading file"));
    }

    void vertexFields()
    {
        std::vector<double> qField;
        QVERIFY(ReadCGNSVertexField({m_sFirst, m_sSecond}, "Pressure", qField));
        QCOMPARE(QVector<double>(qField.begin(), qField.end()), Ramp(12, 0) + Ramp(8, 1000));

        // "X" and "Y" select coordinates in place of a stored field. The vector still holds 20
        // values from the call before, so a size of 20 shows that it is refilled and not extended.
        QVERIFY(ReadCGNSVertexField({m_sFirst, m_sSecond}, "X", qField));
        QCOMPARE(qField.size(), size_t(20));
        QCOMPARE(qField[2], 2.0);
        // The first file fills indices 0 to 11, so index 13 is the second point of the second
        // block: 10 + 1 = 11.
        QCOMPARE(qField[13], 11.0);
        QVERIFY(ReadCGNSVertexField({m_sFirst, m_sSecond}, "Y", qField));
        QCOMPARE(qField[3], 1.0);
        QCOMPARE(qField[14], 1.0);

        // The second file lacks the field: the first file's values stay.
        MessageLog::Take();
        QVERIFY(!ReadCGNSVertexField({m_sFirst, m_sSecond}, "Density", qField));
        QVERIFY(MessageLog::Take().contains("Failed reading scalars vertices values"));
        QCOMPARE(qField.size(), size_t(20));
        QCOMPARE(QVector<double>(qField.begin(), qField.begin() + 12), Ramp(12, 50));

        // No files counts as success and empties the vector, unlike a file that cannot be read.
        QVERIFY(ReadCGNSVertexField({}, "Pressure", qField));
        QVERIFY(qField.empty());
        QVERIFY(!ReadCGNSVertexField({m_sText}, "Pressure", qField));
    }

    void vertexFieldWithGrid()
    {
        CGridCGNS sGrid;
        std::vector<double> qField;
        // Both files hold "Density", so values and points are joined in file order and share one
        // index.
        QVERIFY(ReadCGNSVertexFieldWithGrid({m_sFirst, m_sLacking}, "Density", &sGrid, qField));
        QCOMPARE(QVector<double>(qField.begin(), qField.end()), Ramp(12, 50) + Ramp(8, 2000));
        // Two cells from the first block and one from the second give 3.
        QCOMPARE(sGrid.GetDimensions(), IVector3D(3, 1, 1));
        QCOMPARE(sGrid.GetHeldPointCount(), qint64(20));
        // Index 12 is the second file's first point, at its offset of 20. Index 5 is 2 + 1 * 3,
        // hence x = 2 and y = 1 in the first block.
        QCOMPARE(sGrid.PointByIndex(12), DVector3D(20, 0, 0));
        QCOMPARE(sGrid.PointByIndex(5), DVector3D(2, 1, 0));
    }
};

QTEST_MAIN(TestCgnsQueries)
#include "tst_cgnsqueries.moc"
