#pragma once
// One boundary condition of a Tirsa block in one view: its faces drawn
// through one BC drawable, named and typed with the Tirsa BC type texts, cut
// by planes on its own faces only, and offering the solution data filter.

#include "simulation/unstructured/unsbcselectable.h"

class CTirsaBCSelectable : public CUnsBCSelectable
{
public:
    CTirsaBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nBCIndex,
                       bool bRegister);
    ~CTirsaBCSelectable() override;

    // A registered copy for another view, with the index, mask and drawable
    // states of this one.
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

protected:
    QString GetBCTypeText(qint64 nType) const override;
};
