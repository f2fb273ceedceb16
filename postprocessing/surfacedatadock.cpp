/*
 * Keeps the dock's fields and the bound grid surface in step in both directions. Refresh and
 * UpdateClippingWidgets write the surface's state into the widgets with m_bUpdatingWidgets set,
 * and the edit handlers return at once while it is set, so filling a field never counts as an
 * edit. A user's edit changes the surface between startAction and endAction, then corrects the
 * dependent widgets and redraws the views. The sliders have no edit path of their own: they set
 * the matching spin box, whose handler does the work. The surface is looked up anew for each
 * operation, so no pointer to it is kept here.
 */
#include "postprocessing/surfacedatadock.h"

#include "ui_surfacedatadock.h"

#include "core/item.h"
#include "core/preferences.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QScopedValueRollback>

namespace {
// Indexed by axis number, 0 to 2, as the constant direction is.
const char* const s_szSurfaceAxisLetters[] = {"I", "J", "K"};
}

CSurfaceDataDock::CSurfaceDataDock(QWidget* pParent) : CDerivedDataDock(1, pParent), m_pUi(new Ui::CSurfaceDataDock)
{
    // Creates the widgets, so it must come before all that uses m_pUi. It also connects the
    // on_<widget>_<signal> slots by name: renaming a widget or such a slot breaks its connection
    // without a compile error.
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_bBindOnlyWhenEditable = true;
    // The casts to the common base let range sliders and the single slider stand in one list. They
    // all carry grid indices, hence integer values.
    for (CMultipleHandleSlider* pSlider :
         {static_cast<CMultipleHandleSlider*>(m_pUi->m_pMDirectionSlider),
          static_cast<CMultipleHandleSlider*>(m_pUi->m_pNDirectionSlider),
          static_cast<CMultipleHandleSlider*>(m_pUi->m_pConstValueSlider)}) {
        pSlider->m_bIntegerValue = true;
        pSlider->SetInverted(false);
        pSlider->m_bFixedRange = true;
    }
    connect(m_pUi->m_pMDirectionSlider, &CRangeSlider::MinValueChanged, this, &CSurfaceDataDock::SlotMMinChanged);
    connect(m_pUi->m_pMDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CSurfaceDataDock::SlotMMaxChanged);
    connect(m_pUi->m_pNDirectionSlider, &CRangeSlider::MinValueChanged, this, &CSurfaceDataDock::SlotNMinChanged);
    connect(m_pUi->m_pNDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CSurfaceDataDock::SlotNMaxChanged);
    connect(m_pUi->m_pConstValueSlider, &CSingleSlider::Changed, this, &CSurfaceDataDock::SlotConstValueChanged);
    ConnectCommonWidgets(m_pUi->m_pTransparencySlider, m_pUi->m_pTransparencySpinBox, m_pUi->m_pColormapB,
                         m_pUi->m_pCloseB, m_pUi->m_pLineThicknessSurfaceE, m_pUi->m_pContoursE);
    // The display location can also be changed outside this dock; the signal lets the dock follow.
    connect(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableDisplayOnNodes, this,
            &CSurfaceDataDock::SlotSelectableDisplayOnNodes);
    ClearDock();
}

CSurfaceDataDock::~CSurfaceDataDock()
{
    // This frees only the structure of widget pointers; the widgets are children of the dock and
    // go with it.
    delete m_pUi;
}

// The outputs are written on failure too, and a simulation may come back although its item was not
// found. Only a non-null return value guarantees that both outputs are non-null, and the callers
// use them without further tests on that ground.
CSurfaceSelectable* CSurfaceDataDock::Surface(ISimulation** ppSimulation, CItem** ppItem) const
{
    auto* pSurface = dynamic_cast<CSurfaceSelectable*>(GetBoundSelectable());
    ISimulation* pSimulation =
        pSurface ? CSimulationManager::Instance()->GetSimulation(pSurface->GetSimulationId()) : nullptr;
    CItem* pItem = pSimulation ? pSimulation->FindItem(pSurface->GetItemId(), -1) : nullptr;
    if (ppSimulation)
        *ppSimulation = pSimulation;
    if (ppItem)
        *ppItem = pItem;
    return pItem ? pSurface : nullptr;
}

// Cells are one fewer than nodes, but at least 1, so that a flat direction keeps its single layer:
// 5 x 4 x 1 nodes show as 4 x 3 x 1 cells. Both pointers must be non-null.
IVector3D CSurfaceDataDock::Counts(CSurfaceSelectable* pSurface, CItem* pItem) const
{
    const IVector3D nNodes = pItem->GetDimensions();
    if (pSurface->IsDisplayOnNodes())
        return nNodes;
    return IVector3D(qMax<qint64>(1, nNodes.i - 1), qMax<qint64>(1, nNodes.j - 1), qMax<qint64>(1, nNodes.k - 1));
}

void CSurfaceDataDock::UpdateLineThickness()
{
    if (ISelectable* pSurface = GetBoundSelectable())
        m_pUi->m_pLineThicknessSurfaceE->setValue(pSurface->GetLineThickness());
}

// Refresh does not fill the line thickness, so it is filled here.
void CSurfaceDataDock::TakenUp(bool)
{
    UpdateLineThickness();
}

void CSurfaceDataDock::BoundSelectableDeleted()
{
    Refresh();
    CloseDock();
}

void CSurfaceDataDock::ClearDock()
{
    m_pUi->m_pDimensionE->clear();
    setWindowTitle("Surface: Not Selected");
    update();
}

// The fraction is cut off and the spin box holds the value within its range. It emits valueChanged
// only when its value really changes, which ends the loop of slider setting spin box setting
// slider.
void CSurfaceDataDock::SetSpinValue(QSpinBox* pSpin, double dValue)
{
    pSpin->setValue(int(dValue));
}

void CSurfaceDataDock::Refresh()
{
    CItem* pItem = nullptr;
    CSurfaceSelectable* pSurface = Surface(nullptr, &pItem);
    // Reached when nothing is bound and also when the simulation or the item of the surface is
    // gone.
    if (!pSurface) {
        ClearDock();
        setEnabled(false);
        return;
    }
    setEnabled(true);
    {
        // Setting a widget emits its change signal at once, and without the guard each line below
        // could start an edit of its own. The old value is restored at the end of the block, also
        // when calls are nested as with UpdateClippingWidgets.
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        const bool bNodes = pSurface->IsDisplayOnNodes();
        m_pUi->m_pDisplayOnCB->setCurrentIndex(bNodes ? 0 : 1);
        const IVector3D nCount = Counts(pSurface, pItem);
        m_pUi->m_pDimensionE->setText(QString("%1 x %2 x %3 %4")
                                          .arg(nCount.i)
                                          .arg(nCount.j)
                                          .arg(nCount.k)
                                          .arg(bNodes ? "[nodes]" : "[cells]"));
        const int nDirection = pSurface->GetConstantDirection();
        m_pUi->m_pConstDirectionCB->setCurrentIndex(nDirection);
        const qint64 nMax = nCount[nDirection];
        // The range goes before the value, because a spin box cuts a value to the range it has at
        // that moment.
        m_pUi->m_pConstValueE->setRange(1, int(nMax));
        m_pUi->m_pConstValueSlider->SetRange(1, double(nMax));
        // Node indices reach one further than cell indices: a surface on node 10 of 10 shows as 9
        // when displayed on cells. Only the shown number is capped, not the surface's index.
        const qint64 nIndex = qMin(pSurface->GetConstantIndex(nDirection), nMax);
        m_pUi->m_pConstValueE->setValue(int(nIndex));
        m_pUi->m_pConstValueSlider->SetValue(0, double(nIndex));
        UpdateClippingWidgets(nullptr);
        setWindowTitle(QString("Surface: [Zone %1]").arg(pItem->GetDisplayText()));
        const int nContours = pSurface->GetContourCount();
        m_pUi->m_pContoursE->setValue(nContours <= 0 ? 16 : nContours);
        ShowTransparency(TransparencyOf(pSurface));
        ShowColormapIcon(m_pUi->m_pColormapB, pSurface);
    }
    update();
}

// pSender is the spin box the user is editing. It is left alone so that its text is not rewritten
// while typing; null refills all fields.
void CSurfaceDataDock::UpdateClippingWidgets(QWidget* pSender)
{
    CItem* pItem = nullptr;
    CSurfaceSelectable* pSurface = Surface(nullptr, &pItem);
    if (!pSurface)
        return;
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    const IVector3D nMin = pSurface->GetRangeMinIJK();
    const IVector3D nMax = pSurface->GetRangeMaxIJK();
    const IVector3D nCount = Counts(pSurface, pItem);
    const int d = pSurface->GetConstantDirection();
    // M and N are the two axes after the constant one in cyclic order: with J constant, M is K and
    // N is I. ApplyClippingIndex uses the same rule and must stay in agreement with it.
    const int aAxes[2] = {(d + 1) % 3, (d + 2) % 3};
    QLabel* aLabels[2] = {m_pUi->m_pMDirectionT, m_pUi->m_pNDirectionT};
    QSpinBox* aStarts[2] = {m_pUi->m_pMDirectionStartE, m_pUi->m_pNDirectionStartE};
    QSpinBox* aEnds[2] = {m_pUi->m_pMDirectionEndE, m_pUi->m_pNDirectionEndE};
    CRangeSlider* aSliders[2] = {m_pUi->m_pMDirectionSlider, m_pUi->m_pNDirectionSlider};
    for (int n = 0; n < 2; ++n) {
        const int a = aAxes[n];
        aLabels[n]->setText(QString("%1 [%2]").arg(s_szSurfaceAxisLetters[a]).arg(nCount[a]));
        if (aStarts[n] != pSender) {
            // The start may go up to the current end, and the end down to the current start, so
            // the two cannot cross. A range of 3 to 8 out of 10 lets the start take 1 to 8 and the
            // end 3 to 10.
            aStarts[n]->setRange(1, int(nMax[a]));
            aStarts[n]->setValue(int(nMin[a]));
        }
        if (aEnds[n] != pSender) {
            aEnds[n]->setRange(int(nMin[a]), int(nCount[a]));
            aEnds[n]->setValue(int(nMax[a]));
        }
        aSliders[n]->SetRange(1, double(nCount[a]));
        // The handles follow the spin boxes, not the surface, so they show the values as held
        // within the ranges set above.
        aSliders[n]->SetValue(0, aStarts[n]->value());
        aSliders[n]->SetValue(1, aEnds[n]->value());
    }
}

void CSurfaceDataDock::on_m_pConstDirectionCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = nullptr;
    CItem* pItem = nullptr;
    CSurfaceSelectable* pSurface = Surface(&pSimulation, &pItem);
    // The comparison with the current direction keeps a selection without effect from leaving an
    // empty undo step.
    if (m_bUpdatingWidgets || !pSurface || nIndex < 0 || nIndex > 2 || nIndex == pSurface->GetConstantDirection())
        return;
    pSimulation->startAction();
    pSurface->SetConstantDirection(nIndex);
    pSimulation->endAction(false);
    // Another constant direction changes which axes M and N stand for, so labels, ranges and
    // values of both are filled again.
    UpdateClippingWidgets(nullptr);
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        const qint64 nMax = Counts(pSurface, pItem)[nIndex];
        m_pUi->m_pConstValueE->setRange(1, int(nMax));
        m_pUi->m_pConstValueSlider->SetRange(1, double(nMax));
        const qint64 nValue = pSurface->GetPositionIJK()[nIndex];
        m_pUi->m_pConstValueE->setValue(int(nValue));
        m_pUi->m_pConstValueSlider->SetValue(0, double(nValue));
    }
    pSimulation->UpdateViews();
}

// This looks up the surface without Surface(), so the index can be changed even when the
// simulation is not found; undo step and redraw are then left out.
void CSurfaceDataDock::on_m_pConstValueE_valueChanged(int nValue)
{
    auto* pSurface = dynamic_cast<CSurfaceSelectable*>(GetBoundSelectable());
    if (m_bUpdatingWidgets || !pSurface)
        return;
    const int d = pSurface->GetConstantDirection();
    if (nValue == pSurface->GetConstantIndex(d))
        return;
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(pSurface->GetSimulationId());
    if (pSimulation)
        pSimulation->startAction();
    pSurface->SetPosition(d, nValue);
    if (pSimulation)
        pSimulation->endAction(false);
    {
        // Guarded so that an echo from the slider cannot enter this handler again.
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        m_pUi->m_pConstValueSlider->SetValue(0, double(nValue));
    }
    if (pSimulation)
        pSimulation->UpdateViews();
}

void CSurfaceDataDock::ApplyClippingIndex(bool bM, bool bStart, int nValue)
{
    ISimulation* pSimulation = nullptr;
    CSurfaceSelectable* pSurface = Surface(&pSimulation);
    if (m_bUpdatingWidgets || !pSurface)
        return;
    const int d = pSurface->GetConstantDirection();
    const int nAxis = bM ? (d + 1) % 3 : (d + 2) % 3;
    // Both corners are copied and one component is replaced, so the other directions keep their
    // ranges.
    IVector3D nMin = pSurface->GetRangeMinIJK();
    IVector3D nMax = pSurface->GetRangeMaxIJK();
    IVector3D& nEdited = bStart ? nMin : nMax;
    if (nEdited[nAxis] == nValue)
        return;
    nEdited[nAxis] = nValue;
    pSimulation->startAction();
    pSurface->SetRangeMinIJK(nMin);
    pSurface->SetRangeMaxIJK(nMax);
    pSimulation->endAction(false);
    QSpinBox* pSender = bM ? (bStart ? m_pUi->m_pMDirectionStartE : m_pUi->m_pMDirectionEndE)
                           : (bStart ? m_pUi->m_pNDirectionStartE : m_pUi->m_pNDirectionEndE);
    // The edited field is passed as sender, but its partner still gets its new limit: raising the
    // start raises the lowest end allowed.
    UpdateClippingWidgets(pSender);
    pSimulation->UpdateViews();
}

void CSurfaceDataDock::on_m_pMDirectionStartE_valueChanged(int nValue)
{
    ApplyClippingIndex(true, true, nValue);
}

void CSurfaceDataDock::on_m_pMDirectionEndE_valueChanged(int nValue)
{
    ApplyClippingIndex(true, false, nValue);
}

void CSurfaceDataDock::on_m_pNDirectionStartE_valueChanged(int nValue)
{
    ApplyClippingIndex(false, true, nValue);
}

void CSurfaceDataDock::on_m_pNDirectionEndE_valueChanged(int nValue)
{
    ApplyClippingIndex(false, false, nValue);
}

// Dragging a handle only sets the spin box, so slider and keyboard share the same limits, undo
// step and redraw.
void CSurfaceDataDock::SlotMMinChanged(double dValue)
{
    SetSpinValue(m_pUi->m_pMDirectionStartE, dValue);
}

void CSurfaceDataDock::SlotMMaxChanged(double dValue)
{
    SetSpinValue(m_pUi->m_pMDirectionEndE, dValue);
}

void CSurfaceDataDock::SlotNMinChanged(double dValue)
{
    SetSpinValue(m_pUi->m_pNDirectionStartE, dValue);
}

void CSurfaceDataDock::SlotNMaxChanged(double dValue)
{
    SetSpinValue(m_pUi->m_pNDirectionEndE, dValue);
}

void CSurfaceDataDock::SlotConstValueChanged(double dValue)
{
    SetSpinValue(m_pUi->m_pConstValueE, dValue);
}

void CSurfaceDataDock::on_m_pDisplayOnCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = nullptr;
    CSurfaceSelectable* pSurface = Surface(&pSimulation);
    if (m_bUpdatingWidgets || !pSurface || nIndex < 0)
        return;
    pSimulation->startAction();
    // Entry 0 means nodes, as Refresh sets it. Dimensions and ranges are not rewritten here; that
    // is left to SlotSelectableDisplayOnNodes.
    pSurface->SetDisplayOnNodes(nIndex == 0, false);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

void CSurfaceDataDock::SlotSelectableDisplayOnNodes(ISelectable* pSelectable)
{
    // The signal may name any selectable, so those not bound to this dock are passed over.
    if (pSelectable && pSelectable == GetBoundSelectable())
        Refresh();
}

void CSurfaceDataDock::SlotRefreshAll()
{
    // A hidden dock is skipped to spare the work.
    if (isVisible())
        Refresh();
}
