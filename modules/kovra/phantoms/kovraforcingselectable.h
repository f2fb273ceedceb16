#pragma once
// One forcing in one view: the two face patches it ties together, each drawn
// as the six faces of a box in its own zone. The box of a side starts at the
// side's face and reaches Logi cell layers into the zone; the stored index
// corners limit it only within the face's plane. The forcing creates one per
// view and keeps it in step with its keys through the setters below.

#include "render/selectable/itemselectable.h"

class CSurfaceDrawable;
class QColor;

class CKovraForcingSelectable : public CItemSelectable
{
public:
    CKovraForcingSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nZoneId0,
                            int nFace0, const IVector3D& nIJKMin0, const IVector3D& nIJKMax0, qint64 nZoneId1,
                            int nFace1, const IVector3D& nIJKMin1, const IVector3D& nIJKMax1, qint64 nLogi,
                            bool bRegister);

    // Each setter does nothing for an unchanged value or a side other than
    // 0 and 1. A new zone resets the side to face Kmin and the whole zone; a
    // zone either side already shows is ignored.
    void SetZoneId(int nSide, qint64 nZoneId);
    void SetFace(int nSide, int nFace);
    void SetIJKMin(int nSide, const IVector3D& nIJK);
    void SetIJKMax(int nSide, const IVector3D& nIJK);
    // Sets a whole side as the forcing stores it, also a zone the other side
    // shows (a swap passes through that state); rebuilds it when it changed.
    void SetSide(int nSide, qint64 nZoneId, int nFace, const IVector3D& nIJKMin, const IVector3D& nIJKMax);
    // Rebuilds both sides.
    void SetLogi(qint64 nLogi);
    void SetSideColor(int nSide, const QColor& qColor);
    void SetSideDisplayType(int nSide, int nDisplayType);
    // Gives the side's six drawables its zone and box again.
    void UpdateSide(int nSide);

    qint64 GetZoneId(int nSide) const;
    int GetFace(int nSide) const;
    IVector3D GetIJKMin(int nSide) const;
    IVector3D GetIJKMax(int nSide) const;
    qint64 GetLogi() const { return m_nLogi; }
    // The index box drawn for a side: nLo..nHi.
    void GetSideBox(int nSide, IVector3D& nLo, IVector3D& nHi) const;
    // The box of a side on a zone of dimensions nDimensions; a face outside
    // 0..5 gives an empty box (nHi below nLo).
    static void ComputeSideBox(const IVector3D& nDimensions, int nFace, const IVector3D& nIJKMin,
                               const IVector3D& nIJKMax, qint64 nLogi, IVector3D& nLo, IVector3D& nHi);
    // The six drawables of a side: I-min, I-max, J-min, J-max, K-min, K-max.
    QList<CSurfaceDrawable*> GetSideDrawables(int nSide) const;

    // "Force Overlap Between [%1] and [%2]" with the two columns.
    QString GetStatusbarString() const override;
    // Columns 0 and 1: the zone of that side, "-" when it is not there.
    QString GetColumnText(int nColumn) const override;
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;

private:
    IVector3D GetZoneDimensions(qint64 nZoneId) const;

    qint64 m_nZoneIds[2] = {-1, -1};
    int m_nFaces[2] = {4, 4};
    IVector3D m_nIJKMins[2];
    IVector3D m_nIJKMaxs[2];
    qint64 m_nLogi = 0;
    CSurfaceDrawable* m_pDrawables[2][6] = {};
};
