#pragma once
// Chooses how one simulation is drawn in one 3-D view: as it is, mirrored
// across a coordinate plane, or repeated by rotation about a coordinate
// axis. Every change is written to the simulation manager at once; closing
// neither applies nor reverts anything, and no undo step is recorded.
#include "core/geometry.h"

#include <QDialog>

namespace Ui {
class CDisplayExtensionDialog;
}

class CDisplayExtensionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CDisplayExtensionDialog(QWidget* pParent = nullptr);
    ~CDisplayExtensionDialog() override;

    // Shows the pair's extension; call once, before running the dialog.
    void SetViewAndSimulation(qint64 nViewId, qint64 nSimulationId);
    // Writes the extension the widgets show.
    void ApplyExtension();

private slots:
    void on_m_pExtensionCB_currentIndexChanged(int nIndex);
    void on_m_pMirrorPlaneCB_currentIndexChanged(int nIndex);
    void on_m_pAxisCB_currentIndexChanged(int nIndex);
    void on_m_pAxisE_valueChanged(int nValue);
    void on_m_pCloseB_clicked();
    void on_m_pMirrorPlaneE_textChanged(const QString& sText);

private:
    void ShowKind(int nKind);

    Ui::CDisplayExtensionDialog* m_pUi;
    bool m_bUpdating = true;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    DVector3D m_dMirrorExtension;
    DVector3D m_dRotateExtension;
};
