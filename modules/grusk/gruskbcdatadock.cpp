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
#include "ui_gruskbcdatadock.h"

#include <QLabel>
#include <QLayout>

#include <cmath>
#include <limits>

const double CGruskBCDataDock::MultipleValue = std::numeric_limits<double>::lowest();

namespace {

const int s_nGruskBCTypeWall = 0;
const int s_nGruskBCType2D = 3;
const int s_nGruskBCNoType = 4;

QString GruskBCDockKey(int nIndex, const QString& sName)
{
    return QString("BC.%1.%2").arg(nIndex).arg(sName);
}

// The BC index of a face selectable; -1 for any other selectable.
qint64 GruskBCIndexOf(const ISelectable* pSelectable)
{
    const auto* pFace = dynamic_cast<const CUnsBCSelectable*>(pSelectable);
    return pFace ? pFace->GetBCIndex() : -1;
}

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
        return QStringList();
    }
}

} // namespace

CGruskBCDataDock::CGruskBCDataDock(QWidget* pParent)
    : CDockWidget(pParent)
    , m_pUi(new Ui::CGruskBCDataDock)
{
    m_pUi->setupUi(this);
    m_pUi->m_pToolBox->layout()->setSpacing(2);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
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
    delete m_pUi;
}

void CGruskBCDataDock::InitialiseDock()
{
    m_qSimulationIds.clear();
    m_qSelections.clear();
    m_qSelection.clear();
    m_nViewId = -1;
    m_nSimulationId = -1;
    m_bUpdating = true;
    connect(m_pUi->m_pTransparencySlider, &QSlider::valueChanged, this, &CGruskBCDataDock::SlotTransparencyChanged);
    connect(m_pUi->m_pTransparencySlider, &QSlider::sliderReleased, this,
            &CGruskBCDataDock::SlotTransparencySliderReleased);
    connect(m_pUi->m_pTransparencySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), m_pUi->m_pTransparencySlider,
            &QSlider::setValue);
    m_nPendingTransparency = 0;
    m_bTransparencyPending = false;
    m_pUi->m_pTypeCB->clear();
    for (int nType : GetGruskBCTypeValues())
        m_pUi->m_pTypeCB->addItem(GetGruskTableEntry(GetGruskBCTypeTexts(), nType));
    ClearParameterFields();
    m_bUpdating = false;

    m_pTitleT = new QLabel(this);
    m_pTitleT->setObjectName("m_pTitleT");
    m_pTitleT->setTextFormat(Qt::RichText);
    m_pTitleT->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    m_pTitleT->setOpenExternalLinks(false);
    m_pTitleT->setCursor(Qt::PointingHandCursor);
    m_pTitleT->setMinimumSize(200, 20);
    connect(m_pTitleT, &QLabel::linkActivated, this, [this] { ShowSelectedBoundaryNames(); });
}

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
    auto* pBlock = pSimulation ? dynamic_cast<CGruskUnsBlock*>(pSimulation->FindItem(qPair.first, -1)) : nullptr;
    return pBlock && pBlock->GetBCIndexes().contains(qPair.second) ? pBlock : nullptr;
}

QList<QPair<CGruskUnsBlock*, int>> CGruskBCDataDock::TargetBCs(const CGruskSimulation* pSimulation) const
{
    QList<QPair<CGruskUnsBlock*, int>> qTargets;
    if (!pSimulation)
        return qTargets;
    for (const BCPair& qPair : m_qSelection)
        for (CItem* pItem : pSimulation->GetItemLinkGroupEx(qPair.first, true))
            if (auto* pBlock = dynamic_cast<CGruskUnsBlock*>(pItem))
                qTargets.append({pBlock, qPair.second});
    return qTargets;
}

ISelectable* CGruskBCDataDock::FindFirstFace() const
{
    if (m_nViewId == -1 || m_qSelection.isEmpty())
        return nullptr;
    const BCPair& qFirst = m_qSelection.first();
    for (ISelectable* pSelectable : CSelectableManager::Instance()->GetSelectablesOfItem(
             m_nViewId, m_nSimulationId, qFirst.first, CUnsBlock::BCMask))
        if (GruskBCIndexOf(pSelectable) == qFirst.second)
            return pSelectable;
    return nullptr;
}

qint64 CGruskBCDataDock::GetSelectedBCInteger(const QString& sName, qint64 nDefault, qint64 nNone) const
{
    const CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation || m_qSelection.isEmpty())
        return nNone;
    qint64 nCommon = nNone;
    for (int n = 0; n < m_qSelection.size(); ++n) {
        const CGruskUnsBlock* pBlock = FindBCBlock(pSimulation, m_qSelection[n]);
        if (!pBlock)
            return nNone;
        const qint64 nValue = pBlock->GetInt(GruskBCDockKey(m_qSelection[n].second, sName), nDefault);
        if (n == 0)
            nCommon = nValue;
        else if (nValue != nCommon)
            return nNone;
    }
    return nCommon;
}

int CGruskBCDataDock::GetSelectedBCType() const
{
    return int(GetSelectedBCInteger("BCType", 0, s_nGruskBCNoType));
}

int CGruskBCDataDock::GetSelectedBCSubType() const
{
    return int(GetSelectedBCInteger("BCSubType", 1, GruskBCSubTypeNone_e));
}

double CGruskBCDataDock::GetSelectedBCParameter(const QString& sName) const
{
    const CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation || m_qSelection.isEmpty())
        return CUnsBlock::NotSet;
    double dCommon = CUnsBlock::NotSet;
    for (int n = 0; n < m_qSelection.size(); ++n) {
        const CGruskUnsBlock* pBlock = FindBCBlock(pSimulation, m_qSelection[n]);
        if (!pBlock)
            return CUnsBlock::NotSet;
        const double dValue = pBlock->GetBCParameter(m_qSelection[n].second, sName);
        if (n == 0)
            dCommon = dValue;
        else if (!(dValue == dCommon))
            return MultipleValue;
    }
    return dCommon;
}

// ---------------------------------------------------------------------------
// Writing

void CGruskBCDataDock::SetSelectedBCParameter(const QString& sName, CLineEdit* pEdit)
{
    if (m_bUpdating)
        return;
    const QString sText = pEdit->text();
    double dValue = CUnsBlock::NotSet;
    // Text that is not a number ("-Multiple-" left in the field included)
    // never reaches the data.
    if (!sText.trimmed().isEmpty() && !ParseFiniteNumber(sText, dValue))
        return;
    CGruskSimulation* pSimulation = FindSimulation();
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
    if (!pSimulation || nType == GetSelectedBCType())
        return;
    // The type, the sub-type it resets and every parameter it clears are
    // one undo step.
    pSimulation->startAction();
    for (const auto& qTarget : TargetBCs(pSimulation))
        qTarget.first->SetBCType(qTarget.second, nType);
    FillSubTypeComboBox(true);
    pSimulation->UpdateViews();
    m_pUi->m_pFlowConditionPage->setEnabled(nType == s_nGruskBCTypeWall || nType == s_nGruskBCType2D);
    if (nType == s_nGruskBCTypeWall)
        enableFieldsInParametersTab(GruskBCSubTypeTemperature_e);
    else if (nType == s_nGruskBCType2D)
        enableFieldsOf2D();
    else
        disableAll();
    pSimulation->endAction(false);
}

void CGruskBCDataDock::FillSubTypeComboBox(bool bApply)
{
    const QVector<int> qValues = GetGruskBCSubTypeValues(GetSelectedBCType());
    const bool bAny = !qValues.isEmpty();
    for (QWidget* pWidget : std::initializer_list<QWidget*>{m_pUi->m_pSubTypeT, m_pUi->m_pSubTypeCB}) {
        pWidget->setVisible(bAny);
        pWidget->setEnabled(bAny);
    }
    const CGruskSimulation* pSimulation = FindSimulation();
    if (!bAny || !pSimulation || m_qSelection.isEmpty() || !pSimulation->FindItem(m_qSelection.first().first, -1))
        return;
    m_bUpdating = true;
    m_pUi->m_pSubTypeCB->clear();
    for (int nValue : qValues)
        m_pUi->m_pSubTypeCB->addItem(GetGruskTableEntry(GetGruskBCSubTypeTexts(), nValue));
    m_pUi->m_pSubTypeCB->setCurrentIndex(0);
    m_bUpdating = false;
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
    for (const QString& sName : GruskWallFieldNames(eSubType))
        qEnabled << m_qParameterEdits.value(m_qParameterNames.indexOf(sName));
    changeVisibilityOfFields(qEnabled, m_qParameterEdits, m_qParameterNames);
}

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
    SetFieldsEnabled(true);
    m_bUpdating = true;
    const int nType = GetSelectedBCType();
    m_pUi->m_pTypeCB->setCurrentIndex(GetGruskBCTypeValues().indexOf(nType));
    FillSubTypeComboBox(false);
    m_bUpdating = true;
    const int nSubType = GetSelectedBCSubType();
    m_pUi->m_pSubTypeCB->setCurrentIndex(GetGruskBCSubTypeValues(nType).indexOf(nSubType));
    m_pUi->m_pFlowConditionPage->setEnabled(nType == s_nGruskBCTypeWall || nType == s_nGruskBCType2D);
    for (int n = 0; n < m_qParameterEdits.size(); ++n) {
        const double dValue = GetSelectedBCParameter(m_qParameterNames[n]);
        QString sText;
        if (dValue == MultipleValue)
            sText = tr("-Multiple-");
        else if (dValue != CUnsBlock::NotSet)
            sText = QString::number(dValue, 'g', 6);
        m_qParameterEdits[n]->setText(sText);
    }
    if (nType == s_nGruskBCTypeWall && nSubType != GruskBCSubTypeNone_e)
        enableFieldsInParametersTab(GruskBCSubType_e(nSubType));
    else if (nType == s_nGruskBCType2D)
        enableFieldsOf2D();

    if (ISelectable* pFace = FindFirstFace()) {
        const QList<IDrawable*> qDrawables = pFace->GetDrawables(false);
        const int nTransparency =
            qDrawables.isEmpty() ? 0 : int(std::floor((1.0 - qDrawables.first()->GetAlpha()) * 100.0 + 0.5));
        m_pUi->m_pTransparencySlider->setValue(nTransparency);
        {
            const QSignalBlocker qBlock(m_pUi->m_pTransparencySpinBox);
            m_pUi->m_pTransparencySpinBox->setValue(nTransparency);
        }
        if (!qDrawables.isEmpty()) {
            const QPixmap qPixmap = qDrawables.first()->GetColormap().CreatePixmap(18).scaled(
                18, 18, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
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
    const CGruskSimulation* pSimulation = FindSimulation();
    if (m_qSelection.isEmpty() || !pSimulation ||
        (m_qSelection.size() == 1 && !pSimulation->FindItem(m_qSelection.first().first, -1))) {
        m_pTitleT->setText(tr("Boundary: Not Selected"));
    } else if (m_qSelection.size() == 1) {
        const BCPair& qPair = m_qSelection.first();
        const CItem* pBlock = pSimulation->FindItem(qPair.first, -1);
        m_pTitleT->setText(tr("Boundary: %1").arg(pBlock->GetString(GruskBCDockKey(qPair.second, "Name"), QString())
                                                      .toHtmlEscaped()));
    } else {
        m_pTitleT->setText(tr("Boundary: <a href='show'>Multiple Selection</a>"));
    }
}

void CGruskBCDataDock::ShowSelectedBoundaryNames()
{
    const CGruskSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    QStringList qNames;
    for (const BCPair& qPair : m_qSelection)
        if (const CItem* pBlock = pSimulation->FindItem(qPair.first, -1))
            qNames << pBlock->GetString(GruskBCDockKey(qPair.second, "Name"), QString());
    UserPrompt()->Information(tr("Selected Items"), tr("Selected Boundary Conditions:\n") + qNames.join('\n'));
}

// ---------------------------------------------------------------------------
// Selection

void CGruskBCDataDock::SlotSelectableDoubleClicked(ISelectable* pSelectable)
{
    SlotSelectableDoubleClicked(QVector<ISelectable*>{pSelectable});
}

void CGruskBCDataDock::SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables)
{
    if (!IsEditable() || qSelectables.isEmpty() || !qSelectables.first())
        return;
    const qint64 nSimulationId = qSelectables.first()->GetSimulationId();
    if (!CGruskSimulation::IsOpenGruskSimulation(nSimulationId))
        return;
    QList<BCPair> qSelection;
    for (const ISelectable* pSelectable : qSelectables) {
        const qint64 nIndex = GruskBCIndexOf(pSelectable);
        if (!pSelectable || pSelectable->GetMask() != CUnsBlock::BCMask || nIndex < 0 ||
            pSelectable->GetSimulationId() != nSimulationId)
            return;
        qSelection.append({int(pSelectable->GetItemId()), int(nIndex)});
    }
    emit SignalCloseExcept(this);
    const int nStored = m_qSimulationIds.indexOf(nSimulationId);
    if (nStored >= 0) {
        m_qSelections[nStored] = qSelection;
    } else {
        m_qSimulationIds << nSimulationId;
        m_qSelections << qSelection;
    }
    if (nSimulationId != m_nSimulationId || qSelection != m_qSelection) {
        m_nViewId = qSelectables.first()->GetViewId();
        m_nSimulationId = nSimulationId;
        m_qSelection = qSelection;
        SlotRefreshAll();
    }
    show();
}

void CGruskBCDataDock::SlotSelectableDeleted(ISelectable* pSelectable)
{
    if (!pSelectable || pSelectable->GetMask() != CUnsBlock::BCMask ||
        !CGruskSimulation::IsOpenGruskSimulation(pSelectable->GetSimulationId()))
        return;
    const qint64 nSimulationId = pSelectable->GetSimulationId();
    const int nStored = m_qSimulationIds.indexOf(nSimulationId);
    if (nStored < 0)
        return;
    const BCPair qPair(int(pSelectable->GetItemId()), int(GruskBCIndexOf(pSelectable)));
    QList<BCPair>& qStored = m_qSelections[nStored];
    if (!qStored.contains(qPair))
        return;
    qStored.removeAll(qPair);
    const bool bCurrent = nSimulationId == m_nSimulationId;
    if (qStored.isEmpty()) {
        m_qSimulationIds.remove(nStored);
        m_qSelections.removeAt(nStored);
        if (bCurrent) {
            m_nSimulationId = -1;
            m_qSelection.clear();
            SlotRefreshAll();
        }
    } else if (bCurrent) {
        m_qSelection = qStored;
        SlotRefreshAll();
    }
}

void CGruskBCDataDock::SetItem(qint64, qint64 nSimulationId)
{
    const int nStored = m_qSimulationIds.indexOf(nSimulationId);
    m_nSimulationId = nStored >= 0 ? nSimulationId : -1;
    m_qSelection = nStored >= 0 ? m_qSelections[nStored] : QList<BCPair>();
    SlotRefreshAll();
    SetEditable(CGruskSimulation::IsOpenGruskSimulation(nSimulationId));
    if (!IsEditable())
        CloseDock();
}

void CGruskBCDataDock::CloseDock()
{
    m_qSimulationIds.clear();
    m_qSelections.clear();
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
        const QSignalBlocker qBlock(m_pUi->m_pTransparencySpinBox);
        m_pUi->m_pTransparencySpinBox->setValue(nValue);
    }
    if (m_bUpdating || m_nViewId == -1)
        return;
    // A drag applies once, when the slider is let go.
    if (m_pUi->m_pTransparencySlider->isSliderDown()) {
        m_nPendingTransparency = nValue;
        m_bTransparencyPending = true;
        return;
    }
    ApplyTransparency(nValue);
}

void CGruskBCDataDock::SlotTransparencySliderReleased()
{
    if (!m_bTransparencyPending || m_bUpdating || m_nViewId == -1)
        return;
    m_bTransparencyPending = false;
    ApplyTransparency(int(m_nPendingTransparency));
}

void CGruskBCDataDock::ApplyTransparency(int nValue)
{
    CSelectableManager* pManager = CSelectableManager::Instance();
    for (const BCPair& qPair : m_qSelection)
        for (ISelectable* pSelectable :
             pManager->GetSelectablesOfItem(m_nViewId, m_nSimulationId, qPair.first, CUnsBlock::BCMask))
            if (GruskBCIndexOf(pSelectable) == qPair.second)
                pSelectable->SetAlpha(100 - nValue, false);
    CWidgetManager::Instance()->RedrawViewers(m_nViewId, false, true);
}

void CGruskBCDataDock::on_m_pColormapB_clicked()
{
    ISelectable* pFace = FindFirstFace();
    if (!pFace)
        return;
    const qint64 nViewId = m_nViewId;
    CSelectableManager::Instance()->SelectSingle(nViewId, m_nSimulationId, pFace);
    {
        CColormapDialog qDialog;
        qDialog.Setup(nViewId, m_nSimulationId, true);
        UserPrompt()->RunDialog(qDialog);
    }
    SlotRefreshAll();
    CWidgetManager::Instance()->RedrawViewers(nViewId, false, true);
}
