/*
 * Shows the selected formations in a property panel and writes edits back to their packs.
 * RefreshAll fills the widgets under a refresh guard; the edit slots then check that a text really
 * changed, parse it, and store it between startAction and endAction so that it forms one undo
 * step. Reference values and the position name can be edited for several formations at once, while
 * the name, stages and child table need a single one. The stage box holds a position that is
 * turned into a stage id on each use, and the child table is tied to item ids through two parallel
 * lists.
 */
#include "modules/kovra/phantoms/formationdatadock.h"

#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "docks/lineedit.h"
#include "mainwindow/itempanel.h"
#include "mainwindow/itempaneldrag.h"
#include "mainwindow/tablewidget.h"
#include "mainwindow/widgetmanager.h"
#include "modules/kovra/phantoms/formation.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulation.h"

#include "ui_formationdatadock.h"

#include <QCursor>
#include <QLayout>
#include <QMimeData>

#include <limits>

namespace {

const DVector3D s_dFormationDockUnset(CFormation::NotSet, CFormation::NotSet, CFormation::NotSet);
// Stands for "the formations differ" in the common-value queries. It must not equal NotSet,
// because RefreshAll tells the two apart to show either an empty text or "-Multiple-".
constexpr double s_dFormationDockDiffer = -std::numeric_limits<double>::max();

// The kinds a formation holds: phantoms, zones, bodies, formations, vertices.
bool IsFormationChildMask(qint64 nMask)
{
    // The mask must equal one of these values exactly; a combination of kinds is refused.
    return nMask == 32 || nMask == 128 || nMask == 256 || nMask == 512 || nMask == 4096;
}

// One number as the C locale reads it, blanks around it ignored.
bool ReadFormationNumber(const QString& sText, double& dValue)
{
    bool bOk = false;
    // A failed conversion leaves 0 in dValue, which is a valid number too, so callers have to go
    // by the result and not by the value.
    dValue = QLocale::c().toDouble(sText.trimmed(), &bOk);
    return bOk;
}

QString FormationSpanText(double dValue)
{
    // An unset bound is shown as an empty text, never as 999999.
    return dValue == CFormation::NotSet ? QString() : QString::number(dValue, 'g', 6);
}

} // namespace

CFormationDataDock::CFormationDataDock(QWidget* pParent)
    : CItemDataDock(CKovraSimulation::ModuleId, CFormation::FormationMask, pParent)
    , m_pUi(new Ui::CFormationDataDock)
{
    {
        // setupUi connects the on_... slots by name, so filling the widgets can already call them.
        // The guard makes the slots that test m_bRefreshing return.
        CRefreshGuard qGuard(this);
        m_pUi->setupUi(this);
        CPreferences::Instance().ApplyFontIncToWidget(this, false);
        m_pUi->m_pToolBox->setCurrentIndex(0);
        if (QLayout* pLayout = m_pUi->m_pToolBox->layout())
            pLayout->setSpacing(2);
        // The table passes this id back with its drops, deletions and mouse releases, and the
        // handlers below ignore any id other than 0.
        m_pUi->m_pItemsInsideTable->m_nId = 0;
        m_pUi->m_pItemsInsideTable->m_pMimeHandler = this;
    }
    // These slots do not follow the on_object_signal naming, so setupUi does not connect them.
    connect(m_pUi->m_pItemsInsideTable, &CTableWidget::SignalDeleteItem, this, &CFormationDataDock::SlotDeleteItem);
    connect(m_pUi->m_pItemsInsideTable, &CTableWidget::SignalMouseRelease, this,
            &CFormationDataDock::SlotMouseRelease);
    ClearControls();
}

CFormationDataDock::~CFormationDataDock()
{
    delete m_pUi;
}

CFormation* CFormationDataDock::FindFormation() const
{
    return dynamic_cast<CFormation*>(FindSingleItem());
}

bool CFormationDataDock::IsAnalysis() const
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(FindSimulation());
    // Any mode but 0 counts as analysis. Without a Kovra simulation the answer is false, so it
    // does not show that there is something to edit; the callers test that separately.
    return pSimulation && pSimulation->GetMode() != 0;
}

// ---------------------------------------------------------------------------
// Filling the widgets

QWidget* CFormationDataDock::GetPickFocusWidget() const
{
    return m_pUi->m_pNameE;
}

void CFormationDataDock::RefreshAll()
{
    ISimulation* pSimulation = FindSimulation();
    CFormation* pFormation = FindFormation();
    const QVector<qint64>& qIds = GetItemIds();
    // With several ids the panel stays enabled even without a formation pointer, since the common
    // values come from the simulation. With one id or none, a missing formation empties the panel.
    if (!pSimulation || (qIds.size() <= 1 && !pFormation)) {
        ClearControls();
        SetControlsEnabled(false);
        return;
    }
    {
        CRefreshGuard qGuard(this);
        SetControlsEnabled(true);
        const bool bSingle = qIds.size() == 1;
        ShowEditText(m_pUi->m_pNameE, pFormation ? pFormation->GetText(0) : QString());
        m_pUi->m_pNameT->setEnabled(bSingle);
        m_pUi->m_pNameE->setEnabled(bSingle);
        ShowEditText(m_pUi->m_pPositionE, pFormation ? pFormation->GetPositionName() : QString());
        m_pUi->m_pPositionT->setEnabled(bSingle);
        m_pUi->m_pPositionE->setEnabled(bSingle);
        UpdateTitle();

        // Gives the shared area, NotSet when there is none, or the differ value. Areas 2 and 2
        // show "2", areas 2 and 3 show "-Multiple-".
        const double dArea =
            pSimulation->GetItemsDouble(qIds, "1D.RefArea", CFormation::NotSet, s_dFormationDockDiffer);
        ShowEditText(m_pUi->m_pRefAreaE, dArea == CFormation::NotSet     ? QString()
                                         : dArea == s_dFormationDockDiffer ? QStringLiteral("-Multiple-")
                                                                           : QString::number(dArea, 'g', 10));
        const DVector3D dDiffer(s_dFormationDockDiffer, s_dFormationDockDiffer, s_dFormationDockDiffer);
        const auto fVectorText = [&](const char* szKey) {
            // Both marker vectors carry their marker in all three components, so testing x is
            // enough. A real vector is shown as "1, 2, 3", a form that ParseVectorText reads back
            // with the comma as separator.
            const DVector3D d = pSimulation->GetItemsVector(qIds, szKey, s_dFormationDockUnset, dDiffer);
            if (d.x == CFormation::NotSet)
                return QString();
            if (d.x == s_dFormationDockDiffer)
                return QStringLiteral("-Multiple-");
            return QString("%1, %2, %3")
                .arg(QString::number(d.x, 'g', 6), QString::number(d.y, 'g', 6), QString::number(d.z, 'g', 6));
        };
        ShowEditText(m_pUi->m_pRefLengthE, fVectorText("1D.RefLength"));
        ShowEditText(m_pUi->m_pRefPointE, fVectorText("1D.RefPoint"));
        FillItemsInsideTable();

        m_pUi->m_pStagesT->setEnabled(pFormation);
        m_pUi->m_pStageAddB->setEnabled(pFormation);
        // A refresh moves the stage box to the last stage, whatever stage was shown before it.
        ShowStageCount(pFormation ? pFormation->GetStageIds().size() : 0, true);
    }
    // Runs after the guard's block has ended: under the guard the slot would return at once and
    // the span fields would keep the texts of the stage shown before.
    on_m_pStagesE_valueChanged(m_pUi->m_pStagesE->value());
    update();
}

void CFormationDataDock::ShowStageCount(int nCount, bool bShowLast)
{
    // setRange and setValue can emit valueChanged, which the guard silences. Callers therefore
    // call on_m_pStagesE_valueChanged themselves afterwards to load the spans.
    CRefreshGuard qGuard(this);
    m_pUi->m_pStagesE->setEnabled(nCount > 0);
    m_pUi->m_pStageData->setEnabled(nCount > 0);
    m_pUi->m_pStageRemoveB->setEnabled(nCount > 0);
    // Position 0 exists only while there are no stages. Otherwise the positions start at 1, and
    // shrinking the range pulls the value along: position 3 becomes 2 when two stages remain.
    if (nCount == 0)
        m_pUi->m_pStagesE->setRange(0, 0);
    else
        m_pUi->m_pStagesE->setRange(1, nCount);
    if (bShowLast)
        m_pUi->m_pStagesE->setValue(nCount);
}

void CFormationDataDock::ClearControls()
{
    {
        CRefreshGuard qGuard(this);
        for (CLineEdit* pEdit : {m_pUi->m_pRefAreaE, m_pUi->m_pRefLengthE, m_pUi->m_pRefPointE})
            ShowEditText(pEdit, QString());
        ShowEditText(m_pUi->m_pNameE, QString());
        ShowEditText(m_pUi->m_pPositionE, QString());
        // Dropping the rows deletes their cells, so the list of cell pointers has to be emptied
        // with them, and the id list too because it runs parallel.
        m_pUi->m_pItemsInsideTable->setRowCount(0);
        m_nChildIdList.clear();
        m_ChildCells.clear();
        setWindowTitle(tr("Formation: Not Selected"));
    }
    update();
}

void CFormationDataDock::SetControlsEnabled(bool bEnable)
{
    // The stage widgets are left out here: RefreshAll and ShowStageCount set them from the
    // formation and its number of stages.
    const QList<QWidget*> qWidgets{m_pUi->m_pNameT,       m_pUi->m_pNameE,      m_pUi->m_pPositionT,
                                   m_pUi->m_pPositionE,   m_pUi->m_pRefAreaT,   m_pUi->m_pRefAreaE,
                                   m_pUi->m_pRefLengthT,  m_pUi->m_pRefLengthE, m_pUi->m_pRefLengthB,
                                   m_pUi->m_pRefPointT,   m_pUi->m_pRefPointE,  m_pUi->m_pRefPointB,
                                   m_pUi->m_pItemsInsideTable};
    for (QWidget* pWidget : qWidgets)
        pWidget->setEnabled(bEnable);
}

void CFormationDataDock::UpdateTitle()
{
    const QVector<qint64>& qIds = GetItemIds();
    if (qIds.size() > 1) {
        setWindowTitle(tr("Formation: Multiple Selection"));
        return;
    }
    const CFormation* pFormation = FindFormation();
    setWindowTitle(pFormation ? tr("Formation: %1").arg(pFormation->GetDisplayText())
                              : tr("Formation: Not Selected"));
}

void CFormationDataDock::FillItemsInsideTable()
{
    CTableWidget* pTable = m_pUi->m_pItemsInsideTable;
    // Entry i of m_ChildCells is the cell of child i in m_nChildIdList. Sorting moves the rows but
    // not these lists, so a cell is matched to its id by pointer and never by row number.
    m_nChildIdList.clear();
    m_ChildCells.clear();
    ISimulation* pSimulation = FindSimulation();
    const CFormation* pFormation = FindFormation();
    const QVector<qint64> qChildren = pFormation ? pFormation->GetChildIds(-1, false) : QVector<qint64>();
    pTable->setRowCount(qChildren.size());
    // With sorting on, each setItem could move rows at once, and the next child would be put into
    // a row already filled.
    pTable->setSortingEnabled(false);
    pTable->setEnabled(pFormation);
    IModuleInterface* pModule =
        pSimulation ? CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), pSimulation->GetModuleId())
                    : nullptr;
    for (qint64 nId : qChildren) {
        const CItem* pChild = pSimulation->FindItem(nId, -1);
        // An id without an item gets no row. Rows are numbered by the cells made so far, which
        // keeps them and both lists without gaps.
        if (!pChild)
            continue;
        auto* pCell = new QTableWidgetItem(pChild->GetDisplayText());
        CPreferences::Instance().ApplyFontIncToTableItem(pCell, false);
        pCell->setData(Qt::DecorationRole, pModule ? pModule->GetItemTypeIcon(pChild->GetSelectableMask()) : QIcon());
        pCell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDropEnabled);
        // The table takes ownership of the cell; m_ChildCells only refers to it.
        pTable->setItem(m_ChildCells.size(), 0, pCell);
        m_nChildIdList.append(nId);
        m_ChildCells.append(pCell);
    }
    pTable->setSortingEnabled(true);
    // Cuts the rows reserved for skipped ids: five ids with one not found leave four rows.
    pTable->setRowCount(m_ChildCells.size());
}

// ---------------------------------------------------------------------------
// Name, position and reference values

void CFormationDataDock::on_m_pNameE_editingFinished()
{
    const QString sText = m_pUi->m_pNameE->text();
    CFormation* pFormation = FindFormation();
    // An empty name is refused, and an unchanged one returns here so that leaving the field makes
    // no undo step.
    if (m_bRefreshing || sText.isEmpty() || !pFormation || sText == pFormation->GetText(0))
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pFormation->SetText(0, sText);
    // The name belongs to the data linked formations share. It is passed on before endAction so
    // that the partners change in the same undo step.
    if (pFormation->IsLinked())
        pSimulation->PropagateLinkedData(pFormation->GetId());
    pSimulation->endAction(false);
    ShowEditText(m_pUi->m_pNameE, sText);
    pFormation->RefreshSelectables(-1);
    CWidgetManager::Instance()->RefreshDockWidgets();
    UpdateTitle();
}

void CFormationDataDock::on_m_pPositionE_editingFinished()
{
    ISimulation* pSimulation = FindSimulation();
    if (m_bRefreshing || !pSimulation || !IsEditTextChanged(m_pUi->m_pPositionE))
        return;
    const QString sText = m_pUi->m_pPositionE->text();
    pSimulation->startAction();
    // The position name is not among the values linked formations share, so nothing is propagated.
    // Formations that already have it are left alone.
    for (CItem* pItem : FindItems()) {
        auto* pFormation = dynamic_cast<CFormation*>(pItem);
        if (!pFormation || pFormation->GetPositionName() == sText)
            continue;
        pFormation->SetPositionName(sText);
        pFormation->RefreshSelectables(-1);
    }
    pSimulation->endAction(false);
    ShowEditText(m_pUi->m_pPositionE, sText);
    CWidgetManager::Instance()->RefreshDockWidgets();
    UpdateTitle();
}

void CFormationDataDock::on_m_pCloseB_clicked()
{
    CloseDock();
}

void CFormationDataDock::on_m_pRefAreaE_editingFinished()
{
    ISimulation* pSimulation = FindSimulation();
    CLineEdit* pEdit = m_pUi->m_pRefAreaE;
    if (m_bRefreshing || !pSimulation || !IsEditTextChanged(pEdit))
        return;
    double dArea = CFormation::NotSet;
    // A blank text keeps NotSet and so removes the area. A text that is no number, such as
    // "-Multiple-", returns before the undo step is opened.
    if (!pEdit->text().trimmed().isEmpty() && !ReadFormationNumber(pEdit->text(), dArea))
        return;
    pSimulation->startAction();
    // Every shown formation gets the same area, which also ends a "-Multiple-" state.
    for (CItem* pItem : FindItems()) {
        pItem->SetDouble("1D.RefArea", dArea, CFormation::NotSet);
        if (pItem->IsLinked())
            pSimulation->PropagateLinkedData(pItem->GetId());
    }
    pSimulation->endAction(false);
    ShowEditText(pEdit, pEdit->text());
}

DVector3D CFormationDataDock::ParseVectorText(const QString& sText, QChar cSeparator, bool& bOk)
{
    bOk = true;
    // An empty text unsets the vector. Blanks alone do not: they trim to a single empty part,
    // which is not a number and fails.
    if (sText.isEmpty())
        return s_dFormationDockUnset;
    const QStringList qParts = sText.trimmed().split(cSeparator);
    // One to three parts are accepted and missing ones stay 0, so "1 2" gives (1, 2, 0). Four
    // parts fail, and so does "1  2" with two blanks, because the part between them is empty.
    bOk = !qParts.isEmpty() && qParts.size() <= 3;
    DVector3D dVector(0, 0, 0);
    // Stops at the first bad part. The vector may then be partly filled, so it counts only when
    // bOk is true.
    for (int i = 0; bOk && i < qParts.size(); ++i)
        bOk = ReadFormationNumber(qParts.at(i), dVector[i]);
    return dVector;
}

void CFormationDataDock::ApplyReferenceVector(CLineEdit* pEdit, const char* szKey)
{
    // Only a text the user changed (or a picked point) is stored: the shown
    // text is rounded to 6 digits and must not replace a stored value.
    ISimulation* pSimulation = FindSimulation();
    if (!pSimulation || !IsEditTextChanged(pEdit))
        return;
    bool bOk = false;
    // Blanks are tried first, then commas. "1, 2, 3" splits at the blanks into "1,", which is no
    // number, so the second pass reads it; blanks left around the parts do no harm there.
    DVector3D dVector = ParseVectorText(pEdit->text(), QLatin1Char(' '), bOk);
    if (!bOk)
        dVector = ParseVectorText(pEdit->text(), QLatin1Char(','), bOk);
    if (!bOk)
        return;
    pSimulation->startAction();
    for (CItem* pItem : FindItems()) {
        pItem->SetDVector3D(QLatin1String(szKey), dVector, s_dFormationDockUnset);
        if (pItem->IsLinked())
            pSimulation->PropagateLinkedData(pItem->GetId());
    }
    pSimulation->endAction(false);
    ShowEditText(pEdit, pEdit->text());
}

void CFormationDataDock::on_m_pRefLengthE_editingFinished()
{
    ApplyReferenceVector(m_pUi->m_pRefLengthE, "1D.RefLength");
}

void CFormationDataDock::on_m_pRefPointE_editingFinished()
{
    ApplyReferenceVector(m_pUi->m_pRefPointE, "1D.RefPoint");
}

void CFormationDataDock::on_m_pRefLengthB_clicked()
{
    // Remembers which field the pick is for, 0 for the length and 1 for the point, before the
    // panel asks for the click. The answer arrives later in ReceiveMouseClick.
    m_nPickTarget = 0;
    emit SignalMouseClickReceiver(this);
}

void CFormationDataDock::on_m_pRefPointB_clicked()
{
    m_nPickTarget = 1;
    emit SignalMouseClickReceiver(this);
}

void CFormationDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // The guard holds m_bRefreshing during the store below. That works because
    // ApplyReferenceVector does not test the flag; with such a test there, picked points would be
    // dropped.
    CRefreshGuard qGuard(this);
    // The receiver is withdrawn before the checks, so the panel stops waiting for clicks even if
    // the selection is gone by now.
    emit SignalMouseClickReceiver(nullptr);
    if (!FindSimulation() || GetItemIds().isEmpty())
        return;
    // The point is stored by way of this text, so it keeps 6 significant digits: 0.12345678
    // arrives as 0.123457. The blanks match the first pass of the parser.
    const QString sText = QString("%1 %2 %3")
                              .arg(QString::number(dPoint.x, 'g', 6), QString::number(dPoint.y, 'g', 6),
                                   QString::number(dPoint.z, 'g', 6));
    if (m_nPickTarget == 0) {
        // Set with setText and not ShowEditText, because the text has to count as changed for
        // ApplyReferenceVector to store it.
        m_pUi->m_pRefLengthE->setText(sText);
        on_m_pRefLengthE_editingFinished();
    } else if (m_nPickTarget == 1) {
        m_pUi->m_pRefPointE->setText(sText);
        on_m_pRefPointE_editingFinished();
    }
}

// ---------------------------------------------------------------------------
// Motion stages

qint64 CFormationDataDock::ShownStageId() const
{
    const CFormation* pFormation = FindFormation();
    // The box shows a position counted from 1, not an id. With stages 1, 3 and 4, position 2 means
    // stage 3. No single formation, or a position outside the list, gives -1.
    const int nPosition = m_pUi->m_pStagesE->value();
    if (!pFormation || nPosition < 1)
        return -1;
    const QVector<qint64> qStages = pFormation->GetStageIds();
    return nPosition <= qStages.size() ? qStages.at(nPosition - 1) : -1;
}

void CFormationDataDock::on_m_pStagesE_valueChanged(int)
{
    const CFormation* pFormation = FindFormation();
    const qint64 nStage = ShownStageId();
    // Without a stage the span fields keep their texts; ShowStageCount has disabled their group by
    // then.
    if (m_bRefreshing || !pFormation || nStage == -1)
        return;
    CRefreshGuard qGuard(this);
    ShowEditText(m_pUi->m_pSpanStartE,
                 FormationSpanText(pFormation->GetDouble(QString("Stage.%1.SpanMin").arg(nStage), CFormation::NotSet)));
    ShowEditText(m_pUi->m_pSpanEndE,
                 FormationSpanText(pFormation->GetDouble(QString("Stage.%1.SpanMax").arg(nStage), CFormation::NotSet)));
}

void CFormationDataDock::on_m_pStageAddB_clicked()
{
    CFormation* pFormation = FindFormation();
    if (!pFormation)
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    pFormation->AddStage();
    pSimulation->endAction(false);
    // The undo step may have rebuilt the item.
    pFormation = FindFormation();
    // The new stage is last in order, so moving to the last position shows it.
    ShowStageCount(pFormation ? pFormation->GetStageIds().size() : 0, true);
    on_m_pStagesE_valueChanged(m_pUi->m_pStagesE->value());
}

void CFormationDataDock::on_m_pStageRemoveB_clicked()
{
    CFormation* pFormation = FindFormation();
    if (!pFormation || m_pUi->m_pStagesE->value() == 0)
        return;
    ISimulation* pSimulation = FindSimulation();
    // The id is looked up before the removal, since afterwards the same position names the next
    // stage or none.
    const qint64 nStage = ShownStageId();
    pSimulation->startAction();
    pFormation->RemoveStage(nStage);
    pSimulation->endAction(false);
    pFormation = FindFormation();
    // The position is kept where it can be: removing stage 2 of 3 shows the former third stage at
    // position 2, and removing the last one moves to the stage before it. The formation is looked
    // up again as after adding.
    ShowStageCount(pFormation ? pFormation->GetStageIds().size() : 0, false);
    on_m_pStagesE_valueChanged(m_pUi->m_pStagesE->value());
}

void CFormationDataDock::ApplySpan(CLineEdit* pEdit, const char* szName)
{
    CFormation* pFormation = FindFormation();
    const qint64 nStage = ShownStageId();
    // Checked before the undo step opens, so an invalid or untouched text, or a missing stage,
    // leaves no empty step behind.
    if (m_bRefreshing || !pFormation || nStage == -1 || !pEdit->IsValueValid() || !IsEditTextChanged(pEdit))
        return;
    ISimulation* pSimulation = FindSimulation();
    pSimulation->startAction();
    // Stages are not shared between linked formations, so unlike the reference values this is not
    // propagated.
    pFormation->SetDouble(QString("Stage.%1.%2").arg(nStage).arg(QLatin1String(szName)), pEdit->GetValue(),
                          CFormation::NotSet);
    pSimulation->endAction(false);
    ShowEditText(pEdit, pEdit->text());
}

void CFormationDataDock::on_m_pSpanStartE_editingFinished()
{
    ApplySpan(m_pUi->m_pSpanStartE, "SpanMin");
}

void CFormationDataDock::on_m_pSpanEndE_editingFinished()
{
    ApplySpan(m_pUi->m_pSpanEndE, "SpanMax");
}

// ---------------------------------------------------------------------------
// Items inside

void CFormationDataDock::DropMimeData(qint64 nTableId, const QMimeData* pMime)
{
    CFormation* pFormation = FindFormation();
    SItemPanelDrag sDrag;
    if (!pFormation || !ReadItemListDrag(pMime, sDrag))
        return;
    // Item ids have a meaning only within their own simulation, so a drag from another one is
    // refused, as is a drag from any source but the item panel.
    if (sDrag.m_nTag != ItemPanelDragSource || sDrag.m_nSimulationId != GetSimulationId() ||
        sDrag.m_qItemIds.isEmpty() || nTableId != 0)
        return;
    ISimulation* pSimulation = FindSimulation();
    QVector<qint64> qAdd;
    for (int i = 0; i < sDrag.m_qItemIds.size(); ++i) {
        const qint64 nId = sDrag.m_qItemIds.at(i);
        // The masks run parallel to the dragged ids. Kinds a formation does not hold, present
        // children, repeated ids and ids without an item are left out; if nothing remains, no undo
        // step is made.
        if (IsFormationChildMask(sDrag.m_qMasks.at(i)) && !m_nChildIdList.contains(nId) && !qAdd.contains(nId) &&
            pSimulation->FindItem(nId, -1))
            qAdd.append(nId);
    }
    if (qAdd.isEmpty())
        return;
    pSimulation->startAction();
    {
        // The scope ends with this block, so it is closed before endAction runs.
        const CItemPanel::CDeferScope qDeferRows(pSimulation->GetId());
        pFormation->AddChildren(qAdd, false);
    }
    pSimulation->endAction(false);
    FillItemsInsideTable();
}

QVector<qint64> CFormationDataDock::SelectedChildIds() const
{
    QVector<qint64> qIds;
    for (QTableWidgetItem* pCell : m_pUi->m_pItemsInsideTable->selectedItems()) {
        // Cells that are not in the list give -1 and are passed over.
        const int nIndex = m_ChildCells.indexOf(pCell);
        if (nIndex >= 0 && !qIds.contains(m_nChildIdList.at(nIndex)))
            qIds.append(m_nChildIdList.at(nIndex));
    }
    return qIds;
}

void CFormationDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId)
{
    ISimulation* pSimulation = FindSimulation();
    CItem* pFirst = pSimulation && !GetItemIds().isEmpty() ? pSimulation->FindItem(GetItemIds().first(), -1) : nullptr;
    if (!pFirst || IsAnalysis() || nTableId != 0)
        return;
    QVector<qint64> qRemoved;
    // The ids are collected first, because refilling the table deletes the cells that qItems
    // points to.
    for (QTableWidgetItem* pCell : qItems) {
        const int nIndex = m_ChildCells.indexOf(pCell);
        if (nIndex >= 0 && !qRemoved.contains(m_nChildIdList.at(nIndex)))
            qRemoved.append(m_nChildIdList.at(nIndex));
    }
    m_pUi->m_pItemsInsideTable->clearSelection();
    if (qRemoved.isEmpty())
        return;
    pSimulation->startAction();
    for (qint64 nId : qRemoved)
        pFirst->RemoveChild(nId);
    pSimulation->endAction(false);
    // Refills the child table and both lists along with the rest of the panel.
    RefreshAll();
}

void CFormationDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId)
{
    // The menu needs exactly one formation in a simulation open for editing; the second action
    // changes its children.
    if (eButton != Qt::RightButton || nTableId != 0 || GetItemIds().size() != 1 || !FindSimulation() ||
        IsAnalysis())
        return;
    m_pUi->actionSelect_Items->setEnabled(!m_pUi->m_pItemsInsideTable->selectedItems().isEmpty());
    UserPrompt()->RunActionMenu({m_pUi->actionSelect_Items, m_pUi->actionModify_Items_Inside}, QCursor::pos());
}

void CFormationDataDock::on_actionSelect_Items_triggered()
{
    if (!FindSimulation())
        return;
    CSelectableManager::Instance()->SelectItems(FindActiveViewId(), GetSimulationId(), SelectedChildIds());
}

void CFormationDataDock::on_actionModify_Items_Inside_triggered()
{
    CFormation* pFormation = FindFormation();
    if (!pFormation)
        return;
    ISimulation* pSimulation = FindSimulation();
    const qint64 nViewId = FindActiveViewId();
    QVector<qint64> qChildren;
    for (qint64 nKind : {0, 1, 3})
        qChildren += pFormation->GetChildIds(nKind, false);
    // The check list works with selectables of one view, while a formation holds item ids. The
    // children are translated here and the checked entries are translated back below, with the
    // same view id both times.
    const QVector<qint64> qPreset = pSimulation->GetSelectableIdsOfItems(qChildren, nViewId);
    CCheckList qDialog;
    qDialog.setWindowTitle(tr("Formation: %1").arg(pFormation->GetDisplayText()));
    qDialog.SetupBySelectableMask(true, GetSimulationId(), nViewId, tr("Check Formation Items Inside"),
                                  {128, 256, 32}, qPreset, QVector<qint64>());
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The dialog may have outlived the formation.
    pFormation = FindFormation();
    // The simulation is looked up again as well, since the pointer from before the dialog may no
    // longer hold.
    pSimulation = FindSimulation();
    if (!pFormation || !pSimulation)
        return;
    const QVector<qint64> qChecked = pSimulation->GetItemIdsOfSelectables(qDialog.m_qCheckedIdList, nViewId);
    m_pUi->m_pItemsInsideTable->clearSelection();
    // A copy, as both differences are taken against the children shown before the change. With 1,
    // 2, 3 shown and 2, 3, 5 checked, 1 is removed, 5 is added, and 2 and 3 are not touched.
    const QVector<qint64> qOld = m_nChildIdList;
    const QSet<qint64> qCheckedSet(qChecked.cbegin(), qChecked.cend());
    const QSet<qint64> qOldSet(qOld.cbegin(), qOld.cend());
    QVector<qint64> qRemove;
    QVector<qint64> qAdd;
    for (qint64 nId : qOld)
        if (!qCheckedSet.contains(nId))
            qRemove.append(nId);
    for (qint64 nId : qChecked)
        if (!qOldSet.contains(nId))
            qAdd.append(nId);
    // Removal and addition share one undo step, so a single undo brings back the former set of
    // children.
    pSimulation->startAction();
    {
        const CItemPanel::CDeferScope qDeferRows(pSimulation->GetId());
        pFormation->RemoveChildren(qRemove);
        pFormation->AddChildren(qAdd, false);
    }
    pSimulation->endAction(false);
    FillItemsInsideTable();
}

void CFormationDataDock::OnSelectableDeleted(ISelectable* pSelectable)
{
    // Both ids are compared, because an item of another simulation may carry the same number.
    // Deletions of items that are not listed leave the table as it is.
    if (m_nChildIdList.contains(pSelectable->GetItemId()) && pSelectable->GetSimulationId() == GetSimulationId())
        FillItemsInsideTable();
}
