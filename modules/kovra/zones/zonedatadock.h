#pragma once
// The "Zone" dock: the settings of one or several zones of a Kovra
// simulation on ten pages of one tool box (description, solver overrides,
// chimera, excluded cutting bodies, interpolation, surface cut, multigrid,
// turbulence, automatic cropping and the tools that change a zone's grid or
// copy another zone's data).
//
// The item-dock frame keeps the ids: the current simulation, the chosen
// zones, and for every simulation in which zones were chosen the zones
// chosen there last. Every handler looks the simulation and the zones up
// again; a zone that is gone is skipped. RefreshAll is the one way from the
// zones to the widgets; it runs with the refresh guard raised, so that the
// guarded handlers do not write back what it shows. Every user edit is one
// undoable action of the simulation (an edit that changes nothing leaves no
// undo step); the advanced-rows switch is stored without one.
//
// The item lists ("2D" of the zone): the bodies exclusive for the zones,
// the interpolation priorities against other items and the surface-cut
// groups. Items dragged out of the item panel drop on them; the surface-cut
// tree also drags its own rows between its groups.

#include "docks/itemdatadock.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class CItem;
class CKovraSimulation;
class ISelectable;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMimeData;
class QTableWidgetItem;
class QTreeWidgetItem;

namespace Ui {
class CZoneDataDock;
}

class CZoneDataDock : public CItemDataDock, public IMimeDataHandler, public IMimeDataSupplier
{
    Q_OBJECT
public:
    // The number of the zone dock under the simulation's "AdvanceButton.%1".
    static constexpr int AdvanceButtonIndex = 3;
    // The kinds the dock gives its three drop targets.
    enum DropKind_e { CutByBodiesKind = 0, PriorityKind = 1, SurfaceCutKind = 2 };

    explicit CZoneDataDock(QWidget* pParent = nullptr);
    ~CZoneDataDock() override;

    // Forgets the current simulation's chosen zones and the excluded-bodies
    // rows, and hides the dock.
    void CloseDock() override;
    // Items dropped on the excluded-bodies table, the priority table or the
    // surface-cut tree (the kinds above).
    void DropMimeData(qint64 nKind, const QMimeData* pMime) override;
    // The drag data of rows of the surface-cut tree.
    QMimeData* CreateMimeData(qint64 nKind, const QList<QTreeWidgetItem*>& qItems) override;
    QMimeData* FillMimeData(const QList<QTreeWidgetItem*>& qItems) const;

    // Fills every widget from the chosen zones.
    void RefreshAll() override;

public slots:
    // A pick the frame takes also puts the keyboard focus into the name.
    void SlotSelectableDoubleClicked(ISelectable* pSelectable);
    void SlotSelectableDoubleClicked(QVector<ISelectable*> qSelectables);
    void SlotDeleteTableItem(QList<QTableWidgetItem*> qItems, qlonglong nKind);
    void SlotDeleteTreeItem(QList<QTreeWidgetItem*> qItems, qlonglong nKind);
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nKind);

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pToleranceE_editingFinished();
    void on_m_pBCDetectionCB_currentIndexChanged(int nIndex);
    void on_m_pLayersCB_currentIndexChanged(int nIndex);
    void on_m_pCFLFactorE_valueChanged(double dValue);
    void on_m_pSpatialOrderCB_currentIndexChanged(int nIndex);
    void on_actionSelect_Items_triggered();
    void on_actionModify_Exclusive_Items_triggered();
    void on_m_pCutByBodiesCB_currentIndexChanged(int nIndex);
    void on_m_pCutByBodiesTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pFilterE_textChanged(const QString& sText);
    void on_m_pChangeGridB_clicked();
    void on_m_pCopyDataB_clicked();
    void on_m_pChangeCollarB_clicked() {}
    void on_m_pConvertCollarB_clicked() {}
    void on_m_pApplySurfaceCutCB_currentIndexChanged(int nIndex);
    void on_m_pInnerInterpCB_clicked(bool bChecked);
    void on_m_pFSInterpCB_clicked(bool bChecked);
    void on_m_pSpatialOrderSubTypeCB_currentIndexChanged(int nIndex);
    void on_m_pAdvanceZoneCB_clicked(bool bChecked);
    void on_m_pAllowUnhandledInterCB_clicked(bool bChecked);
    void on_m_pDisableInterpCB_clicked(bool bChecked);
    void on_m_pMinimizationPriorityCB_currentIndexChanged(int nIndex);
    void on_m_pSuitabilityFunctionTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pCropDirectionICB_clicked(bool bChecked);
    void on_m_pCropDirectionJCB_clicked(bool bChecked);
    void on_m_pCropDirectionKCB_clicked(bool bChecked);
    void on_m_pCropLimitIE_valueChanged(int nValue);
    void on_m_pCropLimitJE_valueChanged(int nValue);
    void on_m_pCropLimitKE_valueChanged(int nValue);
    void on_m_pGISShieldCB_currentIndexChanged(int nIndex);
    void on_m_pGISWallDistanceCB_clicked(bool bChecked);
    void on_m_pGISWallDistanceE_editingFinished();
    void on_m_pHybridBlendFunctionCB_currentIndexChanged(int nIndex);
    void on_m_pHybridCentralOrderCB_currentIndexChanged(int nIndex);
    void on_m_pHybridSigma0E_editingFinished();
    void on_m_pChimeraToleranceE_editingFinished();
    void on_m_pZonalTurbulenceCB_currentIndexChanged(int nIndex);
    void on_m_pSGSLengthCB_currentIndexChanged(int nIndex);
    void on_m_pGridLengthScaleCB_currentIndexChanged(int nIndex);
    void on_m_pFkMethodCB_currentIndexChanged(int nIndex);
    void on_m_pFkValueE_editingFinished();
    void on_m_pChimeraModeCB_currentIndexChanged(int nIndex);
    void on_m_pMultigridLevelE_valueChanged(int nValue);
    void on_m_pMultigridTable_itemClicked(QTableWidgetItem* pItem);
    void on_m_pInterpolationPriorityTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pMultigridDampCB_currentIndexChanged(int nIndex);

private:
    // The boxes filled from an option table of the Kovra model.
    enum OptionBox_e {
        BCDetectionBox,
        SpatialOrderBox,
        SpatialOrderSubTypeBox,
        HybridBlendFunctionBox,
        GISShieldBox,
        ChimeraModeBox,
        ZonalTurbulenceBox,
        SGSLengthBox,
        GridLengthScaleBox,
        FkMethodBox,
        OptionBoxCount
    };
    QComboBox* OptionCombo(int nBox) const;
    // Stores the value at a box index as its table says (fallback, link
    // groups or chosen zones); nothing for an index the table refuses.
    void StoreOption(int nBox, int nIndex);
    // The box's position of the zones' common value; -1 when they differ.
    int CommonOptionIndex(int nBox) const;

    // A deleted item that one of the lists shows refills that list.
    void OnSelectableDeleted(ISelectable* pSelectable) override;
    bool FollowsDeletionsOf(qint64 nSimulationId) const override { return nSimulationId == GetSimulationId(); }

    CKovraSimulation* FindKovraSimulation() const;
    // Whether the current simulation is a setup simulation.
    bool IsSetupSimulation() const;
    // The chosen zones the simulation still has, in chosen order.
    QVector<CItem*> FoundZones(const CKovraSimulation& qSimulation) const;
    // The same, empty without a simulation.
    QVector<CItem*> ChosenZones() const;
    // One undoable action over the chosen zones that are found: fnWrite on
    // each, or with bLinkGroups on every zone of each one's link group.
    // False, and nothing done, without a simulation.
    bool EditZones(bool bLinkGroups, const std::function<void(CItem&)>& fnWrite);
    // The same over the simulation: fnEdit inside one undoable action.
    bool EditSimulation(const std::function<void(CKovraSimulation&)>& fnEdit);

    // Common values of the chosen zones (default for no zone found).
    QString CommonText(const QString& sKey, const QString& sDefault) const;
    bool CommonInteger(const QString& sKey, qint64 nDefault, qint64& nValue) const;
    bool CommonDouble(const QString& sKey, double dDefault, double& dValue) const;
    // 0 all false, 1 mixed, 2 all true.
    int CommonBoolState(const QString& sKey, bool bDefault) const;
    static void ShowCheckState(QCheckBox* pBox, int nState);
    // A number field: empty for 999999, "-Multiple-", or 10 digits.
    void ShowNumberField(QLineEdit* pEdit, const QString& sKey);

    // A double under "1D" of the link groups: the text parsed (empty gives
    // 999999); nothing for text that is no number.
    void StoreNumberField(QLineEdit* pEdit, const QString& sName);
    // A text under "1D" of the chosen zones: empty, or a number not below 0.
    void StoreTextField(QLineEdit* pEdit, const QString& sName);
    // A bool under "1D" of the link groups, its box forced to a full state.
    void StoreLinkedBool(QCheckBox* pBox, const QString& sName, bool bChecked, bool bDefault);
    void SetCropDirection(int nDirection, bool bChecked);
    void SetCropLimit(int nDirection, int nValue);
    bool IsHybridModelActive() const;
    void ApplyGISWallDistanceRule(qint64 nShield);

    void UpdateEnableState(bool bChosen, qint64 nKind, bool bAdvanced);
    void ResetToEmpty();
    void UpdateTitle();
    void RefreshMultigridTable();
    QString GetSuitabilityValueText(int nRow) const;
    qint64 GetCropLimit(int nDirection) const;

    // Item lists.
    int GetExclusiveBodyState(qint64 nBodyId) const;
    void RefreshCutByBodiesTable();
    void SetExclusiveBody(qint64 nBodyId, int nState);
    static bool MatchesFilter(const QTableWidgetItem* pItem, const QString& sFilter);
    void RefreshInterpolationPriorityTable();
    void SetInterpolationPriority(qint64 nOtherId, qint64 nValue);
    void RefreshSurfaceCutTree();
    void SetSurfaceCut(qint64 nOtherId, qint64 nValue);
    // Writes "2D.<sList>.<other>.Data" into every chosen zone found but the
    // item itself.
    void SetOtherItemValue(const QString& sList, qint64 nOtherId, qint64 nValue);
    // The one chosen zone that is found, else null.
    CItem* SingleZone(const CKovraSimulation& qSimulation) const;

    Ui::CZoneDataDock* m_pUi;
    QList<QTableWidgetItem*> m_cutByBodiesItems;
    QVector<qint64> m_cutByBodiesIds;
    QList<QTableWidgetItem*> m_priorityItems;
    QVector<qint64> m_priorityIds;
    QList<QTreeWidgetItem*> m_surfaceCutGroups;
    QList<QTreeWidgetItem*> m_surfaceCutItems;
    QVector<qint64> m_surfaceCutIds;
};
