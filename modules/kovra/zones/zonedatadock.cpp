// The zone dock: construction, the refresh from the chosen zones, the enable
// and visibility rules, the empty state and the title.
#include "modules/kovra/zones/zonedatadock.h"

#include "core/item.h"
#include "core/preferences.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/treewidget.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/simulation/solver.h"
#include "modules/kovra/solverdock/solverschemerules.h"
#include "ui_zonedatadock.h"

#include <QComboBox>
#include <QLayout>
#include <QLocale>
#include <QTableWidgetItem>
#include <QToolBox>

#include <cmath>
#include <functional>

namespace {

// A box filled from an option table, with what its handler stores: the
// one mapping between box index and stored value (the value table's
// position both ways) of every such box.
struct SZoneOptionBox
{
    const char* szName;                       // the name in "1D"
    const QVector<int>& (*fnValues)();
    const QStringList& (*fnTexts)();
    // Handed to the read in CommonOptionIndex and to the write in StoreOption, so both sides agree
    // on what a zone without the key stands for.
    qint64 nDefault;
    bool bRefuseOutside;                      // an index outside the table stores nothing
    // ChimeraMode, for example, refuses nothing: index -1 lies outside its table and stores 2.
    // HybridBlendFunction stores 0 for an index past its end, though its default is 6.
    qint64 nOutside;                          // else the value stored for it
    // Index -1 is also what the refresh shows when the zones differ. A box that does not refuse it
    // relies on the refresh guard alone to keep that display from being written into the zones.
    bool bRefuseNone;                         // index -1 stores nothing
    bool bLinkGroups;                         // else the chosen zones only
};

// By CZoneDataDock::OptionBox_e.
const SZoneOptionBox s_aZoneOptionBoxes[] = {
    {"BCDetect", GetKovraBCDetectValues, GetKovraBCDetectTexts, 0, true, 0, true, true},
    {"SpatialOrder", GetKovraSpatialOrderValues, GetKovraSpatialOrderTexts, 3, false, 3, true, true},
    {"SpatialOrderSubType", GetKovraSpatialOrderSubTypeValues, GetKovraSpatialOrderSubTypeTexts, 3, false, 3, true,
     true},
    {"HybridBlendFunction", GetKovraHybridBlendFunctionValues, GetKovraHybridBlendFunctionTexts, 6, false, 0, true,
     true},
    {"GISShield", GetKovraGISShieldValues, GetKovraGISShieldTexts, 4, false, 0, true, true},
    {"ChimeraMode", GetKovraChimeraModeValues, GetKovraChimeraModeTexts, 2, false, 2, false, false},
    {"ZonalTurbulence", GetKovraZonalTurbulenceValues, GetKovraZonalTurbulenceTexts, 3, false, 3, false, false},
    {"SGSLength", GetKovraSGSLengthValues, GetKovraSGSLengthTexts, 5, false, 5, false, false},
    {"GridLengthScale", GetKovraGridLengthScaleValues, GetKovraGridLengthScaleTexts, 2, false, 2, false, false},
    {"FkMethod", GetKovraFkMethodValues, GetKovraFkMethodTexts, 3, false, 3, false, false},
};

// Object names of the boxes, in the order of OptionBox_e and s_aZoneOptionBoxes. The three lists
// are joined by index alone, so a box added, removed or moved in one has to change in the others
// at the same position, and a name has to match the form's widget exactly.
const char* const s_aZoneOptionBoxNames[] = {
    "m_pBCDetectionCB", "m_pSpatialOrderCB", "m_pSpatialOrderSubTypeCB", "m_pHybridBlendFunctionCB",
    "m_pGISShieldCB",   "m_pChimeraModeCB",  "m_pZonalTurbulenceCB",     "m_pSGSLengthCB",
    "m_pGridLengthScaleCB", "m_pFkMethodCB"};

QString ZoneKey(const QString& sName)
{
    return QStringLiteral("1D.") + sName;
}

// Shown where one field stands for zones that differ. It does not parse as a number, so a number
// field that still holds it has nothing to store.
QString MultipleText()
{
    return QStringLiteral("-Multiple-");
}

// The value all zones hold (tValue untouched without zones); false as soon
// as two differ.
template <class T>
bool CommonZoneValue(const QVector<CItem*>& qZones, const std::function<T(const CItem&)>& fnRead, T& tValue)
{
    // No zone counts as agreement: the caller's default stays in tValue and is shown like a common
    // value.
    if (qZones.isEmpty())
        return true;
    // The first zone's value stays in tValue even when false is returned, so a caller has to look
    // at the result before it uses the value.
    tValue = fnRead(*qZones.first());
    // The comparison is exact, for doubles too: 0.1 and 0.1000001 count as different.
    for (const CItem* pZone : qZones)
        if (fnRead(*pZone) != tValue)
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Construction

CZoneDataDock::CZoneDataDock(QWidget* pParent)
    : CItemDataDock(0, CKovraModule::Zones, pParent)
    , m_pUi(new Ui::CZoneDataDock)
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetCloseAllOnClose(false);
    SetEditable(true);

    // setupUi also connects the on_<object>_<signal> slots by name. From here on, changing a
    // widget can run its handler, which is why the filling below happens under a refresh guard.
    m_pUi->setupUi(this);
    m_pUi->m_pToolBox->layout()->setSpacing(2);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_pUi->m_pToolBox->setCurrentIndex(0);

    // The ids are the DropKind_e numbers, by which the shared drop, drag and delete functions tell
    // the three widgets apart in their nKind argument.
    m_pUi->m_pCutByBodiesTable->m_nId = CutByBodiesKind;
    m_pUi->m_pCutByBodiesTable->m_pMimeHandler = this;
    m_pUi->m_pInterpolationPriorityTable->m_nId = PriorityKind;
    m_pUi->m_pInterpolationPriorityTable->m_pMimeHandler = this;
    m_pUi->m_pSurfaceCutTree->m_nId = SurfaceCutKind;
    m_pUi->m_pSurfaceCutTree->m_pMimeHandler = this;
    m_pUi->m_pSurfaceCutTree->m_pMimeSupplier = this;
    connect(m_pUi->m_pInterpolationPriorityTable, &CTableWidget::SignalDeleteItem, this,
            &CZoneDataDock::SlotDeleteTableItem);
    connect(m_pUi->m_pSurfaceCutTree, &CTreeWidget::SignalDeleteItem, this, &CZoneDataDock::SlotDeleteTreeItem);
    connect(m_pUi->m_pCutByBodiesTable, &CTableWidget::SignalMouseRelease, this, &CZoneDataDock::SlotMouseRelease);

    ResetToEmpty();

    // Adding the first entry to an empty box moves its index from -1 to 0 and emits
    // currentIndexChanged. With the guard raised until the constructor ends, StoreOption returns
    // at once instead of taking that for a user's choice.
    const CRefreshGuard qGuard(this);
    for (int nBox = 0; nBox < OptionBoxCount; ++nBox) {
        QComboBox* pCombo = OptionCombo(nBox);
        pCombo->clear();
        const SZoneOptionBox& sBox = s_aZoneOptionBoxes[nBox];
        // Texts are looked up by stored value, not by position. A value table {2, 0} would list
        // text 2 first and text 0 second, and box index 0 would then stand for the value 2. A
        // value without a text gives an empty entry.
        for (int nValue : sBox.fnValues())
            pCombo->addItem(sBox.fnTexts().value(nValue));
    }
    m_pUi->m_pMinimizationPriorityCB->clear();
    m_pUi->m_pMinimizationPriorityCB->addItems(GetKovraPriorityTexts());

    QTableWidget* pSuitability = m_pUi->m_pSuitabilityFunctionTable;
    const QStringList& qMeasures = GetKovraSuitabilityTexts();
    pSuitability->setRowCount(qMeasures.size());
    for (int r = 0; r < qMeasures.size(); ++r) {
        auto* pName = new QTableWidgetItem(qMeasures.at(r));
        // No editable flag: the measure names in column 0 are fixed, and just the weights in
        // column 1 can be typed.
        pName->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        // Row 2 starts with weight 1 and the others with 0, the same defaults
        // GetSuitabilityValueText reads with. Change them together, or the table shows other
        // weights before the first refresh than after it.
        auto* pWeight = new QTableWidgetItem(r == 2 ? QStringLiteral("1") : QStringLiteral("0"));
        pWeight->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsEnabled);
        CPreferences::Instance().ApplyFontIncToTableItem(pName, false);
        CPreferences::Instance().ApplyFontIncToTableItem(pWeight, false);
        pSuitability->setItem(r, 0, pName);
        pSuitability->setItem(r, 1, pWeight);
    }
}

CZoneDataDock::~CZoneDataDock()
{
    // The tree owns its rows.
    m_surfaceCutGroups.clear();
    // This frees just the struct of pointers. The widgets themselves are children of the dock and
    // go with it.
    delete m_pUi;
}

QComboBox* CZoneDataDock::OptionCombo(int nBox) const
{
    return findChild<QComboBox*>(QString::fromLatin1(s_aZoneOptionBoxNames[nBox]));
}

// ---------------------------------------------------------------------------
// Looking things up

CKovraSimulation* CZoneDataDock::FindKovraSimulation() const
{
    // Gives null both for no current simulation and for one of another type, so callers need a
    // single test.
    return dynamic_cast<CKovraSimulation*>(FindSimulation());
}

bool CZoneDataDock::IsSetupSimulation() const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    return pSimulation && pSimulation->GetMode() == 0;
}

QVector<CItem*> CZoneDataDock::FoundZones(const CKovraSimulation& qSimulation) const
{
    QVector<CItem*> qZones;
    // Ids without an item are skipped, so the result can be shorter than GetItemIds(), and even
    // empty while ids are chosen.
    for (qint64 nId : GetItemIds())
        if (CItem* pZone = qSimulation.FindItem(nId, -1))
            qZones << pZone;
    return qZones;
}

CItem* CZoneDataDock::SingleZone(const CKovraSimulation& qSimulation) const
{
    // The count is taken from the chosen ids, not from the zones found: with ids 7 and 9 chosen
    // and 9 gone, the result is null, not zone 7.
    return GetItemIds().size() == 1 ? qSimulation.FindItem(GetItemIds().first(), -1) : nullptr;
}

bool CZoneDataDock::EditSimulation(const std::function<void(CKovraSimulation&)>& fnEdit)
{
    CKovraSimulation* pSimulation = FindKovraSimulation();
    if (!pSimulation)
        return false;
    // The writes have to lie between startAction and endAction to become one undo step. True is
    // returned whenever there is a simulation, so it does not tell whether fnEdit found a zone or
    // changed anything.
    pSimulation->startAction();
    fnEdit(*pSimulation);
    pSimulation->endAction(false);
    return true;
}

bool CZoneDataDock::EditZones(bool bLinkGroups, const std::function<void(CItem&)>& fnWrite)
{
    return EditSimulation([&](CKovraSimulation& qSimulation) {
        for (CItem* pZone : FoundZones(qSimulation)) {
            if (!bLinkGroups) {
                fnWrite(*pZone);
                continue;
            }
            // Two chosen zones of one link group bring the whole group up twice, so fnWrite has to
            // be repeatable: storing a fixed value is fine, adding to the old one would count
            // double.
            for (CItem* pLinked : qSimulation.GetItemLinkGroupEx(pZone->GetId(), true))
                fnWrite(*pLinked);
        }
    });
}

// ---------------------------------------------------------------------------
// Common values of the chosen zones

QVector<CItem*> CZoneDataDock::ChosenZones() const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    return pSimulation ? FoundZones(*pSimulation) : QVector<CItem*>();
}

QString CZoneDataDock::CommonText(const QString& sKey, const QString& sDefault) const
{
    QString sValue = sDefault;
    const bool bCommon =
        CommonZoneValue<QString>(ChosenZones(), [&](const CItem& q) { return q.GetString(sKey, sDefault); }, sValue);
    return bCommon ? sValue : MultipleText();
}

bool CZoneDataDock::CommonInteger(const QString& sKey, qint64 nDefault, qint64& nValue) const
{
    // Set first because CommonZoneValue leaves the value alone when no zone is found. After a
    // false result it holds the first zone's value, not the default.
    nValue = nDefault;
    return CommonZoneValue<qint64>(ChosenZones(), [&](const CItem& q) { return q.GetInt(sKey, nDefault); }, nValue);
}

bool CZoneDataDock::CommonDouble(const QString& sKey, double dDefault, double& dValue) const
{
    dValue = dDefault;
    return CommonZoneValue<double>(ChosenZones(), [&](const CItem& q) { return q.GetDouble(sKey, dDefault); },
                                   dValue);
}

int CZoneDataDock::CommonBoolState(const QString& sKey, bool bDefault) const
{
    const QVector<CItem*> qZones = ChosenZones();
    bool bAnyTrue = false;
    bool bAnyFalse = false;
    // Each zone raises one of the two flags. Zones holding true, true and false raise both and
    // give 1; true and true give 2. A zone without the key counts as bDefault.
    for (const CItem* pZone : qZones)
        (pZone->GetBool(sKey, bDefault) ? bAnyTrue : bAnyFalse) = true;
    // Without zones no flag is raised, which would read as all false, so the default decides here.
    if (qZones.isEmpty())
        return bDefault ? 2 : 0;
    return bAnyTrue && bAnyFalse ? 1 : (bAnyTrue ? 2 : 0);
}

void CZoneDataDock::ShowCheckState(QCheckBox* pBox, int nState)
{
    // setCheckState emits no clicked signal, so the clicked handlers stay quiet here. Showing the
    // partial state also makes the box tristate, so a later user click can pass through the
    // partial state again; StoreLinkedBool therefore forces a full one.
    pBox->setCheckState(nState == 2 ? Qt::Checked : (nState == 1 ? Qt::PartiallyChecked : Qt::Unchecked));
}

void CZoneDataDock::ShowNumberField(QLineEdit* pEdit, const QString& sKey)
{
    double dValue = KovraNotSet;
    // The order of the tests matters: when the zones differ, dValue holds the first zone's number
    // and must not be shown. KovraNotSet serves as the read default too, so a missing key and a
    // stored "not set" both leave the field empty.
    if (!CommonDouble(sKey, KovraNotSet, dValue))
        pEdit->setText(MultipleText());
    else if (dValue == KovraNotSet)
        pEdit->setText(QString());
    else
        pEdit->setText(QString::number(dValue, 'g', 10));
}

int CZoneDataDock::CommonOptionIndex(int nBox) const
{
    const SZoneOptionBox& sBox = s_aZoneOptionBoxes[nBox];
    qint64 nValue = sBox.nDefault;
    // Differing zones give -1, which clears the box instead of showing the first zone's choice.
    if (!CommonInteger(ZoneKey(QString::fromLatin1(sBox.szName)), sBox.nDefault, nValue))
        return -1;
    return SolverOptionIndex(sBox.fnValues(), nValue);
}

void CZoneDataDock::StoreOption(int nBox, int nIndex)
{
    // RefreshAll sets the boxes through setCurrentIndex, which emits the same signal as a user's
    // choice. Without this test the display of one refresh would be written into the zones.
    if (m_bRefreshing)
        return;
    const SZoneOptionBox& sBox = s_aZoneOptionBoxes[nBox];
    const QVector<int>& qValues = sBox.fnValues();
    const bool bInside = nIndex >= 0 && nIndex < qValues.size();
    // Two separate refusals. BCDetect drops every index outside its table; SpatialOrder drops -1
    // but stores 3 for an index past the end; FkMethod drops neither and stores 3 for both.
    if ((nIndex == -1 && sBox.bRefuseNone) || (!bInside && sBox.bRefuseOutside))
        return;
    const qint64 nValue = SolverOptionValue(qValues, nIndex, sBox.nOutside);
    const QString sKey = ZoneKey(QString::fromLatin1(sBox.szName));
    // Without a simulation nothing was stored, so the dependent widgets below keep their state.
    if (!EditZones(sBox.bLinkGroups, [&](CItem& qZone) { qZone.SetInt(sKey, nValue, sBox.nDefault); }))
        return;

    Ui::CZoneDataDock& u = *m_pUi;
    // Two boxes govern other rows. Those rows are switched here at once, by the same nonzero test
    // RefreshAll applies, because storing a value does not itself run a refresh in this function.
    if (nBox == HybridBlendFunctionBox) {
        for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pHybridCentralOrderT),
                                 static_cast<QWidget*>(u.m_pHybridCentralOrderCB),
                                 static_cast<QWidget*>(u.m_pHybridSigma0T), static_cast<QWidget*>(u.m_pHybridSigma0E)})
            pWidget->setEnabled(nValue != 0);
    } else if (nBox == GISShieldBox) {
        ApplyGISWallDistanceRule(nValue);
    }
}

bool CZoneDataDock::IsHybridModelActive() const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    return pSimulation && pSimulation->GetSolver().GetEquationSet() == 2 &&
           pSimulation->GetSolver().GetTurbHybridModel() != 0;
}

// ---------------------------------------------------------------------------
// The refresh

void CZoneDataDock::RefreshAll()
{
    CKovraSimulation* pSimulation = FindKovraSimulation();
    // The simulation's stored switch wins. Without a simulation the box keeps the state it shows.
    const bool bAdvanced = pSimulation ? IsAdvanceButtonOn(*pSimulation, AdvanceButtonIndex)
                                       : m_pUi->m_pAdvanceZoneCB->isChecked();
    m_pUi->m_pAdvanceZoneCB->setChecked(bAdvanced);
    // setChecked does not emit clicked, so the handler is called by hand to bring the advanced
    // rows in line.
    on_m_pAdvanceZoneCB_clicked(bAdvanced);

    const qint64 nKind = pSimulation ? pSimulation->GetMode() : 0;
    // A single chosen id whose zone is gone counts as nothing chosen. Several ids go on even if
    // none is found; the fields then show defaults and the title still says multiple selection.
    const bool bNothing = !pSimulation || GetItemIds().isEmpty() ||
                          (GetItemIds().size() == 1 && !pSimulation->FindItem(GetItemIds().first(), -1));
    if (bNothing) {
        // The reset has to come first: it enables the excluded-bodies table and the surface-cut
        // tree, and UpdateEnableState then switches them off again.
        ResetToEmpty();
        UpdateEnableState(false, nKind, bAdvanced);
        return;
    }

    {
        const CRefreshGuard qGuard(this);
        // Sets the broad state by simulation kind. The narrower rules further down, for hybrid
        // blending, the shield and the lists, overwrite parts of it and so have to come later.
        UpdateEnableState(true, nKind, bAdvanced);
        const bool bEnabled = nKind == 0;
        Ui::CZoneDataDock& u = *m_pUi;

        // Description and tools.
        const QVector<CItem*> qZones = FoundZones(*pSimulation);
        auto fnText = [&](int nColumn) {
            if (qZones.isEmpty())
                return QString();
            const QString sFirst = qZones.first()->GetText(nColumn);
            for (const CItem* pZone : qZones)
                if (pZone->GetText(nColumn) != sFirst)
                    return MultipleText();
            return sFirst;
        };
        u.m_pNameE->setText(fnText(0));
        u.m_pPositionE->setText(fnText(1));
        // The path is read for exactly one chosen id. Two zones with the same grid file still show
        // "-Multiple-".
        u.m_pGridPathE->setText(GetItemIds().size() == 1 ? CommonText("Grid.AbsoluteFileName", QString())
                                                      : MultipleText());
        for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pNameT), static_cast<QWidget*>(u.m_pNameE),
                                 static_cast<QWidget*>(u.m_pPositionT), static_cast<QWidget*>(u.m_pPositionE)})
            pWidget->setEnabled(true);

        // Solver.
        ShowNumberField(u.m_pToleranceE, ZoneKey("Tolerance"));
        for (int nBox = 0; nBox < OptionBoxCount; ++nBox)
            OptionCombo(nBox)->setCurrentIndex(CommonOptionIndex(nBox));
        qint64 nValue = 0;
        // The stored layer number starts at 1 and the box index at 0: the default 2 selects index
        // 1. Differing zones leave the box without a choice.
        u.m_pLayersCB->setCurrentIndex(CommonInteger(ZoneKey("Layers"), 2, nValue) ? int(nValue) - 1 : -1);
        double dCFL = 1.0;
        // A spin box has no blank state, so differing zones show 1.0, the same as the default. The
        // number alone does not tell the two cases apart.
        u.m_pCFLFactorE->setValue(CommonDouble(ZoneKey("CFLFactor"), 1.0, dCFL) ? dCFL : 1.0);
        u.m_pHybridCentralOrderCB->setCurrentIndex(
            CommonInteger(ZoneKey("HybridCentralOrder"), 0, nValue) ? int(nValue) : -1);
        ShowNumberField(u.m_pHybridSigma0E, ZoneKey("HybridSigma0"));
        ShowCheckState(u.m_pGISWallDistanceCB, CommonBoolState(ZoneKey("GISWallDistanceShield"), true));
        ShowNumberField(u.m_pGISWallDistanceE, ZoneKey("GISWallDistanceValue"));

        qint64 nBlend = 6;
        // Zones that differ count as not set: with 6 in one and 0 in another, the central-order
        // and sigma rows are disabled.
        const bool bBlendSet = CommonInteger(ZoneKey("HybridBlendFunction"), 6, nBlend) && nBlend != 0;
        for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pHybridCentralOrderT),
                                 static_cast<QWidget*>(u.m_pHybridCentralOrderCB),
                                 static_cast<QWidget*>(u.m_pHybridSigma0T), static_cast<QWidget*>(u.m_pHybridSigma0E)})
            pWidget->setEnabled(bEnabled && bBlendSet);
        const bool bShield = bEnabled && IsHybridModelActive();
        u.m_pGISShieldT->setEnabled(bShield);
        u.m_pGISShieldCB->setEnabled(bShield);
        qint64 nShield = 4;
        // The shield rows need a hybrid model first and then a common, nonzero shield value. With
        // 4 in all zones the wall-distance box is enabled; with 0, or with 4 and 0 mixed, it is
        // not.
        const bool bShieldOn = bShield && CommonInteger(ZoneKey("GISShield"), 4, nShield) && nShield != 0;
        u.m_pGISWallDistanceCB->setEnabled(bShieldOn);
        // Reads the check state that was set from the zones above, so it has to follow that. A
        // partial state keeps the number field enabled, because some of the zones do use the
        // distance.
        u.m_pGISWallDistanceE->setEnabled(bShieldOn && u.m_pGISWallDistanceCB->checkState() != Qt::Unchecked);

        // Chimera.
        u.m_pChimeraToleranceE->setText(CommonText(ZoneKey("ChimeraTolerance"), QString()));
        u.m_pMinimizationPriorityCB->setCurrentIndex(
            CommonInteger(ZoneKey("MinimizationPriority"), 6, nValue) ? int(nValue) : -1);
        // Its handler is not guarded: it writes the value it shows, which
        // changes nothing, and sets the suitability rows.
        on_m_pMinimizationPriorityCB_currentIndexChanged(u.m_pMinimizationPriorityCB->currentIndex());
        for (int r = 0; r < u.m_pSuitabilityFunctionTable->rowCount(); ++r)
            if (QTableWidgetItem* pItem = u.m_pSuitabilityFunctionTable->item(r, 1))
                pItem->setText(GetSuitabilityValueText(r));

        // Excluded bodies, interpolation, surface cut.
        const int nCut = CommonBoolState(ZoneKey("CutByBodies"), true);
        // Index 1 stands for true and 0 for false; a mixed state of 1 becomes index -1. The
        // enabling of the table below relies on this index.
        u.m_pCutByBodiesCB->setCurrentIndex(nCut == 2 ? 1 : (nCut == 0 ? 0 : -1));
        ShowCheckState(u.m_pInnerInterpCB, CommonBoolState(ZoneKey("AllowInnerInterp"), false));
        ShowCheckState(u.m_pFSInterpCB, CommonBoolState(ZoneKey("AllowFSInterp"), false));
        ShowCheckState(u.m_pAllowUnhandledInterCB, CommonBoolState(ZoneKey("AllowUnhandledInterpolation"), false));
        ShowCheckState(u.m_pDisableInterpCB, CommonBoolState(ZoneKey("DisableInterpolation"), false));
        const bool bSurfaceCutCommon = CommonInteger(ZoneKey("SurfaceCut"), 4, nValue);
        u.m_pApplySurfaceCutCB->setCurrentIndex(bSurfaceCutCommon ? int(nValue) : -1);

        // Turbulence and multigrid.
        u.m_pFkValueE->setText(CommonText(ZoneKey("FkValue"), QString()));
        u.m_pMultigridLevelE->setValue(CommonInteger(ZoneKey("MultigridLevel"), 0, nValue) ? int(nValue) : 0);
        u.m_pMultigridDampCB->setCurrentIndex(CommonInteger(ZoneKey("MultigridDamp"), 2, nValue) ? int(nValue)
                                                                                                   : -1);

        RefreshMultigridTable();
        RefreshCutByBodiesTable();
        RefreshInterpolationPriorityTable();
        RefreshSurfaceCutTree();
        u.m_pCutByBodiesTable->setEnabled(bEnabled && u.m_pCutByBodiesCB->currentIndex() == 1);
        if (!(bEnabled && bSurfaceCutCommon))
            u.m_pSurfaceCutTree->setEnabled(false);

        // Automatic cropping.
        QCheckBox* aDirections[] = {u.m_pCropDirectionICB, u.m_pCropDirectionJCB, u.m_pCropDirectionKCB};
        QSpinBox* aLimits[] = {u.m_pCropLimitIE, u.m_pCropLimitJE, u.m_pCropLimitKE};
        for (int d = 0; d < 3; ++d) {
            ShowCheckState(aDirections[d], CommonBoolState(ZoneKey(QString("EnableCropDirection%1").arg(d)), true));
            aLimits[d]->setValue(int(GetCropLimit(d)));
        }

        u.m_pChangeGridT->show();
        u.m_pChangeGridB->show();
        for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pChangeCollarT), static_cast<QWidget*>(u.m_pChangeCollarB),
                                 static_cast<QWidget*>(u.m_pConvertCollarT),
                                 static_cast<QWidget*>(u.m_pConvertCollarB)})
            pWidget->hide();
        UpdateTitle();
    }
    update();
}

// ---------------------------------------------------------------------------
// Enable rules, empty state, title

void CZoneDataDock::UpdateEnableState(bool bChosen, qint64 nKind, bool bAdvanced)
{
    Ui::CZoneDataDock& u = *m_pUi;
    // Visibility follows the simulation kind alone, while enabling also needs a choice. RefreshAll
    // passes kind 0 without a simulation, so the rows are then visible but disabled.
    const bool bVisible = nKind == 0;
    const bool bEnabled = bVisible && bChosen;
    for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pNameT), static_cast<QWidget*>(u.m_pNameE),
                             static_cast<QWidget*>(u.m_pPositionT), static_cast<QWidget*>(u.m_pPositionE)})
        pWidget->setEnabled(bChosen);
    const QList<QWidget*> qPairs = {u.m_pToleranceT,        u.m_pToleranceE,           u.m_pBCDetectionT,
                                    u.m_pBCDetectionCB,     u.m_pLayersT,              u.m_pLayersCB,
                                    u.m_pCFLFactorT,        u.m_pCFLFactorE,           u.m_pSpatialOrderT,
                                    u.m_pSpatialOrderCB,    u.m_pHybridBlendFunctionT, u.m_pHybridBlendFunctionCB,
                                    u.m_pHybridCentralOrderT, u.m_pHybridCentralOrderCB, u.m_pHybridSigma0T,
                                    u.m_pHybridSigma0E,     u.m_pGISShieldT,           u.m_pGISShieldCB,
                                    u.m_pGISWallDistanceCB, u.m_pGISWallDistanceE};
    for (QWidget* pWidget : qPairs) {
        pWidget->setEnabled(bEnabled);
        pWidget->setVisible(bVisible);
    }
    for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pSpatialOrderSubTypeT),
                             static_cast<QWidget*>(u.m_pSpatialOrderSubTypeCB)}) {
        pWidget->setEnabled(bEnabled);
        // These rows show just with the advanced switch on and are hidden for other simulation
        // kinds even then.
        pWidget->setVisible(bVisible && bAdvanced);
    }

    const CKovraSimulation* pSimulation = FindKovraSimulation();
    const bool bOverlap = pSimulation && pSimulation->GetSolver().GetBool("Chimera.AutoOverlap", false);
    u.m_pMinimizationPriorityT->setEnabled(bOverlap && bEnabled);
    u.m_pMinimizationPriorityCB->setEnabled(bOverlap && bEnabled);
    // The weights open up just when automatic overlap is on and entry 5 is picked. The index is
    // the one the box shows at the time of the call, so a later change of the box needs the rule
    // applied again.
    const bool bCustom = bOverlap && bVisible && u.m_pMinimizationPriorityCB->currentIndex() == 5;
    u.m_pSuitabilityFunctionT->setEnabled(bCustom);
    u.m_pSuitabilityFunctionTable->setEnabled(bCustom);

    for (QWidget* pWidget : {u.m_pInnerInterpCB, u.m_pFSInterpCB}) {
        pWidget->setEnabled(bEnabled);
        pWidget->setVisible(bVisible);
    }
    for (QWidget* pWidget : {u.m_pAllowUnhandledInterCB, u.m_pDisableInterpCB}) {
        pWidget->setEnabled(bEnabled);
        pWidget->setVisible(bVisible && bAdvanced);
    }
    for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pCutByBodiesT), static_cast<QWidget*>(u.m_pCutByBodiesCB),
                             static_cast<QWidget*>(u.m_pCutByBodiesTable)}) {
        pWidget->setEnabled(bEnabled);
        pWidget->setVisible(bVisible);
    }
    u.m_pFilterE->setVisible(bVisible);
    u.m_pApplySurfaceCutCB->setEnabled(bEnabled);
    // Exactly one chosen id is needed, so the tree is disabled for a multiple selection even when
    // all the zones agree.
    u.m_pSurfaceCutTree->setEnabled(bEnabled && GetItemIds().size() == 1 &&
                                    u.m_pApplySurfaceCutCB->currentIndex() != -1);
    for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pCropDirectionT), static_cast<QWidget*>(u.m_pCropDirectionICB),
                             static_cast<QWidget*>(u.m_pCropDirectionJCB), static_cast<QWidget*>(u.m_pCropDirectionKCB),
                             static_cast<QWidget*>(u.m_pCropLimitT), static_cast<QWidget*>(u.m_pCropLimitIE),
                             static_cast<QWidget*>(u.m_pCropLimitJE), static_cast<QWidget*>(u.m_pCropLimitKE)})
        pWidget->setEnabled(bEnabled);
}

void CZoneDataDock::ResetToEmpty()
{
    {
        const CRefreshGuard qGuard(this);
        Ui::CZoneDataDock& u = *m_pUi;
        for (QLineEdit* pEdit : {u.m_pNameE, u.m_pPositionE, static_cast<QLineEdit*>(u.m_pToleranceE), u.m_pGridPathE})
            pEdit->clear();
        u.m_pCutByBodiesCB->setCurrentIndex(1);
        // Dropping the rows deletes their items, so the list of pointers to them and the matching
        // id list have to be emptied along with it.
        u.m_pCutByBodiesTable->setRowCount(0);
        u.m_pCutByBodiesTable->setEnabled(true);
        m_cutByBodiesItems.clear();
        m_cutByBodiesIds.clear();
        u.m_pApplySurfaceCutCB->setCurrentIndex(0);
        // These lists point into the tree without owning its rows. They are emptied before clear()
        // deletes the rows, so no pointer to a deleted row is left in them.
        m_surfaceCutGroups.clear();
        m_surfaceCutItems.clear();
        m_surfaceCutIds.clear();
        u.m_pSurfaceCutTree->clear();
        u.m_pSurfaceCutTree->setEnabled(true);
        u.m_pMultigridLevelE->setValue(0);
        u.m_pMultigridDampCB->setCurrentIndex(2);
        u.m_pMultigridTable->setRowCount(0);
        u.m_pChangeGridT->show();
        u.m_pChangeGridB->show();
        for (QWidget* pWidget : {static_cast<QWidget*>(u.m_pChangeCollarT), static_cast<QWidget*>(u.m_pChangeCollarB),
                                 static_cast<QWidget*>(u.m_pConvertCollarT),
                                 static_cast<QWidget*>(u.m_pConvertCollarB)})
            pWidget->hide();
        setWindowTitle(tr("Zone: Not Selected"));
    }
    update();
}

void CZoneDataDock::UpdateTitle()
{
    // Decided by the number of chosen ids, whether or not the zones still exist. A single id whose
    // zone is gone ends below as "Not Selected".
    if (GetItemIds().size() > 1) {
        setWindowTitle(tr("Zone: Multiple Selection"));
        return;
    }
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    const CItem* pZone = pSimulation ? SingleZone(*pSimulation) : nullptr;
    setWindowTitle(pZone ? tr("Zone: %1").arg(pZone->GetDisplayText()) : tr("Zone: Not Selected"));
}

void CZoneDataDock::RefreshMultigridTable()
{
    // RefreshAll calls this with its own guard still raised, so the guard has to bear nesting.
    const CRefreshGuard qGuard(this);
    qint64 nLevels = 0;
    // When the zones differ, nLevels holds the first zone's number. It is put back to 0 so that
    // the table stays empty rather than showing one zone's levels for all.
    if (FindKovraSimulation() && !CommonInteger(ZoneKey("MultigridLevel"), 0, nLevels))
        nLevels = 0;
    QTableWidget* pTable = m_pUi->m_pMultigridTable;
    pTable->horizontalHeader()->show();
    pTable->verticalHeader()->show();
    // One row per level, held between 0 and 10: a stored 15 gives 10 rows, a stored -3 none.
    pTable->setRowCount(int(qBound<qint64>(0, nLevels, 10)));
    for (int r = 0; r < pTable->rowCount(); ++r)
        for (int c = 0; c < 3; ++c) {
            auto* pCell = new QTableWidgetItem;
            // Enabled but neither editable nor selectable: the cell shows an icon and can still be
            // clicked.
            pCell->setFlags(Qt::ItemIsEnabled);
            // The column counts from 0 and the level from 1: row 0, column 2 reads
            // "1D.MultigridCoarse2_1". A mixed state gets neither icon, which leaves the cell
            // blank.
            const int nState = CommonBoolState(ZoneKey(QString("MultigridCoarse%1_%2").arg(c).arg(r + 1)), true);
            if (nState == 2)
                pCell->setIcon(QIcon(":/Icons/ok.png"));
            else if (nState == 0)
                pCell->setIcon(QIcon(":/Icons/cancel.png"));
            pTable->setItem(r, c, pCell);
        }
}

QString CZoneDataDock::GetSuitabilityValueText(int nRow) const
{
    if (!FindKovraSimulation())
        return QString();
    double dValue = 0.0;
    if (!CommonDouble(ZoneKey(QString("SuitabilityValue%1").arg(nRow)), nRow == 2 ? 1.0 : 0.0, dValue))
        return MultipleText();
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    // With no zone found CommonDouble reports agreement on the default, which would show 1 in row
    // 2. This test makes every row read 0 instead.
    if (FoundZones(*pSimulation).isEmpty())
        return QStringLiteral("0");
    return QString::number(dValue, 'g', 6);
}

qint64 CZoneDataDock::GetCropLimit(int nDirection) const
{
    const CKovraSimulation* pSimulation = FindKovraSimulation();
    qint64 nLimit = 2;
    if (!pSimulation)
        return nLimit;
    // Differing zones show their largest limit, never less than 2: limits 4 and 7 give 7, a single
    // limit of 1 gives 2.
    for (const CItem* pZone : FoundZones(*pSimulation))
        nLimit = qMax(nLimit, pZone->GetInt(ZoneKey(QString("CropLimit%1").arg(nDirection)), 2));
    return nLimit;
}
