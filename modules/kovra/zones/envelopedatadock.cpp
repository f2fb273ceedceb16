/*
 * Shows one envelope of a zone and carries edits between the widgets and that zone. A double click
 * or a change of simulation sets the shown ids and ends in RefreshAll, which fills the widgets
 * from the zone. Edits run the other way: a slider moves its spin box, the spin box stores the
 * range, and the widgets are then read back from what was stored. m_bUpdating is raised while the
 * code itself sets widgets, so that their signals are not taken for edits. The cut list lives in
 * the zone as one key per item id, and the table is refilled from those keys after each change.
 */
#include "modules/kovra/zones/envelopedatadock.h"

#include "core/item.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "docks/itemtablerows.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include "ui_envelopedatadock.h"

#include <QCursor>

namespace {

// The kinds an envelope may cut: zones, bodies and formations.
bool IsEnvelopeSubjectMask(qint64 nMask)
{
    // The check list in on_actionModify_Cutted_Items_triggered offers the same three masks, so a
    // kind added here has to be added there too.
    return nMask == 128 || nMask == 256 || nMask == 512;
}

// The value "Usage" is written with, so that every usage, 0 included, stays stored.
constexpr qint64 EnvelopeUsageDefault = 999999;

} // namespace

CEnvelopeDataDock::CEnvelopeDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CEnvelopeDataDock)
{
    // Besides building the widgets, the generated setupUi connects the slots called on_, object
    // name, signal name. That is why the spin boxes, check boxes and menu actions have no connect
    // call here. Renaming such a widget or slot leaves the link unmade without a compile error at
    // the slot.
    m_pUi->setupUi(this);
    // Each row pairs a slider with its slots for the lower and the upper handle, so that one loop
    // wires all three axes.
    const std::pair<CRangeSlider*, std::pair<void (CEnvelopeDataDock::*)(double), void (CEnvelopeDataDock::*)(double)>>
        aSliders[] = {{m_pUi->m_pISlider, {&CEnvelopeDataDock::SlotIMinChanged, &CEnvelopeDataDock::SlotIMaxChanged}},
                      {m_pUi->m_pJSlider, {&CEnvelopeDataDock::SlotJMinChanged, &CEnvelopeDataDock::SlotJMaxChanged}},
                      {m_pUi->m_pKSlider, {&CEnvelopeDataDock::SlotKMinChanged, &CEnvelopeDataDock::SlotKMaxChanged}}};
    for (const auto& q : aSliders) {
        q.first->m_bFixedRange = true;
        q.first->SetInverted(false);
        connect(q.first, &CRangeSlider::MinValueChanged, this, q.second.first);
        connect(q.first, &CRangeSlider::MaxValueChanged, this, q.second.second);
    }
    connect(m_pUi->m_pCutHolesTable, &CTableWidget::SignalDeleteItem, this, &CEnvelopeDataDock::SlotDeleteCutItem);
    connect(m_pUi->m_pCutHolesTable, &CTableWidget::SignalMouseRelease, this, &CEnvelopeDataDock::SlotMouseRelease);
    // Makes the dock the drop handler of the table; what is dropped there arrives in DropMimeData.
    m_pUi->m_pCutHolesTable->m_pMimeHandler = this;
    Clear();
}

CEnvelopeDataDock::~CEnvelopeDataDock()
{
    delete m_pUi;
}

ISimulation* CEnvelopeDataDock::FindSimulation() const
{
    // -1 means that no simulation is shown, and it is not passed on to the manager.
    return m_nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

// Null covers each way the shown envelope can be gone: no simulation, no item with the id, an item
// that is no zone, or a zone that no longer lists the envelope. A zone can only be found through a
// live simulation, so the callers use FindSimulation() unchecked once they hold one.
CZone* CEnvelopeDataDock::FindZone() const
{
    ISimulation* pSimulation = FindSimulation();
    auto* pZone = pSimulation && m_nZoneId != -1 ? dynamic_cast<CZone*>(pSimulation->FindItem(m_nZoneId, -1)) : nullptr;
    return pZone && pZone->GetEnvelopeIds().contains(m_nEnvelopeId) ? pZone : nullptr;
}

// nAxis is 0, 1 or 2 for I, J and K. It indexes the arrays directly and is not checked, here or in
// RangeSlider.
QSpinBox* CEnvelopeDataDock::RangeBox(int nAxis, bool bStart) const
{
    QSpinBox* const aStart[] = {m_pUi->m_pISE, m_pUi->m_pJSE, m_pUi->m_pKSE};
    QSpinBox* const aEnd[] = {m_pUi->m_pIEE, m_pUi->m_pJEE, m_pUi->m_pKEE};
    return bStart ? aStart[nAxis] : aEnd[nAxis];
}

CRangeSlider* CEnvelopeDataDock::RangeSlider(int nAxis) const
{
    CRangeSlider* const aSliders[] = {m_pUi->m_pISlider, m_pUi->m_pJSlider, m_pUi->m_pKSlider};
    return aSliders[nAxis];
}

// For envelope 3 and item 42 the key is Envelope.3.SubjectIdList.42.Data. The item id is a level
// of the key itself, so GetPackKeyIds on the part before it yields the cut items and no separate
// list has to be kept in step.
QString CEnvelopeDataDock::SubjectKey(qint64 nItemId) const
{
    return QString("Envelope.%1.SubjectIdList.%2.Data").arg(m_nEnvelopeId).arg(nItemId);
}

// ---------------------------------------------------------------------------
// Taking, keeping and forgetting an envelope

void CEnvelopeDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    auto* pEnvelope = dynamic_cast<CKovraEnvelopeSelectable*>(pSelectable);
    if (!IsEditable() || !pEnvelope || pSelectable->GetMask() != CZone::EnvelopeMask)
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetModuleId() != 0)
        return;
    // An envelope's selectable carries the id of its zone as item id; which envelope of the zone
    // it is comes from GetEnvelopeIndex.
    const qint64 nZoneId = pSelectable->GetItemId();
    const qint64 nEnvelopeId = pEnvelope->GetEnvelopeIndex();
    emit SignalCloseExcept(this);
    // The three vectors are parallel, one entry per simulation. A second pick in a known
    // simulation overwrites its entry, so indexOf finds the latest one.
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    if (nIndex >= 0) {
        m_qZoneIds[nIndex] = nZoneId;
        m_qEnvelopeIds[nIndex] = nEnvelopeId;
    } else {
        m_qSimulationIds << nSimulationId;
        m_qZoneIds << nZoneId;
        m_qEnvelopeIds << nEnvelopeId;
    }
    // Picking the envelope already shown only brings the dock into view. After CloseDock the ids
    // are -1, so the same envelope picked again does count as a change and is read anew.
    if (nSimulationId != m_nSimulationId || nZoneId != m_nZoneId || nEnvelopeId != m_nEnvelopeId) {
        m_nSimulationId = nSimulationId;
        m_nZoneId = nZoneId;
        m_nEnvelopeId = nEnvelopeId;
        RefreshAll();
    }
    show();
}

void CEnvelopeDataDock::SetItem(qint64, qint64 nSimulationId)
{
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    // All three ids become -1 together when nothing is kept for the simulation; RefreshAll then
    // finds no zone and empties and disables the dock.
    m_nSimulationId = nIndex >= 0 ? nSimulationId : -1;
    m_nZoneId = nIndex >= 0 ? m_qZoneIds[nIndex] : -1;
    m_nEnvelopeId = nIndex >= 0 ? m_qEnvelopeIds[nIndex] : -1;
    RefreshAll();
    const ISimulation* pSimulation =
        nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(nSimulationId);
    SetEditable(pSimulation && pSimulation->GetModuleId() == 0);
    if (!IsEditable())
        CloseDock();
}

void CEnvelopeDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // Only the shown subjects and the envelopes kept of the simulation can go.
    if ((nSimulationId != m_nSimulationId || m_qSubjectIds.isEmpty()) && !m_qSimulationIds.contains(nSimulationId))
        return;
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

// Handles two separate cases. A deleted item that is in the cut list makes the list read again,
// and a deleted envelope that is kept for its simulation is forgotten. The second case also
// applies to simulations that are not shown at the moment.
void CEnvelopeDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetModuleId() != 0)
        return;
    if (nSimulationId == m_nSimulationId && m_qSubjectIds.contains(pSelectable->GetItemId()))
        SlotRefreshRelativeLists();
    if (pSelectable->GetMask() != CZone::EnvelopeMask)
        return;
    auto* pEnvelope = dynamic_cast<CKovraEnvelopeSelectable*>(pSelectable);
    if (!pEnvelope)
        return;
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    // Both the zone and the envelope must match. With envelope 2 of zone 5 kept, deleting envelope
    // 1 of zone 5 ends here and the kept entry stays.
    if (nIndex < 0 || m_qZoneIds[nIndex] != pSelectable->GetItemId() ||
        m_qEnvelopeIds[nIndex] != pEnvelope->GetEnvelopeIndex())
        return;
    m_qSimulationIds.remove(nIndex);
    m_qZoneIds.remove(nIndex);
    m_qEnvelopeIds.remove(nIndex);
    // The entry of a background simulation goes without touching the widgets; only the shown
    // envelope empties the dock.
    if (nSimulationId == m_nSimulationId) {
        m_nSimulationId = m_nZoneId = m_nEnvelopeId = -1;
        RefreshAll();
    }
}

void CEnvelopeDataDock::CloseDock()
{
    // The entry is looked up by the shown simulation, so it has to be removed before the ids are
    // reset below. If it stayed, SetItem would bring the closed envelope back.
    const int nIndex = m_qSimulationIds.indexOf(m_nSimulationId);
    if (nIndex >= 0) {
        m_qSimulationIds.remove(nIndex);
        m_qZoneIds.remove(nIndex);
        m_qEnvelopeIds.remove(nIndex);
    }
    m_nSimulationId = m_nZoneId = m_nEnvelopeId = -1;
    hide();
}

void CEnvelopeDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CEnvelopeDataDock::SlotRefreshAll()
{
    if (isVisible())
        RefreshAll();
}

// ---------------------------------------------------------------------------
// Filling the widgets

void CEnvelopeDataDock::RefreshAll()
{
    CZone* pZone = FindZone();
    if (!pZone) {
        Clear();
        m_pUi->dockWidgetContents->setEnabled(false);
        return;
    }
    const auto* pKovra = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    // An envelope of an analysis simulation is shown read-only.
    m_pUi->dockWidgetContents->setEnabled(!pKovra || pKovra->GetMode() == 0);
    // Filling the spin boxes fires their valueChanged slots. Without the flag SetRangeValue would
    // store the values just read, each as an action of its own.
    m_bUpdating = true;
    const IVector3D nDimensions = pZone->GetDimensions();
    m_pUi->m_pDimensionE->setText(
        QString("%1 x %2 x %3").arg(nDimensions[0]).arg(nDimensions[1]).arg(nDimensions[2]));
    RefreshRanges(nullptr);
    // One number stands behind both check boxes, so at most one of them is checked: 1 is kill, 2
    // is revive, and 0, also read when nothing is stored, is neither.
    const qint64 nUsage = pZone->GetInt(QString("Envelope.%1.Usage").arg(m_nEnvelopeId), 0);
    m_pUi->m_pKillRegionCB->setChecked(nUsage == 1);
    m_pUi->m_pReviveRegionCB->setChecked(nUsage == 2);
    SlotRefreshRelativeLists();
    m_bUpdating = false;
    setWindowTitle(QString("Envelope: [Zone %1]").arg(pZone->GetDisplayText()));
    update();
}

// Empties the title, the dimension and the cut list. The shown ids and the numbers in the range
// boxes are left as they are.
void CEnvelopeDataDock::Clear()
{
    m_bUpdating = true;
    m_pUi->m_pDimensionE->clear();
    m_pUi->m_pCutHolesTable->setRowCount(0);
    m_qSubjectIds.clear();
    // Taking the rows out of the table deletes their items, so the pointers kept to them must go
    // as well.
    m_qTableItems.clear();
    setWindowTitle("Envelope: Not Selected");
    m_bUpdating = false;
    update();
}

void CEnvelopeDataDock::RefreshRanges(QWidget* pExcept)
{
    CZone* pZone = FindZone();
    if (!pZone)
        return;
    // The callers have already raised the flag, and it must still be up when this returns to them.
    // So the earlier value is put back instead of a plain false.
    const bool bWasUpdating = m_bUpdating;
    m_bUpdating = true;
    const IVector3D nDimensions = pZone->GetDimensions();
    const IVector3D nStart = pZone->GetEnvelopeIJKMin(m_nEnvelopeId);
    const IVector3D nEnd = pZone->GetEnvelopeIJKMax(m_nEnvelopeId);
    for (int a = 0; a < 3; ++a) {
        QSpinBox* pStart = RangeBox(a, true);
        QSpinBox* pEnd = RangeBox(a, false);
        if (pStart != pExcept) {
            // The start runs from 1 to the stored end and the end from the stored start to the
            // zone's dimension, so the two cannot cross. In a dimension of 65 a box of 10 to 40
            // gives limits of 1 to 40 and 10 to 65. The range comes before the value because a
            // spin box clamps a new value to the limits it has at that moment.
            pStart->setRange(1, int(nEnd[a]));
            pStart->setValue(int(nStart[a]));
        }
        if (pEnd != pExcept) {
            pEnd->setRange(int(nStart[a]), int(nDimensions[a]));
            pEnd->setValue(int(nEnd[a]));
        }
        // A dimension of 1 leaves the slider's range as it was.
        CRangeSlider* pSlider = RangeSlider(a);
        pSlider->SetRange(1.0, double(nDimensions[a]));
        // The handles follow the spin boxes, not the zone, so a box left out as pExcept still
        // moves its handle. Handle 0 is the lower one, 1 the upper.
        pSlider->SetValue(0, pStart->value());
        pSlider->SetValue(1, pEnd->value());
    }
    m_bUpdating = bWasUpdating;
}

// ---------------------------------------------------------------------------
// The box and the usage

void CEnvelopeDataDock::SlotIMinChanged(double dValue)
{
    // The cast cuts the fraction, so a handle at 12.9 gives 12. setValue emits valueChanged only
    // when the number differs, so moving a handle within one index stores nothing. A real change
    // goes on to SetRangeValue like a typed one. The other five slider slots work the same way.
    m_pUi->m_pISE->setValue(int(dValue));
}

void CEnvelopeDataDock::SlotIMaxChanged(double dValue)
{
    m_pUi->m_pIEE->setValue(int(dValue));
}

void CEnvelopeDataDock::SlotJMinChanged(double dValue)
{
    m_pUi->m_pJSE->setValue(int(dValue));
}

void CEnvelopeDataDock::SlotJMaxChanged(double dValue)
{
    m_pUi->m_pJEE->setValue(int(dValue));
}

void CEnvelopeDataDock::SlotKMinChanged(double dValue)
{
    m_pUi->m_pKSE->setValue(int(dValue));
}

void CEnvelopeDataDock::SlotKMaxChanged(double dValue)
{
    m_pUi->m_pKEE->setValue(int(dValue));
}

// The six spin box slots differ only in what they pass on: 0, 1 or 2 for the axis, and true for
// the start corner.
void CEnvelopeDataDock::on_m_pISE_valueChanged(int nValue)
{
    SetRangeValue(0, true, nValue);
}

void CEnvelopeDataDock::on_m_pIEE_valueChanged(int nValue)
{
    SetRangeValue(0, false, nValue);
}

void CEnvelopeDataDock::on_m_pJSE_valueChanged(int nValue)
{
    SetRangeValue(1, true, nValue);
}

void CEnvelopeDataDock::on_m_pJEE_valueChanged(int nValue)
{
    SetRangeValue(1, false, nValue);
}

void CEnvelopeDataDock::on_m_pKSE_valueChanged(int nValue)
{
    SetRangeValue(2, true, nValue);
}

void CEnvelopeDataDock::on_m_pKEE_valueChanged(int nValue)
{
    SetRangeValue(2, false, nValue);
}

void CEnvelopeDataDock::SetRangeValue(int nAxis, bool bStart, int nValue)
{
    CZone* pZone = FindZone();
    if (m_bUpdating || !pZone)
        return;
    // Stays up until the end, because RefreshRanges changes the other boxes, whose slots would
    // otherwise come back in here.
    m_bUpdating = true;
    IVector3D nStart = pZone->GetEnvelopeIJKMin(m_nEnvelopeId);
    IVector3D nEnd = pZone->GetEnvelopeIJKMax(m_nEnvelopeId);
    // With 10 to 40 stored, a start of 25 gives 25 to 40, while a start of 41 is dropped and 10 to
    // 40 is stored again.
    if (!bStart)
        nEnd[nAxis] = nValue;
    else if (nValue <= nEnd[nAxis])
        nStart[nAxis] = nValue;
    ISimulation* pSimulation = FindSimulation();
    // Nothing may return between startAction and endAction, or the action would stay open.
    pSimulation->startAction();
    pZone->SetEnvelopeRange(m_nEnvelopeId, nStart, nEnd);
    pSimulation->endAction(false);
    // Reads the zone back, so it has to follow SetEnvelopeRange. It also moves the opposite limit:
    // after a start of 25 the end box no longer goes below 25.
    RefreshRanges(RangeBox(nAxis, bStart));
    pSimulation->UpdateViews();
    m_bUpdating = false;
}

void CEnvelopeDataDock::on_m_pKillRegionCB_clicked(bool bChecked)
{
    SetUsage(bChecked ? 1 : 0);
}

void CEnvelopeDataDock::on_m_pReviveRegionCB_clicked(bool bChecked)
{
    SetUsage(bChecked ? 2 : 0);
}

// Both boxes are set from nUsage after it is stored, so checking one unchecks the other, and
// unchecking the active one leaves neither.
void CEnvelopeDataDock::SetUsage(int nUsage)
{
    CZone* pZone = FindZone();
    if (m_bUpdating || !pZone)
        return;
    m_bUpdating = true;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pZone->SetInt(QString("Envelope.%1.Usage").arg(m_nEnvelopeId), nUsage, EnvelopeUsageDefault);
    pSimulation->endAction(false);
    m_pUi->m_pKillRegionCB->setChecked(nUsage == 1);
    m_pUi->m_pReviveRegionCB->setChecked(nUsage == 2);
    m_bUpdating = false;
}

// ---------------------------------------------------------------------------
// The cut list

void CEnvelopeDataDock::SlotRefreshRelativeLists()
{
    CZone* pZone = FindZone();
    // Without a zone the same call gets a null simulation and no ids, which leaves an empty list.
    // m_qTableItems and m_qSubjectIds are renewed with the rows; ItemIdsOfRows needs them to turn
    // table items back into item ids.
    FillItemTableRows(m_pUi->m_pCutHolesTable, pZone ? FindSimulation() : nullptr,
                      pZone ? pZone->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(m_nEnvelopeId))
                            : QVector<qint64>(),
                      m_qTableItems, m_qSubjectIds);
}

void CEnvelopeDataDock::DropMimeData(qint64, const QMimeData* pMime)
{
    CZone* pZone = FindZone();
    SItemPanelDrag sDrag;
    if (!pZone || !ReadItemListDrag(pMime, sDrag))
        return;
    // Item ids count only within their simulation, so a drag from another one is refused as a
    // whole, before an action is opened.
    if (sDrag.m_nTag != ItemPanelDragSource || sDrag.m_nSimulationId != m_nSimulationId || sDrag.m_qItemIds.isEmpty())
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    // Ids and masks are parallel lists, and the loop stops at the shorter one. An item already
    // listed writes the same key again, so no duplicate can arise.
    for (int i = 0; i < sDrag.m_qItemIds.size() && i < sDrag.m_qMasks.size(); ++i) {
        const qint64 nId = sDrag.m_qItemIds.at(i);
        // The envelope never cuts its own zone.
        if (nId != m_nZoneId && IsEnvelopeSubjectMask(sDrag.m_qMasks.at(i)))
            pZone->SetInt(SubjectKey(nId), 1, 0);
    }
    pSimulation->endAction(false);
    SlotRefreshRelativeLists();
}

void CEnvelopeDataDock::SlotDeleteCutItem(QList<QTableWidgetItem*> qItems, qlonglong)
{
    CZone* pZone = FindZone();
    if (!pZone)
        return;
    // The ids are taken while the table items passed in still match m_qTableItems; the refresh at
    // the end renews both.
    const QVector<qint64> qRemoved = ItemIdsOfRows(qItems, m_qTableItems, m_qSubjectIds);
    m_pUi->m_pCutHolesTable->clearSelection();
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    // A value equal to the default passed with it is not kept, so writing 0 with default 0 takes
    // the item out of the list.
    for (qint64 nId : qRemoved)
        pZone->SetInt(SubjectKey(nId), 0, 0);
    pSimulation->endAction(false);
    SlotRefreshRelativeLists();
}

void CEnvelopeDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong)
{
    if (eButton != Qt::RightButton)
        return;
    QAction* pSelect = m_pUi->actionSelect_Items;
    QAction* pModify = m_pUi->actionModify_Cutted_Items;
    // Selecting needs chosen rows, whereas the check list stays available on an empty table, since
    // it can add the first items.
    pSelect->setEnabled(!m_pUi->m_pCutHolesTable->selectedItems().isEmpty());
    UserPrompt()->RunActionMenu({pSelect, pModify}, QCursor::pos());
}

void CEnvelopeDataDock::on_actionSelect_Items_triggered()
{
    if (!FindSimulation())
        return;
    CSelectableManager::Instance()->SelectItems(
        ActiveViewOfSimulation(m_nSimulationId), m_nSimulationId,
        ItemIdsOfRows(m_pUi->m_pCutHolesTable->selectedItems(), m_qTableItems, m_qSubjectIds));
}

void CEnvelopeDataDock::on_actionModify_Cutted_Items_triggered()
{
    CZone* pZone = FindZone();
    ISimulation* pSimulation = FindSimulation();
    if (!pZone)
        return;
    const qint64 nViewId = ActiveViewOfSimulation(m_nSimulationId);
    // The own zone is listed but cannot be checked; without its selectable
    // in the view it is simply not listed.
    QVector<qint64> qDisabled;
    if (const ISelectable* pOwn = pZone->GetMainSelectable(nViewId))
        qDisabled << pOwn->GetId();
    // The check list works with the selectables of one view, the zone with item ids. The ids are
    // translated here and back again after the dialog, both times with the same view.
    const QVector<qint64> qPreset = pSimulation->GetSelectableIdsOfItems(
        pZone->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(m_nEnvelopeId)), nViewId);
    CCheckList qDialog;
    qDialog.SetupBySelectableMask(true, m_nSimulationId, nViewId, "Check Envelope Cut Items", {512, 256, 128}, qPreset,
                                  qDisabled);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The dialog may have outlived the envelope.
    pZone = FindZone();
    pSimulation = FindSimulation();
    if (!pZone)
        return;
    QVector<qint64> qNew = pSimulation->GetItemIdsOfSelectables(qDialog.m_qCheckedIdList, nViewId);
    qNew.removeAll(m_nZoneId);
    // Only the difference is written. With 4 and 7 listed and 7 and 9 checked, 4 is set to 0, 9 is
    // set to 1, and 7 is not touched.
    const QVector<qint64> qOld = m_qSubjectIds;
    m_pUi->m_pCutHolesTable->clearSelection();
    pSimulation->startAction();
    for (qint64 nId : qOld)
        if (!qNew.contains(nId))
            pZone->SetInt(SubjectKey(nId), 0, 0);
    for (qint64 nId : qNew)
        if (!qOld.contains(nId))
            pZone->SetInt(SubjectKey(nId), 1, 0);
    pSimulation->endAction(false);
    SlotRefreshRelativeLists();
}
