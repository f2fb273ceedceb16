/*
 * Shows the bound iso-surface and writes the user's changes back to it. The iso value is held in
 * three places, the selectable, the slider and the value field, and most code here keeps them
 * equal. UpdateValueControls sets all three from the variable's range, while SlotValueChanged and
 * on_m_pValueCurE_editingFinished start from the slider and from typed text. m_bUpdatingWidgets
 * stops the dock's own widget changes from counting as user input, and m_bRefreshing stops
 * RefreshDock from entering itself.
 */
#include "postprocessing/isosurfacedatadock.h"

#include "ui_isosurfacedatadock.h"

#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QScopedValueRollback>

#include <cmath>

namespace {
// Empty for -1 and for an id that finds no variable, so the field goes blank instead of keeping an
// old name.
QString IsoVariableName(qint64 nId)
{
    const IVariable* pVariable = nId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nId);
    return pVariable ? pVariable->GetName() : QString();
}
} // namespace

CISOSurfaceDataDock::CISOSurfaceDataDock(QWidget* pParent)
    : CDerivedDataDock(3, pParent), m_pUi(new Ui::CISOSurfaceDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    // With a range that is not fixed, the slider can widen to take in a typed value, which
    // on_m_pValueCurE_editingFinished relies on.
    m_pUi->m_pValueSlider->m_bFixedRange = false;
    m_pUi->m_pValueSlider->SetInverted(false);
    connect(m_pUi->m_pItemList, &CTableWidget::SignalDeleteItem, this, &CISOSurfaceDataDock::SlotDeleteItem);
    connect(m_pUi->m_pItemList, &CTableWidget::SignalMouseRelease, this, &CISOSurfaceDataDock::SlotMouseRelease);
    connect(m_pUi->m_pValueSlider, &CSingleSlider::Changed, this, &CISOSurfaceDataDock::SlotValueChanged);
    // The value range is that of the view's current time.
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTimeChanged, this,
            [this](qint64 nViewId, qint64 nSimulationId) {
                // Changes in other views or simulations are ignored. Passing the dock as context
                // ends the connection when the dock is destroyed.
                if (nViewId == m_nViewId && nSimulationId == m_nSimulationId && IsoSurface())
                    RefreshDock();
            });
    ConnectCommonWidgets(m_pUi->m_pTransparencySlider, m_pUi->m_pTransparencySpinBox, m_pUi->m_pColormapB,
                         m_pUi->m_pCloseB, nullptr, nullptr);
    m_pUi->m_pItemList->m_pMimeHandler = this;
    m_pUi->m_pItemList->setAcceptDrops(true);
    m_pUi->m_pItemList->setDragEnabled(false);
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        ClearDisplay();
    }
}

CISOSurfaceDataDock::~CISOSurfaceDataDock()
{
    delete m_pUi;
}

CISOSurfaceSelectable* CISOSurfaceDataDock::IsoSurface() const
{
    return dynamic_cast<CISOSurfaceSelectable*>(GetBoundSelectable());
}

// The rows hold item ids, not selectable ids, so the comparison uses GetItemId().
bool CISOSurfaceDataDock::IsSubjectRow(ISelectable* pSelectable) const
{
    return m_qRowSubjectIds.contains(pSelectable->GetItemId());
}

void CISOSurfaceDataDock::ClearDisplay()
{
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    m_pUi->m_pVariableE->clear();
    m_pUi->m_pColorVariableE->clear();
    // The end fields below repeat this range of 0 to 0, while the current value is left blank
    // because there is none.
    m_pUi->m_pValueSlider->SetRange(0.0, 0.0);
    m_pUi->m_pValueMinE->setText("0");
    m_pUi->m_pValueMaxE->setText("0");
    m_pUi->m_pValueCurE->clear();
    ClearSubjectRows(m_pUi->m_pItemList);
    setWindowTitle("ISO Surface: Not Selected");
    update();
}

void CISOSurfaceDataDock::RefreshDock()
{
    // A write-back of the clamped value updates the selectable again.
    if (m_bRefreshing)
        return;
    // UpdateValueControls, called below, writes the value to the surface, and that update can lead
    // back here. The inner call can be dropped, since the outer one fills the widgets with the
    // value just written.
    const QScopedValueRollback<bool> qRefreshing(m_bRefreshing, true);
    CISOSurfaceSelectable* pIso = IsoSurface();
    setWindowTitle(pIso ? "Modify ISO Surface" : "ISO Surface: Not Selected");
    m_bShowsNone = !pIso;
    if (!pIso) {
        ClearDisplay();
        setEnabled(false);
        return;
    }
    setEnabled(true);
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        m_pUi->m_pVariableE->setText(IsoVariableName(pIso->GetIsoVariableId()));
        m_pUi->m_pColorVariableE->setText(IsoVariableName(pIso->GetScalarVariableId()));
        ShowColormapIcon(m_pUi->m_pColormapB, pIso);
        ShowTransparency(TransparencyOf(pIso));
        UpdateValueControls();
        SlotRefreshRelativeLists();
    }
    update();
}

// Takes the limits from the iso variable, brings the value within them and shows the result. Ends
// or values typed beyond the variable's range therefore last only until this runs again, for
// example on a time change.
void CISOSurfaceDataDock::UpdateValueControls()
{
    CISOSurfaceSelectable* pIso = IsoSurface();
    if (!pIso)
        return;
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    const double dValue = pIso->GetIsoValue();
    IVariable* pVariable = pIso->GetIsoVariableId() == -1
                               ? nullptr
                               : CVariableManager::Instance()->GetVariable(pIso->GetIsoVariableId());
    double dMin = 0.0;
    double dMax = 1.0;
    double dNew = dValue;
    if (pVariable) {
        const SValueRange qRange = pVariable->GetValueRange(m_nViewId, m_nSimulationId, -1);
        // A range whose first value exceeds its second stands for no values. A surface at 3.5 then
        // keeps 3.5, and both ends of the slider are set to 3.5 as well.
        if (qRange.first <= qRange.second) {
            dMin = qRange.first;
            dMax = qRange.second;
            dNew = CISOSurfaceSelectable::ValueWithinRange(dValue, qRange);
        } else {
            // No values to range over (nothing loaded): the value stays as it is.
            dMin = dMax = dValue;
        }
    } else {
        // Without a variable the range is 0 to 1: 1.7 becomes 1, -0.3 becomes 0, and 0.4 stays. A
        // NaN fails both comparisons and becomes 0.
        dNew = dValue > 1.0 ? 1.0 : (dValue > 0.0 ? dValue : 0.0);
    }
    pIso->SetIsoValue(dNew);
    // The range goes in before the value, so the value is placed on the new scale and not on that
    // of the previous variable.
    m_pUi->m_pValueSlider->SetRange(dMin, dMax);
    m_pUi->m_pValueSlider->SetValue(0, dNew);
    m_pUi->m_pValueMinE->setText(NumberText(dMin));
    m_pUi->m_pValueMaxE->setText(NumberText(dMax));
    m_pUi->m_pValueCurE->setText(NumberText(dNew));
}

void CISOSurfaceDataDock::SlotValueChanged(double dValue)
{
    if (m_bUpdatingWidgets)
        return;
    m_pUi->m_pValueCurE->setText(NumberText(dValue));
    if (CISOSurfaceSelectable* pIso = IsoSurface()) {
        // Raised around writes that come from the user, here and for typed values, but not around
        // the write in UpdateValueControls.
        const QScopedValueRollback<bool> qWriting(m_bWritingValue, true);
        pIso->SetIsoValue(dValue);
    }
    RedrawView();
}

// Text that cannot be read as a number leaves the surface and the slider as they are.
// ApplyRangeEnd also calls this directly to pass on a moved value.
void CISOSurfaceDataDock::on_m_pValueCurE_editingFinished()
{
    double dValue = 0.0;
    if (m_bUpdatingWidgets || !ReadEditNumber(m_pUi->m_pValueCurE, dValue))
        return;
    // Typed values are not clamped to the range: the slider widens.
    if (CISOSurfaceSelectable* pIso = IsoSurface()) {
        const QScopedValueRollback<bool> qWriting(m_bWritingValue, true);
        pIso->SetIsoValue(dValue);
    }
    {
        // SetValue would otherwise report back through SlotValueChanged. The end fields are read
        // from the slider afterwards, because it may have widened.
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        m_pUi->m_pValueSlider->SetValue(0, dValue);
        m_pUi->m_pValueMinE->setText(NumberText(m_pUi->m_pValueSlider->GetMinimum()));
        m_pUi->m_pValueMaxE->setText(NumberText(m_pUi->m_pValueSlider->GetMaximum()));
    }
    RedrawView();
}

// Changes one end of the slider and touches the surface only if the value has to move. With a
// range of 0 to 10 and the value at 4, a minimum of 2 changes just the slider, while a minimum of
// 6 also moves the value to 6. A maximum of 3 moves it to 3 in the same way.
void CISOSurfaceDataDock::ApplyRangeEnd(bool bMinimum)
{
    QLineEdit* pEdit = bMinimum ? m_pUi->m_pValueMinE : m_pUi->m_pValueMaxE;
    double dValue = 0.0;
    if (m_bUpdatingWidgets || !ReadEditNumber(pEdit, dValue))
        return;
    CSingleSlider* pSlider = m_pUi->m_pValueSlider;
    const double dMin = pSlider->GetMinimum();
    const double dMax = pSlider->GetMaximum();
    const double dCurrent = pSlider->GetValue(0);
    // The end never passes the other one; the value follows a moved end.
    const double dNew = bMinimum ? std::min(dValue, dMax) : std::max(dValue, dMin);
    // An end that stays where it is needs no work, so nothing is written or redrawn.
    if (dNew == (bMinimum ? dMin : dMax))
        return;
    const bool bMoveValue = bMinimum ? dNew > dCurrent : dCurrent > dNew;
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        pSlider->SetRange(bMinimum ? dNew : dMin, bMinimum ? dMax : dNew);
        if (bMoveValue) {
            pSlider->SetValue(0, dNew);
            m_pUi->m_pValueCurE->setText(pEdit->text());
        }
    }
    // Setting the text by code does not emit editingFinished, hence the direct call. It has to
    // come after the guard's block, because the slot returns at once while m_bUpdatingWidgets is
    // raised.
    if (bMoveValue)
        on_m_pValueCurE_editingFinished();
}

void CISOSurfaceDataDock::on_m_pValueMinE_editingFinished()
{
    ApplyRangeEnd(true);
}

void CISOSurfaceDataDock::on_m_pValueMaxE_editingFinished()
{
    ApplyRangeEnd(false);
}

void CISOSurfaceDataDock::on_m_pVariableB_clicked()
{
    if (!IsoSurface())
        return;
    const qint64 nId = ChooseScalarVariable();
    // The dialog ran modally: look the surface up again.
    CISOSurfaceSelectable* pIso = IsoSurface();
    // -2 means that no choice was made; -1 is passed on and leaves the surface without an iso
    // variable.
    if (nId == -2 || !pIso)
        return;
    pIso->SetIsoVariableId(nId);
    // The new variable has its own range, so the value is brought within it before the view is
    // redrawn.
    UpdateValueControls();
    m_pUi->m_pVariableE->setText(IsoVariableName(pIso->GetIsoVariableId()));
    RedrawView();
}

// The colour variable has no part in the iso value or its range, so the value controls are left
// alone.
void CISOSurfaceDataDock::on_m_pColorVariableB_clicked()
{
    if (!IsoSurface())
        return;
    const qint64 nId = ChooseScalarVariable();
    CISOSurfaceSelectable* pIso = IsoSurface();
    if (nId == -2 || !pIso)
        return;
    pIso->SetScalarVariableId(nId, false);
    m_pUi->m_pColorVariableE->setText(IsoVariableName(pIso->GetScalarVariableId()));
    RedrawView();
}

void CISOSurfaceDataDock::SlotMouseRelease(Qt::MouseButton, qlonglong) {}

// The names come from the simulation's items, so the list is emptied when either the surface or
// the simulation is missing. An item id that is not found gets no row but stays with the surface.
void CISOSurfaceDataDock::SlotRefreshRelativeLists()
{
    CISOSurfaceSelectable* pIso = IsoSurface();
    ISimulation* pSimulation = GetBoundSimulation();
    if (!pIso || !pSimulation) {
        ClearSubjectRows(m_pUi->m_pItemList);
        return;
    }
    QVector<SSubjectRow> qRows;
    for (qint64 nId : pIso->GetSubjectItemIds()) {
        CItem* pItem = pSimulation->FindItem(nId, -1);
        if (pItem)
            qRows.append({nId, pItem->GetDisplayText(), TypeIcon(pItem->GetSelectableMask())});
    }
    FillSubjectRows(m_pUi->m_pItemList, qRows, true);
}

void CISOSurfaceDataDock::DropMimeData(qint64, const QMimeData* pMime)
{
    SItemPanelDrag sDrag;
    if (!ReadSubjectDrop(pMime, sDrag) || !CSimulationManager::Instance()->GetSimulation(sDrag.m_nSimulationId))
        return;
    for (qint64 nId : sDrag.m_qSelectableIds) {
        // The drag carries selectable ids, looked up in the view and simulation it came from. The
        // surface keeps item ids, so each selectable is exchanged for its item, and those that
        // cannot carry an iso-surface are passed over.
        ISelectable* pSelectable = FindSelectable(sDrag.m_nViewId, sDrag.m_nSimulationId, nId);
        CISOSurfaceSelectable* pIso = IsoSurface();
        if (pSelectable && pIso && pSelectable->IsISOSurfaceAvailable())
            pIso->AddItem(pSelectable->GetItemId());
    }
    UpdateValueControls();
    SlotRefreshRelativeLists();
    RedrawView();
}

void CISOSurfaceDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong)
{
    const bool bDone =
        RemoveSubjectRows(m_pUi->m_pItemList, qItems, [](ISelectable* pSelectable, const QVector<qint64>& qIds) {
            auto* pIso = dynamic_cast<CISOSurfaceSelectable*>(pSelectable);
            // The rows hold item ids, so these go to RemoveItem as they are. If the selectable is
            // not an iso-surface, the loop does nothing.
            for (qint64 nId : qIds)
                if (pIso)
                    pIso->RemoveItem(nId);
        });
    if (!bDone)
        return;
    UpdateValueControls();
    SlotRefreshRelativeLists();
    RedrawView();
}
