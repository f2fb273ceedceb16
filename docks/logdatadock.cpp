/*
 * Shows one solver log as a table and remembers, per simulation, the item whose log was last
 * opened. A double click on a log item stores its ids in the records and in the shown pair
 * m_nSimulationId and m_nItemId, then RefreshTable looks the item up and hands its headers and
 * rows to the table model. The item is looked up again by id for each use, so an id that no longer
 * resolves leads to an empty table. SetItem moves the shown pair to another simulation's record,
 * and -1 in the pair means that nothing is shown.
 */
#include "docks/logdatadock.h"

#include "core/item.h"
#include "core/preferences.h"
#include "render/selectable/selectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_logdatadock.h"

#include <QHeaderView>

// ---------------------------------------------------------------------------
// The grid's rows

CLogTableModel::CLogTableModel(QObject* pParent)
    : QAbstractTableModel(pParent)
{
}

// The rows and headers change between the begin and end of a model reset, so an attached view
// drops its old indexes and asks for the new counts. Changing either member outside this bracket
// would leave the view with stale rows.
void CLogTableModel::SetTable(const QStringList& qHeaders, const QVector<QStringList>& qRows)
{
    beginResetModel();
    m_qHeaders = qHeaders;
    m_qRows = qRows;
    endResetModel();
}

void CLogTableModel::Clear()
{
    SetTable(QStringList(), QVector<QStringList>());
}

// The table is flat: a valid parent is a cell, and cells have no children, so it reports 0 rows.
int CLogTableModel::rowCount(const QModelIndex& qParent) const
{
    return qParent.isValid() ? 0 : m_qRows.size();
}

int CLogTableModel::columnCount(const QModelIndex& qParent) const
{
    return qParent.isValid() ? 0 : m_qHeaders.size();
}

QVariant CLogTableModel::data(const QModelIndex& qIndex, int nRole) const
{
    if (nRole != Qt::DisplayRole || !qIndex.isValid() || qIndex.row() >= m_qRows.size())
        return QVariant();
    // A row shorter than the header list gives an empty text for its missing columns, because
    // value() tolerates an index past the end.
    return m_qRows[qIndex.row()].value(qIndex.column());
}

QVariant CLogTableModel::headerData(int nSection, Qt::Orientation eOrientation, int nRole) const
{
    if (nRole != Qt::DisplayRole)
        return QVariant();
    if (eOrientation == Qt::Horizontal)
        return m_qHeaders.value(nSection);
    // Rows are numbered from 1 in the vertical header: section 0 reads 1.
    return nSection + 1;
}

Qt::ItemFlags CLogTableModel::flags(const QModelIndex& qIndex) const
{
    return qIndex.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------------------
// The dock

namespace {

// Null for an unknown simulation id as well as for a simulation whose module has no logs, so
// callers need only one test.
ISimulation* FindLogSimulation(qint64 nSimulationId)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation && CLogDataDock::IsLogModule(pSimulation->GetModuleId()) ? pSimulation : nullptr;
}

} // namespace

CLogDataDock::CLogDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CLogDataDock)
    , m_pModel(new CLogTableModel(this))
{
    m_pUi->setupUi(this);
    // A name set by the form is kept; the fallback applies only when the form left it empty.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CLogDataDock"));
    m_pUi->m_pLogDataTable->setModel(m_pModel);
    setWindowTitle(tr("Log: Not Selected"));
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    Reset();
}

CLogDataDock::~CLogDataDock()
{
    delete m_pUi;
}

bool CLogDataDock::IsLogModule(qint64 nModuleId)
{
    return nModuleId == 0 || nModuleId == 2 || nModuleId == 3;
}

bool CLogDataDock::IsLogMask(qint64 nMask, qint64 nModuleId)
{
    if (nMask == KovraLogMask)
        return nModuleId == 0;
    if (nMask == UnstructuredLogMask)
        return nModuleId == 2 || nModuleId == 3;
    return false;
}

// The result can change between calls, since it is resolved from the ids each time. Callers test
// it for null.
CItem* CLogDataDock::FindShownItem() const
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    return pSimulation && m_nItemId != -1 ? pSimulation->FindItem(m_nItemId, -1) : nullptr;
}

void CLogDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    if (!IsEditable() || !pSelectable)
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    ISimulation* pSimulation = FindLogSimulation(nSimulationId);
    if (!pSimulation || !IsLogMask(pSelectable->GetMask(), pSimulation->GetModuleId()))
        return;
    const qint64 nItemId = pSelectable->GetItemId();
    const CItem* pItem = pSimulation->FindItem(nItemId, -1);
    // The mask alone does not settle it, because mask 32 has more than one meaning; the item
    // itself must also say that it is a log.
    if (!pItem || !pItem->IsLogItem())
        return;
    emit SignalCloseExcept(this);
    // The record holds a list with a single item, which replaces the simulation's earlier one.
    m_qRecords.Set(nSimulationId, {nItemId});
    // A second double click on the log already shown only brings the dock up again; its table is
    // not filled anew.
    if (nSimulationId != m_nSimulationId || nItemId != m_nItemId) {
        m_nSimulationId = nSimulationId;
        m_nItemId = nItemId;
        RefreshTable();
    }
    show();
}

// A double click that hits several selectables is ignored, since the dock can show just one log.
void CLogDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    if (qSelectables.size() == 1)
        SlotSelectableDoubleClicked(qSelectables.first());
}

void CLogDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // Only the items on record of the simulation can go.
    if (!m_qRecords.Contains(nSimulationId))
        return;
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

void CLogDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const ISimulation* pSimulation = FindLogSimulation(nSimulationId);
    if (!pSimulation || !IsLogMask(pSelectable->GetMask(), pSimulation->GetModuleId()))
        return;
    // Deleting a log that is not on record changes nothing here. When it was on record and its
    // simulation is the shown one, it was the shown log, so the table is emptied below.
    if (!m_qRecords.RemoveItem(nSimulationId, pSelectable->GetItemId()))
        return;
    if (nSimulationId == m_nSimulationId) {
        m_nSimulationId = -1;
        m_nItemId = -1;
        RefreshTable();
    }
}

void CLogDataDock::SetItem(qint64, qint64 nSimulationId)
{
    const QVector<qint64> qItemIds = m_qRecords.GetItemIds(nSimulationId);
    m_nSimulationId = qItemIds.isEmpty() ? -1 : nSimulationId;
    // With no record the list is empty and the id becomes -1, which makes RefreshTable clear the
    // table. A log simulation without a record therefore leaves the dock open but empty.
    m_nItemId = qItemIds.value(0, -1);
    RefreshTable();
    const bool bEditable = FindLogSimulation(nSimulationId) != nullptr;
    SetEditable(bEditable);
    if (!bEditable)
        CloseDock();
}

void CLogDataDock::CloseDock()
{
    // The record must go before the ids are reset, as m_nSimulationId is its key. With the ids at
    // -1, a later double click on the same log counts as a change and fills the table again.
    m_qRecords.Remove(m_nSimulationId);
    m_nSimulationId = -1;
    m_nItemId = -1;
    hide();
}

// Unlike CloseDock, this forgets the records of all simulations and does not hide the dock.
void CLogDataDock::Reset()
{
    m_qRecords.Clear();
    m_nSimulationId = -1;
    m_nItemId = -1;
    ClearTable();
}

// Empties only what is displayed; the shown ids and the records stay as they are.
void CLogDataDock::ClearTable()
{
    m_pUi->m_pFileNameE->clear();
    m_pModel->Clear();
    setWindowTitle(tr("Log: Not Selected"));
    update();
}

void CLogDataDock::UpdateTitle()
{
    const CItem* pItem = FindShownItem();
    if (!pItem)
        setWindowTitle(tr("Log: Not Selected"));
    else
        setWindowTitle(tr("Log: %1").arg(pItem->GetString("LogName", QString())));
}

void CLogDataDock::RefreshTable()
{
    const CItem* pItem = FindShownItem();
    if (!pItem) {
        ClearTable();
        return;
    }
    UpdateTitle();
    m_pUi->m_pFileNameE->setText(pItem->GetLogFileName());
    m_pModel->SetTable(pItem->GetLogHeaders(), pItem->GetLogRows());
    // Sized by the rows in view: a long log is not measured row by row.
    m_pUi->m_pLogDataTable->resizeColumnsToContents();
    update();
}

void CLogDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CLogDataDock::on_m_pRefreshB_clicked()
{
    // Only the solvers' log items read their file; any other item reads
    // nothing (a PLOT3D simulation shows no log here at all).
    if (CItem* pItem = FindShownItem()) {
        // The item reads its file first and the table is then filled from the item, so the reverse
        // order would show the old rows.
        pItem->ReadLogFile();
        RefreshTable();
    }
}
