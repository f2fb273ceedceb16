// The streamline dock's display and animation controls: line style, colour,
// seed markers, the animation fields of the lines' drawable, the transport
// buttons and the timer that advances every animated streamline.
//
// The dock only writes the drawables' animation fields and moves their tick
// counters; the drawables draw the marks from them. One timer serves every
// animated streamline of every view: each tick advances each of them by one
// and asks each of their views for one redraw.
#include "postprocessing/streamlinedatadock.h"

#include "core/userprompt.h"
#include "render/colormap/colormapdialog.h"
#include "render/drawable/multiline.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "render/viewer/viewerservices.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "ui_streamlinedatadock.h"

#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <climits>

// ---------------------------------------------------------------- helpers

void CStreamlineDataDock::InvalidateLines(CMultiLineDrawable* pLines)
{
    // Both calls are made together wherever a change alters how the lines are built, such as tubes
    // or the animation type. Callers that only move a tick or change the spacing of the marks skip
    // this and just ask for a redraw.
    pLines->DeleteDisplayLists();
    pLines->InvalidateGeometry();
}

// Null when no streamline is bound, or when the bound one has no drawable, so one check by the
// caller covers both cases.
CMultiLineDrawable* CStreamlineDataDock::GetBoundDrawable() const
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    return pStreamline ? pStreamline->GetStreamlineDrawable() : nullptr;
}

void CStreamlineDataDock::RedrawView() const
{
    ViewerServices().RedrawViewers(m_nViewId, false, true);
}

// The timer is shared, so dropping one streamline must not stop it while another still runs. Call
// this after SetAnimated(false), or the list still holds the streamline that was just dropped.
void CStreamlineDataDock::StopAnimTimerIfIdle()
{
    if (CMultiLineDrawable::GetAnimatedDrawables().isEmpty())
        m_pAnimTimer->stop();
}

// Row 1 means every animated streamline. Any other row, including -1 for no selection, means the
// bound one only.
bool CStreamlineDataDock::IsAnimScopeAll() const
{
    return m_pUi->m_pAnimRecScopeCB->currentIndex() == 1;
}

void CStreamlineDataDock::ChooseStreaklines(CMultiLineDrawable* pLines)
{
    // The combo's slot sets the type unless the combo already showed it.
    m_pUi->m_pAnimDisplayTypeCB->setCurrentIndex(1);
    // This covers a combo that already stood at row 1: setCurrentIndex then emits nothing, and the
    // drawable would keep type 0.
    if (pLines->m_nAnimationType == 0) {
        pLines->m_nAnimationType = 1;
        InvalidateLines(pLines);
    }
    // This has to come last, because the combo's slot clears the flag as if the user had picked
    // the type. The flag lets the Animate combo put the type back to none when it is set to row 0.
    m_bAnimTypeAutoSet = true;
}

// Turns animation on for a step without starting the timer or resetting the tick. A drawable of
// type 0 first gets streaklines, so that the step has marks to move.
CMultiLineDrawable* CStreamlineDataDock::PrepareBoundAnimation()
{
    CMultiLineDrawable* pLines = GetBoundDrawable();
    if (!pLines)
        return nullptr;
    pLines->SetAnimated(true);
    if (pLines->m_nAnimationType == 0)
        ChooseStreaklines(pLines);
    return pLines;
}

void CStreamlineDataDock::ParkAnimateCombo()
{
    // Shows row 0 while paused and remembers the direction row for Play. If the combo is already
    // at row 0, the remembered row stays, so pausing twice does not lose it.
    QComboBox* pCombo = m_pUi->m_pAnimateCB;
    if (pCombo->currentIndex() != 0)
        m_nLastAnimateIndex = pCombo->currentIndex();
    // Without the blocker the combo's slot would run for row 0, end the bound animation and undo
    // an automatically chosen type.
    const QSignalBlocker qBlock(pCombo);
    pCombo->setCurrentIndex(0);
}

void CStreamlineDataDock::RedrawAnimatedViews() const
{
    // Gathers the distinct view ids first. Three animated streamlines in views 4, 4 and 7 give two
    // redraws, not three.
    QVector<qint64> qViews;
    for (CMultiLineDrawable* p : CMultiLineDrawable::GetAnimatedDrawables())
        if (p && !qViews.contains(p->GetViewId()))
            qViews.append(p->GetViewId());
    for (qint64 nView : qViews)
        ViewerServices().RedrawViewers(nView, false, true);
}

void CStreamlineDataDock::ShowAnimationState(CMultiLineDrawable* pLines)
{
    // Not blocked: each slot runs when its widget's value changes.
    m_pUi->m_pAnimDisplayTypeCB->setCurrentIndex(pLines->m_nAnimationType);
    // The drawable's fields are wider than the spin boxes' int, so a value is clamped before the
    // cast instead of being wrapped by it.
    m_pUi->m_pAnimDivSB->setValue(int(std::clamp<qint64>(pLines->m_nStreakDivisions, INT_MIN, INT_MAX)));
    m_pUi->m_pAnimSpeedSB->setValue(int(std::clamp<qint64>(pLines->m_nAnimationSpeed, INT_MIN, INT_MAX)));
    m_pUi->m_pAnimGapSB->setValue(int(std::clamp<qint64>(pLines->m_nStreakGap, INT_MIN, INT_MAX)));
    // Row 0 is off, 1 downstream and 2 upstream. It is set after the type, because the type
    // combo's slot can switch the animation off, and IsAnimated is then read in its final state.
    m_pUi->m_pAnimateCB->setCurrentIndex(!pLines->IsAnimated() ? 0 : pLines->m_bDownstream ? 1 : 2);
}

// Rebuilds the list with "None", stored as -1, in front of the enabled variables of value type 0.
// The flag and the blocker both keep the rebuild from writing a variable into the streamline, and
// the flag gets its former value back in case a caller had set it.
void CStreamlineDataDock::FillColorVariableList()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline)
        return;
    const bool bUpdating = m_bUpdatingWidgets;
    m_bUpdatingWidgets = true;
    QComboBox* pCombo = m_pUi->m_pColorVariableCB;
    const QSignalBlocker qBlock(pCombo);
    pCombo->clear();
    pCombo->addItem("None", QVariant(qint64(-1)));
    CVariableManager* pVariables = CVariableManager::Instance();
    for (qint64 nId : pVariables->GetVariableIds(m_nSimulationId, false)) {
        IVariable* pVariable = nId == -1 ? nullptr : pVariables->GetVariable(nId);
        if (pVariable && pVariable->IsEnabled() && pVariable->GetValueType() == 0)
            pCombo->addItem(pVariable->GetName(), QVariant(nId));
    }
    // The row is found by id, not by name. A variable that is no longer listed falls back to row
    // 0, "None", in the combo, while the streamline keeps its own id.
    const int nRow = pCombo->findData(QVariant(pStreamline->GetScalarVariableId()));
    pCombo->setCurrentIndex(nRow >= 0 ? nRow : 0);
    m_bUpdatingWidgets = bUpdating;
}

// ---------------------------------------------------------------- display

void CStreamlineDataDock::on_m_pShowSeedsCB_toggled(bool bChecked)
{
    if (CStreamlineSelectable* pStreamline = GetBoundStreamline()) {
        pStreamline->SetShowSeeds(bChecked);
        pStreamline->RefreshSeedDrawable();
    }
}

void CStreamlineDataDock::on_m_pSeedSizeSB_valueChanged(double dValue)
{
    if (CStreamlineSelectable* pStreamline = GetBoundStreamline())
        pStreamline->SetSeedSphereScale(dValue);
}

void CStreamlineDataDock::on_m_pAnimSphereSizeSB_valueChanged(double dValue)
{
    if (CStreamlineSelectable* pStreamline = GetBoundStreamline())
        pStreamline->SetAnimSphereScale(dValue);
}

void CStreamlineDataDock::on_m_pLineThicknessStreamLinesE_valueChanged(double dValue)
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline || !pStreamline->GetStreamlineDrawable())
        return;
    pStreamline->SetLineThickness(dValue, false);
    RedrawView();
}

// Signals are blocked so that showing the thickness does not set it on the streamline again and
// cause a redraw.
void CStreamlineDataDock::RefreshLineThickness()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline)
        return;
    const QSignalBlocker qBlock(m_pUi->m_pLineThicknessStreamLinesE);
    m_pUi->m_pLineThicknessStreamLinesE->setValue(pStreamline->GetLineThickness());
}

void CStreamlineDataDock::on_m_pLineStyleStreamLinesCB_currentIndexChanged(int nIndex)
{
    CMultiLineDrawable* pLines = GetBoundDrawable();
    if (!pLines)
        return;
    // Only row 1 draws tubes. The geometry is dropped only on a real change, so choosing the same
    // style again costs one redraw.
    const bool bTubes = nIndex == 1;
    if (pLines->m_bTubes != bTubes) {
        pLines->m_bTubes = bTubes;
        InvalidateLines(pLines);
    }
    RedrawView();
}

void CStreamlineDataDock::on_m_pColorVariableCB_currentIndexChanged(int nIndex)
{
    if (m_bUpdatingWidgets)
        return;
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline || nIndex < 0)
        return;
    pStreamline->SetScalarVariableId(m_pUi->m_pColorVariableCB->itemData(nIndex).toLongLong(), false);
    RedrawView();
}

void CStreamlineDataDock::on_m_pColormapB_clicked()
{
    CStreamlineSelectable* pStreamline = GetBoundStreamline();
    if (!pStreamline)
        return;
    // The dialog receives the view and simulation ids but not the streamline, so the bound
    // streamline is made the single selection before it opens.
    CSelectableManager::Instance()->SelectSingle(m_nViewId, m_nSimulationId, pStreamline);
    {
        CColormapDialog qDialog;
        qDialog.Setup(m_nViewId, m_nSimulationId, true);
        UserPrompt()->RunDialog(qDialog);
    }
    // Runs after the inner block has destroyed the dialog, so the dock shows whatever the dialog
    // changed.
    UpdateFromSelectable();
    RedrawView();
}

// ---------------------------------------------------------------- animation fields

void CStreamlineDataDock::on_m_pAnimDisplayTypeCB_currentIndexChanged(int nIndex)
{
    CMultiLineDrawable* pLines = GetBoundDrawable();
    if (!pLines)
        return;
    pLines->m_nAnimationType = nIndex;
    InvalidateLines(pLines);
    // A type set through this slot counts as the user's choice. ChooseStreaklines sets the flag
    // again after its own call.
    m_bAnimTypeAutoSet = false;
    if (nIndex == 0) {
        pLines->SetAnimated(false);
        StopAnimTimerIfIdle();
        // If the Animate combo showed a direction, its slot now runs for row 0. The flag cleared
        // above keeps that slot from setting this combo in turn.
        m_pUi->m_pAnimateCB->setCurrentIndex(0);
    }
    RedrawView();
}

void CStreamlineDataDock::on_m_pAnimDivSB_valueChanged(int nValue)
{
    if (CMultiLineDrawable* pLines = GetBoundDrawable()) {
        // At least one division is kept; 0 or a negative entry becomes 1.
        pLines->m_nStreakDivisions = std::max(1, nValue);
        RedrawView();
    }
}

void CStreamlineDataDock::on_m_pAnimGapSB_valueChanged(int nValue)
{
    if (CMultiLineDrawable* pLines = GetBoundDrawable()) {
        pLines->m_nStreakGap = std::clamp(nValue, 0, 90);
        RedrawView();
    }
}

void CStreamlineDataDock::on_m_pAnimSpeedSB_valueChanged(int nValue)
{
    // The next tick shows the new speed.
    if (CMultiLineDrawable* pLines = GetBoundDrawable())
        pLines->m_nAnimationSpeed = std::clamp(nValue, 1, 25);
}

void CStreamlineDataDock::on_m_pAnimateCB_currentIndexChanged(int nIndex)
{
    CMultiLineDrawable* pLines = GetBoundDrawable();
    if (!pLines)
        return;
    if (nIndex != 0) {
        pLines->SetAnimated(true);
        // The direction is written on every start, so switching from row 1 to row 2 reverses a
        // running animation and also restarts it from tick 0.
        pLines->m_bDownstream = nIndex == 1;
        if (pLines->m_nAnimationType == 0)
            ChooseStreaklines(pLines);
        pLines->m_nAnimationTick = 0;
        InvalidateLines(pLines);
        m_pAnimTimer->start(AnimIntervalMs);
        return;
    }
    pLines->SetAnimated(false);
    StopAnimTimerIfIdle();
    if (m_bAnimTypeAutoSet) {
        // Cleared before the type combo is touched. The assignment after it covers a combo that
        // already showed row 0 and so emits nothing.
        m_bAnimTypeAutoSet = false;
        m_pUi->m_pAnimDisplayTypeCB->setCurrentIndex(0);
        pLines->m_nAnimationType = 0;
        InvalidateLines(pLines);
    }
}

void CStreamlineDataDock::on_m_pAnimRecLoopCB_toggled(bool bChecked)
{
    // Looping and a fixed frame count exclude each other, so the count and its label are usable
    // only with looping off.
    m_pUi->m_pAnimRecFramesSB->setEnabled(!bChecked);
    m_pUi->m_pAnimRecFramesT->setEnabled(!bChecked);
}

// ---------------------------------------------------------------- transport

void CStreamlineDataDock::on_m_pAnimPlayB_clicked()
{
    // The transport acts through a bound streamline only.
    if (!GetBoundDrawable())
        return;
    QComboBox* pCombo = m_pUi->m_pAnimateCB;
    // Play for all resumes the animated streamlines at their present ticks. With none animated, it
    // falls through and starts the bound one.
    if (IsAnimScopeAll() && !CMultiLineDrawable::GetAnimatedDrawables().isEmpty()) {
        if (!m_pAnimTimer->isActive())
            m_pAnimTimer->start(AnimIntervalMs);
        // The combo shows the remembered direction again without running its slot, which would
        // reset the bound streamline to tick 0.
        const QSignalBlocker qBlock(pCombo);
        if (pCombo->currentIndex() == 0 && m_nLastAnimateIndex != 0)
            pCombo->setCurrentIndex(int(m_nLastAnimateIndex));
        return;
    }
    CMultiLineDrawable* pLines = GetBoundDrawable();
    if (!pLines)
        return;
    const bool bAnimated = pLines->IsAnimated();
    // Animated with the combo at row 0 is the state a pause or step of all streamlines leaves. The
    // bound one resumes from its tick, so the slot is blocked and its direction is set here: row 1
    // gives downstream, row 2 upstream.
    if (pCombo->currentIndex() == 0 && bAnimated) {
        const QSignalBlocker qBlock(pCombo);
        pCombo->setCurrentIndex(int(m_nLastAnimateIndex));
        pLines->m_bDownstream = m_nLastAnimateIndex == 1;
        if (pLines->m_nAnimationType == 0) {
            pLines->m_nAnimationType = 1;
            InvalidateLines(pLines);
        }
        if (!m_pAnimTimer->isActive())
            m_pAnimTimer->start(AnimIntervalMs);
    } else if (pCombo->currentIndex() == 0) {
        // The combo's slot starts the animation from tick 0.
        pCombo->setCurrentIndex(int(m_nLastAnimateIndex));
    } else {
        // The combo already shows a direction, for example after a single step that stopped the
        // timer, so play goes on from the present tick.
        pLines->SetAnimated(true);
        if (pLines->m_nAnimationType == 0)
            ChooseStreaklines(pLines);
        if (!m_pAnimTimer->isActive())
            m_pAnimTimer->start(AnimIntervalMs);
    }
}

void CStreamlineDataDock::on_m_pAnimPauseB_clicked()
{
    if (!GetBoundDrawable())
        return;
    ParkAnimateCombo();
    if (IsAnimScopeAll()) {
        // Every streamline stays animated, frozen at its tick.
        m_pAnimTimer->stop();
        return;
    }
    // Only the bound streamline leaves the animated set; its tick is not touched here. The timer
    // goes on if others are still animated.
    if (CMultiLineDrawable* pLines = GetBoundDrawable())
        pLines->SetAnimated(false);
    StopAnimTimerIfIdle();
}

void CStreamlineDataDock::StepAnimation(qint64 nSign)
{
    if (!GetBoundDrawable())
        return;
    // With a skip of 5, Back adds -5 and Forward adds 5 to the tick.
    const qint64 nStep = nSign * qint64(m_pUi->m_pAnimRecSkipSB->value());
    if (IsAnimScopeAll()) {
        // The timer stops for either scope, so that the next tick does not move the marks on from
        // the stepped position. In the bound scope this halts the other animated streamlines too.
        m_pAnimTimer->stop();
        ParkAnimateCombo();
        for (CMultiLineDrawable* p : CMultiLineDrawable::GetAnimatedDrawables())
            if (p)
                p->m_nAnimationTick += nStep;
        RedrawAnimatedViews();
        return;
    }
    if (CMultiLineDrawable* pLines = PrepareBoundAnimation()) {
        m_pAnimTimer->stop();
        pLines->m_nAnimationTick += nStep;
        RedrawView();
    }
}

void CStreamlineDataDock::on_m_pAnimBackB_clicked()
{
    StepAnimation(-1);
}

void CStreamlineDataDock::on_m_pAnimForwardB_clicked()
{
    StepAnimation(1);
}

void CStreamlineDataDock::SlotAnimTimerUpdate()
{
    const QVector<CMultiLineDrawable*> qDrawables = CMultiLineDrawable::GetAnimatedDrawables();
    // The timer stops itself once nothing is animated, which covers drawables that left the set
    // without a call to StopAnimTimerIfIdle.
    if (qDrawables.isEmpty()) {
        m_pAnimTimer->stop();
        return;
    }
    for (CMultiLineDrawable* p : qDrawables)
        if (p)
            ++p->m_nAnimationTick;
    RedrawAnimatedViews();
}
