#pragma once
// The property panel of integrators. It edits one integrator: its name, its
// type and wall sub-type, and its subjects (zones added from a check list,
// removed with Delete, each with a face and an index window on that face).
// Every change is one undo step of the simulation, except a face change,
// which keeps the window and adds none. A simulation opened for analysis is
// shown read-only. Subjects whose zone is gone get no row; the rows keep the
// subject id they stand for.

#include "docks/itemdatadock.h"

#include <QList>
#include <QVector>

class CIntegrator;
class QTableWidgetItem;

namespace Ui {
class CIntegratorDataDock;
}

class CIntegratorDataDock : public CItemDataDock
{
    Q_OBJECT
public:
    explicit CIntegratorDataDock(QWidget* pParent = nullptr);
    ~CIntegratorDataDock() override;

    // The subject ids of the table's rows, in row order.
    const QVector<qint64>& GetRowSubjectIds() const { return m_nRowSubjectIds; }
    // The subject of the table's current row; -1 for none.
    qint64 GetCurrentSubjectId() const;

public slots:
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nId);
    void SlotMMinChanged(double dValue);
    void SlotMMaxChanged(double dValue);
    void SlotNMinChanged(double dValue);
    void SlotNMaxChanged(double dValue);
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nId);
    void on_m_pNameE_editingFinished();
    void on_m_pTypeCB_currentIndexChanged(int nIndex);
    void on_m_pSubTypeCB_currentIndexChanged(int nIndex);
    void on_actionAdd_Zones_triggered();
    void on_m_pCloseB_clicked();
    void on_m_pSubjectTable_currentCellChanged(int nRow, int nColumn, int nPreviousRow, int nPreviousColumn);
    void on_m_pFaceCB_currentIndexChanged(int nIndex);
    void on_m_pMDirectionStartE_valueChanged(int nValue);
    void on_m_pMDirectionEndE_valueChanged(int nValue);
    void on_m_pNDirectionStartE_valueChanged(int nValue);
    void on_m_pNDirectionEndE_valueChanged(int nValue);

protected:
    void RefreshAll() override;
    // A zone deleted from the shown simulation takes its subjects out of the
    // shown integrator; a zone item that stays (a view letting go of its
    // selectables) leaves them.
    void OnSelectableDeleted(ISelectable* pSelectable) override;
    bool FollowsDeletionsOf(qint64 nSimulationId) const override { return nSimulationId == GetSimulationId(); }

private:
    CIntegrator* FindIntegrator() const;
    bool IsAnalysis() const;
    void ClearControls();
    void SetControlsEnabled(bool bEnable, bool bAnalysis);
    void UpdateTitle();
    void ShowSubTypeRow(qint64 nType, qint64 nSubType);
    void FillSubjectTable();
    void UpdateLimits();
    void SetSubjectLimit(bool bMDirection, bool bStart, qint64 nValue);

    Ui::CIntegratorDataDock* m_pUi = nullptr;
    QList<QTableWidgetItem*> m_SubjectCells;
    QVector<qint64> m_nRowSubjectIds;
};
