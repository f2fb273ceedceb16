#pragma once
// Rotates the selected items about an axis: a coordinate direction through a
// start point, or the line through two typed or picked points. The rotated
// copy is previewed while the dock is open; OK applies it as one undo step.
#include "core/geometry.h"
#include "docks/transformdatadock.h"

namespace Ui {
class CRotateDataDock;
}

class CRotateDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CRotateDataDock(QWidget* pParent = nullptr);
    ~CRotateDataDock() override;

    // Opens the dock on a new selection.
    void SetSelectables(const QVector<ISelectable*>& qSelectables);

    void ReceiveMouseClick(const DVector3D& dPoint) override;

    double GetAngle() const { return m_dAngle; }
    const DVector3D& GetStartPoint() const { return m_dStartPoint; }
    const DVector3D& GetEndPoint() const { return m_dEndPoint; }
    // The rotation the current inputs describe.
    STransform BuildTransform() const;

private slots:
    void on_m_pRotationAxisCB_clicked();
    void on_m_pPointRotationCB_clicked();
    void on_m_pRotationAxisE_currentIndexChanged(int nIndex);
    void on_m_pStartPointB_clicked();
    void on_m_pEndPointB_clicked();
    void on_m_pApplyB_clicked();
    void on_m_pRotateAngleE_textChanged(const QString& sText);
    void on_m_pXStartE_textChanged(const QString& sText);
    void on_m_pYStartE_textChanged(const QString& sText);
    void on_m_pZStartE_textChanged(const QString& sText);
    void on_m_pXEndE_textChanged(const QString& sText);
    void on_m_pYEndE_textChanged(const QString& sText);
    void on_m_pZEndE_textChanged(const QString& sText);

private:
    void Reset();
    void SaveInputs() override;
    void RestoreInputs();
    void ShowPreview(bool bShow) override;
    bool MakesRotation() const;
    void SetCoordinate(DVector3D& dPoint, int nAxis, const QString& sText);
    void WritePointTexts(bool bStart);
    void SetEndPointWidgetsEnabled(bool bEnabled);
    void EndPointFromDirection(int nIndex);

    Ui::CRotateDataDock* m_pUi;
    double m_dAngle = 0.0;
    DVector3D m_dStartPoint;
    DVector3D m_dEndPoint{1.0, 0.0, 0.0};
    qint64 m_nPickMode = -1; // -1 none, 0 start point, 1 end point
    bool m_bRefreshing = false;
};
