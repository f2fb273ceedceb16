/*
 * Reads a solution value at a grid node, choosing between (i, j, k) access and plain index access,
 * and disposes the held grid or solution on destruction.
 */
#include "render/selectable/dataref.h"

#include "grid/grid.h"
#include "solution/solution.h"

CGridRef::~CGridRef()
{
    if (m_pGrid)
        m_pGrid->Dispose();
}

// The cast yields null for a null pointer or any other kind of solution. Both members point to one
// object, so only m_pSolution is disposed.
CSolutionRef::CSolutionRef(ISolution* pSolution)
    : m_pSolution(pSolution)
    , m_pStructured(dynamic_cast<CSolution*>(pSolution))
{
}

CSolutionRef::~CSolutionRef()
{
    if (m_pSolution)
        m_pSolution->Dispose();
}

double CSolutionRef::Value(const IVector3D& nNode) const
{
    if (m_pStructured) {
        const qint64 nIJK[3] = {nNode.i, nNode.j, nNode.k};
        return m_pStructured->getScalar(nIJK);
    }
    return m_pSolution ? m_pSolution->GetScalarAtIndex(nNode.i) : 0.0;
}

DVector3D CSolutionRef::VectorValue(const IVector3D& nNode) const
{
    if (m_pStructured) {
        const qint64 nIJK[3] = {nNode.i, nNode.j, nNode.k};
        return m_pStructured->GetVectorValue(nIJK);
    }
    return m_pSolution ? m_pSolution->GetVectorValueAtIndex(nNode.i) : DVector3D();
}

IVector3D CSolutionRef::GetMaxIJK() const
{
    return m_pStructured ? m_pStructured->GetMaxIJK() : IVector3D();
}
