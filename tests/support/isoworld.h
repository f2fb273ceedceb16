/*
 * Fills the global selectable, surface and drawable service tables with lambdas that hold this
 * object and look in its hashes at call time. A test can therefore change the time, names, grids
 * or solutions after construction and the next service call sees it. The destructor puts default
 * tables back for surfaces and drawables.
 */
#pragma once
// A world for iso-surface tests: the selectable world's simulation, zones
// and node solutions, with the surface and drawable services answering from
// the same solutions (fields, variable names and keys, blanking variable),
// and a count of the fields asked for per variable.
#include "app/solutionservices.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/surfaceservices.h"
#include "support/selectableworld.h"

#include <QHash>

class CIsoWorld : public CSelectableWorld
{
public:
    CIsoWorld()
    {
        SelectableServices().m_fnGetGrid = [this](qint64, qint64 nItem, qint64, double) {
            return m_qGrids.value(nItem, nullptr);
        };
        SSurfaceServices& s = SurfaceServices();
        // Starting from a default table drops callbacks set earlier, so only those assigned below
        // answer.
        s = SSurfaceServices();
        s.m_fnTime = [this](qint64, qint64) { return m_dTime; };
        SelectableServices().m_fnGetTime = s.m_fnTime;
        s.m_fnGetField = [this](qint64 nVariable, qint64, qint64 nItem, const IVector3D&, const IVector3D&,
                                double) -> ISurfaceField* {
            // Counted before the lookup, so a request for a variable without a solution counts
            // too.
            ++m_qFieldRequests[nVariable];
            return NewSolutionSurfaceField(m_qSolutions.value(qMakePair(nVariable, nItem), nullptr));
        };
        // Every known variable gets index 1; only -1 tells an unknown one apart.
        s.m_fnVariableIndex = [this](qint64 nVariable) { return m_qVariables.contains(nVariable) ? 1 : -1; };
        s.m_fnBlankingVariable = [this](qint64, int) { return m_nHoleVariable; };
        SDrawableServices& d = DrawableServices();
        d = SDrawableServices();
        d.m_fnVariableName = [this](qint64 n) { return m_qNames.value(n); };
        d.m_fnVariableKey = [this](qint64 n) {
            return m_qNames.contains(n) ? QByteArray("key:") + QByteArray::number(n) : QByteArray();
        };
        d.m_fnFindVariableIdByKey = [this](const QByteArray& q) {
            // Undoes the key format above: "key:7" gives 7, which counts only if 7 has a name.
            const qint64 n = q.startsWith("key:") ? q.mid(4).toLongLong() : -1;
            return m_qNames.contains(n) ? n : -1;
        };
        // Names are found under the data-set index the test gives them.
        d.m_fnFindVariableId = [this](qint64, const QString& sName, int nIndex) {
            const qint64 n = m_qNames.key(sName, -1);
            // A variable without an entry in m_qNameIndex has index 1: asked for with index 2, it
            // is not found.
            return n != -1 && m_qNameIndex.value(n, 1) == nIndex ? n : -1;
        };
        d.m_fnHasSolution = [this](qint64 nVariable, qint64, qint64 nItem, double) {
            return m_qSolutions.contains(qMakePair(nVariable, nItem));
        };
    }
    ~CIsoWorld()
    {
        // The lambdas hold this object, so they must not outlive it in the global tables.
        SurfaceServices() = SSurfaceServices();
        DrawableServices() = SDrawableServices();
    }

    // A vector variable of the zone whose value is (d, 0, 0) everywhere.
    void SetVectorAlongX(qint64 nVariable, qint64 nItem, double d)
    {
        // Stores one scalar per node and widens it to a vector on reading.
        class CAlongX : public CSolutionDoublePrecision
        {
        public:
            DVector3D GetVectorValueAt(const qint64& i, const qint64& j, const qint64& k) override
            {
                return DVector3D(GetScalarAt(i, j, k), 0.0, 0.0);
            }
        };
        // The zone's grid must already be in m_qGrids, as its pointer is used unchecked.
        const IVector3D nDim = m_qGrids.value(nItem)->GetDimensions();
        auto pSolution = std::make_unique<CAlongX>();
        pSolution->SetSource(QString(), 0, 0, nDim, IVector3D(1, 1, 1));
        pSolution->AllocateValues(nDim.i * nDim.j * nDim.k);
        std::fill(pSolution->GetDoubleValues(), pSolution->GetDoubleValues() + nDim.i * nDim.j * nDim.k, d);
        // The hash holds a plain pointer while m_vSolutions owns the object; moving the unique_ptr
        // leaves the address unchanged.
        m_qSolutions.insert(qMakePair(nVariable, nItem), pSolution.get());
        m_vSolutions.push_back(std::move(pSolution));
        m_qVariables.insert(nVariable);
    }

    double m_dTime = -1.0;
    QHash<qint64, QString> m_qNames;
    QHash<qint64, int> m_qNameIndex;
    QHash<qint64, int> m_qFieldRequests;
};
