#pragma once
// The selectable that stands for a simulation item as a whole in one view
// (CItemSelectable), and the selectable of a vertex item, one point in
// space (CVertexSelectable). Their texts come from their item. The shared
// text functions build the item label ("type name: display text") and the
// item's column texts for every selectable kind that names its item.

#include "render/selectable/selectable.h"

// "%1: %2": the module's name of the item's type and the item's display
// text; empty when the simulation, the item or the module is missing.
QString FormatItemLabel(qint64 nSimulationId, qint64 nItemId);
// Column 0 the item's display text, column 1 its description, " " for any
// other column, a column at or beyond nColumnCount, or a missing item.
QString FormatItemDescription(qint64 nSimulationId, qint64 nItemId, int nColumn, qint64 nColumnCount);

class CItemSelectable : public CSelectable
{
public:
    CItemSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    ~CItemSelectable() override;

    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
};

class CVertexSelectable : public CItemSelectable
{
public:
    CVertexSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);

    // Stores "XYZ" (default (999999, 999999, 999999)), moves the point
    // drawable there and redraws the simulation's views.
    virtual void SetXYZ(const DVector3D& dPoint);
    // "XYZ", (0, 0, 0) when not set.
    virtual DVector3D GetXYZ() const;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

private:
    IDrawable* m_pPointDrawable = nullptr;
};
