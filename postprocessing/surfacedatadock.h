#pragma once
// The dock that edits one grid surface of a structured zone: the constant
// direction and index, the clipping ranges in the two other directions,
// whether values sit on nodes or cell centres (each one undoable step), and
// the line thickness, contour count, transparency and colormap (no undo).

#include "core/geometry.h"
#include "docks/deriveddatadock.h"

namespace Ui {
class CSurfaceDataDock;
}

class CItem;
class CSurfaceSelectable;
class QSpinBox;

class CSurfaceDataDock : public CDerivedDataDock
{
    Q_OBJECT
public:
    explicit CSurfaceDataDock(QWidget* pParent = nullptr);
    ~CSurfaceDataDock() override;

    // The line-thickness field from the bound surface.
    void UpdateLineThickness();
    // Fills the dock from the bound surface, or empties and disables it.
    void Refresh();

public slots:
    void SlotSelectableDisplayOnNodes(ISelectable* pSelectable);
    void SlotRefreshAll() override;
    void SlotMMinChanged(double dValue);
    void SlotMMaxChanged(double dValue);
    void SlotNMinChanged(double dValue);
    void SlotNMaxChanged(double dValue);
    void SlotConstValueChanged(double dValue);

private slots:
    void on_m_pConstDirectionCB_currentIndexChanged(int nIndex);
    void on_m_pConstValueE_valueChanged(int nValue);
    void on_m_pMDirectionStartE_valueChanged(int nValue);
    void on_m_pMDirectionEndE_valueChanged(int nValue);
    void on_m_pNDirectionStartE_valueChanged(int nValue);
    void on_m_pNDirectionEndE_valueChanged(int nValue);
    void on_m_pDisplayOnCB_currentIndexChanged(int nIndex);

protected:
    void RefreshDock() override { Refresh(); }
    // It refreshes through the window's dock refresh and the display-location
    // signal, not on every update: an edit's echo would rewrite the very
    // field being edited.
    bool RefreshesOn(ISelectable*) const override { return false; }
    void BoundSelectableDeleted() override;
    void TakenUp(bool bChanged) override;

private:
    // The bound surface with its simulation and item; null when any is gone.
    CSurfaceSelectable* Surface(ISimulation** ppSimulation = nullptr, CItem** ppItem = nullptr) const;
    // Node or cell count per direction, as the surface displays.
    IVector3D Counts(CSurfaceSelectable* pSurface, CItem* pItem) const;
    void ClearDock();
    void UpdateClippingWidgets(QWidget* pSender);
    void ApplyClippingIndex(bool bM, bool bStart, int nValue);
    void SetSpinValue(QSpinBox* pSpin, double dValue);

    Ui::CSurfaceDataDock* m_pUi;
};
