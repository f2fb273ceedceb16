#pragma once
// The property dock of a region phantom: its name and position, the two
// corners of its box (typed or picked in a 3-D view), whether it cuts
// outside, the items it kills and revives (dropped, chosen in a check list or
// deleted with the Delete key) and the initial flow values it imposes.
//
// The item-dock frame keeps the ids: the shown simulation and phantom, and
// per Kovra simulation the phantom last double-clicked there. Every change is
// one undoable action of the simulation. A field stores only when its text
// differs from what the dock last put there, so focus passing through a
// field never rewrites a stored value.

#include "docks/itemdatadock.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QString>
#include <QVector>

namespace Ui {
class CRegionDataDock;
}

class CLineEdit;
class CRegionPhantom;
class CTableWidget;
class ISimulation;
class QTableWidgetItem;

class CRegionDataDock : public CItemDataDock, public IMimeDataHandler, public IMimeDataSupplier
{
    Q_OBJECT
public:
    explicit CRegionDataDock(QWidget* pParent = nullptr);
    ~CRegionDataDock() override;

    // Gives up a pending pick, then forgets the phantom of the shown
    // simulation and hides the dock.
    void CloseDock() override;
    // A point picked in a view fills the corner asked for.
    void ReceiveMouseClick(const DVector3D& dPoint) override;
    // Items dropped on the kill (0) or revive (1) table.
    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;
    // The rows dragged out of a table, as an item list.
    QMimeData* FillMimeData(qint64 nTableId, const QList<QTableWidgetItem*>& qItems) override;

    // The shown phantom's id, -1 when none.
    qint64 GetItemId() const { return GetItemIds().size() == 1 ? GetItemIds().first() : -1; }
    // 0 Start, 1 End, -1 no pick pending.
    qint64 GetPickCorner() const { return m_nPickCorner; }

public slots:
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId);

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pNameE_editingFinished();
    void on_m_pPosNameE_editingFinished();
    void on_m_pStartB_clicked();
    void on_m_pEndB_clicked();
    void on_m_pInitialParameterCB_clicked(bool bChecked);
    void on_m_pUE_editingFinished();
    void on_m_pVE_editingFinished();
    void on_m_pWE_editingFinished();
    void on_m_pPE_editingFinished();
    void on_m_pTE_editingFinished();
    void on_m_pExternalCB_currentIndexChanged(int nIndex);
    void on_actionSelect_Kill_Items_triggered();
    void on_actionModify_Killed_Items_triggered();
    void on_actionModify_Revive_Items_triggered();
    void on_actionSelect_Revive_Items_triggered();
    void on_m_pGasFractionE_editingFinished();
    void on_m_pVaporFractionE_editingFinished();
    void on_m_pXminE_editingFinished();
    void on_m_pYminE_editingFinished();
    void on_m_pZminE_editingFinished();
    void on_m_pXmaxE_editingFinished();
    void on_m_pYmaxE_editingFinished();
    void on_m_pZmaxE_editingFinished();

protected:
    void RefreshAll() override;
    // Region phantoms only: mask 32 and sub type 0 (a phantom already gone
    // counts, so that its deletion is heard).
    bool IsDockSelectable(const ISelectable* pSelectable) const override;
    // One existing region phantom; its name field takes the focus.
    bool AcceptsPick(const QVector<ISelectable*>& qSelectables) const override;
    // A deleted subject leaves its table.
    void OnSelectableDeleted(ISelectable* pSelectable) override;

private:
    void SetControlsEnabled(bool bEnabled);
    void ClearControls();
    void RefreshKillList();
    void RefreshReviveList();
    void ApplyBox();
    void ApplyParameter(const QString& sName, CLineEdit* pEdit);
    void EnableParameterControls(bool bEnabled);

    // The shown phantom; null when it or its simulation is gone.
    CRegionPhantom* ShownPhantom() const;
    void RefreshSubjectList(int nList);
    void RunSubjectCheckList(int nList);
    void SelectSubjectRows(int nList);
    void StartPick(qint64 nCorner);
    void EndPick();
    QVector<CLineEdit*> BoxEdits() const;
    QVector<CLineEdit*> ParameterEdits() const;
    CTableWidget* SubjectTable(int nList) const;

    QList<QTableWidgetItem*> m_qKillCells;
    QList<QTableWidgetItem*> m_qReviveCells;
    QVector<qint64> m_qKillIds;
    QVector<qint64> m_qReviveIds;
    qint64 m_nPickCorner = -1;
    Ui::CRegionDataDock* m_pUi = nullptr;
    // The text the dock last put into each number field.
};
