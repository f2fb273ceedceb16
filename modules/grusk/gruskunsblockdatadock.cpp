/*
 * Shows and edits the grid scale of the block that was last double-clicked in the current
 * simulation. Two parallel lists remember one block per simulation; SetItem picks from them when
 * the simulation changes, and a double-click adds or replaces an entry. The block is held by ids
 * and looked up again at each use, so a deleted block gives null instead of a stale pointer. Edits
 * go from the field through an undo step of the simulation into the block.
 */
#include "modules/grusk/gruskunsblockdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "render/selectable/selectable.h"
#include "simulation/simulationmanager.h"
#include "ui_gruskunsblockdatadock.h"

CGruskUnsBlockDataDock::CGruskUnsBlockDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CGruskUnsBlockDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    InitialiseDock();
}

CGruskUnsBlockDataDock::~CGruskUnsBlockDataDock()
{
    delete m_pUi;
}

void CGruskUnsBlockDataDock::InitialiseDock()
{
    m_qSimulationIds.clear();
    m_qItemIds.clear();
    m_bUpdating = true;
    m_nSimulationId = -1;
    m_nItemId = -1;
    ClearScaleField();
    m_bUpdating = false;
}

void CGruskUnsBlockDataDock::ClearScaleField()
{
    // The earlier state is put back instead of false, because InitialiseDock calls this while its
    // own update is still running.
    const bool bUpdating = m_bUpdating;
    m_bUpdating = true;
    m_pUi->m_pScaleE->clear();
    m_bUpdating = bUpdating;
}

void CGruskUnsBlockDataDock::SetFieldsEnabled(bool bEnabled)
{
    m_pUi->m_pScaleT->setEnabled(bEnabled);
    m_pUi->m_pScaleE->setEnabled(bEnabled);
}

CGruskSimulation* CGruskUnsBlockDataDock::FindSimulation() const
{
    return dynamic_cast<CGruskSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
}

CGruskUnsBlock* CGruskUnsBlockDataDock::FindBlock() const
{
    CGruskSimulation* pSimulation = FindSimulation();
    // The result is null when the simulation is gone, the item is gone or the item is no Grusk
    // block, so callers need just one test.
    return pSimulation ? dynamic_cast<CGruskUnsBlock*>(pSimulation->FindItem(m_nItemId, -1)) : nullptr;
}

void CGruskUnsBlockDataDock::UpdateTitle()
{
    const CGruskUnsBlock* pBlock = FindBlock();
    setWindowTitle(tr("Block: %1").arg(pBlock ? pBlock->GetText(0) : tr("Not Selected")));
}

void CGruskUnsBlockDataDock::CloseDock()
{
    m_nSimulationId = -1;
    m_nItemId = -1;
    m_qSimulationIds.clear();
    m_qItemIds.clear();
    hide();
}

void CGruskUnsBlockDataDock::SetItem(qint64, qint64 nSimulationId)
{
    // A simulation without a remembered block sets both ids to -1, which makes the refresh disable
    // the fields and show "Not Selected".
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    m_nSimulationId = nIndex >= 0 ? nSimulationId : -1;
    m_nItemId = nIndex >= 0 ? m_qItemIds[nIndex] : -1;
    SlotRefreshAll();
    SetEditable(CGruskSimulation::IsOpenGruskSimulation(nSimulationId));
    if (!IsEditable())
        CloseDock();
}

void CGruskUnsBlockDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable*>{pSelectable});
}

void CGruskUnsBlockDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    // The dock reacts only while it is editable, which SetItem decides from the active simulation.
    if (!IsEditable() || qSelectables.size() != 1 || !qSelectables.first())
        return;
    ISelectable* pSelectable = qSelectables.first();
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    if (pSelectable->GetMask() != CGruskUnsBlock::BlockMask || !CGruskSimulation::IsOpenGruskSimulation(nSimulationId))
        return;
    emit SignalCloseExcept(this);
    const qint64 nItemId = pSelectable->GetItemId();
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    // Each simulation has at most one entry, and the two lists must change together because they
    // are matched by index.
    if (nIndex >= 0) {
        m_qItemIds[nIndex] = nItemId;
    } else {
        m_qSimulationIds << nSimulationId;
        m_qItemIds << nItemId;
    }
    // A double-click on the block already shown skips the refresh and just brings the dock up.
    if (nSimulationId != m_nSimulationId || nItemId != m_nItemId) {
        m_nSimulationId = nSimulationId;
        m_nItemId = nItemId;
        SlotRefreshAll();
    }
    show();
}

void CGruskUnsBlockDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    if (!m_qSimulationIds.contains(nSimulationId))
        return;
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

void CGruskUnsBlockDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetMask() != CGruskUnsBlock::BlockMask ||
        !CGruskSimulation::IsOpenGruskSimulation(pSelectable->GetSimulationId()))
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const int nIndex = m_qSimulationIds.indexOf(nSimulationId);
    // Only the remembered block matters: deleting another block of the same simulation changes
    // nothing here.
    if (nIndex < 0 || m_qItemIds[nIndex] != pSelectable->GetItemId())
        return;
    m_qSimulationIds.remove(nIndex);
    m_qItemIds.remove(nIndex);
    // The entry is already gone from the lists; the display is reset only if that simulation is
    // the one shown.
    if (nSimulationId == m_nSimulationId) {
        m_nSimulationId = -1;
        m_nItemId = -1;
        SlotRefreshAll();
    }
}

void CGruskUnsBlockDataDock::SlotRefreshAll()
{
    if (!FindSimulation()) {
        SetFieldsEnabled(false);
        UpdateTitle();
        return;
    }
    const CGruskUnsBlock* pBlock = FindBlock();
    SetFieldsEnabled(pBlock != nullptr);
    if (!pBlock) {
        UpdateTitle();
        return;
    }
    // While the flag is set, the edit handler returns at once. setText also clears the field's
    // modified mark, so a value put there by a refresh does not count as typed.
    m_bUpdating = true;
    const double dScale = pBlock->GetGridScale();
    // The field shows six significant digits: 0.12345678 appears as 0.123457, while the block
    // keeps the full value.
    m_pUi->m_pScaleE->setText(dScale == CUnsBlock::NotSet ? QString() : QString::number(dScale, 'g', 6));
    UpdateTitle();
    m_bUpdating = false;
}

void CGruskUnsBlockDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CGruskUnsBlockDataDock::on_m_pScaleE_editingFinished()
{
    // Only typed text is stored: focus passing through the field never
    // rewrites the stored scale with its shown, rounded form.
    if (m_bUpdating || !m_pUi->m_pScaleE->isModified())
        return;
    const QString sText = m_pUi->m_pScaleE->text();
    double dScale = CUnsBlock::NotSet;
    // Blank text skips the parsing and leaves dScale at NotSet, which removes the scale. "0.001"
    // passes; "0", "-2" and "abc" return here with nothing stored.
    if (!sText.trimmed().isEmpty() && !(ParseFiniteNumber(sText, dScale) && dScale > 0))
        return;
    CGruskSimulation* pSimulation = FindSimulation();
    CGruskUnsBlock* pBlock = FindBlock();
    if (!pSimulation || !pBlock)
        return;
    // Pressing Return and then leaving the field can signal the end of editing twice. With the
    // mark cleared, the second signal adds no further undo step.
    m_pUi->m_pScaleE->setModified(false);
    pSimulation->startAction();
    pBlock->SetGridScale(dScale);
    pSimulation->endAction(false);
}
