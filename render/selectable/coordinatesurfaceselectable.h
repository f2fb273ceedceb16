#pragma once
// A coordinate surface: the cut of a chosen set of other selectables of one
// simulation in one view (its subjects) by a plane. The selectable owns the
// plane intersector that holds the plane, the subjects and the cuts, and one
// coordinate-surface drawable that draws them. It belongs to no item. Its
// plane is zero until set (normal (0, 0, 0), value 0, stored range (0, 0)).
//
// The cut is recomputed lazily by the drawable: a new plane, new subjects or
// a new time invalidate every subject's cut; an update of one subject
// invalidates that subject's cut only. Flux, force and extreme requests are
// answered by the intersector on the cut.

#include "render/selectable/selectable.h"

class CCoordinateSurfaceDrawable;
class CPlaneIntersector;

class CCoordinateSurfaceSelectable : public CObjectSelectable
{
    Q_OBJECT
public:
    CCoordinateSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    ~CCoordinateSurfaceSelectable() override;

    CPlaneIntersector* GetPlaneIntersector() const { return m_pIntersector; }
    CCoordinateSurfaceDrawable* GetCoordinateSurfaceDrawable() const { return m_pDrawable; }

    // The base's state bytes, then the encoded subjects.
    QByteArray SaveDrawableStates() const override;
    // The subjects are resolved in this selectable's own view; bytes that
    // cannot be read change nothing.
    bool LoadDrawableStates(const QByteArray& qStates, double dVersion) override;
    // The base's item data, then the plane bytes.
    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;
    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    SFluxIntegrationData integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                       double dTime) override;
    QVector<SForceIntegrationData> integrateForce(const DVector3D& dDirection, QPointF qSegmentRange,
                                                  qint64 nBoundaryCount, const DVector3D& dPivot, qint64 nPressureId,
                                                  qint64 nUId, qint64 nVId, qint64 nWId, qint64 nTemperatureId,
                                                  qint64 nFactorId, double dTime) override;
    SScalarExtreme CalculateScalarExtreme(qint64 nVariableId) override;
    // Every subject's cut goes out of date, the subjects found again.
    void OnGridReread() override;
    // A coordinate surface adds no curve to another one's cut and no extent
    // to its range.
    void CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints, QVector<IVector3D>& qNodesA,
                                    QVector<IVector3D>& qNodesB, QVector<double>& qWeights, double dTime,
                                    QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qChains,
                                    QVector<qint64>& qLineIndices) override;
    QPair<double, double> GetExtentAlongDirection(const DVector3D& dDirection, double dTime) override;

public slots:
    void SlotSelectableDeleted(ISelectable* pSelectable);
    void SlotSelectableChanged(ISelectable* pSelectable);
    void SlotSimulationTimeChanged(qint64 nViewId, qint64 nSimulationId);

private:
    CPlaneIntersector* m_pIntersector = nullptr;
    CCoordinateSurfaceDrawable* m_pDrawable = nullptr;
};
