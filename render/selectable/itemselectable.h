#pragma once
// The selectable that stands for a simulation item as a whole in one view.

#include "render/selectable/selectable.h"

class CItemSelectable : public CSelectable
{
    Q_OBJECT
public:
    CItemSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    ~CItemSelectable() override;

    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
};
