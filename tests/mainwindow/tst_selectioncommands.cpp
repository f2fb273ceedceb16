// The Edit and Selection commands of the main window: delete, duplicate and
// reset transform as single undo steps, select all and none, the mask
// toggles with the item panel, and the unify mode, also when its reference
// is deleted while it is on.
#include "core/item.h"
#include "core/preferences.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/mainwindow.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/displaysimulation.h"
#include "support/startupmain.h"
#include "support/testmodule.h"
#include "support/testselectable.h"

#include <QAction>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// The key passed to the simulation manager, the selectable manager and every test selectable; the
// calls must agree on it or they would not meet on the same selection.
const qint64 View = 1; // the window's first 3-D view

// A module with three mask toggles for the kinds 1, 2 and 4; the third is
// hidden, as another module's toggles are.
class CToggleModule : public CTestModule
{
public:
    CToggleModule() : CTestModule(0, "Kovra", true, false)
    {
        // The order of the names fixes the bits: index 0 stands for kind 1, index 1 for kind 2 and
        // index 2 for kind 4, because GetToggleMask shifts by the index.
        for (const char* szName : {"Zones", "Faces", "Bodies"}) {
            auto* p = new QAction(szName);
            p->setCheckable(true);
            p->setChecked(true);
            m_qToggles << p;
        }
        // Hidden but still ticked, so it keeps adding 4 to the mask until a test unticks it.
        m_qToggles[2]->setVisible(false);
    }
    // The actions are created without a parent, so the module has to delete them itself.
    ~CToggleModule() override { qDeleteAll(m_qToggles); }
    QVector<QAction*> GetToggleActions() const override { return m_qToggles; }
    // Sets bit i for each ticked toggle i and ignores visibility: all three ticked give 1 | 2 | 4
    // = 7, and with the middle one off the result is 5.
    qint64 GetToggleMask(qint64) const override
    {
        qint64 nMask = 0;
        for (int i = 0; i < m_qToggles.size(); ++i)
            if (m_qToggles[i]->isChecked())
                nMask |= qint64(1) << i;
        return nMask;
    }
    // These kinds must stay in step with the bits that GetToggleMask sets.
    QVector<qint64> GetCreatableItemTypes(qint64) const override { return {1, 2, 4}; }
    QString GetItemTypeText(qint64 nMask) const override { return QString("kind %1").arg(nMask); }

    QVector<QAction*> m_qToggles;
};

} // namespace

// One toggle module serves the whole run, while init builds a new window and simulation for each
// test and cleanup takes them down. The tests make selectables with Make, or items with
// CreateItem, choose them with Select and then drive the window through its actions or slots.
// Effects are read back from the selectables, the item panel rows and the undo count of the
// simulation.
class TestSelectionCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    // Shared by all tests through the global module list, so toggle states left by one test would
    // reach the next if init did not tick them again.
    CToggleModule* m_pModule = nullptr;
    std::unique_ptr<CMainWindow> m_pWindow;
    // Handed to the simulation manager in init and not deleted here. The pointer is stale after
    // cleanup until the next init replaces it.
    CDisplaySimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;

    // Without a text the column gets "s" and the id, for example "s7" for id 7, which keeps the
    // rows distinct. Tests that look rows up with CategoryRow pass their own text.
    CTestSelectable* Make(qint64 nMask, const QString& sText = QString())
    {
        auto* p = new CTestSelectable(nMask, m_nSimulationId, View, -1, false);
        p->SetColumnCount(1);
        p->SetColumnText(0, sText.isEmpty() ? QString("s%1").arg(p->GetId()) : sText);
        CSelectableManager::Instance()->RegisterSelectable(p);
        p->AddTestDrawable();
        return p;
    }
    // first() needs a non-empty list; for selectables from Make that holds, since Make adds a
    // drawable to each.
    static IDrawable* Own(ISelectable* p) { return p->GetDrawables(false).first(); }
    // Selects as the item panel and the views do: the selection, then the
    // manager's signal.
    void Select(const QList<ISelectable*>& q)
    {
        CSelectableManager::Instance()->SetSelection(View, m_nSimulationId, q);
        // The tests read the unify results straight after Select, without running the event loop,
        // so the window has to have reacted by the time this emit returns.
        emit CSelectableManager::Instance()->SignalSelectionChanged(View, m_nSimulationId);
    }
    // Returns null when no row or more than one row has exactly this text. The callers dereference
    // the result unchecked, so each text they ask for must occur once in the tree.
    QTreeWidgetItem* CategoryRow(const QString& sText) const
    {
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(View, m_nSimulationId);
        // Found by type and object name, so renaming the tree object in the panel breaks the
        // lookup.
        auto* pTree = pPanel->findChild<QTreeWidget*>("m_pCategoryTreeList");
        const QList<QTreeWidgetItem*> q = pTree->findItems(sText, Qt::MatchExactly | Qt::MatchRecursive);
        return q.size() == 1 ? q.first() : nullptr;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        // On Linux, Qt looks for user settings below this directory. It has to be set before init
        // clears them, so that the clear works on the temporary directory.
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        m_pModule = new CToggleModule;
        // Added before init creates the first window.
        CModuleInterface::GetModuleList() << m_pModule;
    }

    void init()
    {
        // Settings and preferences go back to their defaults before the window is built. The
        // toggles need the same, because selectAllTakesDisplayedTickedKinds leaves "Faces" off and
        // toggleMasksAndPanelRows leaves "Bodies" off.
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences::Instance() = CPreferences();
        for (QAction* p : m_pModule->m_qToggles)
            p->setChecked(true);
        m_pWindow = std::make_unique<CMainWindow>();
        m_pSimulation = new CDisplaySimulation;
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, View);
        CSimulationManager::Instance()->SetActiveSimulationId(View, m_nSimulationId);
        m_pWindow->SlotActiveSimulationChanged();
    }

    void cleanup()
    {
        // The window goes first, then the pending deleteLater calls are run by hand because no
        // event loop is turning. Only after both can the manager be expected to hold no
        // simulation, so one left over fails here and not in the next test.
        m_pWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(CSimulationManager::Instance()->GetSimulationIds().isEmpty());
    }

    void deleteDuplicateAndResetAreSingleSteps()
    {
        const qint64 nFirst = m_pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        const qint64 nSecond = m_pSimulation->CreateItem(0, 0, true, -1, -1, 0);
        // Looks the selectable up at each use, so no pointer is held across Delete and Undo, which
        // take the item away and bring it back.
        auto fMain = [&](qint64 nItem) { return m_pSimulation->FindItem(nItem, -1)->GetMainSelectable(View); };
        QVERIFY(fMain(nFirst) && fMain(nSecond));

        Select({fMain(nFirst)});
        m_pWindow->GetAction("Delete")->trigger();
        QCOMPARE(m_pSimulation->GetItemCount(), 1);
        // A count of 1 also shows that the two CreateItem calls above left no undo step of their
        // own.
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        m_pWindow->SlotUndo();
        // The list is compared in order, so the restored item must return to its place ahead of
        // the second one.
        QCOMPARE(m_pSimulation->GetItemIds(-1), (QVector<qint64>{nFirst, nSecond}));
        QVERIFY(!m_pWindow->GetAction("Undo")->isEnabled());

        Select({fMain(nFirst), fMain(nSecond)});
        m_pWindow->SlotDuplicate();
        // Two selected items plus two copies make four. Both copies share one step, so a single
        // undo leads back to two.
        QCOMPARE(m_pSimulation->GetItemCount(), 4);
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        m_pWindow->SlotUndo();
        QCOMPARE(m_pSimulation->GetItemCount(), 2);

        // Reset Transform: the selected top-level items get the identity.
        DMatrix4x4 dShifted;
        dShifted.Translate(DVector3D(1, 2, 3));
        for (qint64 nItem : {nFirst, nSecond})
            m_pSimulation->FindItem(nItem, -1)->SetMatrix("Grid.Transform", dShifted, DMatrix4x4());
        Select({fMain(nSecond)});
        // Read after the SetMatrix calls, so the comparison below counts the reset alone, whatever
        // steps those calls added.
        const int nSteps = m_pSimulation->GetUndoCount();
        m_pWindow->GetAction("Reset Transform")->trigger();
        QCOMPARE(m_pSimulation->FindItem(nSecond, -1)->GetMatrix("Grid.Transform", DMatrix4x4()), DMatrix4x4());
        // The first item was shifted too but is not selected, so it must keep its matrix.
        QCOMPARE(m_pSimulation->FindItem(nFirst, -1)->GetMatrix("Grid.Transform", DMatrix4x4()), dShifted);
        QCOMPARE(m_pSimulation->GetUndoCount(), nSteps + 1);
        m_pWindow->SlotUndo();
        QCOMPARE(m_pSimulation->FindItem(nSecond, -1)->GetMatrix("Grid.Transform", DMatrix4x4()), dShifted);

        // Without an active simulation the commands do nothing.
        CSimulationManager::Instance()->SetActiveSimulationId(View, -1);
        // An item is selected on purpose: the commands must stop because of the missing active
        // simulation, not because of an empty selection.
        Select({fMain(nFirst)});
        m_pWindow->SlotDelete();
        m_pWindow->SlotDuplicate();
        m_pWindow->SlotResetTransform();
        m_pWindow->SlotUndo();
        QCOMPARE(m_pSimulation->GetItemCount(), 2);
    }

    void selectAllTakesDisplayedTickedKinds()
    {
        CTestSelectable* pZone = Make(1);
        CTestSelectable* pHiddenZone = Make(1);
        CTestSelectable* pFace = Make(2);
        // Each of the other two fails one condition: this one has its kind ticked but is not
        // displayed, while the face is displayed but its kind is off.
        Own(pHiddenZone)->SetVisible(false);
        m_pModule->m_qToggles[1]->setChecked(false); // faces off
        m_pWindow->GetAction("Select All")->trigger();
        QVERIFY(pZone->IsSelected());
        QVERIFY(!pHiddenZone->IsSelected());
        QVERIFY(!pFace->IsSelected());

        // Selected directly, since Select All passes it over; Deselect All must still clear it.
        pHiddenZone->SetSelected(true);
        m_pWindow->GetAction("Deselect All")->trigger();
        QVERIFY(!pZone->IsSelected() && !pHiddenZone->IsSelected());
    }

    void toggleMasksAndPanelRows()
    {
        Make(1, "zone");
        Make(2, "face");
        QAction* pToggleMasks = m_pWindow->GetAction("Toggle Masks");
        m_pModule->m_qToggles[2]->setChecked(false); // hidden: not counted
        // setChecked does not emit triggered, so the window is told by hand. The trigger() calls
        // further down need no such help.
        m_pWindow->SlotUpdateToggleMask();
        QVERIFY(pToggleMasks->isChecked());
        QVERIFY(CategoryRow("zone")->flags() & Qt::ItemIsEnabled);

        pToggleMasks->trigger(); // off
        QVERIFY(!m_pModule->m_qToggles[0]->isChecked());
        QVERIFY(!m_pModule->m_qToggles[1]->isChecked());
        QVERIFY(!(CategoryRow("zone")->flags() & Qt::ItemIsEnabled));
        QVERIFY(!(CategoryRow("face")->flags() & Qt::ItemIsEnabled));

        // One kind back on: its rows come back, Toggle Masks stays off until
        // every visible kind is on.
        m_pModule->m_qToggles[0]->trigger();
        QVERIFY(CategoryRow("zone")->flags() & Qt::ItemIsEnabled);
        QVERIFY(!(CategoryRow("face")->flags() & Qt::ItemIsEnabled));
        QVERIFY(!pToggleMasks->isChecked());
        m_pModule->m_qToggles[1]->trigger();
        QVERIFY(pToggleMasks->isChecked());
        // Still off after every visible kind came back, so Toggle Masks does not follow the hidden
        // toggle.
        QVERIFY(!m_pModule->m_qToggles[2]->isChecked());
    }

    void unifyHandsOnTheReferenceSettings()
    {
        CTestSelectable* pFirst = Make(1);
        QList<ISelectable*> qOthers;
        for (int i = 0; i < 3; ++i)
            qOthers << Make(1);
        Own(pFirst)->SetWireframeColor(QColor(200, 10, 10));
        Own(pFirst)->SetShadeColor(QColor(10, 200, 10));
        Own(pFirst)->SetDisplayType(3);
        QAction* pUnify = m_pWindow->GetAction("Unify");

        Select({pFirst});
        pUnify->trigger();
        // With exactly one selectable chosen, the mode takes it as the reference at once and does
        // not wait.
        QCOMPARE(m_pWindow->GetUnifyReferenceId(), pFirst->GetId());
        QVERIFY(!m_pWindow->IsUnifyWaiting());
        Select(qOthers);
        for (ISelectable* p : qOthers) {
            QCOMPARE(Own(p)->GetWireframeColor(), QColor(200, 10, 10));
            QCOMPARE(Own(p)->GetShadeColor(), QColor(10, 200, 10));
            QCOMPARE(Own(p)->GetDisplayType(), 3);
        }
        QCOMPARE(Own(pFirst)->GetDisplayType(), 3);
        // Three selectables with three settings each are changed, yet they form one undo step.
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
        // Each hand-over is its own step; the mode stays on.
        Own(pFirst)->SetDisplayType(1);
        // The display type was changed to 1 after the mode was switched on, so this shows that the
        // settings are read at each hand-over and not stored at the start. The reference may be
        // part of the selection.
        Select({qOthers[0], pFirst});
        QCOMPARE(Own(qOthers[0])->GetDisplayType(), 1);
        QCOMPARE(m_pSimulation->GetUndoCount(), 2);
        QVERIFY(pUnify->isChecked());
        pUnify->trigger();
        // -1 stands for no reference.
        QCOMPARE(m_pWindow->GetUnifyReferenceId(), qint64(-1));
    }

    // Switched on with nothing selected, the mode waits for a single selection. That one then
    // hands its settings to the others of its kind, selected or not, and the mode ends, unlike the
    // lasting mode with a reference.
    void unifyWaitingAppliesToTheKind()
    {
        CTestSelectable* pZone = Make(2);
        CTestSelectable* pOtherZone = Make(2);
        CTestSelectable* pFace = Make(1);
        Own(pZone)->SetDisplayType(5);
        QAction* pUnify = m_pWindow->GetAction("Unify");
        Select({});
        pUnify->trigger();
        QVERIFY(m_pWindow->IsUnifyWaiting());
        Select({pZone, pFace}); // several: still waiting
        QCOMPARE(Own(pOtherZone)->GetDisplayType(), 0);
        QVERIFY(pUnify->isChecked());
        Select({pZone});
        QCOMPARE(Own(pOtherZone)->GetDisplayType(), 5);
        // The face is of kind 1, so the settings of a kind 2 selectable must not reach it.
        QCOMPARE(Own(pFace)->GetDisplayType(), 0);
        QVERIFY(!pUnify->isChecked());
        QVERIFY(!m_pWindow->IsUnifyWaiting());
        QCOMPARE(m_pSimulation->GetUndoCount(), 1);
    }

    void unifyReferenceDeletedWhileOn()
    {
        CTestSelectable* pReference = Make(1);
        CTestSelectable* pZone = Make(2);
        CTestSelectable* pOtherZone = Make(2);
        Own(pZone)->SetDisplayType(3);
        Select({pReference});
        m_pWindow->GetAction("Unify")->trigger();
        CSelectableManager::Instance()->UnregisterSelectable(pReference, true);
        // Runs deletions that are still pending, so the reference is gone before the next
        // selection arrives.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The mode waits for a new single selection and never touches the
        // deleted reference.
        Select({pZone});
        QVERIFY(!m_pWindow->GetAction("Unify")->isChecked());
        // The zone now acts as the source for its own kind, just as in the waiting mode: type 3
        // reaches the other zone and the mode switches itself off.
        QCOMPARE(Own(pOtherZone)->GetDisplayType(), 3);
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestSelectionCommands>(argc, argv);
}
#include "tst_selectioncommands.moc"
