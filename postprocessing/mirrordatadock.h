#pragma once
// Reflects the selected items through one of the three coordinate planes
// through the origin. The reflected copy is previewed while the dock is
// open; OK applies it as one undo step.
#include "core/geometry.h"
#include "docks/transformdatadock.h"

namespace Ui {
class CMirrorDataDock;
}

class CMirrorDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CMirrorDataDock(QWidget* pParent = nullptr);
    ~CMirrorDataDock() override;

    // Opens the dock on a new selection.
    void SetSelectables(const QVector<ISelectable*>& qSelectables);


    int GetPlane() const;
    // The reflection through the current plane.
    STransform BuildTransform() const;

protected:
    // The title bar's close button ends the preview as Cancel does.
    void closeEvent(QCloseEvent* pEvent) override;

private slots:
    void on_m_pMirrorPlaneCB_currentIndexChanged(int nIndex);
    void on_m_pApplyB_clicked();

private:
    void ShowPreview(bool bShow) override;
    void ResetInputs();
    void SaveInputs() override;
    void RestoreInputs();

    Ui::CMirrorDataDock* m_pUi;
    bool m_bUpdatingWidgets = false;
};
