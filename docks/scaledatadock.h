#pragma once
// Scales the selected items uniformly by a factor about an anchor point,
// typed or picked. The scaled copy is previewed while the dock is open; OK
// applies it as one undo step.
#include "core/geometry.h"
#include "docks/transformdatadock.h"

namespace Ui {
class CScaleDataDock;
}

class CScaleDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CScaleDataDock(QWidget* pParent = nullptr);
    ~CScaleDataDock() override;

    // Opens the dock on a new selection.
    void SetSelectables(const QVector<ISelectable*>& qSelectables);

    void ReceiveMouseClick(const DVector3D& dPoint) override;

    double GetScaleFactor() const { return m_dScaleFactor; }
    const DVector3D& GetAnchorPoint() const { return m_dAnchorPoint; }
    // The scaling the current inputs describe.
    STransform BuildTransform() const;

private slots:
    void on_m_pAnchorPointB_clicked();
    void on_m_pApplyB_clicked();
    void on_m_pScaleFactorE_editingFinished();
    void on_m_pAnchorPointE_editingFinished();

private:
    void Reset();
    void SaveInputs() override;
    void RestoreInputs();
    void ShowPreview(bool bShow) override;

    Ui::CScaleDataDock* m_pUi;
    double m_dScaleFactor = 1.0;
    DVector3D m_dAnchorPoint; // kept across openings by the dock itself
    qint64 m_nPickMode = -1;  // -1 none, 0 the anchor point
    bool m_bRefreshing = false;
};
