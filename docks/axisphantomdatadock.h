#pragma once
// The property docks of the phantoms built on an axis: the ellipse (an
// elliptic cylinder: axis ends A1 and A2 of its base ellipse, semi-axis B
// across them, a turn about the axis in degrees and a signed extrusion span)
// and the ellipsoid (axis ends A1 and A2, second semi-axis B). Both are the
// phantom-dock frame with one Geometry page; the ellipsoid's page has no
// angle or span rows.

#include "docks/phantomdatadock.h"

namespace Ui {
class CAxisPhantomDataDock;
}

class QDoubleSpinBox;

class CAxisPhantomDataDock : public CPhantomDataDock
{
    Q_OBJECT
public:
    ~CAxisPhantomDataDock() override;

private slots:
    void on_m_pA1E_editingFinished();
    void on_m_pA1B_clicked();
    void on_m_pA2E_editingFinished();
    void on_m_pA2B_clicked();
    void on_m_pBE_editingFinished();
    void on_m_pAngleE_editingFinished();
    void on_m_pSpanE_editingFinished();

protected:
    // bAngleAndSpan: whether the page shows the ellipse's angle and span;
    // sPicture: the sketch of the shape.
    CAxisPhantomDataDock(int nShape, bool bAngleAndSpan, const QString& sPicture, QWidget* pParent);

    void RefreshGeometry(CPhantom* pPhantom) override;
    void ClearGeometry() override;
    void SetGeometryEnabled(bool bEnabled) override;
    QLineEdit* PointEdit(qint64 nPoint) const override;
    DVector3D GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const override;
    void SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint) override;

    Ui::CAxisPhantomDataDock* m_pGeometryUi = nullptr;

private:
    bool m_bAngleAndSpan;
};

class CEllipseDataDock : public CAxisPhantomDataDock
{
    Q_OBJECT
public:
    explicit CEllipseDataDock(QWidget* pParent = nullptr);
};

class CEllipsoidDataDock : public CAxisPhantomDataDock
{
    Q_OBJECT
public:
    explicit CEllipsoidDataDock(QWidget* pParent = nullptr);
};
