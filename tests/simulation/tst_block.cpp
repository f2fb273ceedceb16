// The structured block as an item: its faces per view, per-view states fitted
// to a grid that changed size, its stored grid file name, transforms handed
// to the grid layer and link keys.
#include "grid/blockgridaccess.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/block.h"
#include "simulation/simulationmanager.h"
#include "support/testsimulation.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// The view the tests attach the simulation to. It must not be -1, which the view state calls below
// refuse.
const qint64 s_nView = 5;

// A simulation whose item type 0 is a real CBlock; other types go to the base class.
class CBlockSimulation : public CTestSimulation
{
public:
    qint64 CreateItem(qint64 nType, qint64 nSubType, bool bCreateSelectables, qint64 nPosition, qint64 nItemId,
                      qint64 nInnerId) override
    {
        if (nType != 0)
            return CTestSimulation::CreateItem(nType, nSubType, bCreateSelectables, nPosition, nItemId, nInnerId);
        auto* pBlock = new CBlock;
        InsertItem(pBlock, nPosition, nItemId, nInnerId);
        if (bCreateSelectables)
            pBlock->CreateMainSelectable(-1);
        // The id is read after the insertion because the tests pass -1 as item id and then look
        // the block up by the returned value.
        return pBlock->GetId();
    }
};

// A grid layer that serves one 2 x 3 x 4 box grid and records the edits.
class CRecordingAccess : public IBlockGridAccess
{
public:
    // Fills the coordinates with i running fastest, then j, then k, so node (i, j, k) has index i
    // + 2 * (j + 3 * k); the last node (1, 2, 3) is number 23. Tests that compute an index by hand
    // depend on this order.
    CRecordingAccess()
    {
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 2; ++i) {
                    m_qX << i * m_dScale;
                    m_qY << j;
                    m_qZ << k;
                }
    }
    bool GetGrid(qint64, qint64 nItemId, qint64, double, SBlockGrid& s) override
    {
        // Clearing m_bHasGrid plays a block whose grid is not available; s is then left untouched.
        if (!m_bHasGrid)
            return false;
        s.nDimensions = IVector3D(2, 3, 4);
        // The pointers lead into this object's own vectors, so a test that changes m_qX changes
        // what the next reader sees.
        s.pX = m_qX.constData();
        s.pY = m_qY.constData();
        s.pZ = m_qZ.constData();
        s.nPointCount = 24;
        // One cell less than nodes in each direction: 1 * 2 * 3 = 6.
        s.nCellCount = 6;
        // The first reference point carries the item id, so two blocks get different reference
        // points over the same coordinates. linkKeysAndCounts relies on this when it expects their
        // signatures to be equal.
        s.qReferencePoints = {DVector3D(nItemId, 0, 0), DVector3D(0, 1, 0), DVector3D(0, 0, 1), DVector3D(1, 1, 1)};
        return true;
    }
    // Edits are logged as text in the order they arrive, so a test can compare both the calls and
    // their sequence. Transforms go to a list of their own and do not appear among these lines.
    void RemoveItemGrids(qint64, qint64 nItemId, qint64) override { m_qCalls << QString("remove grids %1").arg(nItemId); }
    void RemoveItemSolutions(qint64, qint64 nItemId, qint64 nInner) override
    {
        m_qCalls << QString("remove solutions %1 %2").arg(nItemId).arg(nInner);
    }
    void SetItemFlip(qint64, qint64 nItemId, int nAxis) override { m_qCalls << QString("flip %1 %2").arg(nItemId).arg(nAxis); }
    void SetItemTransform(qint64, qint64, const STransform& s) override { m_qTransforms << s.m_dMatrix; }

    bool m_bHasGrid = true;
    double m_dScale = 1.0;
    QVector<double> m_qX, m_qY, m_qZ;
    QStringList m_qCalls;
    QVector<DMatrix4x4> m_qTransforms;
};

// Lists the block's selectables in s_nView that match a mask: the tests use 8 for the six faces
// and 1 for surfaces. Tests index into the result, so they depend on the manager's order. An
// object of another class would show up as a null entry.
QList<CSurfaceSelectable*> Selectables(const CBlock* pBlock, qint64 nMask)
{
    QList<CSurfaceSelectable*> qList;
    for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(s_nView, pBlock->GetSimulationId(),
                                                                               pBlock->GetId(), nMask))
        qList << dynamic_cast<CSurfaceSelectable*>(p);
    return qList;
}

} // namespace

class TestBlock : public QObject
{
    Q_OBJECT
private:
    // One grid layer serves the whole test class, while the simulation and the block are made anew
    // for each test. Between tests init() empties its call list alone; the grid flag, the
    // coordinates and the recorded transforms carry over in the order the tests run.
    CRecordingAccess m_qAccess;
    CBlockSimulation* m_pSimulation = nullptr;
    CBlock* m_pBlock = nullptr;

private slots:
    void init()
    {
        // Set before the block exists, so that whatever it asks of the grid layer from its
        // creation on goes to the recorder.
        CBlock::SetGridAccess(&m_qAccess);
        m_qAccess.m_qCalls.clear();
        m_pSimulation = new CBlockSimulation;
        CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nView);
        const qint64 nId = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        m_pBlock = static_cast<CBlock*>(m_pSimulation->FindItem(nId, -1));
        // These are larger than the 2 x 3 x 4 grid the layer serves, which lets a test tell the
        // block's own dimensions from numbers taken from the grid.
        m_pBlock->SetDimensions(IVector3D(10, 4, 3));
        // The block was created without selectables, so that its faces are first built here, with
        // the dimensions already known.
        m_pBlock->CreateMainSelectable(-1);
    }
    void cleanup()
    {
        CSimulationManager::Instance()->RemoveViewer(s_nView);
        // Objects released with deleteLater() would otherwise wait for an event loop. Deleting
        // them here happens while the grid layer is still set and before the next init().
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CBlock::SetGridAccess(nullptr);
    }

    void defaultsAndFacesOncePerView()
    {
        QCOMPARE(m_pBlock->GetType(), qint64(0));
        QCOMPARE(m_pBlock->GetSelectableMask(), qint64(16));
        QCOMPARE(m_pBlock->GetInt("#GridType", 0), qint64(1));
        QCOMPARE(m_pBlock->GetText(0), QString("NONAME"));

        ISelectable* pMain = m_pBlock->GetMainSelectable(s_nView);
        QVERIFY(pMain);
        QVERIFY(pMain->GetBool("CanCalculateISOSurface", false));
        QVERIFY(pMain->GetBool("CanCalculatePlaneIntersection", false));
        QList<CSurfaceSelectable*> qFaces = Selectables(m_pBlock, 8);
        QCOMPARE(qFaces.size(), 6);
        QCOMPARE(qFaces[3]->GetFace(), 3);
        // Face 3 is the upper J face, so its constant index equals the J dimension, 4.
        QCOMPARE(qFaces[3]->GetConstantValue().j, qint64(4));
        QCOMPARE(pMain->GetChildren().size(), 6);

        // Again: the same six faces, their ranges reset to the whole block.
        qFaces[1]->SetRangeMaxIJK(IVector3D(2, 2, 2));
        m_pBlock->CreateMainSelectable(s_nView);
        // The lists hold pointers, so equality means the very same objects were kept and not
        // replaced by equal ones.
        QCOMPARE(Selectables(m_pBlock, 8), qFaces);
        QCOMPARE(qFaces[1]->GetRangeMaxIJK(), IVector3D(10, 4, 3));
        QCOMPARE(qFaces[1]->GetFace(), 1);
    }

    void viewStateFitsSurfacesToNewDimensions()
    {
        // Surfaces stored for a 10 x 4 x 3 block.
        new CSurfaceSelectable(1, m_pSimulation->GetId(), s_nView, m_pBlock->GetId(), 0, 10, IVector3D(1, 1, 1),
                               IVector3D(10, 4, 3), true);
        new CSurfaceSelectable(1, m_pSimulation->GetId(), s_nView, m_pBlock->GetId(), 2, 2, IVector3D(1, 1, 2),
                               IVector3D(7, 4, 2), true);
        // Both forms are taken now, while the dimensions are still 10 x 4 x 3, so that each can be
        // restored onto a grid of another size.
        const QByteArray qState = m_pBlock->GetViewState(s_nView);
        const QJsonObject qJson = m_pBlock->WriteDisplayState(s_nView);
        QVERIFY(m_pBlock->GetViewState(-1).isEmpty());

        // The grid grew in I: an end at the old last node follows it, 7 stays.
        m_pBlock->SetDimensions(IVector3D(20, 4, 3));
        QVERIFY(m_pBlock->SetViewState(qState, s_nView, 1.0));
        QList<CSurfaceSelectable*> qSurfaces = Selectables(m_pBlock, 1);
        // Still two: restoring updates the surfaces already in the view instead of adding to them.
        // The pointers fetched here are therefore used again after the next restore.
        QCOMPARE(qSurfaces.size(), 2);
        QCOMPARE(qSurfaces[0]->GetConstantValue(), IVector3D(20, 1, 1));
        QCOMPARE(qSurfaces[0]->GetRangeMaxIJK(), IVector3D(20, 4, 3));
        QCOMPARE(qSurfaces[1]->GetRangeMaxIJK(), IVector3D(7, 4, 2));
        QCOMPARE(qSurfaces[1]->GetConstantDirection(), 2);

        // The grid shrank: everything is limited to it. The JSON form agrees.
        m_pBlock->SetDimensions(IVector3D(5, 4, 3));
        QVERIFY(m_pBlock->ReadDisplayState(qJson, s_nView));
        // Stored against 10 nodes in I, the first surface's end follows the last node to 5, and
        // the second one's 7 is cut to 5. K stays at 2, which still fits.
        QCOMPARE(qSurfaces[0]->GetRangeMaxIJK(), IVector3D(5, 4, 3));
        QCOMPARE(qSurfaces[1]->GetRangeMaxIJK(), IVector3D(5, 4, 2));

        // Without "dimensions" stored zeros become the current dimensions.
        QJsonObject qNoDimensions = qJson;
        qNoDimensions.remove("dimensions");
        // Keeps just the K plane out of the two stored surfaces, so the restore also has one
        // surface too many to remove.
        QJsonArray qOne{qJson["surfaces"].toArray()[1]};
        QJsonObject qZero = qOne[0].toObject();
        qZero["ijkMin"] = QJsonArray{0, 0, 9};
        qNoDimensions["surfaces"] = QJsonArray{qZero};
        QVERIFY(m_pBlock->ReadDisplayState(qNoDimensions, s_nView));
        // Fetched again because the earlier list still names the surface that has been removed.
        qSurfaces = Selectables(m_pBlock, 1);
        QCOMPARE(qSurfaces.size(), 1); // the surplus surface is gone
        QCOMPARE(qSurfaces[0]->GetRangeMinIJK(), IVector3D(5, 4, 3));

        // No "surfaces" at all removes them.
        qNoDimensions.remove("surfaces");
        QVERIFY(m_pBlock->ReadDisplayState(qNoDimensions, s_nView));
        QVERIFY(Selectables(m_pBlock, 1).isEmpty());
    }

    void badViewStatesAreRefused()
    {
        QJsonObject qState;
        // A block has six faces, so face 7 matches none and the whole state is refused.
        qState["faces"] = QJsonArray{QJsonObject{{"face", 7}, {"drawables", QJsonArray()}}};
        QVERIFY(!m_pBlock->ReadDisplayState(qState, s_nView));
        QVERIFY(!m_pBlock->ReadDisplayState(QJsonObject(), -1));

        const QByteArray qGood = m_pBlock->GetViewState(s_nView);
        // Every shorter prefix, the empty one included, must be refused. The full state is then
        // accepted, so the failed attempts leave the block usable.
        for (int nCut = 0; nCut < qGood.size(); ++nCut)
            QVERIFY(!m_pBlock->SetViewState(qGood.left(nCut), s_nView, 1.0));
        QVERIFY(m_pBlock->SetViewState(qGood, s_nView, 1.0));
        QVERIFY(!m_pBlock->SetViewState(qGood, -1, 1.0));
    }

    void storedGridFileNameIsRelativeToTheSimulation()
    {
        m_pBlock->SetString("Grid.AbsoluteFileName", "/a/b/grids/g.x", QString());
        // Sends the block through Serialize and Deserialize into a fresh CBlock and returns the
        // relative name that arrives there. "refused" marks a failed read, so it cannot be
        // mistaken for an empty name.
        auto StoredName = [this] {
            QByteArray qData = m_pBlock->Serialize();
            CBlock qCopy;
            return qCopy.Deserialize(qData, 1.0) ? qCopy.GetString("Grid.RelativeFileName", QString()) : "refused";
        };
        // The simulation has no file name yet, so there is no folder to be relative to and the
        // full path is stored.
        QCOMPARE(StoredName(), QString("/a/b/grids/g.x"));
        m_pSimulation->SetFileName("/a/b/wing.orvik");
        // Relative to /a/b, the folder of wing.orvik, the name shortens to grids/g.x.
        QCOMPARE(StoredName(), QString("grids/g.x"));
        m_pBlock->SetString("Grid.AbsoluteFileName", QString(), QString());
        m_pBlock->SetString("Grid.RelativeFileName", "kept/g.x", QString());
        // With no absolute name to derive it from, the relative name already held is stored
        // unchanged.
        QCOMPARE(StoredName(), QString("kept/g.x"));

        QByteArray qCut = m_pBlock->Serialize();
        qCut.chop(3);
        CBlock qCopy;
        QVERIFY(!qCopy.Deserialize(qCut, 1.0));
    }

    void transformsAndFlipsReachTheGridLayer()
    {
        STransform t;
        t.m_dMatrix.Translate(DVector3D(1, 2, 3));
        t.Refresh();
        m_pBlock->SetTransform(t, true);
        // With true the transform is added to the current one: (1, 2, 3) twice makes (2, 4, 6).
        // The layer receives the accumulated matrix, not the single step, as the second recorded
        // entry shows.
        m_pBlock->SetTransform(t, true);
        DMatrix4x4 dTwice;
        dTwice.Translate(DVector3D(2, 4, 6));
        QVERIFY(m_pBlock->GetGridTransform() == dTwice);
        QCOMPARE(m_qAccess.m_qTransforms.size(), 2);
        QVERIFY(m_qAccess.m_qTransforms[1] == dTwice);

        // With false the transform replaces the accumulated one, so the block is back at (1, 2,
        // 3).
        m_pBlock->SetTransform(t, false);
        QVERIFY(m_pBlock->GetGridTransform() == t.m_dMatrix);

        m_pBlock->SetGridConvert(IVector3D(0, 1, 0), true);
        // The 1 in the second component selects axis 1. The flip is the sole entry because
        // transforms are recorded elsewhere.
        QCOMPARE(m_qAccess.m_qCalls, QStringList{QString("flip %1 1").arg(m_pBlock->GetId())});

        // The id is copied first, since m_pBlock must not be used once the item is removed.
        const qint64 nId = m_pBlock->GetId();
        m_pSimulation->RemoveItem(nId, -1);
        // mid(1) skips the flip logged above. Removing the item drops its grids first and then its
        // solutions, with -1 as inner id.
        QCOMPARE(m_qAccess.m_qCalls.mid(1),
                 (QStringList{QString("remove grids %1").arg(nId), QString("remove solutions %1 -1").arg(nId)}));
    }

    void linkKeysAndCounts()
    {
        // The count comes from the grid layer: 2 * 3 * 4 = 24, not the 10 * 4 * 3 = 120 of the
        // block's own dimensions.
        QCOMPARE(m_pBlock->GetPointCount(), qint64(24));
        QCOMPARE(m_pSimulation->GetTotalCellCount(), qint64(6));

        // Without a grid nothing is cached, so a later call computes.
        m_qAccess.m_bHasGrid = false;
        QVERIFY(m_pBlock->GetLinkSignature().isEmpty());
        // The 24 returned earlier is not remembered once the grid is gone.
        QCOMPARE(m_pBlock->GetPointCount(), qint64(0));
        m_qAccess.m_bHasGrid = true;
        const QByteArray qSignature = m_pBlock->GetLinkSignature();
        QVERIFY(!qSignature.isEmpty());
        QVERIFY(!m_pBlock->GetLinkGroup().isEmpty());

        // Two blocks over the same grid sign alike; a stretched grid differs.
        const qint64 nOther = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        CBlock* pOther = static_cast<CBlock*>(m_pSimulation->FindItem(nOther, -1));
        pOther->SetDimensions(IVector3D(10, 4, 3));
        QCOMPARE(pOther->GetLinkSignature(), qSignature);
        const qint64 nThird = m_pSimulation->CreateItem(0, 0, false, -1, -1, 0);
        CBlock* pThird = static_cast<CBlock*>(m_pSimulation->FindItem(nThird, -1));
        pThird->SetDimensions(IVector3D(10, 4, 3));
        // Doubles x, so the box spans 0 to 2 instead of 0 to 1. pThird is asked for its signature
        // only after this and cannot reuse one from the unstretched grid.
        for (int n = 0; n < m_qAccess.m_qX.size(); ++n)
            m_qAccess.m_qX[n] *= 2.0;
        QVERIFY(pThird->GetLinkSignature() != qSignature);

        // The link key follows the "1D" settings and the name.
        pOther->SetDouble("1D.Mach", 0.8, 0.0);
        pOther->SetText(0, "wing");
        QVERIFY(m_pBlock->GetLinkKey() != pOther->GetLinkKey());
        // Copying takes over both the name and the "1D" value, which is what makes the two keys
        // equal again.
        QVERIFY(m_pBlock->CopyLinkedDataFrom(pOther));
        QCOMPARE(m_pBlock->GetLinkKey(), pOther->GetLinkKey());
        QCOMPARE(m_pBlock->GetDouble("1D.Mach", 0.0), 0.8);
    }

    void sampleNodes()
    {
        const QVector<IVector3D> qNodes = CBlock::GetSampleNodes(IVector3D(5, 1, 3));
        // Nodes count from 1. Five chosen nodes come first, then the lattice; a node in both
        // parts, such as (1, 1, 1), is listed twice, so the total here is 5 + 9 = 14.
        QCOMPARE(qNodes.mid(0, 5), (QVector<IVector3D>{IVector3D(1, 1, 2), IVector3D(5, 1, 1), IVector3D(1, 1, 1),
                                                        IVector3D(1, 1, 3), IVector3D(5, 1, 3)}));
        // Lattice steps ceil(5/4) = 2, 1, 1: i = 1, 3, 5 with k running fastest.
        QCOMPARE(qNodes.mid(5), (QVector<IVector3D>{IVector3D(1, 1, 1), IVector3D(1, 1, 2), IVector3D(1, 1, 3),
                                                     IVector3D(3, 1, 1), IVector3D(3, 1, 2), IVector3D(3, 1, 3),
                                                     IVector3D(5, 1, 1), IVector3D(5, 1, 2), IVector3D(5, 1, 3)}));
        // A dimension of zero means there are no nodes to sample.
        QVERIFY(CBlock::GetSampleNodes(IVector3D(0, 1, 1)).isEmpty());
    }

    void findCellGoesThroughTheGridLayer()
    {
        // The ranges count from 0 and span the whole grid. The point lies in the cell that starts
        // at node (0, 1, 2), and the result is that node's index, 2 * (1 + 3 * 2) = 14. It is not
        // a running cell number, which would use 1 and 2 cells per row and give 5.
        QCOMPARE(m_pBlock->FindCell(0, 1, 0, 2, 0, 3, 0.5, 1.5, 2.5, -1.0), qint64(0 + 2 * (1 + 3 * 2)));
        m_qAccess.m_bHasGrid = false;
        // Without a grid the search reports -1, which no node index can be.
        QCOMPARE(m_pBlock->FindCell(0, 1, 0, 2, 0, 3, 0.5, 1.5, 2.5, -1.0), qint64(-1));
    }
};

QTEST_MAIN(TestBlock)
#include "tst_block.moc"
