// The Chimera page of the solver-settings dock: donor interpolation, hole
// cutting, the automatic overlap minimization with its suitability weights,
// and the automatic logical wall-distance interpolation and force overlap.
//
// Rows show only while the choice that gives them meaning is on; seven of
// them are advanced rows that also need the page's advanced-options toggle.
// Every combo stores its item index.
#include "core/numbertext.h"
#include "mainwindow/tablewidget.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/solverdock/solverdatadock.h"
#include "ui_solverchimerapage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

constexpr int s_nSuitabilityRows = 6;
constexpr int s_nSuitabilityWeightColumn = 1;
// The minimization priority that weights the measures by the table.
constexpr qint64 s_nCustomMinimizationPriority = 5;
// The leaf-size box's range; the refresh shows a stored size clamped into it.
constexpr int s_nMinimumLeafSize = 1;
constexpr int s_nMaximumLeafSize = 10000;

QString SuitabilityKey(int nRow)
{
    return QString("Chimera.SuitabilityValue%1").arg(nRow);
}

// Fills a combo with the texts of a table, leaving out the last nDropped.
void FillChimeraCombo(QComboBox* pCombo, const QStringList& qTexts, int nDropped)
{
    pCombo->clear();
    pCombo->addItems(qTexts.mid(0, qMax(0, qTexts.size() - nDropped)));
}

// A stored index without an item shows none.
void ShowChimeraOption(QComboBox* pCombo, qint64 nIndex)
{
    pCombo->setCurrentIndex(nIndex >= 0 && nIndex < pCombo->count() ? int(nIndex) : -1);
}

// A combo stores its item's index; no item (an emptied combo, or a stored
// index the refresh could not show) stores nothing.
std::function<void(CSolver&)> ChimeraIndexWriter(const char* szKey, int nIndex)
{
    return [szKey, nIndex](CSolver& qSolver) {
        if (nIndex >= 0)
            qSolver.WriteInt(QLatin1String(szKey), nIndex);
    };
}

int LeafSizeShown(qint64 nLeafSize)
{
    return int(qBound<qint64>(s_nMinimumLeafSize, nLeafSize, s_nMaximumLeafSize));
}

} // namespace

void CSolverDataDock::SetUpChimeraPage()
{
    Ui::CSolverChimeraPage& u = *m_pChimeraUi;
    const bool bGuard = m_bRefreshing;
    m_bRefreshing = true;
    FillChimeraCombo(u.m_pCuttingAlgorithmCB, GetKovraCuttingAlgorithmTexts(), 0);
    FillChimeraCombo(u.m_pAutoEnclaveCB, GetKovraAutoEnclaveTexts(), 0);
    FillChimeraCombo(u.m_pInterpolationCB, GetKovraInterpolationMethodNames(), 0);
    FillChimeraCombo(u.m_pTrilinearCB, GetKovraTrilinearTexts(), 0);
    // Without "Default", and without "Priority" for the surfaces.
    FillChimeraCombo(u.m_pMinimizationPriorityCB, GetKovraPriorityTexts(), 1);
    FillChimeraCombo(u.m_pSurfacePriorityCB, GetKovraAutoForceNames(), 2);
    // Without the empty entry by which a zone follows the simulation.
    FillChimeraCombo(u.m_pSurfaceCutCB, GetKovraSurfaceCutTexts(), 1);

    CTableWidget* pTable = u.m_pSuitabilityFunctionTable;
    pTable->setRowCount(s_nSuitabilityRows);
    for (int nRow = 0; nRow < s_nSuitabilityRows; ++nRow) {
        pTable->setItem(nRow, 0, new QTableWidgetItem(GetKovraSuitabilityTexts().value(nRow)));
        pTable->setItem(nRow, s_nSuitabilityWeightColumn,
                        new QTableWidgetItem(NumberText(CSolver::DefaultDouble(SuitabilityKey(nRow)))));
    }
    m_bRefreshing = bGuard;

    // The toggle's own handler stores the flag first; the rows follow it.
    connect(u.m_pAdvanceChimeraCB, &QAbstractButton::clicked, this, [this] { ApplyChimeraVisibility(); });
}

// ---------------------------------------------------------------------------
// The refresh, in three stretches

void CSolverDataDock::RefreshChimeraInterpolation(const CSolver& qSolver)
{
    Ui::CSolverChimeraPage& u = *m_pChimeraUi;
    u.m_pAllowInnerInterpolationCB->setChecked(qSolver.ReadBool("Chimera.AllowInnerInterp"));
    u.m_pAllowFSInterpolationCB->setChecked(qSolver.ReadBool("Chimera.AllowFSInterp"));
    u.m_pAllowUnhandledInterpCB->setChecked(qSolver.ReadBool("Chimera.AllowUnhandledInterpolation"));
    u.m_pDisableInterpCB->setChecked(qSolver.ReadBool("Chimera.DisableInterpolation"));
    ShowChimeraOption(u.m_pInterpolationCB, qSolver.ReadInt("Chimera.Interpolation"));
    ShowChimeraOption(u.m_pTrilinearCB, qSolver.ReadInt("Chimera.Trilinear"));
    u.m_pMinInterpPointsE->setValue(int(qBound<qint64>(0, qSolver.ReadInt("Chimera.MinInterpPoints"), 99)));
}

void CSolverDataDock::RefreshChimeraLayers(const CSolver& qSolver)
{
    // The handler sets the single-layer check box's state; a stored count
    // outside the box's range is shown clamped and kept as stored.
    QSpinBox* pLayers = m_pChimeraUi->m_pLayersE;
    const bool bGuard = m_bRefreshing;
    m_bRefreshing = true;
    pLayers->setValue(int(qBound<qint64>(pLayers->minimum(), qSolver.ReadInt("Chimera.Layers"), pLayers->maximum())));
    on_m_pLayersE_valueChanged(pLayers->value());
    m_bRefreshing = bGuard;
}

void CSolverDataDock::RefreshChimeraPage(const CSolver& qSolver)
{
    Ui::CSolverChimeraPage& u = *m_pChimeraUi;
    u.m_pAllowSingleLayerCB->setChecked(qSolver.ReadBool("Chimera.AllowSingleLayer"));
    ShowChimeraOption(u.m_pSurfaceCutCB, qSolver.ReadInt("Chimera.SurfaceCut"));
    u.m_pAutoOverlapCB->setChecked(qSolver.ReadBool("Chimera.AutoOverlap"));
    ShowChimeraOption(u.m_pCuttingAlgorithmCB, qSolver.ReadInt("Chimera.CuttingAlgorithm"));
    u.m_pLeafSizeE->setValue(LeafSizeShown(qSolver.ReadInt("Chimera.LeafSize")));
    ShowChimeraOption(u.m_pAutoEnclaveCB, qSolver.ReadInt("Chimera.AutoEnclave"));
    ShowChimeraOption(u.m_pMinimizationPriorityCB, qSolver.ReadInt("Chimera.MinimizationPriority"));
    for (int nRow = 0; nRow < s_nSuitabilityRows; ++nRow)
        if (QTableWidgetItem* pItem = u.m_pSuitabilityFunctionTable->item(nRow, s_nSuitabilityWeightColumn))
            pItem->setText(NumberText(qSolver.ReadDouble(SuitabilityKey(nRow))));
    u.m_pAutoLogiCB->setChecked(qSolver.ReadBool("Chimera.AutoLogi"));
    u.m_pAutoForceCB->setChecked(qSolver.ReadBool("Chimera.AutoForce"));
    u.m_pSurfaceDistanceTolE->setText(SettingText(qSolver.ReadDouble("Chimera.SurfaceDistanceTolerance")));
    u.m_pSurfaceAngleTolE->setText(SettingText(qSolver.ReadDouble("Chimera.SurfaceAngleTolerance")));
    ShowChimeraOption(u.m_pSurfacePriorityCB, qSolver.ReadInt("Chimera.SurfacePriority"));
    ApplyChimeraVisibility();
}

// ---------------------------------------------------------------------------
// Which rows show

void CSolverDataDock::ApplyChimeraVisibility()
{
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const CSolver& qSolver = pSimulation->GetSolver();
    const bool bAdvanced = IsAdvanceButtonOn(*pSimulation, ChimeraToggle);
    const bool bOverlap = qSolver.ReadBool("Chimera.AutoOverlap");
    const bool bCustomWeights = qSolver.ReadInt("Chimera.MinimizationPriority") == s_nCustomMinimizationPriority;
    const bool bLogi = qSolver.ReadBool("Chimera.AutoLogi");
    const bool bForce = qSolver.ReadBool("Chimera.AutoForce");

    Ui::CSolverChimeraPage& u = *m_pChimeraUi;
    const auto fShow = [](std::initializer_list<QWidget*> qWidgets, bool bShow) {
        for (QWidget* pWidget : qWidgets)
            pWidget->setVisible(bShow);
    };
    fShow({u.m_pAllowUnhandledInterpCB, u.m_pDisableInterpCB}, bAdvanced);
    // The leaf size shows with the search whatever the search is; the input
    // file uses it only for "Front Tree".
    fShow({u.m_pCuttingAlgorithmT, u.m_pCuttingAlgorithmCB, u.m_pLeafSizeT, u.m_pLeafSizeE}, bAdvanced && bOverlap);
    fShow({u.m_pAutoEnclaveT, u.m_pAutoEnclaveCB, u.m_pMinimizationPriorityT, u.m_pMinimizationPriorityCB}, bOverlap);
    fShow({u.m_pSuitabilityFunctionT, u.m_pSuitabilityFunctionTable}, bOverlap && bCustomWeights);
    fShow({u.m_pSurfaceAngleTolT, u.m_pSurfaceAngleTolE, u.m_pSurfaceDistanceTolT, u.m_pSurfaceDistanceTolE},
          bAdvanced && bForce);
    fShow({u.m_pSurfacePriorityT, u.m_pSurfacePriorityCB}, bAdvanced && (bLogi || bForce));
}

// ---------------------------------------------------------------------------
// Handlers

void CSolverDataDock::on_m_pAllowInnerInterpolationCB_clicked(bool bChecked)
{
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.AllowInnerInterp", bChecked); });
}

void CSolverDataDock::on_m_pAllowFSInterpolationCB_clicked(bool bChecked)
{
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.AllowFSInterp", bChecked); });
}

void CSolverDataDock::on_m_pAllowUnhandledInterpCB_clicked(bool bChecked)
{
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.AllowUnhandledInterpolation", bChecked); });
}

void CSolverDataDock::on_m_pDisableInterpCB_clicked(bool bChecked)
{
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.DisableInterpolation", bChecked); });
}

void CSolverDataDock::on_m_pAllowSingleLayerCB_clicked(bool bChecked)
{
    EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.AllowSingleLayer", bChecked); });
}

void CSolverDataDock::on_m_pAutoOverlapCB_clicked(bool bChecked)
{
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.AutoOverlap", bChecked); }))
        ApplyChimeraVisibility();
}

void CSolverDataDock::on_m_pAutoLogiCB_clicked(bool bChecked)
{
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.AutoLogi", bChecked); }))
        ApplyChimeraVisibility();
}

void CSolverDataDock::on_m_pAutoForceCB_clicked(bool bChecked)
{
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteBool("Chimera.AutoForce", bChecked); }))
        ApplyChimeraVisibility();
}

void CSolverDataDock::on_m_pInterpolationCB_currentIndexChanged(int nIndex)
{
    StoreGuardedSetting(ChimeraIndexWriter("Chimera.Interpolation", nIndex));
}

void CSolverDataDock::on_m_pTrilinearCB_currentIndexChanged(int nIndex)
{
    StoreGuardedSetting(ChimeraIndexWriter("Chimera.Trilinear", nIndex));
}

void CSolverDataDock::on_m_pSurfaceCutCB_currentIndexChanged(int nIndex)
{
    StoreGuardedSetting(ChimeraIndexWriter("Chimera.SurfaceCut", nIndex));
}

void CSolverDataDock::on_m_pCuttingAlgorithmCB_currentIndexChanged(int nIndex)
{
    if (nIndex < 0 || m_bRefreshing)
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Chimera.CuttingAlgorithm", nIndex); }))
        ApplyChimeraVisibility();
}

void CSolverDataDock::on_m_pAutoEnclaveCB_currentIndexChanged(int nIndex)
{
    StoreGuardedSetting(ChimeraIndexWriter("Chimera.AutoEnclave", nIndex));
}

void CSolverDataDock::on_m_pMinimizationPriorityCB_currentIndexChanged(int nIndex)
{
    if (nIndex < 0 || m_bRefreshing)
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Chimera.MinimizationPriority", nIndex); }))
        ApplyChimeraVisibility();
}

void CSolverDataDock::on_m_pSurfacePriorityCB_currentIndexChanged(int nIndex)
{
    StoreGuardedSetting(ChimeraIndexWriter("Chimera.SurfacePriority", nIndex));
}

void CSolverDataDock::on_m_pMinInterpPointsE_valueChanged(int nValue)
{
    StoreGuardedSetting([&](CSolver& qSolver) { qSolver.WriteInt("Chimera.MinInterpPoints", nValue); });
}

void CSolverDataDock::on_m_pLayersE_valueChanged(int nValue)
{
    // Also run by the refresh, which only wants the check box's state.
    const CKovraSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    m_pChimeraUi->m_pAllowSingleLayerCB->setEnabled(nValue != 1);
    if (m_bRefreshing || pSimulation->GetSolver().ReadInt("Chimera.Layers") == nValue)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Chimera.Layers", nValue); });
}

void CSolverDataDock::on_m_pLeafSizeE_editingFinished()
{
    if (m_bRefreshing)
        return;
    // Focus leaving the box stores nothing unless its value was changed
    // from what the refresh showed.
    const CKovraSimulation* pSimulation = FindSimulation();
    const int nValue = m_pChimeraUi->m_pLeafSizeE->value();
    if (!pSimulation || LeafSizeShown(pSimulation->GetSolver().ReadInt("Chimera.LeafSize")) == nValue)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteInt("Chimera.LeafSize", nValue); });
}

void CSolverDataDock::on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem* pItem)
{
    if (m_bRefreshing || !pItem || pItem->column() != s_nSuitabilityWeightColumn)
        return;
    const int nRow = pItem->row();
    double dWeight = 0.0;
    if (nRow < 0 || nRow >= s_nSuitabilityRows || !ParseFiniteNumber(pItem->text(), dWeight) || dWeight < 0.0)
        return;
    EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(SuitabilityKey(nRow), dWeight); });
}

void CSolverDataDock::StoreChimeraTolerance(QLineEdit* pEdit, const QString& sKey)
{
    if (m_bRefreshing)
        return;
    // A tolerance is 0 or more; an empty field is the solver's own.
    double dValue = KovraNotSet;
    const EditedText_e eText = ReadEditedNumber(pEdit, dValue);
    if (eText == UnchangedEdit || eText == InvalidEdit || (eText == NumberEdit && dValue < 0.0))
        return;
    if (EditSolver([&](CSolver& qSolver) { qSolver.WriteDouble(sKey, dValue); }))
        pEdit->setModified(false);
}

void CSolverDataDock::on_m_pSurfaceAngleTolE_editingFinished()
{
    StoreChimeraTolerance(m_pChimeraUi->m_pSurfaceAngleTolE, "Chimera.SurfaceAngleTolerance");
}

void CSolverDataDock::on_m_pSurfaceDistanceTolE_editingFinished()
{
    StoreChimeraTolerance(m_pChimeraUi->m_pSurfaceDistanceTolE, "Chimera.SurfaceDistanceTolerance");
}
