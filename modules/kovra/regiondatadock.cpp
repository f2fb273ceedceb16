/*
 * Shows one region phantom in editable controls and writes the edits back to its simulation.
 * Handlers look the phantom up afresh through ShownPhantom and give up when it is null, then
 * change it between startAction and endAction. CRefreshGuard marks the time in which the dock
 * fills its own fields, so that ApplyBox and ApplyParameter do not take the filling for an edit.
 * Each subject table is backed by two parallel lists, cells and item ids, which turn selected,
 * dragged or deleted cells back into items. A corner pick runs from StartPick through
 * ReceiveMouseClick to ApplyBox, which stores it like typed text.
 */
#include "modules/kovra/regiondatadock.h"

#include "core/item.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "docks/lineedit.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/phantom.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include "ui_regiondatadock.h"

#include <QCursor>
#include <QMimeData>

namespace {

// The kinds a phantom may kill or revive: zones, bodies and formations.
bool IsPhantomSubjectMask(qint64 nMask)
{
    // Compares whole values and does not test bits, so a combined mask such as 384 (128 + 256) is
    // refused. RunSubjectCheckList offers the same three masks; keep the two in step.
    return nMask == 128 || nMask == 256 || nMask == 512;
}

// 'g' with the given significant digits; empty for a value that is not set.
QString RegionFieldText(double dValue, int nDigits)
{
    // NotSet is a marker value stored as it is, so an exact comparison of doubles is right here.
    return dValue == CPhantom::NotSet ? QString() : QString::number(dValue, 'g', nDigits);
}

} // namespace

CRegionDataDock::CRegionDataDock(QWidget* pParent)
    : CItemDataDock(0, CPhantom::PhantomMask, pParent)
    , m_pUi(new Ui::CRegionDataDock)
{
    // setupUi also connects the on_<object>_<signal> slots by name. Renaming a control in the form
    // or its slot here breaks that link without a compile error.
    m_pUi->setupUi(this);
    m_pUi->m_pToolBox->setCurrentIndex(0);
    // These ids come back as nTableId in the table's signals and drag calls and double as the list
    // number: 0 kill, 1 revive.
    m_pUi->m_pKillTable->m_nId = 0;
    m_pUi->m_pReviveTable->m_nId = 1;
    for (CTableWidget* pTable : {m_pUi->m_pKillTable, m_pUi->m_pReviveTable}) {
        connect(pTable, &CTableWidget::SignalDeleteItem, this, &CRegionDataDock::SlotDeleteItem);
        connect(pTable, &CTableWidget::SignalMouseRelease, this, &CRegionDataDock::SlotMouseRelease);
        pTable->m_pMimeHandler = this;
        pTable->m_pMimeSupplier = this;
    }
    CRefreshGuard qGuard(this);
    ClearControls();
}

CRegionDataDock::~CRegionDataDock()
{
    delete m_pUi;
}

CRegionPhantom* CRegionDataDock::ShownPhantom() const
{
    // The cast gives null both when no single item is shown and when the item is of another class,
    // so callers have one test to make.
    return dynamic_cast<CRegionPhantom*>(FindSingleItem());
}

QVector<CLineEdit*> CRegionDataDock::BoxEdits() const
{
    // Start X, Y, Z come first, then end X, Y, Z. RefreshAll, ApplyBox and ReceiveMouseClick rely
    // on field i + 3 being the end counterpart of field i.
    return {m_pUi->m_pXminE, m_pUi->m_pYminE, m_pUi->m_pZminE, m_pUi->m_pXmaxE, m_pUi->m_pYmaxE, m_pUi->m_pZmaxE};
}

QVector<CLineEdit*> CRegionDataDock::ParameterEdits() const
{
    return {m_pUi->m_pUE, m_pUi->m_pVE, m_pUi->m_pWE, m_pUi->m_pPE, m_pUi->m_pTE, m_pUi->m_pGasFractionE,
            m_pUi->m_pVaporFractionE};
}

CTableWidget* CRegionDataDock::SubjectTable(int nList) const
{
    return nList == 1 ? m_pUi->m_pReviveTable : m_pUi->m_pKillTable;
}

// ---------------------------------------------------------------------------
// Taking, showing and forgetting a phantom

bool CRegionDataDock::IsDockSelectable(const ISelectable* pSelectable) const
{
    if (!CItemDataDock::IsDockSelectable(pSelectable))
        return false;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(pSelectable->GetSimulationId());
    const CItem* pItem = pSimulation ? pSimulation->FindItem(pSelectable->GetItemId(), -1) : nullptr;
    return !pItem || pItem->GetSubType() == CPhantom::Region;
}

bool CRegionDataDock::AcceptsPick(const QVector<ISelectable*>& qSelectables) const
{
    if (qSelectables.size() != 1)
        return false;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(qSelectables.first()->GetSimulationId());
    if (!pSimulation || !pSimulation->FindItem(qSelectables.first()->GetItemId(), -1))
        return false;
    // After the frame has shown the dock.
    QMetaObject::invokeMethod(m_pUi->m_pNameE, "setFocus", Qt::QueuedConnection);
    return true;
}

void CRegionDataDock::CloseDock()
{
    EndPick();
    CItemDataDock::CloseDock();
}

void CRegionDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CRegionDataDock::OnSelectableDeleted(ISelectable* pSelectable)
{
    const qint64 nItemId = pSelectable->GetItemId();
    // The subject lists hold bare item ids, which mean something only within the shown simulation,
    // so a deletion in another one must not be matched against them.
    if (pSelectable->GetSimulationId() != GetSimulationId())
        return;
    if (m_qKillIds.contains(nItemId))
        RefreshKillList();
    else if (m_qReviveIds.contains(nItemId))
        RefreshReviveList();
}

// ---------------------------------------------------------------------------
// Filling the controls

void CRegionDataDock::SlotRefreshRelativeLists()
{
    RefreshKillList();
    RefreshReviveList();
}

void CRegionDataDock::RefreshAll()
{
    CRegionPhantom* pPhantom = ShownPhantom();
    if (!pPhantom) {
        ClearControls();
        SetControlsEnabled(false);
        return;
    }
    SetControlsEnabled(true);
    {
        CRefreshGuard qGuard(this);
        m_pUi->m_pNameE->setText(pPhantom->GetText(0));
        m_pUi->m_pPosNameE->setText(pPhantom->GetPositionName());
        // Its change handler writes the value back, which changes nothing.
        m_pUi->m_pExternalCB->setCurrentIndex(pPhantom->GetBool("External", false) ? 1 : 0);
        const DVector3D dStart = pPhantom->GetStart();
        const DVector3D dEnd = pPhantom->GetEnd();
        const QVector<CLineEdit*> qBox = BoxEdits();
        for (int i = 0; i < 3; ++i) {
            // Six digits are for display only: a stored 1234.5678 shows as 1234.57, and the full
            // value survives because ApplyBox skips a field whose text is unchanged.
            ShowEditText(qBox[i], RegionFieldText(dStart[i], 6));
            ShowEditText(qBox[i + 3], RegionFieldText(dEnd[i], 6));
        }
        RefreshKillList();
        RefreshReviveList();
        const bool bShape = pPhantom->GetBool("IsShape", false);
        m_pUi->m_pInitialParameterCB->setChecked(bShape);
        // setChecked does not emit clicked, so the check box handler does not run here and the
        // fields must be switched by hand. It also corrects SetControlsEnabled above, which still
        // saw the check box as the previous phantom left it.
        EnableParameterControls(bShape);
        static const char* const aszNames[] = {"Vx",          "Vy",          "Vz",           "Pressure",
                                               "Temperature", "GasFraction", "VaporFraction"};
        const QVector<CLineEdit*> qParameters = ParameterEdits();
        // aszNames and ParameterEdits are matched by position, seven entries each, so a new
        // parameter has to go into both at the same place. Eight digits are shown here: 101325.25
        // appears in full, where six would give 101325.
        for (int i = 0; i < qParameters.size(); ++i)
            ShowEditText(qParameters[i], RegionFieldText(GetPhantomParameter(pPhantom, aszNames[i]), 8));
    }
    setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
    update();
}

void CRegionDataDock::SetControlsEnabled(bool bEnabled)
{
    const QList<QWidget*> qWidgets = {m_pUi->m_pNameT,        m_pUi->m_pNameE,        m_pUi->m_pPosNameT,
                                      m_pUi->m_pPosNameE,     m_pUi->m_pXT,           m_pUi->m_pYT,
                                      m_pUi->m_pZT,           m_pUi->m_pStartT,       m_pUi->m_pEndT,
                                      m_pUi->m_pExternalT,    m_pUi->m_pExternalCB,   m_pUi->m_pKillTable,
                                      m_pUi->m_pReviveTable,  m_pUi->m_pInitialParameterCB};
    for (QWidget* p : qWidgets)
        p->setEnabled(bEnabled);
    for (CLineEdit* p : BoxEdits())
        p->setEnabled(bEnabled);
    // The parameter fields need both a phantom and the ticked box; enabling the dock alone must
    // not open them.
    EnableParameterControls(bEnabled && m_pUi->m_pInitialParameterCB->isChecked());
}

void CRegionDataDock::EnableParameterControls(bool bEnabled)
{
    const QList<QWidget*> qLabels = {m_pUi->m_pUT, m_pUi->m_pVT, m_pUi->m_pWT, m_pUi->m_pPT, m_pUi->m_pTT,
                                     m_pUi->m_pGasFractionT, m_pUi->m_pVaporFractionT};
    for (QWidget* p : qLabels)
        p->setEnabled(bEnabled);
    for (CLineEdit* p : ParameterEdits())
        p->setEnabled(bEnabled);
}

void CRegionDataDock::ClearControls()
{
    CRefreshGuard qGuard(this);
    m_pUi->m_pNameE->clear();
    m_pUi->m_pPosNameE->clear();
    for (CLineEdit* p : BoxEdits())
        ShowEditText(p, QString());
    for (CLineEdit* p : ParameterEdits())
        ShowEditText(p, QString());
    // The cell lists hold plain pointers to items the tables own. Setting the row count to 0
    // deletes those items, so the lists are emptied first and never point at dead cells.
    m_qKillCells.clear();
    m_qReviveCells.clear();
    m_qKillIds.clear();
    m_qReviveIds.clear();
    m_pUi->m_pKillTable->setRowCount(0);
    m_pUi->m_pReviveTable->setRowCount(0);
    update();
}

void CRegionDataDock::RefreshKillList()
{
    RefreshSubjectList(0);
}

void CRegionDataDock::RefreshReviveList()
{
    RefreshSubjectList(1);
}

void CRegionDataDock::RefreshSubjectList(int nList)
{
    QList<QTableWidgetItem*>& qCells = nList == 1 ? m_qReviveCells : m_qKillCells;
    QVector<qint64>& qIds = nList == 1 ? m_qReviveIds : m_qKillIds;
    CTableWidget* pTable = SubjectTable(nList);
    // Refilling the table destroys its old cells, so the ids and the pointers to them are dropped
    // together before the table is touched.
    qIds.clear();
    qCells.clear();
    ISimulation* pSimulation = FindSimulation();
    CRegionPhantom* pPhantom = ShownPhantom();
    if (!pPhantom) {
        pTable->setRowCount(0);
        return;
    }
    const QVector<qint64> qSubjects = GetPhantomSubjects(pPhantom, nList);
    // With sorting on, the table could move a row as soon as its cell is set, and the next setItem
    // would land on the wrong row. Sorting therefore stays off during the fill.
    pTable->setSortingEnabled(false);
    pTable->setRowCount(qSubjects.size());
    IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    for (qint64 nId : qSubjects) {
        const CItem* pItem = pSimulation->FindItem(nId, -1);
        if (!pItem)
            continue;
        auto* pCell = new QTableWidgetItem(pItem->GetDisplayText());
        if (pModule)
            pCell->setIcon(pModule->GetItemTypeIcon(pItem->GetSelectableMask()));
        // Qt::ItemIsEditable is left out on purpose: a cell can be selected and dragged, but its
        // text cannot be typed over.
        pCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        pTable->setItem(qCells.size(), 0, pCell);
        // Id and cell are appended as a pair, so one index serves both lists. Sorting changes a
        // cell's row but not its pointer, which is why other methods find the id with
        // qCells.indexOf and never by row number.
        qIds.append(nId);
        qCells.append(pCell);
    }
    pTable->setSortingEnabled(true);
    pTable->setRowCount(qCells.size());
}

// ---------------------------------------------------------------------------
// Name, position, cut side and initial values

void CRegionDataDock::on_m_pNameE_editingFinished()
{
    const QString sText = m_pUi->m_pNameE->text();
    CRegionPhantom* pPhantom = ShownPhantom();
    // editingFinished fires on Enter and again when the field loses focus, so the comparison with
    // the stored name keeps the second signal from starting another action. An empty name is not
    // stored, whereas an empty position name is accepted below.
    if (m_bRefreshing || sText.isEmpty() || !pPhantom || sText == pPhantom->GetText(0))
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pPhantom->SetText(0, sText);
    pSimulation->endAction(false);
    pPhantom->RefreshSelectables(-1);
    setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
}

void CRegionDataDock::on_m_pPosNameE_editingFinished()
{
    const QString sText = m_pUi->m_pPosNameE->text();
    CRegionPhantom* pPhantom = ShownPhantom();
    if (m_bRefreshing || !pPhantom || sText == pPhantom->GetPositionName())
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pPhantom->SetPositionName(sText);
    pSimulation->endAction(false);
    pPhantom->RefreshSelectables(-1);
    setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
}

void CRegionDataDock::on_m_pExternalCB_currentIndexChanged(int nIndex)
{
    CRegionPhantom* pPhantom = ShownPhantom();
    if (!pPhantom)
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    // Index 1 stands for true and any other index for false, the mapping RefreshAll uses when it
    // sets the combo box.
    pPhantom->SetBool("External", nIndex == 1, false);
    pSimulation->endAction(false);
}

void CRegionDataDock::on_m_pInitialParameterCB_clicked(bool bChecked)
{
    EnableParameterControls(bChecked);
    CRegionPhantom* pPhantom = ShownPhantom();
    if (m_bRefreshing || !pPhantom)
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pPhantom->SetBool("IsShape", bChecked, false);
    pSimulation->endAction(false);
}

// Stores one initial value from its field. Blank text stores NotSet, a valid number stores that
// number, and text that is not a valid number stores nothing and stays in the field, still counted
// as changed.
void CRegionDataDock::ApplyParameter(const QString& sName, CLineEdit* pEdit)
{
    CRegionPhantom* pPhantom = ShownPhantom();
    if (m_bRefreshing || !pPhantom || !IsEditTextChanged(pEdit))
        return;
    double dValue = CPhantom::NotSet;
    if (!pEdit->text().trimmed().isEmpty()) {
        if (!pEdit->IsValueValid())
            return;
        dValue = pEdit->GetValue();
    }
    // Makes the accepted text the new reference for IsEditTextChanged; without this, the next loss
    // of focus would store the same value in a further action.
    ShowEditText(pEdit, pEdit->text());
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pPhantom->SetDouble(QString("Parameter.%1").arg(sName), dValue, CPhantom::NotSet);
    pSimulation->endAction(false);
}

// The name passed by each of these slots must be the one RefreshAll shows in the same field,
// otherwise an edit would be stored under one parameter and read back from another.
void CRegionDataDock::on_m_pUE_editingFinished()
{
    ApplyParameter("Vx", m_pUi->m_pUE);
}

void CRegionDataDock::on_m_pVE_editingFinished()
{
    ApplyParameter("Vy", m_pUi->m_pVE);
}

void CRegionDataDock::on_m_pWE_editingFinished()
{
    ApplyParameter("Vz", m_pUi->m_pWE);
}

void CRegionDataDock::on_m_pPE_editingFinished()
{
    ApplyParameter("Pressure", m_pUi->m_pPE);
}

void CRegionDataDock::on_m_pTE_editingFinished()
{
    ApplyParameter("Temperature", m_pUi->m_pTE);
}

void CRegionDataDock::on_m_pGasFractionE_editingFinished()
{
    ApplyParameter("GasFraction", m_pUi->m_pGasFractionE);
}

void CRegionDataDock::on_m_pVaporFractionE_editingFinished()
{
    ApplyParameter("VaporFraction", m_pUi->m_pVaporFractionE);
}

// ---------------------------------------------------------------------------
// The box and its picked corners

void CRegionDataDock::ApplyBox()
{
    if (m_bRefreshing)
        return;
    // Finishing an edit in a box field gives up a pending pick, so a later click in the view
    // cannot overwrite what was typed.
    EndPick();
    CRegionPhantom* pPhantom = ShownPhantom();
    if (!pPhantom)
        return;
    DVector3D dStart = pPhantom->GetStart();
    DVector3D dEnd = pPhantom->GetEnd();
    const QVector<CLineEdit*> qBox = BoxEdits();
    bool bChanged = false;
    for (int i = 0; i < 6; ++i) {
        CLineEdit* pEdit = qBox[i];
        // A field the user left as the dock filled it keeps the stored value
        // at full precision.
        if (!IsEditTextChanged(pEdit))
            continue;
        // Picks the component behind field i: i = 1 is dStart[1], i = 5 is dEnd[2]. As a
        // reference, it lets the lines below write straight into the local corner.
        double& dComponent = i < 3 ? dStart[i] : dEnd[i - 3];
        if (pEdit->text().trimmed().isEmpty())
            dComponent = CPhantom::NotSet;
        else if (pEdit->IsValueValid())
            dComponent = pEdit->GetValue();
        else
            continue;
        ShowEditText(pEdit, pEdit->text());
        bChanged = true;
    }
    if (!bChanged)
        return;
    // Both corners go into one action, so undoing it restores the whole box in a single step. The
    // views are updated after the action has ended.
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pPhantom->SetStart(dStart);
    pPhantom->SetEnd(dEnd);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

// The six box slots all run ApplyBox, which examines every field, so it does not matter which one
// sent the signal.
void CRegionDataDock::on_m_pXminE_editingFinished()
{
    ApplyBox();
}

void CRegionDataDock::on_m_pYminE_editingFinished()
{
    ApplyBox();
}

void CRegionDataDock::on_m_pZminE_editingFinished()
{
    ApplyBox();
}

void CRegionDataDock::on_m_pXmaxE_editingFinished()
{
    ApplyBox();
}

void CRegionDataDock::on_m_pYmaxE_editingFinished()
{
    ApplyBox();
}

void CRegionDataDock::on_m_pZmaxE_editingFinished()
{
    ApplyBox();
}

void CRegionDataDock::StartPick(qint64 nCorner)
{
    // Pressing the other corner's button during a pick just replaces the corner; the dock stays
    // the receiver of the clicks.
    m_nPickCorner = nCorner;
    emit SignalMouseClickReceiver(this);
}

void CRegionDataDock::EndPick()
{
    // ApplyBox calls this on ordinary edits too. Without the test, each of them would emit a null
    // receiver although this dock had no pick pending.
    if (m_nPickCorner != 0 && m_nPickCorner != 1)
        return;
    m_nPickCorner = -1;
    emit SignalMouseClickReceiver(nullptr);
}

void CRegionDataDock::on_m_pStartB_clicked()
{
    StartPick(0);
}

void CRegionDataDock::on_m_pEndB_clicked()
{
    StartPick(1);
}

void CRegionDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    if (m_nPickCorner != 0 && m_nPickCorner != 1) {
        // A click that arrives with no pick pending changes no field; the null receiver asks for
        // no further clicks.
        emit SignalMouseClickReceiver(nullptr);
        return;
    }
    const QVector<CLineEdit*> qBox = BoxEdits();
    const int nFirst = m_nPickCorner == 0 ? 0 : 3;
    {
        // The guard covers only the filling and must end with this block, because ApplyBox returns
        // at once while m_bRefreshing is set. Plain setText is used, not ShowEditText, which would
        // make the picked text the reference and hide the change from ApplyBox.
        CRefreshGuard qGuard(this);
        for (int i = 0; i < 3; ++i)
            qBox[nFirst + i]->setText(QString::number(dPoint[i], 'g', 6));
    }
    // The picked texts differ from what the dock showed, so ApplyBox stores
    // them; it also ends the pick.
    const qint64 nCorner = m_nPickCorner;
    ApplyBox();
    // ApplyBox normally has reset the corner to -1 by now. The corner is still the same if
    // ApplyBox returned before its own EndPick, and then the pick is ended here.
    if (m_nPickCorner == nCorner)
        EndPick();
}

// ---------------------------------------------------------------------------
// The subject tables

void CRegionDataDock::DropMimeData(qint64 nTableId, const QMimeData* pMime)
{
    CRegionPhantom* pPhantom = ShownPhantom();
    SItemPanelDrag sDrag;
    if (!pPhantom || !ReadItemListDrag(pMime, sDrag))
        return;
    // Besides -1, the accepted tags are the two table ids that FillMimeData writes, so rows can be
    // dragged between the tables. Item ids from another simulation would name other items here, so
    // such a drag is ignored.
    if ((sDrag.m_nTag != -1 && sDrag.m_nTag != 0 && sDrag.m_nTag != 1) || sDrag.m_nSimulationId != GetSimulationId() ||
        sDrag.m_qItemIds.isEmpty())
        return;
    const int nList = nTableId == 1 ? 1 : 0;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    for (int i = 0; i < sDrag.m_qItemIds.size(); ++i)
        if (IsPhantomSubjectMask(sDrag.m_qMasks.at(i)))
            AddPhantomSubject(pPhantom, sDrag.m_qItemIds.at(i), nList);
    pSimulation->endAction(false);
    // The dragged rows may have come from the other table, so both are read back from the phantom.
    RefreshKillList();
    RefreshReviveList();
}

QMimeData* CRegionDataDock::FillMimeData(qint64 nTableId, const QList<QTableWidgetItem*>& qItems)
{
    SItemPanelDrag sDrag;
    sDrag.m_nTag = nTableId;
    sDrag.m_nViewId = FindActiveViewId();
    sDrag.m_nSimulationId = GetSimulationId();
    ISimulation* pSimulation = FindSimulation();
    // With the simulation gone, the drag data carries an empty item list, which DropMimeData turns
    // away.
    if (!pSimulation)
        return NewItemDragData(sDrag);
    const QList<QTableWidgetItem*>& qCells = nTableId == 1 ? m_qReviveCells : m_qKillCells;
    const QVector<qint64>& qIds = nTableId == 1 ? m_qReviveIds : m_qKillIds;
    for (QTableWidgetItem* pCell : qItems) {
        const int nIndex = qCells.indexOf(pCell);
        if (nIndex < 0)
            continue;
        if (const CItem* pItem = pSimulation->FindItem(qIds.at(nIndex), -1)) {
            // Id and mask are appended together, because DropMimeData reads entry i of both lists
            // as one item. Subjects that can no longer be found are left out of the drag.
            sDrag.m_qItemIds.append(qIds.at(nIndex));
            sDrag.m_qMasks.append(pItem->GetSelectableMask());
        }
    }
    return NewItemDragData(sDrag);
}

void CRegionDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId)
{
    CRegionPhantom* pPhantom = ShownPhantom();
    if (!pPhantom)
        return;
    const int nList = nTableId != 0 ? 1 : 0;
    const QList<QTableWidgetItem*>& qCells = nList == 1 ? m_qReviveCells : m_qKillCells;
    const QVector<qint64> qIds = nList == 1 ? m_qReviveIds : m_qKillIds;
    // The ids are collected before anything is removed, while the cells still match the lists, and
    // each id is taken once even if its cell is passed twice.
    QVector<qint64> qRemoved;
    for (QTableWidgetItem* pCell : qItems) {
        const int nIndex = qCells.indexOf(pCell);
        if (nIndex >= 0 && !qRemoved.contains(qIds.at(nIndex)))
            qRemoved.append(qIds.at(nIndex));
    }
    SubjectTable(nList)->clearSelection();
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    for (qint64 nId : qRemoved) {
        // The item is taken out of both lists, whichever table the deletion came from.
        RemovePhantomSubject(pPhantom, nId, 1);
        RemovePhantomSubject(pPhantom, nId, 0);
    }
    pSimulation->endAction(false);
    RefreshSubjectList(nList);
}

void CRegionDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId)
{
    if (eButton != Qt::RightButton || (nTableId != 0 && nTableId != 1))
        return;
    CTableWidget* pTable = SubjectTable(int(nTableId));
    QAction* pSelect = nTableId == 1 ? m_pUi->actionSelect_Revive_Items : m_pUi->actionSelect_Kill_Items;
    QAction* pModify = nTableId == 1 ? m_pUi->actionModify_Revive_Items : m_pUi->actionModify_Killed_Items;
    // The select action is enabled only with rows selected. The menu shows both texts regardless,
    // so the disabled state is what stops an empty selection.
    pSelect->setEnabled(!pTable->selectedItems().isEmpty());
    const int nChoice = UserPrompt()->ChooseFromMenu({pSelect->text(), pModify->text()}, QCursor::pos());
    // A disabled action does not run when triggered.
    if (nChoice == 0)
        pSelect->trigger();
    else if (nChoice == 1)
        pModify->trigger();
}

void CRegionDataDock::SelectSubjectRows(int nList)
{
    const QList<QTableWidgetItem*>& qCells = nList == 1 ? m_qReviveCells : m_qKillCells;
    const QVector<qint64>& qIds = nList == 1 ? m_qReviveIds : m_qKillIds;
    QVector<qint64> qSelected;
    // Selected cells are turned into ids through the cell list, because sorting may have put the
    // rows in another order than the ids.
    for (QTableWidgetItem* pCell : SubjectTable(nList)->selectedItems()) {
        const int nIndex = qCells.indexOf(pCell);
        if (nIndex >= 0 && !qSelected.contains(qIds.at(nIndex)))
            qSelected.append(qIds.at(nIndex));
    }
    CSelectableManager::Instance()->SelectItems(FindActiveViewId(), GetSimulationId(), qSelected);
}

void CRegionDataDock::on_actionSelect_Kill_Items_triggered()
{
    SelectSubjectRows(0);
}

void CRegionDataDock::on_actionSelect_Revive_Items_triggered()
{
    SelectSubjectRows(1);
}

void CRegionDataDock::RunSubjectCheckList(int nList)
{
    CRegionPhantom* pPhantom = ShownPhantom();
    if (!pPhantom)
        return;
    ISimulation* pSimulation = FindSimulation();
    const qint64 nViewId = FindActiveViewId();
    // The check list works with selectable ids of one view, the phantom with item ids. The view id
    // is kept from before the dialog so that the checked entries are converted back in the same
    // view.
    const QVector<qint64> qPreset = pSimulation->GetSelectableIdsOfItems(GetPhantomSubjects(pPhantom, nList), nViewId);
    CCheckList qDialog;
    qDialog.setWindowTitle(QString("Phantom: %1").arg(pPhantom->GetDisplayText()));
    qDialog.SetupBySelectableMask(true, GetSimulationId(), nViewId,
                                  QString("Check Phantom %1 Items").arg(pPhantom->GetDisplayText()), {512, 256, 128},
                                  qPreset, QVector<qint64>());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The dialog may have outlived the phantom.
    pPhantom = ShownPhantom();
    if (!pPhantom)
        return;
    const QVector<qint64> qNew = pSimulation->GetItemIdsOfSelectables(qDialog.m_qCheckedIdList, nViewId);
    const QVector<qint64> qOld = nList == 1 ? m_qReviveIds : m_qKillIds;
    SubjectTable(nList)->clearSelection();
    pSimulation->startAction();
    // Only the difference is applied. With old ids {4, 7} and checked ids {7, 9}, item 4 is
    // removed, 9 is added and 7 is left alone.
    for (qint64 nId : qOld)
        if (!qNew.contains(nId)) {
            RemovePhantomSubject(pPhantom, nId, 1);
            RemovePhantomSubject(pPhantom, nId, 0);
        }
    for (qint64 nId : qNew)
        if (!qOld.contains(nId))
            AddPhantomSubject(pPhantom, nId, nList);
    pSimulation->endAction(false);
    RefreshKillList();
    RefreshReviveList();
}

void CRegionDataDock::on_actionModify_Killed_Items_triggered()
{
    RunSubjectCheckList(0);
}

void CRegionDataDock::on_actionModify_Revive_Items_triggered()
{
    RunSubjectCheckList(1);
}
