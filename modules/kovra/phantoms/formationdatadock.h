#pragma once
// The property panel of formations. It shows one formation in full, or the
// reference values that several formations of one simulation share
// ("-Multiple-" where they differ): name and position, reference area,
// length and point (the last two also picked in a 3-D view), the items
// inside (dropped from the item panel, chosen in a check list, removed with
// Delete) and the motion stages with their time spans. Every change is one
// undo step of the simulation.

#include "docks/itemdatadock.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QVector>

class CFormation;
class CLineEdit;
class QTableWidgetItem;

namespace Ui {
class CFormationDataDock;
}

class CFormationDataDock : public CItemDataDock, public IMimeDataHandler
{
    Q_OBJECT
public:
    explicit CFormationDataDock(QWidget* pParent = nullptr);
    ~CFormationDataDock() override;

    // Fills the edit the last pick button chose (0 length, 1 point) with the
    // point and stores it in every shown formation; gives up the pick.
    void ReceiveMouseClick(const DVector3D& dPoint) override;
    // Zones, bodies, phantoms, formations and vertices dragged from the item
    // panel of the shown simulation become children of the formation.
    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;

    // Up to three numbers split at the separator (missing ones 0); empty text
    // is the unset vector. bOk is false for more than three parts or a part
    // that is not a number.
    static DVector3D ParseVectorText(const QString& sText, QChar cSeparator, bool& bOk);

    qint64 GetPickTarget() const { return m_nPickTarget; }
    const QVector<qint64>& GetChildIds() const { return m_nChildIdList; }

public slots:
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId);
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void on_m_pNameE_editingFinished();
    void on_m_pPositionE_editingFinished();
    void on_m_pCloseB_clicked();
    void on_m_pRefAreaE_editingFinished();
    void on_m_pRefLengthE_editingFinished();
    void on_m_pRefLengthB_clicked();
    void on_m_pRefPointE_editingFinished();
    void on_m_pRefPointB_clicked();
    void on_actionSelect_Items_triggered();
    void on_actionModify_Items_Inside_triggered();
    void on_m_pStagesE_valueChanged(int nValue);
    void on_m_pStageRemoveB_clicked();
    void on_m_pStageAddB_clicked();
    void on_m_pSpanStartE_editingFinished();
    void on_m_pSpanEndE_editingFinished();

protected:
    void RefreshAll() override;
    // The name field.
    QWidget* GetPickFocusWidget() const override;
    // A deleted child refreshes the table.
    void OnSelectableDeleted(ISelectable* pSelectable) override;
    bool FollowsDeletionsOf(qint64 nSimulationId) const override { return nSimulationId == GetSimulationId(); }

private:
    CFormation* FindFormation() const;
    bool IsAnalysis() const;
    void ClearControls();
    void SetControlsEnabled(bool bEnable);
    void UpdateTitle();
    void FillItemsInsideTable();
    void ApplyReferenceVector(CLineEdit* pEdit, const char* szKey);
    void ApplySpan(CLineEdit* pEdit, const char* szName);
    void ShowStageCount(int nCount, bool bShowLast);
    qint64 ShownStageId() const;
    QVector<qint64> SelectedChildIds() const;

    Ui::CFormationDataDock* m_pUi = nullptr;
    qint64 m_nPickTarget = -1;
    QVector<qint64> m_nChildIdList;
    QList<QTableWidgetItem*> m_ChildCells;
};
