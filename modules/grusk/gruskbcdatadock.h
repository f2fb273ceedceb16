#pragma once
// The dock of Grusk boundary conditions (BCs): type, sub-type and the
// thirteen parameters of every BC chosen by a double-click on its faces in
// a 3-D view, with the transparency and colormap of those faces. Values
// that the chosen BCs do not share show empty (type, sub-type) or as
// "-Multiple-" (parameters). Every data change is one undo step of the
// simulation and reaches the blocks linked with each BC's block. The dock
// keeps one selection per simulation and follows the active simulation.

#include "docks/selectablehandler.h"
#include "docks/keptchoices.h"
#include "mainwindow/dockwidget.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVector>

namespace Ui {
class CGruskBCDataDock;
}

class CGruskSimulation;
class CGruskUnsBlock;
class CLineEdit;
class QLabel;

// Sub-types of a wall BC; 0 stands within the dock for "no common sub-type".
enum GruskBCSubType_e {
    GruskBCSubTypeNone_e = 0,
    GruskBCSubTypeTemperature_e = 1,
    GruskBCSubTypeHeatFlux_e = 2,
    GruskBCSubTypeConvection_e = 3,
    GruskBCSubTypeRobin_e = 4,
    GruskBCSubTypeRadiation_e = 5
};

class CGruskBCDataDock : public CDockWidget, public ISelectableHandler
{
    Q_OBJECT
public:
    // (block item id, BC index)
    using BCPair = QPair<int, int>;
    // Shown for parameters on which the chosen BCs differ; never stored.
    static const double MultipleValue;

    explicit CGruskBCDataDock(QWidget* pParent = nullptr);
    ~CGruskBCDataDock() override;

    // Forgets the selections of every simulation and hides the dock.
    void CloseDock() override;
    // Shows the selection last made in that simulation, or nothing; a
    // simulation that is not a Grusk simulation closes the dock.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;

    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetViewId() const { return m_nViewId; }
    QList<BCPair> GetSelection() const { return m_qSelection; }
    QString GetTitleText() const;

    // The common type (4 when the BCs differ or none is found), sub-type (0)
    // and parameter (MultipleValue when they differ, 999999 when none is
    // found).
    int GetSelectedBCType() const;
    int GetSelectedBCSubType() const;
    double GetSelectedBCParameter(const QString& sName) const;

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    // Takes the double-clicked BC faces (mask 2) of a Grusk simulation as the
    // new selection; anything else among them drops the request.
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch of a simulation the dock keeps nothing of passes at once.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotRefreshAll() override;
    void on_m_pTypeCB_currentIndexChanged(int nIndex);
    void enableFieldsInParametersTab(GruskBCSubType_e eSubType);
    void changeVisibilityOfFields(QList<CLineEdit*>& qEnabled, QList<CLineEdit*>& qEdits, QList<QString>& qNames);
    void enableFieldsOf2D();
    void disableAll();
    void on_m_pSubTypeCB_currentIndexChanged(int nIndex);
    void on_m_pPressureE_editingFinished();
    void on_m_pTemperatureE_editingFinished();
    void on_m_pRobin_AE_editingFinished();
    void on_m_pRobin_GE_editingFinished();
    void on_m_pQsE_editingFinished();
    void on_m_pRadEqE_editingFinished();
    void on_m_pTInfE_editingFinished();
    void on_m_pConvE_editingFinished();
    void on_m_pHrE_editingFinished();
    void on_m_pLambdaE_editingFinished();
    void on_m_pNodeXE_editingFinished();
    void on_m_pNodeYE_editingFinished();
    void on_m_pNodeZE_editingFinished();
    void on_m_pCloseB_clicked();
    void SlotTransparencyChanged(int nValue);
    void SlotTransparencySliderReleased();
    void on_m_pColormapB_clicked();

private:
    void InitialiseDock();
    void ClearParameterFields();
    void SetFieldsEnabled(bool bEnabled);
    // Writes the typed text of a parameter field (empty: not set; text that
    // is not a number: nothing) to every chosen BC and its linked blocks.
    void SetSelectedBCParameter(const QString& sName, CLineEdit* pEdit);
    void FillSubTypeComboBox(bool bApply);
    void UpdateTitle();
    void ShowSelectedBoundaryNames();

    CGruskSimulation* FindSimulation() const;
    // The block of a pair when it holds the BC; null otherwise.
    CGruskUnsBlock* FindBCBlock(const CGruskSimulation* pSimulation, const BCPair& qPair) const;
    // The chosen BCs' blocks with the blocks linked with them, each block
    // with the BC index to write.
    QList<QPair<CGruskUnsBlock*, int>> TargetBCs(const CGruskSimulation* pSimulation) const;
    // The common value of an integer key of the chosen BCs; nNone when they
    // differ or one is not found.
    qint64 GetSelectedBCInteger(const QString& sName, qint64 nDefault, qint64 nNone) const;
    // The first face of the first chosen BC in the view; null for none.
    ISelectable* FindFirstFace() const;
    void ApplyTransparency(int nValue);

    Ui::CGruskBCDataDock* m_pUi = nullptr;
    TKeptChoices<QList<BCPair>> m_qSelections;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    QList<BCPair> m_qSelection;
    bool m_bUpdating = false;
    QList<CLineEdit*> m_qParameterEdits;
    QList<QString> m_qParameterNames;
    QLabel* m_pTitleT = nullptr;
    CSliderHold m_qTransparencyHold;
};
