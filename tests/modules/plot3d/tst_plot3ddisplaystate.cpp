// The selection operations and display state of a PLOT3D simulation over two
// blocks that gfortran writes at run time, side by side (x in [0, 2] and
// [2, 4]) so that their faces touch: the predicates, deleting, duplicating,
// growing a face selection, the creators, the view-state record and the
// display groups applied to other views, and the display files beside the
// data (python3's json module reads what is written).
#include "analysis/planeintersector.h"
#include "core/item.h"
#include "docks/listdialog.h"
#include "grid/gridmanager.h"
#include "grid/plot3dfileset.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "modules/plot3d/plot3dviewrecord.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/streamlineselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/datafileplace.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Both files are Fortran unformatted sequential, as are the records in them: block count, sizes of
// all blocks, then one record per block for the grid and two for the solution. The x formula gives
// 2.0 * (2 - 1) + (1 - 1) = 2 for the first point of block two, equal to the last point of block
// one, and that shared plane is what the growth of a face selection depends on. The first q
// variable equals the block number.
const char* const s_szPairGenerator = R"(
program gen
  implicit none
  integer :: b, i, j, k
  real :: x(3, 2, 2), y(3, 2, 2), z(3, 2, 2), q(3, 2, 2, 5)
  open(10, file='pair.xyz', form='unformatted', access='sequential')
  write(10) 2
  write(10) 3, 2, 2, 3, 2, 2
  do b = 1, 2
    do k = 1, 2
      do j = 1, 2
        do i = 1, 3
          x(i, j, k) = 2.0 * (b - 1) + (i - 1); y(i, j, k) = j - 1; z(i, j, k) = k - 1
        end do
      end do
    end do
    write(10) x, y, z
  end do
  close(10)
  open(11, file='pair.q', form='unformatted', access='sequential')
  write(11) 2
  write(11) 3, 2, 2, 3, 2, 2
  do b = 1, 2
    q = 1.0
    q(:, :, :, 1) = b
    write(11) 0.5, 2.5, 1.0e6, 0.0
    write(11) q
  end do
  close(11)
end program
)";

// The view hooks set in initTestCase() answer for these two ids and no others, so a further view
// needs its id added there as well.
const qint64 s_nViewA = 1;
const qint64 s_nViewB = 2;

CSelectableManager* Selectables()
{
    return CSelectableManager::Instance();
}

} // namespace

// Each test row gets a fresh simulation: init() reads the pair into view A and cleanup() discards
// it, so no row may lean on what an earlier one made. View B is joined by the tests that need a
// second view. The kinds of selectable are bits of a mask: 1 surfaces, 2 coordinate surfaces, 4
// iso-surfaces, 8 block faces, 16 blocks, 32 extreme points, 64 streamline sets, and -1 takes all
// of them.
class TestPlot3DDisplayState : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    // Set by init() and discarded by id in cleanup(), so it is meant for use between those two
    // only.
    CPlot3DSimulation* m_pSimulation = nullptr;
    qint64 m_nId = -1;

    // Names a file in the temporary folder, which serves as data folder and as the place of the
    // display files.
    QString Path(const QString& sName) const { return m_qDir.filePath(sName); }

    // A simulation over the pair in view A, its folder the data folder.
    CPlot3DSimulation* Open(const QString& sFolder)
    {
        auto* p = new CPlot3DSimulation();
        CSimulationManager::Instance()->AddSimulation(p, s_nViewA);
        CDataPack qGrid = ReadPlot3DFileSetInfo(sFolder + "/pair.xyz");
        // Block indexes count from 0, so this asks for both blocks of the pair.
        qGrid.SetIntVector("FileIndexList", {0, 1}, {});
        const bool bRead = p->ReadData(qGrid, ReadPlot3DFileSetInfo(sFolder + "/pair.q"), {}, false, false);
        // A failed read is only logged here. The block count checked in init() then fails the row,
        // and the warning beside it gives the cause.
        if (!bRead)
            qWarning("%s", qPrintable(p->GetReadError()));
        return p;
    }

    // Asks the manager anew on each call, so the result reflects deletions and additions made
    // since the last one.
    QList<ISelectable*> OfMask(qint64 nMask, qint64 nView = s_nViewA) const
    {
        return Selectables()->GetSelectablesByMask(nView, m_nId, nMask, false);
    }

    // Goes from the block's item to the selectable that shows it in view A. The index is not
    // checked, so n must be below the current number of blocks; a block without such a selectable
    // gives null.
    ISelectable* Block(int n) const
    {
        const QList<ISelectable*> q = Selectables()->GetSelectablesOfItem(
            s_nViewA, m_nId, m_pSimulation->GetBlockItems()[n]->GetId(), 16);
        return q.isEmpty() ? nullptr : q.first();
    }

    // Searches the face selectables of one block in view A for a face code. Code 2 is the face at
    // y = 0 in this grid, and 4 is the face a block gives when surfaces are made from it. Null
    // means that the block has no face with that code.
    CFaceSelectable* Face(int nBlock, int nCode) const
    {
        for (ISelectable* p : Selectables()->GetSelectablesOfItem(
                 s_nViewA, m_nId, m_pSimulation->GetBlockItems()[nBlock]->GetId(), 8))
            if (auto* f = dynamic_cast<CFaceSelectable*>(p))
                if (f->GetFaceCode() == nCode)
                    return f;
        return nullptr;
    }

    // The list stands for the whole selection of the simulation in that view; an empty list leaves
    // nothing selected.
    void Select(const QList<ISelectable*>& q, qint64 nView = s_nViewA)
    {
        Selectables()->SetSelection(nView, m_nId, q);
    }

    // Selectable counts of the derived kinds in a view.
    QVector<int> DerivedCounts(qint64 nView) const
    {
        // The order is coordinate surfaces, iso-surfaces, extreme points, streamline sets, so {2,
        // 1, 1, 1} means two cuts and one of each other kind.
        return {OfMask(2, nView).size(), OfMask(4, nView).size(), OfMask(32, nView).size(), OfMask(64, nView).size()};
    }

    // Makes a coordinate surface through all blocks without using the selection for its items:
    // they are set by hand afterwards. A normal of (1, 0, 0) with value 1.25 gives the plane x =
    // 1.25, inside block one. Null is returned if the new id does not lead to a coordinate
    // surface.
    CCoordinateSurfaceSelectable* Cut(qint64 nView, const DVector3D& dNormal, double dValue)
    {
        const qint64 nId = m_pSimulation->CreateCoordinateSurface(nView, false);
        auto* p = dynamic_cast<CCoordinateSurfaceSelectable*>(Selectables()->GetSelectable(nView, m_nId, nId));
        if (!p)
            return nullptr;
        // The intersector takes ids of block selectables, not of items, so they are gathered from
        // the view the surface is in.
        QVector<qint64> qBlocks;
        for (CItem* pItem : m_pSimulation->GetBlockItems())
            for (ISelectable* b : Selectables()->GetSelectablesOfItem(nView, m_nId, pItem->GetId(), 16))
                qBlocks << b->GetId();
        p->GetPlaneIntersector()->SetItems(qBlocks);
        p->GetPlaneIntersector()->SetPlane(dNormal, dValue);
        return p;
    }

    // A file that cannot be opened reads as empty, so a comparison on its content fails instead of
    // needing a check of its own.
    static QByteArray ReadFile(const QString& sPath)
    {
        QFile q(sPath);
        return q.open(QIODevice::ReadOnly) ? q.readAll() : QByteArray();
    }

    // True only if every byte was taken. The file object closes on return, so the bytes have left
    // its buffer before a caller loads the file.
    static bool WriteFile(const QString& sPath, const QByteArray& qBytes)
    {
        QFile q(sPath);
        return q.open(QIODevice::WriteOnly | QIODevice::Truncate) && q.write(qBytes) == qBytes.size();
    }

private slots:
    // Runs once before all tests. If a check fails here, Qt Test runs none of the test functions,
    // which is right because each of them needs the generated pair.
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        QString sError;
        QVERIFY2(TestEnv::RunFortran(m_qDir.path(), s_szPairGenerator, &sError), qPrintable(sError));
        SDisplayViewHooks sViews;
        // The hooks take the place of real render views. The view state written is a fixed object
        // and the two readers do nothing, so loading a display file here changes selectables and
        // blocks but no camera.
        sViews.fnHasView = [](qint64 nView) { return nView == s_nViewA || nView == s_nViewB; };
        sViews.fnWriteViewState = [](qint64) { return QJsonObject{{"rotationPoint", QJsonArray{1, 2, 3}}}; };
        sViews.fnReadViewState = [](qint64, const QJsonObject&) {};
        sViews.fnRestoreLegacyViewState = [](qint64, const QByteArray&) {};
        CDisplayStateFile::SetViewHooks(sViews);
        // The program's own services, face edges among them.
        InstallSelectableServices();
    }

    // The hooks are static state of the display file class, so they are replaced by empty ones at
    // the end.
    void cleanupTestCase() { CDisplayStateFile::SetViewHooks(SDisplayViewHooks()); }

    // Qt Test calls this before every data row, not just once per function. The caches go first so
    // that the simulation is built from the files and not from what an earlier row left in memory.
    void init()
    {
        CGridManager::Instance()->clearFileCaches();
        CSolutionManager::Instance()->ClearFileCaches();
        m_pSimulation = Open(m_qDir.path());
        m_nId = m_pSimulation->GetId();
        QCOMPARE(m_pSimulation->GetBlockItems().size(), 2);
    }

    // Runs after a failed row too, which is why the hooks are reset here and not at the end of the
    // test that sets them: the list dialog hook refers to a local variable of its test and must
    // not be called once that test has returned.
    void cleanup()
    {
        CListDialog::SetRunHook(CListDialog::RunHook());
        CPlot3DSimulation::SetDataChooser(CPlot3DSimulation::DataChooser());
        CSimulationManager::Instance()->DiscardSimulation(m_nId);
        // Display files must not pass from row to row: one test expects exactly one automatic file
        // in the folder, another expects none at its start.
        for (const QString& s : QDir(m_qDir.path()).entryList({"*.disp"}, QDir::Files))
            QFile::remove(Path(s));
    }

    // ------------------------------------------------------------ selection

    void predicates_data()
    {
        QTest::addColumn<QString>("sSelection");
        QTest::addColumn<bool>("bCompatible");
        QTest::addColumn<bool>("bSameKind");
        QTest::addColumn<bool>("bSurface");
        QTest::addColumn<bool>("bBlock");
        // A block face counts neither as a surface nor as a block, and a selection of just one is
        // not compatible.
        QTest::newRow("one block face") << "face" << false << false << false << false;
        QTest::newRow("two blocks") << "blocks" << true << true << false << true;
        QTest::newRow("one coordinate surface") << "cut" << true << true << true << false;
        // The surface and block predicates ask whether the selection holds such a member, so both
        // are true here, while the mixture is neither compatible nor of one kind.
        QTest::newRow("a block and a surface") << "block+surface" << false << false << true << true;
        QTest::newRow("nothing") << "" << false << false << false << false;
    }

    void predicates()
    {
        QFETCH(QString, sSelection);
        QFETCH(bool, bCompatible);
        QFETCH(bool, bSameKind);
        QFETCH(bool, bSurface);
        QFETCH(bool, bBlock);
        QList<ISelectable*> q;
        if (sSelection == "face")
            q << Face(0, 0);
        else if (sSelection == "blocks")
            q << Block(0) << Block(1);
        else if (sSelection == "cut")
            q << Cut(s_nViewA, DVector3D(1, 0, 0), 1.0);
        else if (sSelection == "block+surface") {
            // The surface is made from block 1 but checked together with block 0, so the mixed
            // selection does not consist of a block and its own surface.
            Select({Block(1)});
            m_pSimulation->CreateSurfacesFromSelection(s_nViewA);
            q << Block(0) << OfMask(1);
        }
        // Making surfaces changes the selection, so the wanted one is set last, just before the
        // predicates are read.
        Select(q);
        QCOMPARE(m_pSimulation->IsSelectionCompatible(s_nViewA), bCompatible);
        QCOMPARE(m_pSimulation->IsSelectionSameKind(s_nViewA), bSameKind);
        QCOMPARE(m_pSimulation->IsSurfaceSelection(s_nViewA), bSurface);
        QCOMPARE(m_pSimulation->IsBlockSelection(s_nViewA), bBlock);

        // Modify opens the dock of a compatible selection, with all of it.
        QVector<QVector<ISelectable*>> qOpened;
        // The signal is caught in a list to count how often it is sent and with what. A functor
        // connection without a context object calls directly, so the list is filled when
        // UpdateSelection() returns; the connection is cut afterwards because it refers to that
        // local list.
        const QMetaObject::Connection c = connect(
            Selectables(), qOverload<QVector<ISelectable*>>(&CSelectableManager::SignalSelectableDoubleClicked),
            [&qOpened](QVector<ISelectable*> v) { qOpened << v; });
        m_pSimulation->UpdateSelection(s_nViewA);
        disconnect(c);
        // One signal for a compatible selection, none otherwise. The single signal must carry all
        // selected members, for example both blocks in the row with two blocks.
        QCOMPARE(qOpened.size(), bCompatible ? 1 : 0);
        if (bCompatible)
            QCOMPARE(qOpened.first().toList(), Selectables()->GetSelectedSelectables(s_nViewA, m_nId, -1));
    }

    // Deleting blocks needs a yes from the user, and the derived surface goes with its block.
    void deleteBlocksAsksFirst()
    {
        CScriptedPrompt qPrompt;
        Select({Block(0)});
        m_pSimulation->CreateSurfacesFromSelection(s_nViewA);
        QCOMPARE(OfMask(1).size(), 1);
        Select({Block(0), Block(1), OfMask(1).first()});
        qPrompt.m_bAnswerYes = false;
        m_pSimulation->DeleteSelectedItems(s_nViewA);
        // Three selectables are selected but the question says 2: only the blocks are counted, not
        // the surface. The answer no must leave both blocks in place.
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList{"Q:Delete Items:Would you like to delete the selected items from the simulation? "
                             "[2 items selected]"});
        QCOMPARE(m_pSimulation->GetBlockItems().size(), 2);

        // The selection is still the one from before, since a refused deletion does not clear it.
        // After yes the blocks, their selectables and the surface made from block 0 are all gone.
        qPrompt.m_bAnswerYes = true;
        m_pSimulation->DeleteSelectedItems(s_nViewA);
        QCOMPARE(m_pSimulation->GetBlockItems().size(), 0);
        QCOMPARE(OfMask(16).size(), 0);
        QCOMPARE(OfMask(1).size(), 0);
    }

    // Coordinate surfaces and extreme points are deleted without a question, unlike blocks, and
    // the blocks they were made on stay.
    void deleteDerivedAtOnceAndPerView()
    {
        CScriptedPrompt qPrompt;
        Select({Block(0)});
        const qint64 nPoint = m_pSimulation->CreateExtremePoint(s_nViewA, false);
        Select({Cut(s_nViewA, DVector3D(0, 0, 1), 0.5), Selectables()->GetSelectable(s_nViewA, m_nId, nPoint)});
        m_pSimulation->DeleteSelectedItems(s_nViewA);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QCOMPARE(DerivedCounts(s_nViewA), (QVector<int>{0, 0, 0, 0}));
        QCOMPARE(OfMask(16).size(), 2);

        // View -1: each view that shows the simulation asks for its own blocks.
        CSimulationManager::Instance()->AddSimulationToViewer(m_nId, s_nViewB, -1);
        // One block is selected in view A and two in view B. The counts in the two questions
        // therefore show that each view uses its own selection, and that view A is asked about
        // first.
        Select({Block(0)});
        Select(OfMask(16, s_nViewB), s_nViewB);
        qPrompt.m_bAnswerYes = false;
        m_pSimulation->DeleteSelectedItems(-1);
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        QVERIFY(qPrompt.m_qMessages[0].endsWith("[1 items selected]"));
        QVERIFY(qPrompt.m_qMessages[1].endsWith("[2 items selected]"));
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nId, s_nViewB);
    }

    // When the selection holds a block, only blocks are copied: block 0 with a surface gives a
    // third block and still one surface. Derived selectables are copied when no block is selected
    // with them.
    void duplicate()
    {
        Select({Block(1)});
        m_pSimulation->CreateSurfacesFromSelection(s_nViewA);
        ISelectable* pSurface = OfMask(1).first();
        Select({Block(0), pSurface});
        m_pSimulation->DuplicateSelectedItems(s_nViewA);
        QCOMPARE(m_pSimulation->GetBlockItems().size(), 3);
        QCOMPARE(OfMask(1).size(), 1);

        Select({pSurface});
        m_pSimulation->DuplicateSelectedItems(s_nViewA);
        QCOMPARE(m_pSimulation->GetBlockItems().size(), 3);
        const QList<ISelectable*> qSurfaces = OfMask(1);
        QCOMPARE(qSurfaces.size(), 2);
        // The copy is listed last and belongs to the same block item as its source, and it alone
        // is selected afterwards.
        QCOMPARE(qSurfaces.last()->GetItemId(), pSurface->GetItemId());
        QCOMPARE(Selectables()->GetSelectedSelectables(s_nViewA, m_nId, -1), QList<ISelectable*>{qSurfaces.last()});
    }

    void surfacesFromSelection_data()
    {
        QTest::addColumn<int>("nFace");
        QTest::addColumn<QVector<qint64>>("qCodes");
        // The block already stands for its face 4, so naming that face as well must give one
        // surface and not two.
        QTest::newRow("block and its default face") << 4 << QVector<qint64>{4};
        // The block's default face comes first and the extra face second, so the order of the
        // codes is checked along with their number.
        QTest::newRow("block and another face") << 2 << QVector<qint64>{4, 2};
    }

    void surfacesFromSelection()
    {
        QFETCH(int, nFace);
        QFETCH(QVector<qint64>, qCodes);
        Select({Block(0), Face(0, nFace)});
        m_pSimulation->CreateSurfacesFromSelection(s_nViewA);
        const QList<ISelectable*> qSurfaces = OfMask(1);
        QVector<qint64> qMade;
        for (ISelectable* p : qSurfaces) {
            qMade << dynamic_cast<CSurfaceSelectable*>(p)->GetFaceCode();
            QCOMPARE(p->GetItemId(), m_pSimulation->GetBlockItems()[0]->GetId());
        }
        QCOMPARE(qMade, qCodes);
        // The new surfaces replace the block and face that were selected, in the order in which
        // they were made.
        QCOMPARE(Selectables()->GetSelectedSelectables(s_nViewA, m_nId, -1), qSurfaces);
    }

    void growFaceSelection()
    {
        // The faces at y = 0 of both blocks continue each other over the
        // edge x = 2; the faces at right angles to them do not.
        Select({Face(0, 2)});
        // The refresh is what extends the selection, so setting it alone is not enough: one face
        // goes in and its neighbour in block 1 is added behind it.
        m_pSimulation->RefreshDerivedSelectables(s_nViewA);
        QCOMPARE(Selectables()->GetSelectedSelectables(s_nViewA, m_nId, 8), (QList<ISelectable*>{Face(0, 2), Face(1, 2)}));

        // A hidden face stops the growth.
        Face(1, 2)->SetVisible(false, false);
        // The first refresh left both faces selected, so the selection is set back to one face;
        // otherwise the hidden face would be there from the start.
        Select({Face(0, 2)});
        m_pSimulation->RefreshDerivedSelectables(s_nViewA);
        QCOMPARE(Selectables()->GetSelectedSelectables(s_nViewA, m_nId, 8), QList<ISelectable*>{Face(0, 2)});
    }

    void creators()
    {
        Select({});
        // With nothing selected and the flag set, the surface takes all blocks of the simulation
        // as its items and becomes the only selected member.
        const qint64 nCut = m_pSimulation->CreateCoordinateSurface(s_nViewA, true);
        auto* pCut = dynamic_cast<CCoordinateSurfaceSelectable*>(Selectables()->GetSelectable(s_nViewA, m_nId, nCut));
        QVERIFY(pCut);
        QCOMPARE(pCut->GetPlaneIntersector()->GetItems(), (QVector<qint64>{Block(0)->GetId(), Block(1)->GetId()}));
        QCOMPARE(Selectables()->GetSelectedSelectables(s_nViewA, m_nId, -1), QList<ISelectable*>{pCut});

        // The cut is selected now, so the selection is emptied again before the creators that may
        // look at it.
        Select({});
        auto* pPoint = dynamic_cast<CExtremePointSelectable*>(
            Selectables()->GetSelectable(s_nViewA, m_nId, m_pSimulation->CreateExtremePoint(s_nViewA, false)));
        // Without the flag the extreme point gets its subjects from the selection, and an empty
        // selection gives it none.
        QVERIFY(pPoint && pPoint->GetSubjects().isEmpty());
        auto* pAll = dynamic_cast<CExtremePointSelectable*>(
            Selectables()->GetSelectable(s_nViewA, m_nId, m_pSimulation->CreateExtremePoint(s_nViewA, true)));
        QCOMPARE(pAll->GetSubjects(), (QVector<qint64>{Block(0)->GetId(), Block(1)->GetId()}));

        auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(
            Selectables()->GetSelectable(s_nViewA, m_nId, m_pSimulation->CreateIsoSurface(s_nViewA, true)));
        // An iso-surface keeps item ids, which hold for the simulation in every view, while the
        // plane and the extreme point keep ids of block selectables.
        QCOMPARE(pIso->GetSubjectItemIds(), m_pSimulation->GetItemIds(0));
    }

    // ------------------------------------------------------------ display state

    void groupsAndRecordReachAFreshView_data()
    {
        QTest::addColumn<bool>("bJson");
        QTest::newRow("display groups") << true;
        QTest::newRow("view-state record") << false;
    }

    // Builds one or more of each derived kind in view A and carries them to view B by two routes,
    // the JSON groups and the binary record, which must end in the same counts and planes.
    void groupsAndRecordReachAFreshView()
    {
        QFETCH(bool, bJson);
        Cut(s_nViewA, DVector3D(1, 0, 0), 1.25);
        Cut(s_nViewA, DVector3D(0, 0, 1), 0.5);
        auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(
            Selectables()->GetSelectable(s_nViewA, m_nId, m_pSimulation->CreateIsoSurface(s_nViewA, false)));
        // Only the second block is kept as subject, so the comparison in view B cannot pass just
        // because an iso-surface there starts with all blocks.
        pIso->UpdateSubjects({m_pSimulation->GetBlockItems()[1]->GetId()});
        Select({Block(0)});
        m_pSimulation->CreateExtremePoint(s_nViewA, false);
        auto* pLine = dynamic_cast<CStreamlineSelectable*>(
            Selectables()->GetSelectable(s_nViewA, m_nId, m_pSimulation->CreateStreamline(s_nViewA, false)));
        // One seed lies in each block: x = 1.0 is inside [0, 2] and x = 3.0 inside [2, 4].
        pLine->AddSeeds({DVector3D(1.0, 0.5, 0.5), DVector3D(3.0, 0.5, 0.5)});

        CSimulationManager::Instance()->AddSimulationToViewer(m_nId, s_nViewB, -1);
        // If the stored surfaces were added instead, view B would end with three cuts and not two.
        // Its normal differs from both stored ones, so a surface that was kept but not updated
        // shows as well.
        Cut(s_nViewB, DVector3D(0, 1, 0), 0.1); // reused by the first stored surface
        if (bJson)
            QVERIFY(m_pSimulation->ApplyDisplayJson(m_pSimulation->BuildDisplayJson(s_nViewA), s_nViewB, 1.0));
        else
            QVERIFY(m_pSimulation->RestoreViewState(m_pSimulation->SaveViewState(s_nViewA), s_nViewB, 1.0));
        QCOMPARE(DerivedCounts(s_nViewB), DerivedCounts(s_nViewA));
        // Equal counts would also hold if both views had lost the same kind, so the expected
        // numbers are pinned too.
        QCOMPARE(DerivedCounts(s_nViewB), (QVector<int>{2, 1, 1, 1}));
        const QList<ISelectable*> qCuts = OfMask(2, s_nViewB);
        for (int i = 0; i < 2; ++i) {
            const CPlaneIntersector* a =
                dynamic_cast<CCoordinateSurfaceSelectable*>(OfMask(2)[i])->GetPlaneIntersector();
            const CPlaneIntersector* b = dynamic_cast<CCoordinateSurfaceSelectable*>(qCuts[i])->GetPlaneIntersector();
            // The stored normals are (1, 0, 0) and (0, 0, 1), so x and z suffice to tell them
            // apart and to reveal the old (0, 1, 0) of view B, for which both are 0.
            QCOMPARE(b->GetNormal().x, a->GetNormal().x);
            QCOMPARE(b->GetNormal().z, a->GetNormal().z);
            QCOMPARE(b->GetValue(), a->GetValue());
        }
        // Item ids are the same in both views, so the lists can be compared directly without
        // mapping them.
        QCOMPARE(dynamic_cast<CISOSurfaceSelectable*>(OfMask(4, s_nViewB).first())->GetSubjectItemIds(),
                 pIso->GetSubjectItemIds());
        if (bJson)
            QCOMPARE(dynamic_cast<CStreamlineSelectable*>(OfMask(64, s_nViewB).first())->GetSeedIds().size(), 2);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nId, s_nViewB);
    }

    void groupsReplaceAndKeep()
    {
        for (double d : {0.5, 1.0, 1.5})
            Cut(s_nViewA, DVector3D(1, 0, 0), d);
        m_pSimulation->CreateStreamline(s_nViewA, false);
        // The id is kept to tell a reused surface from one that was deleted and made again.
        const qint64 nFirst = OfMask(2).first()->GetId();

        // A record with one surface and no streamline group: the first
        // surface is reused, the other two go, the streamline set stays.
        SPlot3DViewRecord r;
        r.qPlanes.resize(1);
        r.qPlanes[0].dNormal = DVector3D(0, 1, 0);
        // The value lies outside the range of 2 to 5 set below it, so restoring has to limit it: 7
        // becomes 5.
        r.qPlanes[0].dValue = 7.0;
        r.qPlanes[0].qRange = QPointF(2.0, 5.0);
        QVERIFY(m_pSimulation->RestoreViewState(r.Write(), s_nViewA, 1.0));
        QCOMPARE(OfMask(2).size(), 1);
        QCOMPARE(OfMask(2).first()->GetId(), nFirst);
        QCOMPARE(dynamic_cast<CCoordinateSurfaceSelectable*>(OfMask(2).first())->GetPlaneIntersector()->GetValue(),
                 5.0);
        QCOMPARE(OfMask(64).size(), 1);

        // Display objects: a missing group leaves its kind alone, an empty
        // one deletes it.
        QVERIFY(m_pSimulation->ApplyDisplayJson(QJsonObject{{"streamlines", QJsonArray()}}, s_nViewA, 1.0));
        // The one cut left by the record stays because its group is missing; the streamline set
        // goes because its group is there and empty.
        QCOMPARE(DerivedCounts(s_nViewA), (QVector<int>{1, 0, 0, 0}));
        QVERIFY(m_pSimulation->ApplyDisplayJson(QJsonObject{{"coordinateSurfaces", QJsonArray()}}, s_nViewA, 1.0));
        QCOMPARE(DerivedCounts(s_nViewA), (QVector<int>{0, 0, 0, 0}));
    }

    // A block entry may lie under "blocks" or "meshBlocks" and find its block by name or by key.
    // Its "disp" is either Base64 text of the binary state or a JSON object, and both forms are
    // covered here.
    void blockEntries()
    {
        CItem* pSecond = m_pSimulation->GetBlockItems()[1];
        // These bytes serve as the reference for an unchanged state, so they must not be empty or
        // the comparisons below would say little.
        const QByteArray qState = pSecond->GetViewState(s_nViewA);
        QVERIFY(!qState.isEmpty());
        // An unknown name falls back on the key; "disp" as Base64 equal to
        // the current state changes nothing, text that is no Base64 is left.
        for (const QString& sDisp : {QString::fromLatin1(qState.toBase64()), QString("%%not base64%%")}) {
            const QJsonObject qEntry{{"blockName", "nowhere"},
                                     {"identification", QString::fromLatin1(pSecond->GetKey().toBase64())},
                                     {"disp", sDisp}};
            // An entry whose text cannot be used is passed over, and applying still reports
            // success.
            QVERIFY(m_pSimulation->ApplyDisplayJson(QJsonObject{{"blocks", QJsonArray{qEntry}}}, s_nViewA, 1.0));
            QCOMPARE(pSecond->GetViewState(s_nViewA), qState);
        }
        // A "disp" object reaches the block named: its faces are hidden.
        QJsonObject qDisp = pSecond->WriteDisplayState(s_nViewA);
        // Qt's JSON values are copies. Each changed level therefore has to be put back into its
        // parent, from the drawable through its list and the face up to the display object, or the
        // change is lost.
        QJsonArray qFaces = qDisp.value("faces").toArray();
        QVERIFY(!qFaces.isEmpty());
        for (int i = 0; i < qFaces.size(); ++i) {
            QJsonObject f = qFaces[i].toObject();
            QJsonArray d = f.value("drawables").toArray();
            for (int n = 0; n < d.size(); ++n) {
                QJsonObject o = d[n].toObject();
                o.insert("visible", false);
                d[n] = o;
            }
            f.insert("drawables", d);
            qFaces[i] = f;
        }
        qDisp.insert("faces", qFaces);
        QVERIFY(m_pSimulation->ApplyDisplayJson(
            QJsonObject{{"meshBlocks", QJsonArray{QJsonObject{{"blockName", pSecond->GetText(0)}, {"disp", qDisp}}}}},
            s_nViewA, 1.0));
        // The same face of the first block is still visible, so the entry reached the named block
        // only.
        QVERIFY(!Face(1, 0)->IsVisible(false));
        QVERIFY(Face(0, 0)->IsVisible(false));

        // Block sizes and surface indexes that no integer holds refuse the
        // entry; a missing or short list still reads as before.
        QVERIFY(pSecond->ReadDisplayState(qDisp, s_nViewA));
        // Two values are far beyond any integer type, one has a fraction, and one is text that
        // merely looks like a number.
        for (const QJsonValue& v : {QJsonValue(1e300), QJsonValue(-1e300), QJsonValue(2.5), QJsonValue("2")}) {
            QJsonObject qBad = qDisp;
            qBad.insert("dimensions", QJsonArray{2, v, 2});
            QVERIFY(!pSecond->ReadDisplayState(qBad, s_nViewA));
            // Starts again from the good object; with the bad sizes still in it, the refusal would
            // say nothing about the surface index.
            qBad = qDisp;
            qBad.insert("surfaces", QJsonArray{QJsonObject{{"constantDirection", 0}, {"ijkMin", QJsonArray{1, 1, v}}}});
            QVERIFY(!pSecond->ReadDisplayState(qBad, s_nViewA));
        }
        QJsonObject qShort = qDisp;
        qShort.insert("dimensions", QJsonArray{2});
        QVERIFY(pSecond->ReadDisplayState(qShort, s_nViewA));
    }

    void badRecordsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("qRecord");
        SPlot3DViewRecord r;
        r.qPlanes.resize(2);
        r.qExtremePoints << QByteArray("x");
        const QByteArray qValid = r.Write();
        // Puts a 64-bit count in front of some raw bytes, in the stream format of the record, so a
        // count can claim far more than what follows it.
        auto fnCount = [](qint64 n, const QByteArray& qTail) {
            QByteArray q;
            QDataStream s(&q, QIODevice::WriteOnly);
            s << n;
            return q + qTail;
        };
        // 2 to the power of 40 blocks are announced with only 64 bytes behind them, so the count
        // must be checked against the remaining data before room is made for it.
        QTest::newRow("huge block count") << fnCount(qint64(1) << 40, QByteArray(64, '\0'));
        QTest::newRow("negative block count") << fnCount(-3, QByteArray(64, '\0'));
        // The record claims one block whose byte array has a length of 0x7ffffff0, about two
        // billion, and then ends right after that length.
        QTest::newRow("byte array longer than the record") << fnCount(1, QByteArray("\x7f\xff\xff\xf0", 4));
        QTest::newRow("cut inside the planes") << qValid.left(40);
        // The extreme point is the last thing written, so dropping one byte takes away its single
        // character and leaves its length in place.
        QTest::newRow("cut inside the extreme points") << qValid.left(qValid.size() - 1);
        // A record may end before the streamline group, so the valid one is extended by a count of
        // 2 to the power of 33 to reach that later check.
        QTest::newRow("huge streamline count") << qValid + fnCount(qint64(1) << 33, QByteArray(8, '\0'));
    }

    // A damaged record has to be refused as a whole before anything is touched, since restoring
    // reuses and deletes selectables as it goes.
    void badRecordsChangeNothing()
    {
        QFETCH(QByteArray, qRecord);
        Cut(s_nViewA, DVector3D(1, 0, 0), 0.5);
        m_pSimulation->CreateStreamline(s_nViewA, false);
        // The ids of all selectables in their order: any deletion, addition or replacement would
        // change this list, though a changed plane value would not.
        const QVector<qint64> qBefore = Selectables()->GetIdList(Selectables()->GetSelectables(s_nViewA, m_nId));
        SPlot3DViewRecord r;
        QVERIFY(!r.Read(qRecord));
        QVERIFY(!m_pSimulation->RestoreViewState(qRecord, s_nViewA, 1.0));
        QCOMPARE(Selectables()->GetIdList(Selectables()->GetSelectables(s_nViewA, m_nId)), qBefore);
    }

    void emptyViewRecord()
    {
        // Blocks, then four zero counts.
        SPlot3DViewRecord r;
        QVERIFY(r.Read(m_pSimulation->SaveViewState(s_nViewA)));
        QCOMPARE(r.qBlocks.size(), 2);
        QVERIFY(r.qPlanes.isEmpty() && r.qIsoSurfaces.isEmpty() && r.qExtremePoints.isEmpty());
        // A saved state has a streamline group even when there are no sets. That differs from a
        // record without the group, which leaves existing sets alone.
        QVERIFY(r.bHasStreamlines && r.qStreamlines.isEmpty());
        // No bytes at all count as nothing to restore and succeed, whereas a record that has been
        // cut short fails.
        QVERIFY(m_pSimulation->RestoreViewState(QByteArray(), s_nViewA, 1.0));
    }

    // ------------------------------------------------------------ files

    void automaticFile()
    {
        // The automatic file is written to the folder named by this string, so it is pointed at
        // the temporary one.
        m_pSimulation->SetString("Directory", m_qDir.path(), QString());
        Cut(s_nViewA, DVector3D(1, 0, 0), 0.5);
        m_pSimulation->CreateIsoSurface(s_nViewA, true);
        QVERIFY(m_pSimulation->SaveDisplayFile(s_nViewA));
        const QStringList qFiles = QDir(m_qDir.path()).entryList({"*~analyze.disp"}, QDir::Files);
        QCOMPARE(qFiles.size(), 1);
        // Date and time come first in fixed width, so sorting the names as text also sorts the
        // files by age.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\d~\\d\\d:\\d\\d:\\d\\d~analyze\\.disp$").match(qFiles[0]).hasMatch(),
                 qPrintable(qFiles[0]));
        const QString sPath = Path(qFiles[0]);

        // python3's json module reads it; the keys come in ascending order.
        const QString sPython = QStandardPaths::findExecutable("python3");
        // Only the rest of this test is skipped; the file name has been checked by then, and
        // cleanup() still removes the file.
        if (sPython.isEmpty())
            QSKIP("python3 is missing");
        QProcess qPython;
        // Python dictionaries keep the order in which keys were read, so comparing the key list
        // with its sorted form checks the order in the file itself, at every depth.
        qPython.start(sPython, {"-c", "import json,sys\n"
                                      "d=json.load(open(sys.argv[1]))\n"
                                      "def walk(o):\n"
                                      "  if isinstance(o,dict):\n"
                                      "    assert list(o)==sorted(o), list(o)\n"
                                      "    [walk(v) for v in o.values()]\n"
                                      "  elif isinstance(o,list): [walk(v) for v in o]\n"
                                      "walk(d)\n"
                                      "u=d['userCustomSettings']\n"
                                      "print(d['version']==1.0, len(d['viewportDisp']['coordinateSurfaces']),"
                                      " len(d['viewportDisp']['isoSurfaces']), len(d['viewportDisp']['meshBlocks']),"
                                      " 'dataFiles.gridFiles' in u, 'dataFiles.qFiles' in u,"
                                      " u['dataFiles.gridFile'].endswith('pair.xyz'), u['dataFiles.qFile'].endswith('pair.q'))",
                                sPath});
        QVERIFY(qPython.waitForFinished(30000));
        QCOMPARE(qPython.exitCode(), 0);
        // Read in order: version 1.0, one coordinate surface, one iso-surface, two blocks, neither
        // of the plural file keys, and both single file names ending as expected.
        QCOMPARE(QString::fromUtf8(qPython.readAllStandardOutput()).trimmed(), QString("True 1 1 2 False False True True"));
        // The line break and four blanks before the key show that the file is indented text and
        // not one long line.
        QVERIFY(ReadFile(sPath).contains("\n    \"userCustomSettings\""));
    }

    void noAutomaticFileWithoutFolder_data()
    {
        QTest::addColumn<QString>("sDirectory");
        QTest::newRow("empty folder name") << QString();
        QTest::newRow("folder that does not exist") << QString("missing/deeper");
    }

    void noAutomaticFileWithoutFolder()
    {
        QFETCH(QString, sDirectory);
        // The empty name is passed on as it is, because Path() would turn it into the temporary
        // folder, which exists.
        const QString sFolder = sDirectory.isEmpty() ? QString() : Path(sDirectory);
        m_pSimulation->SetString("Directory", sFolder, QString());
        QVERIFY(!m_pSimulation->SaveDisplayFile(s_nViewA));
        // Saving must fail without creating the folder on the way.
        QVERIFY(!QFileInfo::exists(Path("missing")));
    }

    void loadForms_data()
    {
        QTest::addColumn<QString>("sForm");
        QTest::addColumn<bool>("bApplied");
        QTest::newRow("disp in place of viewportDisp") << "disp" << true;
        QTest::newRow("older binary form") << "binary" << true;
        QTest::newRow("binary form cut short") << "binary-cut" << false;
        QTest::newRow("not a JSON object") << "broken" << false;
        // The file loads and counts as applied, but the group that is no list is left out, so no
        // surface comes back.
        QTest::newRow("group of the wrong type") << "wrong-type" << true;
    }

    void loadForms()
    {
        QFETCH(QString, sForm);
        QFETCH(bool, bApplied);
        CScriptedPrompt qPrompt;
        Cut(s_nViewA, DVector3D(1, 0, 0), 0.5);
        Cut(s_nViewA, DVector3D(1, 0, 0), 1.5);
        const QJsonObject qDisplay = m_pSimulation->BuildDisplayJson(s_nViewA);
        const QByteArray qRecord = m_pSimulation->SaveViewState(s_nViewA);
        // Both forms of the state have been taken by now. Emptying the view means that the two
        // surfaces counted later can only come from the file.
        m_pSimulation->ApplyDisplayJson(QJsonObject{{"coordinateSurfaces", QJsonArray()}}, s_nViewA, 1.0);
        QCOMPARE(OfMask(2).size(), 0);

        QByteArray qBytes;
        if (sForm == "disp")
            qBytes = QJsonDocument(QJsonObject{{"version", 1.0}, {"disp", qDisplay}}).toJson();
        else if (sForm == "wrong-type")
            qBytes = QJsonDocument(QJsonObject{{"disp", QJsonObject{{"coordinateSurfaces", "none"}}}}).toJson();
        else if (sForm == "broken")
            qBytes = "{ \"disp\": [1, 2";
        else {
            QDataStream s(&qBytes, QIODevice::WriteOnly);
            // The binary form is the version as a double, the view record and the camera state,
            // one after the other.
            s << 1.0 << qRecord << QByteArray("camera");
            if (sForm == "binary-cut")
                qBytes.chop(10);
        }
        const QString sPath = Path("form.disp");
        QVERIFY(WriteFile(sPath, qBytes));
        QCOMPARE(m_pSimulation->LoadDisplayFile(sPath, s_nViewA), bApplied);
        QCOMPARE(OfMask(2).size(), bApplied && sForm != "wrong-type" ? 2 : 0);
        // The file name is remembered only if the display was applied, so a failed load does not
        // leave its name behind.
        QCOMPARE(m_pSimulation->GetDisplayFileName() == sPath, bApplied);
        if (sForm == "broken")
            QCOMPARE(qPrompt.m_qMessages, QStringList{"W:Display File:Invalid display file format:\n" + sPath});
        if (sForm == "binary-cut")
            QCOMPARE(qPrompt.m_qMessages, QStringList{"W:Display File:Failed to load display data from:\n" + sPath});
        QFile::remove(sPath);
    }

    void resolveDataFilePath_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<QString>("sDirectory");
        QTest::addColumn<QString>("sResolved");
        // In these rows "@" marks the temporary folder, whose name is known only at run time; the
        // test puts it in.
        QTest::newRow("empty stays empty") << "" << "" << "";
        QTest::newRow("exists as written") << "@/pair.xyz" << "" << "@/pair.xyz";
        QTest::newRow("moved: beside the display file") << "/gone/pair.xyz" << "" << "@/pair.xyz";
        QTest::newRow("moved: in the simulation folder") << "/gone/side.q" << "@/data" << "@/data/side.q";
        // A file that is found in none of the folders keeps the name it was given, so a later
        // message can show that name.
        QTest::newRow("found nowhere") << "/gone/other.q" << "@/data" << "/gone/other.q";
    }

    void resolveDataFilePath()
    {
        QFETCH(QString, sName);
        QFETCH(QString, sDirectory);
        QFETCH(QString, sResolved);
        QDir(m_qDir.path()).mkpath("data");
        QVERIFY(WriteFile(Path("data/side.q"), "q"));
        const auto fnAt = [this](QString s) { return s.replace("@", m_qDir.path()); };
        // The name is tried as written first, then its last part in each folder of the list in
        // turn. Some rows pass an empty folder name, which must do no harm.
        QCOMPARE(DataFilePlace::Locate(fnAt(sName), {m_qDir.path(), fnAt(sDirectory)}), fnAt(sResolved));
    }

    void displayFileBringsItsData()
    {
        CScriptedPrompt qPrompt;
        Cut(s_nViewA, DVector3D(1, 0, 0), 0.5);
        QJsonObject qOverrides = m_pSimulation->GetDisplayFileOverrides();
        QCOMPARE(qOverrides.keys(), (QStringList{"dataFiles.gridFile", "dataFiles.gridFileIndexList", "dataFiles.qFile"}));
        // The data moved: the file names a folder that is gone, the files lie
        // beside the display file.
        qOverrides.insert("dataFiles.gridFile", "/gone/pair.xyz");
        qOverrides.insert("dataFiles.qFile", "/gone/pair.q");
        QTemporaryDir qMoved;
        // The copies lie in a folder that the simulation has never been told about; the display
        // file's own place is the only lead to them.
        for (const char* s : {"pair.xyz", "pair.q"})
            QVERIFY(QFile::copy(Path(s), qMoved.filePath(s)));
        const QString sPath = qMoved.filePath("moved.disp");
        QVERIFY(WriteFile(sPath, QJsonDocument(QJsonObject{{"version", 1.0},
                                                           {"userCustomSettings", qOverrides},
                                                           {"viewportDisp", m_pSimulation->BuildDisplayJson(s_nViewA)}})
                                     .toJson()));

        // A simulation with data keeps its files.
        QVERIFY(m_pSimulation->LoadDisplayFile(sPath, s_nViewA));
        QCOMPARE(m_pSimulation->GetGridFile(), Path("pair.xyz"));

        auto* pEmpty = new CPlot3DSimulation();
        const qint64 nEmpty = CSimulationManager::Instance()->AddSimulation(pEmpty, s_nViewA);
        // With no data loaded, the same file first brings in grid and solution and then applies
        // its display, hence the two blocks and the one coordinate surface checked below.
        QVERIFY(pEmpty->LoadDisplayFile(sPath, s_nViewA));
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("\n")));
        QCOMPARE(pEmpty->GetGridFile(), qMoved.filePath("pair.xyz"));
        QCOMPARE(pEmpty->GetQFile(), qMoved.filePath("pair.q"));
        QCOMPARE(pEmpty->GetBlockItems().size(), 2);
        QCOMPARE(Selectables()->GetSelectablesByMask(s_nViewA, nEmpty, 2, false).size(), 1);
        CSimulationManager::Instance()->DiscardSimulation(nEmpty);

        // A block index that is no whole number from 0 up is a wrong index:
        // nothing is read, and the user is told.
        for (const char* szIndex : {"1.5", "1e300", "-1e300", "\"1\""}) {
            QByteArray qText = QJsonDocument(QJsonObject{{"version", 1.0}, {"userCustomSettings", qOverrides}}).toJson();
            // The bad index is put into the text in front of the good ones, giving for example
            // [1.5, 0, 1]. This relies on the spacing of Qt's indented output, so the next check
            // makes sure that the replacement took place.
            qText.replace(QByteArray("\"dataFiles.gridFileIndexList\": ["),
                          QByteArray("\"dataFiles.gridFileIndexList\": [") + szIndex + ",");
            QVERIFY(qText.contains(szIndex));
            QVERIFY(WriteFile(sPath, qText));
            qPrompt.m_qMessages.clear();
            auto* pBad = new CPlot3DSimulation();
            const qint64 nBad = CSimulationManager::Instance()->AddSimulation(pBad, s_nViewA);
            pBad->LoadDisplayFile(sPath, s_nViewA);
            QVERIFY2(pBad->GetBlockItems().isEmpty(), szIndex);
            // value(0) gives an empty string when there was no message, so a missing warning fails
            // the comparison instead of reading past the end of the list.
            QCOMPARE(qPrompt.m_qMessages.value(0),
                     "C:Read Data:Block index exceeds grid size in " + qMoved.filePath("pair.xyz"));
            CSimulationManager::Instance()->DiscardSimulation(nBad);
        }
    }

    void listOfFilesAndAppliedDisplay()
    {
        CScriptedPrompt qPrompt;
        m_pSimulation->SetString("Directory", m_qDir.path(), QString());
        QStringList qShown;
        // Takes the place of running the dialog: it records the title and the first column of
        // every row, then accepts with row 0 chosen. An empty record therefore means that no
        // dialog was opened.
        CListDialog::SetRunHook([&qShown](CListDialog& q) {
            qShown << q.windowTitle();
            for (int r = 0; r < q.GetTable()->rowCount(); ++r)
                qShown << q.GetTable()->item(r, 0)->text();
            q.m_qSelectedRowList = {0};
            return int(QDialog::Accepted);
        });
        QVERIFY(!m_pSimulation->LoadDisplayFileDialog(s_nViewA)); // no files
        QVERIFY(qShown.isEmpty());

        Cut(s_nViewA, DVector3D(1, 0, 0), 0.5);
        const QByteArray qDocument = QJsonDocument(QJsonObject{{"viewportDisp", m_pSimulation->BuildDisplayJson(s_nViewA)}}).toJson();
        QVERIFY(WriteFile(Path("2020-01-01~00:00:00~analyze.disp"), qDocument));
        QVERIFY(WriteFile(Path("2021-01-01~00:00:00~analyze.disp"), qDocument));

        // "No Data Read" applies a chosen display file on top of the data;
        // the question after the read is then skipped once.
        SPlot3DDataChoice sChoice;
        sChoice.m_bAccepted = true;
        sChoice.m_bNoDataRead = true;
        sChoice.m_sDisplayFile = Path("2020-01-01~00:00:00~analyze.disp");
        // The choice is copied into the function, which goes on answering for every read until
        // cleanup(), including the one for the simulation without data below.
        CPlot3DSimulation::SetDataChooser([sChoice](const SPlot3DDataRequest&) { return sChoice; });
        QVERIFY(m_pSimulation->ReadDataWithDialog());
        QVERIFY(m_pSimulation->IsDisplayApplied());
        QCOMPARE(m_pSimulation->GetDisplayFileName(), sChoice.m_sDisplayFile);
        // This is the question skipped once: it returns false and shows no list. The same call
        // right after it does open the list.
        QVERIFY(!m_pSimulation->LoadDisplayFileDialog(s_nViewA));
        QVERIFY(qShown.isEmpty());
        // The file applied last comes first, then the others newest first.
        QVERIFY(m_pSimulation->LoadDisplayFileDialog(s_nViewA));
        // The 2020 file leads although the 2021 file is newer, because it was applied last. Row 0
        // is the one the hook chooses, so the same file is applied again.
        QCOMPARE(qShown, (QStringList{"Select Display File", "2020-01-01~00:00:00~analyze.disp",
                                      "2021-01-01~00:00:00~analyze.disp"}));
        QCOMPARE(m_pSimulation->GetDisplayFileName(), Path("2020-01-01~00:00:00~analyze.disp"));

        // Without data "No Data Read" is refused.
        auto* pEmpty = new CPlot3DSimulation();
        const qint64 nEmpty = CSimulationManager::Instance()->AddSimulation(pEmpty, s_nViewA);
        QVERIFY(!pEmpty->ReadDataWithDialog());
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("W:No Data Read:The simulation has no data loaded."));
        CSimulationManager::Instance()->DiscardSimulation(nEmpty);
    }
};

// The class is declared in a source file, so the generated meta-object code has to be included
// here, after the class it describes.
QTEST_MAIN(TestPlot3DDisplayState)
#include "tst_plot3ddisplaystate.moc"
