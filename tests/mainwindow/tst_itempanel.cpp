// The item panel of a test simulation in view 1, built and wired by the
// simulation manager as in the program: rows follow the selectables' life,
// the trees and the selectable manager share one selection, and the
// panel's keys, mouse buttons and drags reach their receivers.
#include "mainwindow/itempanel.h"
#include "mainwindow/treewidget.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "simulation/simulationmanager.h"
#include "support/testmodule.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtEndian>
#include <QScrollBar>
#include <QtTest>

#include <functional>
#include <optional>

namespace {

constexpr qint64 ViewId = 1;
constexpr int ModuleId = 7;
constexpr qint64 Zone = 4;
constexpr qint64 Face = 16;
constexpr qint64 Body = 32;
constexpr qint64 Other = 64; // no category

class CPanelModule : public CTestModule
{
public:
    CPanelModule() : CTestModule(ModuleId, "Panel") {}
    QVector<qint64> GetCreatableItemTypes(qint64) const override { return {Zone, Face, Body}; }
    QString GetItemTypeText(qint64 nType) const override
    {
        return nType == Zone ? "Zones" : nType == Face ? "Faces" : nType == Body ? "Bodies" : QString();
    }
    bool IsAnalysisSimulation(qint64) const override { return m_bAnalysis; }
    bool ReloadSimulationData(qint64 nSimulationId) override
    {
        m_qReloaded << nSimulationId;
        return true;
    }
    bool m_bAnalysis = false;
    QVector<qint64> m_qReloaded;
};

class CPanelSimulation : public CTestSimulation
{
public:
    CPanelSimulation() { SetModuleId(ModuleId); }
    bool IsSelectionCompatible(qint64) const override { return m_bCompatible; }
    void UpdateSelection(qint64 nViewId) override { m_qUpdated << nViewId; }
    bool IsSelectionSameKind(qint64) const override { return m_bSameKind; }
    void DeleteSelectedItems(qint64 nViewId) override { m_qDeleted << nViewId; }
    bool m_bCompatible = true;
    bool m_bSameKind = true;
    QVector<qint64> m_qUpdated;
    QVector<qint64> m_qDeleted;
};

// A test selectable that counts the reads of its selection flag.
class CCountingSelectable : public CTestSelectable
{
public:
    using CTestSelectable::CTestSelectable;
    bool IsSelected() const override
    {
        ++s_nReads;
        return CTestSelectable::IsSelected();
    }
    static int s_nReads;
};
int CCountingSelectable::s_nReads = 0;

QStringList Texts(const QTreeWidgetItem* pParent)
{
    QStringList q;
    for (int i = 0; i < pParent->childCount(); ++i)
        q << pParent->child(i)->text(0);
    return q;
}

QStringList TopTexts(const QTreeWidget* pTree)
{
    QStringList q;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        q << pTree->topLevelItem(i)->text(0);
    return q;
}

// Every row of the tree as a line: depth, texts, font, flags, hidden,
// expanded and selected (from the selection model).
QStringList TreeLines(const CTreeWidget* pTree)
{
    QStringList q;
    std::function<void(const QTreeWidgetItem*, int)> fRow = [&](const QTreeWidgetItem* pRow, int nDepth) {
        QString s = QString(nDepth, ' ');
        for (int c = 0; c < pTree->columnCount(); ++c)
            s += pRow->text(c) + "|" + pRow->data(c, Qt::FontRole).toString() + "|";
        s += QString("%1 %2 %3 %4")
                 .arg(int(pRow->flags()))
                 .arg(pRow->isHidden())
                 .arg(pRow->isExpanded())
                 .arg(pTree->selectionModel()->isSelected(pTree->IndexOfItem(pRow)));
        q << s;
        for (int i = 0; i < pRow->childCount(); ++i)
            fRow(pRow->child(i), nDepth + 1);
    };
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        fRow(pTree->topLevelItem(i), 0);
    return q;
}

} // namespace

class TestItemPanel : public QObject
{
    Q_OBJECT

    CPanelModule* m_pModule = nullptr;
    CPanelSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    CItemPanel* m_pPanel = nullptr;
    CTreeWidget* m_pCategory = nullptr;
    CTreeWidget* m_pHierarchy = nullptr;

    // A selectable of the panel's view and simulation (unless told
    // otherwise), registered once its texts, order and parent are set.
    CTestSelectable* Make(qint64 nMask, const QString& sText, qint64 nOrder = 0, ISelectable* pParent = nullptr,
                          qint64 nViewId = ViewId, qint64 nSimulationId = -2)
    {
        auto* p = new CTestSelectable(nMask, nSimulationId == -2 ? m_nSimulationId : nSimulationId, nViewId, -1, false);
        p->SetColumnCount(2);
        p->SetColumnText(0, sText);
        p->SetItemOrder(nOrder);
        if (pParent)
            p->SetParent(pParent, false);
        CSelectableManager::Instance()->RegisterSelectable(p);
        return p;
    }
    // The tree, shown as the user shows it to look at its rows: the panel
    // brings the tree not shown up to date (its rows' filter and selection)
    // only when it is shown.
    CTreeWidget* Shown(CTreeWidget* pTree) const
    {
        m_pPanel->SetViewMode(pTree == m_pCategory ? 0 : 1);
        return pTree;
    }
    QTreeWidgetItem* Header(qint64 nType) const
    {
        return Shown(m_pCategory)->topLevelItem(nType == Zone ? 0 : nType == Face ? 1 : 2);
    }
    QTreeWidgetItem* CategoryRow(const QString& sText) const
    {
        const QList<QTreeWidgetItem*> q = Shown(m_pCategory)->findItems(sText, Qt::MatchExactly | Qt::MatchRecursive);
        return q.size() == 1 ? q.first() : nullptr;
    }
    QTreeWidgetItem* HierarchyRow(const QString& sText) const
    {
        const QList<QTreeWidgetItem*> q = Shown(m_pHierarchy)->findItems(sText, Qt::MatchExactly | Qt::MatchRecursive);
        return q.size() == 1 ? q.first() : nullptr;
    }
    void Click(QTreeWidget* pTree, QTreeWidgetItem* pItem, Qt::KeyboardModifiers eModifiers = Qt::NoModifier,
               Qt::MouseButton eButton = Qt::LeftButton)
    {
        pTree->scrollToItem(pItem);
        QTest::mouseClick(pTree->viewport(), eButton, eModifiers, pTree->visualItemRect(pItem).center());
    }
    // The panel reads the modifiers of the last input event: one without any.
    void ReleaseModifiers() { QTest::mouseClick(m_pPanel->findChild<QLabel*>("label"), Qt::LeftButton); }
    void Filter(const QString& sText) { m_pPanel->findChild<QLineEdit*>("m_pFilterE")->setText(sText); }
    // Shows the category tree or the hierarchy tree as the user does.
    void ShowTree(CTreeWidget* pTree)
    {
        QTest::mouseClick(m_pPanel->findChild<QAbstractButton*>(pTree == m_pCategory ? "m_pCategoryViewCB" : "m_pHierarchyViewCB"),
                          Qt::LeftButton);
        QVERIFY(pTree->isVisible());
    }

private slots:
    void initTestCase()
    {
        m_pModule = new CPanelModule;
        m_pModule->m_nToggleMask = Zone | Face | Body;
        CModuleInterface::GetModuleList() << m_pModule;
    }

    void cleanupTestCase()
    {
        CModuleInterface::GetModuleList().removeAll(m_pModule);
        delete m_pModule;
    }

    void init()
    {
        m_pSimulation = new CPanelSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, ViewId);
        m_pPanel = CSimulationManager::Instance()->GetItemPanel(ViewId, m_nSimulationId);
        QVERIFY(m_pPanel);
        m_pCategory = m_pPanel->findChild<CTreeWidget*>("m_pCategoryTreeList");
        m_pHierarchy = m_pPanel->findChild<CTreeWidget*>("m_pHierarchyTreeList");
        QVERIFY(m_pCategory && m_pHierarchy);
        m_pPanel->resize(350, 600);
        m_pPanel->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pPanel));
    }

    void cleanup()
    {
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_pModule->m_bAnalysis = false;
        m_pModule->m_qReloaded.clear();
    }

    void builtByTheSimulationManager()
    {
        QCOMPARE(m_pPanel->GetViewId(), ViewId);
        QCOMPARE(m_pPanel->GetSimulationId(), m_nSimulationId);
        QCOMPARE(m_pCategory->headerItem()->text(0), QString("Simulation Items"));
        QCOMPARE(m_pCategory->columnCount(), 2);
        QCOMPARE(TopTexts(m_pCategory), QStringList({"Zones", "Faces", "Bodies"}));
        QCOMPARE(m_pCategory->m_nId, qint64(1));
        QCOMPARE(m_pHierarchy->m_nId, qint64(0));
        QCOMPARE(m_pCategory->dragDropMode(), QAbstractItemView::DragOnly);
        QCOMPARE(m_pHierarchy->dragDropMode(), QAbstractItemView::NoDragDrop);
        QVERIFY(m_pCategory->m_pMimeSupplier == m_pPanel);
        QVERIFY(m_pPanel->findChild<QPushButton*>("m_pRefreshSimulationB")->isHidden());
        QVERIFY(m_pPanel->findChild<QPushButton*>("m_pDispFilesB")->isHidden());

        // A panel deleted by its owner (the main window's tabs) is forgotten:
        // the registry no longer reaches it.
        CTestSelectable* pZone = Make(Zone, "zone");
        delete m_pPanel;
        QVERIFY(!CSimulationManager::Instance()->GetItemPanel(ViewId, m_nSimulationId));
        CSelectableManager::Instance()->SelectSingle(ViewId, m_nSimulationId, pZone);
        CSelectableManager::Instance()->UpdateSelectable(pZone);
        CSelectableManager::Instance()->UnregisterSelectable(pZone, true);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
        m_pSimulation = new CPanelSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, ViewId);
        m_pPanel = CSimulationManager::Instance()->GetItemPanel(ViewId, m_nSimulationId);

        // Removing the simulation from the view deletes the panel.
        QPointer<CItemPanel> qPanel(m_pPanel);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
        QVERIFY(qPanel.isNull());
        m_pSimulation = new CPanelSimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, ViewId);
    }

    void noSimulationPanel()
    {
        CItemPanel qPanel;
        qPanel.Initialise();
        auto* pCategory = qPanel.findChild<CTreeWidget*>("m_pCategoryTreeList");
        auto* pHierarchy = qPanel.findChild<CTreeWidget*>("m_pHierarchyTreeList");
        QCOMPARE(pCategory->headerItem()->text(0), QString("Simulation Items"));
        QCOMPARE(pHierarchy->headerItem()->text(0), QString("Simulation Items"));
        QCOMPARE(pCategory->topLevelItemCount(), 0);
        QSignalSpy qPopup(&qPanel, &CItemPanel::SignalPopupMenu);
        // Its trees stay unconnected, and a selectable of no view and no
        // simulation gets no row.
        QTest::mouseClick(pCategory->viewport(), Qt::RightButton);
        QCOMPARE(qPopup.count(), 0);
        CTestSelectable qLoose(0, -1, -1, -1, false);
        qPanel.SlotSelectableCreated(&qLoose);
        qPanel.SlotEnterPressed();
        qPanel.SlotDeleteItem({}, 1);
        qPanel.UpdateSelection();
        QCOMPARE(pCategory->topLevelItemCount() + pHierarchy->topLevelItemCount(), 0);
        std::unique_ptr<QMimeData> pMime(qPanel.CreateMimeData(1, {}));
        QCOMPARE(pMime->formats(), QStringList("application/x-qabstractitemmodeldatalist"));
    }

    void analysisButtons()
    {
        auto* pRefresh = m_pPanel->findChild<QPushButton*>("m_pRefreshSimulationB");
        m_pModule->m_bAnalysis = true;
        m_pPanel->SetSimulationId(m_nSimulationId);
        QVERIFY(!pRefresh->isHidden());
        QVERIFY(!m_pPanel->findChild<QPushButton*>("m_pDispFilesB")->isHidden());
        QVERIFY(!m_pPanel->findChild<QLabel*>("m_pRefreshSimulationT")->isHidden());
        QTest::mouseClick(pRefresh, Qt::LeftButton);
        QCOMPARE(m_pModule->m_qReloaded, QVector<qint64>({m_nSimulationId}));
        m_pModule->m_bAnalysis = false;
        m_pPanel->SetSimulationId(m_nSimulationId);
        QVERIFY(pRefresh->isHidden());
    }

    void categoryRowsFollowItemOrder()
    {
        Make(Zone, "five-a", 5);
        Make(Zone, "two", 2);
        Make(Zone, "five-b", 5);
        Make(Face, "face", 1);
        QCOMPARE(Texts(Header(Zone)), QStringList({"two", "five-a", "five-b"}));
        QCOMPARE(Texts(Header(Face)), QStringList("face"));
        QCOMPARE(Header(Body)->childCount(), 0);

        // Another view, another simulation or a kind without a category: no row.
        std::unique_ptr<CTestSelectable> pOtherView(Make(Zone, "other view", 0, nullptr, ViewId + 1));
        std::unique_ptr<CTestSelectable> pOtherSimulation(
            Make(Zone, "other simulation", 0, nullptr, ViewId, m_nSimulationId + 100));
        CTestSelectable* pOther = Make(Other, "no category");
        QCOMPARE(Texts(Header(Zone)).size(), 3);
        QVERIFY(!HierarchyRow("no category") && !HierarchyRow("other view"));

        // A second creation signal adds nothing; a selectable whose mask moves
        // off its category keeps its row, one that moves into a category gets one.
        const QList<ISelectable*> qZones =
            CSelectableManager::Instance()->GetSelectablesByMask(ViewId, m_nSimulationId, Zone);
        m_pPanel->SlotSelectableCreated(qZones.first());
        qZones.first()->SetMask(Body);
        QCOMPARE(Texts(Header(Zone)).size(), 3);
        QCOMPARE(Header(Body)->childCount(), 0);
        pOther->SetMask(Body);
        QCOMPARE(Texts(Header(Body)), QStringList("no category"));
        QCOMPARE(m_pHierarchy->topLevelItemCount(), 5);
    }

    // While an import, load or restore defers the rows, they come and go in
    // bulk when it ends: the trees end as when every row came and went at
    // once (places by order among rows already there, parents, children of
    // deleted rows, fonts, flags, selection, header counts).
    void rowsDeferredEndAsRowsMadeAtOnce()
    {
        QStringList qAtOnce;
        for (const bool bDeferred : {false, true}) {
            CSelectableManager* pManager = CSelectableManager::Instance();
            CTestSelectable* pOne = Make(Zone, "z1", 1);
            CTestSelectable* pThree = Make(Zone, "z3", 3);
            CTestSelectable* pFive = Make(Zone, "z5", 5);
            Make(Face, "f1", 0, pOne);
            CTestSelectable* pKept = Make(Face, "f-kept", 2);
            // Rows gone from two parents, selected rows staying under both.
            CTestSelectable* pGoneUnderThree = Make(Face, "f3-gone", 3, pThree);
            CTestSelectable* pKeptUnderThree = Make(Face, "f3-kept", 3, pThree);
            pManager->SetSelection(ViewId, m_nSimulationId, {pKept, pKeptUnderThree, pGoneUnderThree});
            HierarchyRow("z3")->setExpanded(true);
            {
                std::optional<CItemPanel::CDeferScope> qDefer;
                if (bDeferred)
                    qDefer.emplace(m_nSimulationId);
                CTestSelectable* pTwo = Make(Zone, "z2", 2);
                Make(Zone, "z3b", 3);
                CTestSelectable* pSix = Make(Zone, "z6", 6);
                Make(Face, "f2", 1, pTwo);
                CTestSelectable* pLate = Make(Face, "f-late", 1);
                pLate->SetParent(pTwo, false);
                Make(Face, "f-top", 2);
                // Three new levels in one flush.
                CTestSelectable* pSeven = Make(Zone, "z7", 7);
                Make(Body, "b7", 7, Make(Face, "f7", 7, pSeven));
                if (bDeferred) {
                    QCOMPARE(Header(Zone)->childCount(), 3);
                    QVERIFY(!HierarchyRow("z2"));
                }
                pManager->UnregisterSelectable(pSix, true);
                pManager->UnregisterSelectable(pGoneUnderThree, true);
                pManager->UnregisterSelectable(pFive, true);
                // Its child's row goes to the top level.
                pManager->UnregisterSelectable(pOne, true);
                QCOMPARE(m_pPanel->AreRowsDeferred(), bDeferred);
            }
            QVERIFY(!m_pPanel->AreRowsDeferred());
            QCOMPARE(Texts(Header(Zone)), QStringList({"z2", "z3", "z3b", "z7"}));
            QCOMPARE(Texts(Header(Face)), QStringList({"f1", "f2", "f-late", "f-kept", "f-top", "f3-kept", "f7"}));
            QCOMPARE(Header(Face)->text(0), QString("Faces (2 / 7)"));
            QVERIFY(Shown(m_pHierarchy)->selectionModel()->isSelected(m_pHierarchy->IndexOfItem(HierarchyRow("f3-kept"))));
            QVERIFY(Shown(m_pHierarchy)->selectionModel()->isSelected(m_pHierarchy->IndexOfItem(HierarchyRow("f-kept"))));
            QCOMPARE(Shown(m_pHierarchy)->selectionModel()->selectedRows().size(), 2);
            QCOMPARE(Texts(HierarchyRow("z2")), QStringList({"f2", "f-late"}));
            QCOMPARE(Texts(HierarchyRow("f7")), QStringList("b7"));
            QCOMPARE(HierarchyRow("f7")->parent(), HierarchyRow("z7"));
            QVERIFY(!HierarchyRow("f1")->parent());
            const QStringList qLines = TreeLines(Shown(m_pCategory)) + QStringList("--") + TreeLines(Shown(m_pHierarchy));
            if (!bDeferred) {
                qAtOnce = qLines;
                for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                    pManager->UnregisterSelectable(p, true);
                QCOMPARE(Header(Zone)->childCount() + m_pHierarchy->topLevelItemCount(), 0);
                continue;
            }
            QCOMPARE(qLines, qAtOnce);

            // A read of the rows while deferred makes them first; a restore
            // defers them too.
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            Make(Body, "b");
            QCOMPARE(Header(Body)->childCount(), 1);
            m_pPanel->UpdateSelection();
            QCOMPARE(Texts(Header(Body)), QStringList({"b", "b7"}));
        }
    }

    // Refreshes asked for while rows are deferred leave the trees as the
    // same refreshes made at once; a row to move moves at once, and a read
    // of the rows meanwhile sees every refresh.
    void refreshesDeferredEndAsRefreshesAtOnce()
    {
        QStringList qAtOnce;
        for (const bool bDeferred : {false, true}) {
            CSelectableManager* pManager = CSelectableManager::Instance();
            CTestSelectable* pOne = Make(Zone, "z1", 1);
            CTestSelectable* pTwo = Make(Zone, "z2", 2);
            CTestSelectable* pFace = Make(Face, "f1", 1, pOne);
            CTestSelectable* pOther = Make(Face, "f2", 2, pOne);
            {
                std::optional<CItemPanel::CDeferScope> qDefer;
                if (bDeferred)
                    qDefer.emplace(m_nSimulationId);
                pOther->SetParent(pTwo, false);
                pManager->UpdateSelectable(pOther);
                QCOMPARE(HierarchyRow("f2")->parent() == HierarchyRow("z2"), !bDeferred);
                pFace->SetColumnText(0, "f1-a");
                pManager->UpdateSelectable(pFace);
                pFace->SetColumnText(1, "second");
                pManager->UpdateSelectable(pFace);
                pTwo->SetColumnText(0, "z2-a");
                pManager->UpdateSelectable(pTwo);
                pManager->UpdateSelectable(pOne);
                QCOMPARE(bool(CategoryRow("f1")), bDeferred);
            }
            QCOMPARE(CategoryRow("f1-a")->text(1), QString("second"));
            QCOMPARE(HierarchyRow("f1-a")->parent(), HierarchyRow("z1"));
            QCOMPARE(HierarchyRow("f2")->parent(), HierarchyRow("z2-a"));
            const QStringList qLines = TreeLines(Shown(m_pCategory)) + QStringList("--") + TreeLines(Shown(m_pHierarchy));
            if (!bDeferred) {
                qAtOnce = qLines;
                for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                    pManager->UnregisterSelectable(p, true);
                continue;
            }
            QCOMPARE(qLines, qAtOnce);

            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            pTwo->SetColumnText(0, "z2-b");
            pManager->UpdateSelectable(pTwo);
            // A selectable gone before the flush is passed over.
            pManager->UpdateSelectable(pOther);
            pManager->UnregisterSelectable(pOther, true);
            m_pPanel->UpdateSelection();
            QVERIFY(CategoryRow("z2-b") && HierarchyRow("z2-b"));
            QVERIFY(!CategoryRow("f2") && !HierarchyRow("f2"));
        }
    }

    // Many rows that move while rows are deferred (zones put into a body,
    // faces from one moving zone to another, rows back where they were)
    // move with the flush: the trees end as the same moves made at once,
    // selection, hidden and expanded rows included.
    void movesDeferredEndAsMovesAtOnce()
    {
        QStringList qAtOnce;
        for (const bool bDeferred : {false, true}) {
            CSelectableManager* pManager = CSelectableManager::Instance();
            CTestSelectable* pBody = Make(Body, "b");
            QVector<CTestSelectable*> qZones;
            QVector<CTestSelectable*> qFaces;
            for (int i = 0; i < 20; ++i) {
                qZones << Make(Zone, QString("z%1").arg(i), i);
                qFaces << Make(Face, QString("f%1").arg(i), i, qZones.last());
            }
            CTestSelectable* pInner = Make(Face, "f-inner", 0, qFaces[1]);
            // Selected: moving zones, a face under a moving zone, a zone that stays.
            pManager->SetSelection(ViewId, m_nSimulationId, {qZones[3], qZones[4], qFaces[5], qZones[15]});
            HierarchyRow("z15")->setExpanded(true);
            HierarchyRow("z16")->setHidden(true);
            HierarchyRow("z1")->setExpanded(true);
            {
                std::optional<CItemPanel::CDeferScope> qDefer;
                if (bDeferred)
                    qDefer.emplace(m_nSimulationId);
                const auto fMove = [pManager](CTestSelectable* p, ISelectable* pParent) {
                    p->SetParent(pParent, false);
                    pManager->UpdateSelectable(p);
                };
                for (int i = 0; i < 12; ++i)
                    fMove(qZones[i], pBody);
                // From a moving zone to another, and away and back.
                fMove(qFaces[1], qZones[2]);
                fMove(qFaces[13], qZones[14]);
                fMove(qFaces[13], qZones[13]);
                QCOMPARE(HierarchyRow("z0")->parent() == HierarchyRow("b"), !bDeferred);
            }
            QCOMPARE(HierarchyRow("b")->childCount(), 12);
            QCOMPARE(Texts(HierarchyRow("b")).mid(0, 3), QStringList({"z0", "z1", "z2"}));
            QCOMPARE(Texts(HierarchyRow("z2")), QStringList({"f2", "f1"}));
            QCOMPARE(HierarchyRow("f-inner")->parent(), HierarchyRow("f1"));
            QCOMPARE(HierarchyRow("f13")->parent(), HierarchyRow("z13"));
            QVERIFY(Shown(m_pHierarchy)->selectionModel()->isSelected(m_pHierarchy->IndexOfItem(HierarchyRow("z3"))));
            QVERIFY(Shown(m_pHierarchy)->selectionModel()->isSelected(m_pHierarchy->IndexOfItem(HierarchyRow("f5"))));
            QVERIFY(Shown(m_pHierarchy)->selectionModel()->isSelected(m_pHierarchy->IndexOfItem(HierarchyRow("z15"))));
            QCOMPARE(Shown(m_pHierarchy)->selectionModel()->selectedRows().size(), 4);
            QVERIFY(HierarchyRow("z15")->isExpanded());
            QVERIFY(HierarchyRow("z16")->isHidden());
            const QStringList qLines = TreeLines(Shown(m_pCategory)) + QStringList("--") + TreeLines(Shown(m_pHierarchy));
            for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                pManager->UnregisterSelectable(p, true);
            Q_UNUSED(pInner);
            if (!bDeferred) {
                qAtOnce = qLines;
                continue;
            }
            QCOMPARE(qLines, qAtOnce);
        }
    }

    // In a round of an import, rows that would go in among earlier rows of
    // a closed header wait, counted in its text; they join the rows of later
    // rounds, go in as the header opens or with a flush outside a round,
    // and leave if their selectable goes first.
    void roundRowsOfAClosedHeaderWait()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        Make(Face, "f1", 1);
        Make(Face, "f3", 3);
        ISelectable* pGone = nullptr;
        const auto fRound = [&](const QString& sName, qint64 nOrder) {
            CItemPanel::CRoundScope qRound;
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            ISelectable* p = Make(Face, sName, nOrder);
            if (sName == "f-gone")
                pGone = p;
        };
        fRound("f2", 2);
        fRound("f0", 0);
        fRound("f-gone", 1);
        QCOMPARE(Texts(Header(Face)), QStringList({"f1", "f3"}));
        QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 5)"));
        {
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            pManager->UnregisterSelectable(pGone, true);
        }
        QCOMPARE(Texts(Header(Face)), QStringList({"f0", "f1", "f2", "f3"}));
        QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 4)"));
        // Equal orders: the later row after the earlier, a waiting one's
        // among them.
        fRound("f2b", 2);
        fRound("f3b", 3);
        fRound("f2c", 2);
        QCOMPARE(Header(Face)->childCount(), 4);
        Header(Face)->setExpanded(true);
        QCOMPARE(Texts(Header(Face)), QStringList({"f0", "f1", "f2", "f2b", "f2c", "f3", "f3b"}));
        // An open header takes its rows at once.
        fRound("f1b", 1);
        QCOMPARE(Texts(Header(Face)), QStringList({"f0", "f1", "f1b", "f2", "f2b", "f2c", "f3", "f3b"}));
        QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 8)"));
    }

    // A round's rows that would all go under closed headers showing rows
    // wait unmade, even those that would go at the end, counted in their
    // header's text; a waiting one deleted leaves the count; they come as
    // a flush at once leaves them, through the slices after an import or
    // at once when their header opens.
    void roundRowsOfClosedHeadersWaitUnmade()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        for (const bool bSlices : {true, false}) {
            Make(Face, "f0", 0);
            ISelectable* pGone = nullptr;
            for (int r = 1; r <= 3; ++r) {
                CItemPanel::CRoundScope qRound;
                CItemPanel::CDeferScope qDefer(m_nSimulationId);
                for (int i = 0; i < 3; ++i) {
                    ISelectable* p = Make(Face, QString("f%1").arg(3 * r + i), 3 * r + i);
                    if (r == 2 && i == 1)
                        pGone = p;
                }
            }
            QCOMPARE(Header(Face)->childCount(), 1);
            QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 10)"));
            {
                CItemPanel::CDeferScope qDefer(m_nSimulationId);
                pManager->UnregisterSelectable(pGone, true);
            }
            QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 9)"));
            if (bSlices) {
                CItemPanel::PutHeldRowsInSlices(m_nSimulationId);
                QTRY_COMPARE(Header(Face)->childCount(), 9);
            } else {
                Header(Face)->setExpanded(true);
            }
            QCOMPARE(Texts(Header(Face)),
                     QStringList({"f0", "f3", "f4", "f5", "f6", "f8", "f9", "f10", "f11"}));
            QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 9)"));
            for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                pManager->UnregisterSelectable(p, true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(Header(Face)->childCount(), 0);
            QCOMPARE(Header(Face)->text(0), QString("Faces"));
            Header(Face)->setExpanded(false);
        }
    }

    // The rounds of a case opened (rows made in each, no import round
    // around them) make their rows at once even under a closed header: the
    // open's end flushes at once, and would make every waiting row there.
    void openRoundsMakeTheirRows()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        Make(Face, "f0", 0);
        {
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            for (int r = 1; r <= 3; ++r) {
                for (int i = 0; i < 3; ++i)
                    Make(Face, QString("f%1").arg(3 * r + i), 3 * r + i);
                CItemPanel::FlushRowsInRound(m_nSimulationId);
                QCOMPARE(Header(Face)->childCount(), 1 + 3 * r);
            }
        }
        QVERIFY(!CItemPanel::HasRowsToPut(m_nSimulationId));
        QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 10)"));
        for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
            pManager->UnregisterSelectable(p, true);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(Header(Face)->childCount(), 0);
    }

    // Rows left aside over many rounds of a closed header, in orders that
    // go back and forth, go in sorted with rows of one order in the order
    // they came; one deleted in between leaves them so.
    void rowsAsideOfManyRoundsKeepTheirOrder()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        Make(Face, "last", 1000);
        QVector<QPair<qint64, QString>> qModel;
        ISelectable* pGone = nullptr;
        int nMade = 0;
        for (int r = 0; r < 60; ++r) {
            CItemPanel::CRoundScope qRound;
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            // Rounds of fewer rows each, as an import's that slows, then
            // of one row, of a few and of many.
            const int nRows = r < 20 ? 40 - 2 * r : r % 7 == 0 ? 40 : 1 + r % 3;
            for (int i = 0; i < nRows; ++i, ++nMade) {
                const qint64 nOrder = (nMade * 37 + r * 11) % 29;
                const QString sName = QString("r%1").arg(nMade);
                ISelectable* p = Make(Face, sName, nOrder);
                if (nMade == 100)
                    pGone = p;
                else
                    qModel.append({nOrder, sName});
            }
            if (r == 45) {
                // (The deletion's flush puts the rows aside in; later
                // rounds leave theirs aside again.)
                QCOMPARE(Header(Face)->childCount(), 1);
                CItemPanel::CDeferScope qGone(m_nSimulationId);
                pManager->UnregisterSelectable(pGone, true);
            }
        }
        QVERIFY(Header(Face)->childCount() < qModel.size());
        std::stable_sort(qModel.begin(), qModel.end(),
                         [](const QPair<qint64, QString>& a, const QPair<qint64, QString>& b) { return a.first < b.first; });
        QStringList qExpected;
        for (const auto& q : qAsConst(qModel))
            qExpected << q.second;
        qExpected << "last";
        Header(Face)->setExpanded(true);
        QCOMPARE(Texts(Header(Face)), qExpected);
        QCOMPARE(Header(Face)->text(0), QString("Faces (0 / %1)").arg(qExpected.size()));
    }

    // After an import's end, the rows its rounds left aside go in a slice per
    // round of the event loop and end as a flush at once leaves them; a read
    // of the rows, a deletion (also once the made ones left the list of those
    // waiting, in a round of its own) or the panel's close between slices is
    // sound.
    void heldRowsGoInSlicesAfterAnImport()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        const int nHeld = CItemPanel::HeldRowsSlice + 900;
        QStringList qAtOnce;
        for (const QString& sCase :
             {"at once", "slices", "read between", "deleted between", "deleted once the made ones left", "closed between"}) {
            Make(Face, "f-10", 10);
            Make(Face, "f-30", 30);
            QList<ISelectable*> qMade;
            {
                CItemPanel::CRoundScope qRound;
                CItemPanel::CDeferScope qDefer(m_nSimulationId);
                for (int i = 0; i < nHeld; ++i)
                    qMade << Make(Face, QString("f%1").arg(i), (i * 7) % 40);
            }
            {
                // The import's end: its last rows go aside too.
                CItemPanel::CRoundScope qRound;
                CItemPanel::CDeferScope qDefer(m_nSimulationId);
                Make(Face, "f-last", 5);
            }
            CItemPanel::PutHeldRowsInSlices(m_nSimulationId);
            const int nAll = nHeld + 3;
            QCOMPARE(Header(Face)->text(0), QString("Faces (0 / %1)").arg(nAll));
            QVERIFY(Header(Face)->childCount() < nAll);
            if (sCase == "at once") {
                m_pPanel->FlushRows();
                qAtOnce = Texts(Header(Face));
                QCOMPARE(qAtOnce.size(), nAll);
                QCOMPARE(qAtOnce.mid(0, 3), QStringList({"f0", "f40", "f80"}));
            } else {
                QCoreApplication::processEvents();
                const int nFirst = Header(Face)->childCount();
                QVERIFY2(nFirst > 0 && nFirst < nAll, qPrintable(QString::number(nFirst)));
                QStringList qExpected = qAtOnce;
                if (sCase == "read between") {
                    m_pPanel->UpdateSelection();
                    QCOMPARE(Header(Face)->childCount(), nAll);
                } else if (sCase == "deleted between") {
                    pManager->UnregisterSelectable(qMade.last(), true);
                    qExpected.removeOne(QString("f%1").arg(nHeld - 1));
                } else if (sCase == "deleted once the made ones left") {
                    QCoreApplication::processEvents();
                    QCOMPARE(Header(Face)->childCount(), nFirst);
                    // (Deferred, as in an import's rounds: the rows waiting
                    // are found by their place in the list.)
                    CItemPanel::CDeferScope qDefer(m_nSimulationId);
                    for (int i : {nHeld - 1, CItemPanel::HeldRowsSlice + 7}) {
                        pManager->UnregisterSelectable(qMade[i], true);
                        qExpected.removeOne(QString("f%1").arg(i));
                    }
                } else if (sCase == "closed between") {
                    CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, ViewId);
                    QCoreApplication::processEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    init();
                    continue;
                }
                QTRY_COMPARE(Header(Face)->childCount(), qExpected.size());
                QCOMPARE(Texts(Header(Face)), qExpected);
                QCOMPARE(Header(Face)->text(0), QString("Faces (0 / %1)").arg(qExpected.size()));
            }
            for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                pManager->UnregisterSelectable(p, true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(Header(Face)->childCount(), 0);
        }
    }

    // Rows an import left aside that went in over event rounds while no row
    // was selected leave the panel's kept selection as it was: the first
    // selection afterwards reads the flags of the selectables it changed
    // alone, and exactly their rows show selected.
    void firstSelectionAfterHeldRowsChangesItsRowsAlone()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        const int nHeld = CItemPanel::HeldRowsSlice + 900;
        Make(Face, "f-10", 10);
        Make(Face, "f-30", 30);
        // A selection made and undone before the import: the trees' rows
        // show the flags.
        pManager->DeselectAll(ViewId, m_nSimulationId);
        m_pPanel->UpdateSelection();
        QList<CCountingSelectable*> qMade;
        {
            CItemPanel::CRoundScope qRound;
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            for (int i = 0; i < nHeld; ++i) {
                auto* p = new CCountingSelectable(Face, m_nSimulationId, ViewId, -1, false);
                p->SetColumnCount(2);
                p->SetColumnText(0, QString("f%1").arg(i));
                p->SetItemOrder((i * 7) % 40);
                pManager->RegisterSelectable(p);
                qMade << p;
            }
        }
        CItemPanel::PutHeldRowsInSlices(m_nSimulationId);
        const int nAll = nHeld + 2;
        QVERIFY(Header(Face)->childCount() < nAll);
        QTRY_COMPARE(Header(Face)->childCount(), nAll);
        // Enabled (disabled rows are selected in the selection model alone).
        m_pPanel->UpdateToggleStates();
        for (int nStep : {5, 77}) {
            CCountingSelectable::s_nReads = 0;
            // As a click in a view: the flags set, then the panel told.
            for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                p->SetSelected(p == qMade[nStep]);
            const int nSetReads = CCountingSelectable::s_nReads;
            m_pPanel->UpdateSelection();
            QVERIFY2(CCountingSelectable::s_nReads - nSetReads < 10,
                     qPrintable(QString("%1 reads").arg(CCountingSelectable::s_nReads - nSetReads)));
            const QString sRow = QString("f%1").arg(nStep);
            QCOMPARE(Shown(m_pCategory)->selectedItems().size(), 1);
            QCOMPARE(Shown(m_pCategory)->selectedItems().first()->text(0), sRow);
            QCOMPARE(Shown(m_pHierarchy)->selectedItems().size(), 1);
            QCOMPARE(Shown(m_pHierarchy)->selectedItems().first()->text(0), sRow);
            QCOMPARE(Header(Face)->text(0), QString("Faces (1 / %1)").arg(nAll));
        }
    }

    // A selection of a few selectables while an import's rows still wait
    // to go in (a click in a view as the import ends) leaves them waiting:
    // the header counts it at once, and the rows go in as they would have,
    // the selected one selected, whether it waited unmade or made and left
    // aside, another chosen in its place meanwhile, or every row put in at
    // once as its header opens. A row of another header then clicked in the
    // tree is selected alone; with Ctrl, beside the one that waited.
    void selectionWhileRowsWaitLeavesThemWaiting_data()
    {
        QTest::addColumn<QString>("sCase");
        for (const char* sz : {"unmade", "left aside", "another instead", "header opened", "row clicked",
                               "row ctrl-clicked"})
            QTest::newRow(sz) << QString(sz);
    }

    void selectionWhileRowsWaitLeavesThemWaiting()
    {
        QFETCH(QString, sCase);
        CSelectableManager* pManager = CSelectableManager::Instance();
        const int nHeld = CItemPanel::HeldRowsSlice + 900;
        QVector<QPair<qint64, QString>> qOrders{{10, "f-10"}, {30, "f-30"}};
        Make(Face, "f-10", 10);
        Make(Face, "f-30", 30);
        Make(Zone, "z");
        Header(Zone)->setExpanded(true);
        // (Enabled, as the clicks want them.)
        m_pPanel->UpdateToggleStates();
        // The trees' rows show the flags: the selection is kept from here.
        pManager->DeselectAll(ViewId, m_nSimulationId);
        m_pPanel->UpdateSelection();
        QList<ISelectable*> qMade;
        {
            CItemPanel::CRoundScope qRound;
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            for (int i = 0; i < nHeld; ++i) {
                qOrders.append({(i * 7) % 40, QString("f%1").arg(i)});
                qMade << Make(Face, qOrders.last().second, qOrders.last().first);
            }
        }
        CItemPanel::PutHeldRowsInSlices(m_nSimulationId);
        const int nAll = nHeld + 2;
        std::stable_sort(qOrders.begin(), qOrders.end(),
                         [](const QPair<qint64, QString>& a, const QPair<qint64, QString>& b) { return a.first < b.first; });
        QStringList qExpected;
        for (const auto& q : qAsConst(qOrders))
            qExpected << q.second;
        // As a click in a view: the pointer over it (its preview), the
        // flags set, then the panel told.
        ISelectable* pPreview = nullptr;
        const auto fnSelect = [&](ISelectable* pChosen) {
            if (pPreview)
                pPreview->SetPreview(false);
            pPreview = pChosen;
            pChosen->SetPreview(true);
            for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                p->SetSelected(p == pChosen);
            m_pPanel->UpdateSelection();
        };
        const auto fnBold = [this](const QString& sRow) {
            return CategoryRow(sRow)->data(0, Qt::FontRole).value<QFont>().bold();
        };
        ISelectable* pChosen = qMade.last();
        if (sCase == "left aside") {
            // Every row made (left aside: their orders go among those of
            // the rows in the tree) and the first of them put in: the last
            // row waits made.
            for (int n = 0; n < 100 && Header(Face)->childCount() <= 2; ++n)
                QCoreApplication::processEvents();
            QVERIFY(Header(Face)->childCount() > 2 && Header(Face)->childCount() < nAll);
            QVERIFY(!Texts(Header(Face)).contains(qExpected.last()));
            pChosen = *std::find_if(qMade.cbegin(), qMade.cend(),
                                    [&](const ISelectable* p) { return p->GetColumnText(0) == qExpected.last(); });
        }
        fnSelect(sCase == "another instead" ? qMade[3] : pChosen);
        if (sCase == "another instead")
            fnSelect(pChosen);
        QVERIFY(Header(Face)->childCount() < nAll);
        QCOMPARE(Header(Face)->text(0), QString("Faces (1 / %1)").arg(nAll));
        const QString sRow = pChosen->GetColumnText(0);
        QStringList qSelected{sRow};
        if (sCase == "header opened")
            Header(Face)->setExpanded(true);
        if (sCase == "row clicked" || sCase == "row ctrl-clicked") {
            const bool bControl = sCase == "row ctrl-clicked";
            // As the tree's click changes its selection (with Ctrl held,
            // the rows selected keep theirs).
            if (bControl)
                QTest::keyPress(m_pCategory, Qt::Key_Control, Qt::ControlModifier);
            Shown(m_pCategory)->selectionModel()->select(
                m_pCategory->IndexOfItem(CategoryRow("z"), 0),
                (bControl ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect) | QItemSelectionModel::Rows);
            if (bControl)
                QTest::keyRelease(m_pCategory, Qt::Key_Control);
            qSelected = bControl ? QStringList{"z", sRow} : QStringList{"z"};
        }
        const auto fnSelectedRows = [this](CTreeWidget* pTree) {
            QStringList q;
            for (const QTreeWidgetItem* pRow : Shown(pTree)->selectedItems())
                q << pRow->text(0);
            std::sort(q.begin(), q.end());
            return q;
        };
        std::sort(qSelected.begin(), qSelected.end());
        QTRY_COMPARE(Header(Face)->childCount(), nAll);
        QCOMPARE(Texts(Header(Face)), qExpected);
        QCOMPARE(Header(Face)->text(0), QString("Faces (%1 / %2)").arg(int(qSelected.contains(sRow))).arg(nAll));
        QCOMPARE(Header(Zone)->text(0), QString("Zones (%1 / 1)").arg(int(qSelected.contains("z"))));
        QCOMPARE(fnSelectedRows(m_pCategory), qSelected);
        QCOMPARE(fnSelectedRows(m_pHierarchy), qSelected);
        QVERIFY(fnBold(sRow));
        QVERIFY(!fnBold("f3"));
        // The next selection changes its rows alone, as after any import.
        fnSelect(qMade[5]);
        QCOMPARE(Shown(m_pCategory)->selectedItems().size(), 1);
        QCOMPARE(Shown(m_pCategory)->selectedItems().first()->text(0), QString("f5"));
        QCOMPARE(Header(Face)->text(0), QString("Faces (1 / %1)").arg(nAll));
        QVERIFY(!fnBold(sRow) && fnBold("f5"));
    }

    // A removal that takes every selectable of the panel's simulation while
    // the rows are deferred (a restore after a cancelled import) lets go of
    // all rows at once: made and not yet made rows, parents and children,
    // end as when they went one at a time; a panel not deferring answers no.
    void allRowsGoAtOnceWhileDeferred()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        QVERIFY(!m_pPanel->LetGoOfAllRows());
        QStringList qOneByOne;
        for (const bool bAtOnce : {false, true}) {
            Make(Body, "b-kept");
            const QStringList qBefore = TreeLines(Shown(m_pCategory)) + QStringList("--") + TreeLines(Shown(m_pHierarchy));
            QList<ISelectable*> qGoing;
            qGoing << Make(Zone, "z1", 1);
            qGoing << Make(Face, "f1", 0, qGoing.last());
            {
                CItemPanel::CDeferScope qDefer(m_nSimulationId);
                qGoing << Make(Zone, "z2", 2);
                qGoing << Make(Face, "f2", 1, qGoing.last());
                qGoing << Make(Face, "f-under-z1", 2, qGoing.first());
                for (ISelectable* p : qGoing)
                    p->SetItemId(5);
                if (bAtOnce) {
                    CSelectableManager::CBulkDeletion qBulk;
                    pManager->UnregisterSelectablesOfItems(m_nSimulationId, {5});
                } else {
                    for (int i = qGoing.size() - 1; i >= 0; --i)
                        pManager->UnregisterSelectable(qGoing[i], true);
                }
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QStringList qLines = TreeLines(Shown(m_pCategory)) + QStringList("--") + TreeLines(Shown(m_pHierarchy));
            if (!bAtOnce)
                qOneByOne = qLines;
            QCOMPARE(qLines, qOneByOne);
            QCOMPARE(qLines, qBefore);
            for (ISelectable* p : pManager->GetSelectables(ViewId, m_nSimulationId))
                pManager->UnregisterSelectable(p, true);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Every selectable of the simulation gone at once, rows deferred.
        QList<ISelectable*> qAll;
        qAll << Make(Zone, "z-all", 1);
        {
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            qAll << Make(Face, "f-all", 0, qAll.first());
            for (ISelectable* p : qAll)
                p->SetItemId(6);
            CSelectableManager::CBulkDeletion qBulk;
            pManager->UnregisterSelectablesOfItems(m_nSimulationId, {6});
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!CategoryRow("z-all") && !CategoryRow("f-all") && !HierarchyRow("z-all") && !HierarchyRow("f-all"));
        QCOMPARE(m_pHierarchy->topLevelItemCount(), 0);
        QCOMPARE(Header(Zone)->childCount() + Header(Face)->childCount(), 0);
    }

    void hierarchyFollowsRelations()
    {
        // Children created before their parent wait at the top level, one of
        // them already nested under its own child.
        CTestSelectable* pRoot = Make(Zone, "root");
        CTestSelectable* pChildA = Make(Face, "child-a");
        CTestSelectable* pChildB = Make(Face, "child-b");
        CTestSelectable* pLeaf = Make(Body, "leaf", 0, pChildB);
        QCOMPARE(HierarchyRow("leaf")->parent(), HierarchyRow("child-b"));
        CTestSelectable* pMiddle = new CTestSelectable(Zone, m_nSimulationId, ViewId, -1, false);
        pMiddle->SetColumnCount(1);
        pMiddle->SetColumnText(0, "middle");
        pChildA->SetParent(pMiddle, false);
        pChildB->SetParent(pMiddle, false);
        pMiddle->SetParent(pRoot, false);
        QCOMPARE(TopTexts(m_pHierarchy), QStringList({"root", "child-a", "child-b"}));
        CSelectableManager::Instance()->RegisterSelectable(pMiddle);
        QCOMPARE(TopTexts(m_pHierarchy), QStringList("root"));
        QCOMPARE(Texts(HierarchyRow("root")), QStringList("middle"));
        QCOMPARE(Texts(HierarchyRow("middle")), QStringList({"child-a", "child-b"}));
        QCOMPARE(HierarchyRow("leaf")->parent(), HierarchyRow("child-b"));

        // A new parent moves the row (the selectable tells the manager,
        // the manager the panel); a selected row stays selected.
        m_pPanel->UpdateToggleStates();
        CSelectableManager::Instance()->SelectSingle(ViewId, m_nSimulationId, pLeaf);
        pLeaf->SetParent(pRoot, false);
        QCOMPARE(HierarchyRow("leaf")->parent(), HierarchyRow("root"));
        QCOMPARE(Shown(m_pHierarchy)->selectedItems(), QList<QTreeWidgetItem*>({HierarchyRow("leaf")}));
        QVERIFY(pLeaf->IsSelected());
        pLeaf->SetParent(nullptr, false);
        QCOMPARE(TopTexts(m_pHierarchy), QStringList({"root", "leaf"}));

        // A relation turned round lifts the old child out first: no loop.
        pRoot->SetParent(pMiddle, false);
        QCOMPARE(TopTexts(m_pHierarchy), QStringList({"leaf", "middle"}));
        QCOMPARE(Texts(HierarchyRow("middle")), QStringList({"child-a", "child-b", "root"}));
        Filter("nothing matches this");
        Filter(QString());

        // Deleting a row hands its children, last first, to its parent row.
        pRoot->SetParent(nullptr, false);
        CSelectableManager::Instance()->UpdateSelectable(pMiddle);
        QCOMPARE(Texts(HierarchyRow("root")), QStringList("middle"));
        CSelectableManager::Instance()->UnregisterSelectable(pMiddle, true);
        QCOMPARE(Texts(HierarchyRow("root")), QStringList({"child-b", "child-a"}));
        QVERIFY(!CategoryRow("middle"));
        QCOMPARE(HierarchyRow("leaf")->parent(), nullptr);
        CSelectableManager::Instance()->UnregisterSelectable(pRoot, true);
        QCOMPARE(TopTexts(m_pHierarchy), QStringList({"leaf", "child-a", "child-b"}));
    }

    // The hierarchy's rows, made when it is first shown, stand as the rows
    // of a hierarchy shown all along: with rows made at once and while
    // deferred, children that came before their parent (in another order
    // than their parent lists them), a new parent, a parent with children
    // that goes, a relation turned round, a filter, a selection, a kind
    // switched off and a row in preview.
    void hierarchyShownLateStandsAsShownAllAlong_data()
    {
        QTest::addColumn<int>("nCase");
        QTest::addColumn<bool>("bDeferred");
        const char* const aCases[] = {"rows alone", "children before their parent", "a new parent",
                                      "a parent with children goes", "a relation turned round",
                                      "a row put under a parent still to come"};
        for (int n = 0; n < 6; ++n)
            for (const bool bDeferred : {false, true})
                QTest::newRow(qPrintable(QString(aCases[n]) + (bDeferred ? ", deferred" : ""))) << n << bDeferred;
    }
    void hierarchyShownLateStandsAsShownAllAlong()
    {
        QFETCH(int, nCase);
        QFETCH(bool, bDeferred);
        CSelectableManager* pManager = CSelectableManager::Instance();
        const qint64 nLate = CSimulationManager::Instance()->AddSimulation(new CPanelSimulation, ViewId);
        CItemPanel* pLatePanel = CSimulationManager::Instance()->GetItemPanel(ViewId, nLate);
        QVERIFY(pLatePanel);
        m_pModule->m_nToggleMask = Zone | Face;
        const auto fnUnregistered = [](qint64 nMask, const QString& sText, qint64 nSimulation) {
            auto* p = new CTestSelectable(nMask, nSimulation, ViewId, -1, false);
            p->SetColumnCount(2);
            p->SetColumnText(0, sText);
            return p;
        };
        const auto fnScript = [&](qint64 nSimulation, CItemPanel* pPanel) {
            const auto fnMake = [&](qint64 nMask, const QString& sText, qint64 nOrder, ISelectable* pParent) {
                return Make(nMask, sText, nOrder, pParent, ViewId, nSimulation);
            };
            QVector<CTestSelectable*> qZones, qFaces;
            for (int i = 0; i < 6; ++i) {
                qZones << fnMake(Zone, QString("z%1").arg(i), i, nullptr);
                qFaces << fnMake(Face, QString("f%1").arg(i), i, qZones.last());
            }
            fnMake(Face, "f2b", 2, qZones[2]);
            CTestSelectable* pBody = fnMake(Body, "b0", 0, qFaces[0]);
            CTestSelectable* pLoose = fnMake(Face, "loose", 9, nullptr);
            pPanel->UpdateToggleStates();
            std::optional<CItemPanel::CDeferScope> qDefer;
            if (bDeferred)
                qDefer.emplace(nSimulation);
            pManager->UnregisterSelectable(pLoose, true);
            if (nCase == 1) {
                CTestSelectable* pZone = fnUnregistered(Zone, "z-late", nSimulation);
                CTestSelectable* pA = fnUnregistered(Face, "f-a", nSimulation);
                CTestSelectable* pB = fnUnregistered(Face, "f-b", nSimulation);
                pA->SetParent(pZone, false);
                pB->SetParent(pZone, false);
                pManager->RegisterSelectable(pB);
                pManager->RegisterSelectable(pA);
                fnMake(Face, "f-between", 8, nullptr);
                pManager->RegisterSelectable(pZone);
                fnMake(Face, "f-after", 8, pZone);
            } else if (nCase == 2) {
                qFaces[1]->SetParent(qZones[4], false);
                pManager->UpdateSelectable(qFaces[1]);
                fnMake(Face, "f4b", 4, qZones[4]);
            } else if (nCase == 3) {
                pManager->UnregisterSelectable(qZones[2], true);
            } else if (nCase == 4) {
                qZones[0]->SetParent(pBody, false);
                pManager->UpdateSelectable(qZones[0]);
            } else if (nCase == 5) {
                // A row of no parent given one that has no rows yet.
                CTestSelectable* pFace = fnMake(Face, "f-moved", 7, nullptr);
                CTestSelectable* pZone = fnUnregistered(Zone, "z-after", nSimulation);
                pFace->SetParent(pZone, false);
                pManager->RegisterSelectable(pZone);
            }
            qZones[3]->SetColumnText(0, "z3-renamed");
            pManager->UpdateSelectable(qZones[3]);
            qZones[5]->SetPreview(true);
            pManager->SetSelection(ViewId, nSimulation, {qZones[1], qFaces[3], pBody});
            pPanel->UpdateSelection();
            pPanel->findChild<QLineEdit*>("m_pFilterE")->setText("1");
        };
        // One panel's hierarchy shown from the start, the other's at the end.
        m_pPanel->SetViewMode(1);
        m_pPanel->SetViewMode(0);
        fnScript(m_nSimulationId, m_pPanel);
        fnScript(nLate, pLatePanel);
        auto* pLateCategory = pLatePanel->findChild<CTreeWidget*>("m_pCategoryTreeList");
        auto* pLateHierarchy = pLatePanel->findChild<CTreeWidget*>("m_pHierarchyTreeList");
        // (What would move a row made the rows then.)
        QCOMPARE(pLateHierarchy->topLevelItemCount() == 0, nCase == 0);
        QVERIFY(m_pHierarchy->topLevelItemCount() > 0);
        QCOMPARE(TreeLines(pLateCategory), TreeLines(m_pCategory));
        pLatePanel->SetViewMode(1);
        m_pPanel->SetViewMode(1);
        QCOMPARE(TreeLines(pLateHierarchy), TreeLines(m_pHierarchy));
        // And they go on alike.
        for (const qint64 nSimulation : {m_nSimulationId, nLate}) {
            const QList<ISelectable*> q = pManager->GetSelectables(ViewId, nSimulation);
            pManager->UnregisterSelectable(q.first(), true);
            pManager->SelectSingle(ViewId, nSimulation, q.last());
        }
        QCOMPARE(TreeLines(pLateHierarchy), TreeLines(m_pHierarchy));
        m_pModule->m_nToggleMask = Zone | Face | Body;
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nLate, ViewId);
    }

    void headerCounts()
    {
        QList<CTestSelectable*> q;
        for (const char* sz : {"a", "b", "c"})
            q << Make(Face, sz);
        QCOMPARE(Header(Zone)->text(0), QString("Zones"));
        QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 3)"));
        CSelectableManager::Instance()->SelectSingle(ViewId, m_nSimulationId, q[1]);
        QCOMPARE(Header(Face)->text(0), QString("Faces (1 / 3)"));
        CSelectableManager::Instance()->UnregisterSelectable(q[1], true);
        QCOMPARE(Header(Face)->text(0), QString("Faces (0 / 2)"));
        CSelectableManager::Instance()->UnregisterSelectable(q[0], true);
        CSelectableManager::Instance()->UnregisterSelectable(q[2], true);
        QCOMPARE(Header(Face)->text(0), QString("Faces"));
    }

    void filter_data()
    {
        QTest::addColumn<bool>("bInRounds");
        QTest::newRow("rows made at once") << false;
        // Rows of an import, which read their texts when asked.
        QTest::newRow("rows made in rounds") << true;
    }
    void filter()
    {
        QFETCH(bool, bInRounds);
        std::optional<CItemPanel::CDeferScope> qDefer;
        if (bInRounds)
            qDefer.emplace(m_nSimulationId);
        CTestSelectable* pWing = Make(Zone, "Wing Zone");
        Make(Face, "Inlet", 0, pWing);
        CTestSelectable* pFuselage = Make(Zone, "Fuselage");
        CTestSelectable* pNose = Make(Face, "Nose", 0, pFuselage);
        CTestSelectable* pTip = Make(Body, "Tip Body", 0, pNose);
        CTestSelectable* pBlank = Make(Body, QString());
        pBlank->SetColumnText(1, QString());
        pTip->SetColumnText(1, "second column");
        CSelectableManager::Instance()->UpdateSelectable(pTip);
        qDefer.reset();

        // The tree shown is filtered as the user types, the other one when
        // it is shown.
        Filter("t");
        Filter("tip");
        // Category rows match on their own texts, in any letter case.
        QVERIFY(!CategoryRow("Tip Body")->isHidden());
        QVERIFY(CategoryRow("Nose")->isHidden());
        QVERIFY(CategoryRow("Wing Zone")->isHidden());
        QVERIFY(Header(Zone)->childCount() == 2 && !Header(Zone)->isHidden());
        // Hierarchy rows stay while a descendant matches.
        ShowTree(m_pHierarchy);
        QVERIFY(!HierarchyRow("Fuselage")->isHidden());
        QVERIFY(!HierarchyRow("Nose")->isHidden());
        QVERIFY(HierarchyRow("Wing Zone")->isHidden());
        QVERIFY(HierarchyRow("Inlet")->isHidden());
        // Typed while the hierarchy shows: the parent of a match stays, the
        // category tree follows when shown again. Any column counts; empty
        // texts never match.
        Filter("COLUMN");
        QVERIFY(!HierarchyRow("Fuselage")->isHidden() && !HierarchyRow("Tip Body")->isHidden());
        QVERIFY(HierarchyRow("Wing Zone")->isHidden());
        ShowTree(m_pCategory);
        QVERIFY(!CategoryRow("Tip Body")->isHidden());
        QVERIFY(CategoryRow("Fuselage")->isHidden());
        for (int i = 0; i < Header(Body)->childCount(); ++i)
            if (Header(Body)->child(i)->text(0).isEmpty())
                QVERIFY(Header(Body)->child(i)->isHidden());

        // A row made under an active filter shows only when it matches; a
        // matching new child shows its hidden parent's row again.
        Filter("wing");
        Make(Zone, "Wing Two");
        Make(Zone, "Tail");
        QVERIFY(!CategoryRow("Wing Two")->isHidden());
        QVERIFY(CategoryRow("Tail")->isHidden());
        ShowTree(m_pHierarchy);
        QVERIFY(HierarchyRow("Fuselage")->isHidden());
        Make(Face, "Winglet", 0, pFuselage);
        QVERIFY(!HierarchyRow("Winglet")->isHidden());
        QVERIFY(!HierarchyRow("Fuselage")->isHidden());
        ShowTree(m_pCategory);
        QVERIFY(!CategoryRow("Winglet")->isHidden() && CategoryRow("Fuselage")->isHidden());

        Filter(QString());
        for (QTreeWidgetItemIterator it(m_pCategory); *it; ++it)
            QVERIFY(!(*it)->isHidden());
        ShowTree(m_pHierarchy);
        for (QTreeWidgetItemIterator it(m_pHierarchy); *it; ++it)
            QVERIFY(!(*it)->isHidden());
        ShowTree(m_pCategory);
    }

    // Rows made in rounds read their texts from their selectables when
    // shown: a refresh shows in both trees, and a row whose selectable went
    // before the next round took it out paints without it.
    void rowsOfRoundsReadTheirSelectablesTexts()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        CTestSelectable* pFace = nullptr;
        {
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            CTestSelectable* pZone = Make(Zone, "z1");
            pFace = Make(Face, "f1", 0, pZone);
            pFace->SetColumnText(1, "one");
        }
        QCOMPARE(CategoryRow("f1")->text(1), QString("one"));
        QCOMPARE(HierarchyRow("f1")->text(1), QString("one"));
        QCOMPARE(HierarchyRow("f1")->parent(), HierarchyRow("z1"));
        pFace->SetColumnText(0, "f1-b");
        pManager->UpdateSelectable(pFace);
        QVERIFY(CategoryRow("f1-b") && HierarchyRow("f1-b") && !CategoryRow("f1"));
        // A filter keeps the texts it read on the rows; a refresh after it
        // still shows, and the filter takes the new text.
        for (const bool bHierarchy : {false, true}) {
            Shown(bHierarchy ? m_pHierarchy : m_pCategory);
            Filter("f1");
            pFace->SetColumnText(0, bHierarchy ? "f1-d" : "f1-c");
            pManager->UpdateSelectable(pFace);
            QTreeWidgetItem* pRow = bHierarchy ? HierarchyRow("f1-d") : CategoryRow("f1-c");
            QVERIFY(pRow && !pRow->isHidden());
            QVERIFY(!(bHierarchy ? HierarchyRow("z1") : CategoryRow("z1"))->isHidden() == bHierarchy);
            pFace->SetColumnText(0, "face");
            pManager->UpdateSelectable(pFace);
            QVERIFY(pRow->isHidden());
            QCOMPARE(pRow->text(1), QString("one"));
            Filter(QString());
        }
        pFace->SetColumnText(0, "f1-b");
        pManager->UpdateSelectable(pFace);
        for (CTreeWidget* pTree : {m_pCategory, m_pHierarchy}) {
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            CTestSelectable* pGone = Make(Face, "gone");
            m_pPanel->UpdateSelection();
            QTreeWidgetItem* pRow = CategoryRow("gone");
            QVERIFY(pRow);
            pManager->UnregisterSelectable(pGone, true);
            // Still in the tree until the round's end, which takes it out.
            QVERIFY(Header(Face)->indexOfChild(pRow) >= 0);
            QVERIFY(pRow->text(0).isEmpty());
            QVERIFY(!Shown(pTree)->grab().isNull());
        }
        QVERIFY(!CategoryRow("gone"));
        QCOMPARE(Header(Face)->childCount(), 1);
    }

    // A row that reads its selectable's texts reads them while its own
    // panel's rows stand: another panel's rows let go of, or that panel
    // gone, change nothing (the row reads the same before and after its
    // selectable changes, as it did), and the rows let go of read none.
    void rowsReadTheirTextsWhileTheirPanelsRowsStand()
    {
        CSelectableManager* pManager = CSelectableManager::Instance();
        const qint64 nOther = CSimulationManager::Instance()->AddSimulation(new CPanelSimulation, ViewId);
        CItemPanel* pOtherPanel = CSimulationManager::Instance()->GetItemPanel(ViewId, nOther);
        QVERIFY(pOtherPanel && pOtherPanel != m_pPanel);
        auto* pOtherTree = pOtherPanel->findChild<CTreeWidget*>("m_pCategoryTreeList");
        QVERIFY(pOtherTree);
        CTestSelectable* pFace = nullptr;
        CTestSelectable* pOtherFace = nullptr;
        {
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            CItemPanel::CDeferScope qDeferOther(nOther);
            pFace = Make(Face, "f1");
            pFace->SetColumnText(1, "one");
            pOtherFace = Make(Face, "f-other", 0, nullptr, ViewId, nOther);
        }
        QTreeWidgetItem* pRow = CategoryRow("f1");
        QVERIFY(pRow);
        const auto fnOtherRow = [&] {
            const QList<QTreeWidgetItem*> q = pOtherTree->findItems("f-other", Qt::MatchExactly | Qt::MatchRecursive);
            return q.size() == 1 ? q.first() : nullptr;
        };
        QTreeWidgetItem* pOtherRow = fnOtherRow();
        QVERIFY(pOtherRow);
        const auto fnRename = [&](const QString& sText) {
            pFace->SetColumnText(0, sText);
            pManager->UpdateSelectable(pFace);
        };
        fnRename("f1-b");
        QCOMPARE(pRow->text(0), QString("f1-b"));
        {
            CItemPanel::CDeferScope qDefer(nOther);
            QVERIFY(pOtherPanel->LetGoOfAllRows());
            QVERIFY(pOtherRow->text(0).isEmpty());
            QCOMPARE(pRow->text(0), QString("f1-b"));
            QCOMPARE(pRow->text(1), QString("one"));
            fnRename("f1-c");
            QCOMPARE(pRow->text(0), QString("f1-c"));
            CSelectableManager::CBulkDeletion qBulk;
            pManager->UnregisterSelectable(pOtherFace, true);
        }
        QVERIFY(!fnOtherRow());
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nOther, ViewId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(CategoryRow("f1-c"), pRow);
        fnRename("f1-d");
        QCOMPARE(CategoryRow("f1-d"), pRow);
        QCOMPARE(pRow->text(1), QString("one"));
        // A panel made after: its rows and these read their own.
        const qint64 nLater = CSimulationManager::Instance()->AddSimulation(new CPanelSimulation, ViewId);
        {
            CItemPanel::CDeferScope qDefer(nLater);
            Make(Face, "f-later", 0, nullptr, ViewId, nLater);
        }
        auto* pLaterTree = CSimulationManager::Instance()->GetItemPanel(ViewId, nLater)->findChild<CTreeWidget*>(
            "m_pCategoryTreeList");
        QCOMPARE(pLaterTree->findItems("f-later", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);
        QCOMPARE(pRow->text(0), QString("f1-d"));
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nLater, ViewId);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(pRow->text(0), QString("f1-d"));
    }

    // Rows come with the flags of their own case's module (no main window
    // here: no case is active, which gave every new row a mask of 0 before),
    // and the toggles' refresh changes them.
    void rowsTakeTheirModulesToggleMask()
    {
        m_pModule->m_nToggleMask = Face;
        CTestSelectable* pZone = Make(Zone, "zone");
        QVERIFY(!(CategoryRow("zone")->flags() & Qt::ItemIsEnabled));
        QVERIFY(CategoryRow("zone")->flags() & Qt::ItemIsDragEnabled);
        m_pModule->m_nToggleMask = Zone | Face | Body;
        Make(Zone, "other");
        QVERIFY(CategoryRow("other")->flags() & Qt::ItemIsEnabled);
        QVERIFY(!(CategoryRow("zone")->flags() & Qt::ItemIsEnabled));
        m_pPanel->UpdateToggleStates();
        QVERIFY(CategoryRow("zone")->flags() & Qt::ItemIsEnabled);
        QVERIFY(HierarchyRow("zone")->flags() & Qt::ItemIsEnabled);
        m_pModule->m_nToggleMask = Face;
        m_pPanel->UpdateToggleStates();
        QVERIFY(!(HierarchyRow("zone")->flags() & Qt::ItemIsEnabled));

        // A disabled row's double click does nothing; an enabled one reports.
        QSignalSpy qDouble(CSelectableManager::Instance(),
                           qOverload<ISelectable*>(&CSelectableManager::SignalSelectableDoubleClicked));
        m_pCategory->expandAll();
        QTest::mouseDClick(m_pCategory->viewport(), Qt::LeftButton, {},
                           m_pCategory->visualItemRect(CategoryRow("zone")).center());
        QCOMPARE(qDouble.count(), 0);
        m_pModule->m_nToggleMask = Zone | Face | Body;
        m_pPanel->UpdateToggleStates();
        QTest::mouseDClick(m_pCategory->viewport(), Qt::LeftButton, {},
                           m_pCategory->visualItemRect(CategoryRow("zone")).center());
        QCOMPARE(qDouble.count(), 1);
        QCOMPARE(qDouble.first().first().value<ISelectable*>(), static_cast<ISelectable*>(pZone));
    }

    // Many rows of one parent whose flags change go out of the tree and back
    // at once: every row ends with the flags a change row by row gives (a
    // hierarchy row disabled through its parent too), and the rows keep
    // their selection, hidden and expanded states, the current row, the
    // scroll position and the kept selection.
    void manyRowsTakeTheirFlagsAtOnce()
    {
        const int nZones = 150;
        QList<CTestSelectable*> qZones, qFaces;
        for (int i = 0; i < nZones; ++i) {
            qZones << Make(Zone, QString("z%1").arg(i), i);
            qFaces << Make(Face, QString("f%1").arg(i), i, qZones.last());
        }
        m_pPanel->UpdateToggleStates();
        m_pCategory->expandAll();
        Shown(m_pHierarchy)->expandAll();
        m_pHierarchy->collapseItem(HierarchyRow("z7"));
        CSelectableManager* pManager = CSelectableManager::Instance();
        pManager->SetSelection(ViewId, m_nSimulationId, {qZones[3], qFaces[140]});
        m_pPanel->UpdateSelection();
        Filter("1");
        m_pCategory->setCurrentItem(CategoryRow("f140"), 0, QItemSelectionModel::NoUpdate);
        m_pCategory->scrollToBottom();
        const int nScroll = m_pCategory->verticalScrollBar()->value();
        QVERIFY(nScroll > 0);
        const auto fnEnabled = [](const QTreeWidgetItem* p) { return p->flags().testFlag(Qt::ItemIsEnabled); };
        for (const qint64 nToggle : {qint64(0), Zone | Face | Body, Face, Zone | Face | Body, Zone, qint64(Face)}) {
            m_pModule->m_nToggleMask = nToggle;
            m_pPanel->UpdateToggleStates();
            const QString sToggle = QString::number(nToggle);
            for (int i = 0; i < nZones; ++i) {
                const QString sZone = QString("z%1").arg(i), sFace = QString("f%1").arg(i);
                const bool bZone = (nToggle & Zone) != 0, bFace = (nToggle & Face) != 0;
                QVERIFY2(fnEnabled(CategoryRow(sZone)) == bZone && fnEnabled(HierarchyRow(sZone)) == bZone,
                         qPrintable(sToggle + " " + sZone));
                QVERIFY2(fnEnabled(CategoryRow(sFace)) == bFace && fnEnabled(HierarchyRow(sFace)) == (bFace && bZone),
                         qPrintable(sToggle + " " + sFace));
                QCOMPARE(CategoryRow(sZone)->isHidden(), !sZone.contains('1'));
                QVERIFY2(CategoryRow(sZone)->isSelected() == (i == 3), qPrintable(sToggle + " " + sZone));
                QVERIFY2(HierarchyRow(sFace)->isSelected() == (i == 140), qPrintable(sToggle + " " + sFace));
                QCOMPARE(HierarchyRow(sZone)->isExpanded(), i != 7);
            }
            QCOMPARE(m_pCategory->currentItem(), CategoryRow("f140"));
            QCOMPARE(m_pCategory->verticalScrollBar()->value(), nScroll);
        }
        // The kept selection holds: a selection of one reads its own rows.
        Filter(QString());
        m_pModule->m_nToggleMask = Zone | Face | Body;
        m_pPanel->UpdateToggleStates();
        pManager->SelectSingle(ViewId, m_nSimulationId, qFaces[9]);
        QCOMPARE(Shown(m_pCategory)->selectedItems(), QList<QTreeWidgetItem*>{CategoryRow("f9")});
        QCOMPARE(Shown(m_pHierarchy)->selectedItems(), QList<QTreeWidgetItem*>{HierarchyRow("f9")});
        QCOMPARE(Header(Face)->text(0), QString("Faces (1 / %1)").arg(nZones));
    }

    void selectionBothWays()
    {
        CTestSelectable* pA = Make(Zone, "a", 1);
        CTestSelectable* pB = Make(Zone, "b", 2);
        CTestSelectable* pF = Make(Face, "f", 3, pA);
        CTestSelectable* pGhost = Make(Other, "ghost"); // no row
        m_pPanel->UpdateToggleStates();
        m_pCategory->expandAll();
        Shown(m_pHierarchy)->expandAll();
        pGhost->SetSelected(true);
        QSignalSpy qChanged(CSelectableManager::Instance(), &CSelectableManager::SignalSelectionChanged);

        // A click selects the selectable and both of its rows, deselects every
        // other selectable of the view and simulation, and says so.
        Click(m_pCategory, CategoryRow("a"));
        QVERIFY(pA->IsSelected() && !pB->IsSelected() && !pGhost->IsSelected());
        QVERIFY(HierarchyRow("a")->isSelected());
        QCOMPARE(qChanged.count(), 1);
        QCOMPARE(qChanged.first(), QVariantList({ViewId, m_nSimulationId}));
        QCOMPARE(Header(Zone)->text(0), QString("Zones (1 / 2)"));

        // Ctrl keeps the others.
        Click(m_pCategory, CategoryRow("b"), Qt::ControlModifier);
        QVERIFY(pA->IsSelected() && pB->IsSelected());
        m_pPanel->SetViewMode(1);
        Click(m_pHierarchy, HierarchyRow("f"));
        QVERIFY(pF->IsSelected() && !pA->IsSelected() && !pB->IsSelected());
        QVERIFY(CategoryRow("f")->isSelected() && !CategoryRow("a")->isSelected());
        Click(m_pHierarchy, HierarchyRow("a"), Qt::ControlModifier);
        QVERIFY(pF->IsSelected() && pA->IsSelected());

        m_pPanel->SetViewMode(0);

        // The manager's selection reaches the rows without a new signal.
        const int nSignals = qChanged.count();
        CSelectableManager::Instance()->SelectSingle(ViewId, m_nSimulationId, pB);
        QVERIFY(CategoryRow("b")->isSelected() && HierarchyRow("b")->isSelected());
        QVERIFY(!CategoryRow("a")->isSelected() && !HierarchyRow("f")->isSelected());
        CSelectableManager::Instance()->DeselectAll(ViewId, m_nSimulationId);
        QVERIFY(Shown(m_pCategory)->selectedItems().isEmpty() && Shown(m_pHierarchy)->selectedItems().isEmpty());
        QCOMPARE(qChanged.count(), nSignals);

        // A selected header takes every enabled row of its type, never itself.
        m_pModule->m_nToggleMask = Face | Body;
        m_pPanel->UpdateToggleStates();
        Make(Face, "g", 4);
        m_pPanel->UpdateToggleStates();
        m_pCategory->expandAll();
        Click(m_pCategory, Header(Face));
        QVERIFY(pF->IsSelected());
        QVERIFY(!Header(Face)->isSelected());
        QCOMPARE(Header(Face)->text(0), QString("Faces (2 / 2)"));
        // Without Ctrl disabled rows drop out, with Ctrl they join.
        m_pModule->m_nToggleMask = Face | Body;
        Click(m_pCategory, Header(Zone));
        QVERIFY(!pA->IsSelected() && !pB->IsSelected() && !pF->IsSelected());
        Click(m_pCategory, Header(Zone), Qt::ControlModifier);
        QVERIFY(pA->IsSelected() && pB->IsSelected());
        m_pModule->m_nToggleMask = Zone | Face | Body;
    }

    void selectionsAfterTheFirstChangeTheirRowsAlone()
    {
        // After a whole pass over the rows, a selection change of a few
        // selectables changes their rows alone; whatever happened to the
        // trees in between, the rows and the headers' counts are those of
        // the selectables' flags.
        QList<CTestSelectable*> q;
        for (const char* sz : {"a", "b", "c"})
            q << Make(Zone, sz);
        q << Make(Face, "f", 0, q[0]) << Make(Face, "g");
        m_pPanel->UpdateToggleStates();
        m_pCategory->expandAll();
        Shown(m_pHierarchy)->expandAll();
        CSelectableManager* pManager = CSelectableManager::Instance();
        const auto fnRowsFollowFlags = [&](const char* szStep) {
            int nZones = 0, nFaces = 0, nZonesSelected = 0, nFacesSelected = 0;
            for (CTestSelectable* p : q) {
                if (!pManager->IsRegistered(p))
                    continue;
                const QString sText = p->GetColumnText(0);
                if (CategoryRow(sText)->isSelected() != p->IsSelected()
                    || HierarchyRow(sText)->isSelected() != p->IsSelected())
                    return QString("%1: the rows of %2").arg(szStep, sText);
                (p->GetMask() == Zone ? nZones : nFaces) += 1;
                (p->GetMask() == Zone ? nZonesSelected : nFacesSelected) += p->IsSelected() ? 1 : 0;
            }
            if (Header(Zone)->isSelected() || Header(Face)->isSelected())
                return QString("%1: a header selected").arg(szStep);
            const QString sZones = QString("Zones (%1 / %2)").arg(nZonesSelected).arg(nZones);
            const QString sFaces = QString("Faces (%1 / %2)").arg(nFacesSelected).arg(nFaces);
            if (Header(Zone)->text(0) != sZones || Header(Face)->text(0) != sFaces)
                return QString("%1: %2, %3").arg(szStep, Header(Zone)->text(0), Header(Face)->text(0));
            return QString();
        };
        pManager->SelectSingle(ViewId, m_nSimulationId, q[1]);
        QCOMPARE(fnRowsFollowFlags("first"), QString());
        pManager->SelectSingle(ViewId, m_nSimulationId, q[3]);
        QCOMPARE(fnRowsFollowFlags("another"), QString());
        pManager->SetSelection(ViewId, m_nSimulationId, {q[0], q[4]});
        QCOMPARE(fnRowsFollowFlags("two of two kinds"), QString());
        // A flag set without a word to the panel, then a change that tells it.
        q[2]->SetSelected(true);
        pManager->SelectSingle(ViewId, m_nSimulationId, q[2]);
        QCOMPARE(fnRowsFollowFlags("one set before"), QString());
        // The user's click in a tree, then the manager's selection.
        Click(m_pCategory, CategoryRow("b"));
        ReleaseModifiers();
        pManager->SelectSingle(ViewId, m_nSimulationId, q[4]);
        QCOMPARE(fnRowsFollowFlags("after a click"), QString());
        // A row moved under another parent, a selected one deleted, a new one.
        q[3]->SetParent(q[1], false);
        pManager->SetSelection(ViewId, m_nSimulationId, {q[3], q[4]});
        QCOMPARE(fnRowsFollowFlags("after a move"), QString());
        pManager->UnregisterSelectable(q.takeLast(), true);
        pManager->SelectSingle(ViewId, m_nSimulationId, q[3]);
        QCOMPARE(fnRowsFollowFlags("after a deletion"), QString());
        q << Make(Zone, "d");
        m_pPanel->UpdateToggleStates();
        pManager->SetSelection(ViewId, m_nSimulationId, {q[0], q.last()});
        QCOMPARE(fnRowsFollowFlags("after a new row"), QString());
        // One selected before it had rows, its change read meanwhile: its
        // new rows show it selected.
        auto* pEarly = new CTestSelectable(Zone, m_nSimulationId, ViewId, -1, false);
        pEarly->SetColumnCount(2);
        pEarly->SetColumnText(0, "e");
        pEarly->SetSelected(true);
        m_pPanel->UpdateSelection();
        {
            CItemPanel::CDeferScope qDefer(m_nSimulationId);
            pManager->RegisterSelectable(pEarly);
        }
        q << pEarly;
        m_pPanel->UpdateToggleStates();
        m_pPanel->UpdateSelection();
        QCOMPARE(fnRowsFollowFlags("selected before its rows"), QString());
        pManager->DeselectAll(ViewId, m_nSimulationId);
        QCOMPARE(fnRowsFollowFlags("none"), QString());
    }

    void headerClickOutsideToggleMask()
    {
        CTestSelectable* pZone = Make(Zone, "z");
        CTestSelectable* pLate = new CTestSelectable(Zone, m_nSimulationId, ViewId, -1, false);
        m_pPanel->UpdateToggleStates();
        // The click handler alone: it takes the type's selectables, even one
        // without a row, unless the type is switched off.
        ReleaseModifiers();
        m_pModule->m_nToggleMask = Face;
        m_pPanel->on_m_pCategoryTreeList_itemClicked(Header(Zone), 0);
        QVERIFY(!pZone->IsSelected());
        m_pModule->m_nToggleMask = Zone | Face | Body;
        CSelectableManager::Instance()->RegisterSelectable(pLate);
        m_pPanel->SlotSelectableDeleted(pLate);
        m_pPanel->on_m_pCategoryTreeList_itemClicked(Header(Zone), 0);
        QVERIFY(pZone->IsSelected() && pLate->IsSelected());
        QVERIFY(CategoryRow("z")->isSelected());
    }

    void keysAndMouseButtons()
    {
        Make(Zone, "z");
        m_pPanel->UpdateToggleStates();
        m_pCategory->expandAll();
        // Return acts on the selection when the simulation allows it;
        // keypad Enter does nothing.
        QTest::keyClick(m_pCategory, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(m_pSimulation->m_qUpdated.isEmpty());
        QTest::keyClick(m_pCategory, Qt::Key_Return);
        QCOMPARE(m_pSimulation->m_qUpdated, QVector<qint64>({ViewId}));
        m_pSimulation->m_bCompatible = false;
        QTest::keyClick(m_pHierarchy, Qt::Key_Return);
        QCOMPARE(m_pSimulation->m_qUpdated.size(), 1);

        // Delete needs a selected row and a selection of one kind.
        QTest::keyClick(m_pCategory, Qt::Key_Delete);
        QVERIFY(m_pSimulation->m_qDeleted.isEmpty());
        Click(m_pCategory, CategoryRow("z"));
        QTest::keyClick(m_pCategory, Qt::Key_Delete);
        QCOMPARE(m_pSimulation->m_qDeleted, QVector<qint64>({ViewId}));
        m_pSimulation->m_bSameKind = false;
        QTest::keyClick(m_pCategory, Qt::Key_Backspace);
        QCOMPARE(m_pSimulation->m_qDeleted.size(), 1);

        // Only the right button asks for the context menu.
        QSignalSpy qPopup(m_pPanel, &CItemPanel::SignalPopupMenu);
        for (Qt::MouseButton e : {Qt::LeftButton, Qt::MiddleButton})
            QTest::mouseClick(m_pHierarchy->viewport(), e);
        QCOMPARE(qPopup.count(), 0);
        QTest::mouseClick(m_pHierarchy->viewport(), Qt::RightButton);
        QTest::mouseClick(m_pCategory->viewport(), Qt::RightButton);
        QCOMPARE(qPopup.count(), 2);
    }

    void viewModes()
    {
        auto* pStack = m_pPanel->findChild<QStackedWidget*>("m_pTreeStack");
        auto* pCategoryCB = m_pPanel->findChild<QRadioButton*>("m_pCategoryViewCB");
        auto* pHierarchyCB = m_pPanel->findChild<QRadioButton*>("m_pHierarchyViewCB");
        QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
        QCOMPARE(pStack->currentIndex(), 1);
        QCOMPARE(m_pPanel->GetViewMode(), 1);
        m_pPanel->findChild<QAction*>("actionCategory_View")->trigger();
        QCOMPARE(pStack->currentIndex(), 0);
        QVERIFY(pCategoryCB->isChecked() && !pHierarchyCB->isChecked());
        m_pPanel->SetViewMode(2);
        QCOMPARE(m_pPanel->GetViewMode(), 2);
        QCOMPARE(pStack->currentIndex(), 0);
        QVERIFY(!pCategoryCB->isChecked() && !pHierarchyCB->isChecked());
        QTest::mouseClick(pHierarchyCB, Qt::LeftButton);
        QVERIFY(!pCategoryCB->isChecked() && pHierarchyCB->isChecked());
    }

    void previewIsBold()
    {
        CTestSelectable* p = Make(Zone, "z");
        p->SetColumnText(1, "second");
        CSelectableManager::Instance()->UpdateSelectable(p);
        p->SetPreview(true);
        for (QTreeWidgetItem* pRow : {CategoryRow("z"), HierarchyRow("z")})
            for (int c = 0; c < 2; ++c)
                QVERIFY(pRow->data(c, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(CategoryRow("z")->text(1), QString("second"));
        p->SetPreview(false);
        QVERIFY(!HierarchyRow("z")->data(0, Qt::FontRole).value<QFont>().bold());
    }

    void dragPayload()
    {
        CTestSelectable* pA = Make(Zone, "a");
        CTestSelectable* pF = Make(Face, "f");
        pA->SetItemId(11);
        pF->SetItemId(12);
        const QList<QTreeWidgetItem*> qItems = {CategoryRow("f"), Header(Zone), HierarchyRow("a"), CategoryRow("a")};
        std::unique_ptr<QMimeData> pMime(m_pPanel->CreateMimeData(1, qItems));
        QCOMPARE(pMime->formats(), QStringList("application/x-qabstractitemmodeldatalist"));
        const QByteArray qData = pMime->data("application/x-qabstractitemmodeldatalist");

        // Read back byte by byte: big-endian 64-bit fields, 32-bit list counts.
        int nAt = 0;
        auto Int64 = [&] {
            const qint64 n = qFromBigEndian<qint64>(qData.constData() + nAt);
            nAt += 8;
            return n;
        };
        auto List = [&] {
            const quint32 nCount = qFromBigEndian<quint32>(qData.constData() + nAt);
            nAt += 4;
            QVector<qint64> q;
            for (quint32 i = 0; i < nCount; ++i)
                q << Int64();
            return q;
        };
        QCOMPARE(qData.size(), 3 * 8 + 3 * (4 + 2 * 8));
        QCOMPARE(Int64(), qint64(-1));
        QCOMPARE(Int64(), ViewId);
        QCOMPARE(Int64(), m_nSimulationId);
        QCOMPARE(List(), QVector<qint64>({12, 11}));
        QCOMPARE(List(), QVector<qint64>({Face, Zone}));
        QCOMPARE(List(), QVector<qint64>({pF->GetId(), pA->GetId()}));

        // For the hierarchy tree its own rows count.
        pMime.reset(m_pPanel->CreateMimeData(0, qItems));
        QCOMPARE(pMime->data("application/x-qabstractitemmodeldatalist").size(), 3 * 8 + 3 * (4 + 8));
    }
};

QTEST_MAIN(TestItemPanel)
#include "tst_itempanel.moc"
