#pragma once
// The property dock of a region phantom: the phantom-dock frame with the
// Geometry page of the two corners of its box, each typed as three numbers
// (empty: unbounded) or picked in a 3-D view.

#include "docks/phantomdatadock.h"

namespace Ui {
class CRegionDataDock;
}

class CRegionDataDock : public CPhantomDataDock
{
    Q_OBJECT
public:
    explicit CRegionDataDock(QWidget* pParent = nullptr);
    ~CRegionDataDock() override;

    // A point picked in a view fills the three fields of the corner asked for.
    void ReceiveMouseClick(const DVector3D& dPoint) override;

    // 0 Start, 1 End, -1 no pick pending.
    qint64 GetPickCorner() const { return GetPickMode(); }

private slots:
    void on_m_pStartB_clicked();
    void on_m_pEndB_clicked();

protected:
    void RefreshGeometry(CPhantom* pPhantom) override;
    void ClearGeometry() override;
    void SetGeometryEnabled(bool bEnabled) override;
    // A corner has three fields, no point edit of its own.
    QLineEdit* PointEdit(qint64) const override { return nullptr; }
    DVector3D GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const override;
    void SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint) override;

private:
    // Stores the box from the fields the user changed.
    void ApplyBox();
    QVector<CLineEdit*> BoxEdits() const;

    Ui::CRegionDataDock* m_pGeometryUi = nullptr;
};
