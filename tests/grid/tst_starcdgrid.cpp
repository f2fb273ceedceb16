// STAR-CD ASCII grids: fixed-width vertex lines (LF or CR LF), boundary lines
// with patch names, and the vertices that the boundary uses.

#include "core/preferences.h"
#include "grid/memorymanager.h"
#include "grid/unstructuredgrid.h"
#include "support/messagelog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Vertex k (1-based) of the fixture.
DVector3D Vertex(int k)
{
    // Each coordinate has its own factor, so a swapped axis or a neighbouring vertex shows up:
    // vertex 2 is (2, 20, -1).
    return DVector3D(k, 10.0 * k, -0.5 * k);
}

// 16 vertices; vertex 3's x field fills its 16 columns and runs straight into
// the y field.
QByteArray VertexFile(const char* pLineEnd)
{
    QByteArray q;
    for (int k = 1; k <= 16; ++k) {
        QByteArray qLine;
        if (k == 3)
            qLine = QByteArray::number(k).rightJustified(15, ' ') + "1234567890123456" + "7890000000000000"
                + QByteArray::number(-1.5, 'f', 6).rightJustified(16, ' ');
        else
            qLine = QString::asprintf("%15d%16.6f%16.6f%16.6e", k, Vertex(k).x, Vertex(k).y, Vertex(k).z).toLatin1();
        // A line is 15 columns for the number and three fields of 16, so 15 + 48 = 63; the line
        // end makes it 64 or 65 bytes. A fixture of another width would shift the columns, so the
        // run aborts here.
        if (qLine.size() != 63)
            qFatal("vertex line of %d characters", int(qLine.size()));
        q += qLine + pLineEnd;
    }
    return q;
}

// Vertex numbers are the second to fifth fields, and the patch name is the last word. Record 3 has
// an extra 7 before its name that must not count as a vertex, record 4 breaks off at x, record 6
// keeps only vertex 15, and record 7 has too few fields to name a patch.
const char* const s_pBoundary = "  1 1 2 3 4 5 wall\n"
                                "2 12 13 14 0 5 inlet\n"
                                "3 2 3 4 5 5 7 wall\n"
                                "4 6 x 8 9 5 bad\n"
                                "   5 16 17 10 11 5 inlet   \n"
                                "6 15 17 0 0 5 tiny\n"
                                "7 1 2 3 short\n"
                                "\n";

// Opened without text translation, so the line ends reach the disk as given; an existing file is
// overwritten, which lets both data rows use the same names.
bool Save(const QString& sPath, const QByteArray& q)
{
    QFile f(sPath);
    return f.open(QIODevice::WriteOnly) && f.write(q) == q.size();
}

// Loads through the memory manager, not the grid itself; the tests expect 0 for a complete load
// and 3 for a refused one.
qint32 LoadStatus(CGridStarCDASCII& sGrid)
{
    CMemoryManager* pManager = CMemoryManager::Instance();
    return pManager->LoadItem(pManager->GetItem(sGrid.GetMemoryId(), false));
}

} // namespace

// All tests write into one temporary folder, so the names matter: lonely.vrt must have no boundary
// file beside it.
class TestStarCDGrid : public QObject
{
    Q_OBJECT
    QTemporaryDir m_qDir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        qInstallMessageHandler(MessageLog::Collect);
        CPreferences::Instance().SetInt("Data.DebugLevel", 2, 0);
    }
    void cleanupTestCase() { qInstallMessageHandler(nullptr); }

    void readsBoundaryAndUsedVertices_data()
    {
        QTest::addColumn<QByteArray>("qLineEnd");
        QTest::newRow("64-byte lines") << QByteArray("\n");
        QTest::newRow("65-byte lines") << QByteArray("\r\n");
    }
    void readsBoundaryAndUsedVertices()
    {
        QFETCH(QByteArray, qLineEnd);
        // The extra dot checks that only the last suffix is exchanged to find wing.coarse.bnd.
        const QString sVertices = m_qDir.filePath("wing.coarse.vrt");
        QVERIFY(Save(sVertices, VertexFile(qLineEnd.constData())));
        QVERIFY(Save(m_qDir.filePath("wing.coarse.bnd"), s_pBoundary));
        CGridStarCDASCII sGrid;
        sGrid.SetSource(sVertices, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        // Before the load the size is that of one point, three 8-byte numbers; afterwards it is 16
        // * 24 = 384.
        QCOMPARE(sGrid.GetDataSize(), qint64(24));
        QCOMPARE(LoadStatus(sGrid), 0);
        QCOMPARE(sGrid.GetDimensions(), IVector3D(16, 1, 1));
        QCOMPARE(sGrid.GetLoadedSize(), qint64(16 * 24));
        QCOMPARE(sGrid.GetDataSize(), sGrid.GetLoadedSize());
        QCOMPARE(sGrid.GetPointCount(), qint64(0));
        QCOMPARE(sGrid.GetCellCount(), qint64(0));

        // Names come in order of first appearance, and the second wall record joins the first. The
        // position in this list is the index into the faces below.
        QCOMPARE(sGrid.GetPatchNames(), (QStringList{"wall", "inlet", "bad", "tiny"}));
        const auto& qFaces = sGrid.GetPatchFaces();
        // Faces hold 0-based indices, one less than the numbers in the file.
        QCOMPARE(qFaces[0], (QVector<QVector<qint64>>{{0, 1, 2, 3}, {1, 2, 3, 4}}));
        // A fourth vertex 0 makes a triangle; a number past the last vertex
        // is left out of its face.
        QCOMPARE(qFaces[1], (QVector<QVector<qint64>>{{11, 12, 13}, {15, 9, 10}}));
        QVERIFY(qFaces[2].isEmpty());
        QVERIFY(qFaces[3].isEmpty());

        // Vertices 6 and 15 belong to records that yield no face, yet their coordinates are still
        // read.
        for (int k : {1, 2, 4, 5, 6, 10, 11, 12, 13, 14, 15, 16})
            QCOMPARE(sGrid.PointByIndex(k - 1), Vertex(k));
        // Columns are cut at their boundaries.
        QCOMPARE(sGrid.PointByIndex(2), DVector3D(1234567890123456.0, 7890000000000000.0, -1.5));
        // Vertices no kept field names stay at the origin (vertex 8 and 9
        // follow the field that is no number).
        for (int k : {7, 8, 9})
            QCOMPARE(sGrid.PointByIndex(k - 1), DVector3D());
    }

    void refusedInput_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<bool>("bWriteVertices");
        QTest::addColumn<QString>("sMessage");
        QTest::newRow("missing vertex file") << "absent.vrt" << false << "Failed to open grid file for reading";
        QTest::newRow("missing boundary file") << "lonely.vrt" << true << "Failed to open boundary file for reading";
    }
    void refusedInput()
    {
        QFETCH(QString, sName);
        QFETCH(bool, bWriteVertices);
        QFETCH(QString, sMessage);
        const QString sVertices = m_qDir.filePath(sName);
        if (bWriteVertices)
            QVERIFY(Save(sVertices, VertexFile("\n")));
        CGridStarCDASCII sGrid;
        sGrid.SetSource(sVertices, 0, IVector3D(1, 1, 1), IVector3D(1, 1, 1), false);
        // Drops what was logged earlier, so that the message found below comes from this load.
        MessageLog::Take();
        QCOMPARE(LoadStatus(sGrid), 3);
        QVERIFY2(MessageLog::Take().contains(sMessage), qPrintable(sMessage));
        // The grid remembers the failure, holds no data and answers a point query with the origin.
        QCOMPARE(sGrid.GetLoadStatus(), 3);
        QCOMPARE(sGrid.GetLoadedSize(), qint64(0));
        QCOMPARE(sGrid.PointByIndex(0), DVector3D());
    }
};

QTEST_MAIN(TestStarCDGrid)
#include "tst_starcdgrid.moc"
