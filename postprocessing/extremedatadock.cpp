/*
 * Shows the bound extreme point and writes the user's changes back to it. RefreshDock carries the
 * point's state into the widgets; the slots go the other way, changing the point and then calling
 * RedrawView. m_bUpdatingWidgets keeps the two directions apart: it is raised while the dock fills
 * its widgets, and the slots for size, colours and check boxes do nothing meanwhile. After a
 * change of variable or of searched selectables, UpdateExtremeDisplay reads the results again. No
 * pointer to the point is kept between calls, because it can go away, for instance while a dialog
 * is open.
 */
#include "postprocessing/extremedatadock.h"

#include "ui_extremedatadock.h"

#include "core/item.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/extremepointcreator.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <QColor>
#include <QScopedValueRollback>

CExtremeDataDock::CExtremeDataDock(QWidget* pParent) : CDerivedDataDock(4, pParent), m_pUi(new Ui::CExtremeDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    // Only the close button is handed over. The first three places take the transparency slider,
    // its spin box and the colormap button, which this dock does not have.
    ConnectCommonWidgets(nullptr, nullptr, nullptr, m_pUi->m_pCloseB, nullptr, nullptr);
    connect(m_pUi->m_pItemList, &CTableWidget::SignalDeleteItem, this, &CExtremeDataDock::SlotDeleteItem);
    connect(m_pUi->m_pItemList, &CTableWidget::SignalMouseRelease, this, &CExtremeDataDock::SlotMouseRelease);
    // Drops on the list are handled by the dock itself, in DropMimeData. The list takes drops but
    // starts no drags, so rows cannot be pulled out of it.
    m_pUi->m_pItemList->m_pMimeHandler = this;
    m_pUi->m_pItemList->setAcceptDrops(true);
    m_pUi->m_pItemList->setDragEnabled(false);
    {
        // ClearDisplay raises the same flag. Each guard restores the value it found, so the inner
        // one leaves the flag raised and this one lowers it again.
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        ClearDisplay();
    }
    SetControlsEnabled(false);
}

CExtremeDataDock::~CExtremeDataDock()
{
    delete m_pUi;
}

// Null when nothing is bound or when the bound selectable is of another type, so callers test the
// result before using it.
CExtremePointSelectable* CExtremeDataDock::ExtremePoint() const
{
    return dynamic_cast<CExtremePointSelectable*>(GetBoundSelectable());
}

// QColor::name() gives #rrggbb without alpha, so a half transparent red, (255, 0, 0, 128), shows
// on the button as plain #ff0000.
void CExtremeDataDock::SetColorButtonStyle(QPushButton* pButton, const QColor& qColor)
{
    pButton->setStyleSheet(QString("background-color: %1; border: 1px solid gray;").arg(qColor.name()));
}

// Depends on the bound simulation as well as on the argument, so it has to run again when the
// binding changes; RefreshDock does that. The tooltip explains a disabled Add Point button only
// while a point is bound, and is emptied otherwise.
void CExtremeDataDock::SetControlsEnabled(bool bEnabled)
{
    for (QWidget* pWidget :
         {static_cast<QWidget*>(m_pUi->m_pVariableT), static_cast<QWidget*>(m_pUi->m_pVariableE),
          static_cast<QWidget*>(m_pUi->m_pVariableB), static_cast<QWidget*>(m_pUi->m_pMinGroupBox),
          static_cast<QWidget*>(m_pUi->m_pMaxGroupBox), static_cast<QWidget*>(m_pUi->m_pItemList),
          static_cast<QWidget*>(m_pUi->m_pSizeSB), static_cast<QWidget*>(m_pUi->m_pMinColorB),
          static_cast<QWidget*>(m_pUi->m_pMaxColorB), static_cast<QWidget*>(m_pUi->m_pShowLabelCB)})
        pWidget->setEnabled(bEnabled);
    // Add Point acts only where the simulation makes extreme points.
    const bool bCanAdd = dynamic_cast<IExtremePointCreator*>(GetBoundSimulation()) != nullptr;
    m_pUi->m_pAddPointB->setEnabled(bEnabled && bCanAdd);
    m_pUi->m_pAddPointB->setToolTip(bEnabled && !bCanAdd ? tr("This simulation does not create extreme points")
                                                         : QString());
}

// The size, the colours and the check boxes keep what they last showed; RefreshDock disables the
// controls right after calling this.
void CExtremeDataDock::ClearDisplay()
{
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    m_pUi->m_pVariableE->clear();
    for (QLineEdit* pEdit : {m_pUi->m_pMinItemE, m_pUi->m_pMinXE, m_pUi->m_pMinYE, m_pUi->m_pMinZE, m_pUi->m_pMinIE,
                             m_pUi->m_pMinJE, m_pUi->m_pMinKE, m_pUi->m_pMinValueE, m_pUi->m_pMaxItemE,
                             m_pUi->m_pMaxXE, m_pUi->m_pMaxYE, m_pUi->m_pMaxZE, m_pUi->m_pMaxIE, m_pUi->m_pMaxJE,
                             m_pUi->m_pMaxKE, m_pUi->m_pMaxValueE})
        pEdit->clear();
    // The grid index fields stay hidden until ShowExtreme finds that they apply.
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pUi->m_pMinIJKLabel), static_cast<QWidget*>(m_pUi->m_pMinIE),
                             static_cast<QWidget*>(m_pUi->m_pMinJE), static_cast<QWidget*>(m_pUi->m_pMinKE),
                             static_cast<QWidget*>(m_pUi->m_pMaxIJKLabel), static_cast<QWidget*>(m_pUi->m_pMaxIE),
                             static_cast<QWidget*>(m_pUi->m_pMaxJE), static_cast<QWidget*>(m_pUi->m_pMaxKE)})
        pWidget->setVisible(false);
    ClearSubjectRows(m_pUi->m_pItemList);
    setWindowTitle("Extreme Point: Not Selected");
    update();
}

// Without a point the dock is emptied and disabled. With one, the controls are enabled first and
// then filled under the guard.
void CExtremeDataDock::RefreshDock()
{
    CExtremePointSelectable* pPoint = ExtremePoint();
    setWindowTitle(pPoint ? "Modify Extreme Point" : "Extreme Point: Not Selected");
    if (!pPoint) {
        ClearDisplay();
        SetControlsEnabled(false);
        return;
    }
    SetControlsEnabled(true);
    {
        // setValue and setChecked emit the signals that the slots below listen to. Without the
        // guard, filling the dock would write values back to the point and redraw the view each
        // time.
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        UpdateExtremeDisplay();
        SlotRefreshRelativeLists();
        // A size of zero or less is shown as 10. The guard keeps this a display value: a point of
        // size 0 still has size 0 until the user changes the box.
        m_pUi->m_pSizeSB->setValue(pPoint->GetPointSize() > 0.0 ? pPoint->GetPointSize() : 10.0);
        SetColorButtonStyle(m_pUi->m_pMinColorB, pPoint->GetMinColor());
        SetColorButtonStyle(m_pUi->m_pMaxColorB, pPoint->GetMaxColor());
        m_pUi->m_pShowLabelCB->setChecked(pPoint->IsShowLabel());
        m_pUi->m_pShowMinCB->setChecked(pPoint->IsShowMin());
        m_pUi->m_pShowMaxCB->setChecked(pPoint->IsShowMax());
    }
    update();
}

// Fills one result group: 0 is the minimum, any other value the maximum. Both share this code by
// choosing their widgets first and the matching half of the result record later.
void CExtremeDataDock::ShowExtreme(int nWhich, bool bShowIndex)
{
    CExtremePointSelectable* pPoint = ExtremePoint();
    const bool bMin = nWhich == 0;
    QLineEdit* pItemE = bMin ? m_pUi->m_pMinItemE : m_pUi->m_pMaxItemE;
    QLineEdit* aPointE[3] = {bMin ? m_pUi->m_pMinXE : m_pUi->m_pMaxXE, bMin ? m_pUi->m_pMinYE : m_pUi->m_pMaxYE,
                             bMin ? m_pUi->m_pMinZE : m_pUi->m_pMaxZE};
    QLineEdit* aIndexE[3] = {bMin ? m_pUi->m_pMinIE : m_pUi->m_pMaxIE, bMin ? m_pUi->m_pMinJE : m_pUi->m_pMaxJE,
                             bMin ? m_pUi->m_pMinKE : m_pUi->m_pMaxKE};
    QLineEdit* pValueE = bMin ? m_pUi->m_pMinValueE : m_pUi->m_pMaxValueE;
    QWidget* pIndexLabel = bMin ? m_pUi->m_pMinIJKLabel : m_pUi->m_pMaxIJKLabel;
    // Visibility is settled before the early return below, so the index fields follow the grid
    // type even when there is no result.
    pIndexLabel->setVisible(bShowIndex);
    for (QLineEdit* pEdit : aIndexE)
        pEdit->setVisible(bShowIndex);
    const int nIndex = pPoint ? pPoint->FindExtremeIndex(nWhich) : -1;
    // Without a point the index is -1, and the first test ends the condition before the null
    // pointer is used. An index outside the results empties the group, so no values of an earlier
    // result remain.
    if (nIndex < 0 || nIndex >= pPoint->GetResults().size()) {
        pItemE->clear();
        for (int n = 0; n < 3; ++n) {
            aPointE[n]->clear();
            aIndexE[n]->clear();
        }
        pValueE->clear();
        return;
    }
    const SScalarExtreme& r = pPoint->GetResults()[nIndex];
    const qint64 nSource = bMin ? r.minSourceId : r.maxSourceId;
    // If the source is not set or cannot be found, only the item name stays empty; position and
    // value are still shown.
    ISelectable* pSource = nSource == -1 ? nullptr : FindSelectable(m_nViewId, m_nSimulationId, nSource);
    pItemE->setText(pSource ? pSource->GetStatusbarString() : QString());
    const DVector3D& dPoint = bMin ? r.minPoint : r.maxPoint;
    const IVector3D& nIJK = bMin ? r.minIJK : r.maxIJK;
    for (int n = 0; n < 3; ++n) {
        aPointE[n]->setText(NumberText(dPoint[n]));
        aIndexE[n]->setText(bShowIndex ? QString::number(nIJK[n]) : QString());
    }
    pValueE->setText(NumberText(bMin ? r.minValue : r.maxValue));
}

// Touches only line edits and visibility, which none of this dock's slots listen to, so callers
// may use it without raising m_bUpdatingWidgets.
void CExtremeDataDock::UpdateExtremeDisplay()
{
    CExtremePointSelectable* pPoint = ExtremePoint();
    if (!pPoint)
        return;
    const qint64 nVariable = pPoint->GetVariable();
    const IVariable* pVariable = nVariable == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariable);
    m_pUi->m_pVariableE->setText(pVariable ? pVariable->GetName() : QString());
    // One item of grid type 1 in the simulation is enough to show the grid indices for both
    // extremes, whichever item each of them lies on.
    bool bStructured = false;
    if (ISimulation* pSimulation = GetBoundSimulation())
        for (CItem* pItem : pSimulation->GetItems(-1))
            if (pItem && pItem->GetGridType() == 1) {
                bStructured = true;
                break;
            }
    ShowExtreme(0, bStructured);
    ShowExtreme(1, bStructured);
}

void CExtremeDataDock::SubjectDeleted(ISelectable* pSelectable)
{
    // The point drops the subject itself as well; whichever hears of the
    // deletion first, the results shown never include it.
    if (CExtremePointSelectable* pPoint = ExtremePoint())
        pPoint->RemoveSubject(pSelectable->GetId());
    UpdateExtremeDisplay();
    SlotRefreshRelativeLists();
}

// Rebuilds the list from the point's own subjects. An id that finds no selectable in the bound
// view and simulation gets no row, but it is not removed from the point.
void CExtremeDataDock::SlotRefreshRelativeLists()
{
    CExtremePointSelectable* pPoint = ExtremePoint();
    if (!pPoint) {
        ClearSubjectRows(m_pUi->m_pItemList);
        return;
    }
    QVector<SSubjectRow> qRows;
    for (qint64 nId : pPoint->GetSubjects()) {
        ISelectable* pSubject = FindSelectable(m_nViewId, m_nSimulationId, nId);
        if (pSubject)
            qRows.append({nId, SubjectText(pSubject), TypeIcon(pSubject->GetMask())});
    }
    FillSubjectRows(m_pUi->m_pItemList, qRows, false);
}

void CExtremeDataDock::SlotMouseRelease(Qt::MouseButton, qlonglong) {}

void CExtremeDataDock::DropMimeData(qint64, const QMimeData* pMime)
{
    SItemPanelDrag sDrag;
    if (!ReadSubjectDrop(pMime, sDrag))
        return;
    for (qint64 nId : sDrag.m_qSelectableIds) {
        // This lookup is not given the dock's simulation, which is why the ids are compared below.
        // If ids 4 and 7 are dropped and 7 belongs to another simulation, only 4 can be added.
        ISelectable* pSubject = FindSelectable(-1, -1, nId);
        CExtremePointSelectable* pPoint = ExtremePoint();
        // Only selectables of the extreme point's own simulation are searched.
        if (pSubject && pPoint && pSubject->GetSimulationId() == m_nSimulationId &&
            pSubject->IsScalarExtremeAvailable())
            pPoint->AddSubject(nId);
    }
    UpdateExtremeDisplay();
    SlotRefreshRelativeLists();
    RedrawView();
}

void CExtremeDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong)
{
    // The callback works on the selectable passed to it, not on ExtremePoint(), and hands over all
    // ids in one call. A false result means nothing was removed, so nothing is refreshed.
    const bool bDone =
        RemoveSubjectRows(m_pUi->m_pItemList, qItems, [](ISelectable* pSelectable, const QVector<qint64>& qIds) {
            if (auto* pPoint = dynamic_cast<CExtremePointSelectable*>(pSelectable))
                pPoint->RemoveSubjects(qIds);
        });
    if (!bDone)
        return;
    UpdateExtremeDisplay();
    SlotRefreshRelativeLists();
    RedrawView();
}

void CExtremeDataDock::on_m_pVariableB_clicked()
{
    if (!ExtremePoint())
        return;
    const qint64 nId = ChooseScalarVariable();
    // The dialog ran modally: look the point up again.
    CExtremePointSelectable* pPoint = ExtremePoint();
    // -2 means that no choice was made and leaves the point as it is. -1 is passed on and means no
    // variable; the name field is then empty.
    if (nId == -2 || !pPoint)
        return;
    pPoint->SetVariable(nId);
    UpdateExtremeDisplay();
    RedrawView();
}

void CExtremeDataDock::on_m_pAddPointB_clicked()
{
    ISimulation* pSimulation = GetBoundSimulation();
    if (!pSimulation)
        return;
    auto* pCreator = dynamic_cast<IExtremePointCreator*>(pSimulation);
    if (!pCreator)
        return;
    // Both checks come before startAction, so no early return can leave the action open. The pair
    // encloses the creation and makes it one undoable step.
    pSimulation->startAction();
    pCreator->CreateExtremePoint(m_nViewId, true);
    pSimulation->endAction(false);
}

// The dialog starts from the point's present colour and returns the choice in the same variable. A
// cancelled dialog or an invalid colour changes nothing.
void CExtremeDataDock::ChooseColor(bool bMin)
{
    CExtremePointSelectable* pPoint = ExtremePoint();
    if (m_bUpdatingWidgets || !pPoint)
        return;
    QColor qColor = bMin ? pPoint->GetMinColor() : pPoint->GetMaxColor();
    if (!UserPrompt()->GetColor(bMin ? "Min Point Color" : "Max Point Color", qColor) || !qColor.isValid())
        return;
    // The point may have gone while the dialog was open, so the earlier pointer must not be used
    // any more.
    pPoint = ExtremePoint();
    if (!pPoint)
        return;
    if (bMin)
        pPoint->SetMinColor(qColor);
    else
        pPoint->SetMaxColor(qColor);
    SetColorButtonStyle(bMin ? m_pUi->m_pMinColorB : m_pUi->m_pMaxColorB, qColor);
    RedrawView();
}

void CExtremeDataDock::on_m_pMinColorB_clicked()
{
    ChooseColor(true);
}

void CExtremeDataDock::on_m_pMaxColorB_clicked()
{
    ChooseColor(false);
}

// The slots for size and visibility pass through here, so the test for the guard and for a missing
// point stands in one place. fnApply is called at once and not kept.
void CExtremeDataDock::ApplyToPoint(const std::function<void(CExtremePointSelectable*)>& fnApply)
{
    CExtremePointSelectable* pPoint = ExtremePoint();
    if (m_bUpdatingWidgets || !pPoint)
        return;
    fnApply(pPoint);
    RedrawView();
}

void CExtremeDataDock::on_m_pSizeSB_valueChanged(double dValue)
{
    ApplyToPoint([dValue](CExtremePointSelectable* p) { p->SetPointSize(dValue); });
}

// toggled is emitted for setChecked too, unlike clicked, so RefreshDock triggers this slot and the
// two below; ApplyToPoint stops them there.
void CExtremeDataDock::on_m_pShowLabelCB_toggled(bool bChecked)
{
    ApplyToPoint([bChecked](CExtremePointSelectable* p) { p->SetShowLabel(bChecked); });
}

void CExtremeDataDock::on_m_pShowMinCB_toggled(bool bChecked)
{
    ApplyToPoint([bChecked](CExtremePointSelectable* p) { p->SetShowMin(bChecked); });
}

// Changes only whether the marker is shown; the maximum's values in the dock are not read again.
void CExtremeDataDock::on_m_pShowMaxCB_toggled(bool bChecked)
{
    ApplyToPoint([bChecked](CExtremePointSelectable* p) { p->SetShowMax(bChecked); });
}
