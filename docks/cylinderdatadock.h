#pragma once
// The property dock of a cylinder phantom: the phantom-dock frame with the
// Geometry page of the two faces, each a centre (typed or picked in a 3-D
// view) and an inner and an outer radius.

#include "docks/phantomdatadock.h"

namespace Ui {
class CCylinderDataDock;
}

class CCylinderDataDock : public CPhantomDataDock
{
    Q_OBJECT
public:
    explicit CCylinderDataDock(QWidget* pParent = nullptr);
    ~CCylinderDataDock() override;

private slots:
    void on_m_pCenter1E_editingFinished();
    void on_m_pCenter1B_clicked();
    void on_m_pInner1E_editingFinished();
    void on_m_pOuter1E_editingFinished();
    void on_m_pCenter2E_editingFinished();
    void on_m_pCenter2B_clicked();
    void on_m_pInner2E_editingFinished();
    void on_m_pOuter2E_editingFinished();

protected:
    void RefreshGeometry(CPhantom* pPhantom) override;
    void ClearGeometry() override;
    void SetGeometryEnabled(bool bEnabled) override;
    QLineEdit* PointEdit(qint64 nPoint) const override;
    DVector3D GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const override;
    void SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint) override;

private:
    // Stores one radius of a face; a pair the phantom refuses (with its
    // "Input Error" box) leaves the stored pair and adds no undo step.
    void SetRadius(bool bFirstFace, bool bInner);
    // The ranges, values and steps of a face's two spin boxes.
    void ShowRadii(bool bFirstFace, const QPointF& qRadii);

    Ui::CCylinderDataDock* m_pGeometryUi = nullptr;
};
