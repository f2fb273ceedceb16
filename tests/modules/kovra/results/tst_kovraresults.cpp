// A Kovra run's results: the file-name rules of the run directory, the
// registration of grid, Q and function files by output and time step, the
// zone fit to cell-centred grids, the binary and text force files, the
// analysis's first display and display-file choice, and the reload of an
// analysis shown in two views (everything, or only the steps added since).
#include "grid/gridblockaccess.h"
#include "grid/gridmanager.h"
#include "modules/kovra/results/kovraforcefiles.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/results/kovraresults.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/packselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/currentdirguard.h"
#include "support/gridfixture.h"
#include "support/kovratestsimulation.h"
#include "support/messagelog.h"
#include "support/scriptedprompt.h"
#include "support/solutionfixture.h"
#include "support/testanalysis.h"
#include "support/testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Appends the value's bytes as they lie in memory, hence in native order. Callers name T, so that
// the width in the file is fixed by the call and does not change with the type of the expression
// passed.
template <typename T> void PutRaw(QByteArray& q, T t)
{
    q.append(reinterpret_cast<const char*>(&t), sizeof(T));
}

// True only when every byte was written. An empty array succeeds, 0 being equal to 0, and some of
// the clutter files rely on that. An existing file is replaced, which nameLists uses to write the
// same path several times.
bool WriteBytes(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

// A PLOT3D Q file: framed records, 4-byte integers, 8-byte reals, native
// order; the four conditions, then R, RU, RV, RW, RE per block.
bool WriteQFile(const QString& sPath, const QVector<IVector3D>& qDims)
{
    QByteArray q;
    const qint32 n = qDims.size();
    // A framed record has its byte length before and after the data. This one holds the block
    // count, a single 4-byte integer.
    PutRaw<qint32>(q, 4);
    PutRaw<qint32>(q, n);
    PutRaw<qint32>(q, 4);
    // Three 4-byte integers per block, so 24 for two blocks.
    PutRaw<qint32>(q, 12 * n);
    for (const IVector3D& d : qDims) {
        PutRaw<qint32>(q, qint32(d.i));
        PutRaw<qint32>(q, qint32(d.j));
        PutRaw<qint32>(q, qint32(d.k));
    }
    PutRaw<qint32>(q, 12 * n);
    for (const IVector3D& d : qDims) {
        // Four 8-byte reals make 32 bytes.
        PutRaw<qint32>(q, 32);
        for (double dValue : {0.5, 2.0, 1e6, 0.0})
            PutRaw<double>(q, dValue);
        PutRaw<qint32>(q, 32);
        // Five quantities of 8 bytes per node: a block of 5x4x3 has 60 nodes and gives 2400 bytes.
        // The length has to fit into 32 bits, which the small blocks used here do with ease.
        const qint32 L = qint32(5 * d.i * d.j * d.k * 8);
        PutRaw<qint32>(q, L);
        // The values run from 1 to 7 and start over, so no quantity, the density included, is ever
        // zero.
        for (qint64 v = 0; v < 5 * d.i * d.j * d.k; ++v)
            PutRaw<double>(q, 1.0 + double(v % 7));
        PutRaw<qint32>(q, L);
    }
    return WriteBytes(sPath, q);
}

// One binary force record: its header and the polygons given.
QByteArray ForceRecord(qint32 nFace, qint32 nPolygonCount, const QVector<QVector<DVector3D>>& qPolygons,
                       double dS = 0.5, double dSq = 0.25)
{
    QByteArray q;
    // Five integers and two reals make a header of 36 bytes. The polygon count is written as given
    // and not taken from the list, so a test can announce more polygons than follow, or a negative
    // number.
    for (qint32 n : {nFace, qint32(1), qint32(2), qint32(3), nPolygonCount})
        PutRaw<qint32>(q, n);
    PutRaw<double>(q, dS);
    PutRaw<double>(q, dSq);
    for (const QVector<DVector3D>& qPolygon : qPolygons) {
        // The point count, then 24 bytes per point.
        PutRaw<qint32>(q, qPolygon.size());
        for (const DVector3D& d : qPolygon) {
            PutRaw<double>(q, d.x);
            PutRaw<double>(q, d.y);
            PutRaw<double>(q, d.z);
        }
    }
    return q;
}

// The two shapes differ in point count and in z, so a comparison tells at once which of them was
// read.
const QVector<DVector3D> s_qTriangle{DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0)};
const QVector<DVector3D> s_qSquare{DVector3D(0, 0, 1), DVector3D(1, 0, 1), DVector3D(1, 1, 1), DVector3D(0, 1, 1)};

// Runs either reader over bytes in memory. Its return value is left aside, because the tests judge
// by the polygons that were collected, also from damaged input. The local copy is needed since
// QBuffer wants a pointer to a non-const array.
SKovraForcePolygons ReadForce(const QByteArray& qBytes, bool bBinary)
{
    QByteArray q = qBytes;
    QBuffer qBuffer(&q);
    qBuffer.open(QIODevice::ReadOnly);
    SKovraForcePolygons s;
    if (bBinary)
        ReadKovraBinaryForceFile(qBuffer, s);
    else
        ReadKovraTextForceFile(qBuffer, s);
    return s;
}

// A Kovra analysis simulation that records what it is asked of its views.
class CRecordingKovraSimulation : public CKovraTestSimulation
{
public:
    QByteArray SaveViewState(qint64 nViewId) override
    {
        m_qLog << QString("save %1").arg(nViewId);
        // The state names its view, so a restore with the states of two views swapped would show
        // up in the log.
        return "state of " + QByteArray::number(nViewId);
    }
    bool RestoreViewState(const QByteArray& qState, qint64 nViewId, double) override
    {
        m_qLog << QString("restore %1 %2").arg(nViewId).arg(QString::fromLatin1(qState));
        return true;
    }
    bool LoadDisplayFileDialog(qint64 nViewId) override
    {
        // The log entry is the whole effect: no dialog opens and no display file is loaded.
        m_qLog << QString("choice %1").arg(nViewId);
        return false;
    }
    // Entries in the order of the calls. Tests compare the whole list, or clear it first and look
    // for one entry.
    QStringList m_qLog;
};

// A module that hands out the recording simulation and finds it.
class CResultsKovraModule : public CKovraModule
{
public:
    // Stays at -1 throughout these tests; the reload gets its simulation id as an argument.
    qint64 GetActiveSimulationId() const override { return m_nActive; }
    qint64 m_nActive = -1;
};

// An analysis simulation in one or two views over a run directory.
class CResultsWorld
{
public:
    static constexpr qint64 FirstView = 1;
    static constexpr qint64 SecondView = 2;

    // Sets up in a fixed order: the grid services first, then a simulation in mode 2, which is
    // analysis, then its registration, which yields the id the second view needs. The directory is
    // set last and is still empty; tests write their files before they load.
    explicit CResultsWorld(bool bTwoViews = true)
    {
        InstallGridServices();
        m_pSimulation = new CRecordingKovraSimulation;
        m_pSimulation->SetMode(2);
        // From here on the manager holds the simulation. The destructor discards it there instead
        // of deleting the pointer.
        m_nId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, FirstView);
        if (bTwoViews)
            CSimulationManager::Instance()->AddSimulationToViewer(m_nId, SecondView, FirstView);
        m_pSimulation->SetString("Directory", m_qDir.path(), QString());
    }
    ~CResultsWorld()
    {
        // The managers are shared by the whole process, so each world has to take its simulation
        // out again, or the next test would find it there.
        CSimulationManager::Instance()->DiscardSimulation(m_nId);
        // No event loop runs at this point, so objects released with deleteLater would linger.
        // Sending their events destroys them now, before the temporary directory goes with the
        // members.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A copy would discard the same simulation a second time.
    CResultsWorld(const CResultsWorld&) = delete;
    CResultsWorld& operator=(const CResultsWorld&) = delete;

    QString File(const QString& sName) const { return m_qDir.filePath(sName); }
    CKovraSimulation& Simulation() { return *m_pSimulation; }

    // The log, the zones' grid file and the grids of steps 100 and 200.
    bool WriteRun()
    {
        // Stops at the first write that fails. grid.x has the three zones of the log, while the
        // step files have two blocks.
        QFile qLog(TestEnv::DataPath("kovra/results_case.log"));
        return qLog.open(QIODevice::ReadOnly) && WriteBytes(File("global.log"), qLog.readAll()) &&
               GridFixture::WritePlot3D(File("grid.x"),
                                        {IVector3D(5, 4, 3), IVector3D(4, 3, 2), IVector3D(65, 33, 17)}) &&
               WriteStep(100) && WriteStep(200);
    }
    // Kept apart from WriteRun so that a test can add a step to a run that is already loaded.
    bool WriteStep(int nStep)
    {
        return GridFixture::WritePlot3D(File(QString("global_n-%1.xyzb").arg(nStep)),
                                        {IVector3D(5, 4, 3), IVector3D(4, 3, 2)});
    }

    // Zones of the log's names and sizes, and its stored lines, without an
    // analysis.
    void AddLogZones()
    {
        // A QVERIFY that fails in here leaves just this helper. The calling test is marked as
        // failed but goes on.
        QFile qLog(TestEnv::DataPath("kovra/results_case.log"));
        QVERIFY(qLog.open(QIODevice::ReadOnly | QIODevice::Text));
        QStringList qLines;
        // The log's stored lines are the ones starting with a hash sign; the rest is dropped.
        for (const QString& s : QString::fromUtf8(qLog.readAll()).split('\n'))
            if (s.startsWith('#'))
                qLines << s;
        m_pSimulation->SetGlobalLogLines(qLines);
        const QVector<QPair<QString, IVector3D>> qZones{
            {"za", IVector3D(5, 4, 3)}, {"zb", IVector3D(4, 3, 2)}, {"zc", IVector3D(65, 33, 17)}};
        for (const auto& z : qZones) {
            // CreateItem gives an id, and FindItem turns it into the item. Kind 0 is the zone
            // kind, which is what makes the cast valid.
            auto* pZone = static_cast<CZone*>(
                m_pSimulation->FindItem(m_pSimulation->CreateItem(0, -1, false, -1, -1, 0), -1));
            pZone->SetAnalyzeName(z.first);
            pZone->SetDimensions(z.second);
        }
    }

    // Searches by name at each call, so tests need not hold a zone pointer across a reload. Null
    // when no zone has the name.
    CZone* Zone(const QString& sName) const
    {
        for (CItem* p : m_pSimulation->GetItems(0))
            if (static_cast<CZone*>(p)->GetAnalyzeName() == sName)
                return static_cast<CZone*>(p);
        return nullptr;
    }
    // Result grid registrations of the zone (its own grid from the log not
    // counted); a file registered twice counts twice.
    int GridFileCount(const QString& sZone) const
    {
        // A missing zone gives -1 and a zone without result files gives 0, so an expected 0 cannot
        // be met by a zone that is not there.
        const CZone* pZone = Zone(sZone);
        if (!pZone)
            return -1;
        int n = 0;
        // The suffix decides: grid.x does not end in .xyz and is left out, the .xyz files of the
        // second pass are counted.
        for (const QString& s : CGridManager::Instance()->getItemFileNames(m_nId, pZone->GetId()))
            n += s.endsWith(".xyzb") || s.endsWith(".xyz") ? 1 : 0;
        return n;
    }
    QList<qint64> Steps() const
    {
        QList<qint64> q;
        // Times are numbered from 1, so a count of 2 reads positions 1 and 2.
        for (int n = 1; n <= m_pSimulation->GetTimeCount(); ++n)
            q << qint64(m_pSimulation->GetTimeStepAt(n));
        return q;
    }
    // Location 1 is used for variables at the nodes and 2 for those at cell centres. Tests take
    // null to mean that the name is not registered at that location, so the same name can be
    // checked at both.
    IVariable* Variable(const QString& sName, qint32 nLocation) const
    {
        CVariableManager* p = CVariableManager::Instance();
        return p->GetVariable(p->FindVariableId(m_nId, sName, nLocation));
    }

    // Its files are removed with the world, after the destructor body has discarded the simulation
    // that reads them.
    QTemporaryDir m_qDir;
    // Not to be used once the destructor has discarded m_nId.
    CRecordingKovraSimulation* m_pSimulation = nullptr;
    qint64 m_nId = -1;
};

// Keeps the manager's order, which loadForceFiles relies on when it expects the pack of za before
// that of zb.
QList<ISelectable*> Selectables(qint64 nView, qint64 nSimulation, qint64 nMask)
{
    QList<ISelectable*> q;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectables(nView, nSimulation))
        if (p->GetMask() == nMask)
            q << p;
    return q;
}

} // namespace

// Each results test builds its own CResultsWorld, fills its directory, loads it through the
// simulation and then reads the outcome back from the process-wide managers. Since those managers
// outlive a test, the world has to be destroyed at the end of each one. The tests of names, name
// lists and force readers call the parsing functions directly and need no simulation.
class TestKovraResults : public QObject
{
    Q_OBJECT

private slots:
    // One guard per test. QtTest calls cleanup after a failed test as well, so the guard's end
    // does not depend on the result.
    void init() { m_pDirGuard.reset(new CCurrentDirGuard); }
    void cleanup() { m_pDirGuard.reset(); }

    // ------------------------------------------------------ file-name rules

    void fileNameRules_data()
    {
        QTest::addColumn<QString>("sRest");
        QTest::addColumn<int>("nKind");
        QTest::addColumn<int>("nFlags"); // 1 contain, 2 separated
        QTest::addColumn<bool>("bTaken");
        QTest::addColumn<qint64>("nStep");
        const int nGrid = KovraDataGrid_e;
        const int nNames = KovraDataNameList_e;
        // Without a step in the name the reported step is -1, and the file can still be taken.
        QTest::newRow("no rest") << "" << nGrid << 0 << true << qint64(-1);
        QTest::newRow("dash and step") << "-100" << nGrid << 0 << true << qint64(100);
        // The step is reported even when the file is refused: the trailing digits are read apart
        // from the question whether the name fits.
        QTest::newRow("letter before the dash") << "X-100" << nGrid << 0 << false << qint64(100);
        QTest::newRow("letter after the digits") << "-1a" << nGrid << 0 << false << qint64(-1);
        QTest::newRow("digits without dash") << "5" << nGrid << 0 << false << qint64(-1);
        // Twenty digits are beyond the largest signed 64-bit number, about 9.2e18, so no step
        // comes out and the name is refused.
        QTest::newRow("step past 64 bits") << "-99999999999999999999" << nGrid << 0 << false << qint64(-1);
        // The same rest "-p100" is taken or refused by kind and flags: a name list accepts it
        // without listed contents, but not with them, and a grid file never does in these rows.
        QTest::newRow("name list of any dash rest") << "-p100" << nNames << 0 << true << qint64(100);
        QTest::newRow("not with listed contents") << "-p100" << nNames << 1 << false << qint64(100);
        QTest::newRow("grid with a dash rest") << "-p100" << nGrid << 0 << false << qint64(100);
        // Flags 3 mean listed contents in separate files. A rest then has to be a dash and one of
        // the parameters, optionally followed by one character and the step.
        QTest::newRow("separated: parameter alone") << "-mach" << nNames << 3 << true << qint64(-1);
        QTest::newRow("separated: parameter and step") << "-mach_200" << nNames << 3 << true << qint64(200);
        QTest::newRow("separated: two characters") << "-mach__200" << nNames << 3 << false << qint64(200);
        QTest::newRow("separated: other quantity") << "-rho_200" << nNames << 3 << false << qint64(200);
        // With one file per parameter, a bare step no longer says which parameter the file holds.
        QTest::newRow("separated: plain step no longer") << "-200" << nNames << 3 << false << qint64(200);
        QTest::newRow("separated: grids keep the rules") << "-200" << nGrid << 3 << true << qint64(200);
        QTest::newRow("combined contents: dash step") << "-200" << nNames << 1 << true << qint64(200);
    }
    void fileNameRules()
    {
        QFETCH(QString, sRest);
        QFETCH(int, nKind);
        QFETCH(int, nFlags);
        QFETCH(bool, bTaken);
        QFETCH(qint64, nStep);
        SKovraOutputNaming s;
        // Bit 1 sets bContain and bit 2 clears bCombined, so 3 gives listed contents that are not
        // combined.
        s.bContain = nFlags & 1;
        s.bCombined = !(nFlags & 2);
        s.qParameters = QStringList{"p", "mach"};
        // No row expects -7, so the function has to write the step even when it refuses the file.
        qint64 nFound = -7;
        QCOMPARE(TakeKovraResultFile(sRest, KovraDataFile_e(nKind), s, nFound), bTaken);
        QCOMPARE(nFound, nStep);
    }

    void nameLists()
    {
        QTemporaryDir qDir;
        QStringList qNames;
        const QString sFile = qDir.filePath("a.nam");
        // Five lines go in: a name, an empty one, one starting with a control character, one of
        // 2000 characters and a last name. The unusable ones come back empty instead of being
        // dropped, so every name keeps its position in the list.
        QVERIFY(WriteBytes(sFile, "p\n\n\x01x\n" + QByteArray(2000, 'n') + "\nORVIK.err\n"));
        QVERIFY(ReadKovraNameList(sFile, qNames));
        QCOMPARE(qNames, (QStringList{"p", "", "", "", "ORVIK.err"}));
        // Carriage returns are taken off. The blank line in the file counts as an entry, but the
        // final line break does not start another one.
        QVERIFY(WriteBytes(sFile, "p\r\nmach\r\n\r\n"));
        QVERIFY(ReadKovraNameList(sFile, qNames));
        QCOMPARE(qNames, (QStringList{"p", "mach", ""}));
        // One byte over 1 MiB, that is 1048577 bytes, is refused as a whole.
        QVERIFY(WriteBytes(sFile, QByteArray((1 << 20) + 1, 'n')));
        QVERIFY(!ReadKovraNameList(sFile, qNames));
        QVERIFY(!ReadKovraNameList(qDir.filePath("missing.nam"), qNames));
    }

    // ------------------------------------------------------- results

    void loadResults_data()
    {
        QTest::addColumn<QStringList>("qFiles"); // name:blocks of global_n, 2 for both scopes
        QTest::addColumn<qint64>("nFirst");
        QTest::addColumn<QList<qint64>>("qSteps");
        QTest::addColumn<int>("nZoneAFiles");
        QTest::addColumn<int>("nZoneBFiles");
        QTest::newRow("two steps") << QStringList{"global_n-100.xyzb:2", "global_n-200.xyzb:2"} << qint64(0)
                                   << QList<qint64>{100, 200} << 2 << 2;
        // Step 100 lies below the first step asked for, so it adds neither a time nor a grid file.
        QTest::newRow("from step 150") << QStringList{"global_n-100.xyzb:2", "global_n-200.xyzb:2"}
                                       << qint64(150) << QList<qint64>{200} << 1 << 1;
        QTest::newRow("no step") << QStringList{"global_n.xyzb:2"} << qint64(0) << QList<qint64>{} << 1 << 1;
        // A letter between the output name and the dash, and a letter after the digits: neither
        // file is taken, so there is no time step either.
        QTest::newRow("names that nearly fit") << QStringList{"global_nX-100.xyzb:2", "global_n-1a.xyzb:2"}
                                               << qint64(0) << QList<qint64>{} << 0 << 0;
        // The name fits but the blocks do not: no zone gets a grid, yet step 100 still appears
        // among the times.
        QTest::newRow("one block for two scopes")
            << QStringList{"global_n-100.xyzb:1"} << qint64(0) << QList<qint64>{100} << 0 << 0;
        // The prefix marks the files of a second pass. They count like other grids, but their
        // variables carry the prefix.
        QTest::newRow("second pass") << QStringList{"VUREDUV-global_n-100.xyz:2"} << qint64(0)
                                     << QList<qint64>{100} << 1 << 1;
        // "*clutter": three thousand files of other names and bytes beside.
        QTest::newRow("among unrelated files") << QStringList{"global_n-100.xyzb:2", "*clutter"} << qint64(0)
                                               << QList<qint64>{100} << 1 << 1;
    }
    void loadResults()
    {
        QFETCH(QStringList, qFiles);
        QFETCH(qint64, nFirst);
        QFETCH(QList<qint64>, qSteps);
        QFETCH(int, nZoneAFiles);
        QFETCH(int, nZoneBFiles);
        // One view is enough, since nothing here depends on the display.
        CResultsWorld w(false);
        w.AddLogZones();
        for (const QString& s : qFiles) {
            if (s == "*clutter") {
                // Sizes run from 0 to 16 bytes, so empty files are among them. Two of the three
                // name patterns come close to a real result name, one by another output name and
                // one by an extra suffix.
                for (int n = 0; n < 1000; ++n)
                    for (const QString& sName : {QString("notes-%1.txt"), QString("other_n-%1.xyzb"),
                                                 QString("global_n-%1.xyzb.old")})
                        QVERIFY(WriteBytes(w.File(sName.arg(n)), QByteArray(n % 17, char(n))));
                continue;
            }
            // An entry such as "global_n-100.xyzb:2" gives the file name and the number of blocks;
            // one block is za alone, two add zb.
            const QStringList q = s.split(':');
            QVector<IVector3D> qDims{IVector3D(5, 4, 3)};
            if (q.at(1) == "2")
                qDims << IVector3D(4, 3, 2);
            QVERIFY(GridFixture::WritePlot3D(w.File(q.at(0)), qDims));
        }
        qInstallMessageHandler(MessageLog::Collect);
        // Empties the collector first, so that sLog holds nothing but the messages of this load.
        MessageLog::Take();
        QVERIFY(w.Simulation().LoadResults(w.File("global.log"), nFirst));
        const QString sLog = MessageLog::Take();
        qInstallMessageHandler(nullptr);
        QCOMPARE(w.Steps(), qSteps);
        QCOMPARE(w.GridFileCount("za"), nZoneAFiles);
        QCOMPARE(w.GridFileCount("zb"), nZoneBFiles);
        if (QByteArray(QTest::currentDataTag()) == "one block for two scopes") {
            // The message gives both counts. The first block does match, as the next check shows,
            // so it is the number of blocks alone that turns the file down.
            QVERIFY2(sLog.contains("XYZB dims mismatch for " + w.File("global_n-100.xyzb") +
                                   ": file has 1 zones, expected 2 zones, ePosition=1"),
                     qPrintable(sLog));
            QVERIFY(sLog.contains("  file dim[0]=5 4 3, expected dim[0]=5 4 3"));
        }
        const QString sPrefix = qFiles.first().startsWith("VUREDUV-") ? "VUREDUV-" : "";
        if (nZoneAFiles > 0) {
            // A grid registers its coordinates and the hole variable at the nodes. Of these, Hole
            // has to be the blanking one and X must not be.
            for (const char* sz : {"X", "Y", "Z", "Hole"})
                QVERIFY2(w.Variable(sPrefix + sz, 1), sz);
            QVERIFY(w.Variable(sPrefix + "Hole", 1)->IsBlanking());
            QVERIFY(!w.Variable(sPrefix + "X", 1)->IsBlanking());
        }
        // Names of the second pass must not leak into the plain ones.
        if (!sPrefix.isEmpty())
            QVERIFY(!w.Variable("X", 1));
        // The zones keep their size: the node blocks fit them.
        QCOMPARE(w.Zone("za")->GetDimensions(), IVector3D(5, 4, 3));
    }

    void qAndFunctionFiles()
    {
        CResultsWorld w(false);
        w.AddLogZones();
        QVERIFY(WriteQFile(w.File("global_n-100.q"), {IVector3D(5, 4, 3), IVector3D(4, 3, 2)}));
        // The name list and the function file belong together by their common stem. Two names go
        // with the two variables written per point.
        QVERIFY(WriteBytes(w.File("fun-100.nam"), "p\norvik.err\n"));
        QVERIFY(SolutionFixture::WriteFunctionFile(w.File("fun-100.f"), {IVector3D(4, 3, 2)}, 2,
                                                   [](int, int, qint64, qint64, qint64) { return 1.0; }));
        // A name list whose function file is missing, and one whose file has
        // other blocks, register nothing.
        QVERIFY(WriteBytes(w.File("fun-200.nam"), "q\n"));
        QVERIFY(WriteBytes(w.File("fun-300.nam"), "r\n"));
        QVERIFY(SolutionFixture::WriteFunctionFile(w.File("fun-300.f"), {IVector3D(3, 3, 2)}, 1,
                                                   [](int, int, qint64, qint64, qint64) { return 1.0; }));
        // An empty log path is accepted here, because the zones and the log lines are already set.
        QVERIFY(w.Simulation().LoadResults(QString(), 0));
        for (const char* sz : {"R", "RU", "RV", "RW", "RE"})
            QVERIFY2(w.Variable(sz, 1), sz);
        // The function values are found at location 2, the cell centres, while the Q variables are
        // at the nodes.
        QVERIFY(w.Variable("p", 2));
        QVERIFY(!w.Variable("p", 2)->GetKeyFlag());
        // A name ending in .err is registered in capitals and gets the key flag; p keeps its
        // spelling and has no flag. The name as spelled in the file must not exist beside it.
        IVariable* pError = w.Variable("ORVIK.ERR", 2);
        QVERIFY(pError);
        QVERIFY(pError->GetKeyFlag());
        QVERIFY(!w.Variable("orvik.err", 2));
        QVERIFY(!w.Variable("q", 2));
        QVERIFY(!w.Variable("r", 2));
        // Steps 200 and 300 are in the list although their files registered nothing.
        QCOMPARE(w.Steps(), (QList<qint64>{100, 200, 300}));

        // Loading again from step 100 registers nothing twice, also when the
        // folder is written with a closing slash.
        w.Simulation().SetString("Directory", QFileInfo(w.File("global.log")).absolutePath() + "/", QString());
        // Loading from step 100 takes in all three steps again, so an equal count shows that known
        // files are recognised even with the directory spelled differently.
        const int nRegistered = CSolutionManager::Instance()->GetRegisteredCount();
        QVERIFY(w.Simulation().LoadResults(QString(), 100));
        QCOMPARE(CSolutionManager::Instance()->GetRegisteredCount(), nRegistered);
    }

    void cellCentredZoneFit()
    {
        CResultsWorld w(false);
        w.AddLogZones();
        CZone* pZone = w.Zone("zc");
        // A grid issue is set beforehand, so that the -1 expected after the load shows it was
        // cleared by the fit.
        pZone->SetGridIssue(1);
        // One cell fewer than nodes in each direction: 65x33x17 nodes have 64x32x16 cells.
        QVERIFY(GridFixture::WritePlot3D(w.File("global_c-100.xyzb"), {IVector3D(64, 32, 16)}));
        QVERIFY(w.Simulation().LoadResults(w.File("global.log"), 0));
        // The zone takes over the size of the cell-centred block.
        QCOMPARE(pZone->GetDimensions(), IVector3D(64, 32, 16));
        // The item panel's text of the zone says so too.
        QCOMPARE(pZone->GetDescription(), QString("(64 x 32 x 16)"));
        // The default of -1 differs from the expected index 0, so a value that was never stored
        // would fail here.
        QCOMPARE(pZone->GetInt("Grid.FileIndex", -1), qint64(0));
        QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), w.File("global_c-100.xyzb"));
        QCOMPARE(pZone->GetGridIssue(), qint64(-1));
        // X at location 2 shows that the grid was registered at cell centres.
        QVERIFY(w.Variable("X", 2));
        QCOMPARE(w.GridFileCount("zc"), 1);
    }

    // ------------------------------------------------------- force files

    void binaryForceFiles()
    {
        // Labels, faces and the values with six significant digits.
        SKovraForcePolygons s = ReadForce(ForceRecord(0, 1, {s_qTriangle}) +
                                              ForceRecord(5, 2, {s_qSquare, s_qTriangle}, 1.0 / 3.0, 1234567.0),
                                          true);
        // One polygon from the first record and two from the second.
        QCOMPARE(s.qPolygons.size(), 3);
        QCOMPARE(s.qPolygons.at(1), s_qSquare);
        // Face 0 is Imin and face 5 is Kmax. N counts from 1 within a record, so the third polygon
        // overall is number 2 of its own record.
        QCOMPARE(s.qLabels.at(0), QString("Imin IJK: [1, 2, 3], N: 1, S: 0.5, Sq: 0.25"));
        QCOMPARE(s.qLabels.at(2), QString("Kmax IJK: [1, 2, 3], N: 2, S: 0.333333, Sq: 1.23457e+06"));

        // Cut in the second polygon: the first stays.
        const QByteArray qTwo = ForceRecord(2, 2, {s_qTriangle, s_qSquare});
        // The last point takes 24 bytes. Without the final 10 it has lost its z and part of its y,
        // so the square is incomplete and must not appear.
        s = ReadForce(qTwo.left(qTwo.size() - 10), true);
        QCOMPARE(s.qPolygons.size(), 1);
        QCOMPARE(s.qPolygons.at(0), s_qTriangle);
        // A header cut short ends the file.
        s = ReadForce(ForceRecord(1, 1, {s_qTriangle}) + ForceRecord(1, 1, {}).left(20), true);
        // The second header keeps 20 of its 36 bytes: the five integers are there, the two reals
        // are not.
        QCOMPARE(s.qPolygons.size(), 1);

        // Face 6 ends the file; what follows is never read.
        s = ReadForce(ForceRecord(3, 1, {s_qTriangle}) + ForceRecord(6, 1, {s_qSquare}) +
                          ForceRecord(3, 1, {s_qSquare}),
                      true);
        // The square after the record with face 6 would be valid by itself, so a count of 1 shows
        // that reading stopped there and did not just skip one record.
        QCOMPARE(s.qPolygons.size(), 1);

        // A negative polygon count ends the record only; a point count of 0
        // ends its record too, and reading goes on with the bytes after it.
        s = ReadForce(ForceRecord(4, -3, {}) + ForceRecord(4, 1, {s_qSquare}), true);
        // The record with -3 polygons adds nothing, and the next header is read from the right
        // place.
        QCOMPARE(s.qPolygons.size(), 1);
        QVERIFY(s.qLabels.at(0).startsWith("Kmin IJK"));
        // The header announces two polygons, but the first point count is 0. The reader gives up
        // the second one and takes the following bytes as a new header, which here is the record
        // of face 1.
        QByteArray qZero = ForceRecord(4, 2, {});
        PutRaw<qint32>(qZero, 0);
        s = ReadForce(qZero + ForceRecord(1, 1, {s_qTriangle}), true);
        QCOMPARE(s.qPolygons.size(), 1);
        QVERIFY(s.qLabels.at(0).startsWith("Imax IJK"));

        // Counts of 2^31 - 1 polygons and points are read while data lasts.
        QByteArray qHuge = ForceRecord(0, std::numeric_limits<qint32>::max(), {s_qTriangle});
        // The second polygon claims 2147483647 points and has 8 bytes of data. A reader that
        // reserved room by the count would ask for some 51 GB at 24 bytes per point; this one has
        // to run out of data and keep the triangle.
        PutRaw<qint32>(qHuge, std::numeric_limits<qint32>::max());
        PutRaw<double>(qHuge, 1.0);
        s = ReadForce(qHuge, true);
        QCOMPARE(s.qPolygons.size(), 1);
        // Empty input is no polygon, and must not be read past its end.
        QVERIFY(ReadForce(QByteArray(), true).qPolygons.isEmpty());
    }

    void textForceFiles()
    {
        // The lines "[1, x, 0]" and "[1, 1]" are no points and are skipped without ending the
        // polygon, so the first one still equals the triangle. A blank line ends a polygon. The
        // second part uses CR LF and has no line break after its last point.
        const QByteArray qText = "# Imin IJK: [1, 2, 3], N: 1\n"
                                 "[0, 0, 0]\n"
                                 "[1, 0, 0]\n"
                                 "[1, x, 0]\n"
                                 "[1, 1]\n"
                                 "[1, 1, 0]\n"
                                 "\n"
                                 "[5, 5, 5]\n"
                                 "\n"
                                 "#Jmax IJK: [4, 4, 4]\r\n"
                                 "[0, 0, 1]\r\n"
                                 "[1, 0, 1]\r\n"
                                 "[1, 1, 1]";
        const SKovraForcePolygons s = ReadForce(qText, false);
        QCOMPARE(s.qPolygons.size(), 3);
        QCOMPARE(s.qPolygons.at(0), s_qTriangle);
        // The label is what follows the hash sign, its leading blank included.
        QCOMPARE(s.qLabels.at(0), QString(" Imin IJK: [1, 2, 3], N: 1"));
        // The label went with the polygon before.
        QCOMPARE(s.qLabels.at(1), QString());
        // A single point is kept as a polygon of its own; the reader sets no minimum.
        QCOMPARE(s.qPolygons.at(1).size(), 1);
        // Ending right after its last point, the polygon is kept.
        QCOMPARE(s.qLabels.at(2), QString("Jmax IJK: [4, 4, 4]"));
        // The carriage returns spoil neither the label nor the points.
        QCOMPARE(s.qPolygons.at(2).size(), 3);
        // A line longer than the reader takes is passed over whole.
        const SKovraForcePolygons sLong = ReadForce("[0,0,0]\n" + QByteArray(200000, '[') + "\n[1,0,0]\n", false);
        // The 200000 brackets neither end the polygon nor add a point: both points around them
        // belong to the same one.
        QCOMPARE(sLong.qPolygons.size(), 1);
        QCOMPARE(sLong.qPolygons.at(0).size(), 2);
    }

    void forcePolygonSplit()
    {
        // A square splits into two triangles of three corners each, so 6 points.
        QCOMPARE(SplitKovraForcePolygon(s_qSquare).size(), 6);
        // One coordinate that is not finite rejects the whole polygon, not just the triangle that
        // uses it. NaN and infinity are tried in the same place.
        QVector<DVector3D> qBad = s_qSquare;
        qBad[2].y = std::nan("");
        QVERIFY(SplitKovraForcePolygon(qBad).isEmpty());
        qBad[2].y = std::numeric_limits<double>::infinity();
        QVERIFY(SplitKovraForcePolygon(qBad).isEmpty());
    }

    void loadForceFiles()
    {
        CScriptedPrompt qPrompt;
        CResultsWorld w;
        w.AddLogZones();
        // Two polygons in the binary file and one in the text file, so the polygon count of 2
        // further down tells which of them was read.
        QVERIFY(WriteBytes(w.File("za.force"), ForceRecord(0, 2, {s_qTriangle, s_qSquare})));
        // The text form is read only without the binary file.
        QVERIFY(WriteBytes(w.File("za.force.fmt"), "[0,0,0]\n[1,0,0]\n[1,1,0]\n"));
        QVERIFY(WriteBytes(w.File("zb.force.fmt"), "# side\n[0,0,0]\n[1,0,0]\n[1,1,0]\n"));
        // A directory in place of the force file exists but cannot be opened as a file, which
        // brings up the error message.
        QVERIFY(QDir().mkpath(w.File("zc.force")));
        // The failure for zc is reported but does not fail the load, and the other zones get their
        // polygons.
        QVERIFY(w.Simulation().LoadForceFiles(w.File("global.log")));
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"C:Read File:Failed to open file " + w.File("zc.force") + " for reading"});
        for (qint64 nView : {CResultsWorld::FirstView, CResultsWorld::SecondView}) {
            const QList<ISelectable*> qPacks = Selectables(nView, w.m_nId, 0x20000);
            // One pack per zone and view: za from the binary file, zb from the text file, and none
            // for zc.
            QCOMPARE(qPacks.size(), 2);
            QCOMPARE(qPacks.at(0)->GetItemId(), w.Zone("za")->GetId());
            QCOMPARE(static_cast<CPolygonPackSelectable*>(qPacks.at(0))->GetPolygonCount(), qint64(2));
            QCOMPARE(qPacks.at(1)->GetItemId(), w.Zone("zb")->GetId());
            // Force polygons start out hidden in both views.
            for (ISelectable* p : qPacks)
                QVERIFY(!p->IsVisible(false));
        }
    }

    // ------------------------------------------------------- analysis

    void analysisFirstDisplay()
    {
        // Has to exist before the analysis, so that any message goes into its list, which is
        // expected to stay empty.
        CScriptedPrompt qPrompt;
        CResultsWorld w;
        QVERIFY(w.WriteRun());
        QVERIFY(WriteBytes(w.File("za.force.fmt"), "[0,0,0]\n[1,0,0]\n[1,1,0]\n"));
        // Both Q files belong to step 100, one of them from the second pass. They supply what the
        // default variables of each pass are made of.
        for (const char* sz : {"global_n-100.q", "VUREDUV-global_n-100.q"})
            QVERIFY(WriteQFile(w.File(sz), {IVector3D(5, 4, 3), IVector3D(4, 3, 2)}));
        CKovraSimulation& q = w.Simulation();
        QVERIFY(q.AnalyzeSolution(true));
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrompt.m_qMessages.join('\n').toUtf8());
        QCOMPARE(w.Steps(), (QList<qint64>{100, 200}));
        QCOMPARE(w.GridFileCount("za"), 2);
        // Both views start at the first step.
        for (qint64 nView : {CResultsWorld::FirstView, CResultsWorld::SecondView})
            QCOMPARE(CSimulationManager::Instance()->GetTime(nView, w.m_nId, true), 100.0);
        // The default variables with and without the prefix.
        QVERIFY(w.Variable("U", 1));
        QVERIFY(w.Variable("VUREDUV-M[Q]", 1));
        // No display file in the directory: no choice.
        QVERIFY(w.m_pSimulation->m_qLog.isEmpty());

        for (qint64 nView : {CResultsWorld::FirstView, CResultsWorld::SecondView}) {
            int nWalls = 0;
            int nShown = 0;
            for (ISelectable* p : CSelectableManager::Instance()->GetSelectables(nView, w.m_nId)) {
                // A wall is mask 16 with unify type 0. Visibility has to equal this exactly, so a
                // shown selectable of another kind fails as much as a hidden wall does.
                const bool bWall = p->GetMask() == 16 && p->GetUnifyType() == 0;
                QCOMPARE(p->IsVisible(false), bWall);
                QCOMPARE(p->GetDisplayType(), 2);
                nWalls += bWall ? 1 : 0;
                nShown += p->IsVisible(false) ? 1 : 0;
            }
            // Three walls come from the run's log and grid, the same number in either view.
            QCOMPARE(nWalls, 3);
            QCOMPARE(nShown, 3);
            QCOMPARE(Selectables(nView, w.m_nId, 0x20000).size(), 1);
        }

        // Error-cell packs keep what they were made with.
        auto* pShown = new CCellPackSelectable(0x8000, w.m_nId, CResultsWorld::FirstView, w.Zone("za")->GetId(),
                                               {IVector3D(1, 1, 1)}, -1, QString());
        // Display type 1 differs from the 2 that the first display gives to the rest, so a pack
        // that was wrongly included would change its type and, not being a wall, its visibility.
        pShown->SetDisplayType(1, false);
        auto* pHidden = new CCellPackSelectable(0x4000, w.m_nId, CResultsWorld::FirstView, w.Zone("za")->GetId(),
                                                {IVector3D(1, 1, 1)}, -1, QString());
        pHidden->SetVisible(false, false);
        q.PrepareFirstDisplay();
        QVERIFY(pShown->IsVisible(false));
        QCOMPARE(pShown->GetDisplayType(), 1);
        QVERIFY(!pHidden->IsVisible(false));

        // A display file in the directory itself: the choice once per view.
        QVERIFY(WriteBytes(w.File("run~analyze.disp"), "{}"));
        q.PrepareFirstDisplay();
        // The whole log is these two entries, so the earlier calls without a display file asked
        // for no choice.
        QCOMPARE(w.m_pSimulation->m_qLog, (QStringList{"choice 1", "choice 2"}));
    }

    void analysisWithoutLog()
    {
        CScriptedPrompt qPrompt;
        CResultsWorld w;
        // Gives the simulation a case to lose; no file is written, so global.log is missing.
        w.AddLogZones();
        QVERIFY(!w.Simulation().AnalyzeSolution(true));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Analyze Error:Failed to analyze simulation. File " +
                                                  w.File("global.log") + " not found"});
        // The missing log has to be noticed before anything is cleared, which is why the three
        // zones are still there.
        QCOMPARE(w.Simulation().GetItems(0).size(), 3);
        // The reload of such a directory keeps the case as well.
        QVERIFY(!w.Simulation().ReloadAnalysis());
        QCOMPARE(w.Simulation().GetItems(0).size(), 3);
        // The failed reload gave up before saving or restoring the state of a view.
        QVERIFY(w.m_pSimulation->m_qLog.isEmpty());
    }

    // ------------------------------------------------------- reload

    void reloadAllInTwoViews()
    {
        CScriptedPrompt qPrompt;
        CResultsWorld w;
        QVERIFY(w.WriteRun());
        QVERIFY(WriteQFile(w.File("global_n-100.q"), {IVector3D(5, 4, 3), IVector3D(4, 3, 2)}));
        CKovraSimulation& q = w.Simulation();
        QVERIFY(q.AnalyzeSolution(true));
        const qint64 nZones = q.GetItems(0).size();
        // The formula and the input ids of U are taken down here, since the reload registers the
        // result files and the derived variables again.
        const QString sSpeed = w.Variable("U", 1)->GetFormula(true, false);
        const QList<qint64> qSpeedInputs = w.Variable("U", 1)->GetDependencyIds(false);
        QCOMPARE(qSpeedInputs.size(), 2);
        // Empties the analysis registries, so that the filter and the plot made below are the only
        // ones the reload has to deal with.
        TestAnalysis::ClearRegistries();
        CTestAnalysisKinds qKinds;
        // Placed on the second view, so the reload has to carry over more than what belongs to the
        // first.
        auto* pFilter = new CTestDataFilter(7, w.m_nId, CResultsWorld::SecondView, -1);
        pFilter->SetPropertyString("Name", "probe");
        // The key has to be taken before the reload. The filter is made again, so pFilter must not
        // be used afterwards, and its successor is found by this key.
        const QByteArray qKey = pFilter->SaveToByteArray();
        auto* pPlot = new CTestAnalyzeItem(4);
        pPlot->AddDataSource(TestAnalysis::SourceOn(pPlot, pFilter, {-2}));
        QVERIFY(q.ReloadAnalysis());
        // Destroys what the reload released with deleteLater, so the checks below cannot pass on
        // objects that are about to go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto* pAfter = dynamic_cast<CTestDataFilter*>(CDataFilterManager::Instance()->FindFilterByKey(qKey));
        QVERIFY(pAfter);
        QCOMPARE(pAfter->GetName(), QString("probe"));
        QCOMPARE(pAfter->GetSimulationId(), w.m_nId);
        // The plot itself stays the same object and is neither doubled nor dropped.
        QCOMPARE(CAnalyzeItemManager::Instance()->GetItems(), (QVector<CAnalyzeItem*>{pPlot}));
        TestAnalysis::ClearRegistries();
        QCOMPARE(q.GetItems(0).size(), nZones);
        // The derived variables are bound to the same inputs as before.
        QCOMPARE(w.Variable("U", 1)->GetFormula(true, false), sSpeed);
        // Compared by id: a variable that got a new id in the reload would leave U with another
        // input, even if the formula read the same.
        QCOMPARE(w.Variable("U", 1)->GetDependencyIds(false), qSpeedInputs);
        QCOMPARE(w.Steps(), (QList<qint64>{100, 200}));
        QCOMPARE(w.GridFileCount("za"), 2);
        // Both views are saved before either is restored, because the rebuild in between affects
        // them together, and each gets its own state back.
        QCOMPARE(w.m_pSimulation->m_qLog, (QStringList{"save 1", "save 2", "restore 1 state of 1",
                                                       "restore 2 state of 2"}));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    void moduleReload()
    {
        CScriptedPrompt qPrompt;
        CResultsKovraModule qModule;
        CResultsWorld w;
        QVERIFY(w.WriteRun());
        // The run is written whole and then cut down to step 100, the case in which no menu is
        // shown.
        QFile::remove(w.File("global_n-200.xyzb"));
        CKovraSimulation& q = w.Simulation();
        QVERIFY(q.AnalyzeSolution(true));
        QCOMPARE(w.Steps(), QList<qint64>{100});

        // One step: everything again, without the menu.
        w.m_pSimulation->m_qLog.clear();
        // The restore entry is the sign of a full reload, as loading new steps alone leaves the
        // view states untouched.
        QVERIFY(qModule.ReloadSimulationData(w.m_nId));
        QVERIFY(w.m_pSimulation->m_qLog.contains("restore 1 state of 1"));
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        // Two steps: the menu; closed without a choice, nothing happens.
        QVERIFY(w.WriteStep(200));
        // What counts is the number of steps loaded, still one here, and not the files on disk. So
        // this call reloads everything without asking and picks up step 200; the menu first
        // appears in the next call.
        QVERIFY(qModule.ReloadSimulationData(w.m_nId));
        QCOMPARE(w.Steps(), (QList<qint64>{100, 200}));
        // No menu choice is queued, which stands for closing the menu, and the result is false.
        QVERIFY(!qModule.ReloadSimulationData(w.m_nId));

        // The new steps only, the last one loaded not registered again.
        QVERIFY(w.WriteStep(300));
        // An unchanged zone id shows that the zones were not built again.
        const qint64 nZoneA = w.Zone("za")->GetId();
        w.m_pSimulation->m_qLog.clear();
        // Entry 0 loads the additional steps, entry 1 reloads everything.
        qPrompt.m_qMenuChoices = {0};
        QVERIFY(qModule.ReloadSimulationData(w.m_nId));
        QCOMPARE(w.Steps(), (QList<qint64>{100, 200, 300}));
        QCOMPARE(w.Zone("za")->GetId(), nZoneA);
        // One file for each of the steps 100, 200 and 300. A fourth would mean that step 200 was
        // registered again.
        QCOMPARE(w.GridFileCount("za"), 3);
        QCOMPARE(w.GridFileCount("zb"), 3);
        // No view state was saved or restored, as the views stay in place.
        QVERIFY(w.m_pSimulation->m_qLog.isEmpty());

        // Everything again from the menu's second entry.
        qPrompt.m_qMenuChoices = {1};
        QVERIFY(qModule.ReloadSimulationData(w.m_nId));
        QVERIFY(w.m_pSimulation->m_qLog.contains("restore 2 state of 2"));
        // Still three after the full reload, so the old registrations went before the files were
        // registered again.
        QCOMPARE(w.GridFileCount("za"), 3);
        // The menu was shown three times, with its two entries.
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList(QVector<QString>(3, "M:Load additional transient data|Reload all simulations' data").toList()));

        // Not for an edit simulation or an unknown id.
        q.SetMode(0);
        // Mode 0 is an edit simulation. Both refusals come without a menu or a message of their
        // own.
        QVERIFY(!qModule.ReloadSimulationData(w.m_nId));
        QVERIFY(!qModule.ReloadSimulationData(w.m_nId + 1000));
    }

private:
    // Held by pointer, so that init and cleanup can start and end it around each test and not just
    // once for the whole class.
    std::unique_ptr<CCurrentDirGuard> m_pDirGuard;
};

QTEST_MAIN(TestKovraResults)
#include "tst_kovraresults.moc"
