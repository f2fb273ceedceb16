#pragma once
// One index plane of a structured zone (CSurfaceSelectable): the nodes whose
// I (J, K) index equals the surface index, limited to index ranges in the two
// other directions; and one of the six boundary faces of a zone
// (CFaceSelectable), named by its face code 0 Imin, 1 Imax, 2 Jmin, 3 Jmax,
// 4 Kmin, 5 Kmax (direction code / 2, odd codes the upper faces).
//
// The placement is handed to the surface drawable on every change; the
// drawable's limits hold here as well: a lower limit below 1 or above the
// upper one, and an upper limit above the zone dimension or below the lower
// one, are ignored.

#include "render/selectable/selectable.h"

#include <QSharedData>

class CSurfaceSelectable : public CSelectable
{
public:
    // A surface on a face of the zone (the code only places it).
    CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFaceCode,
                       bool bRegister);
    // A free surface at an index along a direction, over the given ranges.
    CSurfaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nDirection,
                       qint64 nIndex, const IVector3D& nLowerRange, const IVector3D& nUpperRange, bool bRegister);
    ~CSurfaceSelectable() override;

    virtual void SetDirection(int nDirection);
    virtual int GetDirection() const { return m_nDirection; }
    virtual void SetPosition(int nAxis, qint64 nIndex);
    virtual void SetPositionIJK(const IVector3D& nPosition);
    virtual IVector3D GetPositionIJK() const { return m_pPlacement->m_nPosition; }
    virtual qint64 GetPosition(int nAxis) const;
    virtual void SetRangeMinIJK(const IVector3D& nRange);
    virtual void SetRangeMin(int nAxis, qint64 nIndex);
    virtual IVector3D GetRangeMinIJK() const { return m_pPlacement->m_nRangeMin; }
    virtual void SetRangeMaxIJK(const IVector3D& nRange);
    virtual void SetRangeMax(int nAxis, qint64 nIndex);
    virtual IVector3D GetRangeMaxIJK() const { return m_pPlacement->m_nRangeMax; }
    virtual DVector3D GetXYZ() const;
    virtual void SetFaceCode(qint64 nCode);
    // The stored code, else the face the direction and index lie on; -1 for none.
    virtual qint64 GetFaceCode() const;

    // The names other parts use for the same queries.
    int GetConstantDirection() const { return GetDirection(); }
    qint64 GetConstantIndex(int nAxis) const { return GetPosition(nAxis); }
    qint64 GetIndex(int nAxis) const { return GetPosition(nAxis); }
    int GetFace() const { return int(GetFaceCode()); }
    void SetFace(int nCode) { SetFaceCode(nCode); }
    void SetConstantDirection(int nDirection) { SetDirection(nDirection); }
    IVector3D GetConstantValue() const { return GetPositionIJK(); }
    void SetConstantValue(const IVector3D& nPosition) { SetPositionIJK(nPosition); }

    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;
    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    void SetDisplayOnNodes(bool bOnNodes, bool bWithAttached) override;
    bool IsDisplayOnNodes() const override;
    SScalarExtreme CalculateScalarExtreme(qint64 nVariableId) override;
    // The area, the integral of S n dA and the flux of S V over the
    // surface's cells; blanked cells are left out.
    SFluxIntegrationData integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                       double dTime) override;
    // Pressure and wall-shear forces and their moments about the pivot, per
    // segment between boundary planes along the direction (nBoundaryCount -
    // 1 records; the normal points into the zone on its faces).
    QVector<SForceIntegrationData> integrateForce(const DVector3D& dDirection, QPointF qSegmentRange,
                                                  qint64 nBoundaryCount, const DVector3D& dPivot, qint64 nPressureId,
                                                  qint64 nUId, qint64 nVId, qint64 nWId, qint64 nTemperatureId,
                                                  qint64 nFactorId, double dTime) override;
    void CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints, QVector<IVector3D>& qNodesA,
                                    QVector<IVector3D>& qNodesB, QVector<double>& qWeights, double dTime,
                                    QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qChains,
                                    QVector<qint64>& qLineIndices) override;
    QPair<double, double> GetExtentAlongDirection(const DVector3D& dDirection, double dTime) override;

    // The zone's node counts; (0, 0, 0) when the simulation or item is missing.
    IVector3D GetZoneDimensions() const;
    static qint64 Component(const IVector3D& n, int nAxis);
    static void SetComponent(IVector3D& n, int nAxis, qint64 nValue);

protected:
    // The index box of the surface: the surface index along the direction,
    // the ranges along the two others.
    void GetSurfaceBox(IVector3D& nLo, IVector3D& nHi) const;
    // Hands the placement to the drawable.
    void Place();
    void Update();
    // Keys, drawable and mask; the constructors' common part.
    void Setup(qint64 nMask);

    // The flags first: they fill what the base leaves free before the
    // direction (every zone of a large simulation makes a dozen of these).
    // Whether the pack holds exactly the keys every new surface starts with
    // (set by Setup on a fresh pack), so that a kind may take its own first
    // keys from a shared copy too.
    bool m_bFirstKeys : 1;
    bool m_bDisplayOnNodes : 1;
    qint8 m_nDirection = 0; // 0 to 2
    // The plane's position, the index ranges and the stored face code (-1:
    // none): shared, never changed in place (the faces of zones of the same
    // size lie alike). A change takes a record this thread made lately with
    // the same values, or a new one.
    struct SPlacement : QSharedData
    {
        IVector3D m_nPosition{1, 1, 1};
        IVector3D m_nRangeMin{1, 1, 1};
        IVector3D m_nRangeMax{1, 1, 1};
        qint64 m_nFaceCode = -1;
        // Numbers a kind keeps with its placement, shared with it (a Kovra
        // condition's family, index and partner index, and its partner's
        // line thickness and flags): a word less in each of its selectables;
        // the placement's setters keep them. (The fourth took no step of
        // the allocator: a record is 120 bytes, 128 of it.)
        qint64 m_nKindNumbers[4] = {0, 0, 0, 0};
    };
    // The face code kept as it is.
    void SetPlacement(const IVector3D& nPosition, const IVector3D& nRangeMin, const IVector3D& nRangeMax)
    {
        SetPlacement(nPosition, nRangeMin, nRangeMax, m_pPlacement ? m_pPlacement->m_nFaceCode : -1);
    }
    void SetPlacement(const IVector3D& nPosition, const IVector3D& nRangeMin, const IVector3D& nRangeMax,
                      qint64 nFaceCode);
    // The placement as it is with the kind's numbers a, b and c (the fourth
    // kept), or a, b, c and d.
    void SetKindNumbers(qint64 a, qint64 b, qint64 c)
    {
        SetKindNumbers(a, b, c, m_pPlacement ? m_pPlacement->m_nKindNumbers[3] : 0);
    }
    void SetKindNumbers(qint64 a, qint64 b, qint64 c, qint64 d);
    // A record of those values: one this thread made or used lately, or a new one.
    static QExplicitlySharedDataPointer<SPlacement> PlacementRecord(const SPlacement& q);
    // Stores the face code with the placement as it is.
    void StoreFaceCode(qint64 nCode)
    {
        SetPlacement(m_pPlacement->m_nPosition, m_pPlacement->m_nRangeMin, m_pPlacement->m_nRangeMax, nCode);
    }
    QExplicitlySharedDataPointer<SPlacement> m_pPlacement;
    // The surface drawable: the first own drawable (Setup adds it before
    // any other), null when none was made.
    IDrawable* SurfaceDrawable() const { return m_qDrawables.isEmpty() ? nullptr : m_qDrawables.first(); }
};

class CFaceSelectable : public CSurfaceSelectable
{
public:
    CFaceSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nFaceCode,
                    bool bRegister);

    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;
    QString GetStatusbarString() const override;
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

    // Whether the two faces meet along a common edge.
    bool SharesEdgeWith(CFaceSelectable* pOther) const;
};
