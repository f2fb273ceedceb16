/*
 * Shows and changes the time of one bound pair of view and simulation, and plays it step by step.
 * Slider moves, typed text and steps are turned by ToTimeTriple into one triple of index, step
 * number and physical time, which then fills the edits and the slider. CSimulationManager holds
 * the current time; the dock holds the two ends of the range and remembers them, with unit, skip
 * and interpolation, for each pair it was bound to. SetItem must bind a pair first, as the setters
 * and steps return early without a simulation. While m_bSettingValues is raised, signals caused by
 * filling the widgets are not taken as edits.
 */
#include "postprocessing/timedock.h"

#include "docks/lineedit.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/widgetmanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "ui_timedock.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

#include <cmath>

namespace {

// Milliseconds between two steps while playing.
const int s_nTimeDockPlayInterval = 200;

// Six significant digits: 0.12345678 shows as 0.123457 and 1234567 as 1.23457e+06. The text can
// thus be coarser than the value it stands for, so shown text should not be read back unless the
// user changed it.
QString TimeDockText(double dValue)
{
    return QString::number(dValue, 'g', 6);
}

} // namespace

CTimeDock::CTimeDock(QWidget* pParent) : CDockWidget(pParent), m_pUi(new Ui::CTimeDock)
{
    // setupUi also connects the on_<object>_<signal> slots by name, which is why they have no
    // connect here. Renaming a widget or such a slot on one side only drops the connection without
    // a compile error.
    m_pUi->setupUi(this);
    setObjectName("CTimeDock");
    CRangeCurrentSlider* pSlider = m_pUi->m_pTimeSlider;
    pSlider->SetInverted(false);
    pSlider->m_bFixedRange = true;
    pSlider->m_bIntegerValue = true;
    connect(pSlider, &CRangeCurrentSlider::CurValueChanged, this, &CTimeDock::SlotCurValueChanged);
    connect(pSlider, &CRangeCurrentSlider::MinValueChanged, this, &CTimeDock::SlotMinValueChanged);
    connect(pSlider, &CRangeCurrentSlider::MaxValueChanged, this, &CTimeDock::SlotMaxValueChanged);
    connect(pSlider, &CMultipleHandleSlider::HandleReleased, this, &CTimeDock::SlotHandleReleased);
    connect(CSimulationManager::Instance(), &CSimulationManager::SignalSimulationTransientChanged, this,
            &CTimeDock::SlotSimulationTransientChanged);
    m_pPlayTimer = new QTimer(this);
    connect(m_pPlayTimer, &QTimer::timeout, this, &CTimeDock::SlotTimerUpdate);
    m_pUi->m_pSkipE->setText(TimeDockText(m_dSkip));
    // The filter sees the mouse release before the button does, early enough to hold the window's
    // paint before clicked is emitted.
    m_pUi->m_pBackB->installEventFilter(this);
    m_pUi->m_pForwardB->installEventFilter(this);
}

CTimeDock::~CTimeDock()
{
    // A hold still open here would lose the update request it swallowed, since the zero timer that
    // would end it dies with the dock.
    EndCompositionHold();
    m_pPlayTimer->stop();
    delete m_pUi;
}

bool CTimeDock::eventFilter(QObject* pObject, QEvent* pEvent)
{
    // Swallowing the request leaves the window's dirty region unpainted, so the flag must record
    // that a new request is owed. EndCompositionHold posts it.
    if (pEvent->type() == QEvent::UpdateRequest && pObject == m_pHeldWindow) {
        m_bCompositionHeld = true;
        return true;
    }
    // A second hold is not started while one is open: it would overwrite m_pHeldWindow and leave
    // the filter on the first window with nothing to remove it.
    if (pEvent->type() == QEvent::MouseButtonRelease && !m_pHeldWindow
        && (pObject == m_pUi->m_pBackB || pObject == m_pUi->m_pForwardB))
        HoldComposition(static_cast<QWidget*>(pObject)->window());
    return CDockWidget::eventFilter(pObject, pEvent);
}

void CTimeDock::HoldComposition(QWidget* pWindow)
{
    // A button paints itself at once when it is clicked, before it emits
    // clicked; where the window holds a view, that paint composes the whole
    // window, and the step's own event round composes it again for the new
    // time a moment later. The first is held (its dirty region kept) and
    // asked for again when the step shows its new time, or in the next event
    // round when the release clicks nothing.
    if (!pWindow)
        return;
    m_pHeldWindow = pWindow;
    m_bCompositionHeld = false;
    pWindow->installEventFilter(this);
    QTimer::singleShot(0, this, [this]() { EndCompositionHold(); });
}

// May be called more than once for a hold. StepTime ends it early, and the zero timer of
// HoldComposition then finds no held window and returns.
void CTimeDock::EndCompositionHold()
{
    QWidget* pWindow = m_pHeldWindow;
    m_pHeldWindow = nullptr;
    if (!pWindow)
        return;
    pWindow->removeEventFilter(this);
    // The request is owed only if one was swallowed. The low priority lets events already posted
    // at normal priority go first, so their changes join the same paint.
    if (m_bCompositionHeld)
        QCoreApplication::postEvent(pWindow, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    m_bCompositionHeld = false;
}

ISimulation* CTimeDock::Simulation() const
{
    return m_nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

// The position of the bound pair in the parallel per-pair lists, or -1 when the pair was never
// added. Callers that write to the lists check for that.
int CTimeDock::KeyIndex() const
{
    return m_qBindingKeys.indexOf(qMakePair(m_nViewId, m_nSimulationId));
}

bool CTimeDock::IsPlaying() const
{
    return m_pPlayTimer->isActive();
}

// Units are 0 for the index, 1 for the step number, 2 for the physical time as shown, and
// TableTimeUnit for the physical time the manager stores. Each input is first brought to an index
// and the other values are derived from it, so the members of a triple agree. Without a
// simulation, or for a value that is not finite, the triple is returned as constructed.
CTimeDock::STimeTriple CTimeDock::ToTimeTriple(double dValue, qint64 nUnit) const
{
    STimeTriple s;
    ISimulation* pSimulation = Simulation();
    if (!pSimulation || !std::isfinite(dValue))
        return s;
    double dIndex = dValue;
    if (nUnit == 1)
        dIndex = pSimulation->GetTimeIndexOfTimeStep(dValue);
    else if (nUnit == 2)
        dIndex = pSimulation->GetTimeIndexOfShownPhysicalTime(dValue);
    else if (nUnit == TableTimeUnit)
        dIndex = pSimulation->GetTimeIndexOfPhysicalTime(dValue);
    // Without interpolation only stored steps exist, so an index of 2.7 becomes 2, and step number
    // and time are then those of index 2.
    if (!m_pUi->m_pInterpCB->isChecked())
        dIndex = std::floor(dIndex);
    s.m_aValue[0] = dIndex;
    s.m_aValue[1] = pSimulation->GetTimeStepAt(dIndex);
    s.m_dTime = pSimulation->GetPhysicalTimeAt(dIndex);
    s.m_aValue[2] = pSimulation->GetShownPhysicalTime(s.m_dTime);
    return s;
}

// Indexes count from 1, so a smaller stored end is raised to the first step.
CTimeDock::STimeTriple CTimeDock::LowerTriple() const
{
    return ToTimeTriple(std::max(1.0, m_dLowerIndex), 0);
}

// The stored end can lie beyond the simulation's time count, so it is limited on each call and not
// once when stored.
CTimeDock::STimeTriple CTimeDock::UpperTriple() const
{
    ISimulation* pSimulation = Simulation();
    const double dCount = pSimulation ? double(pSimulation->GetTimeCount()) : 1.0;
    return ToTimeTriple(std::min(dCount, m_dUpperIndex), 0);
}

CTimeDock::STimeTriple CTimeDock::CurrentTriple() const
{
    const double dTime = CSimulationManager::Instance()->GetTime(m_nViewId, m_nSimulationId, true);
    // A view that was never given a time shows the first step.
    if (dTime == -1.0)
        return ToTimeTriple(1.0, 0);
    return ToTimeTriple(dTime, TableTimeUnit);
}

void CTimeDock::ShowTriple(int nColumn, const STimeTriple& s)
{
    CLineEdit* aEdits[3][3] = {{m_pUi->m_pIndexMinE, m_pUi->m_pStepMinE, m_pUi->m_pTimeMinE},
                               {m_pUi->m_pIndexCurE, m_pUi->m_pStepCurE, m_pUi->m_pTimeCurE},
                               {m_pUi->m_pIndexMaxE, m_pUi->m_pStepMaxE, m_pUi->m_pTimeMaxE}};
    for (int nUnit = 0; nUnit < 3; ++nUnit)
        aEdits[nColumn][nUnit]->setText(TimeDockText(s[nUnit]));
}

void CTimeDock::FillSlider()
{
    ISimulation* pSimulation = Simulation();
    if (!pSimulation)
        return;
    CRangeCurrentSlider* pSlider = m_pUi->m_pTimeSlider;
    // Whole units suit indexes and step numbers; physical times are often
    // fractions of one.
    pSlider->m_bIntegerValue = m_nUnit != 2;
    // Callers raise m_bSettingValues around this, so that values reported by the slider while it
    // is filled do not come back as new ends or a new time.
    pSlider->SetRange(ToTimeTriple(1.0, 0)[m_nUnit], ToTimeTriple(pSimulation->GetTimeCount(), 0)[m_nUnit]);
    pSlider->SetValue(0, LowerTriple()[m_nUnit]);
    pSlider->SetValue(2, UpperTriple()[m_nUnit]);
    pSlider->SetValue(1, CurrentTriple()[m_nUnit]);
}

// The step buttons are not in this list; StepTime itself refuses to step a pair that is not
// transient.
void CTimeDock::EnableTimeWidgets(bool bEnable)
{
    for (QWidget* p : {static_cast<QWidget*>(m_pUi->m_pIndexMinE), static_cast<QWidget*>(m_pUi->m_pIndexCurE),
                       static_cast<QWidget*>(m_pUi->m_pIndexMaxE), static_cast<QWidget*>(m_pUi->m_pStepMinE),
                       static_cast<QWidget*>(m_pUi->m_pStepCurE), static_cast<QWidget*>(m_pUi->m_pStepMaxE),
                       static_cast<QWidget*>(m_pUi->m_pTimeMinE), static_cast<QWidget*>(m_pUi->m_pTimeCurE),
                       static_cast<QWidget*>(m_pUi->m_pTimeMaxE), static_cast<QWidget*>(m_pUi->m_pTimeSlider)})
        p->setEnabled(bEnable);
}

void CTimeDock::SetItem(qint64 nViewId, qint64 nSimulationId)
{
    m_nViewId = nViewId;
    m_nSimulationId = nSimulationId;
    if (nViewId == -1 || nSimulationId == -1) {
        setEnabled(false);
        hide();
        return;
    }
    int nKey = KeyIndex();
    // A pair seen for the first time gets index units, a skip of 1, no interpolation and the full
    // range. The lists share one index, so each must grow by one entry here.
    if (nKey < 0) {
        m_qBindingKeys.append(qMakePair(nViewId, nSimulationId));
        m_qUnitPerKey.append(0);
        m_qSkipPerKey.append(1.0);
        m_qInterpolationPerKey.append(false);
        m_qRangePerKey.append(qMakePair(1.0, LastStep));
        nKey = m_qBindingKeys.size() - 1;
    }
    m_nUnit = m_qUnitPerKey[nKey];
    m_dSkip = m_qSkipPerKey[nKey];
    m_dLowerIndex = m_qRangePerKey[nKey].first;
    m_dUpperIndex = m_qRangePerKey[nKey].second;

    ISimulation* pSimulation = Simulation();
    if (!pSimulation) {
        setEnabled(false);
        hide();
        return;
    }
    const int nCount = pSimulation->GetTimeCount();
    setEnabled(nCount > 1);
    // With a single time there is nothing to step through. The pair stays bound, but the hidden
    // dock makes SlotTimerUpdate stop a running playback.
    if (nCount < 2) {
        hide();
        return;
    }
    show();

    CSimulationManager* pManager = CSimulationManager::Instance();
    m_bSettingValues = true;
    // The interpolation flag first: the triples below depend on it.
    m_pUi->m_pInterpCB->setChecked(m_qInterpolationPerKey[nKey]);
    ShowTriple(0, LowerTriple());
    ShowTriple(1, CurrentTriple());
    ShowTriple(2, UpperTriple());
    FillSlider();
    m_pUi->m_pSkipE->setText(TimeDockText(m_dSkip));
    m_pUi->m_pSkipCB->setCurrentIndex(int(m_nUnit));
    m_pUi->m_pTransientCB->setChecked(!pManager->IsTransient(nViewId, nSimulationId));
    // Called directly because setChecked does not emit clicked; it brings the enabled state of the
    // time widgets in line with the box.
    on_m_pTransientCB_clicked();
    m_bSettingValues = false;
}

// Text that is no number is ignored. The conversion uses the C locale, so 1.5 is accepted and 1,5
// is not. It also accepts inf and nan, which the setters turn away with isfinite.
void CTimeDock::SetCurrentFromText(const QString& sText, qint64 nUnit)
{
    bool bOk = false;
    const double dValue = sText.trimmed().toDouble(&bOk);
    if (bOk)
        SetCurrentValue(dValue, nUnit);
}

void CTimeDock::SetLowerFromText(const QString& sText, qint64 nUnit)
{
    bool bOk = false;
    const double dValue = sText.trimmed().toDouble(&bOk);
    if (bOk)
        SetLowerValue(dValue, nUnit);
}

void CTimeDock::SetUpperFromText(const QString& sText, qint64 nUnit)
{
    bool bOk = false;
    const double dValue = sText.trimmed().toDouble(&bOk);
    if (bOk)
        SetUpperValue(dValue, nUnit);
}

void CTimeDock::SetCurrentValue(double dValue, qint64 nUnit)
{
    if (m_bSettingValues || !std::isfinite(dValue) || nUnit < 0 || nUnit > 2 || !Simulation())
        return;
    const STimeTriple sLower = LowerTriple();
    const STimeTriple sUpper = UpperTriple();
    // The raw value is checked before it is floored: with an upper end of 5, an index of 5.4 is
    // refused although it would floor to 5. The second check covers the converted value.
    if (dValue < sLower[nUnit] || dValue > sUpper[nUnit])
        return;
    const STimeTriple sNew = ToTimeTriple(dValue, nUnit);
    if (sNew[nUnit] < sLower[nUnit] || sNew[nUnit] > sUpper[nUnit])
        return;
    m_bSettingValues = true;
    ShowTriple(1, sNew);
    m_pUi->m_pTimeSlider->SetValue(1, sNew[m_nUnit]);
    // The manager gets the physical time of the triple, not the typed value, so the stored time
    // matches what the edits show.
    CSimulationManager::Instance()->SetTime(m_nViewId, m_nSimulationId, sNew.m_dTime);
    m_bSettingValues = false;
}

void CTimeDock::SetLowerValue(double dValue, qint64 nUnit)
{
    if (m_bSettingValues || !std::isfinite(dValue) || nUnit < 0 || nUnit > 2 || !Simulation())
        return;
    const STimeTriple sFirst = ToTimeTriple(1.0, 0);
    const STimeTriple sUpper = UpperTriple();
    if (dValue < sFirst[nUnit] || dValue > sUpper[nUnit])
        return;
    const STimeTriple sNew = ToTimeTriple(dValue, nUnit);
    if (sNew[nUnit] < sFirst[nUnit] || sNew[nUnit] > sUpper[nUnit])
        return;
    // For example, with the current index at 3, a new lower end of 4 takes the current time to 4
    // as well.
    if (sNew[nUnit] > CurrentTriple()[nUnit]) {
        // The current time moves up to the new lower end, which the range
        // check of SetCurrentValue must already admit.
        m_dLowerIndex = sNew[0];
        SetCurrentValue(dValue, nUnit);
    }
    // Raised only now: SetCurrentValue above returns at once while the flag is set, and the
    // current time would stay outside the range.
    m_bSettingValues = true;
    ShowTriple(0, sNew);
    m_pUi->m_pTimeSlider->SetValue(0, sNew[m_nUnit]);
    m_bSettingValues = false;
    m_dLowerIndex = sNew[0];
    const int nKey = KeyIndex();
    if (nKey >= 0)
        m_qRangePerKey[nKey].first = m_dLowerIndex;
}

void CTimeDock::SetUpperValue(double dValue, qint64 nUnit)
{
    ISimulation* pSimulation = Simulation();
    if (m_bSettingValues || !std::isfinite(dValue) || nUnit < 0 || nUnit > 2 || !pSimulation)
        return;
    const int nCount = pSimulation->GetTimeCount();
    const STimeTriple sLower = LowerTriple();
    const STimeTriple sLast = ToTimeTriple(nCount, 0);
    if (dValue < sLower[nUnit] || dValue > sLast[nUnit])
        return;
    const STimeTriple sNew = ToTimeTriple(dValue, nUnit);
    if (sNew[nUnit] < sLower[nUnit] || sNew[nUnit] > sLast[nUnit])
        return;
    // An end on the last step is stored as LastStep and not as its number, so it does not stay
    // tied to the present time count.
    const double dUpperIndex = sNew[0] == double(nCount) ? LastStep : sNew[0];
    if (sNew[nUnit] < CurrentTriple()[nUnit]) {
        // The end is stored before the current time moves, as in SetLowerValue, but here the time
        // moves down: from 8 to 6 when the new upper end is 6.
        m_dUpperIndex = dUpperIndex;
        SetCurrentValue(dValue, nUnit);
    }
    m_bSettingValues = true;
    ShowTriple(2, sNew);
    m_pUi->m_pTimeSlider->SetValue(2, sNew[m_nUnit]);
    m_bSettingValues = false;
    m_dUpperIndex = dUpperIndex;
    const int nKey = KeyIndex();
    if (nKey >= 0)
        m_qRangePerKey[nKey].second = m_dUpperIndex;
}

// Steps by dStep in the chosen unit, wrapping from one end of the range to the other. Returns true
// only when a new time was set; false also tells SlotTimerUpdate to stop playing.
bool CTimeDock::StepTime(double dStep)
{
    CSimulationManager* pManager = CSimulationManager::Instance();
    if (dStep == 0.0 || std::isnan(dStep) || !Simulation() || !pManager->IsTransient(m_nViewId, m_nSimulationId))
        return false;
    const qint64 u = m_nUnit;
    const STimeTriple sLower = LowerTriple();
    const STimeTriple sUpper = UpperTriple();
    if (sLower[u] == sUpper[u])
        return false;
    const STimeTriple sCurrent = CurrentTriple();
    const bool bInterpolate = m_pUi->m_pInterpCB->isChecked();

    STimeTriple sNew;
    double x = sCurrent[u];
    // Only forward steps between stored times take this shortcut. At the upper end there is no
    // next step within the range, so the loop below handles the wrap.
    if (!bInterpolate && dStep > 0.0 && x >= sLower[u] && x < sUpper[u]) {
        // The first x of the sequence cur + m * step that reaches the next
        // stored step, found at once rather than by stepping (a skip far
        // below the spacing would take forever otherwise).
        const double dNext = ToTimeTriple(sCurrent[0] + 1.0, 0)[u];
        if (x + dStep < dNext) {
            // With indexes, current 1 and skip 0.3, the next stored step is 2: ceil(1 / 0.3) = 4
            // skips give x = 2.2, which floors to index 2. Should rounding leave x just short of
            // the next step, it is set to that step, as it would otherwise floor back to the
            // current one.
            x = sCurrent[u] + std::ceil((dNext - sCurrent[u]) / dStep) * dStep;
            if (!(x >= dNext))
                x = dNext;
        } else {
            x += dStep;
        }
        sNew = x > sUpper[u] ? sLower : ToTimeTriple(x, u);
    } else {
        // Interpolated values change with every step; one that leaves x
        // unchanged (a skip below its precision) ends the search.
        for (int nGuard = 0; nGuard < 1000000; ++nGuard) {
            const double dPrevious = x;
            x += dStep;
            if (dStep > 0.0 && x > sUpper[u]) {
                sNew = sLower;
                break;
            }
            if (dStep < 0.0 && x < sLower[u]) {
                sNew = sUpper;
                break;
            }
            sNew = ToTimeTriple(x, u);
            if (sNew[u] != sCurrent[u] || x == dPrevious)
                break;
        }
    }
    if (sNew[u] == sCurrent[u])
        return false;
    m_bSettingValues = true;
    ShowTriple(1, sNew);
    m_pUi->m_pTimeSlider->SetValue(1, sNew[u]);
    m_bSettingValues = false;
    // The button's paint goes with the new time's.
    EndCompositionHold();
    // Lets the new text, the slider and the released paint appear before the manager is given the
    // time.
    QCoreApplication::processEvents();
    // The events may have closed the simulation or rebound the dock.
    if (!Simulation())
        return false;
    pManager->SetTime(m_nViewId, m_nSimulationId, sNew.m_dTime);
    return true;
}

void CTimeDock::SlotMinValueChanged(double dValue)
{
    SetLowerValue(dValue, m_nUnit);
}

void CTimeDock::SlotMaxValueChanged(double dValue)
{
    SetUpperValue(dValue, m_nUnit);
}

// While a handle is dragged only the edits follow. The time is kept in m_dPendingTime and given to
// the manager on release, so the views are not asked for each position passed.
void CTimeDock::SlotCurValueChanged(double dValue)
{
    if (m_bSettingValues || !Simulation())
        return;
    const STimeTriple sNew = ToTimeTriple(dValue, m_nUnit);
    m_bSettingValues = true;
    ShowTriple(1, sNew);
    m_bSettingValues = false;
    m_dPendingTime = sNew.m_dTime;
    QCoreApplication::processEvents();
}

void CTimeDock::SlotHandleReleased(qint64)
{
    if (m_dPendingTime != -1.0 && Simulation())
        CSimulationManager::Instance()->SetTime(m_nViewId, m_nSimulationId, m_dPendingTime);
    // -1.0 means nothing is pending, so a later release without a move sets no time.
    m_dPendingTime = -1.0;
}

void CTimeDock::SlotTimerUpdate()
{
    if (m_nViewId == -1 || m_nSimulationId == -1 || isHidden()) {
        m_pPlayTimer->stop();
        return;
    }
    // Stepping past the upper end wraps to the lower one, so playback loops until paused or until
    // a step changes nothing, as with a range of a single step.
    if (!StepTime(m_dSkip)) {
        m_pPlayTimer->stop();
        return;
    }
    if (m_pPlayTimer->interval() != s_nTimeDockPlayInterval)
        m_pPlayTimer->setInterval(s_nTimeDockPlayInterval);
}

void CTimeDock::SlotSimulationTransientChanged(qint64 nSimulationId)
{
    SetItem(CWidgetManager::Instance()->GetActiveViewerId(), nSimulationId);
}

// Depends on sender(), so it works only when reached from an edit's signal. editingFinished also
// comes when an edit merely loses focus; isModified keeps its rounded text from replacing the more
// exact value.
void CTimeDock::ApplyEditedValue(int nEnd, qint64 nUnit)
{
    auto* pEdit = qobject_cast<QLineEdit*>(sender());
    if (m_bSettingValues || !pEdit || !pEdit->isModified())
        return;
    // Cleared first, so that Return followed by a loss of focus applies the text once.
    pEdit->setModified(false);
    if (nEnd == 0)
        SetLowerFromText(pEdit->text(), nUnit);
    else if (nEnd == 1)
        SetCurrentFromText(pEdit->text(), nUnit);
    else
        SetUpperFromText(pEdit->text(), nUnit);
}

void CTimeDock::on_m_pIndexCurE_editingFinished() { ApplyEditedValue(1, 0); }
void CTimeDock::on_m_pStepCurE_editingFinished() { ApplyEditedValue(1, 1); }
void CTimeDock::on_m_pTimeCurE_editingFinished() { ApplyEditedValue(1, 2); }
void CTimeDock::on_m_pIndexMinE_editingFinished() { ApplyEditedValue(0, 0); }
void CTimeDock::on_m_pStepMinE_editingFinished() { ApplyEditedValue(0, 1); }
void CTimeDock::on_m_pTimeMinE_editingFinished() { ApplyEditedValue(0, 2); }
void CTimeDock::on_m_pIndexMaxE_editingFinished() { ApplyEditedValue(2, 0); }
void CTimeDock::on_m_pStepMaxE_editingFinished() { ApplyEditedValue(2, 1); }
void CTimeDock::on_m_pTimeMaxE_editingFinished() { ApplyEditedValue(2, 2); }

void CTimeDock::on_m_pBackB_clicked()
{
    StepTime(-m_dSkip);
}

void CTimeDock::on_m_pPauseB_clicked()
{
    m_pPlayTimer->stop();
}

void CTimeDock::on_m_pPlayB_clicked()
{
    // Starting an active timer would restart its interval, and repeated clicks would delay the
    // next step.
    if (!m_pPlayTimer->isActive())
        m_pPlayTimer->start(s_nTimeDockPlayInterval);
}

void CTimeDock::on_m_pForwardB_clicked()
{
    StepTime(m_dSkip);
}

void CTimeDock::on_m_pInterpCB_clicked()
{
    if (!Simulation())
        return;
    // The box has already changed, so these triples follow the new mode. Switching interpolation
    // off turns a lower end of 2.5 into 2, and the setters then store the floored ends and current
    // time.
    const STimeTriple sLower = LowerTriple();
    const STimeTriple sUpper = UpperTriple();
    const STimeTriple sCurrent = CurrentTriple();
    SetLowerValue(sLower[m_nUnit], m_nUnit);
    SetUpperValue(sUpper[m_nUnit], m_nUnit);
    SetCurrentValue(sCurrent[m_nUnit], m_nUnit);
    const int nKey = KeyIndex();
    if (nKey >= 0)
        m_qInterpolationPerKey[nKey] = m_pUi->m_pInterpCB->isChecked();
}

void CTimeDock::on_m_pTransientCB_clicked()
{
    // The box is the inverse of the flag: checked means not transient, and the time widgets are
    // then disabled.
    const bool bTransient = !m_pUi->m_pTransientCB->isChecked();
    CSimulationManager::Instance()->SetTransient(m_nViewId, m_nSimulationId, bTransient);
    EnableTimeWidgets(bTransient);
}

void CTimeDock::on_m_pRecordB_clicked()
{
    RecordMovie();
}

void CTimeDock::on_m_pSkipCB_currentIndexChanged(int nUnit)
{
    if (m_bSettingValues || !Simulation() || nUnit < 0 || nUnit > 2)
        return;
    m_nUnit = nUnit;
    const int nKey = KeyIndex();
    if (nKey >= 0)
        m_qUnitPerKey[nKey] = m_nUnit;
    // The range and the current time stay as they are; only the slider is converted to the new
    // unit.
    m_bSettingValues = true;
    FillSlider();
    m_bSettingValues = false;
}

void CTimeDock::on_m_pSkipE_textChanged(const QString& sText)
{
    bool bOk = false;
    const double dSkip = sText.trimmed().toDouble(&bOk);
    // Half-typed text keeps the last good skip: on the way to 0.5, the text 0. reads as zero and
    // is ignored. The negated test also rejects nan.
    if (!bOk || !(dSkip > 0.0))
        return;
    m_dSkip = dSkip;
    const int nKey = KeyIndex();
    if (nKey >= 0)
        m_qSkipPerKey[nKey] = m_dSkip;
}
