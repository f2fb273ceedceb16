#pragma once
// The dock of Tirsa boundary conditions (BCs): type, sub-type, wall-distance
// flag and flow conditions of every BC chosen by a double-click on its faces
// in a 3-D view, with the transparency and colormap of those faces. Values
// the chosen BCs do not share show no selection (combos) or "-Multiple-"
// (parameters), and leaving them alone writes nothing. Every data change is
// one undo step of the simulation and reaches the same BC of the blocks
// linked with each BC's block. The dock keeps one selection per simulation
// and follows the active simulation.

#include "docks/selectablehandler.h"
#include "docks/keptchoices.h"
#include "mainwindow/dockwidget.h"
#include "simulation/unstructured/unsbcselection.h"

#include <QList>
#include <QVector>

class CUnsBlock;
class ISimulation;
class QLabel;
class QLineEdit;
class Ui_CTirsaBCDataDock;

class CTirsaBCDataDock : public CDockWidget, public ISelectableHandler
{
    Q_OBJECT
public:
    // (block item id, BC index)
    using BCPair = UnsBCSelection::BCPair;

    explicit CTirsaBCDataDock(QWidget* pParent = nullptr);
    ~CTirsaBCDataDock() override;

    // Shows the selection last made in that simulation, or nothing; a
    // simulation that is not a Tirsa simulation closes the dock.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    // Forgets the selections of every simulation and hides the dock.
    void CloseDock() override;

    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetViewId() const { return m_nViewId; }
    QList<BCPair> GetSelection() const { return m_qSelection; }
    QString GetTitleText() const;

    // The common values of the chosen BCs. Type: 4 when they differ, a BC
    // is missing or nothing is chosen; sub-type: 0 then; IsDistance: -1
    // when they differ or one is missing, 2 for no BC, 0 without the
    // simulation; a parameter: the lowest finite double when they differ,
    // 999999 when not set or a BC is missing.
    int GetCommonBCType() const;
    int GetCommonBCSubType() const;
    int GetCommonIsDistance() const;
    double GetCommonParameter(const QString& sName) const;

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    // Takes the double-clicked BC faces (mask 2) of one Tirsa simulation as
    // the new selection; anything else among them drops the request.
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch of a simulation the dock keeps nothing of passes at once.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotRefreshAll() override;
    void on_m_pTypeCB_currentIndexChanged(int nIndex);
    void on_m_pSubTypeCB_currentIndexChanged(int nIndex);
    void on_m_pIsDistanceCB_currentIndexChanged(int nIndex);
    void on_m_pFlowEntryCB_currentIndexChanged(int nIndex);
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pTurbIntensityE_editingFinished();
    void on_m_pMachE_editingFinished();
    void on_m_pVelocityE_editingFinished();
    void on_m_pAlphaE_editingFinished();
    void on_m_pBetaE_editingFinished();
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pCloseB_clicked();
    void on_m_pMassFlowRateE_editingFinished();
    void SlotTransparencyChanged(int nValue);
    void SlotTransparencySliderReleased();
    void on_m_pColormapB_clicked();

private:
    void InitDock();
    void ClearFields();
    void SetFieldsEnabled(bool bEnabled);
    void FillSubTypes(bool bApply);
    void UpdateFlowEntryRows();
    // The mass flow rate only for sub-type 12, Mach, Alpha and Beta unless
    // 16, from the chosen BCs' common sub-type.
    void UpdateSubTypeRows();
    // Writes a typed parameter: empty text unsets it, text that is not a
    // number writes nothing, and so does the value all BCs already hold.
    void SetParameterFromText(const QString& sName, const QString& sText);
    // Runs fWrite on every block the edit reaches, as one undo step.
    template <typename Write> void WriteSelection(Write fWrite);
    // The parameter slots: only text the user changed is written.
    void EditFinished(QLineEdit* pEdit, const QString& sName);
    void UpdateTitle();
    void ShowSelectedItems(const QString& sLink);

    ISimulation* FindSimulation() const;

    Ui_CTirsaBCDataDock* m_pUi = nullptr;
    TKeptChoices<QList<BCPair>> m_qSelections;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    QList<BCPair> m_qSelection;
    bool m_bUpdating = false;
    QLabel* m_pTitleT = nullptr;
    CSliderHold m_qTransparencyHold;
};
