#pragma once
// The batches of a view: runs of like small drawables (IDrawable::
// GetBatchKey) drawn together from buffers of their own instead of one
// display list each. A view of thousands of zones drew and compiled a few
// small lists per face, each with its program state set again; a batch
// holds the vertices their lists would, draws them as the lists would, in
// their order, with the values the lists set once set where they change,
// and its state is set once, so the picture is the same. A batch is
// compiled again when a member or its state changes (its key, its lists'
// revision) and let go of when a frame no longer draws it. The view's
// context is current in every call.

#include "render/drawable/drawable.h"
#include "render/drawable/drawinghelpers.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

class CSurfaceShaderProgram;

// A set of drawables tested by their pointers alone: a pointer is never
// followed, so one a selectable kept of a drawable since deleted stands at
// worst for a drawable made at that address since.
class CDrawableSet
{
public:
    CDrawableSet();
    void Add(const IDrawable* p) { m_qDrawables.push_back(p); }
    // After the last Add, before the first Contains.
    void Seal();
    size_t Size() const { return m_qDrawables.size(); }
    // Sorted by address, once sealed.
    const std::vector<const IDrawable*>& Drawables() const { return m_qDrawables; }
    bool Contains(const IDrawable* p) const
    {
        const size_t h = Hash(p);
        return ((m_qBits[h >> 6] >> (h & 63)) & 1) != 0
            && std::binary_search(m_qDrawables.begin(), m_qDrawables.end(), p);
    }

private:
    static constexpr size_t Bits = size_t(1) << 16;
    static size_t Hash(const IDrawable* p)
    {
        const quintptr u = reinterpret_cast<quintptr>(p);
        return size_t((u >> 4) ^ (u >> 20)) & (Bits - 1);
    }
    std::vector<const IDrawable*> m_qDrawables;
    std::vector<quint64> m_qBits;
};

class CDrawBatches
{
    struct SDraw;

public:
    // A run of a group's drawables: drawn one by one (m_nList 0), from the
    // batch's buffer (m_nList, m_pDraw what it draws), or not at all this
    // frame (Deferred: its batch is to be compiled and the frame's build
    // slice is spent).
    // The box of a batch's members as its list was compiled (model
    // coordinates: the bounds of the members, which the list draws within),
    // and the thickest line of its members; m_bAll when some member has no
    // box or may draw beyond it (DrawsWithinGrownBox).
    struct SBox
    {
        DVector3D m_dMin;
        DVector3D m_dMax;
        double m_dLineThickness = 0.0;
        bool m_bAll = true;
    };
    // m_pBox: the batch's box for a run drawn from a batch (valid until the
    // frame's EndFrame, as m_pDraw), else null.
    // m_bHighlightPass: the run's batch draws as its members' Draw(true)
    // (a highlight sub-pass).
    struct SRun
    {
        size_t m_nFirst = 0;
        size_t m_nCount = 0;
        unsigned int m_nList = 0;
        const SBox* m_pBox = nullptr;
        const SDraw* m_pDraw = nullptr;
        bool m_bHighlightPass = false;
    };
    static constexpr unsigned int Deferred = ~0u;
    // A batch holds at most this many members, of ids in one block of this
    // many: a change to one member compiles one batch again.
    static constexpr qint64 MembersPerBatch = 512;

    // Whether views draw runs from batches: on, unless turned off to draw
    // every drawable from its own lists (a comparison of the two pictures).
    static void SetEnabled(bool bEnabled);
    static bool IsEnabled();

    CDrawBatches() = default;
    ~CDrawBatches();
    CDrawBatches(const CDrawBatches&) = delete;
    CDrawBatches& operator=(const CDrawBatches&) = delete;

    // Splits a group's drawables (in drawing order) into runs, compiling
    // the batches that are missing or stale while the frame may build.
    // A frame that left geometry to build (bCompile false) compiles none:
    // its runs lack the drawables left, and their batches would be compiled
    // again once those are built.
    // A run whose members and the drawable after it are unchanged since an
    // earlier frame found it (their state stamps and highlights, no
    // drawable of the view let go of) is taken as it was, its keys not asked
    // again. The groups of the highlight sub-passes (the selected and the
    // previewed drawables, drawn with Draw(true)) are planned with
    // bHighlightPass; their batches are others than the first sub-pass's.
    void Plan(qint64 nViewId, const std::vector<IDrawable*>& qDrawables, std::vector<SRun>& qRuns,
              bool bCompile = true, bool bHighlightPass = false);
    // Before a frame's first Plan: forgets the runs the last frame left.
    void BeginFrame();
    // Compiles, between frames, the batches the last frame's build slice
    // left (a slice of nMilliseconds); whether some are left still.
    bool CompilePending(qint64 nViewId, int nMilliseconds);
    bool HasPending() const { return !m_qPending.empty(); }
    // While on, Plan leaves the batches it would compile to CompileGathered
    // (their runs Deferred): the plans between frames, which draw nothing.
    void SetGathering(bool bGather) { m_bGather = bGather; }
    size_t GatheredCount() const { return m_qGathered.size(); }
    // Compiles the batches gathered, in the order gathered: their members'
    // lists recorded and packed on the pool's free threads and this one,
    // the buffers sent from this one. A drawable is a member of at most one
    // of them (one group's plans: the highlight sub-passes' come after).
    void CompileGathered();
    // Draws a batch run: its first member's state, then the batch's steps.
    static void DrawBatch(const SRun& sRun, const std::vector<IDrawable*>& qDrawables,
                          CSurfaceShaderProgram* pProgram);
    // Counts drawables drawn (a batch run's members, or one drawn from its
    // own lists) and flushes the context after every FlushMembers of them:
    // the software rasterizer bins a frame's primitives until a flush, so a
    // frame of many small drawables held the bins of the whole frame at its
    // end (about 6 KB per zone of a large Kovra case, 50 MB at 8,000 zones).
    // The picture is the same, and the frame no slower.
    static void NoteDrawn(size_t nDrawables);
    static constexpr size_t FlushMembers = 1024;
    // The highlight count moved from nFrom to nTo by changes that reached
    // the drawables of qChanged alone, whose ids lie in the id blocks
    // qBlocks (those of the changed drawables the view draws): a run kept
    // under nFrom (or since) none of whose members (nor the drawable after
    // it) is one of them holds under nTo, its members not asked their
    // highlight again. Only the batches of those blocks are looked at: the
    // others are carried as a range of counts.
    void CarryHighlights(quint64 nFrom, quint64 nTo, const CDrawableSet& qChanged, std::vector<qint64> qBlocks);
    // Lets go of the batches the frame did not draw.
    void EndFrame();
    // Lets go of every batch (the view's context current; without one,
    // the buffers are let go of in the context the views share).
    void Clear();
    size_t Count() const { return m_qBatches.size(); }
    size_t HighlightCount() const;

private:
    // What a batch draws, from its buffer (SBatch::m_nList: the vertices,
    // then the indices): in order, vertex layouts (the attributes' arrays
    // from a byte offset on), values set once (constant attributes) and
    // indexed draws (m_nIndexType, from a byte offset of the buffer).
    struct SDraw
    {
        // The attributes' arrays of a layout, each of the least type that
        // holds its values exactly (VertexType).
        struct SLayout
        {
            size_t m_nByteOffset = 0;
            int m_nStride = 0;
            // Per attribute: offset in bytes (-1: no array), components sent
            // and type.
            qint8 m_nOffset[7];
            qint8 m_nComponents[7];
            quint8 m_nType[7];
        };
        enum EStep : quint8 { StepLayout, StepConstant, StepDraw };
        struct SStep
        {
            EStep m_eKind = StepDraw;
            quint8 m_nAttr = 0;
            quint8 m_nComponents = 0;
            quint32 m_eMode = 0;
            // A draw: its indices; a layout: its index.
            quint32 m_nCount = 0;
            // A draw: its first index's byte offset, and the least and
            // greatest index it draws.
            size_t m_nByteOffset = 0;
            quint32 m_nMin = 0;
            quint32 m_nMax = 0;
            float m_f[3] = {0.0f, 0.0f, 0.0f};
        };
        unsigned int m_nIndexType = 0;
        std::vector<SLayout> m_qLayouts;
        std::vector<SStep> m_qSteps;
    };
    struct SBatch
    {
        // The members' ids within their block of MembersPerBatch (MemberSlot:
        // a batch's members lie in one block, that of the id it is keyed
        // by) and their list revisions (MemberRevision), a quarter and a
        // half of the bytes of the ids and revisions themselves.
        std::vector<qint16> m_qIds;
        std::vector<quint32> m_qRevisions;
        SDrawBatchKey m_sKey;
        // The batch's buffer (0: not compiled).
        unsigned int m_nList = 0;
        SDraw m_sDraw;
        SBox m_sBox;
        bool m_bUsed = false;
        // The run as a frame found its list current: its members and their
        // stamps, the drawable after it (null: none could join) and its
        // stamp, under which drawing path and unregister count of the view.
        bool m_bKept = false;
        bool m_bDisplayLists = false;
        std::vector<IDrawable*> m_qMembers;
        std::vector<quint32> m_qStamps;
        IDrawable* m_pEnd = nullptr;
        quint32 m_nEndStamp = 0;
        quint64 m_nUnregistered = 0;
        // The counts of state changes of any drawable and of highlight
        // changes, and the simulation's highlight switches, as the frame that
        // kept the run began: while all are the same, no member's stamp or
        // highlight is asked.
        quint64 m_nTouches = 0;
        quint64 m_nHighlightEpoch = 0;
        int m_nSwitches = 0;
        qint64 m_nSimulation = -1;
        // The highlight of the kept run's members (HighlightOf).
        int m_nHighlight = 0;
    };
    // What a frame's Plan reads once (the switches of the group's first
    // drawable's simulation).
    struct SFrameState
    {
        bool m_bDisplayLists = false;
        quint64 m_nUnregistered = 0;
        quint64 m_nTouches = 0;
        quint64 m_nHighlightEpoch = 0;
        int m_nSwitches = 0;
        qint64 m_nSimulation = -1;
    };
    // A run whose batch a frame could not compile, as that frame saw it.
    struct SPending
    {
        std::vector<IDrawable*> m_qMembers;
        SDrawBatchKey m_sKey;
        quint64 m_nUnregistered = 0;
        bool m_bHighlightPass = false;
    };
    void Compile(SBatch& s, IDrawable* const* pMembers, size_t nMembers, const SDrawBatchKey& sKey,
                 bool bHighlightPass);
    // What a compile works in, kept from batch to batch.
    struct SScratch
    {
        SListRecording m_qRecording;
        std::vector<quint32> m_qIndices;
        // The segments of a lines draw met so far (open addressing, ~0 empty).
        std::vector<quint64> m_qSegments;
        // The buffer as sent, the layouts' arrays packed and the indices
        // after them (kept from batch to batch: a block of each batch's own
        // was new memory to fault in).
        std::vector<unsigned char> m_qVertices;
    };
    // A compile's work before its buffer is sent (no GL call: on any
    // thread, given the view's functions pGl): the members' box and ids,
    // their lists recorded and the batch's buffer made in w.m_qVertices.
    static void Record(SBatch& s, IDrawable* const* pMembers, size_t nMembers, bool bHighlightPass,
                       QOpenGLFunctions_2_1* pGl, SScratch& w);
    // Sends the buffer Record made (the view's thread).
    static void Send(SBatch& s, std::vector<unsigned char>& qData);
    // A batch Plan left to CompileGathered: its members and the drawable
    // after them (if one could join), as KeepRun takes them.
    struct SGathered
    {
        SBatch* m_pBatch = nullptr;
        std::vector<IDrawable*> m_qRun;
        size_t m_nMembers = 0;
        bool m_bHighlightPass = false;
        SFrameState m_sFrame;
        quint32 m_nEndStamp = 0;
    };
    bool m_bGather = false;
    std::vector<SGathered> m_qGathered;
    // The batches of the two kinds of sub-pass apart: keyed by the first
    // member's id and the kind.
    static qint64 BatchId(qint64 nDrawableId, bool bHighlightPass)
    {
        return 2 * nDrawableId + (bHighlightPass ? 1 : 0);
    }
    // The recording's steps into the batch's buffer and steps: the draws
    // between two changes of layout or constant merged as the driver
    // merged them in a display list (line strips as lines, triangle strips
    // joined by triangles of no area). A batch of the first sub-pass
    // (bDepthTested: drawn with the depth test GL_LESS and depth writes on)
    // leaves out the line segments that repeat, vertex for vertex and in
    // the same direction, one of the same merged draw: their fragments lie
    // where the first one's did, at their depths, and fail the test.
    static void Upload(SBatch& s, bool bDepthTested, SScratch& w);
    // Lets go of the batch's buffer.
    static void Release(SBatch& s);
    // Whether the batch's kept run stands at i of the group unchanged.
    bool KeptRunAt(const SBatch& s, const std::vector<IDrawable*>& q, size_t i, const SFrameState& f) const;
    // The highlight count a run is kept under: runs kept under a count of
    // [m_nCarryFrom, m_nCarryTo] and not touched by the changes since hold
    // under m_nCarryTo (CarryHighlights); a touched one is kept under
    // Touched, which no count is.
    quint64 KeptEpoch(const SBatch& s) const
    {
        return s.m_nHighlightEpoch >= m_nCarryFrom && s.m_nHighlightEpoch <= m_nCarryTo ? m_nCarryTo
                                                                                        : s.m_nHighlightEpoch;
    }
    static constexpr quint64 Touched = ~quint64(0);
    quint64 m_nCarryFrom = 1;
    quint64 m_nCarryTo = 0;
    // Keeps the run [i, j) of the group as current in the batch.
    static void KeepRun(SBatch& s, const std::vector<IDrawable*>& q, size_t i, size_t j, const SFrameState& f);
    std::vector<SPending> m_qPending;
    // Keyed by BatchId.
    std::unordered_map<qint64, SBatch> m_qBatches;
    std::vector<quint32> m_qScratchRevisions;
    // A member's id within its block of MembersPerBatch: equal for two ids
    // of one block only when they are equal.
    static qint16 MemberSlot(qint64 nId) { return qint16(nId % MembersPerBatch); }
    // A member's list revision as a batch keeps it; NoRevision for one past
    // what 32 bits hold (a batch with such a member is never current).
    static constexpr quint32 NoRevision = ~quint32(0);
    static quint32 MemberRevision(qint64 nRevision)
    {
        return nRevision >= 0 && nRevision < qint64(NoRevision) ? quint32(nRevision) : NoRevision;
    }
    SScratch m_sScratch;
    // The layouts of the recording as sent, their vertices packed into
    // w.m_qVertices.
    static void PackVertices(SDraw& d, SScratch& w);
};
