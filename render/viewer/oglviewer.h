#pragma once
// One 3-D view. So far only the camera record and the rotation point that
// the simulation files save and restore.

#include "core/geometry.h"
#include "render/viewer/cameraoperator.h"

#include <QWidget>

class COglViewer : public QWidget
{
    Q_OBJECT
public:
    explicit COglViewer(QWidget* pParent = nullptr);

    SCameraOperator GetCameraOperator() const { return m_sCamera; }
    // Operation -1 applies the whole record.
    void SetCameraOperator(const SCameraOperator& sCamera, int nOperation);
    DVector3D GetRotationPoint() const { return m_dRotationPoint; }
    void SetRotationPoint(const DVector3D& dPoint) { m_dRotationPoint = dPoint; }

private:
    SCameraOperator m_sCamera;
    DVector3D m_dRotationPoint;
};
