#pragma once
// The scalar flux filter (type code 3): per subject and time one record of
// the surface's flux integration of the coordinate variables by role scalar
// S, U, V and W. Columns: -16 subject, -11 "Flux" (S (V . n) dA), -12 "Area",
// -13..-15 "Int(S * Nx)" .. "Int(S * Nz)" (S n dA), then the time columns
// while the simulation has several levels. A record that the surface could
// not form (its cut has gone, say) reads as missing in the value columns.

#include "analysis/integration/integrationdatafilter.h"
#include "render/selectable/selectable.h"

class CFluxDataFilter : public CIntegrationDataFilter
{
    Q_OBJECT
public:
    CFluxDataFilter(qint64 nSimulationId, qint64 nViewId, bool bRegister);
    ~CFluxDataFilter() override;

    // Its rows after the base rows, then the first calculation.
    void CreateProperties() override;
    QList<qint64> GetColumnIds() const override;
    QString GetColumnName(qint64 nColumnId) const override;
    QIcon GetColumnIcon(qint64 nColumnId) const override;
    double GetValue(int nSample, qint64 nColumnId) const override;
    QVector<double> GetValuesInRange(qint64 nColumnId, QPair<int, int> qSamples, bool bVisibleOnly) const override;

protected:
    ISubjectCache& SubjectCache() override { return m_qCache; }
    void RefreshSubject(int nSubject, ISelectable* pSelectable) override;

private:
    TSubjectCache<SFluxIntegrationData> m_qCache;
};
