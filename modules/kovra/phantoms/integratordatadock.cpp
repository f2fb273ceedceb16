/*
 * Edits one integrator: its name, its type with the wall condition, and a table of its subjects
 * with face and index window. RefreshAll reads the integrator into the widgets, and the edit slots
 * write single values back. While a CRefreshGuard is held, the edit slots return at m_bRefreshing,
 * so filling a widget is not taken for an edit. FillSubjectTable rebuilds m_SubjectCells and
 * m_nRowSubjectIds, through which the other methods get from a table cell to a subject id. The
 * sliders and spin boxes of the window all end in SetSubjectLimit.
 */
#include "modules/kovra/phantoms/integratordatadock.h"

#include "core/nametables.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/phantoms/integrator.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "render/selectable/selectable.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"

#include "ui_integratordatadock.h"

#include <QCursor>


namespace {

const char* const s_aszIntegratorAxisLetters[] = {"I", "J", "K"};

// The face cell: the face name (empty outside the table), a blank, and the
// window texts.
QString IntegratorFaceText(qint64 nFace, const IVector3D& nMin, const IVector3D& nMax, const IVector3D& nSize)
{
    const QStringList& qFaces = GetCoordinateRangeNames();
    return (nFace >= 0 && nFace < qFaces.size() ? qFaces.at(int(nFace)) : QString()) + QLatin1Char(' ') +
           GetIntegratorWindowText(nFace, nMin, nMax, nSize);
}

} // namespace

CIntegratorDataDock::CIntegratorDataDock(QWidget* pParent)
    : CItemDataDock(CKovraSimulation::ModuleId, CIntegrator::IntegratorMask, pParent)
    , m_pUi(new Ui::CIntegratorDataDock)
{
    {
        // setupUi connects the on_ slots by their names, and filling an empty combo box changes
        // its index from -1 to 0. Without the guard those slots would run as if the user had
        // chosen something.
        CRefreshGuard qGuard(this);
        m_pUi->setupUi(this);
        CPreferences::Instance().ApplyFontIncToWidget(this, false);
        for (CRangeSlider* pSlider : {m_pUi->m_pMDirectionSlider, m_pUi->m_pNDirectionSlider}) {
            pSlider->m_bIntegerValue = true;
            pSlider->m_bFixedRange = true;
            pSlider->SetInverted(false);
        }
        m_pUi->m_pSubjectTable->setHorizontalHeaderLabels({tr("Zone"), tr("Face")});
        m_pUi->m_pTypeCB->addItems(GetKovraIntegratorQuantityTexts());
        m_pUi->m_pSubTypeCB->addItems(GetKovraBCSubTypeTexts(0, 4));
        m_pUi->m_pFaceCB->addItems(GetCoordinateRangeNames());
        // Face and window belong to a single subject, so they stay hidden until a table row is
        // current.
        m_pUi->m_pFaceCB->hide();
        m_pUi->m_pFaceT->hide();
        m_pUi->m_pLimitW->hide();
    }
    // These slots do not have the on_ names that setupUi connects, so they are connected by hand.
    connect(m_pUi->m_pMDirectionSlider, &CRangeSlider::MinValueChanged, this, &CIntegratorDataDock::SlotMMinChanged);
    connect(m_pUi->m_pMDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CIntegratorDataDock::SlotMMaxChanged);
    connect(m_pUi->m_pNDirectionSlider, &CRangeSlider::MinValueChanged, this, &CIntegratorDataDock::SlotNMinChanged);
    connect(m_pUi->m_pNDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CIntegratorDataDock::SlotNMaxChanged);
    connect(m_pUi->m_pSubjectTable, &CTableWidget::SignalDeleteItem, this, &CIntegratorDataDock::SlotDeleteItem);
    connect(m_pUi->m_pSubjectTable, &CTableWidget::SignalMouseRelease, this, &CIntegratorDataDock::SlotMouseRelease);
    ClearControls();
}

CIntegratorDataDock::~CIntegratorDataDock()
{
    delete m_pUi;
}

CIntegrator* CIntegratorDataDock::FindIntegrator() const
{
    return dynamic_cast<CIntegrator*>(FindSingleItem());
}

bool CIntegratorDataDock::IsAnalysis() const
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    return pSimulation && pSimulation->GetMode() != 0;
}

// Each row adds two cells to m_SubjectCells, zone then face, and one id to m_nRowSubjectIds, so
// half the cell index is the place of the id: cells 4 and 5 both lead to id 2 of the list, counted
// from 0. The search goes by cell and not by row number. The result is -1 without a current row or
// with an unknown cell.
qint64 CIntegratorDataDock::GetCurrentSubjectId() const
{
    const int nRow = m_pUi->m_pSubjectTable->currentRow();
    const int nIndex = nRow < 0 ? -1 : m_SubjectCells.indexOf(m_pUi->m_pSubjectTable->item(nRow, 0));
    return nIndex < 0 ? -1 : m_nRowSubjectIds.value(nIndex / 2, -1);
}

// ---------------------------------------------------------------------------
// Filling the widgets

void CIntegratorDataDock::RefreshAll()
{
    CIntegrator* pIntegrator = FindIntegrator();
    if (!pIntegrator) {
        ClearControls();
        SetControlsEnabled(false, false);
        return;
    }
    {
        CRefreshGuard qGuard(this);
        SetControlsEnabled(true, IsAnalysis());
        ShowEditText(m_pUi->m_pNameE, pIntegrator->GetText(0));
        const qint64 nType = pIntegrator->GetInt("IntegratorType", CIntegrator::DefaultType);
        m_pUi->m_pTypeCB->setCurrentIndex(nType >= 0 && nType < m_pUi->m_pTypeCB->count() ? int(nType) : -1);
        ShowSubTypeRow(nType, pIntegrator->GetInt("IntegratorSubType", CIntegrator::DefaultSubType));
        FillSubjectTable();
        // FillSubjectTable restores the current row with the table's signals blocked, so the slot
        // that normally updates the window widgets does not run and they are filled here.
        UpdateLimits();
    }
    UpdateTitle();
    update();
}

// Only a force integration (type 0) has a wall condition. For other types the row is hidden, but
// the stored sub type stays and shows again when the type goes back to 0. The type slot calls this
// outside a refresh, hence the guard of its own.
void CIntegratorDataDock::ShowSubTypeRow(qint64 nType, qint64 nSubType)
{
    CRefreshGuard qGuard(this);
    const bool bForce = nType == 0;
    m_pUi->m_pSubTypeT->setVisible(bForce);
    m_pUi->m_pSubTypeCB->setVisible(bForce);
    m_pUi->m_pSubTypeCB->setEnabled(bForce && !IsAnalysis());
    if (bForce)
        m_pUi->m_pSubTypeCB->setCurrentIndex(
            nSubType >= 0 && nSubType < m_pUi->m_pSubTypeCB->count() ? int(nSubType) : -1);
}

void CIntegratorDataDock::ClearControls()
{
    {
        CRefreshGuard qGuard(this);
        ShowEditText(m_pUi->m_pNameE, tr("None"));
        m_pUi->m_pSubjectTable->setRowCount(0);
        m_SubjectCells.clear();
        m_nRowSubjectIds.clear();
        UpdateTitle();
    }
    update();
}

void CIntegratorDataDock::SetControlsEnabled(bool bEnable, bool bAnalysis)
{
    const bool b = bEnable && !bAnalysis;
    const QList<QWidget*> qWidgets{
        m_pUi->m_pNameT,          m_pUi->m_pNameE,          m_pUi->m_pTypeT,
        m_pUi->m_pTypeCB,         m_pUi->m_pSubTypeT,       m_pUi->m_pSubTypeCB,
        m_pUi->m_pMDirectionT,    m_pUi->m_pMDirectionStartE, m_pUi->m_pMDirectionSlider,
        m_pUi->m_pMDirectionEndE, m_pUi->m_pNDirectionT,    m_pUi->m_pNDirectionStartE,
        m_pUi->m_pNDirectionSlider, m_pUi->m_pNDirectionEndE, m_pUi->m_pSubjectTable};
    for (QWidget* pWidget : qWidgets)
        pWidget->setEnabled(b);
}

// Goes by the first shown id and not by FindIntegrator, so the title can name an item even where
// no single integrator is found.
void CIntegratorDataDock::UpdateTitle()
{
    const ISimulation* pSimulation = FindSimulation();
    const CItem* pFirst =
        pSimulation && !GetItemIds().isEmpty() ? pSimulation->FindItem(GetItemIds().first(), -1) : nullptr;
    setWindowTitle(pFirst ? tr("Integrator: %1").arg(pFirst->GetDisplayText()) : tr("Integrator: Not Selected"));
}

void CIntegratorDataDock::FillSubjectTable()
{
    CTableWidget* pTable = m_pUi->m_pSubjectTable;
    // Must be read before the lists are cleared, since GetCurrentSubjectId searches them. The row
    // is found again by this id at the end.
    const qint64 nCurrent = GetCurrentSubjectId();
    m_SubjectCells.clear();
    m_nRowSubjectIds.clear();
    const CIntegrator* pIntegrator = FindIntegrator();
    if (!pIntegrator) {
        pTable->setRowCount(0);
        return;
    }
    const ISimulation* pSimulation = FindSimulation();
    const QVector<qint64> qSubjects = pIntegrator->GetSubjectIds();
    const bool bBlocked = pTable->blockSignals(true);
    pTable->setRowCount(qSubjects.size());
    // With sorting on, a row could move as soon as its first cell is set, and the second cell
    // would land in another row.
    pTable->setSortingEnabled(false);
    IModuleInterface* pModule =
        CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId());
    for (qint64 nSubject : qSubjects) {
        const CItem* pZone = pIntegrator->GetSubjectZone(nSubject);
        // A subject whose zone is not found gets no row but stays in the integrator. With subjects
        // 1, 2, 3 and no zone for 2, rows 0 and 1 show 1 and 3, and the row count drops from 3 to
        // 2 after the loop.
        if (!pZone)
            continue;
        const int nRow = m_nRowSubjectIds.size();
        auto* pZoneCell = new QTableWidgetItem(pZone->GetDisplayText());
        CPreferences::Instance().ApplyFontIncToTableItem(pZoneCell, false);
        pZoneCell->setData(Qt::DecorationRole, pModule ? pModule->GetItemTypeIcon(pZone->GetSelectableMask()) : QIcon());
        auto* pFaceCell =
            new QTableWidgetItem(IntegratorFaceText(pIntegrator->GetSubjectFace(nSubject),
                                                    pIntegrator->GetSubjectIJKMin(nSubject),
                                                    pIntegrator->GetSubjectIJKMax(nSubject), pZone->GetDimensions()));
        CPreferences::Instance().ApplyFontIncToTableItem(pFaceCell, false);
        pTable->setItem(nRow, 0, pZoneCell);
        pTable->setItem(nRow, 1, pFaceCell);
        // The table owns the cells and deletes those that setItem replaces, so the pointers kept
        // here are good only until the next fill.
        m_SubjectCells << pZoneCell << pFaceCell;
        m_nRowSubjectIds << nSubject;
    }
    pTable->setRowCount(m_nRowSubjectIds.size());
    const int nRow = m_nRowSubjectIds.indexOf(nCurrent);
    pTable->setCurrentCell(nRow, nRow < 0 ? -1 : 0);
    pTable->blockSignals(bBlocked);
    // The former subject has no row any more. The signals were blocked, so the slot is called
    // directly to hide the face and window widgets.
    if (nRow < 0)
        on_m_pSubjectTable_currentCellChanged(-1, -1, -1, -1);
}

void CIntegratorDataDock::UpdateLimits()
{
    const CIntegrator* pIntegrator = FindIntegrator();
    const qint64 nSubject = GetCurrentSubjectId();
    const CItem* pZone = pIntegrator && nSubject != -1 ? pIntegrator->GetSubjectZone(nSubject) : nullptr;
    if (!pZone)
        return;
    CRefreshGuard qGuard(this);
    const qint64 nFace = pIntegrator->GetSubjectFace(nSubject);
    // A face outside the table (a damaged file) shows the window of a K face.
    const int a = nFace >= 0 && nFace <= 5 ? int(nFace / 2) : 2;
    const IVector3D nSize = pZone->GetDimensions();
    const IVector3D nMin = pIntegrator->GetSubjectIJKMin(nSubject);
    const IVector3D nMax = pIntegrator->GetSubjectIJKMax(nSubject);
    QLabel* pLabels[2] = {m_pUi->m_pMDirectionT, m_pUi->m_pNDirectionT};
    QSpinBox* pStarts[2] = {m_pUi->m_pMDirectionStartE, m_pUi->m_pNDirectionStartE};
    QSpinBox* pEnds[2] = {m_pUi->m_pMDirectionEndE, m_pUi->m_pNDirectionEndE};
    CRangeSlider* pSliders[2] = {m_pUi->m_pMDirectionSlider, m_pUi->m_pNDirectionSlider};
    for (int nRow = 0; nRow < 2; ++nRow) {
        // The two in-face axes follow the normal one cyclically. A J face has a = 1, so M is (1 +
        // 1) % 3 = 2, K, and N is (1 + 2) % 3 = 0, I. SetSubjectLimit uses the same order and has
        // to stay in step.
        const int x = (a + 1 + nRow) % 3;
        pLabels[nRow]->setText(QString("%1 [%2]").arg(QLatin1String(s_aszIntegratorAxisLetters[x])).arg(nSize[x]));
        // The range comes before the value because a spin box clamps to its range: with 1 to 9
        // left from another zone, 12 would show as 9. Start ends at the stored maximum and End
        // begins at the stored minimum, so the two cannot be moved past each other.
        pStarts[nRow]->setRange(1, ClampToSpinValue(nMax[x]));
        pStarts[nRow]->setValue(ClampToSpinValue(nMin[x]));
        pEnds[nRow]->setRange(ClampToSpinValue(nMin[x]), ClampToSpinValue(nSize[x]));
        pEnds[nRow]->setValue(ClampToSpinValue(nMax[x]));
        pSliders[nRow]->SetRange(1.0, double(nSize[x]));
        // The slider takes the values from the spin boxes, after clamping, so both show the same
        // window.
        pSliders[nRow]->SetValue(0, double(pStarts[nRow]->value()));
        pSliders[nRow]->SetValue(1, double(pEnds[nRow]->value()));
    }
}

// ---------------------------------------------------------------------------
// Edits

void CIntegratorDataDock::on_m_pNameE_editingFinished()
{
    const QString sText = m_pUi->m_pNameE->text();
    CIntegrator* pIntegrator = FindIntegrator();
    // editingFinished also comes when the field merely loses the focus. The comparison with the
    // stored name keeps that from adding an empty undo step.
    if (m_bRefreshing || sText.isEmpty() || !pIntegrator || sText == pIntegrator->GetText(0))
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pIntegrator->SetText(0, sText);
    pSimulation->endAction(false);
    ShowEditText(m_pUi->m_pNameE, sText);
    pIntegrator->RefreshSelectables(-1);
    UpdateTitle();
}

void CIntegratorDataDock::on_m_pTypeCB_currentIndexChanged(int nIndex)
{
    CIntegrator* pIntegrator = FindIntegrator();
    // Index -1 is how RefreshAll shows a type outside the table; it must not be stored over that
    // type.
    if (m_bRefreshing || !pIntegrator || nIndex < 0 ||
        nIndex == pIntegrator->GetInt("IntegratorType", CIntegrator::DefaultType))
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pIntegrator->SetInt("IntegratorType", nIndex, CIntegrator::DefaultType);
    ShowSubTypeRow(nIndex, pIntegrator->GetInt("IntegratorSubType", CIntegrator::DefaultSubType));
    pSimulation->endAction(false);
}

void CIntegratorDataDock::on_m_pSubTypeCB_currentIndexChanged(int nIndex)
{
    CIntegrator* pIntegrator = FindIntegrator();
    if (m_bRefreshing || !pIntegrator || nIndex < 0 ||
        nIndex == pIntegrator->GetInt("IntegratorSubType", CIntegrator::DefaultSubType))
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    // The combo index is stored as it is, so the order of the entries has to match the values
    // WriteInput tests: 0 impermeable, 1 noslip, 2 by equation set.
    pIntegrator->SetInt("IntegratorSubType", nIndex, CIntegrator::DefaultSubType);
    pSimulation->endAction(false);
}

void CIntegratorDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

// Does not test m_bRefreshing, so the widgets are shown or hidden during a refresh too.
// FillSubjectTable calls it with -1 when no row is current.
void CIntegratorDataDock::on_m_pSubjectTable_currentCellChanged(int nRow, int, int, int)
{
    const bool bRow = nRow >= 0;
    m_pUi->m_pFaceCB->setVisible(bRow);
    m_pUi->m_pFaceT->setVisible(bRow);
    m_pUi->m_pLimitW->setVisible(bRow);
    if (!bRow)
        return;
    const CIntegrator* pIntegrator = FindIntegrator();
    const qint64 nSubject = GetCurrentSubjectId();
    if (pIntegrator && nSubject != -1) {
        // Showing the face of the newly chosen subject changes the combo index, which would
        // otherwise run the face slot.
        CRefreshGuard qGuard(this);
        const qint64 nFace = pIntegrator->GetSubjectFace(nSubject);
        m_pUi->m_pFaceCB->setCurrentIndex(nFace >= 0 && nFace < m_pUi->m_pFaceCB->count() ? int(nFace) : -1);
    }
    UpdateLimits();
}

void CIntegratorDataDock::on_m_pFaceCB_currentIndexChanged(int nIndex)
{
    CIntegrator* pIntegrator = FindIntegrator();
    const qint64 nSubject = GetCurrentSubjectId();
    if (m_bRefreshing || !pIntegrator || nSubject == -1 || nIndex < 0 || nIndex == pIntegrator->GetSubjectFace(nSubject))
        return;
    // The face alone is no undo step: the window stays as it is.
    pIntegrator->SetSubjectFace(nSubject, nIndex);
    FillSubjectTable();
    UpdateLimits();
}

// Changes one end of the window along one in-face axis and leaves the other five indices as they
// are. nValue is taken as given; its limits come from the ranges UpdateLimits has set on the
// widgets.
void CIntegratorDataDock::SetSubjectLimit(bool bMDirection, bool bStart, qint64 nValue)
{
    CIntegrator* pIntegrator = FindIntegrator();
    const qint64 nSubject = GetCurrentSubjectId();
    if (m_bRefreshing || !pIntegrator || nSubject == -1)
        return;
    const qint64 nFace = pIntegrator->GetSubjectFace(nSubject);
    // UpdateLimits shows a face outside the table like a K face, but no window is stored for it.
    if (nFace < 0 || nFace > 5)
        return;
    const int c = int((nFace / 2 + (bMDirection ? 1 : 2)) % 3);
    IVector3D nMin = pIntegrator->GetSubjectIJKMin(nSubject);
    IVector3D nMax = pIntegrator->GetSubjectIJKMax(nSubject);
    (bStart ? nMin : nMax)[c] = nValue;
    {
        // Slider and spin box show the same limit, so setting one from the other can send a
        // further change signal. Under the guard that signal ends at m_bRefreshing, and one user
        // action stays one undo step.
        CRefreshGuard qGuard(this);
        CRangeSlider* pSlider = bMDirection ? m_pUi->m_pMDirectionSlider : m_pUi->m_pNDirectionSlider;
        QSpinBox* pStart = bMDirection ? m_pUi->m_pMDirectionStartE : m_pUi->m_pNDirectionStartE;
        QSpinBox* pEnd = bMDirection ? m_pUi->m_pMDirectionEndE : m_pUi->m_pNDirectionEndE;
        const int nShown = ClampToSpinValue(nValue);
        if (bStart) {
            pSlider->SetValue(0, double(nValue));
            pStart->setValue(nShown);
            // The other spin box gets the new limit as its bound: with Start at 5, End accepts
            // nothing below 5.
            pEnd->setRange(nShown, pEnd->maximum());
        } else {
            pSlider->SetValue(1, double(nValue));
            pEnd->setValue(nShown);
            pStart->setRange(pStart->minimum(), nShown);
        }
    }
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pIntegrator->SetSubjectIJKRange(nSubject, nMin, nMax);
    pSimulation->endAction(false);
    // Only the window text in the face cell is out of date; the widgets already hold the new
    // value.
    FillSubjectTable();
}

// The sliders deliver doubles, while the window holds whole indices, so the four slider slots
// convert the value first.
void CIntegratorDataDock::SlotMMinChanged(double dValue)
{
    SetSubjectLimit(true, true, TruncateSliderValue(dValue));
}

void CIntegratorDataDock::SlotMMaxChanged(double dValue)
{
    SetSubjectLimit(true, false, TruncateSliderValue(dValue));
}

void CIntegratorDataDock::SlotNMinChanged(double dValue)
{
    SetSubjectLimit(false, true, TruncateSliderValue(dValue));
}

void CIntegratorDataDock::SlotNMaxChanged(double dValue)
{
    SetSubjectLimit(false, false, TruncateSliderValue(dValue));
}

// The spin boxes deliver whole numbers, so these four slots pass them on unchanged.
void CIntegratorDataDock::on_m_pMDirectionStartE_valueChanged(int nValue)
{
    SetSubjectLimit(true, true, nValue);
}

void CIntegratorDataDock::on_m_pMDirectionEndE_valueChanged(int nValue)
{
    SetSubjectLimit(true, false, nValue);
}

void CIntegratorDataDock::on_m_pNDirectionStartE_valueChanged(int nValue)
{
    SetSubjectLimit(false, true, nValue);
}

// On a K face, N is the J axis, (2 + 2) % 3 = 1, so this sets the upper J index.
void CIntegratorDataDock::on_m_pNDirectionEndE_valueChanged(int nValue)
{
    SetSubjectLimit(false, false, nValue);
}

// ---------------------------------------------------------------------------
// Subjects

void CIntegratorDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong)
{
    if (eButton != Qt::RightButton)
        return;
    // Zones are added to the integrator of an editable simulation only.
    m_pUi->actionAdd_Zones->setEnabled(FindIntegrator() && !IsAnalysis());
    UserPrompt()->RunActionMenu({m_pUi->actionAdd_Zones}, QCursor::pos());
}

void CIntegratorDataDock::on_actionAdd_Zones_triggered()
{
    ISimulation* pSimulation = FindSimulation();
    if (!FindIntegrator() || IsAnalysis())
        return;
    const qint64 nViewId = FindActiveViewId();
    CCheckList qDialog;
    qDialog.SetupBySelectableMask(true, GetSimulationId(), nViewId, tr("Check zones to add to integrator"), {128},
                                  QVector<qint64>(), QVector<qint64>());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The dialog may have outlived the integrator.
    CIntegrator* pIntegrator = FindIntegrator();
    pSimulation = FindSimulation();
    if (!pIntegrator || !pSimulation)
        return;
    // The dialog returns ids of selectables, which are turned into item ids with the same view the
    // list was built for.
    const QVector<qint64> qZones = pSimulation->GetItemIdsOfSelectables(qDialog.m_qCheckedIdList, nViewId);
    m_pUi->m_pSubjectTable->clearSelection();
    if (qZones.isEmpty())
        return;
    pSimulation->startAction();
    // A zone that already has a subject gets another one, so several faces of one zone can be
    // integrated. Each new subject starts with the default face 4 and the whole index range. All
    // zones checked together form one undo step.
    for (qint64 nZone : qZones)
        pIntegrator->SetSubjectZoneId(pIntegrator->AddSubject(), nZone);
    pSimulation->endAction(false);
    FillSubjectTable();
}

void CIntegratorDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong)
{
    CIntegrator* pIntegrator = FindIntegrator();
    if (!pIntegrator || IsAnalysis())
        return;
    // The ids are collected before anything is removed, since the refill replaces the cells. A
    // fully selected row brings two cells with the same subject, which is kept once.
    QVector<qint64> qRemoved;
    for (QTableWidgetItem* pCell : qItems) {
        const int nIndex = m_SubjectCells.indexOf(pCell);
        const qint64 nSubject = nIndex < 0 ? -1 : m_nRowSubjectIds.value(nIndex / 2, -1);
        if (nSubject != -1 && !qRemoved.contains(nSubject))
            qRemoved.append(nSubject);
    }
    m_pUi->m_pSubjectTable->clearSelection();
    if (qRemoved.isEmpty())
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    for (qint64 nSubject : qRemoved)
        pIntegrator->RemoveSubject(nSubject);
    pSimulation->endAction(false);
    FillSubjectTable();
}

void CIntegratorDataDock::OnSelectableDeleted(ISelectable* pSelectable)
{
    CIntegrator* pIntegrator = FindIntegrator();
    const ISimulation* pSimulation = FindSimulation();
    const qint64 nZone = pSelectable->GetItemId();
    // The subjects go only when the zone itself can no longer be found in the simulation. If just
    // a selectable of a still existing zone was deleted, they stay.
    if (!pIntegrator || pSelectable->GetMask() != 128 || pSelectable->GetSimulationId() != GetSimulationId() ||
        nZone == -1 || pSimulation->FindItem(nZone, -1))
        return;
    bool bRemoved = false;
    for (qint64 nSubject : pIntegrator->GetSubjectIds())
        if (pIntegrator->GetSubjectZoneId(nSubject) == nZone) {
            pIntegrator->RemoveSubject(nSubject);
            bRemoved = true;
        }
    // A zone the integrator does not use leaves the table untouched.
    if (bRemoved)
        FillSubjectTable();
}
