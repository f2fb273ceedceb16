// The Grusk block and its boundary-condition selectables: numbering of the
// BCs, the selectables' texts, drawable, clones and plane cuts (on a CGNS
// grid written by the CGNS library), the view states that keep or delete
// them, transforms, the grid found again after the case folder moved, and
// the STAR-CD import.
#include "grid/gridmanager.h"
#include "modules/grusk/gruskbcselectable.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "render/drawable/unsbcdrawable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "support/cgnsfixture.h"
#include "support/scriptedprompt.h"

#include <QDataStream>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

using namespace CgnsFixture;

namespace {

// View 1 holds the simulation of every test here, since init adds it there; view 2 is joined only
// by the clone test.
const qint64 s_nGruskView = 1;
const qint64 s_nGruskSecondView = 2;

// Delivers the pending deferred deletions of all objects at once. A test function does not return
// to the event loop between its steps, so a selectable handed to deleteLater would otherwise still
// be there when the next check counts them.
void FlushGruskDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The BC indexes of the block's BC selectables in the view, in manager order.
QVector<qint64> GruskBCIndexes(const CGruskUnsBlock* pBlock, qint64 nViewId)
{
    QVector<qint64> q;
    // The mask 2 picks the BC selectables; the block's own main selectable answers 1 and so stays
    // out of the list.
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, pBlock->GetSimulationId(),
                                                                               pBlock->GetId(), 2)) {
        auto* pBC = dynamic_cast<CGruskBCSelectable*>(p);
        // A selectable of another class is listed as -100 instead of being skipped, so it makes
        // the comparison fail rather than pass unnoticed.
        q << (pBC ? pBC->GetBCIndex() : -100);
    }
    return q;
}

// Gives null when the BC has no selectable in that view, because value(0) of an empty list is a
// null pointer. Most callers use the result unchecked, so they must have added the BC with
// selectables first.
CGruskBCSelectable* GruskBC(const CGruskUnsBlock* pBlock, qint64 nViewId, qint64 nIndex)
{
    return dynamic_cast<CGruskBCSelectable*>(pBlock->FindBCSelectables(nViewId, nIndex).value(0));
}

// Refresh comes after the assignment so that it works from the new matrix and not from the default
// one.
STransform GruskTransform(const DMatrix4x4& d)
{
    STransform s;
    s.m_dMatrix = d;
    s.Refresh();
    return s;
}

// Four nodes make one quad, and nStart is the CGNS element number of the first. Eight connectivity
// entries from element 3 give the range 3 to 3 + 8 / 4 - 1 = 4.
SSection GruskQuads(const QString& sName, qint64 nStart, const QVector<qint64>& qConnectivity)
{
    SSection s;
    s.m_sName = sName;
    s.m_nType = CGNS_ENUMV(QUAD_4);
    s.m_qConnectivity = qConnectivity;
    s.m_nStart = nStart;
    s.m_nEnd = nStart + qConnectivity.size() / 4 - 1;
    return s;
}

// Two hexahedra from x 0 to 2. The grid lists its face sets by name:
// "InflowA" (bottom quad at x 0..1), "InflowB" (bottom quad at x 1..2) and
// "wall" (both top quads), which BCs 1, 2 and 3 take.
QString WriteGruskGrid(const QString& sPath)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    // 3 x 2 x 2 points make 12 nodes and two cells. The cells take elements 1 and 2, which is why
    // the quads are numbered from 3.
    SZone s = HexBlock(3, 2, 2);
    // The bottom quads become elements 3 and 4, the top ones 5 and 6; the face sets below refer to
    // these numbers. Changing a start or adding a quad shifts the ranges there too.
    s.m_qSections << GruskQuads("Bottom", 3, {1, 4, 5, 2, 2, 5, 6, 3}) << GruskQuads("Top", 5, {7, 8, 11, 10, 8, 9, 12, 11});
    // Written in the opposite order to the names, so the BC numbers do not follow the file: BC 1
    // takes InflowA although it is written last.
    s.m_qBocos << SBoco{"wall", 5, 6} << SBoco{"InflowB", 4, 4} << SBoco{"InflowA", 3, 3};
    QString sError;
    SBase sBase;
    sBase.m_qZones << s;
    // An empty string means success; otherwise the caller gets the error text to show in its
    // QVERIFY2.
    return Write(sPath, {sBase}, &sError) ? QString() : sError;
}

} // namespace

// Each test runs against a fresh simulation in the first view and a fresh scripted prompt, so
// indexes start at 1 and the recorded messages start empty. Blocks are made through the simulation
// and reached by id; the tests do not delete them themselves.
class TestGruskBlock : public QObject
{
    Q_OBJECT

    CGruskSimulation* m_pSimulation = nullptr;
    // The id that cleanup discards. A test that replaces the simulation must store the new id
    // here, as the moved-folder test does.
    qint64 m_nSimulationId = -1;
    CScriptedPrompt* m_pPrompt = nullptr;

    // CreateItem returns only an id, so the block is looked up again; the result is null if the
    // item is not a Grusk block.
    CGruskUnsBlock* NewBlock()
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        return dynamic_cast<CGruskUnsBlock*>(m_pSimulation->FindItem(nId, -1));
    }

private slots:
    // Both managers are asked for once up front, so they exist before the first test adds a
    // simulation.
    void initTestCase()
    {
        CGridManager::Instance();
        CSolutionManager::Instance();
    }

    // The prompt is made before the simulation and deleted after it, so it is there for whatever
    // the simulation asks or reports. It is not passed on to anything: tests queue file answers in
    // m_qFiles and read m_qMessages.
    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pSimulation = new CGruskSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nGruskView);
    }

    void cleanup()
    {
        // Discarding may leave objects waiting for deferred deletion. They are flushed here, so
        // that none of them reaches the next test or outlives the prompt.
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        FlushGruskDeletes();
        delete m_pPrompt;
    }

    // Indexes run on from the last one; each BC gets a Grusk BC selectable
    // with its drawable under the block's main selectable.
    void bcsAndTheirSelectables()
    {
        CGruskUnsBlock* pBlock = NewBlock();
        QVERIFY(pBlock);
        QCOMPARE(pBlock->GetText(0), QString("NONAME"));
        QCOMPARE(pBlock->GetInt("#GridType", 0), qint64(2));
        QCOMPARE(pBlock->GetGridScale(), 999999.0);
        QCOMPARE(pBlock->AddBC("inlet", 0, true), qint64(1));
        QCOMPARE(pBlock->AddBC("outlet", 1, true), qint64(2));
        QCOMPARE(pBlock->AddBC("side", 2, true), qint64(3));
        // Only the pack goes. BC 2 keeps its selectable until CreateMainSelectable below brings
        // the two into line.
        pBlock->RemovePack("BC.2");
        // The next index is 4, neither the freed 2 nor the count of remaining BCs plus one, which
        // would collide with BC 3. The false leaves this BC without a selectable for now.
        QCOMPARE(pBlock->AddBC("last", 3, false), qint64(4));
        // The default -7 comes back, which shows that AddBC stores no subtype.
        QCOMPARE(pBlock->GetInt("BC.1.BCSubType", -7), qint64(-7));
        pBlock->SetGridScale(0.5);
        QCOMPARE(pBlock->GetDouble("Grid.Scale", 0), 0.5);

        CGruskBCSelectable* pBC = GruskBC(pBlock, s_nGruskView, 1);
        QVERIFY(pBC);
        QCOMPARE(pBC->GetMask(), qint64(2));
        QCOMPARE(pBC->GetColumnCount(), qint64(2));
        QVERIFY(pBC->IsMainSelectable());
        QVERIFY(pBC->CanCalculatePlaneIntersection());
        QCOMPARE(pBC->GetParent(), pBlock->GetMainSelectable(s_nGruskView));
        QCOMPARE(pBlock->GetMainSelectable(s_nGruskView)->GetMask(), qint64(1));
        QCOMPARE(pBC->GetOwnDrawables().size(), 1);
        auto* pDrawable = dynamic_cast<CUnsBCDrawable*>(pBC->GetOwnDrawables().first());
        QVERIFY(pDrawable);
        QCOMPARE(pDrawable->GetName(), QString("inlet"));
        QCOMPARE(pDrawable->GetDisplayType(), 1);

        // The pack decides: a BC taken out of it loses its selectables, a
        // BC added without them gets them.
        pBlock->CreateMainSelectable(s_nGruskView);
        FlushGruskDeletes();
        // BC 2 lost its selectable and BC 4 gained one. The new one is registered last, hence the
        // order 1, 3, 4.
        QCOMPARE(GruskBCIndexes(pBlock, s_nGruskView), (QVector<qint64>{1, 3, 4}));
        pBlock->RemoveBCSelectables(-1, 3);
        FlushGruskDeletes();
        QCOMPARE(GruskBCIndexes(pBlock, s_nGruskView), (QVector<qint64>{1, 4}));
    }

    void bcTexts_data()
    {
        QTest::addColumn<int>("nType");
        QTest::addColumn<QString>("sStatus");
        QTest::addColumn<QString>("sTypeText");
        QTest::newRow("wall") << 0 << "Face inlet [Wall]" << "Wall";
        QTest::newRow("2D") << 3 << "Face inlet [2D]" << "2D";
        // Type 4 has an empty text; it is also the type that the STAR-CD import gives its BCs.
        QTest::newRow("no type") << 4 << "Face inlet []" << "";
        // 99 and -1 lie past the two ends of the list and must give an empty text instead of an
        // invalid access.
        QTest::newRow("outside the list") << 99 << "Face inlet []" << "";
        QTest::newRow("negative") << -1 << "Face inlet []" << "";
    }

    void bcTexts()
    {
        QFETCH(int, nType);
        QFETCH(QString, sStatus);
        QFETCH(QString, sTypeText);
        CGruskUnsBlock* pBlock = NewBlock();
        pBlock->AddBC("inlet", nType, true);
        CGruskBCSelectable* pBC = GruskBC(pBlock, s_nGruskView, 1);
        QCOMPARE(pBC->GetStatusbarString(), sStatus);
        QCOMPARE(pBC->GetColumnText(0), QString("inlet"));
        QCOMPARE(pBC->GetColumnText(1), sTypeText);
        // There are two columns, so 2 and -1 are the nearest indexes outside the valid range.
        QCOMPARE(pBC->GetColumnText(2), QString());
        QCOMPARE(pBC->GetColumnText(-1), QString());
        // A selectable whose block is gone names nothing.
        CGruskBCSelectable qOrphan(2, m_nSimulationId, s_nGruskView, 4711, 1, false);
        // The simulation exists but holds no item 4711, so the block lookup fails and the texts
        // have to come out empty.
        QCOMPARE(qOrphan.GetStatusbarString(), QString());
        QCOMPARE(qOrphan.GetColumnText(0), QString());
    }

    void cloneInAnotherView()
    {
        // The second view joins before the BCs are added, so that BC 2 gets a selectable there as
        // well; the colour check near the end dereferences it.
        CSimulationManager::Instance()->AddSimulationToViewer(m_nSimulationId, s_nGruskSecondView, -1);
        CGruskUnsBlock* pBlock = NewBlock();
        // The first BC only takes index 1, so that the cloned one is number 2 and a clone that did
        // not carry its index over would show.
        pBlock->AddBC("inlet", 0, false);
        pBlock->AddBC("outlet", 0, true);
        CGruskBCSelectable* pBC = GruskBC(pBlock, s_nGruskView, 2);
        pBC->SetShadeColor(QColor(10, 200, 30), false);
        pBC->SetDisplayType(2, false);
        // View 3 is one the simulation was never added to, so the clone is the only selectable of
        // the block there.
        ISelectable* pClone = pBC->Clone(3, pBlock->GetId());
        auto* pGruskClone = dynamic_cast<CGruskBCSelectable*>(pClone);
        QVERIFY(pGruskClone);
        QCOMPARE(pGruskClone->GetBCIndex(), qint64(2));
        QCOMPARE(pClone->GetMask(), qint64(2));
        QCOMPARE(pClone->GetViewId(), qint64(3));
        QVERIFY(CSelectableManager::Instance()->GetSelectablesOfItem(3, m_nSimulationId, pBlock->GetId(), 2)
                    .contains(pClone));
        // The drawable states came along (the legend's view is the clone's own).
        QCOMPARE(pGruskClone->GetOwnDrawables().size(), 1);
        QCOMPARE(pGruskClone->GetOwnDrawables().first()->GetDisplayType(), 2);
        QCOMPARE(pClone->GetShadeColor(), QColor(10, 200, 30));
        // The colour set in the first view has to stay there: the selectable of the same BC in the
        // second view keeps its own.
        QVERIFY(GruskBC(pBlock, s_nGruskSecondView, 2)->GetShadeColor() != QColor(10, 200, 30));
        // The clone sits in a view that the simulation does not belong to, so the test takes it
        // out by hand.
        CSelectableManager::Instance()->UnregisterSelectable(pClone, true);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, s_nGruskSecondView);
    }

    // The bytes and the JSON bring back each BC selectable's drawable
    // states; BC selectables they do not name are deleted, entries for BCs
    // without a selectable are skipped.
    void viewStates()
    {
        CGruskUnsBlock* pBlock = NewBlock();
        for (const char* sz : {"a", "b", "c"})
            pBlock->AddBC(sz, 0, true);
        const QColor qRed(200, 0, 0);
        // Red is set before both snapshots are taken, so the bytes and the JSON both hold it for
        // BC 3.
        GruskBC(pBlock, s_nGruskView, 3)->SetShadeColor(qRed, false);
        const QByteArray qBytes = pBlock->GetViewState(s_nGruskView);
        const QJsonObject qJson = pBlock->WriteDisplayState(s_nGruskView);
        // -1 names no view: saving yields nothing and both ways of restoring report failure.
        QVERIFY(pBlock->GetViewState(-1).isEmpty());
        QVERIFY(!pBlock->SetViewState(qBytes, -1, 1.0));
        QVERIFY(!pBlock->ReadDisplayState(qJson, -1, 1.0));

        // Bytes that list 1, 7 and 3 (in that order).
        QByteArray qSome;
        {
            QDataStream s(&qSome, QIODevice::WriteOnly);
            // The layout is a count, then a BC index and its drawable states for each entry, with
            // counts and indexes as qint64. The unknown 7 stands in the middle, so its states must
            // be read past for the entry of BC 3 to be found.
            s << qint64(3) << qint64(1) << GruskBC(pBlock, s_nGruskView, 1)->SaveDrawableStates() << qint64(7)
              << GruskBC(pBlock, s_nGruskView, 1)->SaveDrawableStates() << qint64(3)
              << GruskBC(pBlock, s_nGruskView, 3)->SaveDrawableStates();
        }
        // Blue replaces the saved red, so finding red again afterwards proves that the states were
        // restored.
        GruskBC(pBlock, s_nGruskView, 3)->SetShadeColor(Qt::blue, false);
        QVERIFY(pBlock->SetViewState(qSome, s_nGruskView, 1.0));
        FlushGruskDeletes();
        // BC 2 is not named in the bytes and loses its selectable; 7 matches no BC and adds none.
        QCOMPARE(GruskBCIndexes(pBlock, s_nGruskView), (QVector<qint64>{1, 3}));
        QCOMPARE(GruskBC(pBlock, s_nGruskView, 3)->GetShadeColor(), qRed);

        // The full JSON after the selectables were made again.
        pBlock->CreateMainSelectable(s_nGruskView);
        GruskBC(pBlock, s_nGruskView, 3)->SetShadeColor(Qt::blue, false);
        QVERIFY(pBlock->ReadDisplayState(qJson, s_nGruskView, 1.0));
        // The JSON names all three BCs, so none is deleted. BC 2 stands last because its
        // selectable was made anew while those of 1 and 3 stayed.
        QCOMPARE(GruskBCIndexes(pBlock, s_nGruskView), (QVector<qint64>{1, 3, 2}));
        QCOMPARE(GruskBC(pBlock, s_nGruskView, 3)->GetShadeColor(), qRed);

        // Cut short anywhere, the bytes change nothing.
        for (int n = 0; n < qBytes.size(); n += 7)
            QVERIFY(!pBlock->SetViewState(qBytes.left(n), s_nGruskView, 1.0));
        // A refused call that had already posted deletions would lose its selectables here, so the
        // count below covers deferred deletions too. The lengths tried run 0, 7, 14 and so on,
        // always short of the full size.
        FlushGruskDeletes();
        QCOMPARE(GruskBCIndexes(pBlock, s_nGruskView).size(), 3);
    }

    // t x G with matrices that do not commute.
    void transformsCompose()
    {
        CGruskUnsBlock* pBlock = NewBlock();
        // G moves by 1 and T scales by 2. One product takes the origin to x 2 and the other to x
        // 1, so a swapped order cannot pass.
        DMatrix4x4 dG;
        dG.Translate(DVector3D(1, 0, 0));
        DMatrix4x4 dT;
        dT.Scale(DVector3D(2, 2, 2));
        pBlock->SetGridTransform(dG);
        pBlock->SetTransform(GruskTransform(dT), true);
        QCOMPARE(pBlock->GetGridTransform(), dT * dG);
        QVERIFY(!(dT * dG == dG * dT));
        // With false the new matrix replaces the product built above: the result is T alone, not T
        // x T x G.
        pBlock->SetTransform(GruskTransform(dT), false);
        QCOMPARE(pBlock->GetGridTransform(), dT);
    }

    // A plane through the block that misses one BC's faces leaves that BC's
    // outputs empty; another BC and the block itself are cut.
    void planeCutsOnlyTheBCFaces()
    {
        QTemporaryDir qDir;
        const QString sError = WriteGruskGrid(qDir.filePath("two.cgns"));
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
        CGruskUnsBlock* pBlock = NewBlock();
        pBlock->SetString("Grid.AbsoluteFileName", qDir.filePath("two.cgns"), QString());
        pBlock->LoadGrid();
        // -1 stands for a grid without an issue. Checking it first keeps a failed load from
        // looking like an empty cut further down.
        QCOMPARE(pBlock->GetGridIssue(), qint64(-1));
        for (const char* sz : {"InflowA", "InflowB", "wall"})
            pBlock->AddBC(sz, 0, true);
        // The coefficients describe x - 0.5 = 0, a plane inside the first cell. It crosses InflowA
        // (x 0 to 1) and the wall but misses InflowB (x 1 to 2).
        const double dPlane[4] = {1, 0, 0, -0.5};
        // Returns the summed size of the points, triangles, chains and lines, so 0 means that all
        // four are empty. Per-point lists of unequal length give -1, which fails the checks for 0
        // as well as those for more than 0.
        auto Cut = [&](ISelectable* p) {
            QVector<DVector3D> qPoints;
            QVector<IVector3D> qA, qB, qTriangles;
            QVector<double> qWeights;
            QVector<QVector<qint64>> qChains;
            QVector<qint64> qLines;
            p->CalculatePlaneIntersection(dPlane, qPoints, qA, qB, qWeights, -1.0, qTriangles, qChains, qLines);
            // Every per-point output has one entry per point.
            if (qA.size() != qPoints.size() || qB.size() != qPoints.size() || qWeights.size() != qPoints.size())
                return -1;
            return qPoints.size() + qTriangles.size() + qChains.size() + qLines.size();
        };
        QCOMPARE(Cut(GruskBC(pBlock, s_nGruskView, 2)), 0);
        QVERIFY(Cut(GruskBC(pBlock, s_nGruskView, 1)) > 0);
        QVERIFY(Cut(pBlock->GetMainSelectable(s_nGruskView)) > 0);
        // A BC beyond the grid's face sets has no faces to cut.
        pBlock->AddBC("extra", 0, true);
        QCOMPARE(Cut(GruskBC(pBlock, s_nGruskView, 4)), 0);
    }

    // Saved beside its grid folder, moved, reopened: the grid is found by
    // its relative name, and the new absolute name is stored.
    void gridFoundAfterTheFolderMoved()
    {
        QTemporaryDir qRoot;
        const QString sA = qRoot.filePath("a"), sB = qRoot.filePath("b");
        const QString sError = WriteGruskGrid(sA + "/mesh/g.cgns");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
        CGruskUnsBlock* pBlock = NewBlock();
        pBlock->SetString("Grid.AbsoluteFileName", sA + "/mesh/g.cgns", QString());
        // The save comes before Serialize is looked at, because the relative name is formed
        // against the folder of the case file: a/mesh/g.cgns seen from a/case.orvik is
        // mesh/g.cgns.
        QVERIFY(CSimulationFile::Save(sA + "/case.orvik", "Grusk", m_pSimulation, -1));
        {
            QByteArray qBytes = pBlock->Serialize();
            QDataStream s(qBytes);
            QByteArray qItem;
            QString sRelative;
            // The item's own bytes come first in the stream and have to be read to reach the
            // relative name behind them.
            s >> qItem >> sRelative;
            QCOMPARE(sRelative, QString("mesh/g.cgns"));
        }
        // The first simulation goes before the folder is renamed, so nothing of it can answer for
        // the reopened one. pBlock dangles from here until it is assigned again.
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        FlushGruskDeletes();
        // After the rename the stored absolute name leads nowhere, so only the relative name can
        // find the grid.
        QVERIFY(QDir().rename(sA, sB));
        // The new id goes into the member so that cleanup discards the reopened simulation.
        m_nSimulationId = CSimulationFile::Open(sB + "/case.orvik", "Grusk", [] { return new CGruskSimulation; },
                                                s_nGruskView);
        m_pSimulation = dynamic_cast<CGruskSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
        // If opening failed, the messages caught by the prompt become the failure text.
        QVERIFY2(m_pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        pBlock = dynamic_cast<CGruskUnsBlock*>(m_pSimulation->GetItems(0).value(0));
        QVERIFY(pBlock);
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), sB + "/mesh/g.cgns");
        QCOMPARE(pBlock->GetGridIssue(), qint64(-1));
        // 3 x 2 x 2 = 12 points show that the grid itself was read and not just its name updated.
        QCOMPARE(pBlock->GetPointCount(), qint64(12));
    }

    void starCDImport_data()
    {
        QTest::addColumn<QByteArray>("qContent");
        QTest::addColumn<QStringList>("qBCs");
        // The name is the text after the second comma. Region 3 repeats inlet, so three RDEF lines
        // make two BCs.
        QTest::newRow("repeats kept once")
            << QByteArray("PROSTAR\nRDEF 1,WALL,inlet\nRDEF 2,WALL,outlet\nRDEF 3,WALL,inlet\n")
            << QStringList{"inlet", "outlet"};
        QTest::newRow("no RDEF") << QByteArray("VERTEX 1\nCELL 2\n") << QStringList{};
        // Only the last line gives a BC, and the blank after its comma stays part of the name.
        QTest::newRow("lower case and indented lines") << QByteArray("rdef 5,X\n RDEF 6,Y\nRDEF 7,WALL, far\n")
                                                       << QStringList{" far"};
    }

    void starCDImport()
    {
        QFETCH(QByteArray, qContent);
        QFETCH(QStringList, qBCs);
        QTemporaryDir qDir;
        // The second dot is deliberate input: only the last suffix may be swapped for vrt, giving
        // case.run2.vrt and not case.vrt.
        const QString sFile = qDir.filePath("case.run2.inp");
        {
            // The inner scope closes the file, so its content is on disk before the import opens
            // it.
            QFile qFile(sFile);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write(qContent);
        }
        m_pPrompt->m_qFiles << sFile;
        QVERIFY(m_pSimulation->ImportStarCD());
        QVERIFY(m_pPrompt->m_qMessages.value(0).startsWith("O:Select Star CD file:"));
        QCOMPARE(m_pSimulation->GetItems(0).size(), 1);
        auto* pBlock = dynamic_cast<CGruskUnsBlock*>(m_pSimulation->GetItems(0).first());
        QVERIFY(pBlock);
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), qDir.filePath("case.run2.vrt"));
        QStringList qNames;
        for (qint64 nIndex : pBlock->GetBCIndexes()) {
            qNames << pBlock->GetString(QString("BC.%1.Name").arg(nIndex), QString());
            // An imported BC gets type 4, whose text is empty, and no subtype, so the default -7
            // comes back.
            QCOMPARE(pBlock->GetInt(QString("BC.%1.BCType").arg(nIndex), 0), qint64(4));
            QCOMPARE(pBlock->GetInt(QString("BC.%1.BCSubType").arg(nIndex), -7), qint64(-7));
        }
        QCOMPARE(qNames, qBCs);
        // Each imported BC has its selectable in the view, in index order; without RDEF lines both
        // lists are empty.
        QCOMPARE(GruskBCIndexes(pBlock, s_nGruskView), pBlock->GetBCIndexes());
        QVERIFY(pBlock->GetMainSelectable(s_nGruskView));
    }

    // No file chosen, or one that cannot be read: no block, no undo step.
    void starCDImportFails()
    {
        // The open action brackets both attempts, so a change recorded by either would show up as
        // an undo step once it ends.
        m_pSimulation->startAction();
        // No file is queued in the prompt, which acts as a cancelled file dialog.
        QVERIFY(!m_pSimulation->ImportStarCD());
        m_pPrompt->m_qFiles << QDir::temp().filePath("no-such-case-4711.inp");
        QVERIFY(!m_pSimulation->ImportStarCD());
        m_pSimulation->endAction(false);
        // Two file questions and one error: the cancelled dialog adds no message of its own.
        QCOMPARE(m_pPrompt->m_qMessages.size(), 3);
        QCOMPARE(m_pPrompt->m_qMessages[2], QString("C:Import TLMB:Failed to open the selected file"));
        QVERIFY(m_pSimulation->GetItems(-1).isEmpty());
        QCOMPARE(m_pSimulation->GetUndoCount(), 0);
    }
};

// The moc output is included after the class because Q_OBJECT is used in a source file and not in
// a header.
QTEST_MAIN(TestGruskBlock)
#include "tst_gruskblock.moc"
