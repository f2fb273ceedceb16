/*
 * Shows and edits the type, sub-type, parameters, transparency and colormap of the boundary
 * conditions double-clicked in a Grusk simulation. The selection is held as pairs of item id and
 * BC index; simulation, blocks and faces are looked up again from the ids when needed. Reading
 * merges the selected BCs into one value or a mark for differing ones, while writing goes to the
 * targets from UnsBCSelection::LinkedTargets, between startAction and endAction. SlotRefreshAll
 * carries data into the widgets with m_bUpdating set, which keeps the editing slots from writing
 * the shown values back.
 */
#include "modules/grusk/gruskbcdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/lineedit.h"
#include "mainwindow/widgetmanager.h"
#include "modules/grusk/gruskbcselectable.h"
#include "modules/grusk/gruskkeywords.h"
#include "modules/grusk/grusksimulation.h"
#include "modules/grusk/gruskunsblock.h"
#include "render/colormap/colormapdialog.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "simulation/unstructured/unsbcselection.h"
#include "ui_gruskbcdatadock.h"

#include <QLabel>
#include <QLayout>

#include <cmath>
#include <limits>

// Stands for selected BCs whose values differ, while CUnsBlock::NotSet stands for no value. It is
// assigned and never computed, so comparing it with == is exact.
const double CGruskBCDataDock::MultipleValue = std::numeric_limits<double>::lowest();

namespace {

const int s_nGruskBCTypeWall = 0;
const int s_nGruskBCType2D = 3;
// Also the answer for a selection of mixed types and for a combo box index outside the type list.
const int s_nGruskBCNoType = 4;

// The key of one BC's value within its block: index 2 with the name Parameter.Qs gives
// BC.2.Parameter.Qs.
QString GruskBCDockKey(int nIndex, const QString& sName)
{
    return QString("BC.%1.%2").arg(nIndex).arg(sName);
}

using UnsBCSelection::BCIndexOf;

// The fields a wall BC of the sub-type uses.
QStringList GruskWallFieldNames(GruskBCSubType_e eSubType)
{
    const QStringList qNodes{"NodeX", "NodeY", "NodeZ"};
    switch (eSubType) {
    case GruskBCSubTypeTemperature_e:
        return QStringList{"Pressure", "Temperature"} + qNodes;
    case GruskBCSubTypeHeatFlux_e:
        return QStringList{"Pressure", "Qs"} + qNodes;
    case GruskBCSubTypeConvection_e:
        return QStringList{"Pressure", "RadEq", "TInf", "Conv", "Hr", "Lambda"} + qNodes;
    case GruskBCSubTypeRobin_e:
        return QStringList{"Robin_A", "Robin_G"} + qNodes;
    case GruskBCSubTypeRadiation_e:
        return QStringList{"Pressure", "RadEq", "TInf"} + qNodes;
    default:
        // GruskBCSubTypeNone_e ends here too. With an empty list enableFieldsInParametersTab
        // clears and disables all the parameter fields.
        return QStringList();
    }
}

} // namespace

CGruskBCDataDock::CGruskBCDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CGruskBCDataDock)
{
    // Besides making the widgets, setupUi connects the slots named on_widget_signal by their
    // names. Renaming a widget or such a slot on one side only breaks the connection without a
    // compile error.
    m_pUi->setupUi(this);
    m_pUi->m_pToolBox->layout()->setSpacing(2);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    // Runs parallel to m_qParameterNames: the field at a position edits the parameter named at the
    // same position. A new parameter needs an entry at the same place in both lists, a slot below
    // and, for walls, its name in GruskWallFieldNames.
    m_qParameterEdits = {m_pUi->m_pPressureE, m_pUi->m_pTemperatureE, m_pUi->m_pRobin_AE, m_pUi->m_pRobin_GE,
                         m_pUi->m_pQsE,       m_pUi->m_pRadEqE,       m_pUi->m_pTInfE,    m_pUi->m_pConvE,
                         m_pUi->m_pHrE,       m_pUi->m_pLambdaE,      m_pUi->m_pNodeXE,   m_pUi->m_pNodeYE,
                         m_pUi->m_pNodeZE};
    m_qParameterNames = {"Pressure", "Temperature", "Robin_A", "Robin_G", "Qs",    "RadEq", "TInf",
                         "Conv",     "Hr",          "Lambda",  "NodeX",   "NodeY", "NodeZ"};
    InitialiseDock();
    m_pUi->m_pToolBox->setCurrentIndex(0);
}

CGruskBCDataDock::~CGruskBCDataDock()
{
    // Frees only the structure of pointers; the widgets themselves are children of the dock and go
    // with it.
    delete m_pUi;
}

// Runs once, from the constructor after setupUi. A second run would connect the slider and spin
// box signals twice and make another title label.
void CGruskBCDataDock::InitialiseDock()
{
    m_qSelections.Clear();
    m_qSelection.clear();
    m_nViewId = -1;
    m_nSimulationId = -1;
    // Adding the first type to the empty combo box changes its current index, and the type slot is
    // already connected by then; the flag makes it return at once.
    m_bUpdating = true;
    connect(m_pUi->m_pTransparencySlider, &QSlider::valueChanged, this, &CGruskBCDataDock::SlotTransparencyChanged);
    connect(m_pUi->m_pTransparencySlider, &QSlider::sliderReleased, this,
            &CGruskBCDataDock::SlotTransparencySliderReleased);
    connect(m_pUi->m_pTransparencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), m_pUi->m_pTransparencySlider,
            &QSlider::setValue);
    m_pUi->m_pTypeCB->clear();
    for (int nType : GetGruskBCTypeValues())
        m_pUi->m_pTypeCB->addItem(GetGruskTableEntry(GetGruskBCTypeTexts(), nType));
    ClearParameterFields();
    m_bUpdating = false;

    m_pTitleT = UnsBCSelection::NewTitleLabel(this);
    connect(m_pTitleT, &QLabel::linkActivated, this, [this] { ShowSelectedBoundaryNames(); });
}

// Leaves m_bUpdating set on purpose: InitialiseDock lowers it afterwards, and the reset branch of
// SlotRefreshAll relies on it staying up. A new caller has to lower it itself if editing is to go
// on.
void CGruskBCDataDock::ClearParameterFields()
{
    m_bUpdating = true;
    for (CLineEdit* pEdit : m_qParameterEdits)
        pEdit->clear();
    repaint();
}

void CGruskBCDataDock::SetFieldsEnabled(bool bEnabled)
{
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pUi->m_pTypeT, m_pUi->m_pTypeCB, m_pUi->m_pSubTypeT,
                                                            m_pUi->m_pSubTypeCB, m_pUi->m_pFlowConditionPage})
        pWidget->setEnabled(bEnabled);
}

QString CGruskBCDataDock::GetTitleText() const
{
    return m_pTitleT->text();
}

// ---------------------------------------------------------------------------
// Lookups

CGruskSimulation* CGruskBCDataDock::FindSimulation() const
{
    return dynamic_cast<CGruskSimulation*>(CSimulationManager::Instance()->GetSimulation(m_nSimulationId));
}

CGruskUnsBlock* CGruskBCDataDock::FindBCBlock(const CGruskSimulation* pSimulation, const BCPair& qPair) const
{
    return dynamic_cast<CGruskUnsBlock*>(UnsBCSelection::FindBCBlock(pSimulation, qPair));
}

// The blocks and BC indices an edit writes to. These come from LinkedTargets and need not be the
// same as m_qSelection, which the reading methods use. Blocks that are not Grusk blocks are left
// out.
QList<QPair<CGruskUnsBlock*, int>> CGruskBCDataDock::TargetBCs(const CGruskSimulation* pSimulation) const
{
    QList<QPair<CGruskUnsBlock*, int>> qTargets;
    for (const auto& qTarget : UnsBCSelection::LinkedTargets(pSimulation, m_qSelection))
        if (auto* pBlock = dynamic_cast<CGruskUnsBlock*>(qTarget.first))
            qTargets.append({pBlock, qTarget.second});
    return qTargets;
}

ISelectable* CGruskBCDataDock::FindFirstFace() const
{
    return UnsBCSelection::FirstFace(m_nViewId, m_nSimulationId, m_qSelection);
}

// The value the selected BCs share. Differing values and a selection that yields none both give
// nNone, so a caller cannot tell the two apart: BCs of types 0 and 3 together read as type 4.
qint64 CGruskBCDataDock::GetSelectedBCInteger(const QString& sName, qint64 nDefault, qint64 nNone) const
{
    qint64 nValue = nNone;
    return UnsBCSelection::CommonInteger(FindSimulation(), m_qSelection, sName, nDefault, nValue) ==
                   UnsBCSelection::Common_e
               ? nValue
               : nNone;
}

int CGruskBCDataDock::GetSelectedBCType() const
{
    return int(GetSelectedBCInteger("BCType", 0, s_nGruskBCNoType));
}

int CGruskBCDataDock::GetSelectedBCSubType() const
{
    // The default 1 is the same one that the sub-type slot hands to SetInt; the two have to stay
    // equal.
    return int(GetSelectedBCInteger("BCSubType", 1, GruskBCSubTypeNone_e));
}

// Unlike the integer reading, this keeps differing values (MultipleValue) apart from no value
// (NotSet), since the field shows a text for the first and stays empty for the second.
double CGruskBCDataDock::GetSelectedBCParameter(const QString& sName) const
{
    double dValue = CUnsBlock::NotSet;
    switch (UnsBCSelection::CommonParameter(FindSimulation(), m_qSelection, sName, dValue)) {
    case UnsBCSelection::Common_e:
        return dValue;
    case UnsBCSelection::Differ_e:
        return MultipleValue;
    default:
        return CUnsBlock::NotSet;
    }
}

// ---------------------------------------------------------------------------
// Writing

void CGruskBCDataDock::SetSelectedBCParameter(const QString& sName, CLineEdit* pEdit)
{
    if (m_bUpdating)
        return;
    const QString sText = pEdit->text();
    // An empty field keeps NotSet and so clears the stored parameter; this is how
    // changeVisibilityOfFields removes values.
    double dValue = CUnsBlock::NotSet;
    // Text that is not a number ("-Multiple-" left in the field included)
    // never reaches the data.
    if (!sText.trimmed().isEmpty() && !ParseFiniteNumber(sText, dValue))
        return;
    CGruskSimulation* pSimulation = FindSimulation();
    // An unchanged value makes no undo step. If the selected BCs differ, the reading is
    // MultipleValue, so clearing the field still gets through and writes NotSet to the targets.
    if (!pSimulation || dValue == GetSelectedBCParameter(sName))
        return;
    pSimulation->startAction();
    for (const auto& qTarget : TargetBCs(pSimulation))
        qTarget.first->SetDouble(GruskBCDockKey(qTarget.second, "Parameter." + sName), dValue, CUnsBlock::NotSet);
    pSimulation->endAction(false);
}

void CGruskBCDataDock::on_m_pTypeCB_currentIndexChanged(int nIndex)
{
    if (m_bUpdating)
        return;
    const QVector<int> qTypes = GetGruskBCTypeValues();
    const int nType = nIndex >= 0 && nIndex < qTypes.size() ? qTypes[nIndex] : s_nGruskBCNoType;
    CGruskSimulation* pSimulation = FindSimulation();
    // Index -1 gives type 4, which equals the reading of a mixed selection, so nothing is written
    // then.
    if (!pSimulation || nType == GetSelectedBCType())
        return;
    // The type, the sub-type it resets and every parameter it clears are
    // one undo step.
    pSimulation->startAction();
    for (const auto& qTarget : TargetBCs(pSimulation))
        qTarget.first->SetBCType(qTarget.second, nType);
    // Has to follow the SetBCType loop, because it reads the new type back from the data to choose
    // the list of sub-types. With true it also applies the first of them.
    FillSubTypeComboBox(true);
    pSimulation->UpdateViews();
    m_pUi->m_pFlowConditionPage->setEnabled(nType == s_nGruskBCTypeWall || nType == s_nGruskBCType2D);
    // Needed although the sub-type slot sets the fields as well: that slot returns early when the
    // sub-type already equals the first entry, and then the fields would keep the state of the old
    // type.
    if (nType == s_nGruskBCTypeWall)
        enableFieldsInParametersTab(GruskBCSubTypeTemperature_e);
    else if (nType == s_nGruskBCType2D)
        enableFieldsOf2D();
    else
        disableAll();
    pSimulation->endAction(false);
}

// Offers the sub-types of the selected type and hides the combo box when there are none. With
// bApply the first entry is also written to the data; a refresh passes false, as it must only
// show. On the way out m_bUpdating is lowered even if the caller had raised it.
void CGruskBCDataDock::FillSubTypeComboBox(bool bApply)
{
    const QVector<int> qValues = GetGruskBCSubTypeValues(GetSelectedBCType());
    const bool bAny = !qValues.isEmpty();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pUi->m_pSubTypeT, m_pUi->m_pSubTypeCB}) {
        pWidget->setVisible(bAny);
        pWidget->setEnabled(bAny);
    }
    const CGruskSimulation* pSimulation = FindSimulation();
    // Returns before the combo box is touched, so its old entries stay and m_bUpdating keeps its
    // value.
    if (!bAny || !pSimulation || m_qSelection.isEmpty() || !pSimulation->FindItem(m_qSelection.first().first, -1))
        return;
    m_bUpdating = true;
    m_pUi->m_pSubTypeCB->clear();
    for (int nValue : qValues)
        m_pUi->m_pSubTypeCB->addItem(GetGruskTableEntry(GetGruskBCSubTypeTexts(), nValue));
    m_pUi->m_pSubTypeCB->setCurrentIndex(0);
    m_bUpdating = false;
    // The index was set while m_bUpdating held the slot back, so the slot is called by hand.
    if (bApply)
        on_m_pSubTypeCB_currentIndexChanged(0);
}

void CGruskBCDataDock::on_m_pSubTypeCB_currentIndexChanged(int nIndex)
{
    if (m_bUpdating)
        return;
    const int nType = GetSelectedBCType();
    const QVector<int> qValues = GetGruskBCSubTypeValues(nType);
    const int nSubType = nIndex >= 0 && nIndex < qValues.size() ? qValues[nIndex] : GruskBCSubTypeTemperature_e;
    CGruskSimulation* pSimulation = FindSimulation();
    // Sub-types that differ among the selected BCs read as GruskBCSubTypeNone_e, so picking a
    // listed one goes on and makes them equal.
    if (!pSimulation || nSubType == GetSelectedBCSubType())
        return;
    // The parameters the new sub-type does not use are cleared together with
    // the sub-type: one undo step brings both back.
    pSimulation->startAction();
    if (nType == s_nGruskBCTypeWall)
        enableFieldsInParametersTab(GruskBCSubType_e(nSubType));
    else if (nType == s_nGruskBCType2D)
        enableFieldsOf2D();
    for (const auto& qTarget : TargetBCs(pSimulation))
        qTarget.first->SetInt(GruskBCDockKey(qTarget.second, "BCSubType"), nSubType, 1);
    pSimulation->endAction(false);
}

// Enables the fields in qEnabled and empties and disables the others. This is more than a display
// change: with m_bUpdating down, an emptied field also clears its stored parameter in the target
// BCs. During a refresh the flag is up and only the widgets change.
void CGruskBCDataDock::changeVisibilityOfFields(QList<CLineEdit*>& qEnabled, QList<CLineEdit*>& qEdits,
                                                QList<QString>& qNames)
{
    for (int n = 0; n < qEdits.size() && n < qNames.size(); ++n) {
        CLineEdit* pEdit = qEdits[n];
        if (qEnabled.contains(pEdit)) {
            pEdit->setEnabled(true);
            continue;
        }
        pEdit->clear();
        SetSelectedBCParameter(qNames[n], pEdit);
        pEdit->setEnabled(false);
    }
}

void CGruskBCDataDock::enableFieldsInParametersTab(GruskBCSubType_e eSubType)
{
    QList<CLineEdit*> qEnabled;
    // A name missing from m_qParameterNames gives index -1, for which value() answers a null
    // pointer that matches no field. For the temperature sub-type five fields are enabled
    // (Pressure, Temperature and the three nodes) and the other eight are cleared.
    for (const QString& sName : GruskWallFieldNames(eSubType))
        qEnabled << m_qParameterEdits.value(m_qParameterNames.indexOf(sName));
    changeVisibilityOfFields(qEnabled, m_qParameterEdits, m_qParameterNames);
}

// A 2D BC keeps only the three node fields, whatever its sub-type.
void CGruskBCDataDock::enableFieldsOf2D()
{
    QList<CLineEdit*> qEnabled{m_pUi->m_pNodeXE, m_pUi->m_pNodeYE, m_pUi->m_pNodeZE};
    changeVisibilityOfFields(qEnabled, m_qParameterEdits, m_qParameterNames);
}

void CGruskBCDataDock::disableAll()
{
    QList<CLineEdit*> qEnabled;
    changeVisibilityOfFields(qEnabled, m_qParameterEdits, m_qParameterNames);
}

// One slot per parameter field. Only typed text is stored: focus passing
// through a field never rewrites a stored value with its shown, rounded form.
#define ORVIK_GRUSK_BC_PARAMETER_SLOT(FIELD, NAME)                                                                    \
    void CGruskBCDataDock::on_##FIELD##_editingFinished()                                                              \
    {                                                                                                                  \
        if (m_bUpdating || !m_pUi->FIELD->isModified())                                                                \
            return;                                                                                                    \
        m_pUi->FIELD->setModified(false);                                                                              \
        SetSelectedBCParameter(NAME, m_pUi->FIELD);                                                                    \
    }
// The first argument becomes part of the slot's name and must be the widget's name; the second
// must be the field's entry in m_qParameterNames, or typing and clearing would use different keys.
// Return followed by a loss of focus emits editingFinished twice; as the first run lowers the
// modified mark, the second writes nothing.
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pPressureE, "Pressure")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pTemperatureE, "Temperature")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pRobin_AE, "Robin_A")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pRobin_GE, "Robin_G")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pQsE, "Qs")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pRadEqE, "RadEq")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pTInfE, "TInf")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pConvE, "Conv")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pHrE, "Hr")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pLambdaE, "Lambda")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pNodeXE, "NodeX")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pNodeYE, "NodeY")
ORVIK_GRUSK_BC_PARAMETER_SLOT(m_pNodeZE, "NodeZ")
#undef ORVIK_GRUSK_BC_PARAMETER_SLOT

// ---------------------------------------------------------------------------
// Showing

void CGruskBCDataDock::SlotRefreshAll()
{
    const CGruskSimulation* pSimulation = FindSimulation();
    bool bReset = !pSimulation || m_qSelection.isEmpty();
    // A single BC has to resolve to a Grusk block; a selection of several is not checked here and
    // leaves it to the merged readings.
    if (!bReset && m_qSelection.size() == 1)
        bReset = m_qSelection.first().first == -1 || !FindBCBlock(pSimulation, m_qSelection.first());
    if (bReset) {
        // The controls stay disabled, and the editing slots idle, until the
        // next full refresh.
        ClearParameterFields();
        SetFieldsEnabled(false);
        UpdateTitle();
        return;
    }
    // Enables everything first; the steps below narrow this by type and sub-type, so they have to
    // come after it.
    SetFieldsEnabled(true);
    m_bUpdating = true;
    const int nType = GetSelectedBCType();
    // A type outside the list gives index -1, which leaves the combo box without a current entry.
    m_pUi->m_pTypeCB->setCurrentIndex(GetGruskBCTypeValues().indexOf(nType));
    FillSubTypeComboBox(false);
    // Raised again because FillSubTypeComboBox may have lowered it; otherwise setting the index
    // below would run the sub-type slot as if the user had chosen.
    m_bUpdating = true;
    const int nSubType = GetSelectedBCSubType();
    m_pUi->m_pSubTypeCB->setCurrentIndex(GetGruskBCSubTypeValues(nType).indexOf(nSubType));
    m_pUi->m_pFlowConditionPage->setEnabled(nType == s_nGruskBCTypeWall || nType == s_nGruskBCType2D);
    for (int n = 0; n < m_qParameterEdits.size(); ++n) {
        const double dValue = GetSelectedBCParameter(m_qParameterNames[n]);
        QString sText;
        // Tested ahead of the number formatting, which would otherwise print the mark itself as a
        // huge negative number.
        if (dValue == MultipleValue)
            sText = tr("-Multiple-");
        else if (dValue != CUnsBlock::NotSet)
            sText = QString::number(dValue, 'g', 6);
        // setText also lowers the field's modified mark, on which the editing slots depend. A
        // stored 101325.37 is shown as 101325, and leaving the field does not write the shorter
        // number back.
        m_qParameterEdits[n]->setText(sText);
    }
    // With mixed sub-types the wall's field list would be empty and would blank the values just
    // shown, so the step is skipped.
    if (nType == s_nGruskBCTypeWall && nSubType != GruskBCSubTypeNone_e)
        enableFieldsInParametersTab(GruskBCSubType_e(nSubType));
    else if (nType == s_nGruskBCType2D)
        enableFieldsOf2D();

    if (ISelectable* pFace = FindFirstFace()) {
        QPixmap qPixmap;
        const int nTransparency = UnsBCSelection::FaceTransparency(pFace, &qPixmap);
        // This runs SlotTransparencyChanged, which applies nothing while m_bUpdating is up.
        m_pUi->m_pTransparencySlider->setValue(nTransparency);
        {
            // Without the blocker the spin box would send its value on to the slider again.
            const QSignalBlocker qBlock(m_pUi->m_pTransparencySpinBox);
            m_pUi->m_pTransparencySpinBox->setValue(nTransparency);
        }
        if (!qPixmap.isNull()) {
            m_pUi->m_pColormapB->setIcon(QIcon(qPixmap));
            m_pUi->m_pColormapB->setIconSize(QSize(18, 18));
        }
    }
    m_bUpdating = false;
    UpdateTitle();
    repaint();
}

void CGruskBCDataDock::UpdateTitle()
{
    setWindowTitle(QString());
    m_pTitleT->setText(UnsBCSelection::TitleText(FindSimulation(), m_qSelection));
}

void CGruskBCDataDock::ShowSelectedBoundaryNames()
{
    if (!FindSimulation())
        return;
    UserPrompt()->Information(tr("Selected Items"), tr("Selected Boundary Conditions:\n") +
                                                        UnsBCSelection::BCNames(FindSimulation(), m_qSelection).join('\n'));
}

// ---------------------------------------------------------------------------
// Selection

void CGruskBCDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable*>{pSelectable});
}

// Takes the selection whole or not at all: one entry that is not a BC, or belongs to another
// simulation than the first, leaves the dock as it was.
void CGruskBCDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    if (!IsEditable() || qSelectables.isEmpty() || !qSelectables.first())
        return;
    const qint64 nSimulationId = qSelectables.first()->GetSimulationId();
    if (!CGruskSimulation::IsOpenGruskSimulation(nSimulationId))
        return;
    QList<BCPair> qSelection;
    for (const ISelectable* pSelectable : qSelectables) {
        const qint64 nIndex = BCIndexOf(pSelectable);
        if (!pSelectable || pSelectable->GetMask() != CUnsBlock::BCMask || nIndex < 0 ||
            pSelectable->GetSimulationId() != nSimulationId)
            return;
        qSelection.append({int(pSelectable->GetItemId()), int(nIndex)});
    }
    emit SignalCloseExcept(this);
    // Kept per simulation, so that SetItem can bring the selection back when the user returns to
    // this simulation.
    m_qSelections.Keep(nSimulationId, qSelection);
    // The same selection again only shows the dock, without a refresh.
    if (nSimulationId != m_nSimulationId || qSelection != m_qSelection) {
        m_nViewId = qSelectables.first()->GetViewId();
        m_nSimulationId = nSimulationId;
        m_qSelection = qSelection;
        SlotRefreshAll();
    }
    show();
}

void CGruskBCDataDock::SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables)
{
    // Nothing is kept for this simulation, so the list need not be walked.
    if (!m_qSelections.Has(nSimulationId))
        return;
    ForEachListed(qSelectables, [this](ISelectable* p) { SlotSelectableDeleted(p); });
}

void CGruskBCDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetMask() != CUnsBlock::BCMask ||
        !CGruskSimulation::IsOpenGruskSimulation(pSelectable->GetSimulationId()))
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    // The refresh follows only when ForgetShown answers true; m_nSimulationId and m_qSelection are
    // handed over along with the deleted BC.
    if (m_qSelections.ForgetShown(nSimulationId, BCPair(int(pSelectable->GetItemId()), int(BCIndexOf(pSelectable))),
                                  true, m_nSimulationId, m_qSelection))
        SlotRefreshAll();
}

// Switches to the selection kept for the simulation. With none kept the id becomes -1 and the
// refresh takes its reset branch. A simulation that is not an open Grusk one makes the dock
// uneditable, so double-clicks are ignored, and closes it.
void CGruskBCDataDock::SetItem(qint64, qint64 nSimulationId)
{
    m_nSimulationId = m_qSelections.Has(nSimulationId) ? nSimulationId : -1;
    m_qSelection = m_qSelections.Get(nSimulationId);
    SlotRefreshAll();
    SetEditable(CGruskSimulation::IsOpenGruskSimulation(nSimulationId));
    if (!IsEditable())
        CloseDock();
}

// Drops the kept selections too, so a later SetItem has none to restore. The id -1 makes the next
// double-click count as a new selection even on the same BCs, and so refreshes the dock.
void CGruskBCDataDock::CloseDock()
{
    m_qSelections.Clear();
    m_nSimulationId = -1;
    hide();
}

void CGruskBCDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

// ---------------------------------------------------------------------------
// Transparency and colormap

void CGruskBCDataDock::SlotTransparencyChanged(int nValue)
{
    {
        // The spin box follows the slider during a drag as well; blocked, it does not set the
        // slider in return.
        const QSignalBlocker qBlock(m_pUi->m_pTransparencySpinBox);
        m_pUi->m_pTransparencySpinBox->setValue(nValue);
    }
    // A drag applies once, when the slider is let go.
    if (!m_bUpdating && m_nViewId != -1 &&
        m_qTransparencyHold.Take(nValue, m_pUi->m_pTransparencySlider->isSliderDown()))
        ApplyTransparency(nValue);
}

void CGruskBCDataDock::SlotTransparencySliderReleased()
{
    int nValue = 0;
    // Release hands back the value held during the drag in nValue; when it answers false there is
    // nothing to apply.
    if (!m_bUpdating && m_nViewId != -1 && m_qTransparencyHold.Release(nValue))
        ApplyTransparency(nValue);
}

void CGruskBCDataDock::ApplyTransparency(int nValue)
{
    UnsBCSelection::ApplyTransparency(m_nViewId, m_nSimulationId, m_qSelection, nValue);
}

void CGruskBCDataDock::on_m_pColormapB_clicked()
{
    ISelectable* pFace = FindFirstFace();
    if (!pFace)
        return;
    // Copied before the dialog opens, so the redraw at the end goes to the view where the edit
    // began even if m_nViewId has changed since.
    const qint64 nViewId = m_nViewId;
    CColormapDialog::EditSelectable(nViewId, m_nSimulationId, pFace);
    // Brings the button's icon up to date with the face's colormap.
    SlotRefreshAll();
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}
