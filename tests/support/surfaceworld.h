/*
 * Answers the services that the surface drawables call from plain hash tables. The constructor
 * fills both global service tables with lambdas that capture the object, and a test then adds
 * zones, fields and blanking variables through the Add and Set methods or by writing to the public
 * members. The lambdas look things up when they are called, so a change shows at the next request.
 * Because the service tables are global, two worlds must not live at once: the second takes over
 * the services, and its end clears them for both.
 */
#pragma once
// A small world for the structured surface drawables: zones held in memory
// grids, fields given by functions of (i, j, k), blanking variables, item
// transforms and the view's time, installed into the surface and drawable
// services for the life of the object (simulation 1, view 10).
#include "grid/gridprecision.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/surfaceservices.h"

#include <QHash>
#include <QMap>
#include <QMetaType>
#include <QtTest>

#include <functional>
#include <memory>

Q_DECLARE_METATYPE(IVector3D)

// Readable values in failed comparisons.
inline char* toString(const IVector3D& n)
{
    return QTest::toString(QString("(%1, %2, %3)").arg(n.i).arg(n.j).arg(n.k));
}
inline char* toString(const DVector3D& d)
{
    // Seventeen significant digits tell unequal doubles apart, so a failed comparison does not
    // print the same text for both sides; 0.1 shows as 0.10000000000000001.
    return QTest::toString(QString("(%1, %2, %3)").arg(d.x, 0, 'g', 17).arg(d.y, 0, 'g', 17).arg(d.z, 0, 'g', 17));
}

typedef std::function<DVector3D(qint64, qint64, qint64)> FnField;

// A scalar is the x component of the function's result, which is why SetScalar can store its
// values as vectors in the same table.
class CTestField : public ISurfaceField
{
public:
    explicit CTestField(FnField fn) : m_fn(std::move(fn)) {}
    double ScalarAt(qint64 i, qint64 j, qint64 k) override { return m_fn(i, j, k).x; }
    DVector3D VectorAt(qint64 i, qint64 j, qint64 k) override { return m_fn(i, j, k); }

private:
    FnField m_fn;
};

class CSurfaceWorld
{
public:
    static constexpr qint64 Simulation = 1;
    static constexpr qint64 View = 10;

    CSurfaceWorld()
    {
        SSurfaceServices& s = SurfaceServices();
        s = SSurfaceServices();
        DrawableServices() = SDrawableServices();
        s.m_fnItemDimensions = [this](qint64 nSim, qint64 nItem, IVector3D& n) {
            if (nSim != Simulation || !m_qDimensions.contains(nItem))
                return false;
            n = m_qDimensions[nItem];
            return true;
        };
        // Sub-index 1 picks the cell grid, 0 and -1 the node grid, and others give an empty list.
        // The pointers stay owned by the world. The counter goes up per call, found or not, while
        // the release counter adds the number of grids handed back: two requests of which one
        // finds nothing end as 2 requests and 1 release.
        s.m_fnGetGrids = [this](qint64 nSim, qint64 nItem, int nSub, double) {
            QList<IGrid*> q;
            ++m_nGridRequests;
            if (nSim != Simulation)
                return q;
            if (nSub == 1 && m_qCellGrids.contains(nItem))
                q << m_qCellGrids[nItem].get();
            else if ((nSub == 0 || nSub == -1) && m_qGrids.contains(nItem))
                q << m_qGrids[nItem].get();
            return q;
        };
        s.m_fnReleaseGrids = [this](const QList<IGrid*>& q) { m_nGridReleases += q.size(); };
        s.m_fnItemTransform = [this](qint64, qint64, double) { return m_transform; };
        s.m_fnTime = [this](qint64, qint64) { return m_dTime; };
        // A field belongs to the variable and not to the zone, so zones share one function of (i,
        // j, k). The new object holds its own copy of that function and the world keeps no pointer
        // to it, so deleting it is up to the receiver.
        s.m_fnGetField = [this](qint64 nVar, qint64 nSim, qint64 nItem, const IVector3D&, const IVector3D&,
                                double) -> ISurfaceField* {
            if (nSim != Simulation || !m_qFields.contains(nVar) || !m_qGrids.contains(nItem))
                return nullptr;
            return new CTestField(m_qFields[nVar]);
        };
        s.m_fnVariableIndex = [this](qint64 nVar) { return m_qVariableIndex.value(nVar, -1); };
        s.m_fnBlankingVariable = [this](qint64 nSim, int nIndex) {
            return nSim == Simulation ? m_qBlanking.value(nIndex, -1) : -1;
        };
        s.m_fnIsItemIdVariable = [this](qint64 nVar) { return m_qItemIdVariables.contains(nVar); };
        s.m_fnItemDisplayText = [this](qint64 nSim, qint64 nItem, QString& sText) {
            if (nSim != Simulation || !m_qItemTexts.contains(nItem))
                return false;
            sText = m_qItemTexts[nItem];
            return true;
        };
        DrawableServices().m_fnVariableName = [this](qint64 nVar) { return m_qNames.value(nVar); };
    }

    ~CSurfaceWorld()
    {
        // The lambdas hold a pointer to this object, so they must be gone from the global tables
        // before it is.
        SurfaceServices() = SSurfaceServices();
        DrawableServices() = SDrawableServices();
    }

    // A zone of the given dimensions whose point (i, j, k) is fn(i, j, k).
    static std::unique_ptr<CGridDoublePrecision> MakeGrid(const IVector3D& n, const FnField& fn)
    {
        std::unique_ptr<CGridDoublePrecision> p(new CGridDoublePrecision);
        p->SetSource(QString(), 0, n, IVector3D(1, 1, 1), true);
        p->AllocatePoints(n.i * n.j * n.k);
        p->SetUseCount(1);
        // Indices are 1-based and i runs fastest in the flat array: with n = (3, 2, 2), point (2,
        // 1, 2) goes to ((2 - 1) * 2 + 0) * 3 + 1 = 7.
        for (qint64 k = 1; k <= n.k; ++k)
            for (qint64 j = 1; j <= n.j; ++j)
                for (qint64 i = 1; i <= n.i; ++i)
                    p->SetPoint(((k - 1) * n.j + (j - 1)) * n.i + (i - 1), fn(i, j, k));
        return p;
    }

    void AddZone(qint64 nItem, const IVector3D& n, const FnField& fn)
    {
        // Adding an item again replaces its grid, so grid pointers handed out for it earlier must
        // no longer be used.
        m_qDimensions[nItem] = n;
        m_qGrids[nItem] = MakeGrid(n, fn);
    }
    // Point (i, j, k) of a zone at ((i - 1) * d, (j - 1) * d, (k - 1) * d) + origin.
    void AddBoxZone(qint64 nItem, const IVector3D& n, double d = 1.0, const DVector3D& dOrigin = DVector3D())
    {
        AddZone(nItem, n, [d, dOrigin](qint64 i, qint64 j, qint64 k) {
            return DVector3D(dOrigin.x + double(i - 1) * d, dOrigin.y + double(j - 1) * d,
                             dOrigin.z + double(k - 1) * d);
        });
    }
    void SetScalar(qint64 nVar, const std::function<double(qint64, qint64, qint64)>& fn, int nIndex = 1)
    {
        m_qFields[nVar] = [fn](qint64 i, qint64 j, qint64 k) {
            const double d = fn(i, j, k);
            return DVector3D(d, d, d);
        };
        m_qVariableIndex[nVar] = nIndex;
    }
    // Sets no variable index, so the index service answers -1 for the variable unless SetScalar
    // gave it one.
    void SetVector(qint64 nVar, const FnField& fn) { m_qFields[nVar] = fn; }
    // A blanking variable of kind nIndex whose value at (i, j, k) is fn.
    void SetBlanking(qint64 nVar, int nIndex, const std::function<double(qint64, qint64, qint64)>& fn)
    {
        // The kind doubles as the variable's index. A second variable of the same kind takes its
        // place as the blanking variable, but the first keeps its field.
        SetScalar(nVar, fn, nIndex);
        m_qBlanking[nIndex] = nVar;
    }

    QHash<qint64, IVector3D> m_qDimensions;
    QHash<qint64, std::shared_ptr<CGridDoublePrecision>> m_qGrids;
    // Served for sub-index 1. None of the methods fill it, so a test stores a grid here itself,
    // for example one from MakeGrid.
    QHash<qint64, std::shared_ptr<CGridDoublePrecision>> m_qCellGrids;
    QHash<qint64, FnField> m_qFields;
    QHash<qint64, int> m_qVariableIndex;
    QHash<int, qint64> m_qBlanking;
    QHash<qint64, QString> m_qNames;
    QHash<qint64, QString> m_qItemTexts;
    QList<qint64> m_qItemIdVariables;
    STransform m_transform;
    double m_dTime = -1.0;
    int m_nGridRequests = 0;
    int m_nGridReleases = 0;
};
