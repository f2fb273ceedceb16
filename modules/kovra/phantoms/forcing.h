#pragma once
// A forcing (item type 5, kind mask 1024): ties a face patch of one zone
// (side 0, the zone to keep) to a face patch of another (side 1, the zone to
// remove), so that the solver forces the overlap between them. Everything
// lives in the item's pack:
//   "Zone.%1.Id"      zone of side %1 (0 or 1), -1 for none
//   "Zone.%1.Face"    0 Imin, 1 Imax, 2 Jmin, 3 Jmax, 4 Kmin (default), 5 Kmax
//   "Zone.%1.IJKMin", "Zone.%1.IJKMax"  the patch, 1-based and inclusive
//   "Logi" (0), "Lmax" (999999, not set), "OverlapMethod" (2, Project),
//   "Priority" (0, higher is written first), "IsSuggest" (false).
// A zone named by a side lists the forcing among its depended items. The
// forcing draws both patches through one CKovraForcingSelectable per view and
// writes one "-chimera" line per pair of crop pieces that hold the patches.

#include "modules/kovra/simulation/kovraitem.h"

#include <functional>

class CKovraForcingSelectable;

// The side's stored corners; (1, 1, 1) when the key is missing or the side
// is not 0 or 1.
IVector3D GetForcingZoneIJKMin(const CItem* pForcing, int nSide);
IVector3D GetForcingZoneIJKMax(const CItem* pForcing, int nSide);

class CForcing : public CKovraItem
{
public:
    static constexpr qint64 ItemKind = 5;
    static constexpr qint64 ForcingMask = 1024;
    static constexpr qint64 DefaultFace = 4;
    static constexpr qint64 DefaultOverlapMethod = 2;
    static constexpr double NotSet = 999999.0;

    CForcing();
    // Leaves the depended-item lists of both zones.
    ~CForcing() override;

    // ---------------------------------------------------------- the sides
    // A side other than 0 or 1 reads as the defaults and changes nothing.
    qint64 GetZoneId(int nSide) const;
    qint64 GetZoneFace(int nSide) const;
    IVector3D GetZoneIJKMin(int nSide) const { return GetForcingZoneIJKMin(this, nSide); }
    IVector3D GetZoneIJKMax(int nSide) const { return GetForcingZoneIJKMax(this, nSide); }
    // The side's zone; null without simulation or zone.
    CItem* GetZone(int nSide) const;
    // Assigns a whole side and moves the forcing from the old zone's
    // depended items to the new zone's (an old zone the other side still
    // names keeps it). Nothing when the side names the zone already, even
    // with another face or range, or without simulation.
    void SetZone(int nSide, qint64 nZoneId, qint64 nFace, const IVector3D& nIJKMin, const IVector3D& nIJKMax);
    // The zone with its whole index range, keeping the face.
    void SetZoneId(int nSide, qint64 nZoneId);
    void SetZoneFace(int nSide, qint64 nFace);
    void SetZoneIJKRange(int nSide, const IVector3D& nIJKMin, const IVector3D& nIJKMax);
    // One corner, the other as stored.
    void SetZoneIJKMin(int nSide, const IVector3D& nIJKMin);
    void SetZoneIJKMax(int nSide, const IVector3D& nIJKMax);
    // Exchanges the two sides (zone, face and range).
    void SwapZones();

    // "OverlapMethod"; the default (2, Project) removes the key.
    void SetOverlapMethod(qint64 nMethod);

    qint64 GetLogi() const { return GetInt("Logi", 0); }
    void SetLogi(qint64 nLogi);
    bool IsSuggest() const { return GetBool("IsSuggest", false); }
    void SetSuggest(bool bSuggest);

    // Follows a reversal of the zone's index direction nAxis: a patch on a
    // face of that axis moves to the opposite face, any other patch is
    // mirrored along the axis.
    void ReverseZoneIndex(qint64 nZoneId, int nAxis) override;
    // Fits both ranges into [1, dimensions of the side's zone].
    void ClampRangesToGrid() override;

    // --------------------------------------------------- view and display
    // The drawable states of the forcing's selectables in the view: their
    // count, then one byte array each.
    QByteArray GetViewState(qint64 nViewId) const override;
    bool SetViewState(qint64 nViewId, const QByteArray& qState) override;
    bool SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion);
    // {"selectables": [ one array of drawable states per selectable ]}.
    QJsonObject WriteDisplayState(qint64 nViewId) const override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId) override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion);
    // Creates or updates the forcing selectable of the view (-1: every view).
    void CreateMainSelectable(qint64 nViewId) override;

    // ------------------------------------------------------------- items
    // A deleted zone clears the sides that name it (zone -1, range
    // (1, 1, 1), face kept).
    void RemoveReferences(qint64 nId) override;
    void RemoveReferencesTo(const QSet<qint64>& qIds) override;
    void OffsetIds(qint64 nOffset) override;

    // ------------------------------------------------------ input lines
    // One "-chimera" line per qualifying pair of crop pieces. True and
    // nothing written for a forcing without both zones or with Logi 0 and
    // method None; false and nothing written without simulation or when a
    // side's zone is in the skip list. A stored method or face outside its
    // table writes no line; the reason goes to the debug stream.
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;

private:
    // The forcing's selectables in the view (-1: every view).
    QList<ISelectable*> GetForcingSelectables(qint64 nViewId) const;
    void ForEachForcingSelectable(const std::function<void(CKovraForcingSelectable*)>& fApply) const;
    void PushSideToSelectables(int nSide) const;
};
