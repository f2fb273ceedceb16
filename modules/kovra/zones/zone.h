#pragma once
// A zone: one structured grid block of a Kovra simulation (item type 0,
// selectable mask 128). It names one block of a PLOT3D grid file ("Grid."
// keys), places it with a transform, and carries what the solver needs to
// know of that block:
// - per-zone overrides of the simulation's solver settings, the nested pack
//   "1D" (a key at its default leaves the simulation's setting in force);
// - relations to other items, the nested pack "2D" ("ExclusiveBodies",
//   "InterpolationPriority", "SurfaceCut", each "%1.Data" by item id);
// - boundary conditions "BC.%1" (a patch on one face of the block) with
//   their component fractions "BCComp.%1.%2.Data", and chimera envelopes
//   "Envelope.%1" (a box of indices with its subject items).
// 999999 means "not set" throughout. Index ranges count grid points from 1;
// faces 0 to 5 are Imin, Imax, Jmin, Jmax, Kmin, Kmax.
//
// The grid itself lives in the grid manager under (simulation, item, inner
// id). Before an export a zone may be cut into crop pieces, index boxes that
// the solver treats as zones of their own; they are never saved.
//
// Linked zones (congruent blocks, equal shape keys) share "1D", "BC" and the
// name. The shape key is made of the dimensions and the distances between
// sample points, the geometry key adds four characteristic points; both are
// written with the default data-stream version, which is enough since they
// are only ever compared within one run.

#include "modules/kovra/simulation/kovraitem.h"

#include <QVector>

class CKovraSimulation;
class CSolver;
class QJsonObject;
class ISelectable;
class CKovraBCSelectable;
class CKovraEnvelopeSelectable;
struct SZoneViewState;

// Readers of a key made of a group and a name ("%1.%2", as "1D" and
// "Layers"); twins of the integer reader of the solver settings.
double GetPackGroupDouble(const CDataPack& qPack, const QString& sGroup, const QString& sName, double dDefault);
bool GetPackGroupBool(const CDataPack& qPack, const QString& sGroup, const QString& sName, bool bDefault);
qint64 GetPackGroupInt64(const CDataPack& qPack, const QString& sGroup, const QString& sName, qint64 nDefault);
// The writers of such keys; a value equal to the default removes the key.
void SetPackGroupDouble(CDataPack& qPack, const QString& sGroup, const QString& sName, double dValue,
                        double dDefault);
void SetPackGroupInt64(CDataPack& qPack, const QString& sGroup, const QString& sName, qint64 nValue,
                       qint64 nDefault);
// "Grid.AbsoluteFileName" of any item pack (empty by default).
void SetGridAbsoluteFileName(CDataPack& qPack, const QString& sFile);
// "Data.DefaultFace" of the preferences: the face a new boundary condition
// gets (4, Kmin, by default).
qint64 GetDataDefaultFace(const CDataPack& qPreferences);

class CZone : public CKovraItem
{
public:
    // Selectable masks of a zone's parts in a view.
    static constexpr qint64 ZoneMask = 128;
    static constexpr qint64 FaceMask = 64;
    static constexpr qint64 BCMask = 16;
    static constexpr qint64 EnvelopeMask = 8;
    static constexpr qint64 SurfaceMask = 1;

    CZone();
    // Drops the zone's grid and solution records.
    ~CZone() override;

    // ---------------------------------------------------------------- item
    // The item bytes, then the grid path relative to the simulation file
    // (the absolute path while the simulation was never saved). Reading
    // stores that path as "Grid.RelativeFileName"; false for bytes that end
    // early or hold no item.
    QByteArray Serialize() const override;
    bool Deserialize(QByteArray& qData, double dVersion) override;
    // "1D", "BC" and the name of another zone; then the ranges are fitted
    // to this zone's grid. False only for an item that is no zone.
    bool CopyLinkedDataFrom(const CItem* pOther) override;
    // "1D" and "BC" as serialised packs, then the name.
    QByteArray GetLinkKey() const override;
    // Fits every stored condition and envelope range into [1, n].
    void ClampRangesToGrid() override;
    qint64 GetPointCount() const override;
    qint64 GetCellCount() const override;
    // The geometry and shape keys; empty (and uncached) without a grid.
    QByteArray GetLinkGroup() const override;
    QByteArray GetLinkSignature() const override;
    // Drops the references to a deleted item from "2D" and the envelopes'
    // subject lists, then what every item drops.
    void RemoveReferences(qint64 nId) override;
    void RemoveReferencesTo(const QSet<qint64>& qIds) override;
    // Shifts the item ids of "2D" and the subject lists, then the item's own.
    void OffsetIds(qint64 nOffset) override;

    // Free-text and measure settings of "1D".
    QString GetFkValue() const;
    QString GetChimeraTolerance() const;
    // "SuitabilityValue%1"; 1.0 for measure 2 and 0.0 for the others unset.
    double GetSuitabilityValue(int nMeasure) const;
    void SetRelativeFileName(const QString& sPath);

    // ---------------------------------------------------------------- grid
    // Finds the grid file (by its absolute path, else relative to the
    // simulation file), checks the block and registers it with the grid
    // manager. A missing file or a block past the file's end sets the grid
    // issue 0, other dimensions (also for block -1) the issue 1; a success
    // leaves the issue as it was. Nothing in an analysis simulation.
    void LoadGrid() override;
    // Forgets the registered grid and loads it again.
    void ReloadGrid() override;
    // "Grid.IsRHS" from the grid's handedness test; true without a grid,
    // unchanged while batch mode works on the simulation.
    void UpdateIsRHS();
    void SetGridTransform(const DMatrix4x4& dMatrix) override;
    // With bCompose the stored matrix M becomes t M.
    void SetTransform(const STransform& sTransform, bool bCompose) override;
    void FlipGridAxis(int nAxis) override;

    // The 0-based linear index i + ni (j + nj k) of the lowest corner of the
    // cell in the 0-based point box that holds (x, y, z), or -1. A cell
    // counts only when all its corners have the hole value 1; so without
    // "Hole" values nothing is found.
    qint64 LocatePoint(qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin, qint64 kMax, double x,
                       double y, double z, double dTime) const;
    // The search over given coordinates and hole values (ni nj nk each).
    static qint64 FindCellInBox(const IVector3D& nDimensions, const double* pX, const double* pY, const double* pZ,
                                const double* pHoles, qint64 iMin, qint64 iMax, qint64 jMin, qint64 jMax, qint64 kMin,
                                qint64 kMax, double x, double y, double z);
    // Whether the point lies in the trilinear cell of eight corners, in the
    // order (i,j,k), (i+1,j,k), (i,j+1,k), (i+1,j+1,k), then the same at k+1.
    static bool IsPointInCell(const DVector3D dCorners[8], const DVector3D& dPoint);
    // Edges count as inside; no division is made.
    static bool IsPointInTriangle(double px, double py, double ax, double ay, double bx, double by, double cx,
                                  double cy);
    // Halves the box [nLo, nHi] until a piece has fewer points than the
    // limit, along allowed directions whose size limit still fits, and
    // appends the pieces' (lower, upper) corners in depth-first order.
    static void SplitIndexBox(const IVector3D& nLo, const IVector3D& nHi, qint64 nLimit, const bool bAllowed[3],
                              const qint64 nSizeLimits[3], QVector<IVector3D>& qOut);
    // The number of pieces SplitIndexBox gives, counted without keeping
    // them; the count stops as soon as it passes nStop (then some number
    // above nStop), so that an absurd split costs no more than nStop pieces.
    static qint64 CountIndexBoxPieces(const IVector3D& nLo, const IVector3D& nHi, qint64 nLimit,
                                      const bool bAllowed[3], const qint64 nSizeLimits[3], qint64 nStop);

    // ------------------------------------------------- conditions, envelopes
    QVector<qint64> GetBCIds() const;
    // The position of a condition id among GetBCIds(); -1 when the zone has
    // no such condition.
    int FindBC(qint64 nId) const;
    QVector<qint64> GetEnvelopeIds() const;
    qint64 AddBC(qint64 nFace, qint64 nBCType, bool bCreateSelectables);
    qint64 DuplicateBC(qint64 nId);
    void DeleteBC(qint64 nId);
    void SetBCFace(qint64 nId, qint64 nFace);
    void SetBCType(qint64 nId, qint64 nBCType);
    void SetBCRange(qint64 nId, const IVector3D& nMin, const IVector3D& nMax);
    void SetBCIJKMin(qint64 nId, const IVector3D& nMin);
    void SetBCIJKMax(qint64 nId, const IVector3D& nMax);
    qint64 GetBCFace(qint64 nId) const;
    qint64 GetBCType(qint64 nId) const;
    qint64 GetBCPriority(qint64 nId) const;
    IVector3D GetBCIJKMin(qint64 nId) const;
    IVector3D GetBCIJKMax(qint64 nId) const;
    double GetBCParameter(qint64 nId, const QString& sName) const;
    QList<ISelectable*> GetBCSelectables(qint64 nViewId, qint64 nId) const;
    void UpdateBCSelectables(qint64 nViewId, qint64 nId);
    // Readers that build a condition before it joins the zone: the id the
    // next AddBC would take, the group AddBC writes for a face and family
    // (without selectables), the range as SetBCRange stores it, and the
    // group stored under an id. Keys come out in the order AddBC and its
    // setters write them.
    qint64 NextBCId() const;
    CDataPack NewBCGroup(qint64 nFace, qint64 nBCType) const;
    void StoreBCGroupRange(CDataPack& qGroup, const IVector3D& nMin, const IVector3D& nMax) const;
    void SetBCGroup(qint64 nId, const CDataPack& qGroup);
    // The same group built in place: OpenBCGroup makes it under the id
    // (replacing one there) with what NewBCGroup holds and hands it out for
    // the other keys, which must be written before the zone's pack changes
    // otherwise; CloseBCGroup then removes it if it is left empty.
    CDataPack& OpenBCGroup(qint64 nId, qint64 nFace, qint64 nBCType);
    void CloseBCGroup(qint64 nId);
    void RemoveBCSelectables(qint64 nViewId, qint64 nId);

    qint64 AddEnvelope(const IVector3D& nMin, const IVector3D& nMax, bool bCreateSelectables);
    qint64 DuplicateEnvelope(qint64 nId);
    void DeleteEnvelope(qint64 nId);
    void SetEnvelopeRange(qint64 nId, const IVector3D& nMin, const IVector3D& nMax);
    void SetEnvelopeIJKMin(qint64 nId, const IVector3D& nMin);
    void SetEnvelopeIJKMax(qint64 nId, const IVector3D& nMax);
    IVector3D GetEnvelopeIJKMin(qint64 nId) const;
    IVector3D GetEnvelopeIJKMax(qint64 nId) const;
    // The first envelope (in key order) with exactly these corners, or -1.
    qint64 FindEnvelope(const IVector3D& nMin, const IVector3D& nMax) const;
    QList<ISelectable*> GetEnvelopeSelectables(qint64 nViewId, qint64 nId) const;
    void UpdateEnvelopeSelectables(qint64 nViewId, qint64 nId);
    void RemoveEnvelopeSelectables(qint64 nViewId, qint64 nId);

    // The main selectable with its capabilities, the six faces reset to the
    // whole block, the condition and envelope selectables brought in line
    // with the keys and the stale ones removed.
    void CreateMainSelectable(qint64 nViewId) override;
    // Applies "Grid.Convert" (reversed index directions) to the conditions
    // and envelopes, the forcings that name the zone and, unless the caller
    // converts them itself (CSolver::ConvertOutputRanges), the output ranges.
    void ConvertBoundaryIndices(bool bOutputRanges, const QVector<CItem*>* pForcings = nullptr);
    // The simulation's free-stream fractions of the active components.
    void ResetBCComponentFractions(qint64 nId);
    static double GetMulvComponentFraction(const CSolver& qSolver, qint64 nComponent);

    // ------------------------------------------- per-zone solver overrides
    // The "1D" overrides of simulation-wide settings. Each default is the
    // "Default" value of the option's table (999999 for the doubles, true
    // for the wall-distance shield): storing it removes the key, and the
    // zone follows the simulation again. The zone dock and the writer read
    // the same keys with the same defaults.
    static constexpr qint64 Default1DBCDetect = 0;
    static constexpr qint64 Default1DSpatialOrder = 3;
    static constexpr qint64 Default1DSpatialOrderSubType = 3;
    static constexpr qint64 Default1DSGSLength = 5;
    static constexpr qint64 Default1DGridLengthScale = 2;
    static constexpr qint64 Default1DFkMethod = 3;
    static constexpr qint64 Default1DGISShield = 4;
    static constexpr bool Default1DGISWallDistanceShield = true;
    static constexpr double Default1DNotSet = 999999.0;
    void Set1DBCDetect(qint64 nValue);
    qint64 Get1DBCDetect() const;
    void Set1DSpatialOrder(qint64 nValue);
    void Set1DSpatialOrderSubType(qint64 nValue);
    void Set1DSGSLength(qint64 nValue);
    void Set1DGridLengthScale(qint64 nValue);
    void Set1DFkMethod(qint64 nValue);
    void Set1DHybridSigma0(double dValue);
    void Set1DGISShield(qint64 nValue);
    void Set1DGISWallDistanceShield(bool bValue);
    void Set1DGISWallDistanceValue(double dValue);
    // "2D.ExclusiveBodies.<body id>.Data" true.
    void AddExclusiveBody(qint64 nBodyId);
    // "BC.<condition>.Parameter.<name>" (a name of the boundary-parameter
    // table such as "Vx"); 999999 removes it.
    void SetBCParameter(qint64 nBC, const QString& sName, double dValue);
    // Forgets the crop pieces (corners and boards).
    void ClearCropPieces();

    // ---------------------------------------------------------- view state
    QByteArray GetViewState(qint64 nViewId) const override;
    bool SetViewState(qint64 nViewId, const QByteArray& qState) override;
    bool SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion);
    QJsonObject WriteDisplayState(qint64 nViewId) const override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId) override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion);

    // -------------------------------------------------------- input lines
    // The zone's block of the input file: for a whole zone its definition
    // and settings; for a cropped one a heading, an automatic body unless
    // its parent is a body, then every piece. A zone outside a simulation,
    // or one whose name, position name, grid path or free-text settings hold
    // a line break, writes nothing more and answers false (the fault is kept
    // in the simulation's input fault).
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;
    // Piece -1: the whole zone.
    virtual bool WriteZoneDefinition(QTextStream& qStream, qint64 nPiece);
    virtual bool WriteZoneInput(QTextStream& qStream, QVector<qint64>& qWrittenIds, qint64 nPiece);
    virtual qint64 GetCropCount() const;
    virtual bool IsCropped() const;
    // The names an input file gives an item, one line each behind the
    // prefix: one per crop piece of a cropped zone (IsCropped), else the
    // item's whole name. Every writer names zones by this one rule, so an
    // input file names only the zones it defines.
    static void WriteNamePerPiece(QTextStream& qStream, const QString& sPrefix, const CKovraItem* pItem);
    void WriteBCLines(qint64 nId, QTextStream& qStream, qint64 nPiece) const;
    void WriteEnvelopeLines(qint64 nId, QTextStream& qStream, const QVector<qint64>& qWrittenIds,
                            qint64 nPiece) const;
    // "-zone matrix" with the nine rotation values, a line feed, then
    // "-zone offset" when the translation is not zero (20 digits).
    static QString GetTransformLines(const DMatrix4x4& dMatrix);
    // Cuts the zone into pieces of fewer points than the limit; a single
    // piece leaves the zone uncropped.
    void ComputeCropPieces(qint64 nMaximumPoints);
    // The number of pieces ComputeCropPieces would make (as
    // CountIndexBoxPieces: above nStop the count stops).
    qint64 CountCropPieces(qint64 nMaximumPoints, qint64 nStop) const;
    IVector3D GetCropLower(qint64 nPiece) const;
    IVector3D GetCropUpper(qint64 nPiece) const;
    qint64 GetCropBoard(qint64 nPiece) const;
    void SetCropBoard(qint64 nPiece, qint64 nBoard);
    // Replaces the three crop lists; lists of unequal length leave none.
    void SetCrops(const QVector<IVector3D>& qLower, const QVector<IVector3D>& qUpper, const QVector<qint64>& qBoards);

protected:
    CKovraSimulation* GetKovraSimulation() const;
    // The piece box: the whole zone for piece -1 (or a piece that is not there).
    void GetPieceBox(qint64 nPiece, IVector3D& nLo, IVector3D& nHi) const;
    // The texts of the zone that reach the input file unchanged; false, with
    // the fault reported to the simulation, when one holds a line break.
    bool CheckInputTexts() const;
    bool ApplyViewState(const SZoneViewState& sState, qint64 nViewId, double dVersion, bool bJson);
    SZoneViewState CollectViewState(qint64 nViewId, bool bJson) const;
    // Stores a lower and an upper corner under a "BC.%1" or "Envelope.%1"
    // group, a corner on the block's far face leaving no key.
    void StoreRange(const QString& sGroup, const IVector3D& nMin, const IVector3D& nMax);
    IVector3D ReadRangeMin(const QString& sGroup) const;
    IVector3D ReadRangeMax(const QString& sGroup) const;
    // The same on a group pack itself ("IStart" ... "KEnd").
    static IVector3D GroupRangeMin(const CDataPack& qGroup);
    IVector3D GroupRangeMax(const CDataPack& qGroup) const;
    void StoreGroupRange(CDataPack& qGroup, const IVector3D& nMin, const IVector3D& nMax) const;
    qint64 NextGroupId(const QString& sGroup) const;
    // One condition's selectable in one view: pBC the one it has there (or
    // null to create it), pMain the zone's main selectable in that view.
    void RefreshBCSelectable(qint64 nViewId, qint64 nId, CKovraBCSelectable* pBC, ISelectable* pMain);
    void RefreshEnvelopeSelectable(qint64 nViewId, qint64 nId, CKovraEnvelopeSelectable* pEnvelope,
                                   ISelectable* pMain);
    // One step of SplitIndexBox: false when the box stays whole, else the
    // upper corner of its first half and the lower corner of its second.
    static bool HalveIndexBox(const IVector3D& nLo, const IVector3D& nHi, qint64 nLimit, const bool bAllowed[3],
                              const qint64 nSizeLimits[3], IVector3D& nFirstHi, IVector3D& nSecondLo);
    // The crop settings of the zone's "1D" group: directions and size limits.
    void GetCropRules(bool bAllowed[3], qint64 nLimits[3]) const;

    // Crop pieces, computed before a run and never saved: lower and upper
    // corners and the board of each piece (-1 until distributed).
    QVector<IVector3D> m_qCropLower;
    QVector<IVector3D> m_qCropUpper;
    QVector<qint64> m_qCropBoards;
};
