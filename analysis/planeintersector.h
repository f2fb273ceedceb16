#pragma once
// Cuts a set of selectables of one simulation, as shown in one 3-D view,
// with a plane and keeps the cut of each: points, the two grid nodes and the
// weight that interpolate values at each point (w v(A) + (1 - w) v(B)), the
// triangles of the cut surface and the line output that drawables use. On
// the stored cut it samples variables, integrates a scalar flux, integrates
// pressure forces and moments slab by slab, and finds a variable's extremes.
//
// The selectables cut their own grids (ISelectable::CalculatePlaneIntersection);
// the intersector decides which take part and recomputes, lazily, only the
// entries whose cut is out of date. GUI thread only.

#include "core/geometry.h"
#include "render/selectable/selectable.h"

#include <QByteArray>
#include <QPair>
#include <QPointF>
#include <QVector>

class CPlaneIntersector
{
public:
    CPlaneIntersector(qint64 nSimulationId, qint64 nViewId, qint64 nOwnerSelectableId);
    virtual ~CPlaneIntersector();

    // Nothing when both are unchanged (exactly); else every entry goes out of
    // date and the owner is updated through the selectable manager.
    void SetPlane(const DVector3D& dNormal, double dValue);
    // Every entry goes out of date when the time differs.
    void SetTime(double dTime);
    void SetItems(const QVector<qint64>& qItems);
    void AddItem(qint64 nId);
    void RemoveItem(qint64 nId);
    void AddSelectable(qint64 nSelectableId);
    void RemoveSelectable(qint64 nSelectableId);
    // The selectable itself when it can be cut, else the cuttable main
    // selectables of its item and every item below it; for an iso-surface
    // the cuttable main selectables of its zones.
    QVector<qint64> GetIntersectableSelectables(qint64 nId) const;
    void FitPlaneToItems();
    // (min, max) of the entries' extents along the direction; (1, 0) for none.
    QPair<double, double> GetPlaneRange(const DVector3D& dDirection) const;
    void CalculateItem(int nIndex);
    void CalculateAll();
    qint64 GetPendingCount() const;
    qint64 GetTotalPointCount() const;
    // 999999 when the value cannot be given.
    double GetValueAt(qint64 nVariableId, qint64 nEntry, qint64 nPoint) const;
    QVector<QVector<double>> SampleVariable(qint64 nVariableId) const;
    // Normal, value and the plane range as six doubles.
    QByteArray SaveState() const;
    bool MatchesState(const QByteArray& qBytes) const;

    const DVector3D& GetNormal() const { return m_Normal; }
    double GetValue() const { return m_dPlaneValue; }
    QPointF GetStoredRange() const { return m_PlaneRange; }
    void SetStoredRange(const QPointF& qRange) { m_PlaneRange = qRange; }
    const QVector<qint64>& GetItems() const { return m_Items; }
    const QVector<qint64>& GetIntersectedIds() const { return m_SelectableIds; }
    void InvalidateItem(int nIndex);

    // A subject that has gone makes the whole flux invalid (bValid false).
    virtual SFluxIntegrationData integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                               double dTime);
    // nBoundaryCount - 1 slabs; an empty list when a subject has gone.
    virtual QVector<SForceIntegrationData> integrateForce(const DVector3D& dDirection, QPointF qSegmentRange,
                                                          qint64 nBoundaryCount, const DVector3D& dPivot,
                                                          qint64 nPressureId, qint64 nUId, qint64 nVId, qint64 nWId,
                                                          qint64 nTemperatureId, qint64 nFactorId, double dTime);
    virtual SScalarExtreme CalculateScalarExtreme(qint64 nVariableId);

    qint64 m_nSimulationId;
    qint64 m_nViewId;
    qint64 m_nOwnerSelectableId;
    double m_dTime;
    QVector<qint64> m_Items;
    QVector<qint64> m_SelectableIds;
    DVector3D m_Normal{1.0, 0.0, 0.0};
    double m_dPlaneValue = 0.0;
    QPointF m_PlaneRange{-1.0, 1.0};
    QVector<bool> m_Done;
    QVector<QVector<DVector3D>> m_Points;
    QVector<QVector<qint64>> m_LineIndices;
    QVector<QVector<IVector3D>> m_NodesA;
    QVector<QVector<IVector3D>> m_NodesB;
    QVector<QVector<double>> m_Weights;
    QVector<QVector<IVector3D>> m_Triangles;
    QVector<QVector<QVector<qint64>>> m_Chains;

private:
    ISelectable* FindSelectable(qint64 nId) const;
    ISelectable* FindOwner() const;
    int IndexOfEntry(qint64 nId) const;
};
