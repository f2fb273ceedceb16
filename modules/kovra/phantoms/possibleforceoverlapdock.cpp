/*
 * Lists the force overlap suggestions of a Kovra simulation and turns the chosen ones into
 * forcings. SetItem binds the dock to a view and simulation, Search asks the simulation for new
 * suggestions, and RebuildList makes one row per suggestion. Row index and suggestion index are
 * the link between the two, so handlers compare the counts before using it. Selecting rows shows
 * the matching suggestions in the views, and clearing the selection hides them, which must happen
 * before the rows or the simulation id change.
 */
#include "modules/kovra/phantoms/possibleforceoverlapdock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "docks/lineedit.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "ui_possibleforceoverlapdock.h"

#include <QApplication>
#include <QScopedValueRollback>

CPossibleForceOverlapDock::CPossibleForceOverlapDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CPossibleForceOverlapDock)
{
    // The generated setupUi connects the on_<widget>_<signal> slots by name, so renaming a widget
    // or a slot on one side only drops the connection without a compile error.
    m_pUi->setupUi(this);
    setObjectName(QStringLiteral("CPossibleForceOverlapDock"));
    for (QWidget* pButton : {static_cast<QWidget*>(m_pUi->m_pSearchB), static_cast<QWidget*>(m_pUi->m_pCreateB),
                             static_cast<QWidget*>(m_pUi->m_pCloseB)})
        pButton->setFixedWidth(93);
    // Create needs chosen rows.
    m_pUi->m_pCreateB->setEnabled(false);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
}

CPossibleForceOverlapDock::~CPossibleForceOverlapDock()
{
    delete m_pUi;
}

// The simulation is looked up by id at each use instead of being kept as a pointer, since it can
// disappear while the dock is open. Null also when the id belongs to another kind of simulation.
CKovraSimulation* CPossibleForceOverlapDock::FindKovraSimulation() const
{
    return m_nSimulationId == -1
               ? nullptr
               : dynamic_cast<CKovraSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
}

void CPossibleForceOverlapDock::CloseDock()
{
    // The selection handler finds the simulation through m_nSimulationId. Were the id reset first,
    // the suggestions on display would stay visible.
    m_pUi->m_pForcingList->clearSelection();
    m_nSimulationId = -1;
    m_nViewId = -1;
    hide();
}

void CPossibleForceOverlapDock::SetItem(qint64 nViewId, qint64 nSimulationId)
{
    const ISimulation* pSimulation =
        nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(nSimulationId);
    SetEditable(pSimulation && pSimulation->GetModuleId() == CKovraSimulation::ModuleId);
    if (!IsEditable()) {
        CloseDock();
        return;
    }
    // Binding the same pair again keeps the filter text and the zone subset; only the suggestions
    // are purged and listed anew.
    if (nViewId == m_nViewId && nSimulationId == m_nSimulationId) {
        if (CKovraSimulation* pKovra = FindKovraSimulation())
            pKovra->PurgeOverlapSuggestions();
        SlotRefreshData();
        return;
    }
    // The old pair's shown suggestions are hidden while its ids still hold.
    m_pUi->m_pForcingList->clearSelection();
    {
        // Clearing the filter field emits textChanged, whose handler returns at once while this
        // flag is set.
        QScopedValueRollback<bool> qGuard(m_bRefreshing, true);
        m_pUi->m_pForcingList->clear();
        m_nViewId = nViewId;
        m_nSimulationId = nSimulationId;
        m_pUi->m_pFilterE->clear();
        m_qZoneSubset = pSimulation->GetItemIds(0);
        m_bZoneSubset = false;
        // setChecked does not emit clicked, so this reset does not open the subset dialog.
        m_pUi->m_pZonesSubSetCB->setChecked(false);
    }
    SlotRefreshData();
}

void CPossibleForceOverlapDock::SlotRefreshData()
{
    if (FindKovraSimulation()) {
        m_pUi->m_pSearchB->setEnabled(true);
        RebuildList();
    } else {
        QScopedValueRollback<bool> qGuard(m_bRefreshing, true);
        m_pUi->m_pForcingList->clear();
        m_pUi->m_pSearchB->setEnabled(false);
        m_pUi->m_pCreateB->setEnabled(false);
    }
}

void CPossibleForceOverlapDock::RebuildList()
{
    // Hides the suggestions shown while rows and suggestions still pair; a
    // new list has no chosen rows.
    m_pUi->m_pForcingList->clearSelection();
    m_pUi->m_pForcingList->clear();
    m_pUi->m_pCreateB->setEnabled(false);
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    if (!pSimulation)
        return;
    QScopedValueRollback<bool> qGuard(m_bRefreshing, true);
    for (const CItem* pItem : pSimulation->GetForceOverlapSuggestions()) {
        const auto* pForcing = dynamic_cast<const CForcing*>(pItem);
        const CItem* pZone0 = pForcing ? pForcing->GetZone(0) : nullptr;
        const CItem* pZone1 = pForcing ? pForcing->GetZone(1) : nullptr;
        // A suggestion without both zones gets no row, which leaves fewer rows than suggestions.
        if (!pZone0 || !pZone1)
            continue;
        auto* pRow = new QTreeWidgetItem(m_pUi->m_pForcingList);
        pRow->setText(0, pZone0->GetDisplayText());
        pRow->setText(1, pZone1->GetDisplayText());
        // The row joined the list in its constructor, so it is the last one: with three rows
        // present, index 2 is tested.
        pRow->setHidden(!MatchesFilter(m_pUi->m_pForcingList->topLevelItemCount() - 1));
    }
}

// An empty filter matches every row; otherwise the text may occur in either zone name, in any
// case. Filtering only hides rows, so their indexes still match the suggestions.
bool CPossibleForceOverlapDock::MatchesFilter(int nRow) const
{
    const QString sFilter = m_pUi->m_pFilterE->text();
    const QTreeWidgetItem* pRow = m_pUi->m_pForcingList->topLevelItem(nRow);
    return sFilter.isEmpty() || (pRow && (pRow->text(0).contains(sFilter, Qt::CaseInsensitive) ||
                                          pRow->text(1).contains(sFilter, Qt::CaseInsensitive)));
}

void CPossibleForceOverlapDock::on_m_pFilterE_textChanged(const QString&)
{
    if (m_bRefreshing)
        return;
    for (int nRow = 0; nRow < m_pUi->m_pForcingList->topLevelItemCount(); ++nRow)
        m_pUi->m_pForcingList->topLevelItem(nRow)->setHidden(!MatchesFilter(nRow));
}

void CPossibleForceOverlapDock::on_m_pForcingList_itemSelectionChanged()
{
    CKovraSimulation* pSimulation = FindKovraSimulation();
    const QVector<CItem*> qSuggestions =
        pSimulation ? pSimulation->GetForceOverlapSuggestions() : QVector<CItem*>();
    const int nRows = m_pUi->m_pForcingList->topLevelItemCount();
    // With five suggestions of which one got no row, four rows face five entries and an index
    // could point at the wrong suggestion, so nothing is shown and Create is disabled.
    if (!pSimulation || nRows != qSuggestions.size()) {
        m_pUi->m_pCreateB->setEnabled(false);
        return;
    }
    bool bAny = false;
    // Runs over all rows, not just the newly chosen ones, so that suggestions whose rows were
    // deselected are hidden again.
    for (int nRow = 0; nRow < nRows; ++nRow) {
        const bool bSelected = m_pUi->m_pForcingList->topLevelItem(nRow)->isSelected();
        bAny = bAny || bSelected;
        if (!qSuggestions[nRow])
            continue;
        for (ISelectable* pSelectable : CSelectableManager::Instance()->GetSelectablesOfItem(
                 -1, m_nSimulationId, qSuggestions[nRow]->GetId(), -1)) {
            pSelectable->SetVisible(bSelected, false);
            pSelectable->SetSelected(bSelected);
        }
    }
    m_pUi->m_pCreateB->setEnabled(bAny);
    pSimulation->UpdateViews();
}

void CPossibleForceOverlapDock::on_m_pSearchB_clicked()
{
    const double dAngle = m_pUi->m_pAngleToleranceE->value();
    QString sDistance = m_pUi->m_pDistanceToleranceE->text();
    // A blank field means the value shown as its placeholder. Zero is accepted as a distance; -0.5
    // or text that is no finite number ends the search with a message.
    if (sDistance.trimmed().isEmpty())
        sDistance = m_pUi->m_pDistanceToleranceE->placeholderText();
    double dDistance = 0.0;
    if (!ParseFiniteNumber(sDistance, dDistance) || dDistance < 0.0) {
        UserPrompt()->Critical(tr("Invalid Data"), tr("The entered distance tolerance is not valid"));
        return;
    }
    if (!FindKovraSimulation())
        return;
    if (!UserPrompt()->Question(tr("Search Duration"),
                                tr("This action might require a significant amount of time\nContinue?")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents();
    // Events ran: the simulation may have gone meanwhile.
    if (CKovraSimulation* pSimulation = FindKovraSimulation()) {
        // Without the subset option an empty id list is passed, even though m_qZoneSubset still
        // holds ids.
        pSimulation->SearchPossibleForceOverlaps(m_bZoneSubset ? m_qZoneSubset : QVector<qint64>(), dAngle,
                                                 dDistance);
        RebuildList();
    }
    QApplication::restoreOverrideCursor();
}

void CPossibleForceOverlapDock::on_m_pZonesSubSetCB_clicked(bool bChecked)
{
    const qint64 nSimulationId = GetActiveSimulationId();
    const qint64 nViewId = GetActiveViewId();
    const ISimulation* pSimulation =
        nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return;
    // Unchecking leaves the stored ids alone, so checking the box again offers the previous
    // choice. Cancelling the dialog keeps that choice too, with the subset option on.
    m_bZoneSubset = bChecked;
    if (!bChecked)
        return;
    CCheckList qCheckList(nullptr);
    qCheckList.setWindowTitle(tr("Possible Force Overlap"));
    qCheckList.SetupBySelectableMask(true, nSimulationId, nViewId, tr("Select Zones' Subset To Examine"), {128},
                                     pSimulation->GetSelectableIdsOfItems(m_qZoneSubset, nViewId), {});
    if (UserPrompt()->RunDialog(qCheckList) != QDialog::Accepted)
        return;
    // The dialog ran its own event loop, so the earlier pointer may be stale and is fetched again.
    // The checked entries are selectable ids of this view and are turned back into item ids.
    pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (pSimulation)
        m_qZoneSubset = pSimulation->GetItemIdsOfSelectables(qCheckList.m_qCheckedIdList, nViewId);
}

qint64 CPossibleForceOverlapDock::GetActiveSimulationId() const
{
    return CWidgetManager::Instance()->GetActiveSimulationId();
}

qint64 CPossibleForceOverlapDock::GetActiveViewId() const
{
    return CWidgetManager::Instance()->GetActiveViewerId();
}

void CPossibleForceOverlapDock::on_m_pCreateB_clicked()
{
    CKovraSimulation* pSimulation = FindKovraSimulation();
    const int nRows = m_pUi->m_pForcingList->topLevelItemCount();
    if (!pSimulation || nRows != pSimulation->GetForceOverlapSuggestions().size())
        return;
    // Collects row indexes, which serve as suggestion positions: rows 0 and 2 chosen out of three
    // give 0, 2.
    QVector<qint64> qPositions;
    for (int nRow = 0; nRow < nRows; ++nRow)
        if (m_pUi->m_pForcingList->topLevelItem(nRow)->isSelected())
            qPositions << nRow;
    if (qPositions.isEmpty())
        return;
    pSimulation->CreateSuggestedForcings(qPositions, 1, CForcing::DefaultOverlapMethod);
    // The rows are built again from the simulation's current suggestions, which also clears the
    // selection and disables Create.
    RebuildList();
}

void CPossibleForceOverlapDock::on_m_pCloseB_clicked()
{
    CloseDock();
}
