#pragma once
// A minimal drawable kind for tests: counts geometry updates, can allow the
// contour and vector display types, and draws nothing by itself. A QObject,
// so that tests may watch its deletion through a QPointer.
#include "render/drawable/drawable.h"

#include <QObject>

#include <cfloat>

class CTestDrawable : public QObject, public CDrawable
{
public:
    CTestDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bContoursAndVectors = false)
        : CDrawable(2, nSimulationId, nViewId, nItemId)
    {
        if (bContoursAndVectors)
            EditLook([](SLook& q) { q.m_allowedDisplayTypes << 4 << 6; });
    }
    void UpdateGeometry() override { ++m_nUpdates; }
    void Draw(bool) override {}
    void ExtendBounds(double*, double*, const QMatrix4x4&) override {}
    void GetPickInfo(const SPickHit&, DVector3D&, IVector3D&, QString&, double& dValue, QString&) override
    {
        dValue = DBL_MAX;
    }
    void SetBox(const DVector3D& dMin, const DVector3D& dMax)
    {
        m_boundsMin = dMin;
        m_boundsMax = dMax;
    }
    void SetValues(double dMin, double dMax)
    {
        SValueExtremes q;
        q.m_dMinValue = dMin;
        q.m_dMaxValue = dMax;
        q.m_dMinPoint = DVector3D(1, 2, 3);
        q.m_dMaxPoint = DVector3D(4, 5, 6);
        StoreValueExtremes(q);
        m_bValuesBuilt = true;
    }
    // What a plain colour's value build leaves: x at p the extremes and the
    // local range.
    void SetPlainValue(double x, const DVector3D& p)
    {
        SValueExtremes q;
        q.Take(x, p);
        StoreValueExtremes(q);
        UpdateColormapLocalRange(x, x);
        m_bValuesBuilt = true;
    }
    void SetLocalRange(double dMin, double dMax)
    {
        SetColormapLocalRange(dMin, dMax);
    }
    void MarkAllBuilt()
    {
        m_bGeometryBuilt = m_bValuesBuilt = m_bThresholdBuilt = m_bVectorsBuilt = m_bColormapBuilt = true;
    }
    bool NoneBuilt() const
    {
        return !m_bGeometryBuilt && !m_bValuesBuilt && !m_bThresholdBuilt && !m_bVectorsBuilt && !m_bColormapBuilt;
    }
    bool AllBuilt() const
    {
        return m_bGeometryBuilt && m_bValuesBuilt && m_bThresholdBuilt && m_bVectorsBuilt && m_bColormapBuilt;
    }
    void BuildLocalRange(double dMin, double dMax) { UpdateColormapLocalRange(dMin, dMax); }
    void SetTimeCode(double d) { StoreTimeCode(d); }
    void SetRevision(qint64 n) { m_nRevision = n; }

    int m_nUpdates = 0;
};
