#pragma once
// Moves the selected items by an offset: the difference of two points picked
// in the 3-D view, or a vector typed into the dock. The moved copy is
// previewed while the dock is open; OK applies it as one undo step.
#include "core/geometry.h"
#include "docks/transformdatadock.h"

namespace Ui {
class CTranslateDataDock;
}

class CTranslateDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CTranslateDataDock(QWidget* pParent = nullptr);
    ~CTranslateDataDock() override;

    // Opens the dock on a new selection.
    void SetSelectables(const QVector<ISelectable*>& qSelectables);

    void ReceiveMouseClick(const DVector3D& dPoint) override;

    const DVector3D& GetStartPoint() const { return m_dStartPoint; }
    const DVector3D& GetEndPoint() const { return m_dEndPoint; }
    qint64 GetPickCount() const { return m_nPickCount; }
    // The translation by the end point minus the start point.
    STransform BuildTransform() const;

private slots:
    void on_m_pApplyB_clicked();
    void on_m_pClearB_clicked();
    void on_m_pOffsetE_returnPressed();

private:
    void ShowPreview(bool bShow) override;
    void ResetInputs();
    void SaveInputs() override;
    void RestoreInputs();
    void WritePointLabels();
    void WriteDistance();

    Ui::CTranslateDataDock* m_pUi;
    DVector3D m_dStartPoint;
    DVector3D m_dEndPoint;
    qint64 m_nPickCount = 0;
    bool m_bUpdatingWidgets = false;
};
