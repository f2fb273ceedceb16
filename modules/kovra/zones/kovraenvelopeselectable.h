#pragma once
// One chimera envelope of a Kovra zone in one view: a box of grid indices of
// the zone, known by its id within the zone (the %1 of the zone's
// "Envelope.%1" keys), drawn as its six faces. The zone creates one per
// envelope and view and keeps its corners in step with its keys.

#include "render/selectable/selectable.h"

class CSurfaceDrawable;

class CKovraEnvelopeSelectable : public CSelectable
{
public:
    CKovraEnvelopeSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId,
                             const IVector3D& nIJKMin, const IVector3D& nIJKMax, qint64 nEnvelopeIndex, bool bRegister);

    // A corner as a whole, or one component of it (direction 0 I, 1 J,
    // 2 K); an unchanged value does nothing. The stored corner always takes
    // the new value; the face drawables keep to the zone and to a lower
    // limit not above the upper one, and catch up once the box is sound
    // again.
    void SetIJKMin(const IVector3D& nIJK);
    void SetIJKMax(const IVector3D& nIJK);
    void SetIJKMinComponent(int nAxis, qint64 nValue);
    void SetIJKMaxComponent(int nAxis, qint64 nValue);
    IVector3D GetIJKMin() const { return m_pBox->m_nIJKMin; }
    IVector3D GetIJKMax() const { return m_pBox->m_nIJKMax; }
    qint64 GetEnvelopeIndex() const { return m_pBox->m_nEnvelopeIndex; }
    // The drawable of face 0 I-min, 1 I-max, 2 J-min, 3 J-max, 4 K-min,
    // 5 K-max; null for any other number.
    CSurfaceDrawable* GetFaceDrawable(int nFace) const;

    // Envelope index x 10000 + zone id unless "ItemOrder" is set.
    qint64 GetItemOrder() const override;
    // "Envelope (i , j , k) - (i , j , k) [<zone label>]".
    QString GetStatusbarString() const override;
    // Column 0 the zone, column 1 "(i,j,k)-(i,j,k)", " " beyond.
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

private:
    // Hands the stored limits of one direction to every face drawable.
    void ApplyAxis(int nAxis);

    // The corners and the envelope's id: shared and never changed in place,
    // as the envelopes of the zones of one size hold the same one after
    // another (a record this thread made lately is taken).
    struct SBox : QSharedData
    {
        IVector3D m_nIJKMin;
        IVector3D m_nIJKMax;
        qint64 m_nEnvelopeIndex = -1;
    };
    static QExplicitlySharedDataPointer<const SBox> BoxRecord(const IVector3D& nIJKMin, const IVector3D& nIJKMax,
                                                              qint64 nEnvelopeIndex);
    // Gives the selectable the record of these corners (its own if it holds them).
    void SetBox(const IVector3D& nIJKMin, const IVector3D& nIJKMax);
    QExplicitlySharedDataPointer<const SBox> m_pBox;
};
