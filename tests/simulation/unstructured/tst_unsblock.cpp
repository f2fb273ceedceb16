// The unstructured block as an item: its grid file found again after the
// case folder moved (CGNS files written by the CGNS library), transforms,
// boundary conditions with their selectables in several views, the binary
// and JSON display states of those selectables, link bytes and counts.
#include "grid/gridmanager.h"
#include "modules/tirsa/tirsabcselectable.h"
#include "modules/tirsa/tirsasimulation.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationfile.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "solution/solutionmanager.h"
#include "support/cgnsfixture.h"
#include "support/scriptedprompt.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const qint64 s_nView = 1;
const qint64 s_nSecondView = 2;

void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The BC indexes of a view's BC selectables of the block, in manager order.
QVector<qint64> BCIndexes(const CUnsBlock* pBlock, qint64 nViewId)
{
    QVector<qint64> q;
    for (ISelectable* p :
         CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, pBlock->GetSimulationId(), pBlock->GetId(), 2))
        q << dynamic_cast<CTirsaBCSelectable*>(p)->GetBCIndex();
    return q;
}

DMatrix4x4 Translation(double x, double y, double z)
{
    DMatrix4x4 d;
    d.Translate(DVector3D(x, y, z));
    return d;
}

STransform TransformOf(const DMatrix4x4& d)
{
    STransform s;
    s.m_dMatrix = d;
    s.Refresh();
    return s;
}

// A binary view state built by hand: (index, drawable-state bytes) entries.
QByteArray ViewState(const QVector<QPair<qint64, QByteArray>>& qEntries)
{
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    s << qint64(qEntries.size());
    for (const auto& e : qEntries)
        s << e.first << e.second;
    return q;
}

QByteArray NoDrawables()
{
    QByteArray q;
    QDataStream s(&q, QIODevice::WriteOnly);
    s << qint64(0);
    return q;
}

QString WriteGrid(const QString& sPath)
{
    QDir().mkpath(QFileInfo(sPath).absolutePath());
    QString sError;
    CgnsFixture::SBase sBase;
    sBase.m_qZones << CgnsFixture::HexBlock(3, 3, 3);
    if (!CgnsFixture::Write(sPath, {sBase}, &sError))
        return sError;
    return QString();
}

} // namespace

class TestUnsBlock : public QObject
{
    Q_OBJECT

    CTirsaSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    CScriptedPrompt* m_pPrompt = nullptr;

    CUnsBlock* NewBlock()
    {
        const qint64 nId = m_pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        return dynamic_cast<CUnsBlock*>(m_pSimulation->FindItem(nId, -1));
    }

private slots:
    void initTestCase()
    {
        // The grid and solution managers outlive every simulation.
        CGridManager::Instance();
        CSolutionManager::Instance();
    }

    void init()
    {
        m_pPrompt = new CScriptedPrompt;
        m_pSimulation = new CTirsaSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nView);
    }

    void cleanup()
    {
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        FlushDeletes();
        delete m_pPrompt;
    }

    void newBlockAndBCs()
    {
        auto* pBlock = NewBlock();
        QCOMPARE(pBlock->GetType(), qint64(0));
        QCOMPARE(pBlock->GetSelectableMask(), qint64(1));
        QCOMPARE(pBlock->GetInt("#GridType", 0), qint64(2));
        QCOMPARE(pBlock->GetText(0), QString("NONAME"));
        QVERIFY(pBlock->GetBCIndexes().isEmpty());
        QCOMPARE(pBlock->GetScale(), 999999.0);

        QCOMPARE(pBlock->AddBC("inlet", 1, false), qint64(1));
        QCOMPARE(pBlock->AddBC("wall", 4, false), qint64(2));
        // The Default sub-type is not stored and reads 1.
        QCOMPARE(pBlock->GetInt("BC.1.BCSubType", -7), qint64(-7));
        QCOMPARE(pBlock->GetInt("BC.1.BCSubType", 1), qint64(1));
        pBlock->SetBCType(1, 0);
        QCOMPARE(pBlock->GetInt("BC.1.BCType", -7), qint64(-7));
        QCOMPARE(pBlock->GetInt("BC.1.BCType", 0), qint64(0));
        // A BC of only default values still exists and takes its own index.
        QCOMPARE(pBlock->AddBC(QString(), 0, false), qint64(3));
        QCOMPARE(pBlock->AddBC("next", 0, false), qint64(4));
        QCOMPARE(pBlock->GetBCIndexes(), (QVector<qint64>{1, 2, 3, 4}));
        QCOMPARE(pBlock->GetString("BC.3.Name", "x"), QString());
        QCOMPARE(pBlock->GetBCParameter(1, "Mach"), 999999.0);

        // Counts and link bytes need a registered grid.
        QCOMPARE(pBlock->GetPointCount(), qint64(0));
        QCOMPARE(pBlock->GetCellCount(), qint64(0));
        QVERIFY(pBlock->GetLinkGroup().isEmpty());
        QVERIFY(pBlock->GetLinkSignature().isEmpty());
    }

    // One BC selectable per view, under that view's main selectable; the
    // selectable names and types its BC; a copied view keeps the indexes.
    void bcSelectablesInEveryView()
    {
        CSimulationManager::Instance()->AddSimulationToViewer(m_nSimulationId, s_nSecondView, -1);
        auto* pBlock = NewBlock();
        const qint64 nIndex = pBlock->AddBC("inlet", 1, true);
        for (qint64 nView : {s_nView, s_nSecondView}) {
            const QList<ISelectable*> q = pBlock->GetBCSelectables(nView, nIndex);
            QCOMPARE(q.size(), 1);
            QCOMPARE(q.first()->GetViewId(), nView);
            QCOMPARE(q.first()->GetParent(), pBlock->GetMainSelectable(nView));
            QVERIFY(pBlock->GetMainSelectable(nView)->CanCalculateISOSurface());
        }
        QCOMPARE(pBlock->GetBCSelectables(-1, nIndex).size(), 2);
        ISelectable* pBC = pBlock->GetBCSelectables(s_nView, nIndex).first();
        QCOMPARE(pBC->GetStatusbarString(), QString("Face inlet [Farfield]"));
        QCOMPARE(pBC->GetColumnText(1), QString("Farfield"));
        pBlock->SetString("BC.1.Name", "in %2 let", QString());
        pBlock->SetBCType(nIndex, 9);
        QCOMPARE(pBC->GetStatusbarString(), QString("Face in %2 let []"));
        QCOMPARE(pBC->GetColumnText(0), QString("in %2 let"));
        QCOMPARE(pBC->GetColumnText(2), QString());

        // Reusing: a second creation makes no second selectable.
        pBlock->CreateBCSelectable(-1, nIndex);
        QCOMPARE(pBlock->GetBCSelectables(-1, nIndex).size(), 2);
        // A BC that is gone loses its selectables when the block refreshes them.
        pBlock->AddBC("outlet", 1, true);
        pBlock->RemovePack("BC.1");
        pBlock->CreateMainSelectable(-1);
        FlushDeletes();
        QCOMPARE(BCIndexes(pBlock, s_nView), (QVector<qint64>{2}));
        QCOMPARE(BCIndexes(pBlock, s_nSecondView), (QVector<qint64>{2}));

        m_pSimulation->UpdateViewItems(3, s_nView);
        QCOMPARE(BCIndexes(pBlock, 3), (QVector<qint64>{2}));
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, 3);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, s_nSecondView);
    }

    void binaryViewState()
    {
        auto* pBlock = NewBlock();
        for (const char* sz : {"a", "b", "c"})
            pBlock->AddBC(sz, 0, true);
        // Each BC selectable carries the drawable of its faces.
        const auto States = [&](qint64 nIndex) {
            return pBlock->GetBCSelectables(s_nView, nIndex).value(0)->SaveDrawableStates();
        };
        const QByteArray qFull = pBlock->GetViewState(s_nView);
        QCOMPARE(qFull, ViewState({{1, States(1)}, {2, States(2)}, {3, States(3)}}));
        QVERIFY(States(1) != NoDrawables());
        QVERIFY(pBlock->GetViewState(-1).isEmpty());
        QVERIFY(!pBlock->SetViewState(qFull, -1, 1.0));

        // A state cut anywhere, or with a count its bytes cannot hold, changes nothing.
        for (int n = 0; n < qFull.size(); ++n)
            QVERIFY2(!pBlock->SetViewState(qFull.left(n), s_nView, 1.0), qPrintable(QString::number(n)));
        QByteArray qAbsurd = qFull;
        qAbsurd[0] = char(0x40);
        QVERIFY(!pBlock->SetViewState(qAbsurd, s_nView, 1.0));
        // A BC selectable that refuses its states ends the restore; none is removed.
        QVERIFY(!pBlock->SetViewState(ViewState({{1, NoDrawables()}}), s_nView, 1.0));
        FlushDeletes();
        QCOMPARE(BCIndexes(pBlock, s_nView), (QVector<qint64>{1, 2, 3}));

        // Entries for 1 and 3 (and one for a BC without a selectable) keep 1 and 3.
        QVERIFY(pBlock->SetViewState(ViewState({{1, States(1)}, {9, States(1)}, {3, States(3)}}), s_nView, 1.0));
        FlushDeletes();
        QCOMPARE(BCIndexes(pBlock, s_nView), (QVector<qint64>{1, 3}));
        QVERIFY(pBlock->SetViewState(s_nView, ViewState({})));
        FlushDeletes();
        QVERIFY(BCIndexes(pBlock, s_nView).isEmpty());
    }

    void jsonViewState()
    {
        auto* pBlock = NewBlock();
        for (const char* sz : {"a", "b", "c"})
            pBlock->AddBC(sz, 0, true);
        const QJsonArray qBCs = pBlock->WriteDisplayState(s_nView).value("bcs").toArray();
        QCOMPARE(qBCs.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(qBCs[i].toObject().value("bcIndex").toInt(), i + 1);
            QCOMPARE(qBCs[i].toObject().value("drawables").toArray().size(), 1);
        }
        // The drawables of one BC, as they are written.
        const QByteArray qDrawables =
            QJsonDocument(qBCs[0].toObject().value("drawables").toArray()).toJson(QJsonDocument::Compact);
        QVERIFY(pBlock->WriteDisplayState(-1).isEmpty());
        QVERIFY(!pBlock->ReadDisplayState(pBlock->WriteDisplayState(s_nView), -1, 1.0));

        auto Read = [&](const char* szJson) {
            const QByteArray qJson = QByteArray(szJson).replace("%D", qDrawables);
            return pBlock->ReadDisplayState(QJsonDocument::fromJson(qJson).object(), s_nView, 1.0);
        };
        // No "bcs" array: nothing said about the BCs.
        QVERIFY(Read(R"({"other":1})"));
        QVERIFY(Read(R"({"bcs":{"bcIndex":2}})"));
        FlushDeletes();
        QCOMPARE(BCIndexes(pBlock, s_nView), (QVector<qint64>{1, 2, 3}));
        // A refused drawable list ends the restore; none is removed.
        QVERIFY(!Read(R"({"bcs":[{"bcIndex":1,"drawables":[]}]})"));
        FlushDeletes();
        QCOMPARE(BCIndexes(pBlock, s_nView), (QVector<qint64>{1, 2, 3}));
        // Indexes are truncated; entries of the wrong shape are skipped.
        QVERIFY(Read(R"({"bcs":[{"bcIndex":"1"},5,{"bcIndex":1e300},{"bcIndex":3.7,"drawables":%D},)"
                     R"({"bcIndex":1,"drawables":%D}]})"));
        FlushDeletes();
        QCOMPARE(BCIndexes(pBlock, s_nView), (QVector<qint64>{1, 3}));
        QVERIFY(Read(R"({"bcs":[]})"));
        FlushDeletes();
        QVERIFY(BCIndexes(pBlock, s_nView).isEmpty());
    }

    // Saved next to its grid folder, moved, reopened: the grid is found
    // through the relative path and registered.
    void gridFoundAfterTheFolderMoved()
    {
        QTemporaryDir qRoot;
        const QString sA = qRoot.filePath("a"), sB = qRoot.filePath("b");
        const QString sError = WriteGrid(sA + "/grids/g.cgns");
        QVERIFY2(sError.isEmpty(), qPrintable(sError));

        auto* pBlock = NewBlock();
        pBlock->SetString("Grid.AbsoluteFileName", sA + "/grids/g.cgns", QString());
        // A simulation without a file stores the absolute path in place of the relative one.
        QByteArray qBytes = pBlock->Serialize();
        {
            QDataStream s(qBytes);
            QByteArray qItem;
            QString sStored;
            s >> qItem >> sStored;
            QCOMPARE(sStored, sA + "/grids/g.cgns");
        }
        pBlock->LoadGrid();
        QCOMPARE(pBlock->GetGridIssue(), qint64(-1));
        QCOMPARE(pBlock->GetPointCount(), qint64(27));
        QCOMPARE(pBlock->GetCellCount(), qint64(8));
        QCOMPARE(pBlock->GetLinkGroup(), QByteArray("\xFF\xFF\xFF\xFF", 4));
        QVERIFY(pBlock->GetLinkSignature().isNull());

        QVERIFY(CSimulationFile::Save(sA + "/sim.orvik", "Tirsa", m_pSimulation, -1));
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        FlushDeletes();
        QCOMPARE(CGridManager::Instance()->getItemFileNames(m_nSimulationId, 1), QStringList());
        QVERIFY(QDir().rename(sA, sB));

        auto Open = [&]() {
            m_nSimulationId = CSimulationFile::Open(sB + "/sim.orvik", "Tirsa", [] { return new CTirsaSimulation; },
                                                    s_nView);
            m_pSimulation = dynamic_cast<CTirsaSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
            return m_pSimulation ? dynamic_cast<CUnsBlock*>(m_pSimulation->FindItem(1, -1)) : nullptr;
        };
        pBlock = Open();
        QVERIFY2(pBlock, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), sB + "/grids/g.cgns");
        QCOMPARE(pBlock->GetString("Grid.RelativeFileName", QString()), QString("grids/g.cgns"));
        QCOMPARE(pBlock->GetGridIssue(), qint64(-1));
        QCOMPARE(CGridManager::Instance()->getItemFileNames(m_nSimulationId, 1), QStringList{sB + "/grids/g.cgns"});
        QCOMPARE(pBlock->GetPointCount(), qint64(27));
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        FlushDeletes();

        // Without its grid the block opens with grid issue 0 and its paths as stored.
        QVERIFY(QFile::remove(sB + "/grids/g.cgns"));
        pBlock = Open();
        QVERIFY(pBlock);
        QCOMPARE(pBlock->GetGridIssue(), qint64(0));
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), sA + "/grids/g.cgns");
        QCOMPARE(pBlock->GetString("Grid.RelativeFileName", QString()), QString("grids/g.cgns"));
        QCOMPARE(pBlock->GetPointCount(), qint64(0));
        QVERIFY(pBlock->GetLinkGroup().isEmpty());
    }

    // A copy of the simulation file opened elsewhere: a grid that lay in
    // the folder the file was saved in follows the file to the same place
    // in its new folder; one that lay outside it stays where it is, even
    // when a file of the same relative path lies beside the copy.
    void gridFollowsOnlyFromTheSavedFolder_data()
    {
        QTest::addColumn<QString>("sGrid");   // relative to the root
        QTest::addColumn<QString>("sCopied"); // the other grid, relative to the root
        QTest::addColumn<bool>("bFollows");
        QTest::newRow("inside the saved folder") << "a/grids/g.cgns" << "x/y/grids/g.cgns" << true;
        QTest::newRow("outside the saved folder") << "g/g.cgns" << "x/g/g.cgns" << false;
    }
    void gridFollowsOnlyFromTheSavedFolder()
    {
        QFETCH(QString, sGrid);
        QFETCH(QString, sCopied);
        QFETCH(bool, bFollows);
        QTemporaryDir qRoot;
        const auto Write = [&](const QString& sPath, int n) {
            QDir().mkpath(QFileInfo(sPath).absolutePath());
            CgnsFixture::SBase sBase;
            sBase.m_qZones << CgnsFixture::HexBlock(n, n, n);
            QString sError;
            return CgnsFixture::Write(sPath, {sBase}, &sError);
        };
        QVERIFY(Write(qRoot.filePath(sGrid), 3));
        QVERIFY(Write(qRoot.filePath(sCopied), 2));
        QVERIFY(QDir().mkpath(qRoot.filePath("a")));
        auto* pBlock = NewBlock();
        pBlock->SetString("Grid.AbsoluteFileName", qRoot.filePath(sGrid), QString());
        m_pSimulation->SetString(CUnsSimulation::SavedFolderKey(), qRoot.filePath("a"), QString());
        QVERIFY(CSimulationFile::Save(qRoot.filePath("a/sim.orvik"), "Tirsa", m_pSimulation, -1));
        CSimulationManager::Instance()->DiscardSimulation(m_nSimulationId);
        FlushDeletes();
        QVERIFY(QDir().mkpath(qRoot.filePath("x/y")));
        QVERIFY(QFile::copy(qRoot.filePath("a/sim.orvik"), qRoot.filePath("x/y/sim.orvik")));

        m_nSimulationId = CSimulationFile::Open(qRoot.filePath("x/y/sim.orvik"), "Tirsa",
                                                [] { return new CTirsaSimulation; }, s_nView);
        m_pSimulation = dynamic_cast<CTirsaSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
        QVERIFY2(m_pSimulation, qPrintable(m_pPrompt->m_qMessages.join('\n')));
        pBlock = dynamic_cast<CUnsBlock*>(m_pSimulation->FindItem(1, -1));
        QVERIFY(pBlock);
        const QString sUsed = qRoot.filePath(bFollows ? sCopied : sGrid);
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), sUsed);
        QCOMPARE(CGridManager::Instance()->getItemFileNames(m_nSimulationId, 1), QStringList{sUsed});
        QCOMPARE(pBlock->GetPointCount(), qint64(bFollows ? 8 : 27));
        // The case keeps where it found the grid, by which a restart record
        // naming the stored path is matched to it.
        QCOMPARE(m_pSimulation->FoundDataFile(qRoot.filePath(sGrid)), bFollows ? sUsed : QString());
    }

    void gridThatCannotBeRead_data()
    {
        QTest::addColumn<QString>("sContent"); // empty: no file
        QTest::newRow("missing") << QString();
        QTest::newRow("not a grid") << QString("not a grid at all");
    }

    void gridThatCannotBeRead()
    {
        QFETCH(QString, sContent);
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("g.cgns");
        if (!sContent.isEmpty()) {
            QFile qFile(sPath);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write(sContent.toUtf8());
        }
        auto* pBlock = NewBlock();
        pBlock->SetString("Grid.AbsoluteFileName", sPath, QString());
        pBlock->SetString("Grid.RelativeFileName", "elsewhere/g.cgns", QString());
        pBlock->LoadGrid();
        QCOMPARE(pBlock->GetGridIssue(), qint64(0));
        QCOMPARE(pBlock->GetString("Grid.AbsoluteFileName", QString()), sPath);
        QCOMPARE(pBlock->GetString("Grid.RelativeFileName", QString()), QString("elsewhere/g.cgns"));
        QVERIFY(CGridManager::Instance()->getItemFileNames(m_nSimulationId, pBlock->GetId()).isEmpty());
    }

    void transforms()
    {
        QTemporaryDir qDir;
        const QString sError = WriteGrid(qDir.filePath("g.cgns"));
        QVERIFY2(sError.isEmpty(), qPrintable(sError));
        auto* pBlock = NewBlock();
        pBlock->SetString("Grid.AbsoluteFileName", qDir.filePath("g.cgns"), QString());
        pBlock->LoadGrid();
        CGridManager* pGrids = CGridManager::Instance();
        const DMatrix4x4 dMove = Translation(1, 2, 3);
        const DMatrix4x4 dSentinel = Translation(7, 7, 7);

        pBlock->SetTransform(TransformOf(dMove), true);
        pBlock->SetTransform(TransformOf(dMove), true);
        QCOMPARE(pBlock->GetGridTransform(), Translation(2, 4, 6));
        QCOMPARE(pGrids->getItemTransform(m_nSimulationId, pBlock->GetId(), -1.0).m_dMatrix, Translation(2, 4, 6));
        pBlock->SetTransform(TransformOf(dMove), false);
        QCOMPARE(pBlock->GetGridTransform(), dMove);
        pBlock->SetTransform(TransformOf(DMatrix4x4()), false);
        QCOMPARE(pBlock->GetMatrix("Grid.Transform", dSentinel), dSentinel);
        QVERIFY(pGrids->getItemTransform(m_nSimulationId, pBlock->GetId(), -1.0).m_bIdentity);

        // A registered grid is not looked for again; its transform is re-applied.
        pBlock->SetGridTransform(dMove);
        pBlock->SetString("Grid.AbsoluteFileName", qDir.filePath("other.cgns"), QString());
        pBlock->LoadGrid();
        QCOMPARE(pBlock->GetGridIssue(), qint64(-1));
        QCOMPARE(pGrids->getItemFileNames(m_nSimulationId, pBlock->GetId()), QStringList{qDir.filePath("g.cgns")});
        QCOMPARE(pGrids->getItemTransform(m_nSimulationId, pBlock->GetId(), -1.0).m_dMatrix, dMove);
    }
};

QTEST_MAIN(TestUnsBlock)
#include "tst_unsblock.moc"
