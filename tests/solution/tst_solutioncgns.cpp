// CGNS solutions: fields written by the test through the CGNS library read
// back value for value through the solution manager, over several files and
// two time levels, with and without the grid; missing files and fields read
// as zeros; loads are counted by the memory manager and undone by clearing
// the memory.
#include "grid/memorymanager.h"
#include "grid/unstructuredgrid.h"
#include "simulation/simulationmanager.h"
#include "solution/solutioncgns.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionviews.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/cgnsfixture.h"
#include "support/testsimulation.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace CgnsFixture;

namespace {

// Values that need every bit of a double.
double Field(double dBase, int n)
{
    // Thirds have no exact binary form, and the last term is tiny: for n = 23 it adds about
    // 5.3e-7, less than a float can resolve near 100. A detour through single precision would
    // therefore change the values.
    return dBase + n / 3.0 + 1e-9 * n * n;
}

} // namespace

// The files are written once in initTestCase and only read afterwards. Qt runs init and cleanup
// around each test, so every test gets its own simulation, variables and registered solutions, and
// has to leave the memory usage as it found it.
class TestSolutionCGNS : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_qDir;
    qint64 m_nSimulation = -1;
    qint64 m_nItem = -1;
    qint64 m_nPressure = -1;
    qint64 m_nTemperature = -1;
    qint64 m_nStartUsage = 0;
    QStringList m_qEarly, m_qLate;

    // Two files of 12 vertices each; the second file's values follow the first's.
    QStringList WritePair(const QString& sTag, double dBase)
    {
        QStringList qFiles;
        for (int f = 0; f < 2; ++f) {
            // The second block is shifted by 10, which lets readingWithTheGrid tell the
            // coordinates of the two files apart.
            SZone sZone = HexBlock(3, 2, 2, 10.0 * f);
            QVector<double> qPressure, qDensity;
            for (int n = 0; n < 12; ++n) {
                // Numbering runs on across the files: vertex 1 of the second file holds
                // Field(dBase, 13).
                qPressure << Field(dBase, 12 * f + n);
                // A constant no pressure value can equal, so reading the wrong field shows at
                // once.
                qDensity << -1.0;
            }
            sZone.m_qFields.insert("Pressure", qPressure);
            sZone.m_qFields.insert("Density", qDensity);
            SBase sBase;
            sBase.m_qZones << sZone;
            const QString sPath = m_qDir.filePath(QString("%1-%2.cgns").arg(sTag).arg(f));
            QString sError;
            if (!Write(sPath, {sBase}, &sError))
                qWarning() << sError;
            // A failed write only warns, since QVERIFY returns without a value and cannot be used
            // in this function. The path is listed all the same, and initTestCase checks that the
            // last late file exists.
            qFiles << sPath;
        }
        return qFiles;
    }

    // The caller must call Dispose on the result when done with it.
    ISolution* Get(qint64 nVariable, double dTime)
    {
        return CSolutionManager::Instance()->GetSolution(nVariable, m_nSimulation, m_nItem, IVector3D(1, 1, 1),
                                                         IVector3D(1, 1, 1), dTime);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_qEarly = WritePair("early", 100.0);
        m_qLate = WritePair("late", 200.0);
        QVERIFY(QFile::exists(m_qLate.last()));
        if (CheckerAvailable())
            QCOMPARE(Check(m_qEarly.first()), 0);
    }

    void init()
    {
        // Taken before anything is registered, because cleanup compares the usage with it.
        m_nStartUsage = CMemoryManager::Instance()->GetUsage().k;
        auto* pSimulation = new CTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        m_nItem = pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        // Only the id is kept; cleanup removes the variables through their manager.
        auto* p = new IVariable(m_nSimulation, true);
        p->SetName("Pressure");
        m_nPressure = p->GetId();
        auto* t = new IVariable(m_nSimulation, true);
        t->SetName("Temperature");
        m_nTemperature = t->GetId();
        const IVector3D nOne(1, 1, 1);
        CSolutionManager* pSolutions = CSolutionManager::Instance();
        // Pressure gets two time levels, 0 and 10, each spread over its pair of files.
        pSolutions->AddUnstructuredSolution(m_nSimulation, m_nItem, m_nPressure, m_qEarly, m_qEarly.first(), 0, 0,
                                            0.0, nOne, nOne);
        pSolutions->AddUnstructuredSolution(m_nSimulation, m_nItem, m_nPressure, m_qLate, m_qLate.first(), 0, 0,
                                            10.0, nOne, nOne);
        // The early files hold no Temperature field, which is what missingFieldsAndFiles relies
        // on.
        pSolutions->AddUnstructuredSolution(m_nSimulation, m_nItem, m_nTemperature, m_qEarly, m_qEarly.first(), 0,
                                            0, -1.0, nOne, nOne);
    }

    void cleanup()
    {
        // Solutions go first: the two checks below then show that none is left registered and that
        // their values no longer count as used memory.
        CSolutionManager::Instance()->RemoveItemSolutions(m_nSimulation, -1, -1);
        QCOMPARE(CSolutionManager::Instance()->GetRegisteredCount(), 0);
        QCOMPARE(CMemoryManager::Instance()->GetUsage().k, m_nStartUsage);
        CVariableManager::Instance()->RemoveSimulationVariables(m_nSimulation);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulation, 1);
    }

    void storedLevelsReadBackExactly()
    {
        for (double dTime : {0.0, 10.0}) {
            // A time equal to a stored level gives the file solution itself; a time between levels
            // gives the blending class instead.
            auto* p = dynamic_cast<CSolutionCGNS*>(Get(m_nPressure, dTime));
            QVERIFY(p);
            const double dBase = dTime == 0.0 ? 100.0 : 200.0;
            // Compared with == because QCOMPARE accepts small relative differences between
            // doubles, which would hide lost bits.
            for (qint64 n = 0; n < 24; ++n)
                QVERIFY2(p->GetScalarAtIndex(n) == Field(dBase, int(n)), qPrintable(QString::number(n)));
            QCOMPARE(p->GetValueCount(), 24);
            // 24 is one past the last value and reads as 0.
            QCOMPARE(p->GetScalarAtIndex(24), 0.0);
            QCOMPARE(p->GetVectorValueAtIndex(23).y, Field(dBase, 23));
            QCOMPARE(CMemoryManager::Instance()->GetItemUseCount(p->GetMemoryId()), 1);
            p->Dispose();
        }
        // Both levels are still counted after Dispose, 24 doubles of 8 bytes each, 384 bytes in
        // all. Releasing a solution does not unload its values.
        QCOMPARE(CMemoryManager::Instance()->GetUsage().k, m_nStartUsage + 2 * 24 * 8);
        // Clearing the memory unloads them; the next read loads again.
        CMemoryManager::Instance()->ClearMemory();
        QCOMPARE(CMemoryManager::Instance()->GetUsage().k, m_nStartUsage);
        ISolution* p = Get(m_nPressure, 0.0);
        QVERIFY(p->GetScalarAtIndex(7) == Field(100.0, 7));
        p->Dispose();
    }

    void blendBetweenLevels()
    {
        auto* p = dynamic_cast<CInterpUnstructredSolution*>(Get(m_nPressure, 2.5));
        QVERIFY(p);
        // 2.5 is a quarter of the way from 0 to 10, so the earlier level weighs (10 - 2.5) / 10.
        // Value 0 becomes 0.75 * 100 + 0.25 * 200 = 125.
        QCOMPARE(p->GetFirstWeight(), 0.75);
        for (qint64 n = 0; n < 24; ++n)
            QCOMPARE(p->GetScalarAtIndex(n), 0.75 * Field(100.0, int(n)) + 0.25 * Field(200.0, int(n)));
        p->Dispose();
    }

    void readingWithTheGrid()
    {
        // Starts empty; the read below fills in its coordinates along with the values.
        CUnstructuredGrid qGrid;
        auto* p = dynamic_cast<CSolutionCGNS*>(Get(m_nPressure, 10.0));
        QVERIFY(p);
        QVERIFY(p->GetScalarWithGrid(13, &qGrid) == Field(200.0, 13));
        // Vertex 13 is the second vertex of the second file, so x is the shift of 10 plus 1.
        QCOMPARE(qGrid.GetCoordinateArray(0)[13], 11.0);
        // Vertex 15 is number 3 in the second file. With three vertices per row it starts the
        // second row, at y = 1.
        QCOMPARE(qGrid.GetCoordinateArray(1)[15], 1.0);
        p->Dispose();
    }

    void missingFieldsAndFiles()
    {
        ISolution* p = Get(m_nTemperature, -1.0);
        // An absent field still gives a usable solution, which reads 0 and has loaded nothing.
        QVERIFY(p);
        QCOMPARE(p->GetScalarAtIndex(0), 0.0);
        QCOMPARE(p->GetLoadedSize(), 0);
        p->Dispose();

        CSolutionCGNS qMissingFile;
        qMissingFile.SetSource({m_qDir.filePath("none.cgns")}, QString(), 0, 0);
        qMissingFile.SetFieldName("Pressure");
        QCOMPARE(qMissingFile.Load(), qint32(TaskFailed));
        // Reading stays possible after a failed load.
        QCOMPARE(qMissingFile.GetScalarAtIndex(3), 0.0);
        CSolutionCGNS qNoFiles;
        // Having no source set is reported differently from a file that cannot be read.
        QCOMPARE(qNoFiles.Load(), qint32(TaskWrongKind));
        CSolutionCGNS qNotCGNS;
        const QString sText = m_qDir.filePath("text.cgns");
        QFile f(sText);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("not a CGNS file") > 0);
        // Closing writes out the buffered text, so Load meets the finished file.
        f.close();
        qNotCGNS.SetSource({sText}, sText, 0, 0);
        qNotCGNS.SetFieldName("Pressure");
        QCOMPARE(qNotCGNS.Load(), qint32(TaskFailed));
    }
};

QTEST_GUILESS_MAIN(TestSolutionCGNS)
#include "tst_solutioncgns.moc"
