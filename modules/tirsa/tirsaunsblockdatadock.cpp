/*
 * Shows and edits the scale of one block, which is held as a simulation id and a block id rather
 * than a pointer, so Refresh and the edit handler look it up again and cope with its absence. A
 * double-click records the block under its simulation, SetItem brings the recorded block back for
 * a given simulation, and a deletion drops the record. These paths set the two ids first and then
 * call Refresh, which reads them; -1 in both means no block is shown.
 */
#include "modules/tirsa/tirsaunsblockdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "modules/tirsa/tirsadocktext.h"
#include "modules/tirsa/tirsasimulation.h"
#include "render/selectable/selectable.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "ui_tirsaunsblockdatadock.h"

namespace {

// Returns null both for an unknown id and for a simulation of another module, so callers need a
// single test.
ISimulation* FindTirsaBlockDockSimulation(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation && pSimulation->GetModuleId() == CTirsaSimulation::ModuleId ? pSimulation : nullptr;
}

} // namespace

CTirsaUnsBlockDataDock::CTirsaUnsBlockDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui_CTirsaUnsBlockDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_qRecords.Clear();
    m_bUpdating = true;
    m_nSimulationId = -1;
    m_nBlockId = -1;
    m_pUi->m_pScaleE->clear();
    m_bUpdating = false;
}

CTirsaUnsBlockDataDock::~CTirsaUnsBlockDataDock() { delete m_pUi; }

bool CTirsaUnsBlockDataDock::IsTirsaBlock(const ISelectable* pSelectable)
{
    return pSelectable && FindTirsaBlockDockSimulation(pSelectable->GetSimulationId()) &&
           pSelectable->GetMask() == CUnsBlock::BlockMask;
}

void CTirsaUnsBlockDataDock::Refresh()
{
    Ui_CTirsaUnsBlockDataDock& qUi = *m_pUi;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    // The cast also yields null when the id belongs to an item that is not a block.
    auto* pBlock = pSimulation ? dynamic_cast<CUnsBlock*>(pSimulation->FindItem(m_nBlockId, -1)) : nullptr;
    qUi.m_pScaleT->setEnabled(pBlock != nullptr);
    qUi.m_pScaleE->setEnabled(pBlock != nullptr);
    if (!pBlock)
        return;
    m_bUpdating = true;
    // setText resets the edit's modified flag, so a text filled in here does not count as user
    // input.
    qUi.m_pScaleE->setText(TirsaDockOptionalNumberText(pBlock->GetScale(), CUnsBlock::NotSet));
    setWindowTitle(tr("Block: %1").arg(pBlock->GetText(0)));
    m_bUpdating = false;
}

void CTirsaUnsBlockDataDock::SlotRefreshAll()
{
    if (isVisible())
        Refresh();
}

void CTirsaUnsBlockDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable*>{pSelectable});
}

void CTirsaUnsBlockDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    if (!IsEditable() || qSelectables.size() != 1 || !IsTirsaBlock(qSelectables.first()))
        return;
    const ISelectable* pSelectable = qSelectables.first();
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const qint64 nBlockId = pSelectable->GetItemId();
    emit SignalCloseExcept(this);
    m_qRecords.Set(nSimulationId, {nBlockId});
    // A double-click on the block already shown skips the refill. CloseDock sets the ids to -1, so
    // reopening the same block does refill.
    if (nSimulationId != m_nSimulationId || nBlockId != m_nBlockId) {
        m_nSimulationId = nSimulationId;
        m_nBlockId = nBlockId;
        Refresh();
    }
    show();
}

void CTirsaUnsBlockDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    if (!m_qRecords.Contains(nSimulationId))
        return;
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

void CTirsaUnsBlockDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!IsTirsaBlock(pSelectable))
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    // Only the recorded block matters: with block 7 recorded, deleting block 9 changes nothing.
    if (m_qRecords.GetItemIds(nSimulationId) != QVector<qint64>{pSelectable->GetItemId()})
        return;
    m_qRecords.Remove(nSimulationId);
    // The record may belong to a simulation that is not shown; the display then stays as it is.
    if (nSimulationId == m_nSimulationId) {
        m_nSimulationId = -1;
        m_nBlockId = -1;
        Refresh();
    }
}

void CTirsaUnsBlockDataDock::on_m_pCloseB_clicked() { CloseDock(); }

void CTirsaUnsBlockDataDock::on_m_pScaleE_editingFinished()
{
    QLineEdit* pEdit = m_pUi->m_pScaleE;
    // Focus passing through the field stores nothing.
    if (m_bUpdating || !pEdit->isModified())
        return;
    // An emptied field keeps this value and so unsets the scale. "1.5" is stored, while "0", "-2"
    // or text that is no number returns before the block is touched.
    double dScale = CUnsBlock::NotSet;
    if (!pEdit->text().isEmpty() && (!ParseFiniteNumber(pEdit->text(), dScale) || dScale <= 0))
        return;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    auto* pBlock = pSimulation ? dynamic_cast<CUnsBlock*>(pSimulation->FindItem(m_nBlockId, -1)) : nullptr;
    if (!pBlock)
        return;
    pSimulation->startAction();
    pBlock->SetScale(dScale);
    pSimulation->endAction(false);
    // Return and a later loss of focus both emit editingFinished; clearing the flag keeps the
    // second from storing the same value again.
    pEdit->setModified(false);
}

void CTirsaUnsBlockDataDock::SetItem(qint64, qint64 nSimulationId)
{
    const QVector<qint64> qBlocks = m_qRecords.GetItemIds(nSimulationId);
    m_nSimulationId = qBlocks.isEmpty() ? -1 : nSimulationId;
    m_nBlockId = qBlocks.value(0, -1);
    Refresh();
    // Editability depends on the simulation, not on the block: a Tirsa simulation without a record
    // keeps the dock open with its field disabled.
    SetEditable(FindTirsaBlockDockSimulation(nSimulationId) != nullptr);
    if (!IsEditable())
        CloseDock();
}

void CTirsaUnsBlockDataDock::CloseDock()
{
    m_nSimulationId = -1;
    m_nBlockId = -1;
    m_qRecords.Clear();
    hide();
}
