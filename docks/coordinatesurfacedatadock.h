#pragma once
// The dock that edits one coordinate surface: the plane's normal (typed, one
// of the axes, or from three points picked in the view) and its position
// within the range the cut items span, the line thickness, contour count,
// transparency and colormap of the cut, and the list of the items it cuts
// (dropped from the item panel, deleted with the Delete key, or chosen in
// the check list that a right click on the list offers as "Modify Items").

#include "core/geometry.h"
#include "docks/deriveddatadock.h"

namespace Ui {
class CCoordinateSurfaceDataDock;
}

class CPlaneIntersector;

class CCoordinateSurfaceDataDock : public CDerivedDataDock
{
    Q_OBJECT
public:
    explicit CCoordinateSurfaceDataDock(QWidget* pParent = nullptr);
    ~CCoordinateSurfaceDataDock() override;

    void CloseDock() override;
    // The points picked for "3 Points".
    void ReceiveMouseClick(const DVector3D& dPoint) override;
    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;
    // The line-thickness field from the bound surface.
    void RefreshLineThickness();
    // Fills the dock from the bound surface, or empties and disables it.
    void RefreshAll();

public slots:
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId);
    void SlotValueChanged(double dValue);
    void SlotPlaneSliderReleased(qint64 nHandle);

private slots:
    void on_m_pPlaneCurE_editingFinished();
    void on_m_pXE_editingFinished();
    void on_m_pYE_editingFinished();
    void on_m_pZE_editingFinished();
    void on_actionXPlane_triggered();
    void on_actionYPlane_triggered();
    void on_actionZPlane_triggered();
    void on_b_pCoordinateXButton_clicked();
    void on_b_pCoordinateYButton_clicked();
    void on_b_pCoordinateZButton_clicked();
    void on_action3_Points_triggered();
    void on_m_pCalcB_clicked();
    void on_actionModify_Items_triggered();

protected:
    void RefreshDock() override { RefreshAll(); }
    void SubjectDeleted(ISelectable*) override { SlotRefreshRelativeLists(); }
    void BoundSelectableDeleted() override;
    void TakenUp(bool bChanged) override;

private:
    CPlaneIntersector* Intersector() const;
    void ClearDock();
    void UpdateTitle();
    // The plane range along the current normal, the value clamped into it,
    // and the slider and the three edits showing both.
    void UpdatePlaneRange();
    // The normal of the three edits, when it is readable, not zero and new.
    void ApplyPlaneNormal();
    void SetAxisNormal(int nAxis);
    // The plane value after a change of the cut items.
    void ItemsChanged();
    void ShowRange(double dMin, double dMax, double dValue);

    Ui::CCoordinateSurfaceDataDock* m_pUi;
    qint64 m_nPickCount = -1;
    QVector<DVector3D> m_qPickedPointList;
    double m_dPendingPlaneValue = 0.0;
    bool m_bPlaneValuePending = false;
};
