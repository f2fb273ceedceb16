#include "app/solutionservices.h"

#include "render/drawable/drawableservices.h"
#include "render/drawable/surfaceservices.h"
#include "render/selectable/selectableservices.h"
#include "solution/solution.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionviews.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <cfloat>

namespace {

// The whole of a block: no block is larger along an index.
const IVector3D WholeBoxLow(1, 1, 1);
constexpr int nWholeBox = int(MaxSolutionBlockDimension);
const IVector3D WholeBoxHigh(nWholeBox, nWholeBox, nWholeBox);

class CSolutionSurfaceField : public ISurfaceField
{
public:
    explicit CSolutionSurfaceField(ISolution* pSolution)
        : m_pSolution(pSolution), m_pStructured(dynamic_cast<CSolution*>(pSolution))
    {
    }
    ~CSolutionSurfaceField() override { m_pSolution->Dispose(); }

    double ScalarAt(qint64 i, qint64 j, qint64 k) override
    {
        if (m_pStructured)
            return m_pStructured->GetScalarAt(i, j, k);
        return m_pSolution->GetScalarAtIndex(i - 1);
    }
    DVector3D VectorAt(qint64 i, qint64 j, qint64 k) override
    {
        if (m_pStructured)
            return m_pStructured->GetVectorValueAt(i, j, k);
        return m_pSolution->GetVectorValueAtIndex(i - 1);
    }
    SSurfaceFieldValues StoredValues() override
    {
        SSurfaceFieldValues s;
        if (!m_pStructured)
            return s;
        const SPlainValues p = PlainValuesOf(m_pStructured);
        s.m_pFloat = p.m_pFloat;
        s.m_pDouble = p.m_pDouble;
        s.m_nDimensions = p.m_nDimensions;
        return s;
    }

private:
    ISolution* m_pSolution;
    CSolution* m_pStructured;
};

IVariable* Variable(qint64 nVariableId)
{
    return nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariableId);
}

qint64 BlankingVariableId(qint64 nSimulationId, int nLocation)
{
    const IVariable* p = CVariableManager::Instance()->FindVariable(nSimulationId, nLocation);
    return p ? p->GetId() : -1;
}

} // namespace

ISurfaceField* NewSolutionSurfaceField(ISolution* pSolution)
{
    return pSolution ? new CSolutionSurfaceField(pSolution) : nullptr;
}

void InstallSolutionServices()
{
    SDrawableServices& d = DrawableServices();
    d.m_fnVariableName = [](qint64 nId) {
        const IVariable* p = Variable(nId);
        return p ? p->GetName() : QString();
    };
    d.m_fnVariableKey = [](qint64 nId) {
        const IVariable* p = Variable(nId);
        return p ? p->GetKey() : QByteArray();
    };
    d.m_fnFindVariableId = [](qint64 nSimulationId, const QString& sName, int nIndex) {
        return CVariableManager::Instance()->FindVariableId(nSimulationId, sName, nIndex);
    };
    d.m_fnFindVariableIdByKey = [](const QByteArray& qKey) {
        return CVariableManager::Instance()->FindVariableIdByKey(qKey);
    };
    d.m_fnVariableNameOfKey = [](const QByteArray& qKey) { return IVariable::NameInKey(qKey); };
    d.m_fnHasSolution = [](qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) {
        ISolution* p = CSolutionManager::Instance()->GetSolution(nVariableId, nSimulationId, nItemId, WholeBoxLow,
                                                                 WholeBoxHigh, dTime);
        if (!p)
            return false;
        p->Dispose();
        return true;
    };
    d.m_fnGetSolution = [](qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) {
        return CSolutionManager::Instance()->GetSolution(nVariableId, nSimulationId, nItemId, WholeBoxLow,
                                                         WholeBoxHigh, dTime);
    };

    SSurfaceServices& s = SurfaceServices();
    s.m_fnGetField = [](qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, const IVector3D& nLow,
                        const IVector3D& nHigh, double dTime) {
        return NewSolutionSurfaceField(
            CSolutionManager::Instance()->GetSolution(nVariableId, nSimulationId, nItemId, nLow, nHigh, dTime));
    };
    s.m_fnVariableIndex = [](qint64 nId) {
        const IVariable* p = Variable(nId);
        return p ? int(p->GetLocation()) : -1;
    };
    s.m_fnBlankingVariable = [](qint64 nSimulationId, int nIndex) { return BlankingVariableId(nSimulationId, nIndex); };
    s.m_fnIsItemIdVariable = [](qint64 nId) {
        const IVariable* p = Variable(nId);
        return p && p->HasItemIdValues();
    };

    SSelectableServices& l = SelectableServices();
    l.m_fnGetSolution = [](qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) {
        return CSolutionManager::Instance()->GetSolution(nVariableId, nSimulationId, nItemId, WholeBoxLow,
                                                         WholeBoxHigh, dTime);
    };
    l.m_fnVariableDataLocation = [](qint64 nId) {
        const IVariable* p = Variable(nId);
        return p ? int(p->GetLocation()) : -1;
    };
    l.m_fnFindHoleVariable = [](qint64 nSimulationId, int nLocation) {
        return BlankingVariableId(nSimulationId, nLocation);
    };
    l.m_fnVariableValueRange = [](qint64 nVariableId, qint64 nViewId, qint64 nSimulationId) {
        IVariable* p = Variable(nVariableId);
        return p ? p->GetValueRange(nViewId, nSimulationId, -1) : qMakePair(DBL_MAX, -DBL_MAX);
    };
}
