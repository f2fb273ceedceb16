// What the four docks of derived selectables (grid surface, coordinate
// surface, iso-surface, extreme point) share: one kept selectable per view
// and simulation, closing that forgets the current pair only, double-clicks
// of other kinds ignored, no active simulation closing the dock, a bound
// selectable deleted while the dock is open, the transparency slider applied
// once on release, and drops that are foreign, malformed or of another
// simulation.
#include "docks/coordinatesurfacedatadock.h"
#include "postprocessing/extremedatadock.h"
#include "postprocessing/isosurfacedatadock.h"
#include "postprocessing/surfacedatadock.h"
#include "render/drawable/drawable.h"
#include "support/deriveddockworld.h"
#include "support/scriptedprompt.h"

#include <QAbstractButton>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

#include <functional>

namespace {

const qint64 View1 = CSelectableWorld::ViewId;
const qint64 View2 = 2;

// A dock kind: its dock, and a selectable of its kind in a view and simulation.
struct SDockKind
{
    std::function<CDerivedDataDock*()> fnDock;
    std::function<ISelectable*(qint64 nViewId, qint64 nSimulationId, qint64 nItemId)> fnSelectable;
};

SDockKind Kind(int n)
{
    switch (n) {
    case 1:
        return {[] { return new CSurfaceDataDock; },
                [](qint64 v, qint64 s, qint64 i) -> ISelectable* {
                    return new CSurfaceSelectable(1, s, v, i, 2, 1, IVector3D(1, 1, 1), IVector3D(3, 3, 3), true);
                }};
    case 2:
        return {[] { return new CCoordinateSurfaceDataDock; },
                [](qint64 v, qint64 s, qint64) -> ISelectable* { return new CCoordinateSurfaceSelectable(2, s, v, -1, true); }};
    case 3:
        return {[] { return new CISOSurfaceDataDock; },
                [](qint64 v, qint64 s, qint64) -> ISelectable* { return new CISOSurfaceSelectable(4, s, v, -1, true); }};
    default:
        return {[] { return new CExtremeDataDock; },
                [](qint64 v, qint64 s, qint64) -> ISelectable* { return new CExtremePointSelectable(8192, s, v, -1, true); }};
    }
}

// A zone item of 3 x 3 x 3 nodes for grid surfaces.
qint64 AddZoneItem(CTestSimulation* pSimulation)
{
    auto* pItem = new CItem;
    pItem->SetGridType(1);
    pItem->SetDimensions(IVector3D(3, 3, 3));
    return pSimulation->AddItem(pItem);
}

// A dock of a kind, wired as the main window wires it, and a selectable A
// of its kind in view 1 of the world's simulation.
struct SDockScene
{
    explicit SDockScene(int nKind)
        : w(new CDerivedStateSimulation), k(Kind(nKind)), pDock(k.fnDock())
    {
        DerivedDocks::Wire(pDock.get());
        pA = k.fnSelectable(View1, w.m_nSimulationId, AddZoneItem(w.m_pSimulation));
    }
    CSelectableWorld w;
    SDockKind k;
    std::unique_ptr<CDerivedDataDock> pDock;
    ISelectable* pA = nullptr;
};

} // namespace

class TestDerivedDocks : public QObject
{
    Q_OBJECT

    // Dialogs and menus the controls open are answered: cancelled.
    CScriptedPrompt m_qPrompt;

private slots:
    void bindingPerViewAndSimulation_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::newRow("grid surface") << 1;
        QTest::newRow("coordinate surface") << 2;
        QTest::newRow("iso-surface") << 3;
        QTest::newRow("extreme point") << 4;
    }
    // A in view 1, B of another simulation in view 2, back to view 1: A
    // again; closing forgets the current pair only; a selectable of another
    // dock kind changes nothing; no active simulation closes the dock.
    void bindingPerViewAndSimulation()
    {
        QFETCH(int, nKind);
        SDockScene s(nKind);
        CSelectableWorld& w = s.w;
        CDerivedDataDock* pDock = s.pDock.get();
        ISelectable* pA = s.pA;
        auto* pOther = new CDerivedStateSimulation;
        const qint64 nOther = CSimulationManager::Instance()->AddSimulation(pOther, View2);
        ISelectable* pB = s.k.fnSelectable(View2, nOther, AddZoneItem(pOther));
        ISelectable* pForeign = Kind(nKind % 4 + 1).fnSelectable(View1, w.m_nSimulationId, AddZoneItem(w.m_pSimulation));

        pA->NotifyDoubleClicked();
        QCOMPARE(pDock->GetSelectableId(), pA->GetId());
        QVERIFY(pDock->isVisible());
        pB->NotifyDoubleClicked();
        QCOMPARE(pDock->GetSelectableId(), pB->GetId());
        pDock->SetItem(View1, w.m_nSimulationId);
        QCOMPARE(pDock->GetSelectableId(), pA->GetId());
        QCOMPARE(pDock->GetViewId(), View1);
        QVERIFY(pDock->isEnabled() || nKind == 4);
        QVERIFY(pDock->windowTitle().startsWith("Modify") || pDock->windowTitle().startsWith("Surface: [Zone"));

        pForeign->NotifyDoubleClicked();
        QCOMPARE(pDock->GetSelectableId(), pA->GetId());
        QCOMPARE(pDock->GetBindingCount(), 2);

        // Closing in view 1 forgets view 1 alone.
        pDock->CloseDock();
        QVERIFY(!pDock->isVisible());
        QCOMPARE(pDock->GetBindingCount(), 1);
        pDock->SetItem(View1, w.m_nSimulationId);
        QCOMPARE(pDock->GetSelectableId(), qint64(-1));
        pDock->SetItem(View2, nOther);
        QCOMPARE(pDock->GetSelectableId(), pB->GetId());

        pDock->show();
        pDock->SetItem(View1, -1);
        QVERIFY(!pDock->isVisible());

        delete pForeign;
        delete pB;
        delete pA;
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nOther, View2);
    }

    void boundSelectableDeleted_data() { bindingPerViewAndSimulation_data(); }
    // The dock empties and disables itself; its controls reach nothing after.
    void boundSelectableDeleted()
    {
        QFETCH(int, nKind);
        SDockScene s(nKind);
        CDerivedDataDock* pDock = s.pDock.get();
        s.pA->NotifyDoubleClicked();
        delete s.pA;
        QCOMPARE(pDock->GetSelectableId(), qint64(-1));
        QCOMPARE(pDock->GetBindingCount(), 0);
        QVERIFY(pDock->windowTitle().endsWith("Not Selected"));
        if (nKind == 4) // the extreme-point dock disables its controls alone
            QVERIFY(!pDock->findChild<QWidget*>("m_pItemList")->isEnabled());
        else
            QVERIFY(!pDock->isEnabled());
        // Every control of the dock, driven now, reaches nothing.
        for (QSpinBox* p : pDock->findChildren<QSpinBox*>())
            p->setValue(p->minimum() + 1);
        for (QAbstractButton* p : pDock->findChildren<QAbstractButton*>())
            if (p->objectName() != "m_pCloseB")
                p->click();
        QCOMPARE(pDock->GetSelectableId(), qint64(-1));
    }

    void transparencyOnRelease_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::newRow("grid surface") << 1;
        QTest::newRow("coordinate surface") << 2;
        QTest::newRow("iso-surface") << 3;
    }
    // A drag holds the value back; the release applies opacity 0.70 once;
    // a typed value applies at once. A drawable of opacity 0.25 shows 75.
    void transparencyOnRelease()
    {
        QFETCH(int, nKind);
        SDockScene s(nKind);
        CDerivedDataDock* pDock = s.pDock.get();
        ISelectable* pA = s.pA;
        pA->SetAlpha(25, false);
        pA->NotifyDoubleClicked();
        auto* pSlider = pDock->findChild<QSlider*>("m_pTransparencySlider");
        auto* pSpin = pDock->findChild<QSpinBox*>("m_pTransparencySpinBox");
        QCOMPARE(pSlider->value(), 75);
        QCOMPARE(pSpin->value(), 75);
        IDrawable* pDrawable = pA->GetDrawables(false).first();
        const int nUndo = s.w.m_pSimulation->GetUndoCount();

        pSlider->setSliderDown(true);
        pSlider->setValue(10);
        pSlider->setValue(30);
        QCOMPARE(pSpin->value(), 30);
        QCOMPARE(pDrawable->GetAlpha(), 0.25);
        pSlider->setSliderDown(false);
        QVERIFY(qAbs(pDrawable->GetAlpha() - 0.70) < 1e-12);

        pSpin->setValue(60);
        QVERIFY(qAbs(pDrawable->GetAlpha() - 0.40) < 1e-12);
        // Display edits are no undo steps.
        QCOMPARE(s.w.m_pSimulation->GetUndoCount(), nUndo);
        delete pA;
    }

    void foreignDropsChangeNothing_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::addColumn<int>("nCase");
        for (int nKind : {2, 3, 4})
            for (int nCase = 0; nCase < 5; ++nCase)
                QTest::addRow("kind %d case %d", nKind, nCase) << nKind << nCase;
    }
    // Another tag, another simulation, an empty list, a cut payload, lists
    // of different lengths: nothing is added.
    void foreignDropsChangeNothing()
    {
        QFETCH(int, nKind);
        QFETCH(int, nCase);
        SDockScene sScene(nKind);
        CSelectableWorld& w = sScene.w;
        CDerivedDataDock* pDock = sScene.pDock.get();
        ISelectable* pA = sScene.pA;
        const qint64 nZone = w.AddZone(2, 2, 2, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        ISelectable* pZone = w.Main(nZone);
        pZone->SetCanCalculateISOSurface(true);
        pZone->SetCanCalculateScalarExtreme(true);
        pA->NotifyDoubleClicked();
        const qint64 s = w.m_nSimulationId;
        const QVector<qint64> qItem{nZone}, qMask{pZone->GetMask()}, qId{pZone->GetId()};
        std::unique_ptr<QMimeData> pMime;
        switch (nCase) {
        case 0: pMime.reset(DerivedDocks::Payload(0, View1, s, qItem, qMask, qId)); break;
        case 1: pMime.reset(DerivedDocks::Payload(-1, View1, s + 100, qItem, qMask, qId)); break;
        case 2: pMime.reset(DerivedDocks::Payload(-1, View1, s, {}, {}, {})); break;
        case 3: pMime.reset(DerivedDocks::Payload(-1, View1, s, qItem, qMask, qId, true)); break;
        default: pMime.reset(DerivedDocks::Payload(-1, View1, s, qItem, {}, qId)); break;
        }
        pDock->DropMimeData(-1, pMime.get());
        QCOMPARE(pDock->findChild<QTableWidget*>("m_pItemList")->rowCount(), 0);
        // The well-formed payload of the same zone is taken.
        pMime.reset(DerivedDocks::PanelPayload(View1, s, {pZone}));
        pDock->DropMimeData(-1, pMime.get());
        QCOMPARE(pDock->findChild<QTableWidget*>("m_pItemList")->rowCount(), 1);
        delete pA;
    }
};

QTEST_MAIN(TestDerivedDocks)
#include "tst_deriveddocks.moc"
