// Bringing the window's interface back in line with the active simulation,
// its selection and the mirror state of the active view. Nothing here runs a
// command: texts, check states and slider handles are set so that no
// command slot fires.
#include "mainwindow/mainwindow.h"

#include "docks/multiplehandleslider.h"
#include "mainwindow/dockwidget.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// The name of a variable id as the tool-bar fields show it: empty for -1,
// for ids that differ (-2) and for ids the variable manager does not know.
QString VariableName(qint64 nId)
{
    if (nId < 0)
        return QString();
    const CVariableManager* pManager = CVariableManager::Instance();
    // The id is not a position in the list: IndexOf translates it, and the bounds test must come
    // before the result is used as an index.
    const int nIndex = pManager->IndexOf(nId);
    if (nIndex < 0 || nIndex >= pManager->GetVariables().size())
        return QString();
    const IVariable* pVariable = pManager->GetVariables()[nIndex];
    return pVariable ? pVariable->GetName() : QString();
}

void SetEnabled(QAction* pAction, bool bEnabled)
{
    // Callers pass the result of GetAction straight in, so a name that yields no action is skipped
    // silently.
    if (pAction)
        pAction->setEnabled(bEnabled);
}

} // namespace

void CMainWindow::RefreshModuleGui()
{
    if (m_bClosing)
        return;
    const qint64 nSimulationId = GetActiveSimulationId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    // -1 equals none of the ids 0 to 5 tried below, so without an active simulation every module
    // found is hidden. With module 2 active, 2 is updated and the others are hidden.
    const qint64 nModuleId = pSimulation ? pSimulation->GetModuleId() : -1;
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    for (qint64 nId = 0; nId <= 5; ++nId) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
        if (!pModule)
            continue;
        if (nId == nModuleId)
            pModule->UpdateGui(nSimulationId);
        else
            pModule->HideGui();
    }
    // This counts only visible toggles, so it has to follow the showing and hiding of the module
    // interfaces.
    SlotUpdateToggleMask();
}

void CMainWindow::RefreshActionStates()
{
    // The slider stands for the whole set of threshold and function fields, which are used below
    // without checks of their own.
    if (m_bClosing || !m_pThresholdSlider)
        return;
    const qint64 nViewId = GetActiveViewerId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId());
    // Taken from the simulation that was found, so an active id with no simulation behind it
    // becomes -1.
    const qint64 nSimulationId = pSimulation ? pSimulation->GetId() : -1;
    IModuleInterface* pModule =
        pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                    : nullptr;

    const bool bSimulation = pSimulation != nullptr;
    UpdateUndoRedoActions();
    SetEnabled(GetAction("Restart.Simulation"), bSimulation);
    // A simulation may have no matching module in the list, so both save actions test pModule
    // rather than bSimulation.
    SetEnabled(GetAction("Save"), pModule && pModule->IsEditableSimulation(nSimulationId));
    SetEnabled(GetAction("Save As..."), pModule && pModule->CanSaveSimulation(nSimulationId));
    SetEnabled(GetAction("Delete"), bSimulation && pSimulation->IsSelectionSameKind(nViewId));
    SetEnabled(GetAction("Duplicate"), bSimulation && pSimulation->IsSurfaceSelection(nViewId));
    const bool bBlocks = bSimulation && pSimulation->IsBlockSelection(nViewId);
    for (const char* szName : {"Translate...", "Rotate...", "Scale...", "Mirror...", "Reset Transform"})
        SetEnabled(GetAction(szName), bBlocks);
    for (const char* szName : {"Select All", "Deselect All", "Toggle Selection", "Select Adjacent"})
        SetEnabled(GetAction(szName), bSimulation);

    const QList<ISelectable*> qSelection =
        bSimulation ? CSelectableManager::Instance()->GetSelectedSelectables(nViewId, nSimulationId, -1)
                    : QList<ISelectable*>();
    const bool bSelection = !qSelection.isEmpty();
    m_pScalarFunctionE->setEnabled(bSelection);
    m_pVectorFunctionE->setEnabled(bSelection);
    for (const char* szName : {"Browse.Scalar", "Browse.Vector", "Browse.Threshold"})
        SetEnabled(GetAction(szName), bSelection);

    const CSelectable::SCommonLook sLook = CSelectable::GetCommonLook(qSelection);
    // QLineEdit::setText emits textChanged but neither textEdited nor editingFinished, so slots
    // bound to those two do not run.
    m_pScalarFunctionE->setText(VariableName(sLook.m_nScalarVariableId));
    m_pVectorFunctionE->setText(VariableName(sLook.m_nVectorVariableId));
    const QString sThresholdName = VariableName(sLook.m_nThresholdVariableId);
    m_pThresholdVariableE->setText(sThresholdName);

    const Qt::CheckState eThreshold = Qt::CheckState(sLook.m_nThresholdEnable);
    // Setting the state repaints the box even when it does not change, and
    // a repaint composes the whole window (a second swap after each frame
    // a time step draws).
    if (m_pThresholdCB->checkState() != eThreshold)
        m_pThresholdCB->setCheckState(eThreshold);
    // A partial tick also enables the slider and edits, but a variable name is required: when the
    // selected items use different variables the name is empty, and all three are disabled even
    // with the box ticked.
    const bool bThreshold = !sThresholdName.isEmpty() && eThreshold != Qt::Unchecked;
    m_pThresholdSlider->setEnabled(bThreshold);
    m_pMinThresholdE->setEnabled(bThreshold);
    m_pMaxThresholdE->setEnabled(bThreshold);

    // Selectables whose threshold ranges differ give the pair (-2, 0).
    QPair<double, double> qRange = sLook.m_qThresholdRange;
    // Stays set until both handles are placed. Every branch below must reach the line that clears
    // it; a return in between would leave the slider blocked.
    m_pThresholdSlider->m_bSignalsBlocked = true;
    if (qRange.first > qRange.second) {
        // A pair such as (1, -1), with the minimum above the maximum, is no usable range: the
        // edits are emptied and the slider gets 0 to 1.
        qRange = qMakePair(0.0, 1.0);
        m_pMinThresholdE->clear();
        m_pMaxThresholdE->clear();
    } else if (CSelectable::FuzzyEqual(qRange.first, -2.0) && CSelectable::FuzzyEqual(qRange.second, 0.0)) {
        m_pMinThresholdE->setText("-Multiple-");
        m_pMaxThresholdE->setText("-Multiple-");
    } else {
        // The edits show five significant digits, so 1234.567 reads 1234.6, while the slider below
        // gets the unrounded value.
        m_pMinThresholdE->setText(QString::number(qRange.first, 'g', 5));
        m_pMaxThresholdE->setText(QString::number(qRange.second, 'g', 5));
    }
    // The range is set before the handles, which then sit at its two ends: handle 0 at the
    // minimum, handle 1 at the maximum.
    m_pThresholdSlider->SetRange(qRange.first, qRange.second);
    m_pThresholdSlider->SetValue(0, qRange.first);
    m_pThresholdSlider->SetValue(1, qRange.second);
    m_pThresholdSlider->m_bSignalsBlocked = false;

    for (const char* szName : {"Set Selected Item(s) Range", "Set Global Range", "Colormap Dialog", "Vector Dialog"})
        SetEnabled(GetAction(szName), bSelection);

    // Runs last, so that the shared states set above do not overwrite what the module sets.
    if (pModule)
        pModule->UpdateActionStates(nViewId, nSimulationId);
}

void CMainWindow::RefreshDocks()
{
    if (m_bClosing)
        return;
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId();
    // The loop runs over a copy of the list, so it stays valid if SetItem leads to m_qDocks being
    // changed.
    for (CDockWidget* pDock : QVector<CDockWidget*>(m_qDocks))
        pDock->SetItem(nViewId, nSimulationId);
}

void CMainWindow::RefreshMirrorWidgets()
{
    QAction* pMirrorX = GetAction("Mirror About X-Axis");
    if (m_bClosing || !pMirrorX || !m_pMirrorOffsetXE)
        return;
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId();
    SMirrorState sMirror;
    if (nViewId != -1 && nSimulationId != -1)
        sMirror = CSimulationManager::Instance()->GetMirror(nViewId, nSimulationId);

    const struct
    {
        QAction* pAction;
        QLineEdit* pEdit;
        bool bMirrored;
        double dOffset;
    } qAxes[] = {{pMirrorX, m_pMirrorOffsetXE, sMirror.mirrorX, sMirror.offsetX},
                 {GetAction("Mirror About Y-Axis"), m_pMirrorOffsetYE, sMirror.mirrorY, sMirror.offsetY},
                 {GetAction("Mirror About Z-Axis"), m_pMirrorOffsetZE, sMirror.mirrorZ, sMirror.offsetZ}};
    for (const auto& sAxis : qAxes) {
        sAxis.pAction->setChecked(sAxis.bMirrored);
        // Each pass starts from the application font, so the bold weight goes away once the axis
        // is no longer mirrored.
        QFont qFont = QApplication::font();
        if (sAxis.bMirrored)
            qFont.setWeight(QFont::Bold);
        sAxis.pAction->setFont(qFont);
        sAxis.pEdit->setEnabled(sAxis.bMirrored);
        // Lives for one pass of the loop and keeps the edit from emitting textChanged, so showing
        // a stored offset is not taken for a new entry.
        const QSignalBlocker qBlock(sAxis.pEdit);
        sAxis.pEdit->setText(QString::number(sAxis.dOffset, 'g', 10));
    }
    // One mirrored axis is enough to enable this, whereas each edit above follows its own axis.
    m_pMirrorOffsetT->setEnabled(sMirror.mirrorX || sMirror.mirrorY || sMirror.mirrorZ);
}
