#pragma once
// Structured surface drawables. CSurface shows a lattice of N1 rows and N2
// columns of zone points as nodes, outline, mesh lines, shaded triangles,
// contour lines or vector arrows; a subclass says how a lattice position
// (a, b), both 1-based, maps to zone indexes. CSurfaceDrawable shows one
// constant-index plane (I, J or K) of a zone, limited to index ranges.
//
// The geometry is built into one scratch set of lists (UpdateGeometry) that
// the draw step copies into the display lists or buffers of the mode shown
// (Draw); only the draw step sets the built-state flags again.

#include "render/drawable/drawable.h"

#include <QSharedData>
#include <QVector>

#include <memory>

class IGrid;
class ISurfaceField;

// A lattice's index lists and outline flags: its mesh strip, triangles,
// border loop and the flag of each vertex that lies on the border. One
// record for every surface whose lists are alike (the small lattices of one
// shape share the record of their shape): a surface that writes any of them
// takes a copy of its own first (CSurface::SBuiltLists::EditIndices).
struct SLatticeIndexLists : QSharedData
{
    QVector<quint32> m_qEdges;
    QVector<quint32> m_qTriangles;
    QVector<quint32> m_qOutline;
    QVector<float> m_qOutlineFlags;
};
class CSurfaceRawModel;
class CSurfaceShaderProgram;

class CSurface : public CDrawable
{
public:
    CSurface(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CSurface() override;

    // The pick primitives of the last geometry build: a large lattice's are
    // filed on a pool thread from the build on (the first use waits for
    // them, or files them itself when no thread has started), a small one's
    // on the first use of the tree.
    CGLItemTree* GetPickTree() override;
    // Whether the pick tree is still to be filed from the last geometry
    // build (it will span the surface's bounds): a pick whose rectangle
    // misses the bounds needs no tree, and a view of many surfaces files
    // only those a pick reaches.
    bool HasUnfiledPicks() const { return PicksPending() || RareLists().m_pPickJob; }
    // The kinds (a mask of pick item kinds) the tree still to be filed will
    // hold at its root, told from what is pending, when it holds no hidden
    // vertex either (none of its items is then a hole); -1 when that is not
    // known without filing (a tree filed on a thread, hidden vertices, none
    // pending).
    int PendingPickKinds() const;
    // The box the pick tree spans, or will span once its picks are filed or
    // it is made on use, found without filing or making it; false for a
    // tree that was never made and has no bounds to come (it holds nothing).
    bool PeekPickBox(DVector3D& dMin, DVector3D& dMax) const
    {
        // (The surface's own flag first: a walk of many then reads no lists.)
        if (m_bPickBoundsPending || HasUnfiledPicks()) {
            dMin = m_boundsMin;
            dMax = m_boundsMax;
            return true;
        }
        if (const CGLItemTree* p = PeekPickTree()) {
            dMin = p->GetBoundsMin();
            dMax = p->GetBoundsMax();
            return true;
        }
        return false;
    }
    // Asks the memory for what PeekPickBox reads (a walk of many surfaces).
    void PrefetchPickBox() const
    {
        __builtin_prefetch(&m_pLists);
        __builtin_prefetch(&m_bPickBoundsPending);
        __builtin_prefetch(&m_pRare);
        __builtin_prefetch(&m_boundsMin);
        __builtin_prefetch(&m_boundsMax);
    }
    // Asks for what PeekPickBox reads of the lists, once the surface itself
    // was asked for (PrefetchPickBox some places before).
    void PrefetchPickBoxLists() const
    {
        if (m_pLists && !m_bPickBoundsPending && !PicksPending())
            __builtin_prefetch(&m_pLists->m_pRare);
    }
    // Lattices of this many vertices or more file their picks on a pool thread.
    static constexpr qint64 PickThreadVertices = 16384;

    // The grid transform at the given time (the identity unless a kind of
    // surface places its item's grid); GetGridTransform gives it at the
    // surface's own time.
    virtual STransform GetGridTransformAt(double dTime) const;
    STransform GetGridTransform() const override { return GetGridTransformAt(GetTimeCode()); }
    // GetGridTransformAt's transform, shared with the last one made on this
    // thread when they are equal bit for bit.
    virtual std::shared_ptr<const STransform> SharedGridTransformAt(double dTime) const;

    // N1 in the low 32 bits, N2 in the high 32 bits.
    virtual quint64 GetSurfaceSize() const = 0;
    virtual qint64 GetRowPointCount() const = 0;
    virtual qint64 GetColumnPointCount() const = 0;
    virtual qint64 GetDepthPointCount() const = 0;
    virtual void GetSurfacePoint(DVector3D& dPoint, qint64 a, qint64 b, bool& bValid, IGrid* pGrid,
                                 double dTolerance) const = 0;
    virtual DVector3D SurfacePoint(qint64 a, qint64 b, bool& bValid, IGrid* pGrid, double dTolerance) const = 0;
    // Points b0 to b1 of row a into p[0] to p[b1 - b0], each as
    // GetSurfacePoint gives it (one outside the grid keeps what p held);
    // true when every one lies inside the grid.
    virtual bool GetSurfaceRow(DVector3D* p, qint64 a, qint64 b0, qint64 b1, IGrid* pGrid, double dTolerance) const;
    // The nr x nc points of the whole lattice into p, row a from
    // p[(a - 1) * nc] on, each row as GetSurfaceRow gives it; true when
    // every one lies inside the grid.
    virtual bool GetSurfaceLattice(DVector3D* p, qint64 nr, qint64 nc, IGrid* pGrid, double dTolerance) const;
    // True when every point of the lattice lies inside the grid (false when
    // a kind of surface cannot tell).
    virtual bool LatticeInGrid(IGrid* pGrid) const
    {
        Q_UNUSED(pGrid);
        return false;
    }
    virtual void GetSurfaceIJK(qint64* pIJK, qint64 a, qint64 b) const = 0;
    virtual IVector3D SurfaceIJK(qint64 a, qint64 b) const = 0;
    // The field's scalar; without a field the colormap's upper bound.
    virtual double GetSurfaceValue(qint64 a, qint64 b, ISurfaceField* pField) const = 0;
    // The field's vector; without a field (DBL_MAX, DBL_MAX, DBL_MAX).
    virtual DVector3D GetSurfaceVector(qint64 a, qint64 b, ISurfaceField* pField) const = 0;
    // True where row a of the lattice lies along a line of zone indexes:
    // SurfaceIJK(a, b) is nStart + (b - 1) nStep, and GetSurfaceValue reads
    // a field's scalar there. False by default.
    virtual bool LatticeRow(qint64 a, IVector3D& nStart, IVector3D& nStep) const
    {
        Q_UNUSED(a);
        Q_UNUSED(nStart);
        Q_UNUSED(nStep);
        return false;
    }

    bool NeedsUpdate() override;
    bool BuildListsBeforeDraw() override;
    void PrefetchLists(int nStep) const override;
    // A small lattice (BatchVertices or fewer) drawn as one list (nodes,
    // outline, mesh lines or shaded triangles) in plain colours, not
    // mirrored and not highlighted, may be drawn together with like ones.
    bool GetBatchKey(SDrawBatchKey& sKey, bool bHighlightPass = false) override;
    qint64 PrepareBatchMember() override;
    void EmitBatchList(bool bHighlightPass = false) override;
    void SetupBatchState(bool bHighlightPass = false) override;
    static constexpr int BatchVertices = 4096;
    // A change that needs new geometry also makes the scratch lists stale.
    void InvalidateGeometry() override
    {
        CDrawable::InvalidateGeometry();
        m_bScratchGeometryCurrent = false;
        m_bScratchValuesCurrent = false;
    }
    void InvalidateScalarRange() override
    {
        CDrawable::InvalidateScalarRange();
        m_bScratchValuesCurrent = false;
    }
    void UpdateGeometry() override;
    void Draw(bool bLinePass) override;
    // Its faces, mesh, outlines, contours and nodes (of the preference's
    // size) stay within its box; arrows and a mirrored copy do not.
    bool DrawsWithinGrownBox() const override { return !IsVectorShown() && !IsMirrored(); }
    // Points are its nodes alone.
    bool DrawsPoints() const override { return m_bDrawNodes || m_bNodeVisible; }
    bool SettleEmptyDraw() override;
    // Its answers read its own members (every change of them touches its
    // stamp) and the owner's highlight.
    bool GroupsByStamp() const override { return true; }
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    // The lattice's points from the grid in the surface modes without a
    // hole field (the build then hides none); false otherwise, and where a
    // point lies outside the grid.
    bool ExtendBoundsUnbuilt(double* pMin, double* pMax, const QList<QMatrix4x4>& qViews) override;
    // Lattices that go into batches (BatchVertices or fewer points) in the
    // modes whose bounds follow from the points alone.
    bool BuildsForBounds() const override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;
    void DeleteDisplayLists() override;
    // True while the shaded triangles of the display-list mode are drawn
    // from buffers.
    bool IsShadedFromBuffers() const { return m_bShadedFromBuffers; }
    // Lattices of this many vertices or more draw their shaded triangles
    // from buffers in the display-list mode too (unless hole values differ
    // between vertices): the driver draws them as fast as a list, and a
    // list's compile would hold the view for a large part of a second.
    static constexpr qint64 BufferedShadedVertices = 65536;

    // The grid the geometry is built from: the zone's cell grid when values
    // are not shown on nodes and one exists (sets the cell-grid flag), else
    // its node grid. The list keeps what the grid manager handed out; the
    // caller gives it back when done.
    IGrid* getDisplayGrid(QList<IGrid*>& qGrids);
    // The same at that time, the cell-grid flag set in bCellGrid.
    IGrid* DisplayGridAt(double dTime, QList<IGrid*>& qGrids, bool& bCellGrid) const;
    bool IsCellGridInUse() const { return m_bCellGridInUse; }

    // Whether the surface's lists were made: none for one that never had a
    // point to hold (a zone whose grid is missing, however often drawn).
    bool HoldsLists() const { return m_pLists != nullptr; }
    // The scratch lists, read by the tests and the benchmark.
    // (The positions as a list of their own: those packed are unpacked.)
    QVector<DVector3D> GetPositions() const { return Positions(); }
    // Where the lists keep the positions (packed or not), for the tests of
    // what like surfaces share.
    const void* PositionStorage() const { return Lists().m_qPositions.constData(); }
    const QVector<DVector3D>& GetNormals() const { return Lists().Normals(); }
    const QVector<DVector3D>& GetLatticeCoordinates() const { return RareLists().m_qLattice; }
    const QVector<DVector3D>& GetThresholdTriples() const { return Lists().Threshold(); }
    const QVector<DVector3D>& GetVectors() const { return RareLists().m_qVectors; }
    const QVector<float>& GetOutlineFlags() const { return Lists().OutlineFlags(); }
    const QVector<float>& GetValues() const { return Lists().Values(); }
    const QVector<quint32>& GetEdgeIndices() const { return Lists().EdgeIndices(); }
    const QVector<quint32>& GetTriangleIndices() const { return Lists().TriangleIndices(); }
    const QVector<quint32>& GetOutlineIndices() const { return Lists().OutlineIndices(); }
    // Level index of each contour segment.
    const QVector<IVector3D>& GetContourPayloads() const { return RareLists().m_qContourPayloads; }
    // The records of the lists and of their shape (null before the first
    // build), for the tests of what like surfaces share.
    const void* ListsRecord() const { return m_pLists.data(); }
    const void* ShapeRecord() const { return m_pLists ? m_pLists->m_pShape.data() : nullptr; }

protected:
    // Rows and columns of the geometry: N1, N2, each one less while the
    // cell grid is in use.
    qint64 RowCount() const;
    qint64 ColumnCount() const;
    // Colormap upper bound: the local maximum when bound to local values and
    // set, else the maximum.
    double ColormapUpperBound() const;
    std::unique_ptr<ISurfaceField> LatticeField(qint64 nVariableId) const;
    std::unique_ptr<ISurfaceField> ColourField() const;
    std::unique_ptr<ISurfaceField> HoleField(int nKind) const;
    // Tells the field that the lattice's values are read from it next (the
    // index box of its corners).
    void ReadWithinLattice(ISurfaceField* pField) const;
    // The field's values along lattice row a (nc of them): as
    // GetSurfaceValue reads them, or (bAtIndexes) as ScalarAt reads them at
    // SurfaceIJK; the two are one where LatticeRow holds.
    void RowValues(ISurfaceField* pField, qint64 a, qint64 nc, double* pOut, bool bAtIndexes) const;
    bool IsDisplayListMode() const;
    bool IsSurfaceMode() const;
    // A display-list draw of only the surface modes with no lattice (a zone
    // whose grid is missing) and no list: it draws nothing.
    bool DrawsNoLattice() const;
    // What a draw of the surface lists (and of no lattice) does first to
    // geometry built since its lists: a new revision of their content, the
    // lists deleted (unless the shading buffers keep the lattice and take
    // the new values), the built flags set.
    void SettleSurfaceLists();

    void BuildSurfaceGeometry();
    // Positions kept in the zone's block, unpacked into the lists (before
    // the lattice's indexes change).
    void UnpackZoneBlock();
    // Where the lattice of nr x nc vertices finds its points in a zone's
    // block: the first one's place and the steps to the next row and
    // column; false when a point lies outside it.
    struct SZoneBlockWalk
    {
        qint64 m_nBase = 0;
        qint64 m_nRowStep = 0;
        qint64 m_nColumnStep = 0;
    };
    // (False for a kind whose points no block places: it keeps none.)
    virtual bool ZoneBlockWalk(const QVector<DVector3D>& q, qint64 nr, qint64 nc, SZoneBlockWalk& w) const
    {
        Q_UNUSED(q);
        Q_UNUSED(nr);
        Q_UNUSED(nc);
        Q_UNUSED(w);
        return false;
    }
    void BuildColorValues(int r);
    void BuildThresholdValues(int r);
    // No triples, and no lists made for none.
    void DropThresholdValues();
    void BuildVectorValues(int r);
    void BuildVectorGeometry();
    void BuildContourLines();

    void SetupProgram();
    // Positions, normals and outline flags of the current lists; the vertex count.
    qint64 UploadVertices(CSurfaceRawModel& qModel);
    void UploadSurfaceModel();
    void UploadVectorModel();
    void UploadContourModel();
    void UploadColorValues(CSurfaceRawModel& qModel);
    void UploadThresholdValues(CSurfaceRawModel& qModel);
    void UploadVectorValues(CSurfaceRawModel& qModel);
    int CompileIndexedList(unsigned int eMode, const QVector<quint32>& qIndices, float fIsOutline);
    void BuildNodeList();
    void BuildOutlineList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildContourList();
    void BuildVectorList();

private:
    // The lists, null until the first build (SBuiltLists below); after the
    // flags, which take up the room the base's flags leave.
    struct SBuiltLists;

protected:
    // Whether the part of the lists that only contours, arrows and a large
    // lattice's picks use was made.
    bool HoldsRareLists() const { return m_pLists && m_pLists->m_pRare; }
    // Which threshold channels had values at the last threshold build.
    bool m_bThresholdChannel[3] = {false, false, false};
    bool IsThresholdChannelInUse() const
    {
        return m_bThresholdChannel[0] || m_bThresholdChannel[1] || m_bThresholdChannel[2];
    }
    // The drawing path the lists were last built for: -1 none, 0 buffers,
    // 1 display lists. The vector lists differ between the two.
    qint8 m_nBuiltPath = -1;

private:
    // DisplayGridAt's look-up through the grid services, every time.
    IGrid* LookUpDisplayGrid(double dTime, QList<IGrid*>& qGrids, bool& bCellGrid) const;
    // The normals and lattice triangles a shaded build reads, made again if
    // they were let go of.
    void EnsureShadedInputs();
    // Uploads the buffers the shaded triangles of the display-list mode are
    // drawn from.
    void StartBufferedShading();
    // Where only values and thresholds changed since those buffers were
    // uploaded: uploads them and deletes the lists; false (nothing done)
    // where the geometry changed or the buffers do not hold the lattice.
    bool KeepShadingBuffers();
    // The same where hole values differ: the shaded list's vertices, each
    // cell's corners with the cell's hole value, drawn by index. False (and
    // nothing uploaded) where the lattice's triangles are not whole.
    bool UploadPerCellShading();
    // Whether a hole channel in use gives vertices different values: the
    // shaded list then gives each cell vertices of its own, which buffers do
    // not.
    bool HoleValuesDiffer() const;
    // The flags the draw alone sets share a byte (the constructor gives
    // them their defaults); those a build writes are bytes of their own.
    bool m_bShadedFromBuffers : 1;
    // Set while those buffers hold each cell's corners of their own
    // (UploadPerCellShading) rather than the lattice's vertices.
    bool m_bPerCellShading : 1;
    // The surface model's threshold attribute holds m_qThreshold as it is.
    bool m_bThresholdUploaded = false;
    // What the last lattice geometry build (surface or vectors) was made
    // from: the grid levels at its time (empty when unknown or after a
    // build of other geometry), the grid transform and the hidden flags of
    // its points (empty when none was hidden). A step to another time whose
    // grid levels and transform are these keeps the geometry, its normals
    // and its pick tree, and builds only what the values give (colours,
    // thresholds, vectors, contour lines); where the hidden points then
    // differ, it builds the geometry after all.
    // The transform is shared with the build's pick record; the levels and
    // the transform are one record with the surfaces built from equal ones
    // just before on the same thread (the faces of one zone).
    void KeepGeometryLevels(const QVector<char>& qHidden, std::shared_ptr<const STransform> pTransform);
    bool KeepsGeometryAt(double dTime) const;
    // Whether the hole values of the threshold build just made hide the
    // points the geometry build hid (r entries a point).
    bool HidesAsGeometry(int r) const;
    // Set by the geometry build of an UpdateGeometry that found no display
    // grid: the value build after it leaves its look-up out (a zone whose
    // grid file is missing).
    bool m_bBuildFoundNoGrid = false;
    // While UpdateGeometry builds: the display grid its builds share (the
    // geometry, values, vectors and contours each looked it up and gave it
    // back again, a few look-ups per zone face).
    // (Kept per thread with the surface that builds, not in each surface.)
    struct SBuildGrid;
    static thread_local const CSurface* t_pBuildOwner;
    static thread_local SBuildGrid* t_pBuildGrid;
    // Set by a surface geometry build that made its lists, until the
    // geometry is invalidated or another build fills the lists: a frame
    // after a build that only asked for bounds (a fit of the view) draws
    // from those lists instead of building them again. The drawing flags
    // the build read are kept beside it (ScratchBuildFlags).
    bool m_bScratchGeometryCurrent = false;
    quint8 m_nScratchFlags = 0;
    // Set by a surface value build (one value per point) that ran to its
    // end, until the values or the geometry are invalidated or another value
    // build starts: the frame after a build that only asked for the range
    // (a scalar chosen, then its colormap set from the range) uploads those
    // values instead of reading them again. The drawing flags the build
    // read are kept beside it.
    bool m_bScratchValuesCurrent = false;
    quint8 m_nScratchValueFlags = 0;
    bool ScratchValuesCurrent() const;
    quint8 ScratchBuildFlags() const;
    enum ListSlot_e { ListNodes = 0, ListOutline, ListMesh, ListShaded, ListContours, ListVectors };
    void DrawSurfaceLists(CSurfaceShaderProgram* pProgram, bool bLinePass);
    void DrawSurfaceModel(CSurfaceShaderProgram* pProgram, bool bLinePass);
    void SetPointState(CSurfaceShaderProgram* pProgram);
    void SetLineState(CSurfaceShaderProgram* pProgram);
    void SetTriangleState(CSurfaceShaderProgram* pProgram);
    void SetModelMatrix(CSurfaceShaderProgram* pProgram, const QMatrix4x4& qModel);
    void ComputeCellNormals(qint64 nr, qint64 nc, int nRepeat);
    // The normals of the lattice at pPositions (every nRepeat-th entry a
    // point) into pNormals, as ComputeCellNormals makes them.
    static void CellNormals(const DVector3D* pPositions, DVector3D* pNormals, qint64 nr, qint64 nc, int nRepeat);
    // pTransform: the grid transform at the surface's time, when the caller
    // has it already.
    void StartBuild(bool bClearBounds, const STransform* pTransform = nullptr);
    // StartBuild but for the model matrix, which the build then sets.
    void StartBuildLists(bool bClearBounds);
    // The tolerance GetSurfacePoint takes: read only where the points are
    // cell centres (no cell grid, values not on nodes; the display grid
    // looked up first), as only those read it.
    double PointTolerance() const;
    // pTransform: the grid transform the build read (else looked up).
    void FinishBounds(const STransform* pTransform = nullptr);
    // What a geometry build leaves for the pick tree: the lists as they were
    // then (shared with the surface's own while neither changes) and the
    // hole flags (empty when there are none). A small lattice keeps no such
    // record: its lists stay as the build left them until the next build
    // starts, so the record is made from them when the tree is filed
    // (PendingFlag_e, PendingFromLists).
    struct SPendingPicks
    {
        QVector<DVector3D> m_qPositions;
        // The lattice: vertex v is the position (v / nc + 1, v % nc + 1),
        // and the triangles are the lattice's (BuildLatticeIndices).
        qint64 m_nRows = 0;
        qint64 m_nColumns = 1;
        QVector<quint32> m_qEdges;
        QVector<quint32> m_qOutline;
        QVector<char> m_qHidden;
        // The grid transform of the build; null for the identity.
        std::shared_ptr<const STransform> m_pTransform;
        bool m_bOutlines = false;
        bool m_bWireframe = false;
        bool m_bShaded = false;
    };
    static void FilePicks(const SPendingPicks& q, CGLItemTree& qTree, qint64 nDrawableId);
    struct SPickJob;
    // What the lists do not tell of a small lattice's picks still to be
    // filed: the lattice's columns (its rows are the positions over them)
    // and the drawing flags of the build (m_nPendingFlags, a mask of these,
    // and m_nPendingColumns). The positions, strip and outline are the
    // lists', the hole flags and grid transform those kept for the build
    // (KeepGeometryLevels; the transform only when not the identity).
    enum PendingFlag_e : quint8 { PendingSet = 1, PendingOutlines = 2, PendingWireframe = 4, PendingShaded = 8 };
    bool PicksPending() const { return (m_nPendingFlags & PendingSet) != 0; }

    // What a surface holds once it builds: its lists, its GL models, what
    // the last geometry build was made from and its pending picks. Made by
    // the first write; reads before see empty ones (the defaults): most
    // surfaces of a large simulation are never built (hidden faces, the
    // partners of conditions that draw none).
    // What only contours, arrows and large lattices use (SRareLists below).
    struct SRareLists;
    // The grid levels and the grid transform of a geometry build
    // (KeepGeometryLevels): never changed in place, and one record for the
    // surfaces built one after the other from the same (the faces of a
    // zone, each holding both before).
    struct SGeometrySource : QSharedData
    {
        QVector<double> m_qLevels;
        std::shared_ptr<const STransform> m_pTransform;
    };
    // The record of those, the one made last on this thread when equal.
    static QExplicitlySharedDataPointer<SGeometrySource> ShareGeometrySource(const QVector<double>& qLevels,
                                                                           std::shared_ptr<const STransform> pTransform);
    // The levels let go of (a build of other geometry), the transform kept.
    void DropGeometryLevels();
    // What the lists of surfaces of one lattice shape in one plain colour
    // hold alike, whatever zone they lie in: one record for them all once
    // built (ShareBuiltLists), copied on write (SBuiltLists::EditShape).
    struct SShapeLists : QSharedData
    {
        QVector<DVector3D> m_qNormals;
        QVector<DVector3D> m_qThreshold;
        QVector<float> m_qValues;
        // The index lists and outline flags, shared (null: all empty). A
        // reference read from them stays good until the next write through
        // EditIndices or a new record set here.
        QExplicitlySharedDataPointer<SLatticeIndexLists> m_pIndices;
        const QVector<quint32>& EdgeIndices() const { return Indices().m_qEdges; }
        const QVector<quint32>& TriangleIndices() const { return Indices().m_qTriangles; }
        const QVector<quint32>& OutlineIndices() const { return Indices().m_qOutline; }
        const QVector<float>& OutlineFlags() const { return Indices().m_qOutlineFlags; }
        const SLatticeIndexLists& Indices() const { return m_pIndices ? *m_pIndices : EmptyIndices(); }
        // The record, made or copied first where it is shared, for a write.
        SLatticeIndexLists& EditIndices();
        // The strip, triangles and border loop emptied (the flags kept).
        void ClearIndices();
        // The triangles let go of (an upload that holds them).
        void DropTriangles();
        static const SLatticeIndexLists& EmptyIndices();
        // Whether o holds these very lists (each one list's, or both empty).
        bool SameShape(const SShapeLists& o) const;
    };
    // A surface's lists: its positions and geometry source (a zone's own,
    // one for its faces) and the shape's lists. Surfaces whose builds made
    // the same (a zone's faces of one size in one plain colour) share one
    // record once built (ShareBuiltLists); a write goes through EditLists,
    // which copies a shared record first. A record holding rare lists is
    // never shared.
    struct SBuiltLists : QSharedData
    {
        SBuiltLists() = default;
        // (The rare lists stay behind: a shared record holds none.)
        SBuiltLists(const SBuiltLists& o);
        ~SBuiltLists();
        SBuiltLists& operator=(const SBuiltLists&) = delete;
        // Whether o holds these very lists.
        bool SameLists(const SBuiltLists& o) const;
        QVector<DVector3D> m_qPositions;
        // See KeepGeometryLevels (null before the first such build).
        QExplicitlySharedDataPointer<SGeometrySource> m_pGeometrySource;
        // (Null: all empty.)
        QExplicitlySharedDataPointer<SShapeLists> m_pShape;
        std::unique_ptr<SRareLists> m_pRare;
        const SShapeLists& Shape() const { return m_pShape ? *m_pShape : EmptyShape(); }
        // The shape's lists for a write: made, or copied first where shared.
        SShapeLists& EditShape()
        {
            if (!m_pShape)
                m_pShape = MadeShape();
            else
                m_pShape.detach();
            return *m_pShape;
        }
        static const SShapeLists& EmptyShape();
        // An empty record: one this thread's last seal let go of, or new.
        static SShapeLists* MadeShape();
        const QVector<DVector3D>& Normals() const { return Shape().m_qNormals; }
        const QVector<DVector3D>& Threshold() const { return Shape().m_qThreshold; }
        const QVector<float>& Values() const { return Shape().m_qValues; }
        const QVector<quint32>& EdgeIndices() const { return Shape().EdgeIndices(); }
        const QVector<quint32>& TriangleIndices() const { return Shape().TriangleIndices(); }
        const QVector<quint32>& OutlineIndices() const { return Shape().OutlineIndices(); }
        const QVector<float>& OutlineFlags() const { return Shape().OutlineFlags(); }
        const SLatticeIndexLists& Indices() const { return Shape().Indices(); }
    };
    // The lists and models of contour lines and arrows, the surface model of
    // a surface drawn from buffers, the hidden flags of a geometry build that
    // hid points (see KeepGeometryLevels) and the filing of a large
    // lattice's picks on a pool thread: made by the first write (the faces
    // of most surfaces hold none of them, a view of many drawing them from
    // its batches); reads before see empty ones.
    struct SRareLists
    {
        TMadeOnUse<CSurfaceRawModel> m_pSurfaceModel;
        QVector<char> m_qGeometryHidden;
        TMadeOnUse<CSurfaceRawModel> m_pContourModel;
        TMadeOnUse<CSurfaceRawModel> m_pVectorModel;
        QVector<DVector3D> m_qLattice;
        QVector<DVector3D> m_qVectors;
        QVector<IVector3D> m_qContourPayloads;
        QExplicitlySharedDataPointer<SPickJob> m_pPickJob;
    };
    const SBuiltLists& Lists() const { return m_pLists ? *m_pLists : EmptyLists(); }
    // The lists for a write: made, or copied first where shared.
    SBuiltLists& EditLists()
    {
        if (!m_pLists)
            return MakeLists();
        m_pLists.detach();
        return *m_pLists;
    }
    static const SBuiltLists& EmptyLists();
    SBuiltLists& MakeLists();
    // The lists, once built, shared with an equal record this thread shared
    // lately (or kept for the next like surface).
    void ShareBuiltLists();
    const SRareLists& RareLists() const { return HoldsRareLists() ? *m_pLists->m_pRare : EmptyRareLists(); }
    // (A record holding rare lists is the surface's own.)
    SRareLists& RareLists() { return HoldsRareLists() ? *m_pLists->m_pRare : MakeRareLists(); }
    static const SRareLists& EmptyRareLists();
    SRareLists& MakeRareLists();
    // The surface model if it was made, read without making the rare lists.
    CSurfaceRawModel* PeekSurfaceModel() const
    {
        return HoldsRareLists() ? m_pLists->m_pRare->m_pSurfaceModel.Peek() : nullptr;
    }
    // The pick job, if any, read without making the rare lists (on any thread).
    SPickJob* PeekPickJob() const
    {
        return HoldsRareLists() ? m_pLists->m_pRare->m_pPickJob.data() : nullptr;
    }
    void StartPickJob(std::unique_ptr<SPendingPicks> p);
    // The record of the picks the lists still hold (PicksPending).
    SPendingPicks PendingFromLists() const;
    void DropPendingPicks() { m_nPendingFlags = quint8(m_nPendingFlags & ~PendingSet); }
    void DropPickJob();
    void EmptyGeometry();
    void CallList(int nSlot);
    // The one list the first sub-pass of a display-list draw calls, or -1
    // when it calls none or more than one.
    int BatchSlot(bool bHighlightPass = false) const;
    // The highlight the last draw set up (SetupHighlight).
    bool m_bSelectedState : 1;
    bool m_bPreviewState : 1;
    // The pending picks' flags and columns (PendingFlag_e), in the room the
    // alignment leaves before and after the stamp below, out of the lists:
    // a byte of their own, as a build writes them on whatever thread it
    // runs.
    quint8 m_nPendingFlags = 0;
    // The count of a small lattice's positions the lists keep packed, as
    // single-precision triples two to an entry of m_qPositions (0: kept as
    // they are). A first build whose every coordinate a float holds as it
    // is packs them (PackPositions); what reads them unpacks the same
    // doubles (Positions).
    quint16 m_nPackedPositions = 0;
    // The bit of m_nPackedPositions (beside the count) telling that the
    // lists keep the zone's block instead (ZoneBlock in surface.cpp: every
    // point of a small zone's grid, packed as above, one list for the
    // surfaces of that zone): a position is the block's point at the
    // vertex's lattice indexes (SurfaceIJK), the lattice of
    // m_nPendingColumns columns. Only kinds whose indexes change with
    // nothing but their ranges take one (ZoneBlockWalk), and a change of
    // the ranges unpacks the positions first.
    static constexpr quint16 InZoneBlock = 0x8000;
    int PackedCount() const { return int(m_nPackedPositions & ~InZoneBlock); }
    bool PositionsInZoneBlock() const { return (m_nPackedPositions & InZoneBlock) != 0; }
    // The positions' count, packed or not.
    int PositionCount() const { return m_nPackedPositions != 0 ? PackedCount() : Lists().m_qPositions.size(); }
    // The packed positions (or the block's) unpacked into p.
    void UnpackPositions(DVector3D* p) const;
    // The positions read one at a time where the lists keep them (as they
    // are, packed or in the zone's block): the points Positions() gives,
    // without unpacking all of them into a list (a walk over an outline's
    // border reads a few of them).
    class CPositionReader;
    // The packed positions (or the block's) into pOut as a list's arrays
    // take them: single-precision triples less the origin, as the
    // positions unpacked would give them.
    void UnpackFloatPositions(float* pOut, const DVector3D& dOrigin) const;
    // Calls fnPoint with the bytes of each kept point (three floats), packed
    // or in the zone's block, in the lattice's order.
    template <typename F>
    void VisitKeptPoints(const F& fnPoint) const;
    // Keeps the nr x nc points at p, each read inside pGrid as the grid's
    // point at the vertex's indexes, as the block of that grid when it
    // holds them as they are (and sets the columns); false otherwise.
    bool TakeZoneBlock(IGrid* pGrid, const DVector3D* p, qint64 nr, qint64 nc);
    // The positions: the lists' own, or those packed, unpacked into a list
    // of this thread's (good until its next such read).
    const QVector<DVector3D>& Positions() const;
    // The positions, kept unpacked in the lists from now on.
    const QVector<DVector3D>& KeptPositions() const;
    // The lists' positions for a write (unpacked first).
    QVector<DVector3D>& EditPositions();
    // Packs the n points at p into the lists (shared with an equal kept
    // list) when a float holds every coordinate as it is; false otherwise.
    bool PackPositions(const DVector3D* p, int n);
    // One more than the state stamp at which BuildListsBeforeDraw last found
    // the surface settled and drawn with others from a batch (0: none):
    // while the stamp is the same it finds that again, and builds nothing.
    quint32 m_nBatchedAtStamp = 0;
    qint32 m_nPendingColumns = 1;
    QExplicitlySharedDataPointer<SBuiltLists> m_pLists;
};

class CSurfaceDrawable : public CSurface
{
public:
    CSurfaceDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    CSurfaceDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, int nDirection,
                     const IVector3D& nPlaneIndex, const IVector3D& nMinimum, const IVector3D& nMaximum);

    // (Final: the lattice's own reads of its points and indexes call them
    // directly.)
    quint64 GetSurfaceSize() const override;
    qint64 GetRowPointCount() const final;
    qint64 GetColumnPointCount() const final;
    qint64 GetDepthPointCount() const override;
    void GetSurfacePoint(DVector3D& dPoint, qint64 a, qint64 b, bool& bValid, IGrid* pGrid,
                         double dTolerance) const final;
    DVector3D SurfacePoint(qint64 a, qint64 b, bool& bValid, IGrid* pGrid, double dTolerance) const override;
    bool GetSurfaceRow(DVector3D* p, qint64 a, qint64 b0, qint64 b1, IGrid* pGrid, double dTolerance) const final;
    bool GetSurfaceLattice(DVector3D* p, qint64 nr, qint64 nc, IGrid* pGrid, double dTolerance) const final;
    bool LatticeInGrid(IGrid* pGrid) const override;
    void GetSurfaceIJK(qint64* pIJK, qint64 a, qint64 b) const override;
    IVector3D SurfaceIJK(qint64 a, qint64 b) const final;
    double GetSurfaceValue(qint64 a, qint64 b, ISurfaceField* pField) const override;
    DVector3D GetSurfaceVector(qint64 a, qint64 b, ISurfaceField* pField) const override;
    bool LatticeRow(qint64 a, IVector3D& nStart, IVector3D& nStep) const override;
    // The lattice's points step along the grid's index axes of the plane.
    bool ZoneBlockWalk(const QVector<DVector3D>& q, qint64 nr, qint64 nc, SZoneBlockWalk& w) const final;

    virtual void SetDirection(int nDirection);
    virtual void SetPlaneIndex(int nAxis, qint64 nValue);
    virtual void SetPlaneIJK(const IVector3D& nPlane);

    STransform GetGridTransformAt(double dTime) const final;
    // The item's transform, the one this thread looked up last for the same
    // item and time while the grid manager's records stayed the same (each
    // of a zone's faces asks for it at its build and for its bounds).
    std::shared_ptr<const STransform> SharedGridTransformAt(double dTime) const final;
    qint64 PooledBuildItem() const override;

    void SetRangeMin(int nAxis, qint64 nValue);
    void SetRangeMinIJK(const IVector3D& nMinimum);
    void SetRangeMax(int nAxis, qint64 nValue);
    void SetRangeMaxIJK(const IVector3D& nMaximum);
    void SetSurface(qint64 nItemId, const IVector3D& nPlaneIndex, const IVector3D& nMinimum,
                    const IVector3D& nMaximum);

    int GetDirection() const { return m_pRange->m_nDirection; }
    const IVector3D& GetPlaneIndex() const { return m_pRange->m_nPlaneIndex; }
    const IVector3D& GetRangeMin() const { return m_pRange->m_nMinimum; }
    const IVector3D& GetRangeMax() const { return m_pRange->m_nMaximum; }

private:
    static qint64& At(IVector3D& v, int nAxis);
    static qint64 At(const IVector3D& v, int nAxis);
    int InPlaneAxis(int nWhich) const { return (m_pRange->m_nDirection + 1 + nWhich) % 3; }

    // The direction, the plane and the index ranges: shared, never changed
    // in place (the faces of zones of the same size lie alike). A change
    // takes a record this thread made lately with the same indexes, or a
    // new one.
    struct SRanges : QSharedData
    {
        int m_nDirection = 2;
        IVector3D m_nPlaneIndex{0, 0, 0};
        IVector3D m_nMinimum{1, 1, 1};
        IVector3D m_nMaximum{0, 0, 0};
    };
    void SetRanges(int nDirection, const IVector3D& nPlaneIndex, const IVector3D& nMinimum,
                   const IVector3D& nMaximum);

    QExplicitlySharedDataPointer<SRanges> m_pRange;
};
