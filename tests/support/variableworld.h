#pragma once

// A selectable world whose simulation has registered variables, for the
// analysis filters' tests; it removes the filters and the variables before
// the simulation goes.

#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/selectableworld.h"
#include "support/testanalysis.h"

class CVariableWorld : public CSelectableWorld
{
public:
    using CSelectableWorld::CSelectableWorld;
    ~CVariableWorld()
    {
        TestAnalysis::ClearRegistries();
        for (qint64 nId : m_qVariableIds)
            CVariableManager::Instance()->RemoveVariable(nId);
    }
    qint64 AddVariable(const QString& sName)
    {
        auto* p = new IVariable(m_nSimulationId, true);
        p->SetName(sName);
        m_qVariableIds << p->GetId();
        return p->GetId();
    }
    QVector<qint64> m_qVariableIds;
};
