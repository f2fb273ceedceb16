/*
 * Lets the user edit the colour table, value range, contour count and legends of the selected
 * selectables, with changes drawn at once. Setup collects the selectables and legends, saves their
 * state and fills the pages; the slots then write each edit straight to the live objects. The
 * slider holds the range in force, and the text fields only show it or feed it. OK therefore has
 * little left to do, while Cancel puts the saved state back. Selectables and legends can go away
 * while the dialog is open, so the first are nulled on deletion and the second are looked up again
 * before use.
 */
#include "render/colormap/colormapdialog.h"

#include "core/nametables.h"
#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "render/drawable/drawable.h"
#include "render/drawable/drawablemanager.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "ui_colormapdialog.h"

#include <QIcon>
#include <QPixmap>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Valid table indexes run from 0 to 17, so the default below is the last table.
constexpr int ColormapTableCount = 18;
constexpr int DefaultColormapTable = 17;
constexpr int DefaultContourCount = 16;
// Written as a legend title and also compared with existing titles in Setup to recognise one the
// program gave, so both uses must share this text.
const char* const VariousVariables = "various variables";

// Whether the pair is a range of finite values, its ends in order.
bool IsRange(const QPair<double, double>& q)
{
    // The pair (DBL_MAX, DBL_MAX) is ordered and finite, so the last two tests are needed to
    // reject ends that were never set.
    return q.first <= q.second && std::isfinite(q.first) && std::isfinite(q.second) && q.second != -DBL_MAX
        && q.first != DBL_MAX;
}

// The union of the ranges the selectables' visible scalar drawables show:
// a range the user set as it stands, a range that is the data's (given with
// the variable) as the data's at the drawable's current time.
QPair<double, double> CurrentRange(const QList<ISelectable*>& qSelectables)
{
    // Starts reversed so that the first valid range replaces both ends. Ranges 2 .. 5 and 3 .. 9
    // give 2 .. 9; with no valid range the reversed pair is returned, which IsRange rejects.
    QPair<double, double> qRange(DBL_MAX, -DBL_MAX);
    for (const ISelectable* p : qSelectables)
        for (IDrawable* d : p->GetDrawables(false)) {
            if (!d || !d->IsVisible() || d->GetScalarVariableId() == -1)
                continue;
            const QPair<double, double> q = d->GetColormap().m_bDataRange ? d->GetScalarRange() : d->GetColormapRange();
            if (!IsRange(q))
                continue;
            qRange.first = std::min(qRange.first, q.first);
            qRange.second = std::max(qRange.second, q.second);
        }
    return qRange;
}

// A colouring whose range is the data's, kept from another time step, is
// given the data's range now (still the data's): the range the dialog shows
// for it is then the one it is drawn with. False when none was changed.
bool DrawDataRangesNow(const QList<ISelectable*>& qSelectables)
{
    bool bChanged = false;
    for (const ISelectable* p : qSelectables)
        for (IDrawable* d : p->GetDrawables(false)) {
            if (!d || !d->IsVisible() || d->GetScalarVariableId() == -1)
                continue;
            SColormap s = d->GetColormap();
            // A colormap bound to a local range that is set reports that range from
            // GetEffectiveRange, so new stored ends would not show.
            if (!s.m_bDataRange || s.m_bBindToLocal)
                continue;
            const QPair<double, double> q = d->GetScalarRange();
            if (!IsRange(q) || q == d->GetColormapRange())
                continue;
            // SetRange changes only the ends and the divisor. The copy keeps m_bDataRange true, so
            // the range still counts as the data's when it is handed back.
            s.SetRange(q);
            d->SetColormap(s);
            bChanged = true;
        }
    return bChanged;
}

// Decimal text with 10 significant digits, the shorter of the fixed and the
// exponent form.
QString RangeText(double d)
{
    // Meant for display: a third becomes 0.3333333333. Code that needs the exact value reads the
    // slider instead.
    return QString::number(d, 'g', 10);
}

QIcon VisibilityIcon(bool bVisible)
{
    return QIcon(bVisible ? ":/Icons/visible.png" : ":/Icons/novisible.ico");
}

} // namespace

CColormapDialog::CColormapDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CColormapDialog)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    // setupUi has already connected the on_... slots by name, so filling the boxes below would
    // reach them. The flag makes them return early while there is nothing to edit yet.
    m_bUpdating = true;
    m_pUi->m_pColormapCB->clear();
    m_pUi->m_pColormapCB->addItems(GetColormapNames());
    m_pUi->m_pColormapCB->setCurrentIndex(0);
    m_pUi->m_pContourAmountE->setValue(DefaultContourCount);
    connect(m_pUi->m_pSlider, &CRangeSlider::MinValueChanged, this, &CColormapDialog::SlotMinValueChanged);
    connect(m_pUi->m_pSlider, &CRangeSlider::MaxValueChanged, this, &CColormapDialog::SlotMaxValueChanged);
    CSelectableManager* pManager = CSelectableManager::Instance();
    connect(pManager, &CSelectableManager::SignalSelectableDeletedAlone, this, &CColormapDialog::ForgetSelectable);
    // The batch signal is handled by the same method as the single one. The empty test avoids
    // walking a long list of deleted selectables when the dialog holds none.
    connect(pManager, &CSelectableManager::SignalSelectablesDeleted, this,
            [this](qint64, const QVector<ISelectable*>& qSelectables) {
                if (!m_qSelectableAt.isEmpty())
                    for (ISelectable* p : qSelectables)
                        ForgetSelectable(p);
            });
    m_pUi->m_pSlider->SetInverted(true);
    m_pUi->m_pTabWidget->setCurrentWidget(m_pUi->m_pColormapTab);
    m_bUpdating = false;
}

// A selectable let go of while the dialog is open is no longer edited.
void CColormapDialog::ForgetSelectable(ISelectable* pSelectable)
{
    // The pointer serves only as a key and is not dereferenced, so this also works for a
    // selectable that is already being destroyed.
    const auto it = m_qSelectableAt.constFind(pSelectable);
    if (it == m_qSelectableAt.constEnd())
        return;
    // The entry is nulled rather than removed, because m_qSelectableAt stores positions.
    // Forgetting the second of three leaves the third at position 2, where its map entry still
    // points. Loops over m_qSelectables must therefore skip null.
    m_qSelectables[it.value()] = nullptr;
    m_qSelectableAt.erase(it);
}

CColormapDialog::~CColormapDialog()
{
    delete m_pUi;
}

QList<ISelectable*> CColormapDialog::GetSelectables() const
{
    QList<ISelectable*> qList;
    for (ISelectable* p : m_qSelectables)
        if (p)
            qList << p;
    return qList;
}

QList<CAnnotationColormap*> CColormapDialog::GetLegends() const
{
    QList<CAnnotationColormap*> qList;
    for (int i = 0; i < m_qLegends.size(); ++i)
        if (IsLegendAlive(i))
            qList << m_qLegends[i];
    return qList;
}

// Checks a stored legend without dereferencing it: the present owner is asked for its legend and
// the pointers are compared. Owner -1 stands for the view's own legend, found through the
// simulation; another owner is a drawable id. A vanished owner or a replaced legend gives false.
bool CColormapDialog::IsLegendAlive(int nIndex) const
{
    if (nIndex < 0 || nIndex >= m_qLegends.size() || !m_qLegends[nIndex])
        return false;
    const qint64 nOwner = m_qLegendOwners.value(nIndex, -1);
    if (nOwner == -1) {
        ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
        return pSimulation && pSimulation->GetAnnotationColormap(m_nViewId, false) == m_qLegends[nIndex];
    }
    IDrawable* pDrawable = CDrawableManager::Instance()->GetDrawable(nOwner);
    return pDrawable && pDrawable->GetAnnotationColormap() == m_qLegends[nIndex];
}

// Looked up anew on each call, so when the first legend goes away the next living one supplies the
// values shown and toggled on the legend page.
CAnnotationColormap* CColormapDialog::CurrentLegend() const
{
    for (int i = 0; i < m_qLegends.size(); ++i)
        if (IsLegendAlive(i))
            return m_qLegends[i];
    return nullptr;
}

void CColormapDialog::ForEachLegend(const std::function<void(CAnnotationColormap*)>& fn)
{
    // Works on a copy of the list, and tests each legend just before its turn, so a legend that
    // goes away through an earlier call is passed over.
    const QList<CAnnotationColormap*> qLegends = m_qLegends;
    for (int i = 0; i < qLegends.size(); ++i)
        if (qLegends[i] && IsLegendAlive(i))
            fn(qLegends[i]);
}

void CColormapDialog::Redraw() const
{
    ViewerServices().RedrawViewers(m_nViewId, false, true);
}

void CColormapDialog::ShowPreview()
{
    m_pUi->m_pColormapPic->setScaledContents(true);
    m_pUi->m_pColormapPic->setPixmap(m_colormap.CreatePixmap(10));
}

void CColormapDialog::SetColormap(const SColormap& sColormap)
{
    on_m_pColormapCB_currentIndexChanged(sColormap.m_nIndex);
    m_colormap.m_nIndex = sColormap.m_nIndex;
    const QPair<double, double> qRange = sColormap.GetEffectiveRange();
    m_pUi->m_pMinE->setText(RangeText(qRange.first));
    m_pUi->m_pMaxE->setText(RangeText(qRange.second));
}

void CColormapDialog::EditSelectable(qint64 nViewId, qint64 nSimulationId, ISelectable* pSelectable)
{
    // Setup reads the selection from the manager, so the selectable must be selected before it
    // runs.
    CSelectableManager::Instance()->SelectSingle(nViewId, nSimulationId, pSelectable);
    CColormapDialog qDialog;
    // The selectable is deselected while the dialog is open, so that it is drawn in its colours
    // rather than as selected; OK and Cancel both select it again.
    qDialog.Setup(nViewId, nSimulationId, true);
    UserPrompt()->RunDialog(qDialog);
}

// Prepares the dialog for one view and must run before it is shown. The order matters: ranges are
// read first, then colormaps are saved, then data ranges are brought up to date, and the controls
// are filled last. With an unknown simulation it returns before changing anything.
void CColormapDialog::Setup(qint64 nViewId, qint64 nSimulationId, bool bDeselect)
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation)
        return;
    CSelectableManager* pManager = CSelectableManager::Instance();
    const QList<ISelectable*> qSelected = pManager->GetSelectedSelectables(nViewId, nSimulationId, -1);
    m_qSelectables.clear();
    m_qSelectableAt.clear();
    m_qSelectables.reserve(qSelected.size());
    m_qSelectableAt.reserve(qSelected.size());
    for (ISelectable* p : qSelected) {
        // The size before the append is the position the selectable is about to get, so the map
        // and the list agree.
        m_qSelectableAt.insert(p, m_qSelectables.size());
        m_qSelectables << p;
    }
    m_nViewId = nViewId;
    m_nSimulationId = nSimulationId;
    const QList<ISelectable*> qDisplayed = pManager->GetDisplayedSelectables(nViewId, nSimulationId, -2);
    // Global when all that is displayed is selected: by count, or because
    // each displayed selectable is selected itself or lies under a selected
    // one (a block selected with the faces it shows).
    bool bCovered = !qDisplayed.isEmpty();
    // With one block selected and its six faces displayed, the count test fails (1 against 6), but
    // each face has the block among its ancestors, so the selection still covers everything. A
    // single uncovered selectable settles the answer, hence the early exit.
    for (ISelectable* p : qDisplayed) {
        bool bUnder = false;
        for (ISelectable* a : p->GetAncestors(-1, true))
            bUnder = bUnder || qSelected.contains(a);
        if (!bUnder) {
            bCovered = false;
            break;
        }
    }
    // An empty view is not global, although 0 >= 0 would pass the count test.
    const bool bGlobal = !qDisplayed.isEmpty() && (qSelected.size() >= qDisplayed.size() || bCovered);
    // The data range first: it brings the drawables' values to the view's
    // current time, so that a colouring bound to its local range reports the
    // range it shows now rather than the one of the time it was last drawn.
    // A colouring whose range is the data's shows the data's range now; one
    // the user set, its own.
    const QPair<double, double> qSelection = pManager->GetScalarRange(qSelected, true);
    const QPair<double, double> qCurrent = CurrentRange(qSelected);
    m_dSelectionMin = qSelection.first;
    m_dSelectionMax = qSelection.second;
    // The range of the shown variables at the current time: what the dialog
    // falls back to where the colouring's own range says nothing about it.
    QPair<double, double> qVariables = pManager->GetVariableRange(nViewId, nSimulationId, qSelected);
    if (!IsRange(qVariables))
        qVariables = qSelection;
    if (bGlobal) {
        // For a global edit the range now shown is preferred over that of the variables. The
        // result is what the first entry of the range box applies and what an emptied range field
        // falls back to.
        const QPair<double, double> q = IsRange(qCurrent) ? qCurrent : qVariables;
        m_dGlobalMin = q.first;
        m_dGlobalMax = q.second;
    } else {
        m_dGlobalMin = qVariables.first;
        m_dGlobalMax = qVariables.second;
    }
    for (ISelectable* p : qSelected) {
        // Must come before DrawDataRangesNow, which already changes colormaps; saved later, Cancel
        // would bring back the changed ranges.
        p->SaveColormap();
        if (bDeselect)
            p->SetSelected(false);
    }
    // What the dialog shows is drawn from now on (Cancel puts back the saved
    // colormaps).
    const bool bRangesChanged = DrawDataRangesNow(qSelected);

    // These three lists run in parallel: the legend, its owner id and a copy of its contents share
    // one position. IsLegendAlive and Cancel depend on that, so add to all three together.
    m_qLegends.clear();
    m_qLegendOwners.clear();
    m_qSavedLegends.clear();
    if (bGlobal) {
        if (CAnnotationColormap* pLegend = pSimulation->GetAnnotationColormap(nViewId, true)) {
            // nCommon is -2 until a drawable is seen and turns to -1 for good once two differ.
            // Variables 4, 4 leave 4; variables 4, 7, 4 leave -1. Drawables without a scalar count
            // too, as -1.
            qint64 nFirst = -1, nFirstScalar = -1, nCommon = -2;
            for (ISelectable* s : pManager->GetSelectables(nViewId, nSimulationId)) {
                for (IDrawable* d : s->GetDrawables(false)) {
                    if (!d)
                        continue;
                    const qint64 nVariable = d->GetScalarVariableId();
                    if (nFirst == -1)
                        nFirst = d->GetId();
                    if (nFirstScalar == -1 && nVariable != -1)
                        nFirstScalar = d->GetId();
                    if (nCommon == -2)
                        nCommon = nVariable;
                    else if (nCommon != nVariable)
                        nCommon = -1;
                }
            }
            // A drawable that shows a scalar is preferred as the legend's source; the first
            // drawable of any kind is used only when there is none.
            if (nFirst != -1)
                pLegend->SetDrawableId(nFirstScalar != -1 ? nFirstScalar : nFirst);
            // A title the user typed stays; one the program gave is renewed.
            QStringList qNames;
            CVariableManager* pVariables = CVariableManager::Instance();
            for (qint64 nId : pVariables->GetVariableIds(nSimulationId, false))
                if (const IVariable* v = pVariables->GetVariable(nId))
                    qNames << v->GetName();
            // The program's own titles are recognised by their text alone: empty, the fixed text,
            // or the name of a variable of this simulation. A typed title that equals a variable's
            // name is therefore renewed as well.
            if (pLegend->m_sTitle.isEmpty() || pLegend->m_sTitle == VariousVariables
                || qNames.contains(pLegend->m_sTitle)) {
                const IVariable* pCommon = nCommon >= 0 ? pVariables->GetVariable(nCommon) : nullptr;
                pLegend->m_sTitle = pCommon ? pCommon->GetName() : QString(VariousVariables);
                pLegend->UpdateLayout();
            }
            pLegend->m_bSubtitleVisible = false;
            pLegend->UpdateLayout();
            m_qLegends << pLegend;
            m_qLegendOwners << -1;
            // Copied after the title and subtitle are settled, so Cancel returns to this state and
            // undoes only what the user changed in the dialog.
            m_qSavedLegends << *pLegend;
        }
    } else {
        for (ISelectable* p : qSelected) {
            // A selectable that shows a scalar has a legend the window's
            // Show / Hide Legend shows, whether or not it says it supports
            // one (a boundary-condition face).
            const bool bLegend = p->IsSupportAnnotationColormap() || p->GetScalarVariableId() != -1;
            CAnnotationColormap* pLegend = bLegend ? p->GetAnnotationColormap() : nullptr;
            if (!pLegend)
                continue;
            m_qLegends << pLegend;
            // The drawable's id is kept beside the pointer so that IsLegendAlive can find the
            // owner again without touching a legend that may be gone.
            m_qLegendOwners << pLegend->GetDrawableId();
            m_qSavedLegends << *pLegend;
        }
    }
    m_pCurrentLegend = m_qLegends.isEmpty() ? nullptr : m_qLegends.first();
    m_pUi->m_pTabWidget->setTabEnabled(m_pUi->m_pTabWidget->indexOf(m_pUi->m_pLegendTab), m_pCurrentLegend != nullptr);

    // Without this flag, filling the controls would act as user edits: setting the title field
    // would copy the first legend's title to the others, and setting the contour count would
    // overwrite that of every selected selectable.
    m_bUpdating = true;
    if (m_pCurrentLegend)
        FillLegendPage();
    // The first selected selectable stands for the whole selection here, as it does for the
    // contour count below. An index outside the 18 tables becomes the default.
    int nIndex = qSelected.isEmpty() ? DefaultColormapTable : qSelected.first()->GetColormapIndex();
    if (nIndex < 0 || nIndex >= ColormapTableCount)
        nIndex = DefaultColormapTable;
    m_pUi->m_pColormapCB->setCurrentIndex(nIndex);
    // Set directly because the box's slot returns early while m_bUpdating is true; the preview
    // below needs the new index.
    m_colormap.m_nIndex = nIndex;
    ShowPreview();
    int nContours = qSelected.isEmpty() ? DefaultContourCount : qSelected.first()->GetContourCount();
    if (nContours < 1)
        nContours = DefaultContourCount;
    m_pUi->m_pContourAmountE->setValue(nContours);
    m_bUpdating = false;

    // 0 .. 100 only when nothing selected shows a variable.
    if (!IsRange(qMakePair(m_dGlobalMin, m_dGlobalMax))) {
        m_dGlobalMin = 0.0;
        m_dGlobalMax = 100.0;
    }
    // The range the colourings are drawn with, as it stands: a typed range
    // reaching outside the variable's values widens the slider rather than
    // being shown cut to them. Only where nothing selected shows a range,
    // the variable's range now.
    double dLow = qCurrent.first;
    double dHigh = qCurrent.second;
    if (!IsRange(qMakePair(dLow, dHigh))) {
        dLow = m_dGlobalMin;
        dHigh = m_dGlobalMax;
    }
    // The slider spans both ranges: global values 0 .. 10 and a drawn range of -5 .. 8 give a
    // slider of -5 .. 10 with its handles at -5 and 8. The span is set first so that it contains
    // both handle values when they arrive.
    m_pUi->m_pSlider->SetRange(std::min(m_dGlobalMin, dLow), std::max(m_dGlobalMax, dHigh));
    m_pUi->m_pSlider->SetValue(0, dLow);
    m_pUi->m_pSlider->SetValue(1, dHigh);
    m_pUi->m_pMinE->setText(RangeText(dLow));
    m_pUi->m_pMaxE->setText(RangeText(dHigh));
    // Needed only when something visible has changed already: the selection was taken off or a
    // data range was renewed.
    if (bDeselect || bRangesChanged)
        ViewerServices().RedrawViewers(nViewId, false, true);
}

void CColormapDialog::ShowLegendTab()
{
    m_pUi->m_pTabWidget->setCurrentWidget(m_pUi->m_pLegendTab);
}

// Colormap page ---------------------------------------------------------------

void CColormapDialog::ApplyRange(double dMin, double dMax)
{
    // The ends are kept in m_colormap together with the chosen table, so one record carries both
    // to every selectable.
    m_colormap.SetRange(dMin, dMax);
    // Iterates over a copy, so the loop stays valid if a call leads to ForgetSelectable changing
    // the member list.
    for (ISelectable* p : QVector<ISelectable*>(m_qSelectables)) {
        if (!p)
            continue;
        p->SetColormap(m_colormap, false);
        // A colouring still bound to its local range would go on showing that range instead of the
        // one just given.
        p->SetColormapBindToLocal(false, false);
    }
    // A single redraw after the loop serves all the selectables.
    Redraw();
}

void CColormapDialog::ApplySliderRange()
{
    // Reads the handles rather than the text fields, which hold only 10 significant digits.
    ApplyRange(m_pUi->m_pSlider->GetValue(0), m_pUi->m_pSlider->GetValue(1));
}

void CColormapDialog::SlotMinValueChanged(double dValue)
{
    m_pUi->m_pMinE->setText(RangeText(dValue));
    ApplySliderRange();
}

void CColormapDialog::SlotMaxValueChanged(double dValue)
{
    m_pUi->m_pMaxE->setText(RangeText(dValue));
    ApplySliderRange();
}

void CColormapDialog::on_m_pColormapCB_currentIndexChanged(int nIndex)
{
    // The box reports index -1 when it is cleared, and m_bUpdating covers the changes made while
    // the dialog fills it.
    if (m_bUpdating || nIndex < 0 || nIndex >= ColormapTableCount)
        return;
    m_colormap.m_nIndex = nIndex;
    ShowPreview();
    // The table is applied together with the slider's range, so choosing a table also gives all
    // the edited selectables that one range and unbinds them from their local ranges.
    ApplySliderRange();
}

void CColormapDialog::on_m_pRangeCB_activated(int nIndex)
{
    // Entry 1 takes the global range and entry 2 the data range of the selection; anything else
    // does nothing.
    if (nIndex != 1 && nIndex != 2)
        return;
    const double dMin = nIndex == 1 ? m_dGlobalMin : m_dSelectionMin;
    const double dMax = nIndex == 1 ? m_dGlobalMax : m_dSelectionMax;
    // Items that show no scalar have no data range: nothing to take.
    if (dMin <= dMax && std::isfinite(dMin) && std::isfinite(dMax)) {
        m_pUi->m_pMinE->setText(RangeText(dMin));
        m_pUi->m_pMaxE->setText(RangeText(dMax));
        m_pUi->m_pSlider->SetValue(0, dMin);
        m_pUi->m_pSlider->SetValue(1, dMax);
        ApplySliderRange();
    }
    // The box acts as a menu and returns to its first entry after a pick. Setting the index from
    // code does not emit activated, so this slot is not entered again.
    m_pUi->m_pRangeCB->setCurrentIndex(0);
}

void CColormapDialog::on_m_pMaxE_editingFinished()
{
    CRangeSlider* pSlider = m_pUi->m_pSlider;
    const QString sText = m_pUi->m_pMaxE->text().trimmed();
    // Starts from the present handle value; an emptied field asks for the global maximum instead.
    double dValue = pSlider->GetValue(1);
    if (sText.isEmpty())
        dValue = m_dGlobalMax;
    else
        ParseFiniteNumber(sText, dValue);
    // The upper end cannot pass below the lower handle: with the lower handle at 3, a typed 1
    // becomes 3, and the field is rewritten to show it.
    const double dMax = std::max(dValue, pSlider->GetValue(0));
    // A larger typed value widens the slider: 150 on a slider of 0 .. 100 makes it 0 .. 150. This
    // comes before SetValue so that the new value lies within the span.
    if (dMax > pSlider->GetMaximum())
        pSlider->SetRange(pSlider->GetMinimum(), dMax);
    pSlider->SetValue(1, dMax);
    m_pUi->m_pMaxE->setText(RangeText(dMax));
    ApplySliderRange();
}

void CColormapDialog::on_m_pMinE_editingFinished()
{
    CRangeSlider* pSlider = m_pUi->m_pSlider;
    const QString sText = m_pUi->m_pMinE->text().trimmed();
    // Mirrors the upper field: an emptied field gives the global minimum, and the present value is
    // the starting point otherwise.
    double dValue = pSlider->GetValue(0);
    if (sText.isEmpty())
        dValue = m_dGlobalMin;
    else
        ParseFiniteNumber(sText, dValue);
    // The lower end stops at the upper handle: with that at 8, a typed 12 becomes 8. A value below
    // the slider's minimum widens the slider downwards.
    const double dMin = std::min(dValue, pSlider->GetValue(1));
    if (dMin < pSlider->GetMinimum())
        pSlider->SetRange(dMin, pSlider->GetMaximum());
    pSlider->SetValue(0, dMin);
    m_pUi->m_pMinE->setText(RangeText(dMin));
    ApplySliderRange();
}

void CColormapDialog::on_m_pContourAmountE_valueChanged(int nValue)
{
    // Setup sets this box from the first selectable, and that must not spread to the others.
    if (m_bUpdating)
        return;
    for (ISelectable* p : QVector<ISelectable*>(m_qSelectables))
        if (p)
            p->SetContourCount(nValue, false);
    Redraw();
}

void CColormapDialog::on_m_pOKB_clicked()
{
    // Only records the final range; the selectables received theirs as each edit was made, so
    // nothing is applied here.
    m_colormap.SetRange(m_pUi->m_pSlider->GetValue(0), m_pUi->m_pSlider->GetValue(1));
    for (ISelectable* p : QVector<ISelectable*>(m_qSelectables))
        if (p)
            p->SetSelected(true);
    Redraw();
    accept();
}

void CColormapDialog::on_m_pCancelB_clicked()
{
    for (ISelectable* p : QVector<ISelectable*>(m_qSelectables)) {
        if (!p)
            continue;
        // Counterpart of SaveColormap in Setup, and it also takes back the data ranges renewed
        // there.
        p->RestoreColormap();
        p->SetSelected(true);
    }
    // Legends are restored by assigning the saved contents to the living object, so pointers held
    // elsewhere stay valid. A legend that is gone or was replaced is left out.
    const int nCount = std::min(m_qLegends.size(), m_qSavedLegends.size());
    for (int i = 0; i < nCount; ++i)
        if (IsLegendAlive(i))
            *m_qLegends[i] = m_qSavedLegends[i];
    Redraw();
    reject();
}

// Legend page -----------------------------------------------------------------

void CColormapDialog::FillLegendPage()
{
    // Shows the first living legend only, although edits go to all of them. Callers set
    // m_bUpdating around it, as the controls would otherwise write these values back to every
    // legend.
    const CAnnotationColormap* p = CurrentLegend();
    if (!p)
        return;
    m_pUi->m_pTitleE->setText(p->m_sTitle);
    m_pUi->m_pTitleVisibleB->setIcon(VisibilityIcon(p->m_bTitleVisible));
    m_pUi->m_pSubTitleE->setText(p->m_sSubtitle);
    m_pUi->m_pSubTitleVisibleB->setIcon(VisibilityIcon(p->m_bSubtitleVisible));
    // Clamped as a 64-bit number before the cast, so a count too large for int ends at the maximum
    // instead of wrapping; -3 shows as 0.
    m_pUi->m_pLabelE->setValue(int(std::clamp<qint64>(p->m_nLabelCount, 0, CAnnotationColormap::MaxRecordCount)));
    m_pUi->m_pLabelVisibleB->setIcon(VisibilityIcon(p->m_bLabelVisible));
    // Any format other than 0 is shown as the second entry.
    m_pUi->m_pNumericalFormatCB->setCurrentIndex(p->m_nNumberFormat == 0 ? 0 : 1);
    m_pUi->m_pFloatingPointE->setValue(int(std::clamp<qint64>(p->m_nDecimals, 0, CAnnotationColormap::MaxDigits)));
    m_pUi->m_pColorbarWidthE->setValue(p->m_qBarSize.width());
    m_pUi->m_pColorbarHeightE->setValue(p->m_qBarSize.height());
    // Fill wins when both flags are set. The entries 0, 1 and 2 for none, fill and outline must
    // match what the background slot writes.
    m_pUi->m_pBackgroundCB->setCurrentIndex(p->m_bFillBackground ? 1 : (p->m_bOutlineBackground ? 2 : 0));
    m_pUi->m_pShowLegendCB->setChecked(p->IsVisible());
}

// The common path for legend edits: changes every living legend, then redraws once. bLayout is
// true for edits that can alter sizes or positions, such as texts, fonts and bar size, and false
// for colours and background.
void CColormapDialog::SetOnLegends(const std::function<void(CAnnotationColormap*)>& fn, bool bLayout)
{
    ForEachLegend([&](CAnnotationColormap* p) {
        fn(p);
        if (bLayout)
            p->UpdateLayout();
    });
    Redraw();
}

// The pointer to member lets the title, subtitle and label buttons share this code. The prompt
// starts with the first living legend's colour, and cancelling it changes nothing.
void CColormapDialog::PickColor(QColor CAnnotationColormap::*pColor)
{
    const CAnnotationColormap* pCurrent = CurrentLegend();
    if (!pCurrent)
        return;
    QColor qColor = pCurrent->*pColor;
    if (!UserPrompt()->GetColor(QString(), qColor))
        return;
    // Legends may go away while the prompt is open. pCurrent is not used after it, and
    // SetOnLegends tests each legend again.
    SetOnLegends([&](CAnnotationColormap* p) { p->*pColor = qColor; }, false);
}

void CColormapDialog::PickFont(QFont CAnnotationColormap::*pFont)
{
    const CAnnotationColormap* pCurrent = CurrentLegend();
    if (!pCurrent)
        return;
    QFont qFont = pCurrent->*pFont;
    if (!UserPrompt()->GetFont(QString(), qFont))
        return;
    // Unlike a colour, a font changes the size of the text, so the layout is renewed.
    SetOnLegends([&](CAnnotationColormap* p) { p->*pFont = qFont; }, true);
}

void CColormapDialog::ToggleVisible(bool CAnnotationColormap::*pVisible, QAbstractButton* pButton)
{
    const CAnnotationColormap* pCurrent = CurrentLegend();
    if (!pCurrent)
        return;
    // One value for every legend, so that legends that disagreed agree.
    const bool bVisible = !(pCurrent->*pVisible);
    // If the first legend shows its title and the second hides it, one click hides both and the
    // next shows both.
    SetOnLegends([&](CAnnotationColormap* p) { p->*pVisible = bVisible; }, true);
    pButton->setIcon(VisibilityIcon(bVisible));
}

void CColormapDialog::on_m_pTitleE_textChanged(const QString& sText)
{
    // Runs on every change of the text, so the legends follow the typing; an empty title is passed
    // on as well.
    if (!m_bUpdating)
        SetOnLegends([&](CAnnotationColormap* p) { p->m_sTitle = sText; }, true);
}

void CColormapDialog::on_m_pTitleColorB_clicked()
{
    PickColor(&CAnnotationColormap::m_qTitleColor);
}

void CColormapDialog::on_m_pTitleFontB_clicked()
{
    PickFont(&CAnnotationColormap::m_qTitleFont);
}

void CColormapDialog::on_m_pTitleVisibleB_clicked()
{
    ToggleVisible(&CAnnotationColormap::m_bTitleVisible, m_pUi->m_pTitleVisibleB);
}

void CColormapDialog::on_m_pSubTitleE_textChanged(const QString& sText)
{
    if (!m_bUpdating)
        SetOnLegends([&](CAnnotationColormap* p) { p->m_sSubtitle = sText; }, true);
}

void CColormapDialog::on_m_pSubTitleColorB_clicked()
{
    PickColor(&CAnnotationColormap::m_qSubtitleColor);
}

void CColormapDialog::on_m_pSubTitleFontB_clicked()
{
    PickFont(&CAnnotationColormap::m_qSubtitleFont);
}

void CColormapDialog::on_m_pSubTitleVisibleB_clicked()
{
    ToggleVisible(&CAnnotationColormap::m_bSubtitleVisible, m_pUi->m_pSubTitleVisibleB);
}

void CColormapDialog::on_m_pLabelE_valueChanged(int nValue)
{
    // The test keeps FillLegendPage from writing the clamped count of the first legend to all of
    // them; the number format, decimals and bar size slots below need it for the same reason.
    if (!m_bUpdating)
        SetOnLegends([&](CAnnotationColormap* p) { p->m_nLabelCount = nValue; }, true);
}

void CColormapDialog::on_m_pLabelColorB_clicked()
{
    PickColor(&CAnnotationColormap::m_qLabelColor);
}

void CColormapDialog::on_m_pLabelFontB_clicked()
{
    PickFont(&CAnnotationColormap::m_qLabelFont);
}

void CColormapDialog::on_m_pLabelVisibleB_clicked()
{
    ToggleVisible(&CAnnotationColormap::m_bLabelVisible, m_pUi->m_pLabelVisibleB);
}

void CColormapDialog::on_m_pNumericalFormatCB_currentIndexChanged(int nIndex)
{
    if (!m_bUpdating)
        SetOnLegends([&](CAnnotationColormap* p) { p->m_nNumberFormat = nIndex; }, true);
}

void CColormapDialog::on_m_pFloatingPointE_valueChanged(int nValue)
{
    if (!m_bUpdating)
        SetOnLegends([&](CAnnotationColormap* p) { p->m_nDecimals = nValue; }, true);
}

void CColormapDialog::on_m_pColorbarWidthE_valueChanged(int nValue)
{
    // Only the width is replaced, so legends with different bar heights keep them; the height slot
    // likewise leaves the widths alone.
    if (!m_bUpdating)
        SetOnLegends([&](CAnnotationColormap* p) { p->m_qBarSize.setWidth(nValue); }, true);
}

void CColormapDialog::on_m_pColorbarHeightE_valueChanged(int nValue)
{
    if (!m_bUpdating)
        SetOnLegends([&](CAnnotationColormap* p) { p->m_qBarSize.setHeight(nValue); }, true);
}

void CColormapDialog::on_m_pBackgroundCB_currentIndexChanged(int nIndex)
{
    if (!m_bUpdating)
        SetOnLegends(
            [&](CAnnotationColormap* p) {
                // Both flags are written each time, so at most one is true afterwards, and entry 0
                // clears both.
                p->m_bFillBackground = nIndex == 1;
                p->m_bOutlineBackground = nIndex == 2;
            },
            false);
}

void CColormapDialog::on_m_pBackgroundColorB_clicked()
{
    const CAnnotationColormap* pCurrent = CurrentLegend();
    if (!pCurrent)
        return;
    // The whole brush is copied so that its style survives the colour change. All the legends then
    // receive this brush, so they also take over the first one's style.
    QBrush qBrush = pCurrent->m_qBackground;
    QColor qColor = qBrush.color();
    if (!UserPrompt()->GetColor(QString(), qColor))
        return;
    qBrush.setColor(qColor);
    SetOnLegends([&](CAnnotationColormap* p) { p->m_qBackground = qBrush; }, false);
}

void CColormapDialog::on_m_pShowLegendCB_clicked(bool bChecked)
{
    // Connected to clicked, which setChecked does not emit, so filling the page cannot reach this
    // slot and no m_bUpdating test is needed.
    SetOnLegends([&](CAnnotationColormap* p) { p->m_bVisible = bChecked; }, false);
}
