#pragma once
// The property dock of Kovra bodies: the name and position name, the
// multiblock, external and cut-zones settings of one or several bodies, and
// for a single body the zones inside it. Zones join the body when they are
// dropped from the item panel onto the table or ticked in a check list; they
// leave it by the Delete key or by being unticked there.
//
// The item-dock frame keeps the ids: the shown simulation and bodies, and
// per Kovra simulation the bodies last double-clicked there. Several bodies
// show the value they share, "-Multiple-" or a blank combo where they
// differ. Every change is one undoable action of the simulation.

#include "docks/itemdatadock.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QVector>

namespace Ui {
class CBodyDataDock;
}

class QComboBox;
class QTableWidgetItem;

class CBodyDataDock : public CItemDataDock, public IMimeDataHandler
{
    Q_OBJECT
public:
    explicit CBodyDataDock(QWidget* pParent = nullptr);
    ~CBodyDataDock() override;

    // Forgets the bodies of the shown simulation, empties the form and hides.
    void CloseDock() override;
    // Zones dropped from the item panel onto the zones table join the body.
    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;

    // The zone id of each table row, in fill order.
    const QVector<qint64>& GetRowZoneIds() const { return m_lstRowZoneIds; }

public slots:
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId);

private slots:
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pCloseB_clicked();
    void on_m_pMultiblockCB_currentIndexChanged(int nIndex);
    void on_m_pExternalCB_currentIndexChanged(int nIndex);
    void on_actionSelect_Zones_Items_triggered();
    void on_actionModify_Zones_Inside_triggered();
    void on_m_pCutZonesCB_currentIndexChanged(int nIndex);

protected:
    void RefreshAll() override;
    // Gives the name field the focus once the frame has shown the dock.
    bool AcceptsPick(const QVector<ISelectable*>& qSelectables) const override;
    // A deleted zone of the table leaves it.
    void OnSelectableDeleted(ISelectable* pSelectable) override;
    bool FollowsDeletionsOf(qint64 nSimulationId) const override { return nSimulationId == GetSimulationId(); }

private:
    // Whether the shown simulation is an analysis (not a setup) one.
    bool IsAnalysis() const;
    void ClearForm();
    void SetFormEnabled(bool bEnable, bool bAnalysis);
    void UpdateTitle();
    void RefreshItemsInsideTable();
    // The one shown body; null with none or several, or when it has gone.
    CItem* SingleBody() const;
    // Shows the shared value of a bool key: 1 all true, 0 all false, -1 mixed.
    void ShowBoolCombo(QComboBox* pCombo, const QString& sKey, bool bDefault);
    // Stores a combo's choice in every shown body and its linked partners.
    void ApplyBoolCombo(int nIndex, const QString& sKey, bool bDefault);
    // The zone ids of the selected table rows, in row order.
    QVector<qint64> SelectedRowZoneIds() const;

    Ui::CBodyDataDock* m_pUi = nullptr;
    QList<QTableWidgetItem*> m_lstRowItems;
    QVector<qint64> m_lstRowZoneIds;
};
