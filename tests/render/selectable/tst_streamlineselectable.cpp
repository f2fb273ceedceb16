// The streamline selectable: seed ids and texts, seed edits, removing a seed
// with its line, visibility, its drawable-state bytes, clones, sphere
// scales, the view's time, velocity names and their messages, and the
// locator build it waits for.
#include "render/drawable/coordinatesurface.h"
#include "render/selectable/celllocator.h"
#include "render/selectable/selectableservices.h"
#include "render/selectable/streamlineselectable.h"
#include "support/scriptedprompt.h"
#include "support/streamlineworld.h"

#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(DVector3D)

namespace {

constexpr qint64 StreamlineMask = 64;

// Builds n points at (x, 0, 0) to (x, n - 1, 0), so the length is n - 1: Line(1, 9) measures 8.
// The x value tells one line from another when lines are compared, and the pair (-1, 0) fills the
// place where a traced point carries its zone and cell.
SLine Line(double x, int n)
{
    SLine q;
    for (int i = 0; i < n; ++i)
        q << qMakePair(DVector3D(x, i, 0), qMakePair(qint64(-1), qint64(0)));
    return q;
}

} // namespace

class TestStreamlineSelectable : public QObject
{
    Q_OBJECT

    std::unique_ptr<CStreamlineSelectable> Make(const CStreamlineWorld& w, qint64 nView = CStreamlineWorld::ViewId)
    {
        // The tests declare the world before the selectable, so the selectable is destroyed first,
        // while its simulation still exists.
        return std::unique_ptr<CStreamlineSelectable>(
            new CStreamlineSelectable(StreamlineMask, w.m_nSimulationId, nView, -1, true));
    }
    // A world with uniform flow along x through one zone, under the given
    // velocity names.
    static void AddFlow(CStreamlineWorld& w, const QStringList& qNames)
    {
        // The first name gets the value 1 at the nodes and later names get 0. A list of two names
        // therefore leaves the third velocity component undefined, which the "no W" row relies on.
        const qint64 nZone = w.AddBoxZone(IVector3D(6, 3, 3));
        for (int c = 0; c < qNames.size(); ++c)
            w.SetField(w.Variable(qNames[c]), nZone, [c](const DVector3D&) { return c == 0 ? 1.0 : 0.0; });
    }

private slots:
    void SeedIdsAndTexts()
    {
        CStreamlineWorld w;
        auto s = Make(w);
        QCOMPARE(s->GetColumnText(0), QString("Streamlines"));
        QCOMPARE(s->GetColumnText(1), QString("Seeds count: 0"));
        s->AddSeed(DVector3D(1, 2, 3));
        QCOMPARE(s->GetSeedIds(), QList<int>({1}));
        s->AddSeeds({DVector3D(4, 5, 6), DVector3D(7, 8, 9)});
        QCOMPARE(s->GetSeedIds(), QList<int>({1, 2, 3}));
        // A new id follows the largest id still listed: with 3 gone the next seed is 3 again.
        // DrawableStatesAndClones shows the other side, where removing 1 from 1 and 2 gives 3 next
        // and the gap at 1 stays open.
        s->RemoveSeed(3);
        s->AddSeed(DVector3D(0, 0, 0));
        QCOMPARE(s->GetSeedIds(), QList<int>({1, 2, 3}));
        // Ids and positions now differ: seeds 2 and 3 stand at positions 0 and 1, and the points
        // keep the order in which they were added.
        s->RemoveSeed(1);
        QCOMPARE(s->GetColumnText(1), QString("Seeds count: 2"));
        QCOMPARE(s->GetStatusbarString(), QString("Streamlines - Seeds count: 2"));
        QCOMPARE(s->GetColumnText(2), QString());
        QCOMPARE(s->GetColumnText(-1), QString());
        QCOMPARE(s->GetSeedPoints(), QVector<DVector3D>({DVector3D(4, 5, 6), DVector3D(0, 0, 0)}));
        // The seed marker shows the seeds.
        QCOMPARE(s->GetSeedDrawable()->GetPoints(), s->GetSeedPoints());
        QVERIFY(s->GetSeedDrawable()->m_bSphereMode);
        QCOMPARE(s->GetSeedDrawable()->GetWireframeColor(), QColor(255, 50, 0));
        QCOMPARE(s->GetStreamlineDrawable()->GetWireframeColor(), QColor(160, 160, 164));
        // The fallback passed here is 0, so the 5 has to come from the selectable's own
        // properties.
        QCOMPARE(s->GetInt("BaseMask", 0), qint64(5));
        QVERIFY(s->IsSupportAnnotationColormap());
    }

    void SeedEdits()
    {
        CStreamlineWorld w;
        auto s = Make(w);
        s->AddSeedInZone(DVector3D(1, 1, 1), 7, IVector3D(2, 3, 4));
        s->AddSeed(DVector3D(2, 2, 2));
        QCOMPARE(s->GetInt("Seed.1.ZoneId", -1), qint64(7));
        QCOMPARE(s->GetIVector3D("Seed.1.IJK", IVector3D(-1, -1, -1)), IVector3D(2, 3, 4));
        // A move without a zone drops the zone and cell given with the old point, as they need not
        // hold the new one. The fallbacks below are -1 as well, so the checks pass whether the
        // entries are removed or stored as -1.
        s->MoveSeed(1, DVector3D(5, 5, 5));
        QCOMPARE(s->GetInt("Seed.1.ZoneId", -1), qint64(-1));
        QCOMPARE(s->GetIVector3D("Seed.1.IJK", IVector3D(-1, -1, -1)), IVector3D(-1, -1, -1));
        // Seed 2 was added without a zone, so this move has to create its zone entry and not just
        // change one.
        s->MoveSeedInZone(2, DVector3D(6, 6, 6), 8, IVector3D(1, 1, 1));
        QCOMPARE(s->GetSeedPoints(), QVector<DVector3D>({DVector3D(5, 5, 5), DVector3D(6, 6, 6)}));
        QCOMPARE(s->GetInt("Seed.2.ZoneId", -1), qint64(8));
        // Ids that are not listed change nothing.
        s->MoveSeed(9, DVector3D());
        s->MoveSeedInZone(0, DVector3D(), 1, IVector3D());
        s->RemoveSeed(-4);
        s->AddSeeds({});
        QCOMPARE(s->GetSeedIds(), QList<int>({1, 2}));
        QCOMPARE(s->GetSeedPoints(), QVector<DVector3D>({DVector3D(5, 5, 5), DVector3D(6, 6, 6)}));
    }

    // The second of three seeds goes with its line; the drawable's lengths
    // follow at once.
    void RemovingASeedRemovesItsLine()
    {
        CStreamlineWorld w;
        auto s = Make(w);
        s->AddSeeds({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(2, 0, 0)});
        // Lines belong to seeds by position. Their lengths are 2, 8 and 4, and the longest is the
        // one that goes, so a longest length kept from before the removal would still read 8
        // instead of 4.
        s->SetStreamlines({Line(0, 3), Line(1, 9), Line(2, 5)});
        QCOMPARE(s->GetStreamlineDrawable()->GetLongestLength(), 8.0);
        s->RemoveSeed(2);
        const SLineList& q = s->GetStreamlineDrawable()->GetLines();
        QCOMPARE(q.size(), 2);
        QCOMPARE(q[0], Line(0, 3));
        QCOMPARE(q[1], Line(2, 5));
        QCOMPARE(s->GetStreamlineDrawable()->GetLineLengths().size(), 2);
        QCOMPARE(s->GetStreamlineDrawable()->GetLongestLength(), 4.0);
        // A seed without a line (more seeds than lines) leaves the lines.
        s->AddSeed(DVector3D(9, 9, 9));
        // Seeds 1 and 3 were left, so the new seed has id 4 at position 2, past the two lines at
        // positions 0 and 1.
        s->RemoveSeed(4);
        QCOMPARE(s->GetStreamlineDrawable()->GetLines().size(), 2);
    }

    void Visibility()
    {
        CStreamlineWorld w;
        auto s = Make(w);
        s->SetShowSeeds(false);
        // Showing the selectable does not override the seeds' own flag: the lines appear and the
        // marker stays hidden.
        s->SetVisible(true, false);
        QVERIFY(s->GetStreamlineDrawable()->IsVisible());
        QVERIFY(!s->GetSeedDrawable()->IsVisible());
        s->SetShowSeeds(true);
        s->RefreshSeedDrawable();
        QVERIFY(s->GetSeedDrawable()->IsVisible());
        // The seeds' flag is still on here, yet hiding the selectable hides both drawables.
        s->SetVisible(false, false);
        QVERIFY(!s->GetStreamlineDrawable()->IsVisible() && !s->GetSeedDrawable()->IsVisible());
    }

    void SphereScales()
    {
        CStreamlineWorld w;
        int nUpdates = 0;
        auto s = Make(w);
        // The hook is shared by all selectables and refers to the local counter, so it is cleared
        // at the end of the test, before the counter goes out of scope.
        SelectableServices().m_fnUpdateViews = [&](qint64) { ++nUpdates; };
        // A new selectable already has the scale 1, and setting the value it has must not ask for
        // a redraw. The two real changes below ask once each.
        s->SetSeedSphereScale(1.0);
        s->SetAnimSphereScale(1.0);
        QCOMPARE(nUpdates, 0);
        s->SetSeedSphereScale(2.5);
        s->SetAnimSphereScale(0.5);
        QCOMPARE(nUpdates, 2);
        QCOMPARE(s->GetSeedDrawable()->m_dSphereRadiusScale, 2.5);
        QCOMPARE(s->GetStreamlineDrawable()->m_dSphereScale, 0.5);
        SelectableServices().m_fnUpdateViews = nullptr;
    }

    // Its own state changes nothing; another's state appends its seeds; a
    // state for another number of drawables is refused; a clone carries
    // seeds (ids from 1, without zone and cell), show flag and scales, but
    // no lines.
    void DrawableStatesAndClones()
    {
        CStreamlineWorld w;
        auto s = Make(w);
        s->AddSeedInZone(DVector3D(1, 2, 3), 4, IVector3D(1, 1, 1));
        s->AddSeed(DVector3D(4, 5, 6));
        // Leaves ids 2 and 3, so the clone's ids 1 and 2 show that it numbers its seeds anew
        // instead of copying the ids.
        s->RemoveSeed(1);
        s->AddSeed(DVector3D(7, 8, 9));
        s->SetShowSeeds(false);
        s->SetSeedSphereScale(3.0);
        s->SetAnimSphereScale(0.25);
        s->SetStreamlines({Line(0, 2), Line(1, 2)});
        // Were its own state taken for another's, the two seeds would be appended again and four
        // ids would be listed.
        QVERIFY(s->LoadDrawableStates(s->SaveDrawableStates(), 1.7));
        QCOMPARE(s->GetSeedIds(), QList<int>({2, 3}));

        // Clone hands over a plain pointer that the caller owns.
        std::unique_ptr<ISelectable> c(s->Clone(2, -1));
        auto* pClone = dynamic_cast<CStreamlineSelectable*>(c.get());
        QVERIFY(pClone);
        QCOMPARE(pClone->GetViewId(), qint64(2));
        QCOMPARE(pClone->GetSeedIds(), QList<int>({1, 2}));
        QCOMPARE(pClone->GetSeedPoints(), s->GetSeedPoints());
        QCOMPARE(pClone->GetInt("Seed.1.ZoneId", -1), qint64(-1));
        QVERIFY(!pClone->IsShowSeeds());
        QCOMPARE(pClone->GetSeedSphereScale(), 3.0);
        QCOMPARE(pClone->GetAnimSphereScale(), 0.25);
        QVERIFY(pClone->GetStreamlineDrawable()->GetLines().isEmpty());

        auto t = Make(w);
        t->AddSeed(DVector3D(-1, -1, -1));
        QVERIFY(t->LoadDrawableStates(s->SaveDrawableStates(), 1.7));
        QCOMPARE(t->GetSeedPoints(), QVector<DVector3D>({DVector3D(-1, -1, -1), DVector3D(4, 5, 6), DVector3D(7, 8, 9)}));
        QByteArray qWrong;
        // The state begins with the number of drawables as a 32-bit integer. This one says 3,
        // while the selectable has two, the lines and the seed marker.
        QDataStream(&qWrong, QIODevice::WriteOnly) << qint32(3);
        QVERIFY(!t->LoadDrawableStates(qWrong, 1.7));
        // Here the count of 2 is right and the rest cannot be read. The length 11 (4 bytes of
        // count and 7 of text) must be given, as the array would otherwise end at the first zero
        // byte.
        QVERIFY(!t->LoadDrawableStates(QByteArray("\0\0\0\2garbage", 11), 1.7));
        // A refused state adds nothing: the one seed of its own and the two appended ones remain.
        QCOMPARE(t->GetSeedIds().size(), 3);
        QVERIFY(s->MatchesItemData(s->EncodeItemData()));
    }

    // A time change of this view and simulation traces the lines again,
    // unless there are none; other views and simulations are ignored. Here
    // the simulation has no velocities, so a trace shows itself by its
    // message and empty lines.
    void TimeChanges()
    {
        CStreamlineWorld w;
        CScriptedPrompt qPrompt;
        auto s = Make(w);
        s->AddSeed(DVector3D(1, 1, 1));
        CSimulationManager* pManager = CSimulationManager::Instance();
        // There are no lines yet, so even the matching view and simulation start no trace. The
        // effects are checked right after the signal, without running the event loop, so the
        // selectable has to react within the emit.
        emit pManager->SignalSimulationTimeChanged(CStreamlineWorld::ViewId, w.m_nSimulationId);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        s->SetStreamlines({Line(0, 2)});
        emit pManager->SignalSimulationTimeChanged(CStreamlineWorld::ViewId + 1, w.m_nSimulationId);
        emit pManager->SignalSimulationTimeChanged(CStreamlineWorld::ViewId, w.m_nSimulationId + 1);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QCOMPARE(s->GetStreamlineDrawable()->GetLines().size(), 1);
        emit pManager->SignalSimulationTimeChanged(CStreamlineWorld::ViewId, w.m_nSimulationId);
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(s->GetStreamlineDrawable()->GetLines().isEmpty());
    }

    void VelocityNames_data()
    {
        QTest::addColumn<QStringList>("qNames");
        QTest::addColumn<bool>("bTraced");
        QTest::newRow("U, V, W") << QStringList{"U", "V", "W"} << true;
        // The text after the semicolon does not keep the name from matching.
        QTest::newRow("mean flow") << QStringList{"u@meanflow; velocity", "v@meanflow", "w@meanflow"} << true;
        // Each component is looked up by itself, so the two ways of naming may be combined.
        QTest::newRow("mixed") << QStringList{"U", "v@meanflow", "W"} << true;
        QTest::newRow("no W") << QStringList{"U", "V"} << false;
        QTest::newRow("lower case") << QStringList{"u", "v", "w"} << false;
    }
    void VelocityNames()
    {
        QFETCH(QStringList, qNames);
        QFETCH(bool, bTraced);
        CStreamlineWorld w;
        AddFlow(w, qNames);
        CScriptedPrompt qPrompt;
        auto s = Make(w);
        // Limits a line to ten points, the seed included. At a fifth of a unit cell a step, nine
        // steps from x = 2.5 end at 4.3, before the zone's end at x = 5.
        s->SetInt("MaxSteps", 10, 20000);
        s->AddSeeds({DVector3D(1.5, 1, 1), DVector3D(2.5, 1, 1)});
        const SLineList q = s->integrateSeedList(1);
        // A trace without velocities returns an empty list, not one empty line for each seed.
        QCOMPARE(q.size(), bTraced ? 2 : 0);
        if (bTraced) {
            QCOMPARE(q[0].size(), 10);
            QVERIFY(qPrompt.m_qMessages.isEmpty());
            return;
        }
        QCOMPARE(qPrompt.m_qMessages,
                 QStringList({"C:Error:Streamline integration requires velocity values (U, V, W) at grid nodes."}));
        // Retracing one seed fails without a word.
        s->SetStreamlines({Line(0, 2), Line(1, 2)});
        // Seed 1 has a line here, so the failure comes from the missing velocity. The message
        // count stays at the one from the full trace, and the old lines are kept.
        QVERIFY(!s->RecomputeSeedLine(1));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QCOMPARE(s->GetStreamlineDrawable()->GetLines().size(), 2);
    }

    // Retracing one seed replaces its line only; ids without a line fail.
    void RecomputeOneSeed()
    {
        CStreamlineWorld w;
        AddFlow(w, {"U", "V", "W"});
        auto s = Make(w);
        s->SetInt("MaxSteps", 10, 20000);
        // Forward only, so that the line begins at its seed. With direction 0 the backward part
        // would come first and the check of the first point would not hold.
        s->SetInt("IntegratorDirection", 1, 0);
        s->AddSeeds({DVector3D(1.5, 1, 1), DVector3D(2.5, 1, 1), DVector3D(3.5, 1, 1)});
        // Three seeds but two lines: seed 3 is listed and has no line to replace, while 7 is no
        // seed at all.
        s->SetStreamlines({Line(0, 2), Line(1, 2)});
        QVERIFY(!s->RecomputeSeedLine(3));
        QVERIFY(!s->RecomputeSeedLine(7));
        QVERIFY(s->RecomputeSeedLine(2));
        const SLineList& q = s->GetStreamlineDrawable()->GetLines();
        QCOMPARE(q[0], Line(0, 2));
        QCOMPARE(q[1].size(), 10);
        QCOMPARE(q[1][0].first, DVector3D(2.5, 1, 1));
        // The deferred retrace waits for the event loop.
        s->ScheduleRecompute();
        // Still the two old lines, as the call has only queued the work. The next check runs the
        // event loop until the full retrace has given all three seeds a line.
        QCOMPARE(s->GetStreamlineDrawable()->GetLines().size(), 2);
        QTRY_COMPARE(s->GetStreamlineDrawable()->GetLines().size(), 3);
    }

    // Unstructured simulations index their first unstructured zone once;
    // a structured one gets no locator; a selectable deleted during the
    // build waits for it.
    void LocatorBuild()
    {
        {
            CStreamlineWorld w;
            AddFlow(w, {"U", "V", "W"});
            auto s = Make(w);
            s->StartLocatorBuild();
            QVERIFY(!s->WaitForLocator());
        }
        CStreamlineWorld w(2);
        // The structured zone comes first and must be passed over. Of the two unstructured zones
        // after it, the locator takes the first, which its item id confirms.
        w.AddBoxZone(IVector3D(2, 2, 2));
        const qint64 nCells = w.AddCgnsZone(StreamlineMeshes::TetBox(20, 20, 20, DVector3D(), 0.05));
        w.AddCgnsZone(StreamlineMeshes::MixedCells());
        auto s = Make(w);
        s->StartLocatorBuild();
        SCellLocator* pLocator = s->WaitForLocator();
        QVERIFY(pLocator);
        QCOMPARE(pLocator->m_nItemId, nCells);
        // One box for each cell: 20 x 20 x 20 blocks of six tetrahedra make 48000.
        QCOMPARE(pLocator->m_qCellBoxes.size(), size_t(6 * 8000));
        s->StartLocatorBuild();
        // The same pointer shows that a second start keeps the finished locator. Building anew
        // would leave earlier holders of the pointer with a deleted object.
        QCOMPARE(s->WaitForLocator(), pLocator);
        auto t = Make(w);
        t->StartLocatorBuild();
        // Deleted right after the start, when the build may still be running. The destructor has
        // to wait, or the build would go on working for an object that is gone.
        t.reset();
    }
};

// Needs no display, yet still provides the application object and event loop that the deferred
// retrace depends on.
QTEST_GUILESS_MAIN(TestStreamlineSelectable)
#include "tst_streamlineselectable.moc"
