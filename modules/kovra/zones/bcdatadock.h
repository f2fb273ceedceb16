#pragma once
// The "Boundary" dock: the settings of one or several boundary conditions
// of the zones of a Kovra simulation, chosen by double-clicking their faces
// in a 3-D view. It edits the family, face, sub-type, index range, priority,
// wall flags and wall function, the automatic chimera settings, the flow
// condition and the catalytic-wall component fractions, and shows the
// transparency and colormap of the first chosen face.
//
// A chosen condition is (zone id, condition id); the dock keeps ids only and
// looks the simulation and zones up again at every use. It keeps the choice
// of every simulation in which conditions were double-clicked, shows it
// again when that simulation becomes active and forgets conditions whose
// faces are deleted; a simulation of another kind closes the dock and
// forgets every choice.
//
// Refresh is the one way from the zones to the widgets; it raises the
// refresh guard, and the guarded editing slots return at once while it is
// raised. Every edit is one undoable action of the simulation (an edit that
// changes nothing leaves no undo step) written into each chosen zone's
// extended link group under the same condition id. Typed fields store only
// text the user changed. The advanced-options switch is stored in the
// simulation's own pack without an undo step; the transparency is display
// state and never undone.

#include "docks/keptchoices.h"
#include "mainwindow/dockwidget.h"
#include "modules/kovra/zones/kovrabcselection.h"

#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

class CZone;
class ISelectable;
class ISimulation;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableWidgetItem;

namespace Ui {
class CBCDataDock;
}

class CBCDataDock : public CDockWidget
{
    Q_OBJECT
public:
    using BCPair = KovraBCSelection::BCPair;
    using BCList = KovraBCSelection::BCList;
    // The number of the dock under the simulation's "AdvanceButton.%1".
    static constexpr int AdvanceButtonIndex = 4;

    explicit CBCDataDock(QWidget* pParent = nullptr);
    ~CBCDataDock() override;

    // Forgets the choices of every simulation and hides the dock.
    void CloseDock() override;
    // Shows the choice kept for that simulation (the view stays); a
    // simulation that is missing or of another kind closes the dock.
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;

    // Loads the chosen conditions into the form.
    void Refresh();
    // Refresh once the event loop runs, however often asked meanwhile.
    void RefreshSoon();
    // Forgets a deleted selectable that the dock shows or keeps (a condition,
    // the logical zone); whether the conditions of the form changed.
    bool ForgetDeleted(ISelectable* pSelectable);
    // Empties the fields (and leaves the refresh guard raised).
    void ResetFields();

    qint64 GetSimulationId() const { return m_nSimulationId; }
    qint64 GetViewId() const { return m_nViewId; }
    qint64 GetLogiZoneId() const { return m_nLogiZoneId; }
    const BCList& GetChosen() const { return m_qChosen; }
    // The choice kept for a simulation; empty when there is none.
    BCList GetKeptChoice(qint64 nSimulationId) const { return m_qKept.Get(nSimulationId); }
    int GetKeptSimulationCount() const { return m_qKept.Count(); }
    QString GetTitleText() const;
    bool IsRefreshing() const { return m_bRefreshing; }

    // Common values of the chosen conditions (KovraBCSelection).
    int GetCommonBCType() const;
    int GetCommonBCSubType() const;
    int GetCommonIsForce() const;
    int GetCommonIsEntity() const;
    int GetCommonIsDistance() const;
    int GetCommonWallFunctionIndex() const;
    int GetCommonFaceDirection() const;
    int GetCommonUseComponents() const;
    double GetCommonParameter(const QString& sName) const;
    double GetCommonComponentFraction(qint64 nComponent) const;
    // "None", "-Multiple-" or the named zone's display text; also keeps the
    // zone shown.
    QString GetLogiZoneText();
    QString GetSurfaceAngleToleranceText() const;
    QString GetSurfaceDistanceToleranceText() const;
    int GetSurfacePriorityIndex() const;

public slots:
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    // Takes BC faces of one Kovra simulation as the new choice; a list that
    // holds anything else is ignored as a whole.
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // A batch passes at once where it can concern nothing the dock shows.
    void SlotSelectablesDeleted(qint64 nSimulationId, const QVector<ISelectable*>& qSelectables) override;
    void SlotMMinChanged(double dValue);
    void SlotMMaxChanged(double dValue);
    void SlotNMinChanged(double dValue);
    void SlotNMaxChanged(double dValue);
    // Refreshes while the dock is visible.
    void SlotRefreshAll() override;
    void on_m_pCloseB_clicked();
    void on_m_pTypeCB_currentIndexChanged(int nIndex);
    void on_m_pSubTypeCB_currentIndexChanged(int nIndex);
    void on_m_pFaceCB_currentIndexChanged(int nIndex);
    void on_m_pPriorityE_valueChanged(int nValue);
    void on_m_pMDirectionStartE_valueChanged(int nValue);
    void on_m_pMDirectionEndE_valueChanged(int nValue);
    void on_m_pNDirectionStartE_valueChanged(int nValue);
    void on_m_pNDirectionEndE_valueChanged(int nValue);
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pPE_editingFinished();
    void on_m_pTE_editingFinished();
    void on_m_pIsForceCB_currentIndexChanged(int nIndex);
    void on_m_pIsEntityCB_currentIndexChanged(int nIndex);
    void on_m_pGasFractionE_editingFinished();
    void on_m_pVaporFractionE_editingFinished();
    void on_m_pIsDistanceCB_currentIndexChanged(int nIndex);
    void on_m_pVTRB_clicked(bool bChecked);
    void on_m_pVFRB_clicked(bool bChecked);
    void on_m_pVTE_editingFinished();
    void on_m_pVFE_editingFinished();
    void on_m_pFE_editingFinished();
    void on_m_pUseComponentsCB_clicked(bool bChecked);
    void on_m_pResetComponentsB_clicked();
    void on_m_pComponentsTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pAdvanceBCCB_clicked(bool bChecked);
    void on_m_pLogiZoneB_clicked();
    void on_m_pSurfaceAngleTolE_editingFinished();
    void on_m_pSurfaceDistanceTolE_editingFinished();
    void on_m_pSurfacePriorityCB_currentIndexChanged(int nIndex);
    void on_m_pWallFunctionCB_currentIndexChanged(int nIndex);
    void on_m_pTurbIntensityE_editingFinished();
    void on_m_pRQE_editingFinished();
    void on_m_pMuTE_editingFinished();
    void on_m_pERB_clicked();
    void on_m_pEE_editingFinished();
    void on_m_pFRB_clicked();
    void on_m_pTRB_clicked();
    void SlotTransparencyChanged(int nValue);
    void SlotTransparencySliderReleased();
    void on_m_pColormapB_clicked();

public:
    // Editing operations, also used by the refresh.
    void SetEditorsEnabled(bool bEnable, qint64 nMode);
    void UpdateSelectionLabel();
    void ShowSelectedItems();
    // Loads the one chosen condition's range; pSpared keeps its range and value.
    void UpdateRangeWidgets(QSpinBox* pSpared);
    void UpdateSubTypeChoices(bool bApplyFirst);
    // Writes a typed parameter: empty text unsets it, other text that is no
    // number writes nothing, and so does the value all conditions hold.
    void SetParameter(const QString& sName, const QString& sText);
    void SetRangeValue(bool bM, bool bStart, int nValue);
    // Components.
    void FillComponentsTable();
    void SetComponentFraction(qint64 nComponent, double dValue);

private:
    ISimulation* FindSimulation() const;
    qint64 SimulationMode() const;
    // Runs fWrite on every zone the edit reaches, inside one undoable action.
    void WriteChosen(ISimulation& qSimulation, const std::function<void(CZone&, qint64)>& fWrite);
    // A field's slot: only text the user changed reaches SetParameter.
    void FieldEdited(QLineEdit* pEdit, const QString& sName);
    // Shows the chimera rows for a wall (W) and the simulation's flags.
    void ShowChimeraRows(bool bWall);
    void ShowWallRows(bool bWall);
    // The first chosen condition's face in the dock's view; null for none.
    ISelectable* FindFirstFace() const;
    void ApplyTransparency(int nValue);
    // The wall flags' choices: "No"/"Yes" as a bool (default true), or the
    // index itself (default 2); an index outside the nCount items writes
    // nothing.
    void StoreChoice(const char* szName, int nIndex, int nCount, bool bFlag);
    // Whether the id names an open Kovra simulation.
    static bool IsKovraSimulation(qint64 nSimulationId);
    // Checks or unchecks a radio button, also one that is auto-exclusive.
    static void SetRadioChecked(QAbstractButton* pButton, bool bChecked);

    Ui::CBCDataDock* m_pUi = nullptr;
    TKeptChoices<BCList> m_qKept;
    qint64 m_nViewId = -1;
    qint64 m_nSimulationId = -1;
    qint64 m_nLogiZoneId = -1;
    BCList m_qChosen;
    bool m_bRefreshing = true;
    bool m_bRefreshPosted = false;
    QLabel* m_pTitleT = nullptr;
    CSliderHold m_qTransparencyHold;
};
