// The check list: groups of selectables with their counters, group ticks,
// filtering, Check/Uncheck, the non-checkable mode, text lists, and the
// window geometry carried to the next dialog.

#include "analysis/planeintersector.h"
#include "docks/checklist.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/testmodule.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {
// The one viewer id shared by the tests: init adds the simulation to it, and the selectables and
// dialogs are set up with it.
constexpr qint64 View = 1;

QTreeWidget* Tree(CCheckList& q)
{
    // Found by object name, so renaming the widget in the dialog makes this return null, and the
    // callers dereference it unchecked.
    return q.findChild<QTreeWidget*>("m_pTreeWidget");
}

QPushButton* Button(CCheckList& q, const char* szName)
{
    return q.findChild<QPushButton*>(szName);
}

// Column-0 texts of the top-level rows, each followed by its children as "  text".
QStringList Rows(CCheckList& q)
{
    // Rows hidden by the filter are listed too, so this shows what the dialog was filled with and
    // not what is visible.
    QStringList qRows;
    QTreeWidget* pTree = Tree(q);
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pTop = pTree->topLevelItem(i);
        qRows << pTop->text(0);
        for (int j = 0; j < pTop->childCount(); ++j)
            qRows << "  " + pTop->child(j)->text(0);
    }
    return qRows;
}

QTreeWidgetItem* Row(CCheckList& q, const QString& sText)
{
    // Searches column 0 only, at both levels. A group of a checkable list has its counter in its
    // text, so "Zones" alone does not find "Zones (1 / 3)". Of several rows with the same text the
    // first is returned.
    const QList<QTreeWidgetItem*> qFound = Tree(q)->findItems(sText, Qt::MatchExactly | Qt::MatchRecursive);
    return qFound.isEmpty() ? nullptr : qFound.first();
}
} // namespace

// The dialogs are never run modally: a test fills one, works its child widgets directly and reads
// m_qCheckedIdList after clicking OK or Cancel. The module lasts for the whole run, while the
// simulation and the selectables are made anew for each test.
class TestCheckList : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qSettingsDir;
    CTestModule* m_pModule = nullptr;
    qint64 m_nSimulation = -1;
    // Filled by Add and emptied by cleanup; its size also numbers the next selectable.
    QList<ISelectable*> m_qSelectables;

    // Makes a selectable in the current simulation, so it needs init to have run. The last
    // constructor argument counts 1, 2, 3 within a test.
    CTestSelectable* Add(qint64 nMask, const QString& sText, qint64 nOrder, const QString& sColumn1 = QString())
    {
        auto* p = new CTestSelectable(nMask, m_nSimulation, View, m_qSelectables.size() + 1);
        p->SetColumnText(0, sText);
        p->SetItemOrder(nOrder);
        if (!sColumn1.isEmpty()) {
            p->SetColumnCount(3);
            p->SetColumnText(1, sColumn1);
            p->SetColumnText(2, "never shown");
        }
        m_qSelectables << p;
        return p;
    }

private slots:
    void initTestCase()
    {
        // Has to run before a settings object is created, since existing ones keep their path.
        // Dialogs here store their geometry, which would otherwise mix with the user's own
        // settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_qSettingsDir.path());
        m_pModule = new CTestModule(0, "Test");
        // The tests expect these texts as group titles. 384 is 128 + 256, so that mask contains
        // the masks of both zones and bodies.
        m_pModule->m_qItemTypeTexts = {{128, "Zones"}, {256, "Bodies"}, {384, "Zones and bodies"}, {512, "Formations"}};
        CModuleInterface::GetModuleList() << m_pModule;
    }
    void cleanupTestCase()
    {
        // Taken out of the global list before the delete, so the list never holds a dangling
        // pointer.
        CModuleInterface::GetModuleList().removeAll(m_pModule);
        delete m_pModule;
    }
    void init()
    {
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(new CTestSimulation, View);
    }
    void cleanup()
    {
        // The selectables go first, while the simulation they were made for is still there.
        for (ISelectable* p : qAsConst(m_qSelectables))
            CSelectableManager::Instance()->UnregisterSelectable(p, true);
        m_qSelectables.clear();
        CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulation, View);
        // No event loop runs between the tests, so objects waiting on deleteLater are destroyed
        // here and do not reach into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void groupsCountAndTickTheirRows()
    {
        // Created as A, B, C but with orders 3, 1, 2, so creation order and item order cannot be
        // confused.
        const qint64 nA = Add(128, "Zone A", 3)->GetId();
        const qint64 nB = Add(128, "Zone B", 1)->GetId();
        const qint64 nC = Add(128, "Zone C", 2)->GetId();
        const qint64 nBody = Add(256, "Body", 1, "wing")->GetId();
        CCheckList q;
        // Zone C and the body start ticked and Zone A is disabled. The masks are given in
        // descending order, and the groups are expected in that same order.
        q.SetupBySelectableMask(true, m_nSimulation, View, "Check Phantom 1 Items", {512, 256, 128}, {nC, nBody},
                                {nA});
        QCOMPARE(q.findChild<QLabel*>("m_pHeadlineT")->text(), QString("Check Phantom 1 Items"));
        // Formations yield nothing and get no group; rows follow their item order.
        QCOMPARE(Rows(q), (QStringList{"Bodies (1 / 1)", "  Body", "Zones (1 / 3)", "  Zone B", "  Zone C", "  Zone A"}));
        QCOMPARE(Row(q, "Body")->text(1), QString("wing"));
        QTreeWidgetItem* pZones = Tree(q)->topLevelItem(1);
        QCOMPARE(pZones->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(Tree(q)->topLevelItem(0)->checkState(0), Qt::Checked);
        QVERIFY(pZones->flags() & Qt::ItemIsUserCheckable);
        // A group can be ticked but not selected, which keeps it out of the selection that Check
        // and Uncheck work on.
        QVERIFY(!(pZones->flags() & Qt::ItemIsSelectable));
        QVERIFY(!(Row(q, "Zone A")->flags() & Qt::ItemIsEnabled));

        // Ticking the group ticks every row, hidden and disabled ones too.
        q.findChild<QLineEdit*>("m_pFilterE")->setText("zone c");
        QVERIFY(Row(q, "Zone B")->isHidden());
        QVERIFY(!Row(q, "Zone C")->isHidden());
        // Setting the state from code raises the same item change as a click, so the dialog's own
        // handling updates the rows and the counter from 1 to 3.
        pZones->setCheckState(0, Qt::Checked);
        QCOMPARE(pZones->text(0), QString("Zones (3 / 3)"));
        QCOMPARE(Row(q, "Zone A")->checkState(0), Qt::Checked);
        QCOMPARE(Row(q, "Zone B")->checkState(0), Qt::Checked);

        // Unticking one row makes the group partial again.
        Row(q, "Zone C")->setCheckState(0, Qt::Unchecked);
        QCOMPARE(pZones->text(0), QString("Zones (2 / 3)"));
        QCOMPARE(pZones->checkState(0), Qt::PartiallyChecked);

        Button(q, "m_pOKB")->click();
        QCOMPARE(q.result(), int(QDialog::Accepted));
        // The ids come in row order, group by group. Zone A and Zone B are returned although the
        // filter still hides them, and Zone A although it is disabled.
        QCOMPARE(q.m_qCheckedIdList, (QVector<qint64>{nBody, nB, nA}));
    }

    void disabledTickedRowIsReturned()
    {
        const qint64 nA = Add(128, "Zone A", 1)->GetId();
        Add(128, "Zone B", 2);
        CCheckList q;
        // The same id is passed as ticked and as disabled: disabling a row must not drop its tick
        // from the result.
        q.SetupBySelectableMask(true, m_nSimulation, View, QString(), {128}, {nA}, {nA});
        QCOMPARE(Row(q, "Zone A")->checkState(0), Qt::Checked);
        Button(q, "m_pOKB")->click();
        QCOMPARE(q.m_qCheckedIdList, QVector<qint64>{nA});
    }

    void equalOrdersKeepTheirOrder()
    {
        // Three rows share order 5 with a lower one created between them, so a sort that is not
        // stable could swap them.
        Add(128, "first", 5);
        Add(128, "second", 5);
        Add(128, "zero", 0);
        Add(128, "third", 5);
        CCheckList q;
        q.SetupBySelectableMask(false, m_nSimulation, View, QString(), {128}, {}, {});
        QCOMPARE(Rows(q), (QStringList{"Zones", "  zero", "  first", "  second", "  third"}));
    }

    void filterIgnoresCase()
    {
        Add(128, "xABCy", 1);
        Add(128, "other", 2);
        CCheckList q;
        q.SetupBySelectableMask(true, m_nSimulation, View, QString(), {128}, {}, {});
        QLineEdit* pFilter = q.findChild<QLineEdit*>("m_pFilterE");
        pFilter->setText("abc");
        QVERIFY(!Row(q, "xABCy")->isHidden());
        QVERIFY(Row(q, "other")->isHidden());
        pFilter->setText("nothing matches");
        QVERIFY(!Tree(q)->topLevelItem(0)->isHidden()); // group rows stay
        pFilter->clear();
        QVERIFY(!Row(q, "other")->isHidden());
    }

    void checkAndUncheckActOnSelectedRows()
    {
        Add(128, "a", 1);
        Add(128, "b", 2);
        Add(128, "c", 3);
        CCheckList q;
        q.SetupBySelectableMask(true, m_nSimulation, View, QString(), {128}, {}, {});
        Button(q, "m_pCheckB")->click(); // nothing selected
        QCOMPARE(Tree(q)->topLevelItem(0)->text(0), QString("Zones (0 / 3)"));
        Row(q, "a")->setSelected(true);
        Row(q, "c")->setSelected(true);
        Button(q, "m_pCheckB")->click();
        QCOMPARE(Tree(q)->topLevelItem(0)->text(0), QString("Zones (2 / 3)"));
        QCOMPARE(Row(q, "b")->checkState(0), Qt::Unchecked);
        // Only c stays selected, so Uncheck takes the count from 2 to 1 and a keeps its tick:
        // selection and ticks are separate states.
        Row(q, "a")->setSelected(false);
        Button(q, "m_pUncheckB")->click();
        QCOMPARE(Row(q, "a")->checkState(0), Qt::Checked);
        QCOMPARE(Row(q, "c")->checkState(0), Qt::Unchecked);
        QCOMPARE(Tree(q)->topLevelItem(0)->text(0), QString("Zones (1 / 3)"));
    }

    void nonCheckableReturnsSelection()
    {
        const qint64 nA = Add(128, "a", 1)->GetId();
        Add(128, "b", 2);
        const qint64 nC = Add(128, "c", 3)->GetId();
        CCheckList q;
        q.SetupBySelectableMask(false, m_nSimulation, View, QString(), {128}, {nA}, {});
        QVERIFY(Button(q, "m_pCheckB")->isHidden());
        QVERIFY(Button(q, "m_pUncheckB")->isHidden());
        QCOMPARE(Tree(q)->topLevelItem(0)->text(0), QString("Zones"));
        QVERIFY(!(Row(q, "a")->flags() & Qt::ItemIsUserCheckable));
        // Item views draw a check box whenever this role holds a value, so clearing the flag alone
        // would still leave a box.
        QVERIFY(!Row(q, "a")->data(0, Qt::CheckStateRole).isValid());
        // Selected c first, then a, yet the result below is in row order. Both stay selected only
        // while the tree allows multiple selection.
        Row(q, "c")->setSelected(true);
        Row(q, "a")->setSelected(true);
        Button(q, "m_pOKB")->click();
        QCOMPARE(q.m_qCheckedIdList, (QVector<qint64>{nA, nC}));
    }

    void itemListGroupsByContainingMask()
    {
        ISelectable* pZone = Add(128, "zone", 1);
        // 384 does not lie within 128, so this item is listed once, while the zone appears and is
        // counted in two groups. The item with mask 0 gets no row at all.
        ISelectable* pBoth = Add(384, "both", 2);
        ISelectable* pNone = Add(0, "no mask", 3);
        CCheckList q;
        q.SetupByItemList(true, m_nSimulation, View, "Select desired items", {pBoth, pNone, pZone}, {}, {});
        // The zone lies within the group of mask 384 as well.
        QCOMPARE(Rows(q), (QStringList{"Zones (0 / 1)", "  zone", "Zones and bodies (0 / 2)", "  zone", "  both"}));
    }

    void textList()
    {
        CCheckList q;
        // The tick list is shorter than the texts: a takes the false, b and c have no entry and
        // start ticked. The result holds zero-based positions in the text list, not ids.
        q.SetupByTextList(true, {"a", "b", "c"}, {false}, "Select datasource to export");
        QCOMPARE(Row(q, "a")->checkState(0), Qt::Unchecked);
        QCOMPARE(Row(q, "b")->checkState(0), Qt::Checked);
        QCOMPARE(Row(q, "c")->checkState(0), Qt::Checked);
        Button(q, "m_pOKB")->click();
        QCOMPARE(q.m_qCheckedIdList, (QVector<qint64>{1, 2}));

        CCheckList qAll;
        qAll.SetupByTextList(true, {"x", "y"}, {}, QString());
        // Cancel leaves the result list empty even though both rows are still ticked.
        Button(qAll, "m_pCancelB")->click();
        QCOMPARE(qAll.result(), int(QDialog::Rejected));
        QVERIFY(qAll.m_qCheckedIdList.isEmpty());
        QCOMPARE(Row(qAll, "y")->checkState(0), Qt::Checked);
    }

    // Nothing to list: an unknown simulation, vanished ids, a missing module.
    void emptyFills()
    {
        CCheckList q;
        q.SetupBySelectableMask(true, 9999, View, QString(), {128, 256}, {42}, {43});
        QCOMPARE(Tree(q)->topLevelItemCount(), 0);
        Button(q, "m_pOKB")->click();
        QVERIFY(q.m_qCheckedIdList.isEmpty());

        CCheckList qItems;
        // A null entry in the item list is skipped and makes no group.
        qItems.SetupByItemList(true, m_nSimulation, View, QString(), {nullptr}, {}, {});
        QCOMPARE(Tree(qItems)->topLevelItemCount(), 0);
    }

    void coordinateSurfaceListsCuttableItems()
    {
        // Bodies are creatable too, but none exist, so only the zones get a group.
        m_pModule->m_qCreatableItemTypes = {256, 128};
        CTestSelectable* pSurface = Add(2, "surface", 1);
        CTestSelectable* pCut = Add(128, "cut zone", 1);
        CTestSelectable* pOther = Add(128, "other zone", 2);
        Add(128, "solid zone", 3);
        // The solid zone is left without this setting and must be missing from the list.
        pCut->SetCanCalculatePlaneIntersection(true);
        pOther->SetCanCalculatePlaneIntersection(true);
        CPlaneIntersector qIntersector(m_nSimulation, View, pSurface->GetId());
        // An item already in the intersector starts ticked, which gives the count 1 / 2.
        qIntersector.AddItem(pCut->GetId());
        CCheckList q;
        q.SetupForCoordinateSurface(pSurface, qIntersector);
        // The module is shared by all tests, and a failing check returns at once, so this is reset
        // before the first one.
        m_pModule->m_qCreatableItemTypes.clear();
        QCOMPARE(q.windowTitle(), QString("Modify Coordinate Surface"));
        QCOMPARE(q.findChild<QLabel*>("m_pHeadlineT")->text(), QString("Select items to intersect"));
        QCOMPARE(Rows(q), (QStringList{"Zones (1 / 2)", "  cut zone", "  other zone"}));
        QVERIFY(!Button(q, "m_pCheckB")->isHidden());
    }

    void geometryCarriesToTheNextDialog()
    {
        QRect qGeometry;
        {
            CCheckList q;
            q.SetupByTextList(true, {"a"}, {}, QString());
            QCOMPARE(Tree(q)->columnWidth(0), 150);
            q.show();
            q.setGeometry(40, 50, 500, 450);
            Tree(q)->setColumnWidth(0, 222);
            Tree(q)->setColumnWidth(1, 77);
            // Read back, not assumed, because the window system may alter the requested size.
            qGeometry = q.geometry();
        }
        // The scope above has destroyed the first dialog, so its geometry must be stored by now.
        QSettings qSettings(QSettings::UserScope, "Tamrel", "Orvik");
        QVERIFY(qSettings.contains("checklistwindowgeometry"));
        QCOMPARE(qSettings.value("checklistcolumn0").toInt(), 222);
        CCheckList q;
        // The width is already restored before any Setup call or show.
        QCOMPARE(Tree(q)->columnWidth(0), 222);
        QVERIFY(qSettings.contains("checklistcolumn1")); // the last column stretches
        q.show();
        // Only the size is compared; where a window is placed can be up to the window system.
        QCOMPARE(q.size(), qGeometry.size());
    }
};

// Creates the QApplication that the widgets need before the tests run.
QTEST_MAIN(TestCheckList)
#include "tst_checklist.moc"
