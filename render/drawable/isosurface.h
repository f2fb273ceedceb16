#pragma once
// The drawable of an iso-surface (CISOSurface). Its owner, the iso-surface
// selectable, cuts the subject zones where the iso variable takes the iso
// value and keeps per zone the triangles' vertices with the grid edge each
// lies on; this drawable turns them into display geometry and draws it as
// nodes, wireframe, outline, shaded triangles, contour lines of the colour
// variable on the surface, or vector glyphs at the vertices. Every value on
// the surface is interpolated along the cut edge: f(B) (1 - w) + f(A) w.
//
// Each of the three modes (surface, vectors, contours) builds its own
// arrays, and each keeps its own record of what is out of date, so that
// modes shown together never read one another's arrays and rebuilding one
// leaves the others' lists and buffers alone. The iso variable and value are
// the drawable's own state and travel with its display state.
//
// The surface mode keeps its payload (colour values, threshold triples,
// holes) once per vertex of the cut, not per triangle corner, and draws
// from single-precision buffers on both drawing paths: the corners' float
// positions and flat normals are made from the cut at upload and not kept,
// a payload that is the same at every vertex is sent as a constant, and the
// edge pairs are uploaded only when lines are shown. A display list would
// draw no faster and would hold the geometry a second time.

#include "render/drawable/drawable.h"

#include <QPointer>
#include <QVector>

#include <memory>
#include <vector>

class CISOSurfaceSelectable;
class QOpenGLContext;
class CSurfaceRawModel;
class CSurfaceShaderProgram;
class ISurfaceField;
class QOpenGLFunctions_2_1;
struct SIsoCornerLease;

class CISOSurface : public CDrawable
{
public:
    // The three modes and their arrays.
    enum Mode_e { ModeSurface = 0, ModeVector = 1, ModeContour = 2 };
    struct SModeArrays
    {
        QVector<DVector3D> m_qPositions;
        QVector<DVector3D> m_qNormals;
        // Vector mode: (zone index, vertex index, glyph corner) per glyph point.
        QVector<DVector3D> m_qGlyphIds;
        // (threshold channel 0, channel 1, blanking) per vertex or glyph point.
        QVector<DVector3D> m_qThreshold;
        QVector<DVector3D> m_qVectors;
        QVector<float> m_qOutlineFlags;
        // Colour values; contour lines: the level of each segment end.
        QVector<float> m_qValues;
        // Line pairs: the triangles' edges, or the glyph lines.
        QVector<quint32> m_qEdgeIndices;
        // Pick payload per vertex (surface, vectors: one per iso vertex) or
        // per contour segment.
        QVector<IVector3D> m_qPickIds;
        QVector<char> m_qHoles;
    };

    CISOSurface(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CISOSurface() override;

    // Whether surfaces uploaded from now on take the pulled layout where the
    // program has it (the default) or the per-corner arrays (tests compare
    // the two); and whether this surface's model has it.
    static void SetVertexPulling(bool bOn);
    bool IsSurfacePulled() const { return m_bPulledModel; }

    bool IsComputationPending() const override;
    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    QByteArray SaveToByteArray() const override;
    QJsonObject WriteDisplayState() const override;
    void AppendDisplaySignature(QByteArray& q) const override;
    bool ReadDisplayState(const QJsonObject& qState, double dVersion) override;
    bool LoadFromByteArray(const QByteArray& qData, double dVersion) override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    // The picks of the last surface or vector geometry are filed on the
    // first request after it.
    CGLItemTree* GetPickTree() override;
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;
    // Vertices from which a surface counts as large (a list of them would
    // hold the window for a noticeable time; surfaces draw from buffers).
    static constexpr qint64 LateListVertices = 65536;
    void InvalidateGeometry() override;
    void InvalidateScalarRange() override;
    void InvalidateThreshold() override;
    void InvalidateVectors() override;
    void InvalidateColormap() override;

    // Store the value and invalidate everything, even when it is unchanged.
    virtual void SetISOVariableId(qint64 nId);
    virtual qint64 GetISOVariableId() const { return m_nIsoVariableId; }
    virtual void SetISOValue(double dValue);
    virtual double GetISOValue() const { return m_dIsoValue; }

    // The arrays of a mode, read by the tests. The surface mode's are
    // expanded from the cut and its payload per triangle corner on request
    // (positions, flat normals, outline flags, edge pairs, pick ids, holes,
    // values, threshold triples) and kept until its geometry changes.
    const SModeArrays& GetArrays(Mode_e eMode) const;
    // The contour levels of the current colormap range and contour count.
    QVector<double> ContourLevels() const;

private:
    // Out-of-date parts of a mode, as bits.
    enum Part_e { PartGeometry = 1, PartValues = 2, PartThreshold = 4, PartVectors = 8, PartColormap = 16 };
    enum ListSlot_e { ListContours = 3, ListVectors = 4 };
    struct SZoneFields;

    CISOSurfaceSelectable* Owner() const;
    bool IsDisplayListMode() const;
    bool IsSurfaceMode() const;
    // The modes shown, as a list.
    QVector<Mode_e> ShownModes() const;
    static int ModeParts(Mode_e eMode);
    void MarkStale(int nPart);
    void SetBuiltFlagsWhenCurrent();
    double FallbackValue() const;
    // Per zone: the field of a variable (none where there is none) and
    // whether the zone is unstructured.
    void GetZoneFields(qint64 nVariableId, SZoneFields& s) const;
    void GetBlankingFields(qint64 nReferenceId, SZoneFields& s) const;
    qint64 BlankingVariable(qint64 nReferenceId) const;
    qint64 TotalVertexCount() const;

    void BuildSurfaceGeometry();
    // The colormap takes the range of a colour pass's extremes.
    void ApplyColourExtremes();
    void BuildSurfaceValues();
    void BuildSurfaceThreshold();
    void BuildColorValues(Mode_e eMode, int r);
    void BuildThresholdValues(Mode_e eMode, int r);
    void BuildVectorValues(Mode_e eMode, int r);
    void BuildVectorGeometry();
    void BuildContourLines();
    void StartGeometry(SModeArrays& a);
    // Starts a geometry pass: the vertex count (0: nothing to build) and the
    // blanking fields when holes are shown.
    int StartVertexPass(SModeArrays& a, qint64 nPerVertex, SZoneFields& qHoles);
    qint64 ValuePassCount(int r) const;
    void FinishBounds();

    void SetupProgram(CSurfaceShaderProgram* pProgram);
    void SetLineState(CSurfaceShaderProgram* pProgram);
    void SetShadedState(CSurfaceShaderProgram* pProgram);
    // Rebuilds a mode's display lists with fBuild when they are out of date.
    template <class FBuild>
    void RenewLists(Mode_e eMode, FBuild fBuild);
    // Whether the cut still has the corners the surface payload was built for.
    bool IsSurfaceCurrent() const;
    // Whether the geometry pass's hole flags answer for the holes shown now.
    bool SurfaceHolesKnown() const;
    // With bPull (the program has its pulled variants) the positions and
    // normals go to the pulled buffers where they can.
    void UploadSurfaceModel(bool bPull);
    // The pulled layout: corners' vertex numbers, vertices' positions and
    // triangles' normals (slots PullSlot to PullSlot + 2 and a buffer texture
    // each); false, with nothing made, where a zone's corners are not in
    // threes or the model has position arrays.
    static constexpr int PullSlot = 13;
    bool UploadPulledSurface(qint64 N);
    // Binds the buffer textures to the program's pulled units (bBind) or
    // unbinds them.
    void BindPullTextures(bool bBind);
    static constexpr qint64 PullRun = 3 * 21845;
    void DrawPulledTriangles();
    void UploadSurfaceValues();
    void UploadSurfaceThreshold();
    void UploadSurfaceEdges();
    // Draws the surface mode from its model, the constant payload set first.
    void DrawSurfaceModel(CSurfaceShaderProgram* pProgram);
    void UploadVectorModel();
    void UploadContourModel();
    void UploadColorValues(CSurfaceRawModel& qModel, const SModeArrays& a);
    void UploadThresholdValues(CSurfaceRawModel& qModel, SModeArrays& a);
    void UploadVectorValues(CSurfaceRawModel& qModel, const SModeArrays& a);
    // The functions to compile a list of the arrays with; null when there is
    // nothing to compile or nothing to compile it with.
    QOpenGLFunctions_2_1* ListFunctions(const SModeArrays& a) const;
    void BuildContourList();
    void BuildVectorList();
    void DeleteList(int nSlot);
    void CallList(CSurfaceShaderProgram* pProgram, int nSlot);

    // What the last surface or vector pass leaves to file in the pick tree
    // (mode -1: nothing).
    struct SPendingPicks
    {
        int m_nMode = -1;
        bool m_bLines = false;
        bool m_bTriangles = false;
        STransform m_qTransform;
    };
    void FilePendingPicks();

    SPendingPicks m_sPendingPicks;
    qint64 m_nIsoVariableId = -1;
    double m_dIsoValue = 0.0;
    std::unique_ptr<CSurfaceRawModel> m_pSurfaceModel;
    std::unique_ptr<CSurfaceRawModel> m_pContourModel;
    std::unique_ptr<CSurfaceRawModel> m_pVectorModel;
    SModeArrays m_qArrays[3];
    // Per mode: parts whose arrays must be rebuilt, and parts whose lists or
    // buffers must be rebuilt from the arrays.
    int m_nArraysStale[3] = {31, 31, 31};
    int m_nGpuStale[3] = {31, 31, 31};
    // The drawing path the GPU data was made for: -1 none, 0 buffers, 1 lists.
    int m_nBuiltPath = -1;

    // The surface mode's payload: zone index z's cut vertex n is vertex
    // m_qBase[z] + n. An empty list of values or threshold triples is the
    // constant beside it at every vertex; no holes, no hole flags.
    struct SSurfacePayload
    {
        std::vector<qint64> m_qBase;
        qint64 m_nVertices = 0;
        // The corners the geometry pass found (0: nothing to draw).
        qint64 m_nCorners = 0;
        std::vector<char> m_qHoles;
        // The blanking variable the hole flags were found with (-1: none),
        // and per zone index whether it had blanking values.
        qint64 m_nHoleVariable = -1;
        std::vector<char> m_qHoleZones;
        bool m_bValues = false;
        std::vector<float> m_qValues;
        float m_fValue = 0.0f;
        bool m_bThreshold = false;
        std::vector<DVector3D> m_qThreshold;
        DVector3D m_dThreshold;
        // Without a list: the blanking channel of a zone with blanking values
        // is the edge interpolation of two values of 1 at every vertex.
        bool m_bThresholdOnes = false;
    };
    // The threshold triple of vertex m of the payload, of zone index z,
    // whose weight is w.
    DVector3D SurfaceThreshold(int z, qint64 m, double w) const;
    SSurfacePayload m_sSurface;
    // The surface model holds the edge pairs.
    bool m_bSurfaceEdges = false;
    // The surface model is in the pulled layout, read through the textures
    // (made in m_pPullContext, or a context sharing with it).
    bool m_bPulledModel = false;
    unsigned int m_nPullTextures[3] = {0, 0, 0};
    QPointer<QOpenGLContext> m_pPullContext;
    // Where the context takes memory of the process as a buffer's storage
    // (GL_AMD_pinned_memory), the pulled buffers are the pages below, written
    // by the pool's threads: a new buffer of the driver's own is first
    // cleared by it on one thread. Freed once the buffers have new storage,
    // after the driver has finished with them, or with the drawable.
    // The corner buffer of a cut of one zone whose first vertex is 0 is the
    // zone's own corner list: its storage is lent (m_pLease) instead of
    // copied, and dropping the lease frees it once the cut has handed it
    // over (SIsoCornerLease).
    struct SPinnedBlock
    {
        void* m_p = nullptr;
        qint64 m_nBytes = 0;
        std::shared_ptr<SIsoCornerLease> m_pLease;
    };
    SPinnedBlock m_qPinned[3];
    // pCornerLease: the first buffer's pages are that lent storage.
    bool PinPulledBuffers(const unsigned int nBuffers[3], void* const pData[3], const qint64 nBytes[3],
                          const std::shared_ptr<SIsoCornerLease>& pCornerLease);
    static void FreePinned(SPinnedBlock (&q)[3]);
    // How the model has the values and the threshold triples: 0 not at all,
    // 1 as the constants below, 2 as arrays.
    int m_nSurfaceValues = 0;
    int m_nSurfaceThreshold = 0;
    float m_fSurfaceValue = 0.0f;
    float m_fSurfaceThreshold[3] = {0.0f, 0.0f, 0.0f};
    // The surface arrays expanded for GetArrays, and whether they are.
    mutable SModeArrays m_qSurfaceArrays;
    mutable bool m_bSurfaceArrays = false;
};
