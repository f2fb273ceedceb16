/*
 * Shows and edits the boundary conditions of the selected faces, held as pairs of block item id
 * and condition index. A double-click or a change of simulation sets the selection, and
 * SlotRefreshAll then reads the values its members have in common from the blocks into the
 * widgets. Edits go the other way: a slot compares the new value with the common one, and
 * WriteSelection stores it in every linked block within an undo action. m_bUpdating separates the
 * two directions: while it is set, widget signals write nothing. Selections are also kept per
 * simulation, so that switching back to one restores its faces.
 */
#include "modules/tirsa/tirsabcdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/lineedit.h"
#include "mainwindow/widgetmanager.h"
#include "modules/tirsa/tirsadocktext.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "render/colormap/colormapdialog.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsblock.h"
#include "ui_tirsabcdatadock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPixmap>
#include <QStyle>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

using namespace UnsBCSelection;

constexpr int s_nTirsaBCWall = 0;
constexpr int s_nTirsaBCSymmetry = 2;
// Also the answer of GetCommonBCType when the selected conditions have no common type, so code
// that compares types must expect it for a mixed selection.
constexpr int s_nTirsaBCNoType = 4;
// Stands for a mixed selection. It differs from 1, the default sub-type of a condition that stores
// none.
constexpr int s_nTirsaBCNoSubType = 0;
constexpr int s_nTirsaBCOutlet = 12;
constexpr int s_nTirsaBCStagnationInlet = 16;
// Marks a parameter whose values differ within the selection. It must stay distinct from
// CUnsBlock::NotSet, because the refresh shows the two differently.
constexpr double s_dTirsaBCMultiple = std::numeric_limits<double>::lowest();

// The stored values of the flow-entry combo's items.
const QVector<int>& TirsaFlowEntryValues()
{
    // The position in this list is the combo index, so the order must match the combo's items:
    // index 2 stores 3, and a stored 3 selects index 2 again.
    static const QVector<int> s_qValues{0, 1, 3};
    return s_qValues;
}

QString TirsaBCDockKey(int nIndex, const QString& sName)
{
    // For example, index 3 and "Parameter.Mach" give "BC.3.Parameter.Mach", the name under which
    // the block keeps that setting.
    return QString("BC.%1.%2").arg(nIndex).arg(sName);
}

} // namespace

CTirsaBCDataDock::CTirsaBCDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui_CTirsaBCDataDock)
{
    SetDockArea(Qt::RightDockWidgetArea);
    SetCloseAllOnClose(false);
    SetEditable(true);
    m_pUi->setupUi(this);
    m_pUi->m_pToolBox->layout()->setSpacing(2);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    InitDock();
    m_pUi->m_pToolBox->setCurrentIndex(0);
}

CTirsaBCDataDock::~CTirsaBCDataDock() { delete m_pUi; }

// Runs once from the constructor. It leaves the dock without a selection and with m_bUpdating set,
// so the edit slots stay idle until the first refresh that finds a selection.
void CTirsaBCDataDock::InitDock()
{
    m_qSelections.Clear();
    m_qSelection.clear();
    m_nViewId = -1;
    m_nSimulationId = -1;
    connect(m_pUi->m_pTransparencySlider, &QSlider::valueChanged, this, &CTirsaBCDataDock::SlotTransparencyChanged);
    connect(m_pUi->m_pTransparencySlider, &QSlider::sliderReleased, this,
            &CTirsaBCDataDock::SlotTransparencySliderReleased);
    // The spin box only moves the slider, and the slider's slot does the work. That slot sets the
    // spin box back with its signals blocked, so the two cannot call each other in a loop.
    connect(m_pUi->m_pTransparencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), m_pUi->m_pTransparencySlider,
            &QSlider::setValue);

    // Adding the first item to an empty combo changes its current index, which would otherwise
    // reach the type slot as if the user had chosen a type.
    m_bUpdating = true;
    m_pUi->m_pTypeCB->clear();
    for (int nType : GetTirsaBCTypeValues())
        m_pUi->m_pTypeCB->addItem(GetTirsaTableEntry(GetTirsaBCTypeTexts(), nType));
    ClearFields();

    // The title shows in the dock's title bar, where its link can be
    // followed; the bar keeps a close button that closes as Close does.
    auto* pTitleBar = new QWidget(this);
    pTitleBar->setObjectName("m_pTitleBar");
    auto* pLayout = new QHBoxLayout(pTitleBar);
    pLayout->setContentsMargins(4, 1, 1, 1);
    m_pTitleT = NewTitleLabel(pTitleBar);
    pLayout->addWidget(m_pTitleT, 1);
    auto* pClose = new QToolButton(pTitleBar);
    pClose->setObjectName("m_pTitleCloseB");
    pClose->setAutoRaise(true);
    pClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    pLayout->addWidget(pClose);
    setTitleBarWidget(pTitleBar);
    connect(m_pTitleT, &QLabel::linkActivated, this, &CTirsaBCDataDock::ShowSelectedItems);
    connect(pClose, &QToolButton::clicked, this, [this] { CloseDock(); });
}

// Leaves m_bUpdating set on purpose: emptied fields must not be written to the blocks as edits. A
// caller that fills the fields afterwards has to reset the flag itself.
void CTirsaBCDataDock::ClearFields()
{
    m_bUpdating = true;
    for (QLineEdit* pEdit : std::initializer_list<QLineEdit*>{m_pUi->m_pMachE, m_pUi->m_pVelocityE, m_pUi->m_pAlphaE, m_pUi->m_pBetaE,
                             m_pUi->m_pUE, m_pUi->m_pVE, m_pUi->m_pWE, m_pUi->m_pPressureE,
                             m_pUi->m_pTemperatureE, m_pUi->m_pTurbIntensityE, m_pUi->m_pMassFlowRateE})
        pEdit->clear();
    m_pUi->m_pMassFlowRateE->setPlaceholderText(tr("Not Set"));
}

// Disables the condition's own widgets only. The transparency and colormap controls are not in the
// list and keep their state.
void CTirsaBCDataDock::SetFieldsEnabled(bool bEnabled)
{
    for (QWidget* pWidget :
         {static_cast<QWidget*>(m_pUi->m_pTypeT), static_cast<QWidget*>(m_pUi->m_pTypeCB),
          static_cast<QWidget*>(m_pUi->m_pSubTypeT), static_cast<QWidget*>(m_pUi->m_pSubTypeCB),
          static_cast<QWidget*>(m_pUi->m_pIsDistanceT), static_cast<QWidget*>(m_pUi->m_pIsDistanceCB),
          static_cast<QWidget*>(m_pUi->m_pFlowConditionPage)})
        pWidget->setEnabled(bEnabled);
}

QString CTirsaBCDataDock::GetTitleText() const { return m_pTitleT->text(); }

// The simulation is looked up by id on each call instead of being kept as a pointer, so one that
// has been removed cannot be reached through the dock. Null also when the id belongs to another
// module; callers have to expect it.
ISimulation* CTirsaBCDataDock::FindSimulation() const
{
    ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(m_nSimulationId);
    return pSimulation && pSimulation->GetModuleId() == CTirsaSimulation::ModuleId ? pSimulation : nullptr;
}

// ---------------------------------------------------------------------------
// Common values

int CTirsaBCDataDock::GetCommonBCType() const
{
    qint64 nValue = 0;
    // The 0 is the default for a condition that stores no type, so such a condition counts as a
    // wall.
    return CommonInteger(FindSimulation(), m_qSelection, "BCType", 0, nValue) == Common_e ? int(nValue)
                                                                                            : s_nTirsaBCNoType;
}

int CTirsaBCDataDock::GetCommonBCSubType() const
{
    qint64 nValue = 0;
    return CommonInteger(FindSimulation(), m_qSelection, "BCSubType", 1, nValue) == Common_e ? int(nValue)
                                                                                               : s_nTirsaBCNoSubType;
}

// The result is used directly as the combo index: 2 is the default for conditions that store
// nothing, and -1, for differing values, leaves the combo without a choice.
int CTirsaBCDataDock::GetCommonIsDistance() const
{
    const ISimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return 0;
    if (m_qSelection.isEmpty())
        return 2;
    qint64 nValue = 0;
    return CommonInteger(pSimulation, m_qSelection, "IsDistance", 2, nValue) == Common_e ? int(nValue) : -1;
}

// Three outcomes share one double: the common value, the lowest double when the values differ, and
// CUnsBlock::NotSet in the remaining cases. Test for the two marks before using the result as a
// number.
double CTirsaBCDataDock::GetCommonParameter(const QString& sName) const
{
    double dValue = CUnsBlock::NotSet;
    switch (CommonParameter(FindSimulation(), m_qSelection, sName, dValue)) {
    case Common_e:
        return dValue;
    case Differ_e:
        return s_dTirsaBCMultiple;
    default:
        return CUnsBlock::NotSet;
    }
}

// ---------------------------------------------------------------------------
// Writing

template <typename Write> void CTirsaBCDataDock::WriteSelection(Write fWrite)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bUpdating || !pSimulation)
        return;
    pSimulation->startAction();
    for (const auto& qTarget : LinkedTargets(pSimulation, m_qSelection))
        fWrite(qTarget.first, qTarget.second);
    pSimulation->endAction(false);
}

void CTirsaBCDataDock::SetParameterFromText(const QString& sName, const QString& sText)
{
    if (m_bUpdating)
        return;
    // "-Multiple-" left in the field, or any other text, writes nothing.
    double dValue = CUnsBlock::NotSet;
    // Comparing with the common value avoids an empty undo step when the text was confirmed
    // unchanged. In a mixed selection the common value is the lowest double, so a typed 0.8
    // differs from it and is written to all targets, even those that already hold 0.8.
    if (!ParseOptionalNumber(sText, CUnsBlock::NotSet, dValue) || dValue == GetCommonParameter(sName))
        return;
    WriteSelection([&](CUnsBlock* pBlock, int nIndex) {
        pBlock->SetDouble(TirsaBCDockKey(nIndex, "Parameter." + sName), dValue, CUnsBlock::NotSet);
    });
}

void CTirsaBCDataDock::on_m_pTypeCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bUpdating || !pSimulation)
        return;
    const QVector<int> qTypes = GetTirsaBCTypeValues();
    // An index outside the list, such as -1 for an emptied combo, counts as no type.
    const int nType = nIndex >= 0 && nIndex < qTypes.size() ? qTypes[nIndex] : s_nTirsaBCNoType;
    if (nType == GetCommonBCType())
        return;
    // The type and the sub-type it brings are one undo step.
    pSimulation->startAction();
    for (const auto& qTarget : LinkedTargets(pSimulation, m_qSelection))
        qTarget.first->SetBCType(qTarget.second, nType);
    // Must come after the types are written, because it reads the common type back from the blocks
    // to choose the list of sub-types. Passing true also stores the first sub-type of that list.
    FillSubTypes(true);
    pSimulation->UpdateViews();
    m_pUi->m_pIsDistanceT->setVisible(nType == s_nTirsaBCWall);
    m_pUi->m_pIsDistanceCB->setVisible(nType == s_nTirsaBCWall);
    m_pUi->m_pFlowConditionPage->setEnabled(nType != s_nTirsaBCSymmetry);
    // Needed even though the sub-type slot does the same: that slot is not called for a type
    // without sub-types, and it returns early when the sub-type stays equal.
    UpdateSubTypeRows();
    pSimulation->endAction(false);
}

// Rebuilds the sub-type list for the common type and hides the row when there are none. With
// bApply the first entry is also written to the blocks; a refresh passes false, since showing a
// selection must not change it.
void CTirsaBCDataDock::FillSubTypes(bool bApply)
{
    const QVector<int> qValues = GetTirsaBCSubTypeValues(GetCommonBCType());
    const bool bAny = !qValues.isEmpty();
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUi->m_pSubTypeT), static_cast<QWidget*>(m_pUi->m_pSubTypeCB)}) {
        pWidget->setVisible(bAny);
        pWidget->setEnabled(bAny);
    }
    const ISimulation* pSimulation = FindSimulation();
    // Without a selection whose first block exists, the combo keeps its old items and nothing is
    // applied.
    if (!bAny || !pSimulation || m_qSelection.isEmpty() ||
        !pSimulation->FindItem(qint64(m_qSelection.first().first), -1))
        return;
    m_bUpdating = true;
    m_pUi->m_pSubTypeCB->clear();
    for (int nValue : qValues)
        m_pUi->m_pSubTypeCB->addItem(GetTirsaTableEntry(GetTirsaBCSubTypeTexts(), nValue));
    m_pUi->m_pSubTypeCB->setCurrentIndex(0);
    // Cleared whatever it was before, because the call below would otherwise return at once. A
    // caller that is still filling widgets has to set the flag again, as SlotRefreshAll does.
    m_bUpdating = false;
    if (bApply)
        on_m_pSubTypeCB_currentIndexChanged(0);
}

void CTirsaBCDataDock::on_m_pSubTypeCB_currentIndexChanged(int nIndex)
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bUpdating || !pSimulation)
        return;
    const QVector<int> qValues = GetTirsaBCSubTypeValues(GetCommonBCType());
    // The fallback 1 is the default with which the sub-type is read and written.
    const int nSubType = nIndex >= 0 && nIndex < qValues.size() ? qValues[nIndex] : 1;
    // An equal sub-type leaves here, before the mass flow rate is touched, so that value survives
    // a change of type that ends with the same sub-type.
    if (nSubType == GetCommonBCSubType())
        return;
    // A new sub-type drops the mass flow rate in the same undo step.
    pSimulation->startAction();
    // WriteSelection starts its own action inside the one opened above; the outer pair is what
    // joins this write and the one of the mass flow rate.
    WriteSelection([&](CUnsBlock* pBlock, int nBC) {
        pBlock->SetInt(TirsaBCDockKey(nBC, "BCSubType"), nSubType, 1);
    });
    m_pUi->m_pMassFlowRateE->clear();
    m_pUi->m_pMassFlowRateE->setPlaceholderText(tr("Not Set"));
    // The not-set mark takes the same path as typed text, so it is parsed and compared before
    // anything is written.
    SetParameterFromText("MassFlowRate", QString::number(CUnsBlock::NotSet, 'g', 10));
    UpdateSubTypeRows();
    pSimulation->endAction(false);
}

// The mass flow rate can be edited only for sub-type 12, and Mach, alpha and beta for all but 16.
// A mixed selection reads as 0, so its mass flow rate is locked while the three others stay open.
void CTirsaBCDataDock::UpdateSubTypeRows()
{
    const int nSubType = GetCommonBCSubType();
    m_pUi->m_pMassFlowRateE->setEnabled(nSubType == s_nTirsaBCOutlet);
    for (QLineEdit* pEdit : std::initializer_list<QLineEdit*>{m_pUi->m_pMachE, m_pUi->m_pAlphaE, m_pUi->m_pBetaE})
        pEdit->setEnabled(nSubType != s_nTirsaBCStagnationInlet);
}

void CTirsaBCDataDock::on_m_pIsDistanceCB_currentIndexChanged(int nIndex)
{
    // The combo index itself is the stored value, so the order of the combo's items must not
    // change. WriteSelection checks m_bUpdating, which keeps the index set by a refresh from being
    // stored.
    WriteSelection([&](CUnsBlock* pBlock, int nBC) { pBlock->SetInt(TirsaBCDockKey(nBC, "IsDistance"), nIndex, 2); });
}

void CTirsaBCDataDock::on_m_pFlowEntryCB_currentIndexChanged(int nIndex)
{
    if (m_bUpdating || nIndex < 0)
        return;
    const int nEntry = TirsaFlowEntryValues().value(nIndex, 0);
    WriteSelection([&](CUnsBlock* pBlock, int nBC) {
        // The entry mode is stored as a double like the other parameters, which lets
        // GetCommonParameter read it back with the same marks for unset and differing values.
        pBlock->SetDouble(TirsaBCDockKey(nBC, "Parameter.FlowConditionEntry"), nEntry, CUnsBlock::NotSet);
    });
    UpdateFlowEntryRows();
}

// Shows the rows that belong to the chosen way of entering the flow: 0 gives Mach with the two
// angles, 1 velocity with the two angles, 3 the three components. With no choice, as in a mixed
// selection, the entry is -1 and all seven rows are hidden.
void CTirsaBCDataDock::UpdateFlowEntryRows()
{
    const int nIndex = m_pUi->m_pFlowEntryCB->currentIndex();
    const int nEntry = nIndex >= 0 && nIndex < TirsaFlowEntryValues().size() ? TirsaFlowEntryValues()[nIndex] : -1;
    const auto Show = [](QWidget* pLabel, QWidget* pEdit, bool bShow) {
        pLabel->setVisible(bShow);
        pEdit->setVisible(bShow);
    };
    Show(m_pUi->m_pMachT, m_pUi->m_pMachE, nEntry == 0);
    Show(m_pUi->m_pVelocityT, m_pUi->m_pVelocityE, nEntry == 1 || nEntry == 2);
    Show(m_pUi->m_pAlphaT, m_pUi->m_pAlphaE, nEntry >= 0 && nEntry <= 2);
    Show(m_pUi->m_pBetaT, m_pUi->m_pBetaE, nEntry >= 0 && nEntry <= 2);
    Show(m_pUi->m_pUT, m_pUi->m_pUE, nEntry == 3);
    Show(m_pUi->m_pVT, m_pUi->m_pVE, nEntry == 3);
    Show(m_pUi->m_pWT, m_pUi->m_pWE, nEntry == 3);
}

// Shared end of the editing slots; sName is the parameter's name in the block without the
// "Parameter." prefix. It can differ from the widget's name: the U, V and W fields store Vx, Vy
// and Vz.
void CTirsaBCDataDock::EditFinished(QLineEdit* pEdit, const QString& sName)
{
    // Focus passing through a field never rewrites what it shows.
    if (!m_bUpdating && TakeUserEdit(pEdit))
        SetParameterFromText(sName, pEdit->text());
}

void CTirsaBCDataDock::on_m_pPressureE_editingFinished() { EditFinished(m_pUi->m_pPressureE, "Pressure"); }
void CTirsaBCDataDock::on_m_pTemperatureE_editingFinished() { EditFinished(m_pUi->m_pTemperatureE, "Temperature"); }
void CTirsaBCDataDock::on_m_pTurbIntensityE_editingFinished()
{
    EditFinished(m_pUi->m_pTurbIntensityE, "TurbIntensity");
}
void CTirsaBCDataDock::on_m_pMachE_editingFinished() { EditFinished(m_pUi->m_pMachE, "Mach"); }
void CTirsaBCDataDock::on_m_pVelocityE_editingFinished() { EditFinished(m_pUi->m_pVelocityE, "Velocity"); }
void CTirsaBCDataDock::on_m_pAlphaE_editingFinished() { EditFinished(m_pUi->m_pAlphaE, "Alpha"); }
void CTirsaBCDataDock::on_m_pBetaE_editingFinished() { EditFinished(m_pUi->m_pBetaE, "Beta"); }
void CTirsaBCDataDock::on_m_pUE_editingFinished() { EditFinished(m_pUi->m_pUE, "Vx"); }
void CTirsaBCDataDock::on_m_pVE_editingFinished() { EditFinished(m_pUi->m_pVE, "Vy"); }
void CTirsaBCDataDock::on_m_pWE_editingFinished() { EditFinished(m_pUi->m_pWE, "Vz"); }
void CTirsaBCDataDock::on_m_pMassFlowRateE_editingFinished()
{
    EditFinished(m_pUi->m_pMassFlowRateE, "MassFlowRate");
}

// ---------------------------------------------------------------------------
// Showing

void CTirsaBCDataDock::SlotRefreshAll()
{
    const ISimulation* pSimulation = FindSimulation();
    bool bClear = !pSimulation || m_qSelection.isEmpty();
    if (!bClear && m_qSelection.size() == 1)
        bClear = !FindBCBlock(pSimulation, m_qSelection.first());
    if (bClear) {
        // The fields stay cleared and disabled, and every edit slot idle,
        // until a refresh finds a selection again.
        ClearFields();
        SetFieldsEnabled(false);
        setWindowTitle(QString());
        m_pTitleT->setText(tr("Boundary: Not Selected"));
        return;
    }
    SetFieldsEnabled(true);
    m_bUpdating = true;
    const int nType = GetCommonBCType();
    m_pUi->m_pTypeCB->setCurrentIndex(GetTirsaBCTypeValues().indexOf(nType));
    FillSubTypes(false);
    // FillSubTypes may have cleared the flag, and the index changes below would then be written to
    // the blocks as edits.
    m_bUpdating = true;
    m_pUi->m_pSubTypeCB->setCurrentIndex(GetTirsaBCSubTypeValues(nType).indexOf(GetCommonBCSubType()));
    m_pUi->m_pIsDistanceT->setVisible(nType == s_nTirsaBCWall);
    m_pUi->m_pIsDistanceCB->setVisible(nType == s_nTirsaBCWall);
    m_pUi->m_pIsDistanceCB->setCurrentIndex(GetCommonIsDistance());
    m_pUi->m_pFlowConditionPage->setEnabled(nType != s_nTirsaBCSymmetry);

    const double dEntry = GetCommonParameter("FlowConditionEntry");
    // Differing values become -1, which is not in the list and so selects nothing; an unset entry
    // counts as 0. A stored 3.0 becomes 3 and selects index 2.
    const int nEntry = dEntry == s_dTirsaBCMultiple ? -1 : dEntry == CUnsBlock::NotSet ? 0 : int(dEntry);
    m_pUi->m_pFlowEntryCB->setCurrentIndex(TirsaFlowEntryValues().indexOf(nEntry));
    const QList<QPair<QLineEdit*, QString>> qEdits{
        {m_pUi->m_pMachE, "Mach"},         {m_pUi->m_pVelocityE, "Velocity"},
        {m_pUi->m_pAlphaE, "Alpha"},       {m_pUi->m_pBetaE, "Beta"},
        {m_pUi->m_pUE, "Vx"},              {m_pUi->m_pVE, "Vy"},
        {m_pUi->m_pWE, "Vz"},              {m_pUi->m_pPressureE, "Pressure"},
        {m_pUi->m_pTemperatureE, "Temperature"}, {m_pUi->m_pTurbIntensityE, "TurbIntensity"},
        {m_pUi->m_pMassFlowRateE, "MassFlowRate"}};
    for (const auto& qEdit : qEdits) {
        const double dValue = GetCommonParameter(qEdit.second);
        // A field left showing the "-Multiple-" text does not parse as a number, so the differing
        // values stay as they are.
        qEdit.first->setText(dValue == s_dTirsaBCMultiple ? tr("-Multiple-") : TirsaDockOptionalNumberText(dValue));
    }
    m_pUi->m_pMassFlowRateE->setPlaceholderText(tr("Not Set"));
    UpdateSubTypeRows();
    UpdateFlowEntryRows();

    if (m_nViewId != -1) {
        const ISelectable* pFace = FirstFace(m_nViewId, m_nSimulationId, m_qSelection);
        QPixmap qColormap;
        const int nTransparency = FaceTransparency(pFace, &qColormap);
        // Moving the slider calls SlotTransparencyChanged, which applies nothing while m_bUpdating
        // is set.
        m_pUi->m_pTransparencySlider->setValue(nTransparency);
        {
            const QSignalBlocker qBlock(m_pUi->m_pTransparencySpinBox);
            // Set directly as well, because a slider that already has this value sends no signal
            // and would leave the spin box at an old number.
            m_pUi->m_pTransparencySpinBox->setValue(nTransparency);
        }
        if (!qColormap.isNull()) {
            m_pUi->m_pColormapB->setIcon(QIcon(qColormap));
            m_pUi->m_pColormapB->setIconSize(QSize(18, 18));
        }
    }
    // Reset only after the last widget has been filled; from here on changes count as the user's.
    m_bUpdating = false;
    UpdateTitle();
    repaint();
}

void CTirsaBCDataDock::UpdateTitle()
{
    setWindowTitle(QString());
    m_pTitleT->setText(TitleText(FindSimulation(), m_qSelection));
}

void CTirsaBCDataDock::ShowSelectedItems(const QString&)
{
    UserPrompt()->Information(tr("Selected Items"), tr("Selected Boundary Conditions:\n") +
                                                        BCNames(FindSimulation(), m_qSelection).join('\n'));
}

// ---------------------------------------------------------------------------
// Selection

void CTirsaBCDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable*>{pSelectable});
}

// Takes over the faces as the new selection, or ignores the call as a whole: one null entry, one
// selectable that is no boundary face or one face of another simulation is enough. The checks come
// before the other docks are told to close, so a refused call changes nothing.
void CTirsaBCDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    if (!IsEditable() || qSelectables.isEmpty() || !qSelectables.first())
        return;
    const qint64 nSimulationId = qSelectables.first()->GetSimulationId();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetModuleId() != CTirsaSimulation::ModuleId)
        return;
    QList<BCPair> qSelection;
    for (const ISelectable* pSelectable : qSelectables) {
        // Faces of another simulation would name blocks this one lacks.
        if (!pSelectable || pSelectable->GetMask() != CUnsBlock::BCMask || BCIndexOf(pSelectable) < 0 ||
            pSelectable->GetSimulationId() != nSimulationId)
            return;
        qSelection.append({int(pSelectable->GetItemId()), int(BCIndexOf(pSelectable))});
    }
    emit SignalCloseExcept(this);
    m_qSelections.Keep(nSimulationId, qSelection);
    // The same faces again only bring the dock forward, without a refresh.
    if (nSimulationId != m_nSimulationId || qSelection != m_qSelection) {
        m_nViewId = qSelectables.first()->GetViewId();
        m_nSimulationId = nSimulationId;
        m_qSelection = qSelection;
        SlotRefreshAll();
    }
    show();
}

void CTirsaBCDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // Saves going through the deleted selectables when no selection is kept for their simulation.
    if (!m_qSelections.Has(nSimulationId))
        return;
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

// The selectable's mask, ids and condition index are read here, so this has to run while the
// object still exists. The fields are refreshed only when ForgetShown returns true.
void CTirsaBCDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetMask() != CUnsBlock::BCMask)
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    if (!pSimulation || pSimulation->GetModuleId() != CTirsaSimulation::ModuleId)
        return;
    // The face is gone: every mention of it goes, duplicates included.
    if (m_qSelections.ForgetShown(nSimulationId, BCPair(int(pSelectable->GetItemId()), int(BCIndexOf(pSelectable))),
                                  true, m_nSimulationId, m_qSelection))
        SlotRefreshAll();
}

// Follows a change of the current simulation by bringing back the selection kept for it. Without
// one the id becomes -1 and the refresh shows the unselected state. For a simulation of another
// module the dock turns uneditable, which also makes it ignore double-clicks, and closes.
void CTirsaBCDataDock::SetItem(qint64, qint64 nSimulationId)
{
    m_nSimulationId = m_qSelections.Has(nSimulationId) ? nSimulationId : -1;
    m_qSelection = m_qSelections.Get(nSimulationId);
    SlotRefreshAll();
    const ISimulation* pSimulation = CSimulationManager::Instance()->GetSimulation(nSimulationId);
    SetEditable(pSimulation && pSimulation->GetModuleId() == CTirsaSimulation::ModuleId);
    if (!IsEditable())
        CloseDock();
}

// Closing drops the kept selections, unlike merely hiding the dock. The id is reset so that a
// later double-click on the same faces differs from the dock's state and refreshes the fields;
// m_qSelection itself is left as it was.
void CTirsaBCDataDock::CloseDock()
{
    m_qSelections.Clear();
    m_nSimulationId = -1;
    hide();
}

void CTirsaBCDataDock::on_m_pCloseB_clicked() { CloseDock(); }

// ---------------------------------------------------------------------------
// Transparency and colormap

void CTirsaBCDataDock::SlotTransparencyChanged(int nValue)
{
    {
        const QSignalBlocker qBlock(m_pUi->m_pTransparencySpinBox);
        m_pUi->m_pTransparencySpinBox->setValue(nValue);
    }
    // A drag applies once, when the slider is let go.
    if (!m_bUpdating && m_nViewId != -1 &&
        m_qTransparencyHold.Take(nValue, m_pUi->m_pTransparencySlider->isSliderDown()))
        ApplyTransparency(m_nViewId, m_nSimulationId, m_qSelection, nValue);
}

// Applies the value held back during a drag. Release returns false when there is none, and the
// faces are then left alone.
void CTirsaBCDataDock::SlotTransparencySliderReleased()
{
    int nValue = 0;
    if (!m_bUpdating && m_nViewId != -1 && m_qTransparencyHold.Release(nValue))
        ApplyTransparency(m_nViewId, m_nSimulationId, m_qSelection, nValue);
}

void CTirsaBCDataDock::on_m_pColormapB_clicked()
{
    ISelectable* pFace = FirstFace(m_nViewId, m_nSimulationId, m_qSelection);
    if (!pFace)
        return;
    // Copied before the dialog opens, so that the redraw below goes to the view being edited even
    // if the dock's view id changes in the meantime.
    const qint64 nViewId = m_nViewId;
    CColormapDialog::EditSelectable(nViewId, m_nSimulationId, pFace);
    // The colormap button's icon and the transparency are read from the face again, since the
    // dialog may have changed them.
    SlotRefreshAll();
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}
