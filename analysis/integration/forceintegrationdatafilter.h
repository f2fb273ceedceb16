#pragma once
// The force and moment integration filter (type code 5): per subject and
// time one record of the surface's whole force integration (area vector,
// pressure and viscous forces and moments about "PivotPoint", area). The
// records are stored as integrated; the static pressure p, the drag, side and
// lift directions d_k and the normaliser D (DynamicPressure x RefArea, 1 when
// that is 0) enter only when a value is read, so changing them integrates
// nothing. Columns:
//   -16 subject, -12 area,
//   3..5   (p A + Fp + Fv) . d_k / D   "Drag/Side/Lift Force [Total]"
//   7..9   (p A + Fp) . d_k / D         "... [Pressure]"
//   11..13 Fv . d_k / D                 "... [Viscous]"
//   23..25, 27..29, 31..33 the same for the moments ("Roll/Pitch/Yaw
//   Moment"), with the area moment in place of the area vector,
//   -8, -9, -10 the time columns while the simulation has several levels.
// The coordinate variables are, by role: pressure, U, V, W, temperature and
// factor.

#include "analysis/integration/integrationdatafilter.h"
#include "render/selectable/selectable.h"

class CForceIntegrationDataFilter : public CIntegrationDataFilter
{
    Q_OBJECT
public:
    CForceIntegrationDataFilter(qint64 nSimulationId, qint64 nViewId, bool bRegister);
    ~CForceIntegrationDataFilter() override;

    // Its rows after the base rows, then the first calculation.
    void CreateProperties() override;
    QList<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;
    // "PivotPoint" waits for a point picked in the view.
    void TriggerPropertyAction(const QString& sName) override;
    // A new pivot integrates everything again; new reference values or
    // directions only change the values.
    void SetPropertyParameter(const QString& sName, const QString& sKey) override;

    // "ProjectDirection<k>" as a unit vector (axis k while empty; a zero
    // vector stays zero).
    DVector3D GetProjectDirection(int k) const;
    // The record of a subject at a time index; null when there is none.
    const SForceIntegrationData* FindRecord(int nSubject, int nTime) const { return m_qCache.Find(nSubject, nTime); }

protected:
    ISubjectCache& SubjectCache() override { return m_qCache; }
    void RefreshSubject(int nSubject, ISelectable* pSelectable) override;

private:
    // What a value needs besides its record, read once per request.
    struct SProjection
    {
        double m_dStaticPressure = 0.0;
        double m_dNormaliser = 1.0;
        DVector3D m_dDirections[3];
    };
    SProjection ReadProjection() const;
    double ValueOf(int nSample, qint64 nColumnId, const SProjection& sProjection) const;

    TSubjectCache<SForceIntegrationData> m_qCache;
};
