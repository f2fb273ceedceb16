// The boundary-condition dock: construction, the refresh from the chosen
// conditions, the empty form, the choice by double-clicks and its memory per
// simulation, the colormap and the logical-interpolation zone.
#include "modules/kovra/zones/bcdatadock.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/zones/zone.h"
#include "render/colormap/colormapdialog.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsbcselection.h"
#include "core/nametables.h"
#include "ui_bcdatadock.h"

#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>

namespace {
// Chosen conditions from which a deletion loads the form in the next turn of
// the event loop rather than at once.
constexpr int ManyChosen = 256;
} // namespace

// ---------------------------------------------------------------------------
// Construction

CBCDataDock::CBCDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CBCDataDock)
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetCloseAllOnClose(false);
    SetEditable(true);
    // setupUi also connects slots named after a widget and its signal, such as
    // on_m_pCloseB_clicked; renaming the widget or the slot drops the connection without a compile
    // error.
    m_pUi->setupUi(this);
    m_pUi->m_pToolBox->layout()->setSpacing(2);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);

    // Filling a combo box moves its current index and emits change signals, so the flag is up from
    // here until ResetFields has run.
    m_bRefreshing = true;
    Ui::CBCDataDock& u = *m_pUi;
    u.m_pTypeCB->clear();
    u.m_pTypeCB->addItems(GetKovraBCTypeTexts());
    u.m_pFaceCB->clear();
    u.m_pFaceCB->addItems(GetCoordinateRangeNames());
    u.m_pWallFunctionCB->clear();
    const QStringList qWallTexts = GetKovraWallFunctionTexts();
    // A combo index is a position in the value table, not the value itself: with values 0 and 2,
    // index 1 would show the text at 2.
    for (int nValue : GetKovraWallFunctionValues())
        u.m_pWallFunctionCB->addItem(qWallTexts.value(nValue));
    u.m_pSurfacePriorityCB->clear();
    u.m_pSurfacePriorityCB->addItems(GetKovraAutoForceNames());

    for (CRangeSlider* pSlider : {u.m_pMDirectionSlider, u.m_pNDirectionSlider}) {
        pSlider->m_bIntegerValue = true;
        pSlider->SetInverted(false);
        pSlider->m_bFixedRange = true;
    }
    connect(u.m_pTransparencySlider, &QSlider::valueChanged, this, &CBCDataDock::SlotTransparencyChanged);
    connect(u.m_pTransparencySlider, &QSlider::sliderReleased, this, &CBCDataDock::SlotTransparencySliderReleased);
    // The spin box drives the slider and the slider calls the slot, so a change in either widget
    // reaches SlotTransparencyChanged by one path.
    connect(u.m_pTransparencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), u.m_pTransparencySlider,
            &QSlider::setValue);
    connect(u.m_pMDirectionSlider, &CRangeSlider::MinValueChanged, this, &CBCDataDock::SlotMMinChanged);
    connect(u.m_pMDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CBCDataDock::SlotMMaxChanged);
    connect(u.m_pNDirectionSlider, &CRangeSlider::MinValueChanged, this, &CBCDataDock::SlotNMinChanged);
    connect(u.m_pNDirectionSlider, &CRangeSlider::MaxValueChanged, this, &CBCDataDock::SlotNMaxChanged);

    ResetFields();
    // ResetFields leaves the flag raised, so it is lowered here.
    m_bRefreshing = false;

    // The label stands in for the title bar's text, where its link can be
    // followed; the window title stays empty once conditions were shown.
    m_pTitleT = UnsBCSelection::NewTitleLabel(this);
    m_pTitleT->move(0, 0);
    connect(m_pTitleT, &QLabel::linkActivated, this, [this](const QString&) { ShowSelectedItems(); });
    u.m_pToolBox->setCurrentIndex(0);
}

CBCDataDock::~CBCDataDock()
{
    delete m_pUi;
}

// ---------------------------------------------------------------------------
// Looking things up

ISimulation* CBCDataDock::FindSimulation() const
{
    return m_nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
}

// Mode 0 also comes back when there is no simulation or one of another kind, so Refresh tests
// FindSimulation first.
qint64 CBCDataDock::SimulationMode() const
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    return pSimulation ? pSimulation->GetMode() : 0;
}

bool CBCDataDock::IsKovraSimulation(qint64 nSimulationId)
{
    const ISimulation* pSimulation =
        nSimulationId == -1 ? nullptr : CSimulationManager::Instance()->GetSimulation(nSimulationId);
    return pSimulation && pSimulation->GetModuleId() == CKovraSimulation::ModuleId;
}

QString CBCDataDock::GetTitleText() const
{
    return m_pTitleT->text();
}

// Searches the faces of the first chosen condition's zone, in the shown view, for the one with the
// same condition index. The result is null without a view, a choice or a match, so callers must
// test it.
ISelectable* CBCDataDock::FindFirstFace() const
{
    if (m_nViewId == -1 || m_qChosen.isEmpty())
        return nullptr;
    const BCPair& qFirst = m_qChosen.first();
    for (ISelectable* pSelectable : CSelectableManager::Instance()->GetSelectablesOfItem(
             m_nViewId, m_nSimulationId, qint64(qFirst.first), CZone::BCMask))
        if (const auto* pFace = dynamic_cast<CKovraBCSelectable*>(pSelectable))
            if (pFace->GetBCIndex() == qFirst.second)
                return pSelectable;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The empty form and the refresh

void CBCDataDock::ResetFields()
{
    m_bRefreshing = true;
    Ui::CBCDataDock& u = *m_pUi;
    u.m_pDimensionE->setText(QString());
    u.m_pPriorityE->setValue(0);
    u.m_pLogiZoneB->setText(tr("None"));
    u.m_pSurfaceAngleTolE->setText(QString());
    u.m_pSurfaceDistanceTolE->setText(QString());
    u.m_pSurfacePriorityCB->setCurrentIndex(4);
    for (QLineEdit* pEdit : {u.m_pUE, u.m_pVE, u.m_pWE, u.m_pPE, u.m_pTurbIntensityE, u.m_pRQE, u.m_pMuTE, u.m_pTE,
                             u.m_pFE, u.m_pEE, u.m_pVTE, u.m_pVFE, u.m_pGasFractionE, u.m_pVaporFractionE})
        pEdit->setText(QString());
    repaint();
}

void CBCDataDock::SlotRefreshAll()
{
    if (isVisible())
        Refresh();
}

void CBCDataDock::RefreshSoon()
{
    if (m_bRefreshPosted)
        return;
    m_bRefreshPosted = true;
    // With a zero delay the lambda runs once control is back in the event loop; with the dock as
    // context, Qt drops it if the dock is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // A direct Refresh in the meantime has cleared the flag and done the work, so the timer
        // then does nothing.
        if (m_bRefreshPosted)
            Refresh();
    });
}

void CBCDataDock::Refresh()
{
    m_bRefreshPosted = false;
    ISimulation* pSimulation = FindSimulation();
    if (!pSimulation) {
        ResetFields();
        SetEditorsEnabled(false, 0);
        return;
    }
    const qint64 nMode = SimulationMode();
    if (m_qChosen.isEmpty()) {
        ResetFields();
        SetEditorsEnabled(false, nMode);
        return;
    }
    Ui::CBCDataDock& u = *m_pUi;
    const bool bAdvanced = IsAdvanceButtonOn(*pSimulation, AdvanceButtonIndex);
    u.m_pAdvanceBCCB->setChecked(bAdvanced);
    // setChecked does not emit clicked, so the slot is called by hand to bring the form in line
    // with the simulation's button state.
    on_m_pAdvanceBCCB_clicked(bAdvanced);

    const bool bSingle = m_qChosen.size() == 1;
    const CZone* pSingle = bSingle ? KovraBCSelection::FindBCZone(pSimulation, m_qChosen.first()) : nullptr;
    // A single condition whose zone is not found gets the empty form. Past this point pSingle is
    // non-null exactly when one condition is chosen, which the later tests of pSingle rely on.
    if (bSingle && !pSingle) {
        ResetFields();
        SetEditorsEnabled(false, nMode);
        return;
    }
    // The broad switch comes first because the setEnabled calls below narrow it for single
    // widgets; in the reverse order it could undo them.
    SetEditorsEnabled(true, nMode);
    m_bRefreshing = true;
    QString sDimensions;
    if (pSingle) {
        const IVector3D n = pSingle->GetDimensions();
        sDimensions = QString("%1 x %2 x %3").arg(n[0]).arg(n[1]).arg(n[2]);
    }
    u.m_pDimensionE->setText(sDimensions);
    u.m_pDimensionE->setEnabled(bSingle);

    const qint64 nCondition = bSingle ? qint64(m_qChosen.first().second) : -1;
    // Face and priority are read from one condition, so they open only for a single choice, and
    // only in mode 0.
    const bool bEditSingle = bSingle && nMode == 0;
    u.m_pFaceT->setEnabled(bEditSingle);
    u.m_pFaceCB->setEnabled(bEditSingle);
    if (pSingle) {
        const qint64 nFace = pSingle->GetBCFace(nCondition);
        u.m_pFaceCB->setCurrentIndex(nFace >= 0 && nFace < u.m_pFaceCB->count() ? int(nFace) : -1);
    }

    const int nType = GetCommonBCType();
    u.m_pTypeCB->setCurrentIndex(nType >= 0 && nType < u.m_pTypeCB->count() ? nType : -1);
    // The type must be set before this call and the sub-type index after it, because the count
    // tested below has to be that of the updated choices.
    UpdateSubTypeChoices(false);
    // Raised again so that the flag holds for the fields below, whatever state the helper left it
    // in.
    m_bRefreshing = true;
    const int nSubType = GetCommonBCSubType();
    u.m_pSubTypeCB->setCurrentIndex(nSubType >= 0 && nSubType < u.m_pSubTypeCB->count() ? nSubType : -1);

    u.m_pPriorityT->setEnabled(bEditSingle);
    u.m_pPriorityE->setEnabled(bEditSingle);
    // Clamped while still 64-bit, so a large priority shows as the box's limit instead of wrapping
    // in the cast to int: with a maximum of 99, 5000000000 shows as 99.
    if (pSingle)
        u.m_pPriorityE->setValue(int(qBound<qint64>(u.m_pPriorityE->minimum(), pSingle->GetBCPriority(nCondition),
                                                    u.m_pPriorityE->maximum())));

    const bool bWall = nType == 0;
    ShowWallRows(bWall);
    // Sets a combo box to a common value, or blanks it when the value is no valid index, such as
    // -1, or 3 in a box of three entries.
    const auto ShowFlag = [](QComboBox* pCombo, int nValue) {
        pCombo->setCurrentIndex(nValue >= 0 && nValue < pCombo->count() ? nValue : -1);
    };
    ShowFlag(u.m_pIsForceCB, GetCommonIsForce());
    ShowFlag(u.m_pIsEntityCB, GetCommonIsEntity());
    ShowFlag(u.m_pIsDistanceCB, GetCommonIsDistance());
    ShowFlag(u.m_pWallFunctionCB, GetCommonWallFunctionIndex());

    u.m_pLogiZoneB->setText(GetLogiZoneText());
    u.m_pSurfaceAngleTolE->setText(GetSurfaceAngleToleranceText());
    u.m_pSurfaceDistanceTolE->setText(GetSurfaceDistanceToleranceText());
    ShowFlag(u.m_pSurfacePriorityCB, GetSurfacePriorityIndex());

    UpdateRangeWidgets(nullptr);
    m_bRefreshing = true;
    // Qt keeps the children of a disabled page disabled even when setEnabled(true) is called on
    // them, so for type 2 the calls below cannot reopen widgets on this page.
    u.m_pFlowConditionPage->setEnabled(nType != 2);

    const QList<QPair<QLineEdit*, const char*>> qFlowFields = {
        {u.m_pUE, "Vx"}, {u.m_pVE, "Vy"}, {u.m_pWE, "Vz"}, {u.m_pPE, "Pressure"},
        {u.m_pTurbIntensityE, "TurbIntensity"}, {u.m_pRQE, "RhoQ"}, {u.m_pMuTE, "MuT"},
        {u.m_pTE, "Temperature"}, {u.m_pFE, "Flux"}, {u.m_pEE, "Emissivity"}};
    for (const auto& qField : qFlowFields)
        qField.first->setText(KovraBCSelection::ParameterText(GetCommonParameter(QString::fromLatin1(qField.second))));

    const double dUseFlux = GetCommonParameter("UseFlux");
    const struct
    {
        QAbstractButton* pRadio;
        QWidget* pLabel;
        QWidget* pEdit;
    } aFluxRows[] = {{u.m_pTRB, u.m_pTT, u.m_pTE}, {u.m_pFRB, u.m_pFT, u.m_pFE}, {u.m_pERB, u.m_pET, u.m_pEE}};
    // The row number is the value of UseFlux, so the table order matters: 1 turns on the flux row
    // and turns off temperature and emissivity. A value other than 0, 1 or 2 leaves all three rows
    // disabled with no radio chosen.
    for (int n = 0; n < 3; ++n) {
        const bool bOn = dUseFlux == double(n);
        SetRadioChecked(aFluxRows[n].pRadio, bOn);
        aFluxRows[n].pLabel->setEnabled(bOn);
        aFluxRows[n].pEdit->setEnabled(bOn);
    }
    u.m_pVTE->setText(KovraBCSelection::ParameterText(GetCommonParameter("VibTemperature")));
    u.m_pVFE->setText(KovraBCSelection::ParameterText(GetCommonParameter("VibFlux")));
    // These tests differ from those of UseFlux: 0 opens only the temperature row and 1 only the
    // flux row, but another value leaves both rows enabled with neither radio chosen.
    const double dUseVibFlux = GetCommonParameter("UseVibFlux");
    SetRadioChecked(u.m_pVTRB, dUseVibFlux == 0.0);
    u.m_pVTT->setEnabled(dUseVibFlux != 1.0);
    u.m_pVTE->setEnabled(dUseVibFlux != 1.0);
    SetRadioChecked(u.m_pVFRB, dUseVibFlux == 1.0);
    u.m_pVFT->setEnabled(dUseVibFlux != 0.0);
    u.m_pVFE->setEnabled(dUseVibFlux != 0.0);

    const int nUseComponents = GetCommonUseComponents();
    // A value other than 0 or 1 shows as partially checked; the table stays open in that case,
    // since only 0 disables it.
    u.m_pUseComponentsCB->setCheckState(nUseComponents == 0   ? Qt::Unchecked
                                        : nUseComponents == 1 ? Qt::Checked
                                                              : Qt::PartiallyChecked);
    u.m_pComponentsTable->setEnabled(nUseComponents != 0);
    u.m_pResetComponentsB->setEnabled(nUseComponents != 0);
    FillComponentsTable();
    u.m_pGasFractionE->setText(KovraBCSelection::ParameterText(GetCommonParameter("GasFraction")));
    u.m_pVaporFractionE->setText(KovraBCSelection::ParameterText(GetCommonParameter("VaporFraction")));

    // Transparency and colormap are read from a face on screen, so without a view or a matching
    // face these widgets keep what they showed before.
    if (m_nViewId != -1) {
        if (const ISelectable* pFace = FindFirstFace()) {
            QPixmap qColormap;
            const int nTransparency = UnsBCSelection::FaceTransparency(pFace, &qColormap);
            u.m_pTransparencySlider->setValue(nTransparency);
            {
                // Without the blocker the spin box would pass its value back to the slider through
                // the connection made in the constructor.
                const QSignalBlocker qBlock(u.m_pTransparencySpinBox);
                u.m_pTransparencySpinBox->setValue(nTransparency);
            }
            if (!qColormap.isNull()) {
                u.m_pColormapB->setIcon(QIcon(qColormap));
                u.m_pColormapB->setIconSize(QSize(18, 18));
            }
        }
    }
    m_bRefreshing = false;
    UpdateSelectionLabel();
    repaint();
}

// ---------------------------------------------------------------------------
// Choosing conditions

void CBCDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    if (!pSelectable)
        return;
    // The choice comes from the selection in the clicked face's view and simulation, not from the
    // clicked face alone.
    const QList<ISelectable*> qSelected = CSelectableManager::Instance()->GetSelectedSelectables(
        pSelectable->GetViewId(), pSelectable->GetSimulationId(), -1);
    SlotSelectableDoubleClicked(qSelected.toVector());
}

void CBCDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    if (!IsEditable() || qSelectables.isEmpty() || !qSelectables.first())
        return;
    const qint64 nSimulationId = qSelectables.first()->GetSimulationId();
    if (!IsKovraSimulation(nSimulationId))
        return;
    BCList qChoice;
    for (const ISelectable* pSelectable : qSelectables) {
        // Faces of another simulation would name zones this one lacks.
        const auto* pFace = dynamic_cast<const CKovraBCSelectable*>(pSelectable);
        // One selectable that is not a condition face of this simulation rejects the whole choice;
        // no member has changed yet, so the shown form stays as it was.
        if (!pFace || pFace->GetMask() != CZone::BCMask || pFace->GetSimulationId() != nSimulationId)
            return;
        qChoice.append({int(pFace->GetItemId()), int(pFace->GetBCIndex())});
    }
    emit SignalCloseExcept(this);
    m_qKept.Keep(nSimulationId, qChoice);
    // The comparison includes the order, so the same conditions picked in another order count as a
    // new choice and load the whole form.
    if (nSimulationId == m_nSimulationId && qChoice == m_qChosen) {
        show();
        FillComponentsTable();
        return;
    }
    m_nViewId = qSelectables.first()->GetViewId();
    m_nSimulationId = nSimulationId;
    m_qChosen = qChoice;
    Refresh();
    show();
}

void CBCDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // Only the faces kept of the simulation and the shown logical zone can go.
    if (!IsKovraSimulation(nSimulationId) ||
        (!m_qKept.Has(nSimulationId) && (nSimulationId != m_nSimulationId || m_nLogiZoneId == -1)))
        return;
    // The form is loaded once for the batch.
    bool bChanged = false;
    // ForgetDeleted stands left of the ||, so it runs for each selectable even after one has
    // already reported a change.
    ForEachListed(qSelectables, [&](ISelectable* p) { bChanged = ForgetDeleted(p) || bChanged; });
    if (bChanged)
        Refresh();
}

void CBCDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!ForgetDeleted(pSelectable))
        return;
    // A form of many conditions is loaded again once for all of them that go
    // in one turn of the event loop (a restore lets them go one by one, and
    // a load for each held an undo of thousands for minutes).
    if (m_qChosen.size() >= ManyChosen)
        RefreshSoon();
    else
        Refresh();
}

// Drops a deleted selectable from what the dock remembers and returns whether the form must be
// loaded again. Loading is left to the caller, which lets a batch share one Refresh. A deleted
// zone matters only as the logical zone on the button, a condition face only as part of a kept
// choice.
bool CBCDataDock::ForgetDeleted(ISelectable* pSelectable)
{
    if (!pSelectable)
        return false;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    if (!IsKovraSimulation(nSimulationId))
        return false;
    if (pSelectable->GetMask() == CZone::ZoneMask) {
        if (nSimulationId == m_nSimulationId && pSelectable->GetItemId() == m_nLogiZoneId) {
            m_nLogiZoneId = -1;
            m_pUi->m_pLogiZoneB->setText(tr("None"));
        }
        return false;
    }
    if (pSelectable->GetMask() != CZone::BCMask)
        return false;
    // The cast and the getters need a living CKovraBCSelectable, so the deletion signal must
    // arrive before its destructor runs.
    const auto* pFace = dynamic_cast<const CKovraBCSelectable*>(pSelectable);
    return pFace && m_qKept.ForgetShown(nSimulationId, BCPair(int(pFace->GetItemId()), int(pFace->GetBCIndex())),
                                        false, m_nSimulationId, m_qChosen);
}

// Switches to the choice kept for a simulation; the first argument is ignored. Without a kept
// choice the id becomes -1 and Refresh shows the empty form; a simulation that is not a Kovra one
// also closes the dock.
void CBCDataDock::SetItem(qint64, qint64 nSimulationId)
{
    m_nSimulationId = m_qKept.Has(nSimulationId) ? nSimulationId : -1;
    m_qChosen = m_qKept.Get(nSimulationId);
    Refresh();
    SetEditable(IsKovraSimulation(nSimulationId));
    if (!IsEditable())
        CloseDock();
}

void CBCDataDock::CloseDock()
{
    m_qKept.Clear();
    m_nSimulationId = -1;
    hide();
}

void CBCDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

// ---------------------------------------------------------------------------
// Colormap and logical-interpolation zone

void CBCDataDock::on_m_pColormapB_clicked()
{
    ISelectable* pFace = FindFirstFace();
    if (!pFace)
        return;
    // Copied before the dialog opens, so the redraw goes to the view that was edited even if the
    // member changes while the dialog runs.
    const qint64 nViewId = m_nViewId;
    CColormapDialog::EditSelectable(nViewId, m_nSimulationId, pFace);
    Refresh();
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}

void CBCDataDock::on_m_pLogiZoneB_clicked()
{
    const ISimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    QVector<qint64> qIds = pSimulation->GetItemIds(0);
    QStringList qNames;
    for (qint64 nId : qIds) {
        const CItem* pZone = pSimulation->FindItem(nId, -1);
        qNames << (pZone ? pZone->GetDisplayText() : QString());
    }
    // The extra -1 in front makes row 0 mean no zone: with zones 5 and 9 the ids become -1, 5, 9,
    // so row 2 gives zone 9.
    qIds.prepend(-1);

    CListDialog qDialog;
    qDialog.SetColumnCount(1);
    qDialog.SetColumnTexts(qNames, 0, true);
    qDialog.SetSelectionMode(1);
    qDialog.SetHeaderLabel(tr("Zone Names"));
    qDialog.setWindowTitle(tr("Choose preffered logi zone"));
    qDialog.setWindowIcon(QIcon(":/Icons/zone.ico"));
    qDialog.SetFilterVisible(true, Qt::CaseInsensitive);
    // Cancelling, or accepting without exactly one row, leaves the button and the stored parameter
    // as they were.
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted || qDialog.m_qSelectedRowList.size() != 1)
        return;
    const qint64 nRow = qDialog.m_qSelectedRowList.first();
    qint64 nId = nRow >= 0 && nRow < qIds.size() ? qIds[int(nRow)] : -1;
    // The zone may have gone while the list was open.
    const CItem* pZone = nId != -1 ? FindSimulation() ? FindSimulation()->FindItem(nId, -1) : nullptr : nullptr;
    if (pZone) {
        m_pUi->m_pLogiZoneB->setText(pZone->GetDisplayText());
    } else {
        m_pUi->m_pLogiZoneB->setText(tr("None"));
        nId = -1;
    }
    // Remembered so that ForgetDeleted can set the button back to None when this zone is deleted.
    m_nLogiZoneId = nId;
    // The id is passed as text, and -1 records that no zone is preferred.
    SetParameter("LogiInterpZone", QString::number(nId));
}
