#pragma once
// One chimera envelope of a Kovra zone in one view: a box of grid indices of
// the zone, known by its id within the zone (the %1 of the zone's
// "Envelope.%1" keys). The zone creates one per envelope and view and keeps
// its corners in step with its keys.

#include "render/selectable/selectable.h"

class CKovraEnvelopeSelectable : public CSelectable
{
    Q_OBJECT
public:
    CKovraEnvelopeSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                             const IVector3D& nIJKMin, const IVector3D& nIJKMax, qint64 nEnvelopeIndex, bool bRegister);

    void SetIJKMin(const IVector3D& nIJK);
    void SetIJKMax(const IVector3D& nIJK);
    IVector3D GetIJKMin() const { return m_nIJKMin; }
    IVector3D GetIJKMax() const { return m_nIJKMax; }
    qint64 GetEnvelopeIndex() const { return m_nEnvelopeIndex; }

    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

private:
    IVector3D m_nIJKMin;
    IVector3D m_nIJKMax;
    qint64 m_nEnvelopeIndex = -1;
};
