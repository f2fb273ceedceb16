// The Kovra zone dock's item lists (exclusive bodies, interpolation
// priorities, surface-cut groups), choosing zones per simulation, items
// dropped on the lists (item-panel payloads, the tree's own drags, and
// payloads that must be refused whole), the grid change with a real
// two-block grid file and the data copy from another zone.
#include "core/item.h"
#include "docks/listdialog.h"
#include "grid/grid.h"
#include "grid/gridmanager.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/treewidget.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "simulation/simulationmanager.h"
#include "modules/kovra/simulation/solver.h"
#include "render/selectable/selectable.h"
#include "support/gridfixture.h"
#include "support/testmodule.h"
#include "support/zonedockworld.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

namespace {

// A forcing of the test: names a zone on side 0 and counts the fits of its
// ranges.
class CRangeCountingForcing : public CKovraItem
{
public:
    CRangeCountingForcing()
    {
        SetType(5);
        SetSelectableMask(1024);
    }
    // Counts the call and changes no range, so a test can tell how often this forcing was asked to
    // refit. After one grid change the forcing that names the zone must stand at 1 and the one
    // that names none at 0.
    void ClampRangesToGrid() override { ++m_nClamps; }
    int m_nClamps = 0;
};

// Packs an item payload as a drag source would, with the view fixed to the first one. The lengths
// of qItems and qMasks are not compared, because refusedDrops needs an uneven payload. The callers
// own the result and hold it in a unique_ptr.
QMimeData* ItemDrag(qint64 nSource, qint64 nSimulationId, const QVector<qint64>& qItems,
                    const QVector<qint64>& qMasks)
{
    SItemPanelDrag sDrag;
    sDrag.m_nTag = nSource;
    sDrag.m_nViewId = CKovraZoneWorld::FirstView;
    sDrag.m_nSimulationId = nSimulationId;
    sDrag.m_qItemIds = qItems;
    sDrag.m_qMasks = qMasks;
    // Made-up selectable ids, one per item, so this list keeps the length of the id list: two
    // items give 100 and 101.
    for (int i = 0; i < qItems.size(); ++i)
        sDrag.m_qSelectableIds << 100 + i;
    return NewItemDragData(sDrag);
}

// Returns the column 0 texts in row order, so a comparison with a list checks the order of the
// rows as well as their presence. The group must not be null.
QStringList ChildTexts(const QTreeWidgetItem* pGroup)
{
    QStringList q;
    for (int i = 0; i < pGroup->childCount(); ++i)
        q << pGroup->child(i)->text(0);
    return q;
}

} // namespace

// QtTest runs the private slots in the order they are declared. Each test builds its own
// CZoneDockWorld and so starts with its own zones and undo count; what they share is the module
// that initTestCase registers and statics such as the run hook of CListDialog, which a test has to
// put back itself.
class TestZoneDataDockLists : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test, so the module is in the list before any world
    // or item panel is made.
    void initTestCase()
    {
        // The module of the Kovra simulations: its zone and body categories
        // in the item panel.
        auto* pModule = new CTestModule(0, "Kovra", true, false);
        pModule->m_qCreatableItemTypes = {CKovraModule::Zones, CKovraModule::Bodies};
        pModule->m_qItemTypeTexts = {{CKovraModule::Zones, "Zones"}, {CKovraModule::Bodies, "Bodies"}};
        pModule->m_nToggleMask = CKovraModule::Zones | CKovraModule::Bodies;
        CModuleInterface::GetModuleList() << pModule;
    }

    // Rows dragged out of the item panel drop as the lists say: a body on
    // the priority table and the excluded-bodies table, a zone only on the
    // priority table.
    void itemPanelPayloadDrops()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        CKovraItem* pBody = w.AddBody("Fuselage");
        w.Choose({pA});
        CItemPanel* pPanel = CSimulationManager::Instance()->GetItemPanel(CKovraZoneWorld::FirstView, w.SimulationId());
        QVERIFY(pPanel);
        // Lets queued events run before the category rows are read.
        QCoreApplication::processEvents();
        auto* pCategory = pPanel->findChild<CTreeWidget*>("m_pCategoryTreeList");
        QVERIFY(pCategory);
        // The category rows: zones first (in item order), then bodies.
        QCOMPARE(pCategory->topLevelItemCount(), 2);
        // Wing was added before Flap, so Flap is the second zone row. Fuselage is the only body
        // and therefore the first row of its category.
        QTreeWidgetItem* pFlapRow = pCategory->topLevelItem(0)->child(1);
        QTreeWidgetItem* pBodyRow = pCategory->topLevelItem(1)->child(0);
        QVERIFY(pFlapRow && pBodyRow);
        QCOMPARE(pBodyRow->text(0), QString("Fuselage"));
        // One payload with a body and a zone serves both drops. The bodies table takes the body
        // and passes over the zone, while the priority table takes both, so what differs is the
        // list's rule and not the data. The unique_ptr keeps the payload alive between the drops.
        std::unique_ptr<QMimeData> pMime(pPanel->CreateMimeData(1, {pBodyRow, pFlapRow}));
        w.m_pDock->DropMimeData(CZoneDataDock::CutByBodiesKind, pMime.get());
        QCOMPARE(ZoneBoolText(pA, QString("2D.ExclusiveBodies.%1.Data").arg(pBody->GetId())), QString("true"));
        QCOMPARE(ZoneBoolText(pA, QString("2D.ExclusiveBodies.%1.Data").arg(pB->GetId())), QString("absent"));
        w.m_pDock->DropMimeData(CZoneDataDock::PriorityKind, pMime.get());
        QCOMPARE(ZoneIntText(pA, QString("2D.InterpolationPriority.%1.Data").arg(pBody->GetId())), QString("1"));
        QCOMPARE(ZoneIntText(pA, QString("2D.InterpolationPriority.%1.Data").arg(pB->GetId())), QString("1"));
        QCOMPARE(w.Widget<QTableWidget>("m_pInterpolationPriorityTable")->rowCount(), 2);
        // A drop is one undo step however many entries it writes: one entry in the first drop and
        // two in the second still give 2.
        QCOMPARE(w.UndoCount(), 2);
    }

    // A body exclusive in one of two chosen zones is partly checked; the
    // partial state writes nothing, a full click reaches both zones; the
    // filter ignores case.
    void exclusiveBodiesTable()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        CKovraItem* pFuselage = w.AddBody("Fuselage");
        w.AddBody("Nacelle");
        const QString sKey = QString("2D.ExclusiveBodies.%1.Data").arg(pFuselage->GetId());
        // Written directly to the zone, not through the dock. It adds no undo step, as the count
        // of 1 after the first click below shows.
        pA->SetBool(sKey, true, false);
        w.Choose({pA, pB});

        auto* pTable = w.Widget<QTableWidget>("m_pCutByBodiesTable");
        QCOMPARE(pTable->rowCount(), 2);
        // This row pointer is used again after every write below, so the test also relies on a
        // check box change leaving the row items in place.
        QTableWidgetItem* pRow = pTable->item(0, 0);
        QCOMPARE(pRow->text(), QString("Fuselage"));
        QCOMPARE(pRow->checkState(), Qt::PartiallyChecked);
        // Unchecking removes the entry instead of storing false, which is why the text is "absent"
        // and not "false".
        pRow->setCheckState(Qt::Unchecked);
        QCOMPARE(ZoneBoolText(pA, sKey), QString("absent"));
        QCOMPARE(w.UndoCount(), 1);
        pRow->setCheckState(Qt::PartiallyChecked);
        QCOMPARE(ZoneBoolText(pA, sKey), QString("absent"));
        QCOMPARE(w.UndoCount(), 1);
        // The write reaches two zones but counts as one undo step, so the count goes from 1 to 2.
        pRow->setCheckState(Qt::Checked);
        QCOMPARE(ZoneBoolText(pA, sKey), QString("true"));
        QCOMPARE(ZoneBoolText(pB, sKey), QString("true"));
        QCOMPARE(w.UndoCount(), 2);

        auto* pFilter = w.Widget<QLineEdit>("m_pFilterE");
        // The filter matches a part of the name: "NACEL" is found in "Nacelle" but not in
        // "Fuselage", which hides row 0 and leaves row 1.
        pFilter->setText("NACEL");
        QVERIFY(pTable->isRowHidden(0));
        QVERIFY(!pTable->isRowHidden(1));
        // A refill keeps the filter.
        w.m_pDock->RefreshAll();
        QVERIFY(pTable->isRowHidden(0));
        pFilter->clear();
        QVERIFY(!pTable->isRowHidden(0));
    }

    // "Modify Exclusive Items" sets what the dialog shows; a body the
    // dialog did not list (no selectable in the view) keeps its entry.
    void modifyExclusiveItemsKeepsUnlistedBodies()
    {
        CZoneDockWorld w(false);
        CZone* pZone = w.AddZone("Wing");
        CKovraItem* pShown = w.AddBody("Shown");
        CKovraItem* pChecked = w.AddBody("Checked");
        CKovraItem* pHidden = w.AddBody("Hidden", false);
        auto fnKey = [](const CItem* p) { return QString("2D.ExclusiveBodies.%1.Data").arg(p->GetId()); };
        pZone->SetBool(fnKey(pShown), true, false);
        pZone->SetBool(fnKey(pHidden), true, false);
        w.Choose({pZone});

        QStringList qListed;
        // Stands in for the user while the dialog runs, so it must be queued before the menu is
        // opened. It first notes each row as it was shown, "+" for checked and "-" for the rest,
        // and only then flips it; the notes therefore hold the dialog's starting state.
        w.m_qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            auto* pTree = qDialog.findChild<QTreeWidget*>("m_pTreeWidget");
            for (int g = 0; g < pTree->topLevelItemCount(); ++g)
                for (int i = 0; i < pTree->topLevelItem(g)->childCount(); ++i) {
                    QTreeWidgetItem* pRow = pTree->topLevelItem(g)->child(i);
                    qListed << pRow->text(0) + (pRow->checkState(0) == Qt::Checked ? "+" : "-");
                    pRow->setCheckState(0, pRow->text(0) == "Checked" ? Qt::Checked : Qt::Unchecked);
                }
            // Clicking the real button runs the dialog's own handling of OK, and the runner then
            // hands back the result this leaves.
            qDialog.findChild<QPushButton*>("m_pOKB")->click();
            return qDialog.result();
        };
        // Menu entries count from 0, so 1 picks "Modify Exclusive Items".
        w.m_qPrompt.m_qMenuChoices << 1;
        w.m_pDock->SlotMouseRelease(Qt::RightButton, 0);
        QCOMPARE(w.m_qPrompt.m_qMessages.first(), QString("M:Select Items (disabled)|Modify Exclusive Items"));
        // Sorted so that the comparison does not depend on the order in which the dialog lists its
        // groups and rows. "Hidden" must be missing here, and that is why its entry has to survive
        // the OK.
        qListed.sort();
        QCOMPARE(qListed, QStringList({"Checked-", "Shown+"}));
        QCOMPARE(ZoneBoolText(pZone, fnKey(pShown)), QString("absent"));
        QCOMPARE(ZoneBoolText(pZone, fnKey(pChecked)), QString("true"));
        QCOMPARE(ZoneBoolText(pZone, fnKey(pHidden)), QString("true"));
        // Removing one entry and adding another in the same dialog is a single undo step.
        QCOMPARE(w.UndoCount(), 1);
        QCOMPARE(w.Widget<QTableWidget>("m_pCutByBodiesTable")->item(1, 0)->checkState(), Qt::Checked);

        // Two zones: no menu.
        CZone* pOther = w.AddZone("Flap");
        w.Choose({pZone, pOther});
        w.m_pDock->SlotMouseRelease(Qt::RightButton, 0);
        // Still the one menu message from the first right click, so the second click opened
        // nothing.
        QCOMPARE(w.m_qPrompt.m_qMessages.filter("M:").size(), 1);
    }

    // Dropped items get priority 1 in every chosen zone but themselves; a
    // typed 5 is stored, other text nothing; deleting rows removes entries.
    void interpolationPriorities()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        CKovraItem* pBody = w.AddBody("Fuselage");
        auto fnKey = [](const CItem* p) { return QString("2D.InterpolationPriority.%1.Data").arg(p->GetId()); };
        w.Choose({pA, pB});
        // The id 4242 belongs to no item. Such an id is skipped on its own and does not make the
        // list refuse the rest, so Wing ends with two entries. The payload still needs a mask for
        // it, since uneven lists are refused whole.
        std::unique_ptr<QMimeData> pDrop(
            ItemDrag(-1, w.SimulationId(), {pB->GetId(), pBody->GetId(), 4242}, {128, 256, 256}));
        w.m_pDock->DropMimeData(CZoneDataDock::PriorityKind, pDrop.get());
        QCOMPARE(ZoneIntText(pA, fnKey(pB)), QString("1"));
        QCOMPARE(ZoneIntText(pA, fnKey(pBody)), QString("1"));
        QCOMPARE(ZoneIntText(pB, fnKey(pB)), QString("absent"));
        QCOMPARE(ZoneIntText(pB, fnKey(pBody)), QString("1"));
        QCOMPARE(pA->GetPackKeyIds("2D.InterpolationPriority").size(), 2);
        // Three entries were written over two zones (two in Wing, one in Flap), all in one undo
        // step.
        QCOMPARE(w.UndoCount(), 1);
        // Several zones: the table is empty and disabled.
        auto* pTable = w.Widget<CTableWidget>("m_pInterpolationPriorityTable");
        QCOMPARE(pTable->rowCount(), 0);
        QVERIFY(!pTable->isEnabled());

        w.Choose({pA});
        QCOMPARE(pTable->rowCount(), 2);
        QCOMPARE(pTable->item(0, 0)->text(), QString("Flap"));
        // Column 0 holds the item's name and column 1 its priority. Setting the text is what an
        // edit in the cell does, so the dock's handling of changed cells runs.
        pTable->item(0, 1)->setText("5");
        QCOMPARE(ZoneIntText(pA, fnKey(pB)), QString("5"));
        pTable->item(0, 1)->setText("five");
        QCOMPARE(ZoneIntText(pA, fnKey(pB)), QString("5"));
        // The drop and the typed 5 make 2; the refused text "five" adds no step.
        QCOMPARE(w.UndoCount(), 2);

        // An entry whose item is gone shows no row.
        w.Simulation()->RemoveItem(pBody->GetId(), -1);
        // The id 999 stands for an item that does not exist. The write goes past the dock, so the
        // refresh below is needed before the table can be compared; only Flap is left as a row.
        pA->SetInt(QString("2D.InterpolationPriority.%1.Data").arg(999), 3, 999999);
        w.m_pDock->RefreshAll();
        QCOMPARE(pTable->rowCount(), 1);
        // Both cells of the one row are passed, as a selected row would give them, and the entry
        // must be gone afterwards, not set to some default.
        emit pTable->SignalDeleteItem({pTable->item(0, 0), pTable->item(0, 1)}, 1);
        QCOMPARE(ZoneIntText(pA, fnKey(pB)), QString("absent"));
        QCOMPARE(pTable->rowCount(), 0);
    }

    // Drops into the surface-cut tree (from the panel and the tree's own
    // drags), deleted rows storing 4, and groups keeping their expansion.
    void surfaceCutTree()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        CKovraItem* pBody = w.AddBody("Fuselage");
        auto fnKey = [](const CItem* p) { return QString("2D.SurfaceCut.%1.Data").arg(p->GetId()); };
        w.Choose({pA});
        auto* pTree = w.Widget<CTreeWidget>("m_pSurfaceCutTree");
        QCOMPARE(pTree->topLevelItemCount(), 4);
        QVERIFY(pTree->isEnabled());

        // No real drop event takes place, so the target the tree would have noted is set by hand,
        // and this must come before DropMimeData. The index of the target's group is the value
        // stored: group 1 gives "1".
        pTree->m_pLastDropTarget = pTree->topLevelItem(1);
        std::unique_ptr<QMimeData> pDrop(ItemDrag(-1, w.SimulationId(), {pB->GetId(), pBody->GetId()}, {128, 256}));
        w.m_pDock->DropMimeData(CZoneDataDock::SurfaceCutKind, pDrop.get());
        QCOMPARE(ZoneIntText(pA, fnKey(pB)), QString("1"));
        QCOMPARE(ChildTexts(pTree->topLevelItem(1)), QStringList({"Flap", "Fuselage"}));

        // The tree's own drag of one row, dropped on a row of group "Tight".
        pTree->topLevelItem(3)->setExpanded(false);
        // Moves Fuselage from group 1 to group 3 behind the dock's back. After the refresh group 3
        // has a row but must stay collapsed, and group 1 keeps only Flap, which is therefore child
        // 0 below.
        pA->SetInt(fnKey(pBody), 3, 999999);
        w.m_pDock->RefreshAll();
        QVERIFY(!pTree->topLevelItem(3)->isExpanded());
        QVERIFY(pTree->topLevelItem(1)->isExpanded());
        QTreeWidgetItem* pFlapRow = pTree->topLevelItem(1)->child(0);
        // A group row is dragged along with Flap. Groups are no items, so the payload must carry
        // just Flap's id and mask.
        std::unique_ptr<QMimeData> pOwn(w.m_pDock->FillMimeData({pFlapRow, pTree->topLevelItem(2)}));
        SItemPanelDrag sRead;
        QVERIFY(ReadItemListDrag(pOwn.get(), sRead));
        QCOMPARE(sRead.m_nTag, DockListDragSource);
        QCOMPARE(sRead.m_qItemIds, QVector<qint64>{pB->GetId()});
        QCOMPARE(sRead.m_qMasks, QVector<qint64>{128});
        // A target inside a group counts as that group, so dropping on the Fuselage row stores 3.
        // Flap still comes before Fuselage afterwards, although it arrived later: rows do not
        // follow the order of the drops.
        pTree->m_pLastDropTarget = pTree->topLevelItem(3)->child(0);
        w.m_pDock->DropMimeData(CZoneDataDock::SurfaceCutKind, pOwn.get());
        QCOMPARE(ZoneIntText(pA, fnKey(pB)), QString("3"));
        QCOMPARE(ChildTexts(pTree->topLevelItem(3)), QStringList({"Flap", "Fuselage"}));
        // The tree's drag is refused by the tables.
        std::unique_ptr<QMimeData> pOwnAgain(w.m_pDock->FillMimeData({pTree->topLevelItem(3)->child(1)}));
        // The steps so far are taken as the base, so the check holds whatever number the earlier
        // drops made.
        const int nSteps = w.UndoCount();
        w.m_pDock->DropMimeData(CZoneDataDock::PriorityKind, pOwnAgain.get());
        QCOMPARE(w.UndoCount(), nSteps);

        // The group row in the list must be ignored, so four groups remain. Unlike a deleted
        // priority, the entry is not removed but set to 4, one past the last group index 3, and so
        // it shows in no group.
        emit pTree->SignalDeleteItem({pTree->topLevelItem(3)->child(0), pTree->topLevelItem(0)}, 2);
        QCOMPARE(ZoneIntText(pA, fnKey(pB)), QString("4"));
        QCOMPARE(ChildTexts(pTree->topLevelItem(3)), QStringList({"Fuselage"}));
        QCOMPARE(pTree->topLevelItemCount(), 4);

        // Several zones: empty and disabled.
        w.Choose({pA, pB});
        QVERIFY(!pTree->isEnabled());
    }

    // Payloads the lists refuse whole: a zone on the excluded-bodies table,
    // another simulation, another program's bytes, a cut or uneven payload,
    // a drop outside any group.
    void refusedDrops()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        CKovraItem* pBody = w.AddBody("Fuselage");
        w.Choose({pA});
        const qint64 nSimulation = w.SimulationId();
        // The whole zone is compared byte for byte after all refused drops, which catches a write
        // to any key and not only to those the lists use.
        const QByteArray qBefore = pA->Serialize();

        // Well formed and from the right simulation, but it holds only a zone, which the bodies
        // table does not take.
        std::unique_ptr<QMimeData> pZoneDrop(ItemDrag(-1, nSimulation, {pB->GetId()}, {128}));
        w.m_pDock->DropMimeData(CZoneDataDock::CutByBodiesKind, pZoneDrop.get());
        // The body's id is valid here; only the simulation id, one higher than the chosen one,
        // must lead to the refusal.
        std::unique_ptr<QMimeData> pForeign(ItemDrag(-1, nSimulation + 1, {pBody->GetId()}, {256}));
        w.m_pDock->DropMimeData(CZoneDataDock::CutByBodiesKind, pForeign.get());

        std::unique_ptr<QMimeData> pWhole(ItemDrag(-1, nSimulation, {pBody->GetId()}, {256}));
        QMimeData qCut;
        // The format name is right but the last three bytes are gone, so the reader has to notice
        // the short data itself.
        qCut.setData(ItemPanelDragFormat(), pWhole->data(ItemPanelDragFormat()).chopped(3));
        w.m_pDock->DropMimeData(CZoneDataDock::PriorityKind, &qCut);
        // One id with two masks: each list can be read, but they do not match in length.
        std::unique_ptr<QMimeData> pUneven(ItemDrag(-1, nSimulation, {pBody->GetId()}, {256, 256}));
        w.m_pDock->DropMimeData(CZoneDataDock::PriorityKind, pUneven.get());
        QMimeData qText;
        qText.setText("Fuselage");
        w.m_pDock->DropMimeData(CZoneDataDock::PriorityKind, &qText);

        // The same payload is refused without a drop target and for list kind 7, and then accepted
        // by the bodies table at the end. This shows that the refusals came from where it was
        // dropped and not from the payload.
        std::unique_ptr<QMimeData> pBodyDrop(ItemDrag(-1, nSimulation, {pBody->GetId()}, {256}));
        w.Widget<CTreeWidget>("m_pSurfaceCutTree")->m_pLastDropTarget = nullptr;
        w.m_pDock->DropMimeData(CZoneDataDock::SurfaceCutKind, pBodyDrop.get());
        w.m_pDock->DropMimeData(7, pBodyDrop.get());
        QCOMPARE(pA->Serialize(), qBefore);
        QCOMPARE(w.UndoCount(), 0);

        // The body itself is taken.
        w.m_pDock->DropMimeData(CZoneDataDock::CutByBodiesKind, pBodyDrop.get());
        QCOMPARE(ZoneBoolText(pA, QString("2D.ExclusiveBodies.%1.Data").arg(pBody->GetId())), QString("true"));
    }

    // Zones chosen per simulation: a mixed double-click chooses nothing,
    // switching simulations brings back their zones, deleting chosen zones
    // shrinks the choice, another module closes the dock.
    void choosingZonesPerSimulation()
    {
        CZoneDockWorld w;
        CZone* pA = w.AddZone("Wing");
        CZone* pB = w.AddZone("Flap");
        CKovraItem* pBody = w.AddBody("Fuselage");
        // Created before the first choice so that its signal is counted. Choosing two zones at
        // once must emit it once, and the mixed choice further down must not emit it again.
        QSignalSpy qClose(w.m_pDock, &CDockWidget::SignalCloseExcept);
        w.Choose({pA, pB});
        QCOMPARE(qClose.count(), 1);
        QVERIFY(!w.m_pDock->isHidden());
        QCOMPARE(w.m_pDock->GetItemIds(), (QVector<qint64>{pA->GetId(), pB->GetId()}));

        w.Choose({pA, pBody});
        QCOMPARE(w.m_pDock->GetItemIds(), (QVector<qint64>{pA->GetId(), pB->GetId()}));
        QCOMPARE(qClose.count(), 1);

        // A second world with its own simulation lives beside the first, and its zone is handed to
        // the first world's dock. That makes the dock switch simulations while it still has to
        // remember Wing and Flap.
        CZoneDockWorld qOther;
        CZone* pC = qOther.AddZone("Rotor");
        w.m_pDock->SlotSelectableDoubleClicked(pC->GetMainSelectable(CKovraZoneWorld::FirstView));
        QCOMPARE(w.m_pDock->GetSimulationId(), qOther.SimulationId());
        QCOMPARE(w.Widget<QLineEdit>("m_pNameE")->text(), QString("Rotor"));
        // With -1 as the item no zone is named, and the dock brings back the ones it remembers for
        // that simulation.
        w.m_pDock->SetItem(-1, w.SimulationId());
        QCOMPARE(w.m_pDock->GetItemIds(), (QVector<qint64>{pA->GetId(), pB->GetId()}));

        // Only the slot is called; the zone itself stays in the simulation. With one zone left the
        // title names it, and after the last one the dock has no simulation, shown by the id -1.
        w.m_pDock->SlotSelectableDeleted(pB->GetMainSelectable(CKovraZoneWorld::FirstView));
        QCOMPARE(w.m_pDock->GetItemIds(), QVector<qint64>{pA->GetId()});
        QCOMPARE(w.m_pDock->windowTitle(), QString("Zone: Wing"));
        w.m_pDock->SlotSelectableDeleted(pA->GetMainSelectable(CKovraZoneWorld::FirstView));
        QCOMPARE(w.m_pDock->GetSimulationId(), qint64(-1));
        QCOMPARE(w.m_pDock->windowTitle(), QString("Zone: Not Selected"));

        // Closing forgets the current simulation's zones only.
        w.m_pDock->SetItem(-1, qOther.SimulationId());
        w.m_pDock->CloseDock();
        QVERIFY(w.m_pDock->isHidden());
        // Asking for the same simulation again would bring its zone back if closing had not
        // dropped it.
        w.m_pDock->SetItem(-1, qOther.SimulationId());
        QVERIFY(w.m_pDock->GetItemIds().isEmpty());
        // With an unknown simulation id the dock is not editable, and a double-click on a zone of
        // a real simulation then neither chooses it nor shows the dock.
        w.m_pDock->SetItem(-1, 4711);
        QVERIFY(!w.m_pDock->IsEditable());
        w.Choose({pA});
        QVERIFY(w.m_pDock->GetItemIds().isEmpty());
        QVERIFY(w.m_pDock->isHidden());
    }

    // A grid change to a smaller block of a real two-block file: the block
    // chooser, the inner id + 1, the zone's and a forcing's ranges fitted,
    // the old grid record gone; a file that is no grid is refused.
    void gridChange()
    {
        CZoneDockWorld w;
        // The zone is made from block 0 of this file, and the change below goes to block 1, which
        // is smaller in every direction, so each range that reaches the old limits has to shrink.
        QVERIFY(GridFixture::WritePlot3D(w.m_qWorld.File("two.x"), {IVector3D(6, 5, 4), IVector3D(3, 2, 2)}));
        CZone* pZone = w.m_qWorld.AddZone(IVector3D(6, 5, 4), w.m_qWorld.File("two.x"), 0);
        pZone->SetText(0, "Wing");
        pZone->SetInt("1D.Layers", 1, 2);
        const qint64 nBC = pZone->AddBC(1, 0, false);
        pZone->SetBCRange(nBC, IVector3D(6, 2, 2), IVector3D(6, 5, 4));
        auto* pForcing = new CRangeCountingForcing;
        // This link is what ties the forcing to the zone. The second forcing gets none and must be
        // left alone.
        pForcing->SetInt("Zone.0.Id", pZone->GetId(), -1);
        w.Simulation()->AddItem(pForcing);
        auto* pUnrelated = new CRangeCountingForcing;
        w.Simulation()->AddItem(pUnrelated);
        const qint64 nSimulation = w.SimulationId();
        const qint64 nOldInner = pZone->GetInnerId();
        // Proves that the old record exists before the change, so that its absence later means the
        // change removed it. A grid obtained here is given back with Dispose after the check.
        IGrid* pOld = CGridManager::Instance()->getGrid(nSimulation, pZone->GetId(), nOldInner, -1.0);
        QVERIFY(pOld);
        pOld->Dispose();
        w.Choose({pZone});

        // No grid file: the message, nothing changed, no undo step.
        QFile qText(w.m_qWorld.File("notes.txt"));
        QVERIFY(qText.open(QIODevice::WriteOnly));
        qText.write("not a grid\n");
        // Closing writes the buffered text to disk, so the dock reads the full content.
        qText.close();
        w.m_qPrompt.m_qFiles << qText.fileName();
        w.Widget<QPushButton>("m_pChangeGridB")->click();
        QCOMPARE(w.m_qPrompt.m_qMessages.last(), QString("C:Grid File Error:The selected file is not valid grid file"));
        QCOMPARE(pZone->GetInnerId(), nOldInner);
        QCOMPARE(w.UndoCount(), 0);

        // Starts at -1 so that a chooser that never opened cannot be mistaken for one with no
        // rows.
        int nChooserRows = -1;
        // The hook replaces the running of the list dialog. It selects row 1, the second block,
        // which later appears as Grid.FileIndex 1.
        CListDialog::SetRunHook([&](CListDialog& qDialog) {
            nChooserRows = qDialog.GetTable()->rowCount();
            qDialog.GetTable()->selectRow(1);
            qDialog.on_m_pOKB_clicked();
            return int(qDialog.result());
        });
        w.m_qPrompt.m_qFiles << w.m_qWorld.File("two.x");
        w.Widget<QPushButton>("m_pChangeGridB")->click();
        // The hook is static and holds references to locals of this test, so it has to be cleared
        // before they go away and before dataCopy opens its own list dialog.
        CListDialog::SetRunHook(CListDialog::RunHook());
        QCOMPARE(nChooserRows, 2);
        QCOMPARE(pZone->GetInnerId(), nOldInner + 1);
        QCOMPARE(pZone->GetInt("Grid.FileIndex", -1), qint64(1));
        QCOMPARE(pZone->GetDimensions(), IVector3D(3, 2, 2));
        QCOMPARE(pZone->GetDescription(), QString("(3 x 2 x 2)"));
        // The range's upper corner (6, 5, 4) is cut to the new block in each direction: 6 to 3, 5
        // to 2 and 4 to 2.
        QCOMPARE(pZone->GetBCIJKMax(nBC), IVector3D(3, 2, 2));
        QCOMPARE(pZone->GetText(0), QString("Wing"));
        QCOMPARE(ZoneIntText(pZone, "1D.Layers"), QString("1"));
        QCOMPARE(pForcing->m_nClamps, 1);
        QCOMPARE(pUnrelated->m_nClamps, 0);
        QVERIFY(!CGridManager::Instance()->getGrid(nSimulation, pZone->GetId(), nOldInner, -1.0));
        IGrid* pNew = CGridManager::Instance()->getGrid(nSimulation, pZone->GetId(), nOldInner + 1, -1.0);
        QVERIFY(pNew);
        pNew->Dispose();
        QCOMPARE(w.UndoCount(), 1);
    }

    // The data copy keeps the target's name and takes "1D" and "BC" whole;
    // with one zone the list is empty and nothing happens.
    void dataCopy()
    {
        CZoneDockWorld w;
        CZone* pTarget = w.AddZone("Target", IVector3D(4, 4, 4));
        w.Choose({pTarget});
        QStringList qRows;
        // Makes a dialog runner that notes the rows and picks nRow, or nothing when it is
        // negative. The row is captured by value because the parameter is gone by the time the
        // runner is called. The cast is unchecked, so the runner may only be queued for a
        // CListDialog.
        auto fnPick = [&](int nRow) {
            return [&, nRow](QDialog& qDialog) {
                auto& qList = static_cast<CListDialog&>(qDialog);
                qRows.clear();
                for (int r = 0; r < qList.GetTable()->rowCount(); ++r)
                    qRows << qList.GetTable()->item(r, 0)->text();
                if (nRow >= 0)
                    qList.GetTable()->selectRow(nRow);
                qList.on_m_pOKB_clicked();
                return qDialog.result();
            };
        };
        w.m_qPrompt.m_qDialogRunners << fnPick(-1);
        w.Widget<QPushButton>("m_pCopyDataB")->click();
        QVERIFY(qRows.isEmpty());
        QCOMPARE(w.UndoCount(), 0);

        CZone* pSource = w.AddZone("Source", IVector3D(8, 8, 8));
        w.AddZone("Other");
        // Only the target has this value. It must be gone after the copy, which shows that "1D" is
        // replaced and not merged.
        pTarget->SetInt("1D.Layers", 1, 2);
        pTarget->AddBC(0, 0, false);
        pTarget->AddBC(2, 0, false);
        pSource->SetDouble("1D.Tolerance", 0.5, 999999);
        // The target has two boundary entries and the source one. Afterwards only the source's id
        // may remain, with its upper corner (8, 8, 8) fitted to the target's size (4, 4, 4).
        const qint64 nBC = pSource->AddBC(1, 2, false);
        pSource->SetBCRange(nBC, IVector3D(8, 1, 1), IVector3D(8, 8, 8));
        w.m_qPrompt.m_qDialogRunners << fnPick(0);
        w.Widget<QPushButton>("m_pCopyDataB")->click();
        QCOMPARE(qRows, QStringList({"Source", "Other"}));
        QCOMPARE(w.m_qPrompt.m_qMessages.last(), QString("R:CListDialog:Copy zones' data"));
        QCOMPARE(pTarget->GetText(0), QString("Target"));
        QCOMPARE(ZoneIntText(pTarget, "1D.Layers"), QString("absent"));
        QCOMPARE(ZoneDoubleText(pTarget, "1D.Tolerance"), QString("0.5"));
        QCOMPARE(pTarget->GetBCIds(), QVector<qint64>{nBC});
        QCOMPARE(pTarget->GetBCIJKMax(nBC), IVector3D(4, 4, 4));
        // The dock's own field must show the copied value without a refresh by the test.
        QCOMPARE(w.Widget<QLineEdit>("m_pToleranceE")->text(), QString("0.5"));
        QCOMPARE(w.UndoCount(), 1);
    }
};

// The widgets need the application object that this macro creates before it runs the tests. The
// moc file is included below because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_MAIN(TestZoneDataDockLists)
#include "tst_zonedatadocklists.moc"
