#pragma once
// A selectable kind for tests: a plain CSelectable that can be given test
// drawables and clones itself.
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/testdrawable.h"

class CTestSelectable : public CSelectable
{
public:
    CTestSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId = -1, bool bRegister = true)
        : CSelectable(nMask, nSimulationId, nViewId, nItemId, false)
    {
        if (bRegister)
            CSelectableManager::Instance()->RegisterSelectable(this);
    }
    using CSelectable::AddDrawable;
    void ReserveDrawables(int nCount) { m_qDrawables.reserve(nCount); }
    // Adds an owned test drawable and returns it.
    CTestDrawable* AddTestDrawable()
    {
        auto* p = new CTestDrawable(OwnSimulationId(), OwnViewId(), OwnItemId());
        AddDrawable(p);
        return p;
    }
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override
    {
        auto* p = new CTestSelectable(GetMask(), OwnSimulationId(), nViewId, nItemId, true);
        FinishClone(p);
        return p;
    }
};
