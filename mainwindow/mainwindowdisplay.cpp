// The display-setting commands: how the selection of the active simulation
// in the active view is drawn. Each command that changes the selection's
// settings is one undoable step of the simulation; transparency, the
// legend, bind-to-local and the mirror copies are not.
#include "mainwindow/mainwindow.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "core/waitcursor.h"
#include "docks/multiplehandleslider.h"
#include "docks/sliderwithvalue.h"
#include "mainwindow/deriveddocks.h"
#include "mainwindow/transparencydialog.h"
#include "mainwindow/validatevaluetext.h"
#include "mainwindow/widgetmanager.h"
#include "render/colormap/colormapdialog.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/shadermanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variabledialog.h"
#include "solution/variablemanager.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QSignalBlocker>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The variable of a known id, or null: the list may hold null entries.
IVariable* KnownVariable(qint64 nId)
{
    if (nId < 0)
        return nullptr;
    const CVariableManager* pManager = CVariableManager::Instance();
    const int nIndex = pManager->IndexOf(nId);
    return nIndex >= 0 && nIndex < pManager->GetVariables().size() ? pManager->GetVariables()[nIndex] : nullptr;
}

// What a display command may change on its targets, to tell the user when
// it changed nothing: the visibility of each target and the display
// settings of every drawable a command reaches through it (its own, its
// children's and the attached ones'), as the drawables' signature bytes
// folded into one hash. (The display states written as JSON objects, kept
// and written again, held a command on 8,000 zones for 2.8 s.)
class CDisplaySignature
{
public:
    explicit CDisplaySignature(const QList<ISelectable*>& qTargets) : m_nHash(Hash(qTargets, &m_qVisible)) {}
    // Whether the targets still show what they showed. A target shown or
    // hidden since answers at once, without the drawables' bytes again
    // (a fifth of a Show or Hide of 32,000 zones).
    bool Unchanged(const QList<ISelectable*>& qTargets) const
    {
        if (qTargets.size() != m_qVisible.size())
            return false;
        for (int i = 0; i < qTargets.size(); ++i)
            if (qTargets[i]->IsVisible(false) != bool(m_qVisible[i]))
                return false;
        return Hash(qTargets, nullptr) == m_nHash;
    }

private:
    static quint64 Hash(const QList<ISelectable*>& qTargets, std::vector<char>* pVisible)
    {
        quint64 h = 0xcbf29ce484222325ull;
        QByteArray q;
        q.reserve(1 << 16);
        const auto fnFold = [&] {
            // Eight bytes at a time, the tail padded with zeros.
            const int nWords = (q.size() + 7) / 8;
            q.append(nWords * 8 - q.size(), '\0');
            for (int i = 0; i < nWords; ++i) {
                quint64 w;
                std::memcpy(&w, q.constData() + 8 * i, 8);
                h = (h ^ w) * 0x9e3779b97f4a7c15ull;
                h ^= h >> 29;
            }
            q.resize(0);
        };
        if (pVisible)
            pVisible->reserve(size_t(qTargets.size()));
        for (const ISelectable* p : qTargets) {
            const bool bVisible = p->IsVisible(false);
            if (pVisible)
                pVisible->push_back(bVisible);
            q.append(bVisible ? '\1' : '\2');
            // (Visited in place: a zone's list of its children's drawables
            // was made for every zone, before and after the command.)
            p->VisitDrawables(true, [&](const IDrawable* d) {
                d->AppendDisplaySignature(q);
                if (q.size() > (1 << 15))
                    fnFold();
            });
        }
        fnFold();
        return h;
    }
    std::vector<char> m_qVisible;
    quint64 m_nHash;
};

// The status text of a display command that found nothing to change.
QString UnchangedText()
{
    return CMainWindow::tr("Nothing changed: the selected items already show this, or cannot show it.");
}

} // namespace

void CMainWindow::SayNoSelection()
{
    ShowStatusMessage(tr("No item is selected: select the items to apply this to first."));
}

// ------------------------------------------------------------ the selection procedure

void CMainWindow::ApplyToSelectables(const std::function<QList<ISelectable*>()>& fTargets,
                                     const std::function<void(ISelectable*, bool)>& fSet)
{
    if (fTargets().isEmpty()) {
        SayNoSelection();
        return;
    }
    CWaitCursor qCursor;
    // Read again: the events processed for the cursor may have changed it.
    const QList<ISelectable*> qTargets = fTargets();
    if (qTargets.isEmpty())
        return;
    ISimulation* pSimulation = GetActiveSimulation();
    if (pSimulation)
        pSimulation->startAction();
    const bool bChildren = m_pApplyToChildrenAction && m_pApplyToChildrenAction->isChecked();
    const CDisplaySignature qBefore(qTargets);
    for (ISelectable* pSelectable : qTargets)
        fSet(pSelectable, bChildren);
    // A command that changed what its targets show makes an undo step
    // without a comparison of the whole case with its snapshot first (0.7 s
    // at 100,000 zones).
    const bool bUnchanged = qBefore.Unchanged(qTargets);
    RedrawViewers(GetActiveViewerId(), true, true);
    if (pSimulation)
        pSimulation->endAction(false, !bUnchanged);
    // A change clears what an earlier command said.
    ShowStatusMessage(bUnchanged ? UnchangedText() : QString());
}

void CMainWindow::ApplyToSelection(const std::function<void(ISelectable*, bool)>& fSet)
{
    ApplyToSelectables([this] { return GetSelectedSelectables(); }, fSet);
}

void CMainWindow::SlotShow() { ApplyToSelection([](ISelectable* p, bool b) { p->SetVisible(true, b); }); }
void CMainWindow::SlotHide() { ApplyToSelection([](ISelectable* p, bool b) { p->SetVisible(false, b); }); }
void CMainWindow::SlotShowNodes() { ApplyToSelection([](ISelectable* p, bool b) { p->SetNodeVisible(true, b); }); }
void CMainWindow::SlotHideNodes() { ApplyToSelection([](ISelectable* p, bool b) { p->SetNodeVisible(false, b); }); }
void CMainWindow::SlotShowHoles() { ApplyToSelection([](ISelectable* p, bool b) { p->SetShowHoles(true, b); }); }
void CMainWindow::SlotHideHoles() { ApplyToSelection([](ISelectable* p, bool b) { p->SetShowHoles(false, b); }); }
void CMainWindow::SlotGridOnNode() { ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayOnNodes(true, b); }); }
void CMainWindow::SlotGridOnCellCenter()
{
    ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayOnNodes(false, b); });
}
void CMainWindow::SlotGeometryColor() { ApplyToSelection([](ISelectable* p, bool b) { p->SetGeometricColor(true, b); }); }
void CMainWindow::SlotScalarColor() { ApplyToSelection([](ISelectable* p, bool b) { p->SetGeometricColor(false, b); }); }
void CMainWindow::SlotOutlineDisplay() { ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayType(0, b); }); }
void CMainWindow::SlotWireframeDisplay() { ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayType(1, b); }); }
void CMainWindow::SlotShadedDisplay() { ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayType(2, b); }); }
void CMainWindow::SlotShadedWireframeDisplay()
{
    ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayType(3, b); });
}
void CMainWindow::SlotContourDisplay() { ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayType(4, b); }); }
void CMainWindow::SlotNodeDisplay() { ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayType(5, b); }); }
void CMainWindow::SlotVectorDisplay() { ApplyToSelection([](ISelectable* p, bool b) { p->SetDisplayType(6, b); }); }

void CMainWindow::SlotThresholdEnable(bool bEnable)
{
    if (m_pThresholdCB)
        m_pThresholdCB->setCheckState(bEnable ? Qt::Checked : Qt::Unchecked);
    ApplyToSelection([bEnable](ISelectable* p, bool b) { p->SetThresholdEnable(bEnable, b); });
}

// ------------------------------------------------------------ transparency

QList<ISelectable*> CMainWindow::SelectionOrAllOfActive() const
{
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId(nViewId);
    if (nViewId == -1 || nSimulationId == -1)
        return {};
    const QList<ISelectable*> qSelection = GetSelectedSelectables(nViewId, nSimulationId);
    return qSelection.isEmpty() ? CSelectableManager::Instance()->GetSelectables(nViewId, nSimulationId) : qSelection;
}

void CMainWindow::ApplyAlpha(const QList<ISelectable*>& qTargets, int nOpacity, bool bChildren, bool bImmediate)
{
    for (ISelectable* pSelectable : qTargets)
        pSelectable->SetAlpha(nOpacity, bChildren);
    if (bImmediate)
        RedrawViewers(GetActiveViewerId(), true, true);
    else
        CWidgetManager::Instance()->RedrawViewers(GetActiveViewerId(), false, true);
}

void CMainWindow::SlotTransparency()
{
    if (!m_pAlphaSlider || SelectionOrAllOfActive().isEmpty())
        return;
    CWaitCursor qCursor;
    const bool bChildren = m_pApplyToChildrenAction && m_pApplyToChildrenAction->isChecked();
    ApplyAlpha(SelectionOrAllOfActive(), 100 - m_pAlphaSlider->value(), bChildren, true);
}

void CMainWindow::SlotAlphaChanged()
{
    SlotTransparency();
}

void CMainWindow::SlotGlobalTransparency()
{
    if (!GetActiveSimulation())
        return;
    const QList<ISelectable*> qTargets = SelectionOrAllOfActive();
    if (qTargets.isEmpty())
        return;
    // The first target's own first drawable gives the start, halves up.
    int nStart = 0;
    const QList<IDrawable*> qDrawables = qTargets.first()->GetDrawables(false);
    if (!qDrawables.isEmpty())
        nStart = int(std::floor(100.0 * (1.0 - qDrawables.first()->GetAlpha()) + 0.5));
    CTransparencyDialog qDialog(nStart, this);
    // Each move applies at once to the targets that still exist.
    const QVector<qint64> qIds = CSelectableManager::Instance()->GetIdList(qTargets);
    const qint64 nViewId = GetActiveViewerId();
    connect(&qDialog, &CTransparencyDialog::SignalTransparencyChanged, this, [this, qIds, nViewId](int nValue) {
        QList<ISelectable*> qLive;
        for (qint64 nId : qIds)
            if (ISelectable* p = CSelectableManager::Instance()->GetSelectable(nViewId, -1, nId))
                qLive.append(p);
        ApplyAlpha(qLive, 100 - nValue, false, false);
    });
    qDialog.Run();
}

// ------------------------------------------------------------ mirror

void CMainWindow::FlipMirror(int nAxis)
{
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId(nViewId);
    if (nViewId == -1 || nSimulationId == -1)
        return;
    CSimulationManager* pManager = CSimulationManager::Instance();
    SMirrorState sMirror = pManager->GetMirror(nViewId, nSimulationId);
    bool* pFlags[3] = {&sMirror.mirrorX, &sMirror.mirrorY, &sMirror.mirrorZ};
    *pFlags[nAxis] = !*pFlags[nAxis];
    pManager->SetMirror(nViewId, nSimulationId, sMirror);
    RefreshMirrorWidgets();
    RedrawViewers(nViewId, true, true);
}

void CMainWindow::SlotMirrorDisplayX() { FlipMirror(0); }
void CMainWindow::SlotMirrorDisplayY() { FlipMirror(1); }
void CMainWindow::SlotMirrorDisplayZ() { FlipMirror(2); }

void CMainWindow::SlotMirrorOffsetChanged()
{
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId(nViewId);
    if (nViewId == -1 || nSimulationId == -1 || !m_pMirrorOffsetXE)
        return;
    CSimulationManager* pManager = CSimulationManager::Instance();
    SMirrorState sMirror = pManager->GetMirror(nViewId, nSimulationId);
    // A field whose text is no finite number keeps its offset.
    ParseFiniteNumber(m_pMirrorOffsetXE->text(), sMirror.offsetX);
    ParseFiniteNumber(m_pMirrorOffsetYE->text(), sMirror.offsetY);
    ParseFiniteNumber(m_pMirrorOffsetZE->text(), sMirror.offsetZ);
    pManager->SetMirror(nViewId, nSimulationId, sMirror);
    RedrawViewers(nViewId, true, true);
}

// ------------------------------------------------------------ colours and lines

void CMainWindow::ChooseColour(QColor& qLast, const QString& sTitle,
                               void (ISelectable::*pSetter)(const QColor&, bool))
{
    if (GetSelectedSelectables().isEmpty()) {
        SayNoSelection();
        return;
    }
    QColor qColor = qLast;
    if (!UserPrompt()->GetColor(sTitle, qColor))
        return;
    qLast = qColor;
    ApplyToSelection([qColor, pSetter](ISelectable* p, bool b) { (p->*pSetter)(qColor, b); });
}

void CMainWindow::SlotWireframeColor()
{
    ChooseColour(m_qWireframeColor, tr("Wireframe Color"), &ISelectable::SetWireframeColor);
}

void CMainWindow::SlotShadedColor()
{
    ChooseColour(m_qShadeColor, tr("Shade Color"), &ISelectable::SetShadeColor);
}

void CMainWindow::SlotLineThickness()
{
    const QList<ISelectable*> qSelection = GetSelectedSelectables();
    if (qSelection.isEmpty()) {
        SayNoSelection();
        return;
    }
    double dThickness = qSelection.first()->GetLineThickness();
    if (dThickness == -1.0)
        dThickness = double(float(CPreferences::Instance().GetDouble("Display.LineThickness", 2.0)));
    if (!UserPrompt()->GetDouble(tr("Line Thickness"), tr("Enter line thickness:"), dThickness, 0.1, 10.0, 1))
        return;
    ApplyToSelection([dThickness](ISelectable* p, bool b) { p->SetLineThickness(dThickness, b); });
}

void CMainWindow::SlotRainbowColor()
{
    const qint64 nViewId = GetActiveViewerId();
    if (nViewId == -1 || GetSelectedSelectables().isEmpty()) {
        SayNoSelection();
        return;
    }
    CWaitCursor qCursor;
    const QList<ISelectable*> qSelection = GetSelectedSelectables();
    if (qSelection.isEmpty())
        return;
    ISimulation* pSimulation = GetActiveSimulation();
    if (pSimulation)
        pSimulation->startAction();
    SColormap sRainbow;
    sRainbow.m_nIndex = qint32(CPreferences::Instance().GetInt("Display.DefaultColormap", 17));
    sRainbow.SetRange(0.0, 1.0);
    const CDisplaySignature qBefore(qSelection);
    const int n = qSelection.size();
    for (int i = 0; i < n; ++i) {
        const QColor qColor = sRainbow.GetColor(double(i) / double(n));
        qSelection[i]->SetWireframeColor(qColor, false);
        qSelection[i]->SetShadeColor(qColor, false);
    }
    const bool bUnchanged = qBefore.Unchanged(qSelection);
    RedrawViewers(nViewId, true, true);
    if (pSimulation)
        pSimulation->endAction(false, !bUnchanged);
    ShowStatusMessage(bUnchanged ? UnchangedText() : QString());
}

// ------------------------------------------------------------ colormaps

void CMainWindow::SlotColormap()
{
    const qint64 nViewId = GetActiveViewerId();
    const qint64 nSimulationId = GetActiveSimulationId(nViewId);
    if (nViewId == -1 || nSimulationId == -1)
        return;
    // One modeless dialog: an open one is set up again and brought forward.
    if (m_pColormapDialog) {
        m_pColormapDialog->Setup(nViewId, nSimulationId, false);
        m_pColormapDialog->show();
        m_pColormapDialog->raise();
        m_pColormapDialog->activateWindow();
        return;
    }
    // The dialog opens on every displayed selectable when none is selected.
    CSelectableManager* pManager = CSelectableManager::Instance();
    if (GetSelectedSelectables(nViewId, nSimulationId).isEmpty())
        for (ISelectable* p : pManager->GetDisplayedSelectables(nViewId, nSimulationId, -2))
            p->SetSelected(true);
    RedrawViewers(nViewId, true, true);
    auto* pDialog = new CColormapDialog(this);
    pDialog->setAttribute(Qt::WA_DeleteOnClose);
    pDialog->Setup(nViewId, nSimulationId, false);
    // It follows the selection of its view and simulation while it is open.
    connect(pManager, &CSelectableManager::SignalSelectionChanged, pDialog,
            [pDialog, nViewId, nSimulationId](qlonglong nView, qlonglong nSimulation) {
                if (nView == nViewId && nSimulation == nSimulationId)
                    pDialog->Setup(nViewId, nSimulationId, false);
            });
    connect(pDialog, &QDialog::finished, this, [this] { m_pColormapDialog = nullptr; });
    m_pColormapDialog = pDialog;
    pDialog->show();
}

void CMainWindow::SlotColormapDialog()
{
    const qint64 nViewId = GetActiveViewerId();
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(GetActiveSimulationId(nViewId));
    if (nViewId == -1 || !pSimulation)
        return;
    CColormapDialog qDialog;
    qDialog.SetColormap(m_sColormap);
    qDialog.Setup(nViewId, pSimulation->GetId(), true);
    // Everything applied while the dialog is open is one undoable action.
    pSimulation->startAction();
    UserPrompt()->RunDialog(qDialog);
    pSimulation->endAction(false);
}

void CMainWindow::SlotLocalRange()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    const QList<ISelectable*> qSelection = GetSelectedSelectables();
    const QPair<double, double> qRange = CSelectableManager::Instance()->GetScalarRange(qSelection, true);
    if (qRange.first > qRange.second) {
        SayNoScalarRange(qSelection);
        return;
    }
    const bool bChildren = m_pApplyToChildrenAction->isChecked();
    pSimulation->startAction();
    for (ISelectable* p : qSelection)
        p->SetColormapRange(qRange.first, qRange.second, bChildren);
    RedrawViewers(GetActiveViewerId(), true, false);
    pSimulation->endAction(false);
}

void CMainWindow::SlotGlobalRange()
{
    ISimulation* pSimulation = GetActiveSimulation();
    if (!pSimulation)
        return;
    const qint64 nViewId = GetActiveViewerId();
    const QList<ISelectable*> qSelection = GetSelectedSelectables();
    const QPair<double, double> qRange =
        CSelectableManager::Instance()->GetVariableRange(nViewId, pSimulation->GetId(), qSelection);
    if (qRange.first > qRange.second) {
        SayNoScalarRange(qSelection);
        return;
    }
    const bool bChildren = m_pApplyToChildrenAction->isChecked();
    pSimulation->startAction();
    for (ISelectable* p : qSelection)
        p->SetColormapRange(qRange.first, qRange.second, bChildren);
    RedrawViewers(nViewId, true, false);
    pSimulation->endAction(false);
}

void CMainWindow::SlotBindLocalRange(bool bBind)
{
    const qint64 nViewId = GetActiveViewerId();
    if (nViewId == -1 || GetActiveSimulationId(nViewId) == -1)
        return;
    const bool bChildren = m_pApplyToChildrenAction->isChecked();
    for (ISelectable* p : GetSelectedSelectables())
        p->SetColormapBindToLocal(bBind, bChildren);
    if (m_pBindToLocalCB)
        m_pBindToLocalCB->setCheckState(bBind ? Qt::Checked : Qt::Unchecked);
    // Drawn with the next frame: a scalar chosen for the selection binds the
    // range and then sets the colormap, and only that last picture is shown
    // at once (each frame of a large block takes a tenth of a second or more
    // under a software renderer).
    RedrawViewers(nViewId, false, true);
}

void CMainWindow::SlotToggleColormapLegend()
{
    const QList<ISelectable*> qSelection = GetSelectedSelectables();
    if (qSelection.isEmpty()) {
        SayNoSelection();
        return;
    }
    bool bToggled = false;
    for (ISelectable* p : qSelection)
        if (CAnnotationColormap* pLegend = p->GetAnnotationColormap()) {
            pLegend->m_bVisible = !pLegend->m_bVisible;
            bToggled = true;
        }
    if (!bToggled)
        ShowStatusMessage(tr("The selected items show no colormap legend."));
    RedrawViewers(GetActiveViewerId(), true, true);
}

void CMainWindow::SayNoScalarRange(const QList<ISelectable*>& qSelection)
{
    if (qSelection.isEmpty())
        SayNoSelection();
    else
        ShowStatusMessage(tr("The selected items show no scalar variable: there is no range to set."));
}

// ------------------------------------------------------------ variables

void CMainWindow::ApplyVariableToSelection(int nKind, qint64 nVariableId)
{
    const qint64 nViewId = GetActiveViewerId();
    if (nKind < 0 || nKind > 2 || nViewId == -1 || !GetActiveSimulation() || GetSelectedSelectables().isEmpty())
        return;
    if (nVariableId != -1 && !KnownVariable(nVariableId))
        return;
    CWaitCursor qCursor;
    ISimulation* pSimulation = GetActiveSimulation();
    const QList<ISelectable*> qSelection = GetSelectedSelectables();
    if (!pSimulation || qSelection.isEmpty() || (nVariableId != -1 && !KnownVariable(nVariableId)))
        return;
    pSimulation->startAction();
    // Only the threshold takes the range: (0, 100) without a variable.
    QPair<double, double> qRange(0.0, 100.0);
    if (nKind == 2 && nVariableId != -1)
        qRange = KnownVariable(nVariableId)->GetValueRange(nViewId, pSimulation->GetId(), -1);
    if (nKind == 0)
        pSimulation->SetViewScalarVariableId(nViewId, nVariableId);
    const bool bChildren = m_pApplyToChildrenAction->isChecked();
    for (ISelectable* p : qSelection) {
        if (nKind == 0) {
            p->SetScalarVariableId(nVariableId, bChildren);
        } else if (nKind == 1) {
            p->SetVectorVariableId(nVariableId, bChildren);
        } else {
            p->SetThresholdVariableId(nVariableId, bChildren);
            p->SetThresholdRange(qRange.first, qRange.second, bChildren);
        }
    }
    // A scalar's picture is drawn once its colormap is set, below: the
    // values with the old range are not shown first.
    RedrawViewers(nViewId, nKind != 0, true);
    if (nKind == 0) {
        SlotBindLocalRange(false);
        SColormap sColormap = m_sColormap;
        sColormap.SetRange(CSelectableManager::Instance()->GetScalarRange(GetSelectedSelectables(), true));
        sColormap.m_bDataRange = true;
        // Part of this command: the new variable's range is no command of
        // its own that could report "nothing changed".
        for (ISelectable* p : GetSelectedSelectables())
            p->SetColormap(sColormap, bChildren);
        // Drawn with the next frame, as the range's binding above: the
        // values were read for the range, and a change made right after
        // the command (the selection let go of) goes into the same picture
        // instead of a second one of a large block.
        RedrawViewers(nViewId, false, true);
    }
    pSimulation->endAction(false);
    ShowStatusMessage(QString());
}

qint64 CMainWindow::FindVariableByName(qint64 nSimulationId, int nKind, const QString& sName) const
{
    for (qint64 nId : CVariableManager::Instance()->GetVariableIds(nSimulationId, true)) {
        const IVariable* p = KnownVariable(nId);
        if (p && p->IsListed() && p->GetValueType() == nKind && p->GetName() == sName)
            return nId;
    }
    return -1;
}

void CMainWindow::OnFunctionEntered(QLineEdit* pEdit, int nKind, const QString& sWhat)
{
    if (!pEdit)
        return;
    const QSignalBlocker qBlock(pEdit);
    const QString sText = pEdit->text();
    const qint64 nSimulationId = GetActiveSimulationId();
    if (sText.isEmpty() || nSimulationId == -1)
        return;
    const qint64 nVariableId = FindVariableByName(nSimulationId, nKind, sText);
    if (nVariableId == -1) {
        UserPrompt()->Critical(tr("Invalid Value"), tr("This is not a valid value for the %1.").arg(sWhat));
        return;
    }
    ApplyVariableToSelection(nKind, nVariableId);
}

void CMainWindow::SlotOnScalarFunctionEntered()
{
    OnFunctionEntered(m_pScalarFunctionE, 0, "scalar");
}

void CMainWindow::SlotOnVectorFunctionEntered()
{
    OnFunctionEntered(m_pVectorFunctionE, 1, "vector");
}

// The variable dialog lists the active simulation's variables of the kind;
// the chosen one goes to the selection, a cancelled dialog changes nothing.
void CMainWindow::BrowseVariable(int nKind)
{
    const qint64 nSimulationId = GetActiveSimulationId();
    if (nSimulationId == -1)
        return;
    // Scalars for the scalar and the threshold, vectors for the vector;
    // only the scalar may be none.
    const qint64 nVariableId = CVariableDialog::ChooseVariable(nSimulationId, nKind == 1 ? 1 : 0, nKind == 0);
    if (nVariableId == -2 || (nVariableId == -1 && nKind != 0))
        return;
    ApplyVariableToSelection(nKind, nVariableId);
}

void CMainWindow::SlotBrowseScalar()
{
    BrowseVariable(0);
}

void CMainWindow::SlotBrowseVector()
{
    BrowseVariable(1);
}

void CMainWindow::SlotBrowseThreshold()
{
    BrowseVariable(2);
}

// ------------------------------------------------------------ threshold range

void CMainWindow::ApplyThresholdRange()
{
    const double dLower = m_pThresholdSlider->GetValue(0);
    const double dUpper = m_pThresholdSlider->GetValue(1);
    ApplyToSelection([dLower, dUpper](ISelectable* p, bool b) { p->SetThresholdRange(dLower, dUpper, b); });
}

void CMainWindow::ThresholdEdited(int nHandle)
{
    if (m_bThresholdGuard || !m_pThresholdSlider)
        return;
    const QScopedValueRollback<bool> qGuard(m_bThresholdGuard, true);
    QLineEdit* pEdit = nHandle == 0 ? m_pMinThresholdE : m_pMaxThresholdE;
    double dValue = 0.0;
    if (!ParseFiniteNumber(pEdit->text(), dValue))
        return;
    // The lower end stays at most the upper one, and the other way round.
    const double dOther = m_pThresholdSlider->GetValue(1 - nHandle);
    m_pThresholdSlider->SetValue(nHandle, nHandle == 0 ? std::min(dValue, dOther) : std::max(dValue, dOther));
    // The field shows where the handle went: the slider keeps it in range.
    pEdit->setText(QString::number(m_pThresholdSlider->GetValue(nHandle), 'g', 5));
    ApplyThresholdRange();
}

void CMainWindow::ThresholdHandleMoved(int nHandle, double dValue)
{
    if (m_bThresholdGuard || !m_pThresholdSlider)
        return;
    const QScopedValueRollback<bool> qGuard(m_bThresholdGuard, true);
    (nHandle == 0 ? m_pMinThresholdE : m_pMaxThresholdE)->setText(QString::number(dValue, 'g', 5));
    ApplyThresholdRange();
}

void CMainWindow::SlotMinThresholdEditingFinished() { ThresholdEdited(0); }
void CMainWindow::SlotMaxThresholdEditingFinished() { ThresholdEdited(1); }
void CMainWindow::SlotMinThresholdChanged(double dValue) { ThresholdHandleMoved(0, dValue); }
void CMainWindow::SlotMaxThresholdChanged(double dValue) { ThresholdHandleMoved(1, dValue); }

// ------------------------------------------------------------ other dialogs, preferences

void CMainWindow::SlotUpdatePreferences()
{
    const CPreferences& qCurrent = CPreferences::Instance();
    // The programs take the new uniforms in the views' shared context.
    if (COglViewer* pViewer = GetActiveViewer())
        if (pViewer->GetDrawer()->isValid())
            pViewer->GetDrawer()->makeCurrent();
    CShaderManager::Instance()->UpdateUniforms();
    RedrawViewers(-1, true, false);
    if (m_pPreferences->GetInt("GUI.Theme", 0) != qCurrent.GetInt("GUI.Theme", 0))
        ApplyTheme();
    const float fOld = float(m_pPreferences->GetDouble("Display.LineThickness", 2.0));
    const float fNew = float(qCurrent.GetDouble("Display.LineThickness", 2.0));
    if (fOld != fNew) {
        // A preference is not a step of a case's undo history: an undo
        // would draw the old thickness while the preference keeps the new.
        const qint64 nViewId = GetActiveViewerId();
        const qint64 nSimulationId = GetActiveSimulationId(nViewId);
        if (nSimulationId != -1) {
            CWaitCursor qCursor;
            const bool bChildren = m_pApplyToChildrenAction && m_pApplyToChildrenAction->isChecked();
            for (ISelectable* pSelectable : CSelectableManager::Instance()->GetSelectables(nViewId, nSimulationId))
                pSelectable->SetLineThickness(double(fNew), bChildren);
            RedrawViewers(nViewId, true, true);
        }
        RefreshDerivedDockLineThickness(this);
    }
    *m_pPreferences = qCurrent;
}
