/*
 * Edits the selected forcings in a dock: priority, overlap method, Logi and Lmax for one or
 * several items, and the zone, face and index range of each side for a single forcing. RefreshAll
 * carries data from the items to the widgets, and the change handlers carry it back, with their
 * item writes between startAction and endAction. Code that sets widgets holds a CRefreshGuard, and
 * the value handlers return while m_bRefreshing is set, so showing a value does not come back as
 * an edit. Sliders and spin boxes both end in SetRangeValue; their slots just supply side, row and
 * bound. Simulation and items are looked up when needed instead of being kept, since they can
 * change between two events.
 */
#include "modules/kovra/phantoms/forcingdatadock.h"

#include "core/inputtext.h"
#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/lineedit.h"
#include "docks/listdialog.h"
#include "docks/multiplehandleslider.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/phantoms/forcing.h"
#include "modules/kovra/phantoms/kovraforcingselectable.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "render/selectable/selectable.h"
#include "ui_forcingdatadock.h"

#include <QColor>
#include <QIcon>
#include <QMenu>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indexed by axis number, which is the face number divided by two: faces 2 and 3 give axis 1, "J".
const char* const s_aszForcingAxisLetters[] = {"I", "J", "K"};

// The widgets of one side of the form.
struct SForcingSideWidgets
{
    // The pointers are borrowed from the form, so a copy of this struct is cheap but must not
    // outlive the form.
    QLabel* pNameT;
    QToolButton* pNameTB;
    QLabel* pFaceT;
    QComboBox* pFaceCB;
    QLabel* pStartT;
    QLabel* pEndT;
    // In the four arrays index 0 is the M row and index 1 the N row. Which grid axis a row stands
    // for depends on the side's face and is worked out in RefreshSide and SetRangeValue.
    QLabel* pAxisT[2];
    QSpinBox* pStartE[2];
    CRangeSlider* pSlider[2];
    QSpinBox* pEndE[2];
};

// Maps a side number to its widgets so that the rest of the code can loop over sides. The braces
// fill the struct by position, so the order here must follow the field order; swapping two fields
// of the same type would compile and mix up the widgets.
SForcingSideWidgets ForcingSideWidgets(Ui::CForcingDataDock* u, int nSide)
{
    // A side other than 0 falls through to the widgets of side 1, so callers have to check the
    // number themselves where it can be something else.
    if (nSide == 0)
        return {u->m_pName1T,
                u->m_pName1TB,
                u->m_pFace1T,
                u->m_pFace1CB,
                u->m_pStart1T,
                u->m_pEnd1T,
                {u->m_pMDirection1T, u->m_pNDirection1T},
                {u->m_pMDirectionStart1E, u->m_pNDirectionStart1E},
                {u->m_pMDirection1Slider, u->m_pNDirection1Slider},
                {u->m_pMDirectionEnd1E, u->m_pNDirectionEnd1E}};
    return {u->m_pName2T,
            u->m_pName2TB,
            u->m_pFace2T,
            u->m_pFace2CB,
            u->m_pStart2T,
            u->m_pEnd2T,
            {u->m_pMDirection2T, u->m_pNDirection2T},
            {u->m_pMDirectionStart2E, u->m_pNDirectionStart2E},
            {u->m_pMDirection2Slider, u->m_pNDirection2Slider},
            {u->m_pMDirectionEnd2E, u->m_pNDirectionEnd2E}};
}

// Tests the face before it is divided into an axis or used as a combo box index. It also rejects
// -1, which stands for "no forcing" and for an empty combo box.
bool IsForcingFace(qint64 nFace)
{
    return nFace >= 0 && nFace <= 5;
}

} // namespace

// Builds the form, wires it and leaves both zone names at "None"; values appear with the first
// RefreshAll.
CForcingDataDock::CForcingDataDock(QWidget* pParent)
    : CItemDataDock(CKovraSimulation::ModuleId, CForcing::ForcingMask, pParent)
    , m_pUi(new Ui::CForcingDataDock)
{
    setObjectName(QStringLiteral("CForcingDataDock"));
    {
        // Filling the combo box and setting up the spin boxes emits change signals, and setupUi
        // connects the on_..._... slots by name. The guard spans the whole setup so that these
        // signals do not reach an item.
        CRefreshGuard cGuard(this);
        m_pUi->setupUi(this);
        CPreferences::Instance().ApplyFontIncToWidget(this, false);
        for (int nSide = 0; nSide < 2; ++nSide) {
            const SForcingSideWidgets w = ForcingSideWidgets(m_pUi, nSide);
            for (CRangeSlider* pSlider : w.pSlider) {
                pSlider->m_bIntegerValue = true;
                pSlider->m_bFixedRange = true;
                pSlider->SetInverted(false);
            }
        }
        const auto fDisplayMenu = [](QToolButton* pButton, const QList<QAction*>& qActions) {
            for (QAction* pAction : qActions)
                pButton->addAction(pAction);
            // The first action, outline, becomes what a plain click on the button does until
            // another entry is picked from its menu.
            pButton->setDefaultAction(qActions.first());
        };
        fDisplayMenu(m_pUi->m_pDisplay1B, {m_pUi->actionOutline1, m_pUi->actionWireframe1, m_pUi->actionShaded1,
                                           m_pUi->actionShadedWireframe1});
        fDisplayMenu(m_pUi->m_pDisplay2B, {m_pUi->actionOutline2, m_pUi->actionWireframe2, m_pUi->actionShaded2,
                                           m_pUi->actionShadedWireframe2});
        // The slider slots do not follow the on_<object>_<signal> naming pattern, so Qt's
        // connection by name skips them and each one needs its own connect.
        connect(m_pUi->m_pMDirection1Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotMMin1Changed);
        connect(m_pUi->m_pMDirection1Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotMMax1Changed);
        connect(m_pUi->m_pNDirection1Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotNMin1Changed);
        connect(m_pUi->m_pNDirection1Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotNMax1Changed);
        connect(m_pUi->m_pMDirection2Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotMMin2Changed);
        connect(m_pUi->m_pMDirection2Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotMMax2Changed);
        connect(m_pUi->m_pNDirection2Slider, &CRangeSlider::MinValueChanged, this, &CForcingDataDock::SlotNMin2Changed);
        connect(m_pUi->m_pNDirection2Slider, &CRangeSlider::MaxValueChanged, this, &CForcingDataDock::SlotNMax2Changed);
        m_pUi->m_pName1TB->addAction(m_pUi->actionChoose1);
        m_pUi->m_pName2TB->addAction(m_pUi->actionChoose2);
        // The list position of a method is the number stored under "OverlapMethod", so the texts
        // must stay in table order.
        m_pUi->m_pOverlapMethodCB->clear();
        m_pUi->m_pOverlapMethodCB->addItems(GetKovraForcingMethodTexts());
    }
    ClearZoneNames();
    setWindowTitle(tr("Force Overlap"));
    m_pUi->m_pForceOverlap->hide();
}

CForcingDataDock::~CForcingDataDock()
{
    // Frees just the form structure; the widgets are children of the dock and go with it.
    delete m_pUi;
}

// ---------------------------------------------------------------------------
// Lookups

CKovraSimulation* CForcingDataDock::FindKovraSimulation() const
{
    return dynamic_cast<CKovraSimulation*>(FindSimulation());
}

// Null when there is no single item or when it is not a forcing. Side editing relies on this: with
// several items selected it finds no forcing and does nothing.
CForcing* CForcingDataDock::FindForcing() const
{
    return dynamic_cast<CForcing*>(FindSingleItem());
}

// Collects the selected items that are forcings and skips the others, so the forcing-wide handlers
// can loop without null checks.
QVector<CForcing*> CForcingDataDock::FindForcings() const
{
    QVector<CForcing*> qForcings;
    for (CItem* pItem : FindItems())
        if (auto* pForcing = dynamic_cast<CForcing*>(pItem))
            qForcings << pForcing;
    return qForcings;
}

// A simulation mode other than 0 counts as analysis and locks the editing widgets. Without a Kovra
// simulation the result is false.
bool CForcingDataDock::IsAnalysis() const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    return pSimulation && pSimulation->GetMode() != 0;
}

// Reads one value from each selected forcing and stops at the first id that settles the result.
// Priorities 2, 2, 5 give Differ with tValue left at 2, so a caller may use tValue only after
// Agree. No simulation, an empty selection, an id of -1 or an item that is not a forcing gives
// Missing, unless a difference was met earlier in the list.
template <typename T, typename Read>
CForcingDataDock::Agreement_e CForcingDataDock::ScanCommon(T& tValue, Read fRead) const
{
    const ISimulation* pSimulation = FindSimulation();
    if (!pSimulation || GetItemIds().isEmpty())
        return Missing;
    bool bFirst = true;
    for (qint64 nId : GetItemIds()) {
        const auto* pForcing = dynamic_cast<const CForcing*>(nId == -1 ? nullptr : pSimulation->FindItem(nId, -1));
        if (!pForcing)
            return Missing;
        const T tOne = fRead(pForcing);
        if (bFirst) {
            tValue = tOne;
            bFirst = false;
        } else if (!(tOne == tValue)) {
            return Differ;
        }
    }
    return Agree;
}

// Returns -1 both for differing values and for a missing item. ShowPriority has to tell these two
// apart and therefore calls ScanCommon itself.
qint64 CForcingDataDock::GetCommonPriority() const
{
    qint64 nValue = 0;
    return ScanCommon(nValue, [](const CForcing* p) { return p->GetInt("Priority", 0); }) == Agree ? nValue : -1;
}

// An item without the key counts as having the default method, so it agrees with one that stores
// that number explicitly. The default must match the one the combo box handler uses for comparing
// and writing.
qint64 CForcingDataDock::GetCommonOverlapMethod() const
{
    qint64 nValue = 0;
    return ScanCommon(nValue, [](const CForcing* p) {
               return p->GetInt("OverlapMethod", CForcing::DefaultOverlapMethod);
           }) == Agree
               ? nValue
               : 0;
}

qint64 CForcingDataDock::GetCommonLogi() const
{
    qint64 nValue = 0;
    return ScanCommon(nValue, [](const CForcing* p) { return p->GetLogi(); }) == Agree ? nValue : 0;
}

// Keeps the NotSet marker out of the field: an unset Lmax shows as empty text, which
// on_m_pLmaxE_editingFinished turns back into NotSet.
QString CForcingDataDock::GetLmaxText() const
{
    double dValue = CForcing::NotSet;
    switch (ScanCommon(dValue, [](const CForcing* p) { return p->GetDouble("Lmax", CForcing::NotSet); })) {
    case Agree:
        return dValue == CForcing::NotSet ? QString() : FormatInputNumber(dValue, 6);
    case Differ:
        return QStringLiteral("-Multiple-");
    default:
        return QString();
    }
}

// ---------------------------------------------------------------------------
// Showing

void CForcingDataDock::CloseDock()
{
    // Forgetting the two zone ids also stops OnSelectableDeleted from refreshing a closed dock,
    // because it matches deleted selectables against them.
    CItemDataDock::CloseDock();
    m_nKeepZoneId = -1;
    m_nRemoveZoneId = -1;
}

// Shows the selection from scratch. With several items the common values are filled in while the
// side widgets stay blank and disabled, since a side belongs to one forcing.
void CForcingDataDock::RefreshAll()
{
    const bool bAnalysis = IsAnalysis();
    CForcing* pForcing = FindForcing();
    // A single id that does not lead to a forcing, such as one just deleted, clears the names and
    // disables the form. Several ids go on below even though pForcing is null then.
    if (GetItemIds().size() == 1 && !pForcing) {
        ClearZoneNames();
        SetControlsEnabled(false, bAnalysis);
        return;
    }
    {
        CRefreshGuard cGuard(this);
        // The broad switch comes first; the face boxes and SlotRefreshZones below then disable
        // what lacks a forcing or a zone. In the reverse order this call would enable those
        // widgets again.
        SetControlsEnabled(true, bAnalysis);
        ShowPriority();
        const qint64 nMethod = GetCommonOverlapMethod();
        // A stored method outside the table selects no entry. The change handler ignores index -1,
        // so showing such a forcing leaves its stored number as it is.
        m_pUi->m_pOverlapMethodCB->setCurrentIndex(
            nMethod >= 0 && nMethod < m_pUi->m_pOverlapMethodCB->count() ? int(nMethod) : -1);
        m_pUi->m_pLogiE->setValue(ClampToSpinValue(GetCommonLogi()));
        m_pUi->m_pLmaxE->setText(GetLmaxText());
        for (int nSide = 0; nSide < 2; ++nSide) {
            QComboBox* pFace = ForcingSideWidgets(m_pUi, nSide).pFaceCB;
            const qint64 nFace = pForcing ? pForcing->GetZoneFace(nSide) : -1;
            pFace->setCurrentIndex(IsForcingFace(nFace) ? int(nFace) : -1);
            pFace->setEnabled(pForcing && !bAnalysis);
        }
        // Runs inside the outer guard and takes its own as well, because it is also called
        // directly, for instance after a zone was chosen.
        SlotRefreshZones();
    }
    repaint();
}

// Puts the box into one of two states. A QSpinBox shows its special text whenever the value equals
// the minimum, so "-Multiple-" needs both a minimum of -1 and the value -1.
void CForcingDataDock::ShowPriority()
{
    CRefreshGuard cGuard(this);
    qint64 nValue = 0;
    const Agreement_e eAgreement =
        ScanCommon(nValue, [](const CForcing* p) { return p->GetInt("Priority", 0); });
    QSpinBox* pBox = m_pUi->m_pPriorityE;
    if (eAgreement == Differ) {
        // Only while they differ can the box hold -1, shown as "-Multiple-".
        pBox->setMinimum(-1);
        pBox->setSpecialValueText(QStringLiteral("-Multiple-"));
        pBox->setValue(-1);
    } else {
        // The text has to go before 0 can be shown: with the minimum at 0, a common priority of 0
        // would otherwise read "-Multiple-". A missing item also shows 0.
        pBox->setSpecialValueText(QString());
        pBox->setMinimum(0);
        pBox->setValue(eAgreement == Agree ? ClampToSpinValue(nValue) : 0);
    }
}

void CForcingDataDock::ClearZoneNames()
{
    for (QToolButton* pButton : {m_pUi->m_pName1TB, m_pUi->m_pName2TB}) {
        pButton->setText(tr("None"));
        pButton->setToolTip(tr("None"));
    }
}

// Sets the base state for both sides. Analysis wins over bEnable, so (true, true) still disables
// the listed widgets. The display buttons are not in the list and keep their state.
void CForcingDataDock::SetControlsEnabled(bool bEnable, bool bAnalysis)
{
    const bool b = bEnable && !bAnalysis;
    for (QWidget* pWidget : std::initializer_list<QWidget*>{
             m_pUi->m_pPriorityT, m_pUi->m_pPriorityE, m_pUi->m_pOverlapMethodT, m_pUi->m_pOverlapMethodCB,
             m_pUi->m_pLogiT, m_pUi->m_pLogiE, m_pUi->m_pLmaxT, m_pUi->m_pLmaxE, m_pUi->m_pZoneToKeepT,
             m_pUi->m_pColor1B, m_pUi->m_pColor2B, m_pUi->m_pZoneToSubtractT})
        pWidget->setEnabled(b);
    for (int nSide = 0; nSide < 2; ++nSide) {
        const SForcingSideWidgets w = ForcingSideWidgets(m_pUi, nSide);
        for (QWidget* pWidget : std::initializer_list<QWidget*>{w.pNameT, w.pNameTB, w.pFaceT, w.pFaceCB, w.pStartT,
                                                                w.pEndT, w.pAxisT[0], w.pAxisT[1], w.pStartE[0],
                                                                w.pStartE[1], w.pSlider[0], w.pSlider[1],
                                                                w.pEndE[0], w.pEndE[1]})
            pWidget->setEnabled(b);
    }
}

// Rereads the zones of both sides, updates the names and then the ranges. It also records the zone
// ids that OnSelectableDeleted compares with, so it must run whenever a side may name another
// zone.
void CForcingDataDock::SlotRefreshZones()
{
    const ISimulation* pSimulation = FindSimulation();
    const CForcing* pForcing = FindForcing();
    m_nKeepZoneId = pForcing ? pForcing->GetZoneId(0) : -1;
    m_nRemoveZoneId = pForcing ? pForcing->GetZoneId(1) : -1;
    // An id that no longer leads to an item gives null; that side then shows "None" and its face
    // box is disabled.
    const CItem* pZones[2] = {
        pSimulation && m_nKeepZoneId != -1 ? pSimulation->FindItem(m_nKeepZoneId, -1) : nullptr,
        pSimulation && m_nRemoveZoneId != -1 ? pSimulation->FindItem(m_nRemoveZoneId, -1) : nullptr};
    const bool bEditable = !IsAnalysis();
    {
        CRefreshGuard cGuard(this);
        for (int nSide = 0; nSide < 2; ++nSide) {
            const SForcingSideWidgets w = ForcingSideWidgets(m_pUi, nSide);
            w.pNameTB->setEnabled(pForcing && bEditable);
            w.pFaceT->setEnabled(pZones[nSide] && bEditable);
            w.pFaceCB->setEnabled(pZones[nSide] && bEditable);
            const QString sName = pZones[nSide] ? pZones[nSide]->GetDisplayText() : tr("None");
            w.pNameTB->setText(sName);
            w.pNameTB->setToolTip(sName);
        }
    }
    RefreshSide(0);
    RefreshSide(1);
}

// Shows the two in-plane index ranges of a side, first narrowing them to the zone's dimensions.
// This is more than display: with a valid face the narrowed range is stored in the forcing.
void CForcingDataDock::RefreshSide(int nSide)
{
    if (nSide != 0 && nSide != 1)
        return;
    const ISimulation* pSimulation = FindSimulation();
    CForcing* pForcing = FindForcing();
    const qint64 nZoneId = pForcing ? pForcing->GetZoneId(nSide) : -1;
    const CItem* pZone = pSimulation && nZoneId != -1 ? pSimulation->FindItem(nZoneId, -1) : nullptr;
    // Without a zone the side counts as a 1 x 1 x 1 grid, so both rows shrink to the single index
    // 1.
    const IVector3D nDimensions = pZone ? pZone->GetDimensions() : IVector3D(1, 1, 1);
    const qint64 nFace = pForcing ? pForcing->GetZoneFace(nSide) : -1;
    // A face outside the table (a damaged file) shows the K rows and is not corrected.
    const bool bFace = IsForcingFace(nFace);
    // Faces come in pairs per axis, so halving the number gives the axis normal to the patch, and
    // the rows take the next two axes in cyclic order. Face 3 (Jmax) gives a = 1 and axes 2 and 0,
    // so the M row is K and the N row is I. SetRangeValue uses the same rule and the two must stay
    // in step.
    const int a = bFace ? int(nFace / 2) : 2;
    const int nAxes[2] = {(a + 1) % 3, (a + 2) % 3};
    IVector3D nMin = pForcing ? pForcing->GetZoneIJKMin(nSide) : IVector3D(1, 1, 1);
    IVector3D nMax = pForcing ? pForcing->GetZoneIJKMax(nSide) : IVector3D(1, 1, 1);
    // The end is cut first and the start is then held to the cut end, which keeps start <= end.
    // With 20 points along the axis a stored 25 to 30 becomes 20 to 20, and 5 to 30 becomes 5 to
    // 20. The axis normal to the face is left alone.
    for (int x : nAxes)
        nMax[x] = std::min(nMax[x], nDimensions[x]);
    for (int x : nAxes)
        nMin[x] = std::min(nMin[x], nMax[x]);
    // Stored in two steps: first the new start with the stored end, then the new end with the
    // start read back.
    if (pForcing && bFace) {
        pForcing->SetZoneIJKRange(nSide, nMin, pForcing->GetZoneIJKMax(nSide));
        pForcing->SetZoneIJKRange(nSide, pForcing->GetZoneIJKMin(nSide), nMax);
    }
    CRefreshGuard cGuard(this);
    const SForcingSideWidgets w = ForcingSideWidgets(m_pUi, nSide);
    const bool bEnable = pZone && !IsAnalysis();
    for (int nRow = 0; nRow < 2; ++nRow) {
        const int x = nAxes[nRow];
        w.pAxisT[nRow]->setText(QLatin1String(s_aszForcingAxisLetters[x]));
        // The range goes in before the values, because the values are meant for this zone and not
        // for the range left by the zone shown before.
        w.pSlider[nRow]->SetRange(1.0, double(nDimensions[x]));
        w.pSlider[nRow]->SetValue(0, double(nMin[x]));
        w.pSlider[nRow]->SetValue(1, double(nMax[x]));
        // The two boxes limit each other: the end runs from the current start to the dimension,
        // the start from 1 to the current end. For 5 to 12 of 20 that is 5 to 20 for the end and 1
        // to 12 for the start. QSpinBox forces a value into its range, so each range is set before
        // its value.
        w.pEndE[nRow]->setRange(ClampToSpinValue(nMin[x]), ClampToSpinValue(nDimensions[x]));
        w.pEndE[nRow]->setValue(ClampToSpinValue(nMax[x]));
        w.pStartE[nRow]->setRange(1, ClampToSpinValue(nMax[x]));
        w.pStartE[nRow]->setValue(ClampToSpinValue(nMin[x]));
        for (QWidget* pWidget : std::initializer_list<QWidget*>{w.pAxisT[nRow], w.pSlider[nRow], w.pStartE[nRow],
                                                                w.pEndE[nRow]})
            pWidget->setEnabled(bEnable);
    }
    for (QWidget* pWidget : {m_pUi->m_pStart1T, m_pUi->m_pEnd1T, m_pUi->m_pStart2T, m_pUi->m_pEnd2T})
        pWidget->setEnabled(bEnable);
}

qint64 CForcingDataDock::GetActiveViewId() const
{
    return CWidgetManager::Instance()->GetActiveViewerId();
}

// Refreshes when the selectable belongs to a zone shown on either side. The test for -1 matters
// because an unset side is also stored as -1 and would match a selectable without an item.
void CForcingDataDock::OnSelectableDeleted(ISelectable* pSelectable)
{
    const qint64 nItemId = pSelectable->GetItemId();
    if (nItemId != -1 && (nItemId == m_nKeepZoneId || nItemId == m_nRemoveZoneId))
        SlotRefreshZones();
}

// ---------------------------------------------------------------------------
// Forcing-wide values

void CForcingDataDock::on_m_pOverlapMethodCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || !pSimulation || nIndex < 0)
        return;
    pSimulation->startAction();
    // Only forcings whose method differs are written; an item without the key that already has the
    // chosen default is left untouched.
    for (CForcing* pForcing : FindForcings())
        if (pForcing->GetInt("OverlapMethod", CForcing::DefaultOverlapMethod) != nIndex)
            pForcing->SetInt("OverlapMethod", nIndex, CForcing::DefaultOverlapMethod);
    pSimulation->endAction(false);
}

void CForcingDataDock::on_m_pLogiE_valueChanged(int nValue)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || !pSimulation)
        return;
    pSimulation->startAction();
    for (CForcing* pForcing : FindForcings())
        pForcing->SetLogi(nValue);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

void CForcingDataDock::on_m_pLmaxE_editingFinished()
{
    // Focus passing through the field never rewrites the stored value with
    // its shown, rounded form: only an edited text is taken.
    CLineEdit* pEdit = m_pUi->m_pLmaxE;
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || !pSimulation || !pEdit->isModified())
        return;
    const QString sText = pEdit->text();
    double dValue = CForcing::NotSet;
    // Empty or blank text is accepted and keeps dValue at NotSet. Text that is not a finite number
    // leaves the items alone and the field marked as modified, so the next editingFinished tries
    // it again.
    if (!sText.trimmed().isEmpty() && !ParseFiniteNumber(sText, dValue))
        return;
    pEdit->setModified(false);
    pSimulation->startAction();
    for (CForcing* pForcing : FindForcings())
        if (pForcing->GetDouble("Lmax", CForcing::NotSet) != dValue)
            pForcing->SetDouble("Lmax", dValue, CForcing::NotSet);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

void CForcingDataDock::on_m_pPriorityE_editingFinished()
{
    ISimulation* pSimulation = FindSimulation();
    const int nValue = m_pUi->m_pPriorityE->value();
    // The value -1 means the box still shows "-Multiple-" and nobody typed a priority; writing it
    // would give differing forcings the same number.
    if (m_bRefreshing || !pSimulation || nValue == -1)
        return;
    pSimulation->startAction();
    for (CForcing* pForcing : FindForcings())
        if (pForcing->GetInt("Priority", 0) != nValue)
            pForcing->SetInt("Priority", nValue, 0);
    pSimulation->endAction(false);
    // The forcings agree now; the box leaves the "-Multiple-" state.
    ShowPriority();
}

// ---------------------------------------------------------------------------
// Sides

void CForcingDataDock::SetRangeValue(int nSide, int nRow, int nBound, qint64 nValue)
{
    ISimulation* pSimulation = FindSimulation();
    CForcing* pForcing = FindForcing();
    if (m_bRefreshing || !pSimulation || !pForcing || (nSide != 0 && nSide != 1) || (nRow != MRow && nRow != NRow))
        return;
    const qint64 nFace = pForcing->GetZoneFace(nSide);
    if (!IsForcingFace(nFace))
        return;
    // The same axis rule as in RefreshSide, in one step: face 0 (Imin) with row 0 gives (0 + 1 +
    // 0) % 3 = 1, the J axis, and row 1 gives K.
    const int x = int((nFace / 2 + 1 + nRow) % 3);
    // Both corners are read whole and one component is replaced, so the other row and the axis
    // normal to the face keep their stored values.
    IVector3D nMin = pForcing->GetZoneIJKMin(nSide);
    IVector3D nMax = pForcing->GetZoneIJKMax(nSide);
    (nBound == StartBound ? nMin : nMax)[x] = nValue;
    {
        // Without the guard, moving the partner widget would signal back into this method and
        // start a second action for the same edit.
        CRefreshGuard cGuard(this);
        const SForcingSideWidgets w = ForcingSideWidgets(m_pUi, nSide);
        const int nShown = ClampToSpinValue(nValue);
        if (nBound == StartBound) {
            w.pSlider[nRow]->SetValue(0, double(nValue));
            w.pStartE[nRow]->setValue(nShown);
            // The changed bound becomes the limit of the opposite box. After the start is set to
            // 7, the end box no longer goes below 7, and the branch below does the same for the
            // start.
            w.pEndE[nRow]->setRange(nShown, w.pEndE[nRow]->maximum());
        } else {
            w.pSlider[nRow]->SetValue(1, double(nValue));
            w.pEndE[nRow]->setValue(nShown);
            w.pStartE[nRow]->setRange(w.pStartE[nRow]->minimum(), nShown);
        }
    }
    pSimulation->startAction();
    pForcing->SetZoneIJKRange(nSide, nMin, nMax);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

// The slider reports a double, so it is turned into a whole index before it joins the path that
// the spin boxes use. The other slider slots differ in side, row and bound only.
void CForcingDataDock::SlotMMin1Changed(double dValue)
{
    SetRangeValue(0, MRow, StartBound, TruncateSliderValue(dValue));
}

void CForcingDataDock::SlotMMax1Changed(double dValue)
{
    SetRangeValue(0, MRow, EndBound, TruncateSliderValue(dValue));
}

void CForcingDataDock::SlotNMin1Changed(double dValue)
{
    SetRangeValue(0, NRow, StartBound, TruncateSliderValue(dValue));
}

void CForcingDataDock::SlotNMax1Changed(double dValue)
{
    SetRangeValue(0, NRow, EndBound, TruncateSliderValue(dValue));
}

void CForcingDataDock::SlotMMin2Changed(double dValue)
{
    SetRangeValue(1, MRow, StartBound, TruncateSliderValue(dValue));
}

void CForcingDataDock::SlotMMax2Changed(double dValue)
{
    SetRangeValue(1, MRow, EndBound, TruncateSliderValue(dValue));
}

void CForcingDataDock::SlotNMin2Changed(double dValue)
{
    SetRangeValue(1, NRow, StartBound, TruncateSliderValue(dValue));
}

void CForcingDataDock::SlotNMax2Changed(double dValue)
{
    SetRangeValue(1, NRow, EndBound, TruncateSliderValue(dValue));
}

// The spin boxes deliver whole indices and need no conversion. Their slots are bound by name, so
// renaming a widget in the form silently cuts the connection.
void CForcingDataDock::on_m_pMDirectionStart1E_valueChanged(int nValue)
{
    SetRangeValue(0, MRow, StartBound, nValue);
}

void CForcingDataDock::on_m_pMDirectionEnd1E_valueChanged(int nValue)
{
    SetRangeValue(0, MRow, EndBound, nValue);
}

void CForcingDataDock::on_m_pNDirectionStart1E_valueChanged(int nValue)
{
    SetRangeValue(0, NRow, StartBound, nValue);
}

void CForcingDataDock::on_m_pNDirectionEnd1E_valueChanged(int nValue)
{
    SetRangeValue(0, NRow, EndBound, nValue);
}

void CForcingDataDock::on_m_pMDirectionStart2E_valueChanged(int nValue)
{
    SetRangeValue(1, MRow, StartBound, nValue);
}

void CForcingDataDock::on_m_pMDirectionEnd2E_valueChanged(int nValue)
{
    SetRangeValue(1, MRow, EndBound, nValue);
}

void CForcingDataDock::on_m_pNDirectionStart2E_valueChanged(int nValue)
{
    SetRangeValue(1, NRow, StartBound, nValue);
}

void CForcingDataDock::on_m_pNDirectionEnd2E_valueChanged(int nValue)
{
    SetRangeValue(1, NRow, EndBound, nValue);
}

// Changes the face of one side. An index of -1 from an emptied combo box and a face the side
// already has both return before an action is started.
void CForcingDataDock::SetSideFace(int nSide, qint64 nFace)
{
    ISimulation* pSimulation = FindSimulation();
    CForcing* pForcing = FindForcing();
    if (m_bRefreshing || !pSimulation || !pForcing || !IsForcingFace(nFace) || pForcing->GetZoneFace(nSide) == nFace)
        return;
    pSimulation->startAction();
    pForcing->SetZoneFace(nSide, nFace);
    pSimulation->endAction(false);
    RefreshSide(nSide);
    pSimulation->UpdateViews();
}

void CForcingDataDock::on_m_pFace1CB_currentIndexChanged(int nIndex)
{
    SetSideFace(0, nIndex);
}

void CForcingDataDock::on_m_pFace2CB_currentIndexChanged(int nIndex)
{
    SetSideFace(1, nIndex);
}

void CForcingDataDock::on_m_pSwapB_clicked()
{
    ISimulation* pSimulation = FindSimulation();
    CForcing* pForcing = FindForcing();
    if (m_bRefreshing || !pSimulation || !pForcing)
        return;
    pSimulation->startAction();
    pForcing->SwapZones();
    pSimulation->endAction(false);
    // A swap changes names, faces, ranges and the remembered zone ids together, so the whole form
    // is reloaded.
    RefreshAll();
}

// Lets the user pick a zone for one side from a modal list. The rows of the dialog follow qZones,
// so a chosen row number is also an index into that list.
void CForcingDataDock::ChooseZone(int nSide)
{
    ISimulation* pSimulation = FindSimulation();
    CForcing* pForcing = FindForcing();
    if (m_bRefreshing || !pSimulation || !pForcing || (nSide != 0 && nSide != 1))
        return;
    const QVector<CItem*> qZones = pSimulation->GetItems(0);
    QStringList qNames;
    for (const CItem* pZone : qZones)
        qNames << pZone->GetDisplayText();
    CListDialog qDialog(nullptr);
    qDialog.SetColumnTexts(qNames, 0, false);
    qDialog.SetSelectionMode(1);
    qDialog.SetHeaderLabel(tr("Zone Names"));
    qDialog.setWindowTitle(nSide == 0 ? tr("Choose zone to keep") : tr("Choose zone to remove"));
    qDialog.setWindowIcon(QIcon(QStringLiteral(":/Icons/force.png")));
    qDialog.SetFilterVisible(true, Qt::CaseInsensitive);
    const int nResult = qDialog.Run();
    // The dialog ran modally: look everything up again.
    pSimulation = FindSimulation();
    pForcing = FindForcing();
    const QVector<CItem*> qNow = pSimulation ? pSimulation->GetItems(0) : QVector<CItem*>();
    const qint64 nRow = qDialog.m_qSelectedRowList.size() == 1 ? qDialog.m_qSelectedRowList.first() : -1;
    // The row is used only if the zone list is the same as before the dialog opened. Had a zone
    // been added or deleted meanwhile, the row could mean another zone or the old pointer could be
    // dangling, so the choice is dropped.
    const CItem* pZone = nRow >= 0 && nRow < qZones.size() && qNow == qZones ? qZones[int(nRow)] : nullptr;
    // Picking the zone the side already has also ends here, which keeps its present range instead
    // of resetting it to the whole grid.
    if (nResult != QDialog::Accepted || !pForcing || !pZone || pZone->GetId() == -1 ||
        pZone->GetId() == pForcing->GetZoneId(nSide)) {
        SlotRefreshZones();
        return;
    }
    pSimulation->startAction();
    // A new zone starts with its whole grid as the range: for dimensions 33 x 17 x 9 the corners
    // are (1, 1, 1) and (33, 17, 9).
    pForcing->SetZoneIJKMin(nSide, IVector3D(1, 1, 1));
    pForcing->SetZoneIJKMax(nSide, pZone->GetDimensions());
    pForcing->SetZoneId(nSide, pZone->GetId());
    pSimulation->endAction(false);
    SlotRefreshZones();
    RefreshSide(nSide);
    pSimulation->UpdateViews();
}

void CForcingDataDock::on_actionChoose1_triggered()
{
    ChooseZone(0);
}

void CForcingDataDock::on_actionChoose2_triggered()
{
    ChooseZone(1);
}

// Sets how one side's patch is drawn, in the active view only. The actions below pass 0 for
// outline, 1 for wireframe, 2 for shaded and 3 for shaded wireframe. Without a forcing selectable
// in that view nothing happens.
void CForcingDataDock::ApplyDisplayType(int nSide, int nDisplayType)
{
    ISimulation* pSimulation = FindSimulation();
    CForcing* pForcing = FindForcing();
    if (!pSimulation || !pForcing)
        return;
    auto* pSelectable =
        dynamic_cast<CKovraForcingSelectable*>(pForcing->GetMainSelectable(GetActiveViewId()));
    if (!pSelectable)
        return;
    pSimulation->startAction();
    pSelectable->SetSideDisplayType(nSide, nDisplayType);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

// Asks for a colour and gives it to one side's patch. The conditions are checked before the
// chooser opens, so the user is not asked for a colour that has nowhere to go.
void CForcingDataDock::ChooseColor(int nSide)
{
    ISimulation* pSimulation = FindSimulation();
    CForcing* pForcing = FindForcing();
    if (!pSimulation || !pForcing || pForcing->GetZoneId(nSide) == -1)
        return;
    // The view is fixed before the chooser opens, so the colour goes to the view that was active
    // at the click even if another one is active afterwards.
    const qint64 nViewId = GetActiveViewId();
    if (!dynamic_cast<CKovraForcingSelectable*>(pForcing->GetMainSelectable(nViewId)))
        return;
    QColor qColor(Qt::white);
    if (!UserPrompt()->GetColor(tr("Select Color"), qColor) || !qColor.isValid())
        return;
    // The chooser ran modally: look everything up again.
    pSimulation = FindSimulation();
    pForcing = FindForcing();
    auto* pSelectable =
        pForcing ? dynamic_cast<CKovraForcingSelectable*>(pForcing->GetMainSelectable(nViewId)) : nullptr;
    if (!pSimulation || !pSelectable)
        return;
    pSimulation->startAction();
    pSelectable->SetSideColor(nSide, qColor);
    pSimulation->endAction(false);
    pSimulation->UpdateViews();
}

void CForcingDataDock::on_m_pColor1B_clicked()
{
    ChooseColor(0);
}

void CForcingDataDock::on_m_pColor2B_clicked()
{
    ChooseColor(1);
}

void CForcingDataDock::on_actionOutline1_triggered()
{
    ApplyDisplayType(0, 0);
}

void CForcingDataDock::on_actionOutline2_triggered()
{
    ApplyDisplayType(1, 0);
}

void CForcingDataDock::on_actionWireframe1_triggered()
{
    ApplyDisplayType(0, 1);
}

void CForcingDataDock::on_actionWireframe2_triggered()
{
    ApplyDisplayType(1, 1);
}

void CForcingDataDock::on_actionShaded1_triggered()
{
    ApplyDisplayType(0, 2);
}

void CForcingDataDock::on_actionShaded2_triggered()
{
    ApplyDisplayType(1, 2);
}

void CForcingDataDock::on_actionShadedWireframe1_triggered()
{
    ApplyDisplayType(0, 3);
}

void CForcingDataDock::on_actionShadedWireframe2_triggered()
{
    ApplyDisplayType(1, 3);
}

// Makes the last chosen display type the button's default, so the next plain click repeats it.
// This slot only changes the button; the action's own slot applies the type.
void CForcingDataDock::on_m_pDisplay1B_triggered(QAction* pAction)
{
    if (pAction)
        m_pUi->m_pDisplay1B->setDefaultAction(pAction);
}

void CForcingDataDock::on_m_pDisplay2B_triggered(QAction* pAction)
{
    if (pAction)
        m_pUi->m_pDisplay2B->setDefaultAction(pAction);
}

void CForcingDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}
