#pragma once
// An integrator (item type 7, kind mask 2048): the zone faces over which the
// solver integrates force, mass flow or heat flux. Everything lives in the
// item's pack:
//   "IntegratorType"     0 force (default), 1 mass flow, 2 heat flux
//   "IntegratorSubType"  wall condition of a force integration: 0
//                        impermeable, 1 noslip, 2 (default) by equation set
//   "Subject.%1.ZoneId"  zone of subject %1 (-1: none)
//   "Subject.%1.Face"    0 Imin ... 5 Kmax (default 4, Kmin)
//   "Subject.%1.IJKMin", "Subject.%1.IJKMax"  the window, 1-based, inclusive
// Subjects are nested packs under "Subject", taken in the order they were
// added. Unlike a forcing, the integrator does not register with its zones.

#include "modules/kovra/simulation/kovraitem.h"

// The window texts of a subject on face nFace: "i = %1, %2 ", "j = ..." or
// "k = ..." for each in-face axis whose window does not cover the zone's
// extent nSize, in the order I, J, K.
QString GetIntegratorWindowText(qint64 nFace, const IVector3D& nMin, const IVector3D& nMax, const IVector3D& nSize);

class CIntegrator : public CKovraItem
{
public:
    static constexpr qint64 ItemKind = 7;
    static constexpr qint64 IntegratorMask = 2048;
    static constexpr qint64 DefaultType = 0;
    static constexpr qint64 DefaultSubType = 2;
    static constexpr qint64 DefaultFace = 4;

    CIntegrator();
    ~CIntegrator() override;

    void CreateMainSelectable(qint64 nViewId) override;
    // Shifts the subjects' zone ids with the item ids.
    void OffsetIds(qint64 nOffset) override;
    // The header line "-<keyword> <name>" with the wall text of a force
    // integration, then one line per subject. False, and nothing written,
    // without simulation. A type, sub type or face outside its table, or a
    // subject whose zone is gone, is left out; the reason goes to the debug
    // stream.
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;

    QVector<qint64> GetSubjectIds() const;
    // A new subject after the last one (the last id added plus 1, or 1).
    qint64 AddSubject();
    void RemoveSubject(qint64 nSubjectId);
    qint64 GetSubjectZoneId(qint64 nSubjectId) const;
    qint64 GetSubjectFace(qint64 nSubjectId) const;
    IVector3D GetSubjectIJKMin(qint64 nSubjectId) const;
    IVector3D GetSubjectIJKMax(qint64 nSubjectId) const;
    // Null without simulation or zone.
    CItem* GetSubjectZone(qint64 nSubjectId) const;
    // Nothing when the subject names that zone already (face and window
    // stay) or without simulation.
    void SetSubject(qint64 nSubjectId, qint64 nZoneId, qint64 nFace, const IVector3D& nIJKMin,
                    const IVector3D& nIJKMax);
    // The zone with its whole index range, keeping the face.
    void SetSubjectZoneId(qint64 nSubjectId, qint64 nZoneId);
    void SetSubjectFace(qint64 nSubjectId, qint64 nFace);
    void SetSubjectIJKRange(qint64 nSubjectId, const IVector3D& nIJKMin, const IVector3D& nIJKMax);
};
