#pragma once
// The common frame of the property docks of Kovra phantom shapes (cylinder,
// ellipse, ellipsoid, fan): one phantom sub type per dock, taken on a
// double-click of its main selectable (mask 32) in a Kovra simulation; per
// simulation the phantom last double-clicked there is kept (item-dock frame).
//
// The frame owns the Description page (name, position), the Chimera page
// ("Cut Outside" and the kill and revive tables, filled by drops from the
// item panel or from the other table, emptied with Delete, edited in a check
// list, selected in the active view) and the Initialize Parameters page. A
// shape dock adds its Geometry page (InsertGeometryPage) and fills, clears
// and enables it through the hooks below; points picked in a 3-D view reach
// it through StartPick and OnPickedPoint.
//
// Every change is one undoable action of the simulation; writing the stored
// value adds no step. A field stores only when its text or value differs from
// what the dock last put there, so focus passing through a field never
// rewrites or rounds a stored value.

#include "docks/itemdatadock.h"
#include "mainwindow/mimedatasupplier.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVector>

#include <functional>

namespace Ui {
class CPhantomDataDock;
}

class CLineEdit;
class CPhantom;
class CTableWidget;
class QDoubleSpinBox;
class QLineEdit;
class QTableWidgetItem;
class QWidget;

class CPhantomDataDock : public CItemDataDock, public IMimeDataHandler, public IMimeDataSupplier
{
    Q_OBJECT
public:
    // nShape: the phantom sub type the dock shows (CPhantom::Shape_e).
    explicit CPhantomDataDock(int nShape, QWidget* pParent = nullptr);
    ~CPhantomDataDock() override;

    // Gives up a pending pick, then forgets the phantom of the shown
    // simulation and hides the dock.
    void CloseDock() override;
    // A point picked in a view goes to the point asked for; without a pick
    // pending the view is told to stop sending points.
    void ReceiveMouseClick(const DVector3D& dPoint) override;
    // Items dropped on the kill (0) or revive (1) table.
    void DropMimeData(qint64 nTableId, const QMimeData* pMime) override;
    // The rows dragged out of a table, as an item list.
    QMimeData* FillMimeData(qint64 nTableId, const QList<QTableWidgetItem*>& qItems) override;

    int GetShape() const { return m_nShape; }
    // The shown phantom's id, -1 when none.
    qint64 GetItemId() const { return GetItemIds().size() == 1 ? GetItemIds().first() : -1; }
    // The point being picked, -1 when none.
    qint64 GetPickMode() const { return m_nPickMode; }

    // A point typed as one to three numbers separated by sSeparator (blanks
    // around the whole text ignored); missing components are 0. False for
    // more than three parts or a part that is not a number (two separators
    // in a row give an empty part).
    static bool ParseVector(const QString& sText, const QString& sSeparator, DVector3D& dPoint);
    // ParseVector with blanks, then with commas.
    static bool ParsePointText(const QString& sText, DVector3D& dPoint);
    // "x y z", each with 6 significant digits.
    static QString PointText(const DVector3D& dPoint);

public slots:
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void SlotRefreshRelativeLists();
    void SlotMouseRelease(Qt::MouseButton eButton, qlonglong nTableId);

private slots:
    void on_m_pCloseB_clicked();
    void on_m_pNameE_editingFinished();
    void on_m_pPosNameE_editingFinished();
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

protected:
    void RefreshAll() override;
    // Phantoms of the dock's sub type (a phantom already gone counts, so
    // that its deletion is heard).
    bool IsDockSelectable(const ISelectable* pSelectable) const override;
    // One existing phantom; its name field takes the focus.
    bool AcceptsPick(const QVector<ISelectable*>& qSelectables) const override;
    // A deleted subject leaves its table.
    void OnSelectableDeleted(ISelectable* pSelectable) override;
    bool FollowsDeletionsOf(qint64 nSimulationId) const override { return nSimulationId == GetSimulationId(); }

    // The shape dock's part -------------------------------------------------
    // Fills the Geometry page from the phantom (m_bRefreshing is set).
    virtual void RefreshGeometry(CPhantom* pPhantom) = 0;
    // Empties the Geometry page (m_bRefreshing is set).
    virtual void ClearGeometry() = 0;
    virtual void SetGeometryEnabled(bool bEnabled) = 0;
    // The edit showing picked point nPoint, and the stored point itself.
    virtual QLineEdit* PointEdit(qint64 nPoint) const = 0;
    virtual DVector3D GetPhantomPoint(CPhantom* pPhantom, qint64 nPoint) const = 0;
    // Stores the point (inside the undo bracket).
    virtual void SetPhantomPoint(CPhantom* pPhantom, qint64 nPoint, const DVector3D& dPoint) = 0;
    // The point a picked point replaces; by default the one asked for.
    virtual qint64 PickTarget() const { return m_nPickMode; }
    // Whether setting nPoint ends the pending pick; by default only that
    // point's own pick.
    virtual bool EndsPick(qint64 nPoint) const { return m_nPickMode != -1 && m_nPickMode == nPoint; }
    // The stored point nPoint has just been shown in its edit.
    virtual void OnPointShown(qint64, const DVector3D&) {}

    // Puts the page at the place of the Geometry page, with its caption and icon.
    void InsertGeometryPage(QWidget* pPage);
    // Drags start from the tables only when enabled (the default).
    void SetTableDragEnabled(bool bEnabled);
    // The shown phantom; null when it or its simulation is gone.
    CPhantom* ShownPhantom() const;
    // Runs fWrite on the phantom inside one undo bracket (a write of the
    // stored value records no step); false without phantom.
    bool WritePhantom(const std::function<void(CPhantom*)>& fWrite);

    // Asks the view for the next picked point for nPoint.
    void StartPick(qint64 nPoint);
    // Gives up a pending pick.
    void EndPick();
    // A point text typed into the edit of nPoint: a valid text ends a pending
    // pick of that point, and is stored when the user changed it.
    void ApplyPointText(qint64 nPoint);
    // Stores the point unless it equals the stored one, then redraws.
    void SetPoint(qint64 nPoint, const DVector3D& dPoint);

    // Puts a text into a field and remembers it as what the dock showed.
    void ShowFieldText(QLineEdit* pEdit, const QString& sText);
    // Whether the user changed the field since the dock filled it.
    bool IsFieldChanged(const QLineEdit* pEdit) const;
    // The range, then the value and the single step (0.1 x value, kept for a
    // negative value) of a spin box, remembered as what the dock showed.
    void ShowSpinValue(QDoubleSpinBox* pSpin, double dMinimum, double dMaximum, double dValue, bool bStep = true);
    // Whether the user changed the spin box since the dock filled it.
    bool IsSpinChanged(const QDoubleSpinBox* pSpin) const;
    // Remembers the spin box's current value as shown.
    void MarkSpinShown(const QDoubleSpinBox* pSpin);
    // How a stored spin-box value sets the box's single step.
    enum SpinStep_e { KeepStep, TenthOfPositive, TenthOfMagnitude };
    // Stores the spin box's value through fSet unless the user left it as
    // shown or it equals dStored (no undo step then); sets the single step
    // (TenthOfPositive: 0.1 x value unless negative; TenthOfMagnitude:
    // 0.1 x |value| unless 0) and redraws.
    void ApplySpinValue(QDoubleSpinBox* pSpin, double dStored, const std::function<void(double)>& fSet,
                        SpinStep_e eStep);

private:
    void SetControlsEnabled(bool bEnabled);
    void ClearControls();
    void EnableParameterControls(bool bEnabled);
    void ApplyParameter(const QString& sName, CLineEdit* pEdit);
    void RefreshSubjectList(int nList);
    void RunSubjectCheckList(int nList);
    void SelectSubjectRows(int nList);
    QVector<CLineEdit*> ParameterEdits() const;
    CTableWidget* SubjectTable(int nList) const;

    int m_nShape;
    Ui::CPhantomDataDock* m_pUi = nullptr;
    QList<QTableWidgetItem*> m_qKillTableItemList;
    QList<QTableWidgetItem*> m_qReviveTableItemList;
    QVector<qint64> m_qKillItemIdList;
    QVector<qint64> m_qReviveItemIdList;
    qint64 m_nPickMode = -1;
    QVector<QPair<const QLineEdit*, QString>> m_qShownTexts;
    QVector<QPair<const QDoubleSpinBox*, double>> m_qShownValues;
};
