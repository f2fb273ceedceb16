// The boundary-condition dock's editors: the common values it shows, what
// each widget writes (family, sub-type, face, range, priority, flags, wall
// function, parameters, radio groups), the enable and visibility rules, the
// title label, the advanced-options switch and the transparency.
#include "modules/kovra/zones/bcdatadock.h"

#include "core/numbertext.h"
#include "core/userprompt.h"
#include "docks/lineedit.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectablemanager.h"
#include "ui_bcdatadock.h"

#include <QLabel>

#include <cmath>

namespace {

// These numbers are positions in the family list: the same value is the index of the family box
// and the type handed to SetBCType, so they must keep step with the order of GetKovraBCTypeTexts.
const int s_nBCWallFamily = 0;
const int s_nBCSymmetryFamily = 2;
const int s_nBCEmeshFamily = 6;

// Condition 3 and "Priority" give "BC.3.Priority". The id in the key is the condition's number
// within its zone, so the same key can occur in several zones.
QString BCDockKey(qint64 nCondition, const QString& sName)
{
    return QString("BC.%1.%2").arg(nCondition).arg(sName);
}

} // namespace

// ---------------------------------------------------------------------------
// Common values

int CBCDataDock::GetCommonBCType() const { return KovraBCSelection::GetCommonBCType(FindSimulation(), m_qChosen); }
// The getters from here on look the simulation up anew and keep no result, so a call made in the
// middle of an edit already sees what that edit has written to the zones.
int CBCDataDock::GetCommonBCSubType() const
{
    return KovraBCSelection::GetCommonBCSubType(FindSimulation(), m_qChosen);
}
int CBCDataDock::GetCommonIsForce() const { return KovraBCSelection::GetCommonIsForce(FindSimulation(), m_qChosen); }
int CBCDataDock::GetCommonIsEntity() const
{
    return KovraBCSelection::GetCommonIsEntity(FindSimulation(), m_qChosen);
}
int CBCDataDock::GetCommonIsDistance() const
{
    return KovraBCSelection::GetCommonIsDistance(FindSimulation(), m_qChosen);
}
int CBCDataDock::GetCommonWallFunctionIndex() const
{
    return KovraBCSelection::GetCommonWallFunctionIndex(FindSimulation(), m_qChosen);
}
int CBCDataDock::GetCommonFaceDirection() const
{
    return KovraBCSelection::GetCommonFaceDirection(FindSimulation(), m_qChosen);
}
int CBCDataDock::GetCommonUseComponents() const
{
    return KovraBCSelection::GetCommonUseComponents(FindSimulation(), m_qChosen);
}
double CBCDataDock::GetCommonParameter(const QString& sName) const
{
    return KovraBCSelection::GetCommonParameter(FindSimulation(), m_qChosen, sName);
}
double CBCDataDock::GetCommonComponentFraction(qint64 nComponent) const
{
    return KovraBCSelection::GetCommonComponentFraction(FindSimulation(), m_qChosen, nComponent);
}

// The shown zone's id is cleared first and set again only when the item is found, so each path
// that returns "None" or "-Multiple-" leaves it at -1.
QString CBCDataDock::GetLogiZoneText()
{
    m_nLogiZoneId = -1;
    const double dValue = GetCommonParameter("LogiInterpZone");
    if (dValue == KovraNotSet)
        return tr("None");
    if (dValue == KovraBCSelection::MultipleValue)
        return tr("-Multiple-");
    const ISimulation* pSimulation = FindSimulation();
    // A stored id beyond the 64-bit range names no item.
    if (!pSimulation || !std::isfinite(dValue) || std::fabs(dValue) >= 9.0e18)
        return tr("None");
    // The parameter is held as a double, and converting a non-finite or too large double to an
    // integer is undefined in C++, which is why the range test has to come before this cast.
    const qint64 nId = qint64(dValue);
    const CItem* pZone = pSimulation->FindItem(nId, -1);
    if (!pZone)
        return tr("None");
    m_nLogiZoneId = nId;
    return pZone->GetDisplayText();
}

QString CBCDataDock::GetSurfaceAngleToleranceText() const
{
    return KovraBCSelection::ParameterText(GetCommonParameter("SurfaceAngleTolerance"));
}

QString CBCDataDock::GetSurfaceDistanceToleranceText() const
{
    return KovraBCSelection::ParameterText(GetCommonParameter("SurfaceDistanceTolerance"));
}

int CBCDataDock::GetSurfacePriorityIndex() const
{
    return KovraBCSelection::SurfacePriorityIndex(GetCommonParameter("SurfacePriority"));
}

// ---------------------------------------------------------------------------
// Writing

void CBCDataDock::WriteChosen(ISimulation& qSimulation, const std::function<void(CZone&, qint64)>& fWrite)
{
    // Whatever fWrite changes lies between the start and the end of one action, so an edit of many
    // zones is undone as a whole. Callers test the refresh guard themselves; this method does not.
    qSimulation.startAction();
    for (const auto& qTarget : KovraBCSelection::LinkedTargets(&qSimulation, m_qChosen))
        fWrite(*qTarget.first, qTarget.second);
    qSimulation.endAction(false);
}

// Runs in a fixed order: write the family to the targets, rebuild the sub-type list from it, then
// adapt the rows and the flow page. A choice equal to the common family returns before an action
// is started.
void CBCDataDock::on_m_pTypeCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = FindSimulation();
    // An index outside the family list (the cleared box) names no family.
    if (m_bRefreshing || !pSimulation || nIndex < 0 || nIndex >= GetKovraBCTypeTexts().size() ||
        nIndex == GetCommonBCType())
        return;
    // The family and the sub-type it brings are one undo step.
    pSimulation->startAction();
    // The loop stands here instead of a call to WriteChosen because the action must stay open
    // until the sub-type has been written too.
    for (const auto& qTarget : KovraBCSelection::LinkedTargets(pSimulation, m_qChosen))
        qTarget.first->SetBCType(qTarget.second, nIndex);
    // Must come after the family is written, since it reads the common family back from the zones;
    // called earlier it would offer the old family's list. Passing true also stores the first
    // entry, because the old index belonged to another list.
    UpdateSubTypeChoices(true);
    pSimulation->UpdateViews();
    // Family 0 shows the wall rows, and the chimera rows as well if the advanced switch is on.
    // Family 2 hides both and disables the flow condition page.
    ShowWallRows(nIndex == s_nBCWallFamily);
    ShowChimeraRows(nIndex == s_nBCWallFamily && IsAdvanceButtonOn(*pSimulation, AdvanceButtonIndex));
    m_pUi->m_pFlowConditionPage->setEnabled(nIndex != s_nBCSymmetryFamily);
    pSimulation->endAction(false);
}

void CBCDataDock::on_m_pSubTypeCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = FindSimulation();
    // Clearing the box reports index -1, which is no sub-type. The position in the box is the
    // stored value, so the order of the sub-type texts is part of the data.
    if (m_bRefreshing || !pSimulation || nIndex < 0 || nIndex == GetCommonBCSubType())
        return;
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nCondition) {
        qZone.SetInt(BCDockKey(nCondition, "BCSubType"), nIndex, -1);
    });
}

// Rebuilds the sub-type box for the common family, and for the face where the family needs it.
// With bApplyFirst the first entry is also stored; otherwise only the widgets change.
void CBCDataDock::UpdateSubTypeChoices(bool bApplyFirst)
{
    // Clearing, filling and selecting each can change the current index; the guard keeps those
    // changes from being written as sub-types.
    m_bRefreshing = true;
    Ui::CBCDataDock& u = *m_pUi;
    const int nFamily = GetCommonBCType();
    const qint64 nMode = SimulationMode();
    // Without one common family there is no single list to offer. The Emesh list also depends on
    // the face, so there a mixed face direction (-1) empties and disables the box as well.
    if (nFamily == KovraBCSelection::NoCommonFamily || (nFamily == s_nBCEmeshFamily && GetCommonFaceDirection() == -1)) {
        u.m_pSubTypeT->setEnabled(false);
        u.m_pSubTypeCB->setEnabled(false);
        u.m_pSubTypeCB->clear();
        m_bRefreshing = false;
        return;
    }
    // The sub-type can be edited in simulation mode 0 only; in other modes the list is still
    // filled, but disabled.
    u.m_pSubTypeT->setEnabled(nMode == 0);
    u.m_pSubTypeCB->setEnabled(nMode == 0);
    const CZone* pZone = m_qChosen.isEmpty() ? nullptr : KovraBCSelection::FindZone(FindSimulation(), m_qChosen.first());
    if (!pZone) {
        m_bRefreshing = false;
        return;
    }
    // The first condition can stand for the whole choice, because the family is known to be common
    // here and, for Emesh, the face direction too.
    const qint64 nFace = pZone->GetBCFace(m_qChosen.first().second);
    u.m_pSubTypeCB->clear();
    const QStringList qTexts = GetKovraBCSubTypeTexts(nFamily, nFace);
    // A family without sub-types gets one blank entry, so that index 0 exists to select, and its
    // row is hidden.
    if (qTexts.isEmpty())
        u.m_pSubTypeCB->addItem(QString());
    else
        u.m_pSubTypeCB->addItems(qTexts);
    u.m_pSubTypeT->setVisible(!qTexts.isEmpty());
    u.m_pSubTypeCB->setVisible(!qTexts.isEmpty());
    u.m_pSubTypeCB->setCurrentIndex(0);
    m_bRefreshing = false;
    // The guard swallowed the box's own signal for index 0, so the slot is called directly, after
    // the guard is lowered, since it returns at once while the guard is up. It writes nothing when
    // 0 is already the common sub-type.
    if (bApplyFirst)
        on_m_pSubTypeCB_currentIndexChanged(0);
}

// Works on a single chosen condition and accepts the indices 0 to 5, one for each face of a block.
// The axis test further down needs the face from before the change, so that is read ahead of the
// write.
void CBCDataDock::on_m_pFaceCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || m_qChosen.size() != 1 || !pSimulation || nIndex < 0 || nIndex > 5)
        return;
    CZone* pZone = KovraBCSelection::FindBCZone(pSimulation, m_qChosen.first());
    if (!pZone)
        return;
    const qint64 nCondition = m_qChosen.first().second;
    const qint64 nOld = pZone->GetBCFace(nCondition);
    if (nIndex == nOld)
        return;
    pSimulation->startAction();
    for (const auto& qTarget : KovraBCSelection::LinkedTargets(pSimulation, m_qChosen))
        qTarget.first->SetBCFace(qTarget.second, nIndex);
    // A face with the same normal axis leaves the sub-type list and the range widgets as they are.
    // Only another normal axis changes which directions M and N stand for, and then both have to
    // be rebuilt from the zone.
    if (KovraBCSelection::FaceNormalAxis(nOld) != KovraBCSelection::FaceNormalAxis(nIndex)) {
        // The Emesh sub-types name the in-face directions.
        if (pZone->GetInt(BCDockKey(nCondition, "BCType"), 0) == s_nBCEmeshFamily)
            UpdateSubTypeChoices(true);
        // No box is spared: the user changed the face, not a range box, so all four take their
        // limits and values from the zone.
        UpdateRangeWidgets(nullptr);
    }
    pSimulation->UpdateViews();
    pSimulation->endAction(false);
}

void CBCDataDock::on_m_pPriorityE_valueChanged(int nValue)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || m_qChosen.size() != 1 || !pSimulation)
        return;
    const CZone* pZone = KovraBCSelection::FindBCZone(pSimulation, m_qChosen.first());
    // The box is compared with the stored priority, so setting it to the value the zone already
    // holds starts no action.
    if (!pZone || nValue == pZone->GetBCPriority(m_qChosen.first().second))
        return;
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nCondition) {
        qZone.SetInt(BCDockKey(nCondition, "Priority"), nValue, 0);
    });
}

void CBCDataDock::StoreChoice(const char* szName, int nIndex, int nCount, bool bFlag)
{
    ISimulation* pSimulation = FindSimulation();
    // Index -1, from a box with no selection, and any index at or past nCount are dropped. With a
    // count of 3, index 2 is stored and index 3 is not.
    if (m_bRefreshing || !pSimulation || nIndex < 0 || nIndex >= nCount)
        return;
    const QString sName = QString::fromLatin1(szName);
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nCondition) {
        // For a flag, index 1 means true and index 0 false; the last argument is the default value
        // of the key.
        if (bFlag)
            qZone.SetBool(BCDockKey(nCondition, sName), nIndex == 1, true);
        else
            qZone.SetInt(BCDockKey(nCondition, sName), nIndex, 2);
    });
}

void CBCDataDock::on_m_pIsForceCB_currentIndexChanged(int nIndex) { StoreChoice("IsForce", nIndex, 2, true); }
void CBCDataDock::on_m_pIsEntityCB_currentIndexChanged(int nIndex) { StoreChoice("IsEntity", nIndex, 2, true); }
void CBCDataDock::on_m_pIsDistanceCB_currentIndexChanged(int nIndex) { StoreChoice("IsDistance", nIndex, 3, false); }

void CBCDataDock::on_m_pWallFunctionCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || !pSimulation)
        return;
    // The box index is not stored directly: KovraBCSelection translates it here, and
    // GetCommonWallFunctionIndex goes the other way for display, so the two have to agree.
    const int nValue = KovraBCSelection::WallFunctionValueAt(nIndex);
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nCondition) {
        qZone.SetInt(BCDockKey(nCondition, "WallFunc"), nValue, 2);
    });
}

void CBCDataDock::on_m_pSurfacePriorityCB_currentIndexChanged(int nIndex)
{
    // The index travels as text so that SetParameter's checks apply: index 1 becomes "1" and is
    // stored as the number 1. An index of -1 means no selection and must not be stored as a
    // priority.
    if (nIndex != -1)
        SetParameter("SurfacePriority", QString::number(nIndex));
}

void CBCDataDock::SetParameter(const QString& sName, const QString& sText)
{
    if (m_bRefreshing)
        return;
    // "-Multiple-" left in a field, or any other text, writes nothing.
    double dValue = KovraNotSet;
    // Empty text gives KovraNotSet, which unsets the parameter further down; "12.5" gives 12.5;
    // "abc" fails the parse and leaves the zones alone.
    if (!ParseOptionalNumber(sText, KovraNotSet, dValue))
        return;
    ISimulation* pSimulation = FindSimulation();
    // Clearing a field that is already unset compares equal and stops here. Where the conditions
    // differ, the common value is the marker for multiple values, so a typed number goes on and
    // replaces the value in all of them.
    if (!pSimulation || dValue == GetCommonParameter(sName))
        return;
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nCondition) {
        // For condition 3 and "Pressure" the key is "BC.3.Parameter.Pressure". KovraNotSet is also
        // the default passed, so it stands for a parameter without a value.
        qZone.SetDouble(BCDockKey(nCondition, "Parameter." + sName), dValue, KovraNotSet);
    });
}

// Qt emits editingFinished when a field loses focus, not only on Enter. TakeUserEdit tells a real
// edit from such a pass, and it is not asked while a refresh is running.
void CBCDataDock::FieldEdited(QLineEdit* pEdit, const QString& sName)
{
    // Focus passing through a field never rewrites what it shows.
    if (!m_bRefreshing && TakeUserEdit(pEdit))
        SetParameter(sName, pEdit->text());
}

// The names in these slots become part of the stored keys, and the common values are read back
// under the same names. Changing one here alone would leave values already stored under the old
// name unread.
void CBCDataDock::on_m_pUE_editingFinished() { FieldEdited(m_pUi->m_pUE, "Vx"); }
void CBCDataDock::on_m_pVE_editingFinished() { FieldEdited(m_pUi->m_pVE, "Vy"); }
void CBCDataDock::on_m_pWE_editingFinished() { FieldEdited(m_pUi->m_pWE, "Vz"); }
void CBCDataDock::on_m_pPE_editingFinished() { FieldEdited(m_pUi->m_pPE, "Pressure"); }
void CBCDataDock::on_m_pTE_editingFinished() { FieldEdited(m_pUi->m_pTE, "Temperature"); }
void CBCDataDock::on_m_pFE_editingFinished() { FieldEdited(m_pUi->m_pFE, "Flux"); }
void CBCDataDock::on_m_pEE_editingFinished() { FieldEdited(m_pUi->m_pEE, "Emissivity"); }
void CBCDataDock::on_m_pVTE_editingFinished() { FieldEdited(m_pUi->m_pVTE, "VibTemperature"); }
void CBCDataDock::on_m_pVFE_editingFinished() { FieldEdited(m_pUi->m_pVFE, "VibFlux"); }
void CBCDataDock::on_m_pTurbIntensityE_editingFinished() { FieldEdited(m_pUi->m_pTurbIntensityE, "TurbIntensity"); }
void CBCDataDock::on_m_pRQE_editingFinished() { FieldEdited(m_pUi->m_pRQE, "RhoQ"); }
void CBCDataDock::on_m_pMuTE_editingFinished() { FieldEdited(m_pUi->m_pMuTE, "MuT"); }
void CBCDataDock::on_m_pGasFractionE_editingFinished() { FieldEdited(m_pUi->m_pGasFractionE, "GasFraction"); }
void CBCDataDock::on_m_pVaporFractionE_editingFinished()
{
    FieldEdited(m_pUi->m_pVaporFractionE, "VaporFraction");
}
void CBCDataDock::on_m_pSurfaceAngleTolE_editingFinished()
{
    FieldEdited(m_pUi->m_pSurfaceAngleTolE, "SurfaceAngleTolerance");
}
void CBCDataDock::on_m_pSurfaceDistanceTolE_editingFinished()
{
    FieldEdited(m_pUi->m_pSurfaceDistanceTolE, "SurfaceDistanceTolerance");
}

// ---------------------------------------------------------------------------
// Radio groups

void CBCDataDock::SetRadioChecked(QAbstractButton* pButton, bool bChecked)
{
    // An auto-exclusive button that is checked refuses to be unchecked.
    const bool bExclusive = pButton->autoExclusive();
    // The button's own setting is saved before and restored after the change, so clicks by the
    // user go on behaving as the form defines.
    pButton->setAutoExclusive(false);
    // setChecked does not emit clicked, so setting a button from code does not run the radio slots
    // again.
    pButton->setChecked(bChecked);
    pButton->setAutoExclusive(bExclusive);
}

// UseFlux tells which of three inputs counts: 0 the temperature, 1 the flux, 2 the emissivity.
// Only this selector is written; the numbers in the other two fields stay stored and show again
// when their button is chosen.
void CBCDataDock::on_m_pTRB_clicked()
{
    SetParameter("UseFlux", "0");
    Ui::CBCDataDock& u = *m_pUi;
    // Each row ties a radio button to its label and field, so one test per row checks and enables
    // the temperature row and turns the other two off.
    const struct
    {
        QAbstractButton* pRadio;
        QWidget* pLabel;
        QWidget* pEdit;
    } aRows[] = {{u.m_pTRB, u.m_pTT, u.m_pTE}, {u.m_pFRB, u.m_pFT, u.m_pFE}, {u.m_pERB, u.m_pET, u.m_pEE}};
    for (const auto& s : aRows) {
        const bool bOn = s.pRadio == u.m_pTRB;
        SetRadioChecked(s.pRadio, bOn);
        s.pLabel->setEnabled(bOn);
        s.pEdit->setEnabled(bOn);
    }
}

void CBCDataDock::on_m_pFRB_clicked()
{
    // The selector is written before the buttons change. SetParameter drops the write if all
    // conditions already hold 1, but the widgets are still brought into line.
    SetParameter("UseFlux", "1");
    Ui::CBCDataDock& u = *m_pUi;
    SetRadioChecked(u.m_pTRB, false);
    SetRadioChecked(u.m_pFRB, true);
    SetRadioChecked(u.m_pERB, false);
    u.m_pTT->setEnabled(false);
    u.m_pTE->setEnabled(false);
    u.m_pFT->setEnabled(true);
    u.m_pFE->setEnabled(true);
    u.m_pET->setEnabled(false);
    u.m_pEE->setEnabled(false);
}

void CBCDataDock::on_m_pERB_clicked()
{
    // Value 2 leaves only the emissivity field enabled; the temperature and flux fields are locked
    // but keep their text.
    SetParameter("UseFlux", "2");
    Ui::CBCDataDock& u = *m_pUi;
    SetRadioChecked(u.m_pTRB, false);
    SetRadioChecked(u.m_pFRB, false);
    SetRadioChecked(u.m_pERB, true);
    u.m_pTT->setEnabled(false);
    u.m_pTE->setEnabled(false);
    u.m_pFT->setEnabled(false);
    u.m_pFE->setEnabled(false);
    u.m_pET->setEnabled(true);
    u.m_pEE->setEnabled(true);
}

// The two vibrational buttons form a pair driven by the state the click left. If a click unchecks
// this one, "1" is stored and the flux button is checked, the same result as choosing the flux
// directly.
void CBCDataDock::on_m_pVTRB_clicked(bool bChecked)
{
    SetParameter("UseVibFlux", bChecked ? "0" : "1");
    Ui::CBCDataDock& u = *m_pUi;
    SetRadioChecked(u.m_pVTRB, bChecked);
    u.m_pVTT->setEnabled(bChecked);
    u.m_pVTE->setEnabled(bChecked);
    SetRadioChecked(u.m_pVFRB, !bChecked);
    u.m_pVFT->setEnabled(!bChecked);
    u.m_pVFE->setEnabled(!bChecked);
}

// Mirrors the slot of the temperature button with the values swapped: checked stores "1",
// unchecked stores "0". In both slots exactly one of the two fields ends up enabled.
void CBCDataDock::on_m_pVFRB_clicked(bool bChecked)
{
    SetParameter("UseVibFlux", bChecked ? "1" : "0");
    Ui::CBCDataDock& u = *m_pUi;
    SetRadioChecked(u.m_pVFRB, bChecked);
    u.m_pVFT->setEnabled(bChecked);
    u.m_pVFE->setEnabled(bChecked);
    SetRadioChecked(u.m_pVTRB, !bChecked);
    u.m_pVTT->setEnabled(!bChecked);
    u.m_pVTE->setEnabled(!bChecked);
}

// ---------------------------------------------------------------------------
// Index ranges

void CBCDataDock::UpdateRangeWidgets(QSpinBox* pSpared)
{
    Ui::CBCDataDock& u = *m_pUi;
    // An index range is tied to the dimensions and face of one zone, so with no condition or
    // several chosen the whole box is disabled.
    if (m_qChosen.size() != 1) {
        u.m_pClippingBox->setEnabled(false);
        return;
    }
    const CZone* pZone = KovraBCSelection::FindZone(FindSimulation(), m_qChosen.first());
    if (!pZone)
        return;
    // setRange can clamp a box's value and emit valueChanged. Without the guard that would write a
    // half-loaded range into the zone.
    m_bRefreshing = true;
    const qint64 nCondition = m_qChosen.first().second;
    const IVector3D nDimensions = pZone->GetDimensions();
    const IVector3D nStart = pZone->GetBCIJKMin(nCondition);
    const IVector3D nEnd = pZone->GetBCIJKMax(nCondition);
    const qint64 nFace = pZone->GetBCFace(nCondition);
    // M and N are the two directions within the face, given as axis numbers 0 to 2; the same
    // number picks the letter, the dimension and the component of the range.
    const int aAxes[2] = {KovraBCSelection::FaceMAxis(nFace), KovraBCSelection::FaceNAxis(nFace)};
    static const char* const s_aAxisLetters[3] = {"I", "J", "K"};
    QLabel* aLabels[2] = {u.m_pMDirectionT, u.m_pNDirectionT};
    QSpinBox* aStarts[2] = {u.m_pMDirectionStartE, u.m_pNDirectionStartE};
    QSpinBox* aEnds[2] = {u.m_pMDirectionEndE, u.m_pNDirectionEndE};
    CRangeSlider* aSliders[2] = {u.m_pMDirectionSlider, u.m_pNDirectionSlider};
    // Spin boxes hold ints: stored indices are fitted into their range.
    const auto Fit = [](qint64 n) { return int(qBound<qint64>(-2147483647, n, 2147483647)); };
    for (int d = 0; d < 2; ++d) {
        const int a = aAxes[d];
        // An axis number of 1 in a zone with 65 points along it reads "J [65]".
        aLabels[d]->setText(QString("%1 [%2]").arg(QLatin1String(s_aAxisLetters[a])).arg(nDimensions[a]));
        // Each end limits the other, so the start cannot pass the end: with dimension 65 and a
        // stored range of 10 to 40, the start box takes 1 to 40 and the end box 10 to 65. The
        // spared box is the one being edited; touching it could disturb the user's typing, and its
        // limit comes from the other end, which that edit leaves alone.
        if (aStarts[d] != pSpared)
            aStarts[d]->setRange(1, Fit(nEnd[a]));
        if (aEnds[d] != pSpared)
            aEnds[d]->setRange(Fit(nStart[a]), Fit(nDimensions[a]));
        // Values follow the limits because a spin box clamps to the limits it has at that moment:
        // if the last condition allowed up to 20, a start of 30 set first would be cut to 20.
        if (aStarts[d] != pSpared)
            aStarts[d]->setValue(Fit(nStart[a]));
        if (aEnds[d] != pSpared)
            aEnds[d]->setValue(Fit(nEnd[a]));
        aSliders[d]->SetRange(1, double(nDimensions[a]));
        // The handles take the numbers from the boxes, not from the zone, so slider and boxes
        // agree even where a stored index had to be fitted. Handle 0 is the start and handle 1 the
        // end.
        aSliders[d]->SetValue(0, aStarts[d]->value());
        aSliders[d]->SetValue(1, aEnds[d]->value());
    }
    m_bRefreshing = false;
}

// Changes one number of the range. Both corners are read from the first chosen condition, one
// component is replaced, and the two complete corners are written back together.
void CBCDataDock::SetRangeValue(bool bM, bool bStart, int nValue)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || m_qChosen.isEmpty() || !pSimulation)
        return;
    const CZone* pZone = KovraBCSelection::FindBCZone(pSimulation, m_qChosen.first());
    if (!pZone)
        return;
    const qint64 nCondition = m_qChosen.first().second;
    const qint64 nFace = pZone->GetBCFace(nCondition);
    IVector3D nStart = pZone->GetBCIJKMin(nCondition);
    IVector3D nEnd = pZone->GetBCIJKMax(nCondition);
    const int nAxis = bM ? KovraBCSelection::FaceMAxis(nFace) : KovraBCSelection::FaceNAxis(nFace);
    // The reference selects the corner to change, so the new number lands in nStart or nEnd
    // itself, which the write below captures. With axis 2, bStart true and value 5, a start of (1,
    // 1, 1) becomes (1, 1, 5).
    IVector3D& nTriple = bStart ? nStart : nEnd;
    // Setting a box to the stored number ends here, without an action or a redraw.
    if (nTriple[nAxis] == nValue)
        return;
    nTriple[nAxis] = nValue;
    WriteChosen(*pSimulation, [&](CZone& qZone, qint64 nId) { qZone.SetBCRange(nId, nStart, nEnd); });
    Ui::CBCDataDock& u = *m_pUi;
    // The other boxes are reloaded because the new end or start moves their limits, and the
    // sliders follow. The box that sent the change is passed as the spared one.
    UpdateRangeWidgets(bM ? (bStart ? u.m_pMDirectionStartE : u.m_pMDirectionEndE)
                          : (bStart ? u.m_pNDirectionStartE : u.m_pNDirectionEndE));
    pSimulation->UpdateViews();
}

void CBCDataDock::on_m_pMDirectionStartE_valueChanged(int nValue) { SetRangeValue(true, true, nValue); }
void CBCDataDock::on_m_pMDirectionEndE_valueChanged(int nValue) { SetRangeValue(true, false, nValue); }
void CBCDataDock::on_m_pNDirectionStartE_valueChanged(int nValue) { SetRangeValue(false, true, nValue); }
void CBCDataDock::on_m_pNDirectionEndE_valueChanged(int nValue) { SetRangeValue(false, false, nValue); }

// The handles only move the spin boxes, which write.
void CBCDataDock::SlotMMinChanged(double dValue) { m_pUi->m_pMDirectionStartE->setValue(int(dValue)); }
// The slider gives a double and the cast cuts it, so 12.9 becomes 12. setValue emits nothing when
// the number stays the same, so moving a handle within one index writes nothing.
void CBCDataDock::SlotMMaxChanged(double dValue) { m_pUi->m_pMDirectionEndE->setValue(int(dValue)); }
void CBCDataDock::SlotNMinChanged(double dValue) { m_pUi->m_pNDirectionStartE->setValue(int(dValue)); }
void CBCDataDock::SlotNMaxChanged(double dValue) { m_pUi->m_pNDirectionEndE->setValue(int(dValue)); }

// ---------------------------------------------------------------------------
// Enable rules, advanced options, title

void CBCDataDock::SetEditorsEnabled(bool bEnable, qint64 nMode)
{
    Ui::CBCDataDock& u = *m_pUi;
    u.m_pDimensionT->setEnabled(bEnable);
    u.m_pDimensionE->setEnabled(bEnable);
    // The dimensions are only information and follow bEnable alone; the editors also need mode 0,
    // so in other modes the values can be read but not changed.
    const bool bEdit = bEnable && nMode == 0;
    for (QWidget* pWidget : std::initializer_list<QWidget*>{
             u.m_pTypeT, u.m_pTypeCB, u.m_pSubTypeT, u.m_pSubTypeCB, u.m_pIsForceT, u.m_pIsForceCB, u.m_pIsEntityT,
             u.m_pIsEntityCB, u.m_pIsDistanceT, u.m_pIsDistanceCB, u.m_pWallFunctionT, u.m_pWallFunctionCB,
             u.m_pLogiZoneT, u.m_pLogiZoneB, u.m_pSurfaceAngleTolT, u.m_pSurfaceAngleTolE, u.m_pSurfaceDistanceTolT,
             u.m_pSurfaceDistanceTolE, u.m_pSurfacePriorityT, u.m_pSurfacePriorityCB, u.m_pFaceT, u.m_pFaceCB,
             u.m_pPriorityT, u.m_pPriorityE, u.m_pClippingBox, u.m_pFlowConditionPage})
        pWidget->setEnabled(bEdit);
    // The priority row depends on the mode alone: it stays visible in mode 0 even while the
    // editors are disabled.
    u.m_pPriorityT->setVisible(nMode == 0);
    u.m_pPriorityE->setVisible(nMode == 0);
}

void CBCDataDock::ShowWallRows(bool bWall)
{
    Ui::CBCDataDock& u = *m_pUi;
    // Only the visibility changes; the stored flags and wall function stay in the zones when the
    // rows are hidden.
    for (QWidget* pWidget : std::initializer_list<QWidget*>{u.m_pIsForceT, u.m_pIsForceCB, u.m_pIsEntityT,
                                                            u.m_pIsEntityCB, u.m_pIsDistanceT, u.m_pIsDistanceCB,
                                                            u.m_pWallFunctionT, u.m_pWallFunctionCB})
        pWidget->setVisible(bWall);
}

// The callers here fold two conditions into bWall: the common family is the wall and the advanced
// switch is on. The solver's own flags then decide which of the rows appear.
void CBCDataDock::ShowChimeraRows(bool bWall)
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    const bool bForce = pSimulation && pSimulation->GetSolver().GetBool("Chimera.AutoForce", false);
    const bool bLogi = pSimulation && pSimulation->GetSolver().GetBool("Chimera.AutoLogi", false);
    // Without a Kovra simulation this is false, and all the chimera rows are hidden.
    const bool bShow = pSimulation && bWall;
    Ui::CBCDataDock& u = *m_pUi;
    // AutoLogi brings the zone button and AutoForce the two tolerances, while either brings the
    // priority. With only AutoForce on, the tolerances and the priority show and the zone button
    // does not.
    u.m_pLogiZoneT->setVisible(bShow && bLogi);
    u.m_pLogiZoneB->setVisible(bShow && bLogi);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{u.m_pSurfaceAngleTolT, u.m_pSurfaceAngleTolE,
                                                            u.m_pSurfaceDistanceTolT, u.m_pSurfaceDistanceTolE})
        pWidget->setVisible(bShow && bForce);
    u.m_pSurfacePriorityT->setVisible(bShow && (bForce || bLogi));
    u.m_pSurfacePriorityCB->setVisible(bShow && (bForce || bLogi));
}

void CBCDataDock::on_m_pAdvanceBCCB_clicked(bool bChecked)
{
    if (ISimulation* pSimulation = FindSimulation())
        SetAdvanceButtonOn(*pSimulation, AdvanceButtonIndex, bChecked);
    // The rows are set at once from the new state, since storing the switch is not followed by a
    // refresh here.
    ShowChimeraRows(bChecked && GetCommonBCType() == s_nBCWallFamily);
}

void CBCDataDock::UpdateSelectionLabel()
{
    // The title is shown by the label m_pTitleT, so the window's own title is kept empty.
    setWindowTitle(QString());
    const ISimulation* pSimulation = FindSimulation();
    if (!pSimulation || m_qChosen.isEmpty()) {
        m_pTitleT->setText(tr("Boundary: Not Selected"));
    } else if (m_qChosen.size() > 1) {
        m_pTitleT->setText(tr("Boundary: <a href='show'>Multiple Selection</a>"));
    } else {
        const CZone* pZone = KovraBCSelection::FindZone(pSimulation, m_qChosen.first());
        // The name is the user's text: it shows as it stands, never as markup.
        m_pTitleT->setText(pZone ? tr("Boundary: [Zone %1]").arg(pZone->GetDisplayText().toHtmlEscaped())
                                 : tr("Boundary: Not Selected"));
    }
    // The label is resized after each change because the texts differ in length.
    m_pTitleT->adjustSize();
}

void CBCDataDock::ShowSelectedItems()
{
    const ISimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    QStringList qNames;
    // One name is listed per condition, so a zone with two chosen conditions appears twice; a
    // condition whose zone is not found is left out.
    for (const BCPair& qPair : m_qChosen)
        if (const CZone* pZone = KovraBCSelection::FindZone(pSimulation, qPair))
            qNames << pZone->GetDisplayText();
    UserPrompt()->Information(tr("Selected Items"), tr("Selected Boundary Conditions:\n") + qNames.join('\n'));
}

// ---------------------------------------------------------------------------
// Transparency

void CBCDataDock::SlotTransparencyChanged(int nValue)
{
    {
        // The spin box only mirrors the slider here; with its signals blocked it cannot send the
        // value back as a second change.
        const QSignalBlocker qBlock(m_pUi->m_pTransparencySpinBox);
        m_pUi->m_pTransparencySpinBox->setValue(nValue);
    }
    // A drag applies once, when the slider is let go.
    if (!m_bRefreshing && m_nViewId != -1 && m_qTransparencyHold.Take(nValue, m_pUi->m_pTransparencySlider->isSliderDown()))
        ApplyTransparency(nValue);
}

void CBCDataDock::SlotTransparencySliderReleased()
{
    int nValue = 0;
    // The value held back during the drag comes out through nValue; when Release returns false
    // there is nothing to apply.
    if (!m_bRefreshing && m_nViewId != -1 && m_qTransparencyHold.Release(nValue))
        ApplyTransparency(nValue);
}

// Needs a valid view id, which both callers check first. A transparency of 30 sets an alpha of 70.
void CBCDataDock::ApplyTransparency(int nValue)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    // The manager returns the boundary faces of the whole zone, so each is compared with the
    // chosen condition id; faces of the zone's other conditions keep their alpha.
    for (const BCPair& qPair : m_qChosen)
        for (ISelectable* pSelectable :
             pManager->GetSelectablesOfItem(m_nViewId, m_nSimulationId, qint64(qPair.first), CZone::BCMask))
            if (const auto* pFace = dynamic_cast<CKovraBCSelectable*>(pSelectable);
                pFace && pFace->GetBCIndex() == qPair.second)
                pSelectable->SetAlpha(100 - nValue, false);
    // The view is redrawn once, after the last face is changed, instead of once per face.
    CWidgetManager::Instance()->RedrawViewers(m_nViewId, false, true);
}
