#pragma once
// A selectable kind for tests that can be given test drawables and clones
// itself. It is a QObject too (as the kinds with slots are), so that tests
// can watch its deletion with a QPointer.
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "support/testdrawable.h"

class CTestSelectable : public CObjectSelectable
{
public:
    CTestSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId = -1, bool bRegister = true)
        : CObjectSelectable(nMask, nSimulationId, nViewId, nItemId, false)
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
