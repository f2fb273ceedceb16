// The zone dock's editors: what each widget writes into the chosen zones,
// their link groups or the simulation, one undoable action per edit.
#include "core/item.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/zones/zonedatadock.h"
#include "ui_zonedatadock.h"

#include <QLocale>
#include <QTableWidgetItem>

#include <cmath>

namespace {

// Settings of the zone itself live under "1D.", so "Layers" becomes "1D.Layers"; values against
// another item use the "2D." paths of the list code instead.
QString ZoneEditKey(const QString& sName)
{
    return QStringLiteral("1D.") + sName;
}

// A decimal number in the C locale (exponent allowed); false for anything
// else, "nan" and "inf" included.
bool ParseZoneNumber(const QString& sText, double& dValue)
{
    bool bOk = false;
    const double d = QLocale::c().toDouble(sText.trimmed(), &bOk);
    // The output is written only on success, so a caller's preset value survives a refusal. Empty
    // text is refused too, which is why the field handlers test for it before they parse.
    if (!bOk || !std::isfinite(d))
        return false;
    dValue = d;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Option boxes

void CZoneDataDock::on_m_pBCDetectionCB_currentIndexChanged(int nIndex)
{
    // The option handlers pass the index on unfiltered, including the -1 that a box reports when
    // it has no current item. The box constant has to name the same box as the slot, since it is
    // all StoreOption learns about the sender.
    StoreOption(BCDetectionBox, nIndex);
}

void CZoneDataDock::on_m_pSpatialOrderCB_currentIndexChanged(int nIndex)
{
    StoreOption(SpatialOrderBox, nIndex);
}

void CZoneDataDock::on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int nIndex)
{
    StoreOption(SpatialOrderSubTypeBox, nIndex);
}

void CZoneDataDock::on_m_pHybridBlendFunctionCB_currentIndexChanged(int nIndex)
{
    StoreOption(HybridBlendFunctionBox, nIndex);
}

void CZoneDataDock::on_m_pGISShieldCB_currentIndexChanged(int nIndex)
{
    StoreOption(GISShieldBox, nIndex);
}

void CZoneDataDock::on_m_pChimeraModeCB_currentIndexChanged(int nIndex)
{
    StoreOption(ChimeraModeBox, nIndex);
}

void CZoneDataDock::on_m_pZonalTurbulenceCB_currentIndexChanged(int nIndex)
{
    StoreOption(ZonalTurbulenceBox, nIndex);
}

void CZoneDataDock::on_m_pSGSLengthCB_currentIndexChanged(int nIndex)
{
    StoreOption(SGSLengthBox, nIndex);
}

void CZoneDataDock::on_m_pGridLengthScaleCB_currentIndexChanged(int nIndex)
{
    StoreOption(GridLengthScaleBox, nIndex);
}

void CZoneDataDock::on_m_pFkMethodCB_currentIndexChanged(int nIndex)
{
    StoreOption(FkMethodBox, nIndex);
}

// ---------------------------------------------------------------------------
// Boxes with fixed items

void CZoneDataDock::on_m_pLayersCB_currentIndexChanged(int nIndex)
{
    // Filling the box from code emits this signal as well, so without the flag a refresh would
    // write the shown value back as an edit. An index of -1 means no current item and stores
    // nothing.
    if (m_bRefreshing || nIndex < 0 || nIndex > 1)
        return;
    // The stored number is one above the index: the first item stores 1, the second 2.
    EditZones(true, [&](CItem& qZone) { qZone.SetInt(ZoneEditKey("Layers"), nIndex + 1, 2); });
}

void CZoneDataDock::on_m_pHybridCentralOrderCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing || nIndex < 0 || nIndex > 1)
        return;
    // Here the index itself is stored, 0 or 1, unlike the layers box with its offset of one.
    EditZones(true, [&](CItem& qZone) { qZone.SetInt(ZoneEditKey("HybridCentralOrder"), nIndex, 0); });
}

void CZoneDataDock::on_m_pMinimizationPriorityCB_currentIndexChanged(int nIndex)
{
    // Not guarded: the refresh runs it with the index it shows, which
    // writes nothing new.
    if (nIndex < 0 || nIndex >= GetKovraPriorityTexts().size())
        return;
    // When the edit is not carried out, the weight table keeps its current enabled state instead
    // of following an index that was never stored.
    if (!EditZones(true, [&](CItem& qZone) { qZone.SetInt(ZoneEditKey("MinimizationPriority"), nIndex, 6); }))
        return;
    // Custom weights count only where the overlap is automatic.
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    // All three conditions are needed: index 5 in mode 0 with AutoOverlap on enables the weights,
    // while the same index in another mode, without AutoOverlap or without a simulation leaves
    // them disabled.
    const bool bCustom = nIndex == 5 && pSimulation && pSimulation->GetMode() == 0 &&
                         pSimulation->GetSolver().GetBool("Chimera.AutoOverlap", false);
    m_pUi->m_pSuitabilityFunctionT->setEnabled(bCustom);
    m_pUi->m_pSuitabilityFunctionTable->setEnabled(bCustom);
}

void CZoneDataDock::on_m_pCutByBodiesCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing || nIndex < 0 || nIndex > 1)
        return;
    // The second item stores true. The body table follows only once the value is stored, so the
    // two cannot disagree after a failed edit.
    if (EditZones(false, [&](CItem& qZone) { qZone.SetBool(ZoneEditKey("CutByBodies"), nIndex == 1, true); }))
        m_pUi->m_pCutByBodiesTable->setEnabled(nIndex == 1);
}

void CZoneDataDock::on_m_pApplySurfaceCutCB_currentIndexChanged(int nIndex)
{
    // Values 0 to 3 match the group numbers of the surface-cut tree; 4 has no group there and is
    // also the number a deleted tree row receives.
    if (m_bRefreshing || nIndex < 0 || nIndex > 4)
        return;
    if (EditZones(false, [&](CItem& qZone) { qZone.SetInt(ZoneEditKey("SurfaceCut"), nIndex, 4); }))
        m_pUi->m_pSurfaceCutTree->setEnabled(true);
}

void CZoneDataDock::on_m_pMultigridDampCB_currentIndexChanged(int nIndex)
{
    if (m_bRefreshing || nIndex < 0 || nIndex > 2)
        return;
    EditZones(false, [&](CItem& qZone) { qZone.SetInt(ZoneEditKey("MultigridDamp"), nIndex, 2); });
}

// ---------------------------------------------------------------------------
// Spin boxes

void CZoneDataDock::on_m_pCFLFactorE_valueChanged(double dValue)
{
    if (m_bRefreshing)
        return;
    EditZones(true, [&](CItem& qZone) { qZone.SetDouble(ZoneEditKey("CFLFactor"), dValue, 1.0); });
}

void CZoneDataDock::on_m_pMultigridLevelE_valueChanged(int nValue)
{
    if (m_bRefreshing)
        return;
    // The coarsening table is refilled after the level is stored, never before, so that it is not
    // built from the previous level.
    if (EditZones(false, [&](CItem& qZone) { qZone.SetInt(ZoneEditKey("MultigridLevel"), nValue, 0); }))
        RefreshMultigridTable();
}

void CZoneDataDock::SetCropLimit(int nDirection, int nValue)
{
    if (m_bRefreshing)
        return;
    // The directions I, J and K are numbered 0, 1 and 2, so the J spin box writes "1D.CropLimit1".
    // The refresh check above serves all three spin boxes, whose slots have none of their own.
    const QString sKey = ZoneEditKey(QString("CropLimit%1").arg(nDirection));
    EditZones(true, [&](CItem& qZone) { qZone.SetInt(sKey, nValue, 2); });
}

void CZoneDataDock::on_m_pCropLimitIE_valueChanged(int nValue)
{
    SetCropLimit(0, nValue);
}

void CZoneDataDock::on_m_pCropLimitJE_valueChanged(int nValue)
{
    SetCropLimit(1, nValue);
}

void CZoneDataDock::on_m_pCropLimitKE_valueChanged(int nValue)
{
    SetCropLimit(2, nValue);
}

// ---------------------------------------------------------------------------
// Check boxes

void CZoneDataDock::StoreLinkedBool(QCheckBox* pBox, const QString& sName, bool bChecked, bool bDefault)
{
    if (m_bRefreshing)
        return;
    // A click always ends in a full state, also from the mixed one.
    pBox->setCheckState(bChecked ? Qt::Checked : Qt::Unchecked);
    // Setting the check state above does not emit clicked, so this method is not entered a second
    // time. A tristate box that was empty lands on the mixed state after a click, with bChecked
    // already true; it is moved on to checked and true is stored.
    EditZones(true, [&](CItem& qZone) { qZone.SetBool(ZoneEditKey(sName), bChecked, bDefault); });
}

void CZoneDataDock::on_m_pInnerInterpCB_clicked(bool bChecked)
{
    StoreLinkedBool(m_pUi->m_pInnerInterpCB, "AllowInnerInterp", bChecked, false);
}

void CZoneDataDock::on_m_pFSInterpCB_clicked(bool bChecked)
{
    StoreLinkedBool(m_pUi->m_pFSInterpCB, "AllowFSInterp", bChecked, false);
}

void CZoneDataDock::on_m_pAllowUnhandledInterCB_clicked(bool bChecked)
{
    StoreLinkedBool(m_pUi->m_pAllowUnhandledInterCB, "AllowUnhandledInterpolation", bChecked, false);
}

void CZoneDataDock::on_m_pDisableInterpCB_clicked(bool bChecked)
{
    StoreLinkedBool(m_pUi->m_pDisableInterpCB, "DisableInterpolation", bChecked, false);
}

void CZoneDataDock::SetCropDirection(int nDirection, bool bChecked)
{
    // The array order has to match the number in the key: direction 1 pairs the J box with
    // "EnableCropDirection1". Only 0 to 2 are valid, as the index is not checked.
    QCheckBox* aBoxes[] = {m_pUi->m_pCropDirectionICB, m_pUi->m_pCropDirectionJCB, m_pUi->m_pCropDirectionKCB};
    StoreLinkedBool(aBoxes[nDirection], QString("EnableCropDirection%1").arg(nDirection), bChecked, true);
}

void CZoneDataDock::on_m_pCropDirectionICB_clicked(bool bChecked)
{
    SetCropDirection(0, bChecked);
}

void CZoneDataDock::on_m_pCropDirectionJCB_clicked(bool bChecked)
{
    SetCropDirection(1, bChecked);
}

void CZoneDataDock::on_m_pCropDirectionKCB_clicked(bool bChecked)
{
    SetCropDirection(2, bChecked);
}

void CZoneDataDock::on_m_pGISWallDistanceCB_clicked(bool bChecked)
{
    // StoreLinkedBool makes the same check, but its return ends only that call; this one also
    // keeps the enabling below from running during a refresh.
    if (m_bRefreshing)
        return;
    StoreLinkedBool(m_pUi->m_pGISWallDistanceCB, "GISWallDistanceShield", bChecked, true);
    const QVector<int>& qShields = GetKovraGISShieldValues();
    const int nIndex = m_pUi->m_pGISShieldCB->currentIndex();
    // The box index is translated to a shield value first, because the rule depends on the value
    // being nonzero and not on the position in the box. With no current item the index is -1,
    // which counts as no shield.
    const bool bShield = nIndex >= 0 && nIndex < qShields.size() && qShields.at(nIndex) != 0;
    m_pUi->m_pGISWallDistanceE->setEnabled(bShield && IsHybridModelActive() && bChecked);
}

void CZoneDataDock::ApplyGISWallDistanceRule(qint64 nShield)
{
    const bool bActive = IsHybridModelActive();
    // This takes the shield value, not the box index. The check box needs an active hybrid model
    // and a nonzero shield; the number field also needs the box checked, and isChecked is true for
    // the mixed state as well.
    m_pUi->m_pGISWallDistanceCB->setEnabled(bActive && nShield != 0);
    m_pUi->m_pGISWallDistanceE->setEnabled(bActive && nShield != 0 && m_pUi->m_pGISWallDistanceCB->isChecked());
}

// ---------------------------------------------------------------------------
// Number and text fields

void CZoneDataDock::StoreNumberField(QLineEdit* pEdit, const QString& sName)
{
    // Text the dock put there stands for the stored value and is never
    // written back, so focus passing through changes nothing.
    if (m_bRefreshing || !pEdit->isModified())
        return;
    // Empty text skips the parser and leaves this preset in place, so clearing the field stores
    // KovraNotSet. "0.5" stores 0.5, and "abc" stores nothing.
    double dValue = KovraNotSet;
    const QString sText = pEdit->text();
    if (!sText.isEmpty() && !ParseZoneNumber(sText, dValue))
        return;
    // The modified flag is cleared only after a successful edit. Otherwise the text still counts
    // as typed and is tried again the next time editing finishes.
    if (EditZones(true, [&](CItem& qZone) { qZone.SetDouble(ZoneEditKey(sName), dValue, KovraNotSet); }))
        pEdit->setModified(false);
}

void CZoneDataDock::StoreTextField(QLineEdit* pEdit, const QString& sName)
{
    if (m_bRefreshing || !pEdit->isModified())
        return;
    const QString sText = pEdit->text();
    double dValue = 0.0;
    // The number is parsed only as a check: "-1" is refused, while "1e-4" passes and is stored as
    // typed, not as a converted value. Empty text is allowed and stores an empty string.
    if (!sText.isEmpty() && (!ParseZoneNumber(sText, dValue) || dValue < 0.0))
        return;
    if (EditZones(false, [&](CItem& qZone) { qZone.SetString(ZoneEditKey(sName), sText, QString()); }))
        pEdit->setModified(false);
}

void CZoneDataDock::on_m_pToleranceE_editingFinished()
{
    StoreNumberField(m_pUi->m_pToleranceE, "Tolerance");
}

void CZoneDataDock::on_m_pHybridSigma0E_editingFinished()
{
    StoreNumberField(m_pUi->m_pHybridSigma0E, "HybridSigma0");
}

void CZoneDataDock::on_m_pGISWallDistanceE_editingFinished()
{
    StoreNumberField(m_pUi->m_pGISWallDistanceE, "GISWallDistanceValue");
}

void CZoneDataDock::on_m_pFkValueE_editingFinished()
{
    StoreTextField(m_pUi->m_pFkValueE, "FkValue");
}

void CZoneDataDock::on_m_pChimeraToleranceE_editingFinished()
{
    StoreTextField(m_pUi->m_pChimeraToleranceE, "ChimeraTolerance");
}

void CZoneDataDock::on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem* pItem)
{
    // The signal fires for changes in every column, but only column 1 holds weights.
    if (m_bRefreshing || !pItem || pItem->column() != 1)
        return;
    const int nRow = pItem->row();
    double dValue = 0.0;
    if (nRow < 0 || nRow > 5 || !ParseZoneNumber(pItem->text(), dValue) || dValue < 0.0)
        return;
    const QString sKey = ZoneEditKey(QString("SuitabilityValue%1").arg(nRow));
    // The row number is part of the key, so row 2 writes "1D.SuitabilityValue2"; that row has the
    // default 1, the other five 0.
    EditZones(true, [&](CItem& qZone) { qZone.SetDouble(sKey, dValue, nRow == 2 ? 1.0 : 0.0); });
}

void CZoneDataDock::on_m_pNameE_editingFinished()
{
    QLineEdit* pEdit = m_pUi->m_pNameE;
    if (m_bRefreshing || !pEdit->isModified() || GetItemIds().isEmpty())
        return;
    const QString sName = pEdit->text();
    // With several zones chosen, "-Multiple-" is the placeholder and must not become their name. A
    // single zone may carry that text as a real name. An empty name is refused.
    if (sName.isEmpty() || (GetItemIds().size() > 1 && sName == QLatin1String("-Multiple-")))
        return;
    const bool bDone = EditZones(false, [&](CItem& qZone) {
        // Zones that already have the name are left alone, so neither their text nor their
        // selectables are touched.
        if (qZone.GetText(0) == sName)
            return;
        qZone.SetText(0, sName);
        qZone.RefreshSelectables(-1);
    });
    if (!bDone)
        return;
    pEdit->setModified(false);
    UpdateTitle();
}

void CZoneDataDock::on_m_pPositionE_editingFinished()
{
    QLineEdit* pEdit = m_pUi->m_pPositionE;
    if (m_bRefreshing || !pEdit->isModified() || GetItemIds().isEmpty())
        return;
    const QString sPosition = pEdit->text();
    // Unlike the name, an empty position is accepted and clears the stored one; only the
    // placeholder for several zones is held back.
    if (GetItemIds().size() != 1 && sPosition == QLatin1String("-Multiple-"))
        return;
    const bool bDone = EditZones(false, [&](CItem& qZone) {
        // The position belongs to CKovraItem, not to CItem, so the cast is needed and an item of
        // another type is skipped.
        auto* pItem = dynamic_cast<CKovraItem*>(&qZone);
        if (!pItem || pItem->GetPositionName() == sPosition)
            return;
        pItem->SetPositionName(sPosition);
        pItem->RefreshSelectables(-1);
    });
    if (!bDone)
        return;
    pEdit->setModified(false);
    UpdateTitle();
}

// ---------------------------------------------------------------------------
// Multigrid coarsening, the advanced switch, Close

void CZoneDataDock::on_m_pMultigridTable_itemClicked(QTableWidgetItem* pItem)
{
    CKovraSimulation* pSimulation = FindKovraSimulation();
    if (!pSimulation || !pItem || pItem->column() < 0 || pItem->column() > 2)
        return;
    // Columns count from 0 but rows from 1 in the key: a click in column 1 of the first row
    // addresses "1D.MultigridCoarse1_1".
    const QString sKey = ZoneEditKey(QString("MultigridCoarse%1_%2").arg(pItem->column()).arg(pItem->row() + 1));
    // The state is 2 when the flag is on in all chosen zones, 1 when they differ and 0 when it is
    // off. It is read before the edit, because both the new value and the icon are derived from
    // the old state.
    const int nState = CommonBoolState(sKey, true);
    // Only a flag that is on everywhere is switched off; a mixed one becomes on for all zones.
    EditZones(false, [&](CItem& qZone) { qZone.SetBool(sKey, nState != 2, true); });
    pItem->setIcon(QIcon(nState == 2 ? ":/Icons/cancel.png" : ":/Icons/ok.png"));
}

void CZoneDataDock::on_m_pAdvanceZoneCB_clicked(bool bChecked)
{
    CKovraSimulation* pSimulation = FindKovraSimulation();
    // Part of the simulation's state, stored without an undo step.
    if (pSimulation)
        SetAdvanceButtonOn(*pSimulation, AdvanceButtonIndex, bChecked);
    // Without a simulation the mode condition is waived and the switch alone decides. In a mode
    // other than 0 the extra widgets stay hidden even when the switch is on.
    const bool bShown = bChecked && (!pSimulation || pSimulation->GetMode() == 0);
    // The casts give the braced list one element type; a label, a combo box and check boxes would
    // otherwise not deduce to a common one.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUi->m_pSpatialOrderSubTypeT),
                             static_cast<QWidget*>(m_pUi->m_pSpatialOrderSubTypeCB),
                             static_cast<QWidget*>(m_pUi->m_pAllowUnhandledInterCB),
                             static_cast<QWidget*>(m_pUi->m_pDisableInterpCB)})
        pWidget->setVisible(bShown);
    // The text follows the switch itself, so it can read "On" while the widgets above are hidden
    // by the mode.
    m_pUi->m_pAdvanceZoneLabel->setText(bChecked ? tr("On") : tr("Off"));
}

void CZoneDataDock::on_m_pCloseB_clicked()
{
    // The dock's own CloseDock drops the cached body rows and ids before it hands over to the base
    // class.
    CloseDock();
}
