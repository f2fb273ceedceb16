#pragma once
// The faces of one boundary condition of a Grusk block in one view: drawn
// through one BC drawable, named and typed with the Grusk BC type texts
// (type 4 and types outside the list have an empty text), and cut by planes
// on its own faces only.

#include "simulation/unstructured/unsbcselectable.h"

class CGruskBCSelectable : public CUnsBCSelectable
{
public:
    CGruskBCSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nBCIndex,
                       bool bRegister);
    ~CGruskBCSelectable() override;

    // A registered copy for another view with this one's index, mask,
    // settings and drawable states.
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

protected:
    QString GetBCTypeText(qint64 nType) const override;
};
