/*
 * Shows the plane of the bound coordinate surface and writes edits back to its plane intersector,
 * which holds the normal, the value along it and the ids of the cut items. Normals typed, taken
 * from an axis or built from three picked points all pass through the three normal fields into
 * ApplyPlaneNormal. Changes to the item list pass through ItemsChanged, because the items help
 * decide the plane's range. m_bUpdatingWidgets marks fields being filled by code, and the plane
 * edit handlers do nothing while it is up.
 */
#include "docks/coordinatesurfacedatadock.h"

#include "ui_coordinatesurfacedatadock.h"

#include "analysis/planeintersector.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/checklist.h"
#include "mainwindow/itempaneldrag.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulation.h"
#include "simulation/simulationmanager.h"

#include <QCursor>
#include <QScopedValueRollback>

CCoordinateSurfaceDataDock::CCoordinateSurfaceDataDock(QWidget* pParent)
    : CDerivedDataDock(2, pParent), m_pUi(new Ui::CCoordinateSurfaceDataDock)
{
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    m_pUi->m_pPlaneSlider->m_bFixedRange = false;
    m_pUi->m_pPlaneSlider->SetInverted(false);
    connect(m_pUi->m_pPlaneSlider, &CSingleSlider::Changed, this, &CCoordinateSurfaceDataDock::SlotValueChanged);
    connect(m_pUi->m_pPlaneSlider, &CMultipleHandleSlider::HandleReleased, this,
            &CCoordinateSurfaceDataDock::SlotPlaneSliderReleased);
    ConnectCommonWidgets(m_pUi->m_pTransparencySlider, m_pUi->m_pTransparencySpinBox, m_pUi->m_pColormapB,
                         m_pUi->m_pCloseB, m_pUi->m_pLineThicknessCoordinateSurfaceE, m_pUi->m_pContoursE);
    connect(m_pUi->m_pItemList, &CTableWidget::SignalDeleteItem, this, &CCoordinateSurfaceDataDock::SlotDeleteItem);
    connect(m_pUi->m_pItemList, &CTableWidget::SignalMouseRelease, this,
            &CCoordinateSurfaceDataDock::SlotMouseRelease);
    // The list hands its drops to this dock, which takes them in DropMimeData; rows cannot be
    // dragged out of it.
    m_pUi->m_pItemList->m_pMimeHandler = this;
    m_pUi->m_pItemList->setAcceptDrops(true);
    m_pUi->m_pItemList->setDragEnabled(false);
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        ClearDock();
    }
    setWindowTitle("Coordinate Surface: Not Selected");
}

CCoordinateSurfaceDataDock::~CCoordinateSurfaceDataDock()
{
    delete m_pUi;
}

// Looked up afresh on each call instead of being kept, since the bound surface can change or go.
// Null when nothing is bound or the bound selectable is of another type, so callers must test it.
CPlaneIntersector* CCoordinateSurfaceDataDock::Intersector() const
{
    auto* pSurface = dynamic_cast<CCoordinateSurfaceSelectable*>(GetBoundSelectable());
    return pSurface ? pSurface->GetPlaneIntersector() : nullptr;
}

// A pick count of -1 means no picking, 0 to 2 the points taken so far, 3 a finished pick. The
// click receiver is given up only while points are still awaited. A slider value not yet applied
// is dropped.
void CCoordinateSurfaceDataDock::CloseDock()
{
    if (m_nPickCount >= 0 && m_nPickCount < 3)
        emit SignalMouseClickReceiver(nullptr);
    m_nPickCount = -1;
    m_qPickedPointList.clear();
    m_bPlaneValuePending = false;
    CDerivedDataDock::CloseDock();
}

void CCoordinateSurfaceDataDock::BoundSelectableDeleted()
{
    RefreshAll();
    CloseDock();
}

void CCoordinateSurfaceDataDock::TakenUp(bool bChanged)
{
    if (bChanged)
        RefreshLineThickness();
}

void CCoordinateSurfaceDataDock::RefreshLineThickness()
{
    if (ISelectable* pSurface = GetBoundSelectable())
        m_pUi->m_pLineThicknessCoordinateSurfaceE->setValue(pSurface->GetLineThickness());
}

void CCoordinateSurfaceDataDock::UpdateTitle()
{
    setWindowTitle(GetBoundSelectable() ? "Modify Coordinate Surface" : "Coordinate Surface: Not Selected");
}

void CCoordinateSurfaceDataDock::ClearDock()
{
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    m_pUi->m_pPlaneSlider->SetRange(0.0, 0.0);
    m_pUi->m_pPlaneMinE->setText("0");
    m_pUi->m_pPlaneMaxE->setText("0");
    m_pUi->m_pPlaneCurE->clear();
    ClearSubjectRows(m_pUi->m_pItemList);
    setWindowTitle("Coordinate Surface: Not Selected");
}

// Not a pure display step: UpdatePlaneRange also clamps the intersector's value and stores its
// range.
void CCoordinateSurfaceDataDock::RefreshAll()
{
    UpdateTitle();
    ISelectable* pSurface = GetBoundSelectable();
    CPlaneIntersector* pIntersector = Intersector();
    if (!pSurface || !pIntersector) {
        ClearDock();
        setEnabled(false);
        return;
    }
    setEnabled(true);
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        const int nContours = pSurface->GetContourCount();
        // A contour count below 1 is shown as 16.
        m_pUi->m_pContoursE->setValue(nContours < 1 ? 16 : nContours);
        ShowTransparency(TransparencyOf(pSurface));
        ShowColormapIcon(m_pUi->m_pColormapB, pSurface);
        const DVector3D dNormal = pIntersector->GetNormal();
        m_pUi->m_pXE->setText(NumberText(dNormal.x));
        m_pUi->m_pYE->setText(NumberText(dNormal.y));
        m_pUi->m_pZE->setText(NumberText(dNormal.z));
        UpdatePlaneRange();
        SlotRefreshRelativeLists();
    }
    update();
}

// The range goes in before the value, so that the slider takes the value against its new limits.
// The guard keeps SlotValueChanged from marking this value as a pending user change.
void CCoordinateSurfaceDataDock::ShowRange(double dMin, double dMax, double dValue)
{
    const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
    m_pUi->m_pPlaneSlider->SetRange(dMin, dMax);
    m_pUi->m_pPlaneSlider->SetValue(0, dValue);
    m_pUi->m_pPlaneMinE->setText(NumberText(dMin));
    m_pUi->m_pPlaneMaxE->setText(NumberText(dMax));
    m_pUi->m_pPlaneCurE->setText(NumberText(dValue));
}

namespace {
// At most the maximum first, then at least the minimum: an empty range
// (minimum above maximum) gives the minimum.
double ClampPlaneValue(double dValue, const QPair<double, double>& qRange)
{
    // For a range of -10 to 40, 55 gives 40 and -12 gives -10. For the empty range 1 to -1, 0
    // first becomes -1 and then 1, the minimum.
    return std::max(std::min(dValue, qRange.second), qRange.first);
}
} // namespace

// Keeps the normal, asks for the range along it, and pulls the value inside before writing both
// back. It does not redraw; callers that change the picture do that themselves.
void CCoordinateSurfaceDataDock::UpdatePlaneRange()
{
    CPlaneIntersector* pIntersector = Intersector();
    if (!pIntersector)
        return;
    const DVector3D dNormal = pIntersector->GetNormal();
    const QPair<double, double> qRange = pIntersector->GetPlaneRange(dNormal);
    const double dValue = ClampPlaneValue(pIntersector->GetValue(), qRange);
    pIntersector->SetPlane(dNormal, dValue);
    pIntersector->SetStoredRange(QPointF(qRange.first, qRange.second));
    ShowRange(qRange.first, qRange.second, dValue);
}

// Takes the normal from the three fields and does nothing if one of them cannot be read as a
// number.
void CCoordinateSurfaceDataDock::ApplyPlaneNormal()
{
    if (m_bUpdatingWidgets)
        return;
    CPlaneIntersector* pIntersector = Intersector();
    DVector3D dNormal;
    if (!pIntersector || !ReadEditNumber(m_pUi->m_pXE, dNormal.x) || !ReadEditNumber(m_pUi->m_pYE, dNormal.y) ||
        !ReadEditNumber(m_pUi->m_pZE, dNormal.z))
        return;
    // A zero vector gives no direction for a plane, and an unchanged normal needs no new range or
    // redraw; leaving a field without editing it ends here.
    if (dNormal == DVector3D(0.0, 0.0, 0.0) || dNormal == pIntersector->GetNormal())
        return;
    // The range depends on the normal, so the old value may lie outside the new one: 30 fits a
    // range of 0 to 50, but becomes 20 when the new normal gives 0 to 20.
    const QPair<double, double> qRange = pIntersector->GetPlaneRange(dNormal);
    const double dValue = ClampPlaneValue(pIntersector->GetValue(), qRange);
    pIntersector->SetPlane(dNormal, dValue);
    pIntersector->SetStoredRange(QPointF(qRange.first, qRange.second));
    ShowRange(qRange.first, qRange.second, dValue);
    RedrawView();
}

// While the handle moves only the number follows; the plane itself is set once, on release, so
// that the view is not redrawn at each step.
void CCoordinateSurfaceDataDock::SlotValueChanged(double dValue)
{
    if (m_bUpdatingWidgets)
        return;
    m_pUi->m_pPlaneCurE->setText(NumberText(dValue));
    m_dPendingPlaneValue = dValue;
    m_bPlaneValuePending = true;
}

void CCoordinateSurfaceDataDock::SlotPlaneSliderReleased(qint64)
{
    // A release without a change before it has nothing pending and causes no redraw.
    if (m_bUpdatingWidgets || !m_bPlaneValuePending)
        return;
    m_bPlaneValuePending = false;
    if (CPlaneIntersector* pIntersector = Intersector())
        pIntersector->SetPlane(pIntersector->GetNormal(), m_dPendingPlaneValue);
    RedrawView();
}

// Unlike the other paths, a typed value goes to the plane without being clamped to the range.
void CCoordinateSurfaceDataDock::on_m_pPlaneCurE_editingFinished()
{
    double dValue = 0.0;
    CPlaneIntersector* pIntersector = Intersector();
    if (m_bUpdatingWidgets || !pIntersector || !ReadEditNumber(m_pUi->m_pPlaneCurE, dValue))
        return;
    {
        const QScopedValueRollback<bool> qWriting(m_bWritingValue, true);
        pIntersector->SetPlane(pIntersector->GetNormal(), dValue);
    }
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        m_pUi->m_pPlaneSlider->SetValue(0, dValue);
        // The limits are read back after the value is set, so the fields show the range the slider
        // holds from then on.
        m_pUi->m_pPlaneMinE->setText(NumberText(m_pUi->m_pPlaneSlider->GetMinimum()));
        m_pUi->m_pPlaneMaxE->setText(NumberText(m_pUi->m_pPlaneSlider->GetMaximum()));
    }
    RedrawView();
}

void CCoordinateSurfaceDataDock::on_m_pXE_editingFinished()
{
    ApplyPlaneNormal();
}

void CCoordinateSurfaceDataDock::on_m_pYE_editingFinished()
{
    ApplyPlaneNormal();
}

void CCoordinateSurfaceDataDock::on_m_pZE_editingFinished()
{
    ApplyPlaneNormal();
}

// The inner block matters: the guard must be down again before ApplyPlaneNormal, which returns at
// once while it is up. Axis 1 gives the normal (0, 1, 0).
void CCoordinateSurfaceDataDock::SetAxisNormal(int nAxis)
{
    {
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        m_pUi->m_pXE->setText(nAxis == 0 ? "1" : "0");
        m_pUi->m_pYE->setText(nAxis == 1 ? "1" : "0");
        m_pUi->m_pZE->setText(nAxis == 2 ? "1" : "0");
    }
    ApplyPlaneNormal();
}

void CCoordinateSurfaceDataDock::on_actionXPlane_triggered()
{
    SetAxisNormal(0);
}

void CCoordinateSurfaceDataDock::on_actionYPlane_triggered()
{
    SetAxisNormal(1);
}

void CCoordinateSurfaceDataDock::on_actionZPlane_triggered()
{
    SetAxisNormal(2);
}

void CCoordinateSurfaceDataDock::on_b_pCoordinateXButton_clicked()
{
    // The buttons fire the same actions as the menu, so both ways share one path.
    m_pUi->actionXPlane->trigger();
}

void CCoordinateSurfaceDataDock::on_b_pCoordinateYButton_clicked()
{
    m_pUi->actionYPlane->trigger();
}

void CCoordinateSurfaceDataDock::on_b_pCoordinateZButton_clicked()
{
    m_pUi->actionZPlane->trigger();
}

// Starting again in the middle of a pick throws away the points taken so far.
void CCoordinateSurfaceDataDock::on_action3_Points_triggered()
{
    m_nPickCount = 0;
    m_qPickedPointList.clear();
    emit SignalMouseClickReceiver(this);
}

void CCoordinateSurfaceDataDock::ReceiveMouseClick(const DVector3D& dPoint)
{
    // A point that arrives while no picking is pending is not ours.
    if (m_nPickCount < 0 || m_nPickCount >= 3) {
        emit SignalMouseClickReceiver(nullptr);
        return;
    }
    // A count of 2 means this is the third and last point, so the clicks are released before it is
    // used.
    if (m_nPickCount == 2)
        emit SignalMouseClickReceiver(nullptr);
    m_qPickedPointList.append(dPoint);
    ++m_nPickCount;
    if (m_qPickedPointList.size() < 3)
        return;
    // Both directions start at the first point, and their cross product is the plane's normal. The
    // points (0, 0, 0), (2, 0, 0) and (0, 3, 0) give u = (1, 0, 0), w = (0, 1, 0) and n = (0, 0,
    // 1); swapping the last two points turns n round.
    const DVector3D u = (m_qPickedPointList[1] - m_qPickedPointList[0]).Normalized();
    const DVector3D w = (m_qPickedPointList[2] - m_qPickedPointList[0]).Normalized();
    const DVector3D n = u.Cross(w).Normalized();
    {
        // Only the direction is taken from the points; ApplyPlaneNormal keeps the plane's old
        // value, clamped to the new range. As in SetAxisNormal, the guard ends before that call.
        const QScopedValueRollback<bool> qGuard(m_bUpdatingWidgets, true);
        m_pUi->m_pXE->setText(NumberText(n.x));
        m_pUi->m_pYE->setText(NumberText(n.y));
        m_pUi->m_pZE->setText(NumberText(n.z));
    }
    m_qPickedPointList.clear();
    ApplyPlaneNormal();
}

void CCoordinateSurfaceDataDock::on_m_pCalcB_clicked()
{
    UserPrompt()->RunActionMenu({m_pUi->actionXPlane, m_pUi->actionYPlane, m_pUi->actionZPlane, m_pUi->action3_Points},
                                QCursor::pos());
}

void CCoordinateSurfaceDataDock::SlotMouseRelease(Qt::MouseButton eButton, qlonglong)
{
    // The list's context menu offers the choice of the cut items.
    if (eButton != Qt::RightButton || !GetBoundSelectable())
        return;
    UserPrompt()->RunActionMenu({m_pUi->actionModify_Items}, QCursor::pos());
}

// To be called after the intersector's items have changed: the range is worked out from the new
// items first, then the rows are rebuilt and the view is redrawn with the clamped plane.
void CCoordinateSurfaceDataDock::ItemsChanged()
{
    UpdatePlaneRange();
    SlotRefreshRelativeLists();
    RedrawView();
}

void CCoordinateSurfaceDataDock::on_actionModify_Items_triggered()
{
    ISelectable* pSurface = GetBoundSelectable();
    CPlaneIntersector* pIntersector = Intersector();
    if (!pSurface || !pIntersector)
        return;
    CCheckList qList;
    qList.SetupForCoordinateSurface(pSurface, *pIntersector);
    if (UserPrompt()->RunDialog(qList) != QDialog::Accepted)
        return;
    // The dialog ran modally: the surface may have gone meanwhile.
    pIntersector = Intersector();
    if (!pIntersector)
        return;
    m_pUi->m_pItemList->clearSelection();
    // The picked ids replace the whole item list, so an item left unticked is no longer cut.
    pIntersector->SetItems(qList.m_qCheckedIdList);
    ItemsChanged();
}

// Rebuilds the rows from the intersector's ids. An id whose selectable is not found gets no row,
// but stays with the intersector.
void CCoordinateSurfaceDataDock::SlotRefreshRelativeLists()
{
    CPlaneIntersector* pIntersector = Intersector();
    if (!pIntersector) {
        ClearSubjectRows(m_pUi->m_pItemList);
        return;
    }
    QVector<SSubjectRow> qRows;
    for (qint64 nId : pIntersector->GetItems()) {
        ISelectable* pSelectable = FindSelectable(m_nViewId, m_nSimulationId, nId);
        if (pSelectable)
            qRows.append({nId, SubjectText(pSelectable), TypeIcon(pSelectable->GetMask())});
    }
    FillSubjectRows(m_pUi->m_pItemList, qRows, true);
}

void CCoordinateSurfaceDataDock::SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong)
{
    // The ids are collected before the removal starts, and the callback below uses them by
    // reference.
    const QVector<qint64> qDeleted = RowIdsOf(qItems);
    const bool bDone = RemoveSubjectRows(m_pUi->m_pItemList, qItems, [this, &qDeleted](ISelectable*, const QVector<qint64>&) {
        // The rows left are the new items; ids without a row go as well.
        QVector<qint64> qKept;
        // With the rows 4, 7 and 9 and row 7 deleted, the intersector is given 4 and 9.
        for (qint64 nId : m_qRowSubjectIds)
            if (!qDeleted.contains(nId))
                qKept.append(nId);
        if (CPlaneIntersector* pIntersector = Intersector())
            pIntersector->SetItems(qKept);
    });
    if (bDone)
        ItemsChanged();
}

// Dropped items are added to those already cut. One that is not found or cannot be cut is passed
// over, and the rest of the drop still counts.
void CCoordinateSurfaceDataDock::DropMimeData(qint64, const QMimeData* pMime)
{
    SItemPanelDrag sDrag;
    if (!ReadSubjectDrop(pMime, sDrag))
        return;
    for (qint64 nId : sDrag.m_qSelectableIds) {
        // The view and simulation come from the drag, as the ids belong to the panel it started
        // in.
        ISelectable* pSelectable = FindSelectable(sDrag.m_nViewId, sDrag.m_nSimulationId, nId);
        CPlaneIntersector* pIntersector = Intersector();
        if (pSelectable && pIntersector && pSelectable->IsPlaneIntersectionAvailable())
            pIntersector->AddItem(nId);
    }
    ItemsChanged();
}
