// The Kovra zone as an item over a grid block: its stored grid path across a
// saved and moved simulation, the grid issues of loading, linked data and
// identity keys, references to other items, the split of its index box, the
// location of points in its cells and its handedness.
#include "grid/gridmanager.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulationfile.h"
#include "support/kovrazoneworld.h"
#include "support/scriptedprompt.h"

#include <QDataStream>
#include <QDir>
#include <QtTest>

#include <cmath>

// Checks zones mostly by writing small grid files into a CKovraZoneWorld's folder, adding zones
// over one of their blocks and reading back keys, paths, ids and found cells. AddZone already
// loads the grid, so a simulation's mode or file name has to be set before it. Tests that need no
// grid work on bare CZone objects, and the index-box split is called as a static function. Slots
// ending in _data fill the table for the slot of the same name, which then runs once per row. The
// helpers in the unnamed namespace supply curved geometry, points at known places inside a cell,
// and the path a zone would save.
Q_DECLARE_METATYPE(IVector3D)
Q_DECLARE_METATYPE(DVector3D)

namespace {

// A curved, sheared grid with 0-based point (i, j, k) at this place; its
// cells are far from flat and from right angles.
DVector3D CurvedPoint(double i, double j, double k)
{
    // The sine and product terms bend the cells. For example, point (2, 1, 1) lands at about
    // (2.384, 1.297, 1.1) instead of (2, 1, 1), so a search that assumed straight, axis-aligned
    // cells would miss it.
    return DVector3D(i + 0.3 * j + 0.1 * std::sin(k), j + 0.2 * std::sin(0.7 * i) + 0.1 * k, k + 0.05 * i * j);
}

// The trilinear map of cell (ci, cj, ck) of a grid given by fPoint at the
// natural coordinates (xi, eta, zeta) in [-1, 1].
DVector3D InCell(const std::function<DVector3D(qint64, qint64, qint64)>& fPoint, qint64 ci, qint64 cj, qint64 ck,
                 double xi, double eta, double zeta, int nDims)
{
    DVector3D p(0, 0, 0);
    // A flat zone's cell has four corners. With n below 4 the bit for c stays 0, so ck is used as
    // given and zeta has no effect.
    const int nCorners = nDims == 3 ? 8 : 4;
    for (int n = 0; n < nCorners; ++n) {
        // The bits of n pick the corner: n = 5 gives a = 1, b = 0, c = 1, which is corner (ci + 1,
        // cj, ck + 1).
        const int a = n & 1, b = (n >> 1) & 1, c = (n >> 2) & 1;
        // The corner weights sum to 1. For (0.3, -0.5, 0.7) corner 0 gets 0.7 * 1.5 / 4 = 0.2625
        // here, and the third direction then scales it by 0.3 / 2 to 0.039375.
        double w = (1 + (a ? xi : -xi)) * (1 + (b ? eta : -eta)) / 4;
        if (nDims == 3)
            w *= (1 + (c ? zeta : -zeta)) / 2;
        const DVector3D q = fPoint(ci + a, cj + b, ck + c);
        p = DVector3D(p.x + w * q.x, p.y + w * q.y, p.z + w * q.z);
    }
    return p;
}

// Reads the path from the zone's serialized bytes rather than from its keys, so it shows what a
// save would write. The item's own bytes come first in the stream and must be read before the
// path.
QString StoredGridPath(const CZone* pZone)
{
    QDataStream s(pZone->Serialize());
    QByteArray qItem;
    QString sPath;
    s >> qItem >> sPath;
    return sPath;
}

} // namespace

// Has no data members: each test builds its zones and worlds as locals, so no zone is handed from
// one slot to the next.
class TestZone : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this after each test function and each data row. Objects given to
    // deleteLater() would otherwise wait for an event loop that does not run between tests, and
    // could still be around in the next one.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void newZoneAndItsReaders()
    {
        CZone qZone;
        QCOMPARE(qZone.GetType(), qint64(0));
        QCOMPARE(qZone.GetSelectableMask(), qint64(128));
        QCOMPARE(qZone.GetInt("#GridType", 0), qint64(1));
        QCOMPARE(qZone.GetText(0), QString("NONAME"));
        QCOMPARE(qZone.GetGridIssue(), qint64(-1));
        // The default depends on the index: with nothing stored, value 2 reads as 1 while value 0
        // reads as 0.
        QCOMPARE(qZone.GetSuitabilityValue(2), 1.0);
        QCOMPARE(qZone.GetSuitabilityValue(0), 0.0);
        qZone.SetDouble("1D.SuitabilityValue0", 0.25, 0.0);
        QCOMPARE(qZone.GetSuitabilityValue(0), 0.25);
        // The free function takes group and key apart and must reach the same entry as the dotted
        // key "1D.SuitabilityValue0".
        QCOMPARE(GetPackGroupDouble(qZone, "1D", "SuitabilityValue0", 0.0), 0.25);
        QVERIFY(!qZone.IsCropped());
        QCOMPARE(qZone.FindEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2)), qint64(-1));
        // Keys that are no ids are no conditions.
        qZone.SetInt("BC.2.Priority", 1, 0);
        qZone.SetInt("BC.x.Priority", 1, 0);
        QCOMPARE(qZone.GetBCIds(), QVector<qint64>{2});
    }

    // Saved as a/sim.orvik with its grid at a/grids/g.x the zone stores
    // grids/g.x; after both moved to b/ the reopened zone loads b/grids/g.x.
    void gridPathFollowsTheSimulationFile()
    {
        // Declared outside the inner block so that it outlives the world: the check at the end
        // then also covers messages raised while the world is torn down.
        CScriptedPrompt qPrompt;
        const IVector3D nBlock(3, 2, 2);
        QString sOpenedGrid;
        {
            CKovraZoneWorld qWorld(false);
            QVERIFY(QDir(qWorld.File(".")).mkpath("a/grids"));
            // The zone uses block 1, with 3 * 2 * 2 = 12 points. Block 0 has 64, so the point
            // counts below would also expose a load of the wrong block.
            QVERIFY(GridFixture::WritePlot3D(qWorld.File("a/grids/g.x"), {IVector3D(4, 4, 4), nBlock}));
            CZone* pZone = qWorld.AddZone(nBlock, qWorld.File("a/grids/g.x"), 1, false);
            QCOMPARE(pZone->GetGridIssue(), qint64(-1));
            QCOMPARE(pZone->GetPointCount(), qint64(12));
            // Never saved: the absolute path.
            QCOMPARE(StoredGridPath(pZone), qWorld.File("a/grids/g.x"));
            // Saving gives the simulation a file name, and from then on the path is stored
            // relative to that file's folder: a/grids/g.x seen from a/ is grids/g.x.
            QVERIFY(CSimulationFile::Save(qWorld.File("a/sim.orvik"), "Kovra", qWorld.m_pSimulation, -1));
            QCOMPARE(StoredGridPath(pZone), QString("grids/g.x"));

            // Renaming the whole folder makes the old absolute path invalid, so the reopened zone
            // can find its grid only through the relative name.
            QVERIFY(QDir(qWorld.File(".")).rename("a", "b"));
            const qint64 nOpened = CSimulationFile::Open(qWorld.File("b/sim.orvik"), "Kovra",
                                                         [] { return new CKovraSimulation; }, CKovraZoneWorld::FirstView);
            QVERIFY(nOpened != -1);
            ISimulation* pOpened = CSimulationManager::Instance()->GetSimulation(nOpened);
            // Item ids survive saving and opening, so the id of the zone still living in the first
            // simulation finds its counterpart in the opened one.
            auto* pMoved = dynamic_cast<CZone*>(pOpened->FindItem(pZone->GetId(), -1));
            QVERIFY(pMoved);
            QCOMPARE(pMoved->GetGridIssue(), qint64(-1));
            sOpenedGrid = pMoved->GetString("Grid.AbsoluteFileName", QString());
            QCOMPARE(sOpenedGrid, QDir::cleanPath(qWorld.File("b/grids/g.x")));
            QCOMPARE(pMoved->GetString("Grid.RelativeFileName", QString()), QString("grids/g.x"));
            QCOMPARE(pMoved->GetPointCount(), qint64(12));
            // The grid manager must know the new path under the opened simulation's id too, not
            // just the zone's own key.
            QVERIFY(CGridManager::Instance()->getItemFileNames(nOpened, pMoved->GetId()).contains(sOpenedGrid));

            // A saved simulation without an absolute name keeps the stored
            // relative one.
            pMoved->SetString("Grid.AbsoluteFileName", QString(), QString());
            // With the absolute name empty there is nothing to compute a relative name from, so
            // the one set here has to come back unchanged.
            pMoved->SetRelativeFileName("elsewhere/h.x");
            QCOMPARE(StoredGridPath(pMoved), QString("elsewhere/h.x"));
            // Opening added a second simulation to the manager besides the world's own, and it is
            // discarded here. Neither pOpened nor pMoved may be used after this.
            CSimulationManager::Instance()->DiscardSimulation(nOpened);
        }
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join("; ")));
    }

    // A grid file found by its absolute name in a simulation saved elsewhere
    // gets its relative name recomputed.
    void relativeNameIsRecomputed()
    {
        CKovraZoneWorld qWorld(false);
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {IVector3D(2, 2, 2)}));
        QVERIFY(QDir(qWorld.File(".")).mkpath("cases"));
        // Only the name is set; no such file is written. It must be set before AddZone, because
        // the relative name is worked out while the grid loads: from cases/ the grid is ../g.x.
        qWorld.m_pSimulation->SetFileName(qWorld.File("cases/sim.orvik"));
        CZone* pZone = qWorld.AddZone(IVector3D(2, 2, 2), qWorld.File("g.x"), 0, false);
        QCOMPARE(pZone->GetGridIssue(), qint64(-1));
        QCOMPARE(pZone->GetString("Grid.RelativeFileName", QString()), QString("../g.x"));
    }

    // The expected issue is -1 when the grid loads, 0 when the file or the block cannot be read,
    // and 1 when the block number is negative or the block's size differs from the zone's.
    void loadGridIssues_data()
    {
        QTest::addColumn<QString>("sFile");
        QTest::addColumn<qint64>("nBlock");
        QTest::addColumn<IVector3D>("nDimensions");
        QTest::addColumn<qint64>("nIssue");
        QTest::newRow("missing file") << "gone.x" << qint64(0) << IVector3D(3, 2, 2) << qint64(0);
        // The file holds blocks 0 and 1, so 2 is the first number past its end. Unlike block -1
        // below, this counts as issue 0.
        QTest::newRow("block past the file") << "g.x" << qint64(2) << IVector3D(3, 2, 2) << qint64(0);
        QTest::newRow("block -1") << "g.x" << qint64(-1) << IVector3D(3, 2, 2) << qint64(1);
        // 2 * 3 * 2 and 3 * 2 * 2 are both 12 points, so comparing point counts would not notice
        // the mismatch; each direction has to be compared.
        QTest::newRow("other dimensions") << "g.x" << qint64(1) << IVector3D(2, 3, 2) << qint64(1);
        QTest::newRow("not a grid file") << "text.x" << qint64(0) << IVector3D(3, 2, 2) << qint64(0);
        QTest::newRow("empty file") << "empty.x" << qint64(0) << IVector3D(3, 2, 2) << qint64(0);
        QTest::newRow("a folder") << "." << qint64(0) << IVector3D(3, 2, 2) << qint64(0);
        QTest::newRow("loads") << "g.x" << qint64(1) << IVector3D(3, 2, 2) << qint64(-1);
    }

    // Every row gets the same three files, and the row picks one by name. A failed load must leave
    // the zone with no points at all.
    void loadGridIssues()
    {
        QFETCH(QString, sFile);
        QFETCH(qint64, nBlock);
        QFETCH(IVector3D, nDimensions);
        QFETCH(qint64, nIssue);
        CKovraZoneWorld qWorld(false);
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {IVector3D(4, 4, 4), IVector3D(3, 2, 2)}));
        QFile qText(qWorld.File("text.x"));
        QVERIFY(qText.open(QIODevice::WriteOnly));
        qText.write("this is no grid\n");
        qText.close();
        QFile qEmpty(qWorld.File("empty.x"));
        QVERIFY(qEmpty.open(QIODevice::WriteOnly));
        qEmpty.close();

        CZone* pZone = qWorld.AddZone(nDimensions, qWorld.File(sFile), nBlock, false);
        QCOMPARE(pZone->GetGridIssue(), nIssue);
        QCOMPARE(pZone->GetPointCount(), nIssue == -1 ? qint64(12) : qint64(0));
        // The rest concerns a grid that did load and is therefore registered, which is true of the
        // last row only.
        if (nIssue != -1)
            return;
        // A later load of a registered grid leaves an issue as it was.
        pZone->SetGridIssue(1);
        pZone->LoadGrid();
        QCOMPARE(pZone->GetGridIssue(), qint64(1));
    }

    void analysisSimulationsLoadNoGrid()
    {
        CKovraZoneWorld qWorld(false);
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {IVector3D(2, 2, 2)}));
        // Must come before AddZone, which would otherwise try to load the grid at once.
        qWorld.m_pSimulation->SetMode(2);
        // The same missing file gives issue 0 in an ordinary simulation. That the issue stays -1
        // shows that no load was even attempted.
        CZone* pZone = qWorld.AddZone(IVector3D(2, 2, 2), qWorld.File("gone.x"), 0, false);
        QCOMPARE(pZone->GetGridIssue(), qint64(-1));
        QCOMPARE(pZone->GetPointCount(), qint64(0));
    }

    // Linked zones share "1D", "BC" and the name; what is copied from an
    // 80-wide zone is fitted to a 50-wide one.
    void linkedDataIsFittedToTheTarget()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pWide = qWorld.AddZone(IVector3D(80, 10, 10), QString(), 0, false);
        CZone* pNarrow = qWorld.AddZone(IVector3D(50, 10, 10), QString(), 0, false);
        pWide->SetText(0, "Wing");
        pWide->SetInt("1D.Layers", 3, 2);
        const qint64 nBC = pWide->AddBC(2, 0, false);
        pWide->SetInt(QString("BC.%1.IEnd").arg(nBC), 80, 999999);
        // Index ranges count from 1, so a start of 0 is out of range even in the wide zone it is
        // copied from.
        pWide->SetInt(QString("BC.%1.IStart").arg(nBC), 0, 999999);
        pWide->SetInt(QString("BC.%1.JEnd").arg(nBC), 7, 999999);
        pWide->AddEnvelope(IVector3D(1, 1, 1), IVector3D(60, 10, 10), false);
        // The link key is built from the shared data, so the two zones differ here by name, layers
        // and condition.
        QVERIFY(pWide->GetLinkKey() != pNarrow->GetLinkKey());

        QVERIFY(pNarrow->CopyLinkedDataFrom(pWide));
        QCOMPARE(pNarrow->GetText(0), QString("Wing"));
        QCOMPARE(pNarrow->GetInt("1D.Layers", 2), qint64(3));
        QCOMPARE(pNarrow->GetBCIds(), QVector<qint64>{nBC});
        // An end of 80 does not fit 50 points, and the key is dropped rather than set to 50.
        // Reading it yields the default passed in, and the range getters below fall back to the
        // full width.
        QCOMPARE(pNarrow->GetInt(QString("BC.%1.IEnd").arg(nBC), 999999), qint64(999999));
        QCOMPARE(pNarrow->GetInt(QString("BC.%1.IStart").arg(nBC), 999999), qint64(999999));
        QCOMPARE(pNarrow->GetBCIJKMin(nBC), IVector3D(1, 1, 1));
        QCOMPARE(pNarrow->GetBCIJKMax(nBC), IVector3D(50, 7, 10));
        // Envelopes are not shared.
        QVERIFY(pNarrow->GetEnvelopeIds().isEmpty());

        // The key is the linked data: equal once the data agree.
        CZone* pTwin = qWorld.AddZone(IVector3D(50, 10, 10), QString(), 0, false);
        // Same dimensions are not enough for equal keys: the twin still lacks the name, the layers
        // and the condition.
        QVERIFY(pTwin->GetLinkKey() != pNarrow->GetLinkKey());
        QVERIFY(pTwin->CopyLinkedDataFrom(pNarrow));
        QCOMPARE(pTwin->GetLinkKey(), pNarrow->GetLinkKey());
        pTwin->SetInt("1D.Layers", 4, 2);
        QVERIFY(pTwin->GetLinkKey() != pNarrow->GetLinkKey());

        // An item that is not a zone is refused as a source, and the target must keep what it had.
        CKovraItem* pBody = qWorld.AddItem(1);
        QVERIFY(!pNarrow->CopyLinkedDataFrom(pBody));
        QCOMPARE(pNarrow->GetText(0), QString("Wing"));
    }

    // Conditions and envelopes are treated differently: an out-of-range condition limit loses its
    // key, while an envelope start above the grid is pulled back to the last point.
    void clampingFitsRangesIntoTheGrid()
    {
        CZone qZone;
        qZone.SetDimensions(IVector3D(10, 20, 30));
        qZone.SetInt("BC.1.IStart", -4, 999999);
        qZone.SetInt("BC.1.KEnd", 31, 999999);
        qZone.SetInt("BC.1.JEnd", 12, 999999);
        qZone.SetInt("Envelope.4.JStart", 25, 999999);
        // The default passed here is 0, so 999999 really is written as a value. It still means
        // "not set" and must not be clamped to 10.
        qZone.SetInt("Envelope.4.IEnd", 999999, 0);
        qZone.ClampRangesToGrid();
        QCOMPARE(qZone.GetBCIJKMin(1), IVector3D(1, 1, 1));
        QCOMPARE(qZone.GetBCIJKMax(1), IVector3D(10, 12, 30));
        // GetPackKeys lists nested groups, not plain values: "BC.1" still holds JEnd, as the next
        // check shows, yet the list is empty.
        QVERIFY(qZone.GetPackKeys("BC.1").isEmpty());
        QCOMPARE(qZone.GetInt("BC.1.JEnd", 0), qint64(12));
        // Reading back the default 0 proves that the key is gone; a clamped value would have read
        // as 1.
        QCOMPARE(qZone.GetInt("BC.1.IStart", 0), qint64(0));
        QCOMPARE(qZone.GetEnvelopeIJKMin(4), IVector3D(1, 20, 1));
        // Not set stays not set.
        QCOMPARE(qZone.GetInt("Envelope.4.IEnd", 0), qint64(999999));
    }

    // A condition built in its own pack and stored whole (the global-log
    // import), and an envelope added, give the zone the bytes of the
    // setters one by one: same keys, values and order, defaults left out.
    void prebuiltGroupsMatchTheSetters_data()
    {
        QTest::addColumn<bool>("text");
        QTest::addColumn<qint64>("face");
        QTest::addColumn<qint64>("family");
        QTest::addColumn<qint64>("subType");
        QTest::addColumn<IVector3D>("lower");
        QTest::addColumn<IVector3D>("upper");
        // Wall "Default" read back as no slip; a whole face (no range keys).
        QTest::newRow("wall") << false << qint64(1) << qint64(0) << qint64(1) << IVector3D(1, 1, 1)
                              << IVector3D(10, 20, 30);
        // Symmetry has no sub-types (none stored, then one written).
        QTest::newRow("symmetry") << false << qint64(2) << qint64(2) << qint64(0) << IVector3D(2, 1, 3)
                                  << IVector3D(9, 1, 30);
        // Farfield "Riemann" (0) read back as none.
        QTest::newRow("farfield") << false << qint64(5) << qint64(1) << qint64(-1) << IVector3D(1, 4, 30)
                                  << IVector3D(10, 20, 30);
        QTest::newRow("text mode") << true << qint64(4) << qint64(0) << qint64(2) << IVector3D(3, 3, 1)
                                   << IVector3D(5, 5, 1);
    }

    // Builds the same two conditions in four zones by three routes and compares serialized bytes.
    // Since bytes also reflect key order, the setter calls must keep the same sequence in each
    // route.
    void prebuiltGroupsMatchTheSetters()
    {
        QFETCH(bool, text);
        QFETCH(qint64, face);
        QFETCH(qint64, family);
        QFETCH(qint64, subType);
        QFETCH(IVector3D, lower);
        QFETCH(IVector3D, upper);
        CZone qBySetters;
        CZone qByGroups;
        CZone qInPlace; // the groups built in the zone (OpenBCGroup)
        CZone qAlike; // another zone read alike, sharing the groups' records
        for (CZone* p : {&qBySetters, &qByGroups, &qInPlace, &qAlike}) {
            p->SetStringMode(text);
            p->SetDimensions(IVector3D(10, 20, 30));
            p->SetInt("1D.Kept", 3, 0);
        }
        // Two rounds cover both sides of the priority default: id 1 gets priority 0, which equals
        // the default, and id 2 gets 1, which does not.
        for (int nCondition = 0; nCondition < 2; ++nCondition) {
            const qint64 nId = qBySetters.AddBC(face, family, false);
            const QString sGroup = QString("BC.%1.").arg(nId);
            qBySetters.SetInt(sGroup + "Priority", nId - 1, 0);
            qBySetters.SetInt(sGroup + "BCSubType", subType, -1);
            qBySetters.SetBool(sGroup + "IsForce", false, true);
            qBySetters.SetInt(sGroup + "IsDistance", 1, 2);
            qBySetters.SetBool(sGroup + "IsEntity", true, true);
            qBySetters.SetInt(sGroup + "WallFunc", 3, 2);
            qBySetters.SetBCRange(nId, lower, upper);
            qBySetters.SetDouble(sGroup + "Parameter.Temperature", 300, 999999);

            // A prebuilt group has no id of its own. NextBCId must name the id that AddBC hands
            // out, because the group is later stored under it.
            QCOMPARE(qByGroups.NextBCId(), nId);
            // The group is a separate pack, so its keys carry no "BC.1." prefix, and the zone does
            // not have the condition until SetBCGroup.
            CDataPack qGroup = qByGroups.NewBCGroup(face, family);
            qGroup.SetInt("Priority", nId - 1, 0);
            qGroup.SetInt("BCSubType", subType, -1);
            qGroup.SetBool("IsForce", false, true);
            qGroup.SetInt("IsDistance", 1, 2);
            qGroup.SetBool("IsEntity", true, true);
            qGroup.SetInt("WallFunc", 3, 2);
            // The range goes in between WallFunc and the parameter, as in the setter route;
            // another position would change the order of keys and so the bytes.
            qByGroups.StoreBCGroupRange(qGroup, lower, upper);
            qGroup.SetDouble("Parameter.Temperature", 300, 999999);
            qByGroups.SetBCGroup(nId, qGroup);

            for (CZone* p : {&qInPlace, &qAlike}) {
                QCOMPARE(p->NextBCId(), nId);
                // The reference leads straight into the zone's own group, so values written
                // through it need no separate store step. Each OpenBCGroup is paired with a
                // CloseBCGroup for the same id.
                CDataPack& qOpen = p->OpenBCGroup(nId, face, family);
                qOpen.SetInt("Priority", nId - 1, 0);
                qOpen.SetInt("BCSubType", subType, -1);
                qOpen.SetBool("IsForce", false, true);
                qOpen.SetInt("IsDistance", 1, 2);
                qOpen.SetBool("IsEntity", true, true);
                qOpen.SetInt("WallFunc", 3, 2);
                p->StoreBCGroupRange(qOpen, lower, upper);
                qOpen.SetDouble("Parameter.Temperature", 300, 999999);
                p->CloseBCGroup(nId);
            }
        }
        // The qualified call serializes the data pack alone, without the grid path that the zone's
        // own Serialize adds. It has to run before qByGroups receives its envelope below, since
        // qInPlace and qAlike never get one.
        QCOMPARE(qInPlace.CDataPack::Serialize(), qByGroups.CDataPack::Serialize());
        QCOMPARE(qAlike.CDataPack::Serialize(), qByGroups.CDataPack::Serialize());
        qBySetters.SetInt("Envelope.1.Usage", 0, 999999);
        qBySetters.SetEnvelopeRange(1, lower, upper);
        QCOMPARE(qByGroups.AddEnvelope(lower, upper, false), qint64(1));
        QCOMPARE(qByGroups.GetBCIds(), QVector<qint64>({1, 2}));
        QCOMPARE(qByGroups.CDataPack::Serialize(), qBySetters.CDataPack::Serialize());

        // Edits of a zone whose groups share records with another's leave
        // the other as it was, and read as on a zone of groups of its own.
        const QByteArray qAlikeBytes = qAlike.CDataPack::Serialize();
        // Runs the same chain of edits on both zones: change a range and a parameter, duplicate,
        // retype, delete, then shrink the grid so that the stored ranges no longer fit and have to
        // be clamped.
        for (CZone* p : {&qInPlace, &qByGroups}) {
            p->SetBCRange(1, IVector3D(1, 1, 1), upper);
            p->SetDouble("BC.2.Parameter.Temperature", 310, 999999);
            QCOMPARE(p->DuplicateBC(2), qint64(3));
            p->SetBCType(3, 6);
            p->DeleteBC(1);
            p->SetDimensions(IVector3D(4, 4, 4));
            p->ClampRangesToGrid();
        }
        // Only the "BC" groups are compared, because qByGroups also has an envelope by now.
        QCOMPARE(qInPlace.GetPack("BC").Serialize(), qByGroups.GetPack("BC").Serialize());
        QCOMPARE(qInPlace.GetDouble("BC.2.Parameter.Temperature", 0), 310.0);
        QCOMPARE(qAlike.CDataPack::Serialize(), qAlikeBytes);
        // The parameter was changed to 310 in the two edited zones. A write that reached the
        // shared record would show up here as 310 instead of 300.
        QCOMPARE(qAlike.GetDouble("BC.2.Parameter.Temperature", 0), 300.0);
        QCOMPARE(qAlike.GetBCIds(), QVector<qint64>({1, 2}));
    }

    // Deleting item 7 and shifting ids by 100 reach "2D" and the envelopes'
    // subject lists.
    void referencesFollowDeletionAndShift()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(IVector3D(4, 4, 4), QString(), 0, false);
        for (const QString& sList : {"ExclusiveBodies", "InterpolationPriority", "SurfaceCut"}) {
            pZone->SetInt(QString("2D.%1.7.Data").arg(sList), 1, 999999);
            pZone->SetInt(QString("2D.%1.3.Data").arg(sList), 1, 999999);
        }
        const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2), false);
        pZone->SetInt(QString("Envelope.%1.SubjectIdList.7.Data").arg(nEnvelope), 1, 0);
        pZone->SetInt(QString("Envelope.%1.SubjectIdList.3.Data").arg(nEnvelope), 1, 0);
        // The parent is a reference as well: once item 7 is removed, the zone's parent id must
        // read -1.
        pZone->SetParentId(7, true);

        pZone->RemoveReferences(7);
        for (const QString& sList : {"ExclusiveBodies", "InterpolationPriority", "SurfaceCut"})
            QCOMPARE(pZone->GetPackKeyIds("2D." + sList), QVector<qint64>{3});
        QCOMPARE(pZone->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(nEnvelope)), QVector<qint64>{3});
        QCOMPARE(pZone->GetParentId(), qint64(-1));

        // Only id 3 is left in the lists by now, so the shift turns it into 103.
        pZone->OffsetIds(100);
        QCOMPARE(pZone->GetPackKeyIds("2D.ExclusiveBodies"), QVector<qint64>{103});
        QCOMPARE(pZone->GetPackKeyIds("2D.SurfaceCut"), QVector<qint64>{103});
        QCOMPARE(pZone->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(nEnvelope)), QVector<qint64>{103});
        // Envelope and condition ids belong to the zone and stay.
        QCOMPARE(pZone->GetEnvelopeIds(), QVector<qint64>{nEnvelope});
    }

    // Removing several ids in one walk (a restore that removes many items)
    // leaves what removing them one by one leaves: "2D", the envelopes'
    // subject lists, the parent and the children.
    void referencesOfManyIdsInOneWalk()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pOneByOne = qWorld.AddZone(IVector3D(4, 4, 4), QString(), 0, false);
        CZone* pAtOnce = qWorld.AddZone(IVector3D(4, 4, 4), QString(), 0, false);
        for (CZone* pZone : {pOneByOne, pAtOnce}) {
            for (const QString& sList : {"ExclusiveBodies", "SurfaceCut"})
                for (int nId : {3, 7, 9, 12})
                    pZone->SetInt(QString("2D.%1.%2.Data").arg(sList).arg(nId), 1, 999999);
            const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2), false);
            // This list has no 7 and is not in ascending order, so removal also meets an id that
            // is absent here but present in the "2D" lists.
            for (int nId : {9, 3, 12})
                pZone->SetInt(QString("Envelope.%1.SubjectIdList.%2.Data").arg(nEnvelope).arg(nId), 1, 0);
            pZone->SetParentId(9, true);
        }
        for (qint64 nId : {7, 9, 12})
            pOneByOne->RemoveReferences(nId);
        pAtOnce->RemoveReferencesTo(QSet<qint64>{7, 9, 12});
        QCOMPARE(pAtOnce->GetPackKeyIds("2D.SurfaceCut"), QVector<qint64>{3});
        QCOMPARE(pAtOnce->GetParentId(), qint64(-1));
        // Comparing bytes covers every list at once and also demands that the surviving keys keep
        // the same order on both routes.
        QCOMPARE(pAtOnce->CDataPack::Serialize(), pOneByOne->CDataPack::Serialize());
    }

    // Zones over one block share both keys; a translated copy of the block
    // shares only the shape key; a zone without grid has neither.
    void identityKeys()
    {
        CKovraZoneWorld qWorld(false);
        const IVector3D n(5, 4, 3);
        // The parameter b is the block number: block 1 is the same curved shape moved by 10 in x.
        const auto Curved = [](int b, qint64 i, qint64 j, qint64 k) {
            const DVector3D p = CurvedPoint(double(i), double(j), double(k));
            return DVector3D(p.x + 10.0 * b, p.y, p.z);
        };
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {n, n}, Curved));
        CZone* pFirst = qWorld.AddZone(n, qWorld.File("g.x"), 0, false);
        CZone* pSame = qWorld.AddZone(n, qWorld.File("g.x"), 0, false);
        CZone* pMoved = qWorld.AddZone(n, qWorld.File("g.x"), 1, false);
        CZone* pNone = qWorld.AddZone(n, QString(), 0, false);
        QVERIFY(!pFirst->GetLinkSignature().isEmpty());
        QCOMPARE(pSame->GetLinkSignature(), pFirst->GetLinkSignature());
        QCOMPARE(pSame->GetLinkGroup(), pFirst->GetLinkGroup());
        QCOMPARE(pMoved->GetLinkSignature(), pFirst->GetLinkSignature());
        QVERIFY(pMoved->GetLinkGroup() != pFirst->GetLinkGroup());
        QVERIFY(pNone->GetLinkSignature().isEmpty());
        QVERIFY(pNone->GetLinkGroup().isEmpty());
        // A zone with an empty key is grouped with itself alone, not with other zones whose key is
        // empty too.
        QCOMPARE(qWorld.m_pSimulation->GetItemLinkGroup(pNone->GetId()), QVector<CItem*>{pNone});
        QCOMPARE(qWorld.m_pSimulation->GetItemLinkGroup(pFirst->GetId()), (QVector<CItem*>{pFirst, pSame}));
        // With false as the second argument the group goes by shape alone and so takes in the
        // translated zone.
        QCOMPARE(qWorld.m_pSimulation->GetItemLinkGroupEx(pFirst->GetId(), false),
                 (QVector<CItem*>{pFirst, pSame, pMoved}));
    }

    // A box is cut while it has at least nLimit points, at its middle index rounded up, and both
    // halves keep the cut plane. In the first row 1..10 becomes 1..6 and 6..10; these have 6 and 5
    // points, not below 5, and are cut again at 4 and 8.
    void splitIndexBox_data()
    {
        QTest::addColumn<IVector3D>("nHi");
        QTest::addColumn<qint64>("nLimit");
        QTest::addColumn<QVector<bool>>("qAllowed");
        QTest::addColumn<QVector<qint64>>("qSizeLimits");
        QTest::addColumn<QVector<IVector3D>>("qPieces");
        QTest::newRow("halves at 6, then 4 and 8")
            << IVector3D(10, 1, 1) << qint64(5) << QVector<bool>{true, false, false} << QVector<qint64>{2, 2, 2}
            << QVector<IVector3D>{IVector3D(1, 1, 1), IVector3D(4, 1, 1), IVector3D(4, 1, 1), IVector3D(6, 1, 1),
                                  IVector3D(6, 1, 1), IVector3D(8, 1, 1), IVector3D(8, 1, 1), IVector3D(10, 1, 1)};
        // Cutting 1..10 at 6 would leave 6 and 5 points in that direction, both below the size
        // limit of 7, so no cut is allowed although 1000 points far exceed the limit of 5.
        QTest::newRow("size limits too large: whole")
            << IVector3D(10, 10, 10) << qint64(5) << QVector<bool>{true, true, true} << QVector<qint64>{7, 7, 7}
            << QVector<IVector3D>{IVector3D(1, 1, 1), IVector3D(10, 10, 10)};
        QTest::newRow("below the limit: whole")
            << IVector3D(4, 4, 4) << qint64(65) << QVector<bool>{true, true, true} << QVector<qint64>{2, 2, 2}
            << QVector<IVector3D>{IVector3D(1, 1, 1), IVector3D(4, 4, 4)};
        // J and K tie at 9 points and J comes first. Cutting it at 5 leaves 5 * 5 * 9 = 225 points
        // in each half, below 300, so the splitting stops there.
        QTest::newRow("largest direction first, earliest on ties")
            << IVector3D(5, 9, 9) << qint64(300) << QVector<bool>{true, true, true} << QVector<qint64>{2, 2, 2}
            << QVector<IVector3D>{IVector3D(1, 1, 1), IVector3D(5, 5, 9), IVector3D(1, 5, 1), IVector3D(5, 9, 9)};
        // Two points cannot be halved: a limit of one point ends there.
        QTest::newRow("limit of one point ends")
            << IVector3D(3, 2, 1) << qint64(1) << QVector<bool>{true, true, true} << QVector<qint64>{0, 0, 0}
            << QVector<IVector3D>{IVector3D(1, 1, 1), IVector3D(2, 2, 1), IVector3D(2, 1, 1), IVector3D(3, 2, 1)};
    }

    void splitIndexBox()
    {
        QFETCH(IVector3D, nHi);
        QFETCH(qint64, nLimit);
        QFETCH(QVector<bool>, qAllowed);
        QFETCH(QVector<qint64>, qSizeLimits);
        QFETCH(QVector<IVector3D>, qPieces);
        const bool bAllowed[3] = {qAllowed[0], qAllowed[1], qAllowed[2]};
        const qint64 nLimits[3] = {qSizeLimits[0], qSizeLimits[1], qSizeLimits[2]};
        QVector<IVector3D> qOut;
        CZone::SplitIndexBox(IVector3D(1, 1, 1), nHi, nLimit, bAllowed, nLimits, qOut);
        QCOMPARE(qOut, qPieces);
        // The count without the pieces, and a count that stops early.
        const qint64 nPieces = qPieces.size() / 2;
        QCOMPARE(CZone::CountIndexBoxPieces(IVector3D(1, 1, 1), nHi, nLimit, bAllowed, nLimits, 1000), nPieces);
        // With a stop value of 0 the count may end before it is complete, so only its being
        // positive is checked.
        if (nPieces > 1)
            QVERIFY(CZone::CountIndexBoxPieces(IVector3D(1, 1, 1), nHi, nLimit, bAllowed, nLimits, 0) > 0);
    }

    void cropPiecesOfAZone()
    {
        CZone qZone;
        qZone.SetDimensions(IVector3D(10, 1, 1));
        qZone.SetBool("1D.EnableCropDirection1", false, true);
        qZone.ComputeCropPieces(5);
        // The same split as the first row of the box table: 1..4, 4..6, 6..8 and 8..10. Piece 1 is
        // therefore 4..6.
        QCOMPARE(qZone.GetCropCount(), qint64(4));
        QVERIFY(qZone.IsCropped());
        QCOMPARE(qZone.GetCropLower(1), IVector3D(4, 1, 1));
        QCOMPARE(qZone.GetCropUpper(1), IVector3D(6, 1, 1));
        QCOMPARE(qZone.GetCropBoard(3), qint64(-1));
        // One piece is no crop.
        qZone.ComputeCropPieces(100);
        // Ten points are below the limit of 100, and the new computation also has to clear the
        // four pieces of the earlier one.
        QCOMPARE(qZone.GetCropCount(), qint64(0));
        QVERIFY(!qZone.IsCropped());
    }

    // Points placed in known cells through each cell's trilinear map are
    // found in that cell; a cell with one hole corner holds no point.
    void locatePoint_data()
    {
        QTest::addColumn<int>("nGrid"); // 0 curved 3-D, 1 x-y plane, 2 y-z plane (ni = 1)
        QTest::addColumn<IVector3D>("nCell");
        QTest::addColumn<DVector3D>("dNatural");
        QTest::addColumn<qint64>("nFound");
        // 6 x 5 x 4 points: linear index i + 6 (j + 5 k).
        QTest::newRow("inner cell") << 0 << IVector3D(2, 1, 1) << DVector3D(0.3, -0.5, 0.7) << qint64(2 + 6 * (1 + 5));
        QTest::newRow("first cell") << 0 << IVector3D(0, 0, 0) << DVector3D(-0.9, -0.9, -0.9) << qint64(0);
        QTest::newRow("last cell") << 0 << IVector3D(4, 3, 2) << DVector3D(0.95, 0.9, 0.99)
                                   << qint64(4 + 6 * (3 + 5 * 2));
        QTest::newRow("boundary cell in k") << 0 << IVector3D(3, 0, 2) << DVector3D(0, -0.99, 0.5)
                                            << qint64(3 + 6 * 5 * 2);
        QTest::newRow("cell with a hole corner") << 0 << IVector3D(1, 2, 1) << DVector3D(0.1, 0.1, 0.1) << qint64(-1);
        QTest::newRow("x-y zone") << 1 << IVector3D(3, 2, 0) << DVector3D(-0.4, 0.6, 0) << qint64(3 + 6 * 2);
        QTest::newRow("x-y zone, last cell") << 1 << IVector3D(4, 3, 0) << DVector3D(0.8, 0.8, 0) << qint64(4 + 6 * 3);
        QTest::newRow("y-z zone") << 2 << IVector3D(0, 2, 1) << DVector3D(0, 0.5, -0.5) << qint64(5 * 1 + 2);
    }

    void locatePoint()
    {
        QFETCH(int, nGrid);
        QFETCH(IVector3D, nCell);
        QFETCH(DVector3D, dNatural);
        QFETCH(qint64, nFound);
        CKovraZoneWorld qWorld(false);
        std::function<DVector3D(qint64, qint64, qint64)> fPoint;
        IVector3D n;
        int nDims = 3;
        if (nGrid == 0) {
            n = IVector3D(6, 5, 4);
            fPoint = [](qint64 i, qint64 j, qint64 k) { return CurvedPoint(double(i), double(j), double(k)); };
        } else if (nGrid == 1) {
            n = IVector3D(6, 5, 1);
            nDims = 2;
            fPoint = [](qint64 i, qint64 j, qint64) {
                return DVector3D(i + 0.3 * j, j + 0.2 * std::sin(0.7 * i), 0.0);
            };
        } else {
            n = IVector3D(1, 5, 4);
            nDims = 2;
            fPoint = [](qint64, qint64 j, qint64 k) { return DVector3D(0.0, j + 0.2 * k, k + 0.1 * std::sin(j)); };
        }
        // The writer passes indices from 1 while fPoint counts from 0, as the expected cell
        // numbers do. Without the shift each point would be found one cell off.
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {n}, [&](int, qint64 i, qint64 j, qint64 k) {
            return fPoint(i - 1, j - 1, k - 1);
        }));
        CZone* pZone = qWorld.AddZone(n, qWorld.File("g.x"), 0, false);
        // Cell (1, 2, 1) of the 3-D grid has one hole corner.
        QVERIFY(qWorld.SetHoles(pZone, [](qint64 i, qint64 j, qint64 k) {
            // These indices count from 1, so the hole is point (2, 3, 2) counted from 0, the far
            // corner of cell (1, 2, 1). The flat grids have no such point and stay free of holes.
            return i == 3 && j == 4 && k == 3 ? 0.0 : 1.0;
        }));
        DVector3D p;
        // InCell varies only its first two directions when nDims is 2. The lambda therefore maps
        // them to j and k and adds the cell's offset itself, which is why the cell passed in is
        // (0, 0, 0).
        if (nGrid == 2) // the cell's own axes are j and k
            p = InCell([&](qint64 a, qint64 b, qint64) { return fPoint(0, nCell.j + a, nCell.k + b); }, 0, 0, 0,
                       dNatural.y, dNatural.z, 0, 2);
        else
            p = InCell(fPoint, nCell.i, nCell.j, nCell.k, dNatural.x, dNatural.y, dNatural.z, nDims);
        // The search box is given by its first and last point index, counted from 0 and both
        // included.
        QCOMPARE(pZone->LocatePoint(0, n.i - 1, 0, n.j - 1, 0, n.k - 1, p.x, p.y, p.z, -1.0), nFound);
        // Outside the grid nothing is found.
        QCOMPARE(pZone->LocatePoint(0, n.i - 1, 0, n.j - 1, 0, n.k - 1, p.x + 100, p.y, p.z, -1.0), qint64(-1));
    }

    void locatePointFailures()
    {
        CKovraZoneWorld qWorld(false);
        const IVector3D n(3, 3, 3);
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {n}, [](int, qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), double(k));
        }));
        CZone* pWithout = qWorld.AddZone(n, QString(), 0, false);
        // Three zones share one block of the file but differ in their hole values, so any
        // difference in the answers comes from the holes alone.
        CZone* pNoHoles = qWorld.AddZone(n, qWorld.File("g.x"), 0, false);
        CZone* pNaN = qWorld.AddZone(n, qWorld.File("g.x"), 0, false);
        CZone* pLive = qWorld.AddZone(n, qWorld.File("g.x"), 0, false);
        QCOMPARE(pWithout->LocatePoint(0, 2, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(-1));
        // No "Hole" variable at all yet.
        QCOMPARE(pNoHoles->LocatePoint(0, 2, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(-1));
        QVERIFY(qWorld.SetHoles(pNaN, [](qint64, qint64, qint64) { return std::nan(""); }));
        QVERIFY(qWorld.SetHoles(pLive, [](qint64, qint64, qint64) { return 1.0; }));
        // Repeated after the other two zones got hole values: values set on another zone over the
        // same block must not count for this one.
        QCOMPARE(pNoHoles->LocatePoint(0, 2, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(-1));
        // A hole value that is not a number must not pass as a live point.
        QCOMPARE(pNaN->LocatePoint(0, 2, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(-1));
        // The grid points lie at 1, 2 and 3 in each direction, so 1.5 falls into the first cell,
        // index 0. This success shows that the failures around it do not come from the grid or the
        // point.
        QCOMPARE(pLive->LocatePoint(0, 2, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(0));
        // A box outside the grid, or turned inside out, finds nothing.
        QCOMPARE(pLive->LocatePoint(0, 3, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(-1));
        QCOMPARE(pLive->LocatePoint(2, 0, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(-1));
        QCOMPARE(pLive->LocatePoint(-1, 2, 0, 2, 0, 2, 1.5, 1.5, 1.5, -1.0), qint64(-1));
    }

    // A grid with one index direction reversed is left-handed; a transform
    // composed onto the zone stores t M and the flag follows it, except in
    // batch mode.
    void handedness()
    {
        CKovraZoneWorld qWorld(false);
        const IVector3D n(3, 3, 3);
        QVERIFY(GridFixture::WritePlot3D(qWorld.File("g.x"), {n}, [](int, qint64 i, qint64 j, qint64 k) {
            return DVector3D(-double(i), double(j), double(k));
        }));
        CZone* pZone = qWorld.AddZone(n, qWorld.File("g.x"), 0, false);
        // The default passed is true, so a false answer means the load really stored the flag. The
        // mirrored x = -i is what makes the grid left-handed.
        QVERIFY(!pZone->GetBool("Grid.IsRHS", true));

        DMatrix4x4 M;
        M.Translate(DVector3D(1, 2, 3));
        pZone->SetGridTransform(M);
        // A pure translation moves the grid without mirroring it, so the flag keeps its value.
        QVERIFY(!pZone->GetBool("Grid.IsRHS", true));
        STransform t;
        t.m_dMatrix.Scale(DVector3D(-1, 1, 1));
        t.Refresh();
        pZone->SetTransform(t, true);
        // The order of the product matters: a mirror in x and a shift by 1 in x do not commute, so
        // M * t would be a different matrix.
        QCOMPARE(pZone->GetGridTransform(), t.m_dMatrix * M);
        // The mirror turns the left-handed grid into a right-handed one.
        QVERIFY(pZone->GetBool("Grid.IsRHS", true));
        // The grid manager keeps its own transform for the item, and it must match the zone's
        // after the change.
        const STransform sPlaced = CGridManager::Instance()->getItemTransform(qWorld.m_nSimulation, pZone->GetId(), -1.0);
        QCOMPARE(sPlaced.m_dMatrix, t.m_dMatrix * M);

        qWorld.m_pSimulation->SetBatch(1);
        pZone->SetTransform(t, true);
        // Mirroring twice cancels out: t * (t * M) is M again. The matrix is thus still composed
        // in batch mode, while the flag stays true although the grid is back in its left-handed
        // placement.
        QCOMPARE(pZone->GetGridTransform(), M);
        QVERIFY(pZone->GetBool("Grid.IsRHS", true));
    }
};

// Supplies main(), which runs the private slots. The .moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp and not in a header.
QTEST_MAIN(TestZone)
#include "tst_zone.moc"
