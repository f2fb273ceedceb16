#pragma once
// Scoped uses of a grid and of a solution handed out through the selectable
// services: each is given back (Dispose) when the reference goes. A solution
// is read at a grid node: (i, j, k) on a structured solution, the node index
// in the first component on any other.

#include "core/geometry.h"

class CSolution;
class IGrid;
class ISolution;

class CGridRef
{
public:
    explicit CGridRef(IGrid* pGrid = nullptr) : m_pGrid(pGrid) {}
    ~CGridRef();
    CGridRef(const CGridRef&) = delete;
    CGridRef& operator=(const CGridRef&) = delete;

    IGrid* Get() const { return m_pGrid; }
    IGrid* operator->() const { return m_pGrid; }
    explicit operator bool() const { return m_pGrid != nullptr; }

private:
    IGrid* m_pGrid;
};

class CSolutionRef
{
public:
    explicit CSolutionRef(ISolution* pSolution = nullptr);
    ~CSolutionRef();
    CSolutionRef(const CSolutionRef&) = delete;
    CSolutionRef& operator=(const CSolutionRef&) = delete;
    CSolutionRef(CSolutionRef&& o) noexcept : m_pSolution(o.m_pSolution), m_pStructured(o.m_pStructured)
    {
        o.m_pSolution = nullptr;
        o.m_pStructured = nullptr;
    }

    explicit operator bool() const { return m_pSolution != nullptr; }
    bool IsStructured() const { return m_pStructured != nullptr; }
    ISolution* Get() const { return m_pSolution; }
    double Value(const IVector3D& nNode) const;
    // A scalar solution answers (x, x, x).
    DVector3D VectorValue(const IVector3D& nNode) const;
    // The largest IJK a structured solution holds; (0, 0, 0) for others.
    IVector3D GetMaxIJK() const;

private:
    ISolution* m_pSolution;
    CSolution* m_pStructured;
};
