/*
 * Connects the render code to the solution and variable managers: InstallSolutionServices fills
 * three tables of functions, through which drawables, surfaces and selectables ask for names,
 * keys, ranges and solutions. Surface values come through CSolutionSurfaceField, which wraps one
 * solution and answers by point, by straight run or by stored array. ReadsWithin may load just a
 * box of a large block beforehand; ScalarAt and ScalarsAlong then answer from that box where it
 * covers the request and turn to the solution otherwise.
 */
#include "app/solutionservices.h"

#include "render/drawable/drawableservices.h"
#include "render/drawable/surfaceservices.h"
#include "render/selectable/selectableservices.h"
#include "solution/solution.h"
#include "solution/solutionio.h"
#include "solution/solutionmanager.h"
#include "solution/solutionprecision.h"
#include "solution/solutionviews.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"

#include <algorithm>
#include <cfloat>
#include <vector>

namespace {

// The whole of a block: no block is larger along an index.
const IVector3D WholeBoxLow(1, 1, 1);
constexpr int nWholeBox = int(MaxSolutionBlockDimension);
const IVector3D WholeBoxHigh(nWholeBox, nWholeBox, nWholeBox);

// The smallest block whose faces read their values alone.
constexpr qint64 BoxReadBlockBytes = qint64(16) << 20;

// Holds one reference to a solution and gives it up in the destructor, so the pointer must not be
// null. m_pStructured is the same object seen as a CSolution, or null when it is of another kind
// and its points have a single index. At most one of the two boxes is filled at a time.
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
        if (!m_qFloatBox.empty() || !m_qDoubleBox.empty()) {
            const IVector3D& a = m_nBoxLow;
            const IVector3D& b = m_nBoxHigh;
            if (i >= a.i && i <= b.i && j >= a.j && j <= b.j && k >= a.k && k <= b.k) {
                // i runs fastest, then j, then k, counted from the box's low corner. In a box from
                // (2, 3, 1) to (5, 6, 2) the point (4, 5, 2) is at (1 * 4 + 2) * 4 + 2 = 26.
                const size_t n = size_t(((k - a.k) * (b.j - a.j + 1) + (j - a.j)) * (b.i - a.i + 1) + (i - a.i));
                return m_qFloatBox.empty() ? m_qDoubleBox[n] : double(m_qFloatBox[n]);
            }
        }
        if (m_pStructured)
            return m_pStructured->GetScalarAt(i, j, k);
        // Without a structured block only i counts: it is 1-based here and 0-based in the
        // solution.
        return m_pSolution->GetScalarAtIndex(i - 1);
    }
    // From the box read, or from the resident plain values, without a call
    // per point where the whole run lies in them.
    void ScalarsAlong(const IVector3D& s, const IVector3D& d, qint64 nCount, double* pOut) override
    {
        if (nCount <= 0)
            return;
        // The last point of the run. Each coordinate changes in one direction only, so the whole
        // run lies in a box when both ends do; the min and max in Within allow for negative steps.
        const IVector3D e(s.i + (nCount - 1) * d.i, s.j + (nCount - 1) * d.j, s.k + (nCount - 1) * d.k);
        auto Within = [&](const IVector3D& a, const IVector3D& b) {
            return std::min(s.i, e.i) >= a.i && std::max(s.i, e.i) <= b.i && std::min(s.j, e.j) >= a.j &&
                   std::max(s.j, e.j) <= b.j && std::min(s.k, e.k) >= a.k && std::max(s.k, e.k) <= b.k;
        };
        // Index of (i, j, k) in an array of dimensions n whose first point is a.
        auto Run = [&](const auto* p, const IVector3D& a, const IVector3D& n) {
            qint64 x = ((s.k - a.k) * n.j + (s.j - a.j)) * n.i + (s.i - a.i);
            // One step along the run is a constant step in the array: with dimensions 4 x 4 x 2, a
            // step of one in j is 4 and a step of one in k is 16.
            const qint64 dx = (d.k * n.j + d.j) * n.i + d.i;
            for (qint64 m = 0; m < nCount; ++m, x += dx)
                pOut[m] = double(p[x]);
        };
        // Once a box was read the resident arrays are not tried: a run that leaves the box goes to
        // the base class's version at the end.
        if (!m_qFloatBox.empty() || !m_qDoubleBox.empty()) {
            if (Within(m_nBoxLow, m_nBoxHigh)) {
                const IVector3D n(m_nBoxHigh.i - m_nBoxLow.i + 1, m_nBoxHigh.j - m_nBoxLow.j + 1,
                                  m_nBoxHigh.k - m_nBoxLow.k + 1);
                if (m_qFloatBox.empty())
                    Run(m_qDoubleBox.data(), m_nBoxLow, n);
                else
                    Run(m_qFloatBox.data(), m_nBoxLow, n);
                return;
            }
        } else if (auto* pFloat = dynamic_cast<CSolutionStorage<float>*>(m_pStructured)) {
            // The result is dropped: reading one point first lets the storage load its values
            // before GetPlainValues is asked for them. The check on nCount above ensures that s is
            // a point of the run. The double branch does the same.
            pFloat->GetScalarAt(s.i, s.j, s.k);
            const IVector3D n = pFloat->GetDimensions();
            if (const float* p = pFloat->GetPlainValues(); p && Within(IVector3D(1, 1, 1), n)) {
                Run(p, IVector3D(1, 1, 1), n);
                return;
            }
        } else if (auto* pDouble = dynamic_cast<CSolutionStorage<double>*>(m_pStructured)) {
            pDouble->GetScalarAt(s.i, s.j, s.k);
            const IVector3D n = pDouble->GetDimensions();
            if (const double* p = pDouble->GetPlainValues(); p && Within(IVector3D(1, 1, 1), n)) {
                Run(p, IVector3D(1, 1, 1), n);
                return;
            }
        } else if (auto* pVariable = dynamic_cast<CSolutionVariable*>(m_pStructured)) {
            // A derived variable reads its inputs along the run.
            if (pVariable->ScalarsAlong(s, d, nCount, pOut))
                return;
        }
        ISurfaceField::ScalarsAlong(s, d, nCount, pOut);
    }
    // A large block whose values are not resident gives the box's values
    // read from its file, when the box is less than half the block: a face
    // of a large block is coloured without reading, or holding, the block.
    // A small block is read whole, once for all its faces (the zones of a
    // large case would each open their file six times).
    void ReadsWithin(const IVector3D& nLow, const IVector3D& nHigh) override
    {
        // Cleared before any return, so that a box from an earlier call cannot answer for the new
        // one.
        m_qFloatBox.clear();
        m_qDoubleBox.clear();
        auto* pFloat = dynamic_cast<CSolutionStorage<float>*>(m_pStructured);
        auto* pDouble = dynamic_cast<CSolutionStorage<double>*>(m_pStructured);
        // Values already held need no box. This also turns away derived and unstructured
        // solutions, so m_pStructured is not null below.
        if ((!pFloat && !pDouble) || (pFloat ? pFloat->GetDataAmount() : pDouble->GetDataAmount()) > 0)
            return;
        const IVector3D n = m_pStructured->GetDimensions();
        const qint64 nBox = (nHigh.i - nLow.i + 1) * (nHigh.j - nLow.j + 1) * (nHigh.k - nLow.k + 1);
        const qint64 nPoints = n.i * n.j * n.k;
        // A 200 x 200 x 200 block of 4-byte floats takes 32,000,000 bytes, above the 16 MiB limit,
        // and one face has 40,000 of its 8,000,000 points, so the face is read alone. At 100 x 100
        // x 100 the block has 4,000,000 bytes and is left to be read whole.
        if (nBox <= 0 || 2 * nBox > nPoints || m_pStructured->GetDataSize() < BoxReadBlockBytes)
            return;
        m_nBoxLow = nLow;
        m_nBoxHigh = nHigh;
        if (pFloat)
            pFloat->ReadBox(nLow, nHigh, m_qFloatBox);
        else
            pDouble->ReadBox(nLow, nHigh, m_qDoubleBox);
    }
    DVector3D VectorAt(qint64 i, qint64 j, qint64 k) override
    {
        if (m_pStructured)
            return m_pStructured->GetVectorValueAt(i, j, k);
        return m_pSolution->GetVectorValueAtIndex(i - 1);
    }
    // A solution that is not a CSolution gives the default struct, and its values are then to be
    // had through ScalarAt.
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
    // The values of the box ReadsWithin read, in the block's precision.
    IVector3D m_nBoxLow;
    IVector3D m_nBoxHigh;
    std::vector<float> m_qFloatBox;
    std::vector<double> m_qDoubleBox;
};

// Only -1 is answered here with null; other ids go to the manager. The callers test the result and
// give an empty name or key, -1 or false instead.
IVariable* Variable(qint64 nVariableId)
{
    return nVariableId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nVariableId);
}

// The -1 for a missing variable is the same mark that Variable turns into null.
qint64 BlankingVariableId(qint64 nSimulationId, int nLocation)
{
    const IVariable* p = CVariableManager::Instance()->FindVariable(nSimulationId, nLocation);
    return p ? p->GetId() : -1;
}

} // namespace

// The field takes over the caller's reference. Null passes through, so the result of GetSolution
// can be handed in unchecked.
ISurfaceField* NewSolutionSurfaceField(ISolution* pSolution)
{
    return pSolution ? new CSolutionSurfaceField(pSolution) : nullptr;
}

void InstallSolutionServices()
{
    // The functions capture nothing and look up the manager at each call, so no pointer to a
    // manager is stored in the tables.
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
    // Asks for the solution itself and gives the reference back at once; only the answer is kept.
    d.m_fnHasSolution = [](qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) {
        ISolution* p = CSolutionManager::Instance()->GetSolution(nVariableId, nSimulationId, nItemId, WholeBoxLow,
                                                                 WholeBoxHigh, dTime);
        if (!p)
            return false;
        p->Dispose();
        return true;
    };
    // The reference goes to the caller, who has to Dispose it.
    d.m_fnGetSolution = [](qint64 nVariableId, qint64 nSimulationId, qint64 nItemId, double dTime) {
        return CSolutionManager::Instance()->GetSolution(nVariableId, nSimulationId, nItemId, WholeBoxLow,
                                                         WholeBoxHigh, dTime);
    };

    SSurfaceServices& s = SurfaceServices();
    // The caller's box is passed on here, where the drawable and selectable functions ask for the
    // whole block. The field disposes the solution when it is deleted.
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
        // The fallback is an inverted range, low above high, so joining it by min and max to a
        // range such as (2, 5) leaves (2, 5).
        return p ? p->GetValueRange(nViewId, nSimulationId, -1) : qMakePair(DBL_MAX, -DBL_MAX);
    };
}
