#pragma once
// IDrawable: one piece of displayable geometry of one item of one simulation
// in one view, as the 3-D view, the selectables and the docks see it.
// CDrawable: the base on which every drawable kind is built. Setters only
// store values and clear the built-state flags they affect; the view's next
// frame rebuilds (UpdateGeometry) and draws (Draw).

#include "core/geometry.h"
#include "core/narrowids.h"
#include "core/ownerids.h"
#include "render/colormap/colormap.h"
#include "render/drawable/thresholdfilter.h"
#include "render/viewer/annotationcolormap.h"
#include "render/viewer/glitemtree.h"

#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMatrix4x4>
#include <QObject>
#include <QPair>
#include <QSharedData>
#include <QVector>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

class ISelectable;

// The state a drawable's draw sets before it calls its one display list
// (IDrawable::GetBatchKey): drawables of equal keys draw alike.
struct SDrawBatchKey
{
    static constexpr int Size = 48;
    double m_d[Size] = {};
    // Bit for bit (a key holds bits that are no numbers).
    bool operator==(const SDrawBatchKey& o) const { return std::memcmp(m_d, o.m_d, sizeof m_d) == 0; }
    bool operator!=(const SDrawBatchKey& o) const { return !(*this == o); }
};

// No QRunnable: nothing hands a drawable to a thread pool (a build's own
// jobs are their own runnables), and its count would take a word of every
// drawable.
class IDrawable
{
public:
    virtual ~IDrawable();
    // Withdrawals (CDrawableManager::Withdraw) not yet taken out of the
    // registry's lists: the mark its next compaction reads.
    int GetPendingWithdrawals() const { return m_nPendingWithdrawals; }

    virtual void Destroy() = 0;
    virtual void DeleteDisplayLists() = 0;
    virtual bool IsComputationPending() const = 0;
    virtual bool NeedsUpdate() = 0;
    virtual void UpdateGeometry() = 0;
    virtual QByteArray SaveToByteArray() const = 0;
    virtual QJsonObject WriteDisplayState() const { return QJsonObject(); }
    // What a display command may change of the drawable, appended to q as
    // bytes: those of before and after a command are compared to tell
    // whether it changed anything. What a frame computes (the extremes, the
    // legend's layout) is left out, so a redraw changes none of it.
    virtual void AppendDisplaySignature(QByteArray& q) const;
    virtual bool ReadDisplayState(const QJsonObject& qState, double dVersion)
    {
        Q_UNUSED(qState);
        Q_UNUSED(dVersion);
        return false;
    }
    virtual bool LoadFromByteArray(const QByteArray& qData, double dVersion) = 0;
    virtual void SetId(qint64 nId) = 0;
    virtual qint64 GetId() const = 0;
    virtual void SetViewId(qint64 nId) = 0;
    virtual qint64 GetViewId() const = 0;
    virtual qint64 GetSimulationId() const = 0;
    virtual void SetSelectable(ISelectable* pSelectable) = 0;
    virtual ISelectable* GetSelectable() const = 0;
    virtual QList<ISelectable*> GetOwnerDescendants(qint64 nMask, bool b) const = 0;
    virtual void SetVisible(bool b) = 0;
    virtual bool IsVisible() const = 0;
    virtual void SetForceInvisible(bool b) = 0;
    virtual bool IsForceInvisible() const = 0;
    virtual void SetNodeVisible(bool b) = 0;
    virtual bool IsNodeVisible() const = 0;
    virtual void SetDisplayOnNodes(bool b) = 0;
    virtual bool IsDisplayOnNodes() const = 0;
    virtual void SetDisplayType(int nType) = 0;
    virtual void ApplyDisplayType(int nType) { SetDisplayType(nType); }
    virtual int GetDisplayType() const = 0;
    virtual int GetBaseDisplayType() const = 0;
    virtual void SetDrawWireframe(bool b) = 0;
    virtual bool IsDrawWireframe() const = 0;
    virtual void SetDrawShaded(bool b) = 0;
    virtual bool IsDrawShaded() const = 0;
    virtual void SetDrawNodes(bool b) = 0;
    virtual bool IsDrawNodes() const = 0;
    virtual void SetDrawOutlines(bool b) = 0;
    virtual bool IsDrawOutlines() const = 0;
    virtual void SetShowHoles(bool b) = 0;
    virtual bool IsShowHoles() const = 0;
    virtual void SetDrawContours(bool b) = 0;
    virtual bool IsContourShown() const = 0;
    virtual bool IsDrawContours() const = 0;
    virtual void SetDrawVectors(bool b) = 0;
    virtual bool IsVectorShown() const = 0;
    virtual bool IsDrawVectors() const = 0;
    virtual bool HasSilhouette() const { return true; }
    // Whether every fragment a draw makes lies within the box projected and
    // grown by the widest of the line thickness and the point size
    // preference (points of their own size, spheres, arrows and glyphs
    // reach beyond it), and the draw sets every state and uniform it reads.
    virtual bool DrawsWithinGrownBox() const { return false; }
    // Whether a draw may make points (of the point size preference): one
    // that makes none reaches beyond its box by its lines' width alone.
    virtual bool DrawsPoints() const { return true; }
    virtual void SetContourCount(qint64 n) = 0;
    virtual qint64 GetContourCount() const = 0;
    virtual void SetGeometricColor(bool b) = 0;
    virtual bool IsGeometricColor() const = 0;
    virtual void SetThresholdEnable(bool b) = 0;
    virtual bool IsThresholdEnable() const = 0;
    virtual void SetThresholdRange(double dMin, double dMax) = 0;
    virtual QPair<double, double> GetThresholdRange() const = 0;
    virtual void SetShadeColor(const QColor& q) = 0;
    virtual QColor GetShadeColor() const = 0;
    virtual void SetWireframeColor(const QColor& q) = 0;
    virtual QColor GetWireframeColor() const = 0;
    virtual void SetLineThickness(const double& d) = 0;
    virtual double GetLineThickness() const = 0;
    virtual void SetAlpha(double d) = 0;
    virtual double GetAlpha() const = 0;
    virtual void SetVectorPlane(const qint64& n) = 0;
    virtual qint64 GetVectorPlane() const = 0;
    virtual void SetVectorSkip(qint64 n) = 0;
    virtual qint64 GetVectorSkip() const = 0;
    virtual void SetVectorHeadScale(double d) = 0;
    virtual double GetVectorHeadScale() const = 0;
    virtual void SetVectorBodyScale(double d) = 0;
    virtual double GetVectorBodyScale() const = 0;
    virtual void SetMirrored(bool b) = 0;
    virtual void SetMirrorTransform(const STransform& t) = 0;
    virtual bool IsScalarColored() const = 0;
    virtual void SetColormap(const SColormap& q) = 0;
    virtual SColormap GetColormap() const = 0;
    virtual int GetColormapIndex() const = 0;
    virtual void SetColormapRange(double dMin, double dMax) = 0;
    virtual QPair<double, double> GetColormapRange() const = 0;
    virtual QPair<double, double> GetScalarRange() = 0;
    virtual void SaveColormap() = 0;
    virtual void RestoreColormap() = 0;
    virtual void SetColormapBindToLocal(bool b) = 0;
    virtual bool IsColormapBindToLocal() const = 0;
    // The drawable's colour legend, made on first request.
    virtual CAnnotationColormap* GetAnnotationColormap() = 0;
    // The legend if one was made, else null: a legend never asked for keeps
    // its defaults (hidden), so what paints or hits legends may pass over it.
    virtual CAnnotationColormap* FindAnnotationColormap() { return GetAnnotationColormap(); }
    virtual void SetScalarVariableId(qint64 nId) = 0;
    virtual qint64 GetScalarVariableId() const = 0;
    virtual qint64 GetColorVariableId() const = 0;
    virtual void SetVectorVariableId(qint64 nId) = 0;
    virtual qint64 GetVectorVariableId() const = 0;
    virtual void SetThresholdVariableId(qint64 nId) = 0;
    virtual qint64 GetThresholdVariableId() const = 0;
    virtual void Draw(bool bPass) = 0;
    // For a frame that would draw the drawable at least once (its pass's
    // program bound, the legacy functions at hand, a display type of the
    // view's order and an instance to draw it in): when such a draw would
    // show nothing (no geometry) and cull nothing (no bounds), does to the
    // drawable what that draw would do and answers true, so the frame
    // leaves it out. False: the frame draws it as usual.
    virtual bool SettleEmptyDraw() { return false; }
    // Work a draw put off until its view is idle (a large list compiled
    // after the first frame was shown from buffers). The view's context is
    // current; asked for through CDrawableManager::RequestLateBuild.
    virtual void BuildLateLists() {}
    // Compiles, between frames, the lists the next draw would compile (what
    // a frame's build slice left); the view's context is current. True when
    // it compiled any.
    virtual bool BuildListsBeforeDraw() { return false; }
    // Asks the memory for what the batch questions read next beside the
    // drawable's own object (PrefetchObject), in two steps a few drawables
    // apart: nStep 0 the block the object points to, 1 the blocks that one
    // points to. Reads nothing that is not in memory already.
    virtual void PrefetchLists(int nStep) const { Q_UNUSED(nStep); }
    // Drawing together with like drawables (a view of many small surfaces):
    // true when the next draw of the first sub-pass (bHighlightPass false)
    // or of a highlight sub-pass (Draw(true)) would set the program's state
    // from the key alone and then call one display list; the view may then
    // draw a run of drawables of one key from buffers that hold what their
    // lists would, drawn in their order (EmitBatchList), with the state set
    // once (SetupBatchState), each of the sub-pass given. The key is filled
    // in; it holds the drawable's highlight.
    virtual bool GetBatchKey(SDrawBatchKey& sKey, bool bHighlightPass = false)
    {
        Q_UNUSED(sKey);
        Q_UNUSED(bHighlightPass);
        return false;
    }
    // Settles the built-state flags as the draw would, and answers the
    // revision of the lists' content (a batch holding an older one is stale).
    virtual qint64 PrepareBatchMember() { return 0; }
    // Records into the batch being compiled (CListBatchScope) what the
    // drawable's own list of the key would hold; its own list is let go of.
    virtual void EmitBatchList(bool bHighlightPass = false) { Q_UNUSED(bHighlightPass); }
    // The program's state as the draw of the key sets it before its list.
    virtual void SetupBatchState(bool bHighlightPass = false) { Q_UNUSED(bHighlightPass); }
    virtual void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) = 0;
    // For geometry still to be built whose bounds follow from its data
    // alone: extends them, under each of the views, by what ExtendBounds
    // would after the build, without building; false (nothing extended)
    // where the build is needed first (a fit of many drawables leaves the
    // builds to the frames).
    virtual bool ExtendBoundsUnbuilt(double* pMin, double* pMax, const QList<QMatrix4x4>& qViews)
    {
        Q_UNUSED(pMin);
        Q_UNUSED(pMax);
        Q_UNUSED(qViews);
        return false;
    }
    // True where the build costs about what ExtendBoundsUnbuilt does (a
    // small lattice's reads of its points): a fit builds such geometry and
    // takes the bounds from it, the build it needs anyway, in place of
    // reading the same points twice.
    virtual bool BuildsForBounds() const { return false; }
    // The item whose grid alone a build of this geometry reads, where that
    // build (UpdateGeometry, then ExtendBounds) may run on a pool thread
    // while the thread that owns the drawables waits, as long as no other
    // thread builds a drawable of the same item meanwhile and the builder
    // holds a CFramePreferencesScope seeded from the owner's; -1 where it
    // must run on the GUI thread (the default).
    virtual qint64 PooledBuildItem() const { return -1; }
    virtual void InvalidateGeometry() = 0;
    virtual void InvalidateScalarRange() = 0;
    virtual void InvalidateThreshold() = 0;
    virtual void InvalidateVectors() = 0;
    virtual void InvalidateColormap() = 0;
    virtual void Invalidate()
    {
        InvalidateGeometry();
        InvalidateScalarRange();
        InvalidateThreshold();
        InvalidateVectors();
        InvalidateColormap();
    }
    virtual int GetRenderPass() const = 0;
    virtual QPair<double, double> GetMinMaxValues() const = 0;
    virtual const DVector3D& GetMinValue(double& dValue) const = 0;
    virtual const DVector3D& GetMaxValue(double& dValue) const = 0;
    virtual DVector3D GetBoundsMin() const = 0;
    virtual DVector3D GetBoundsMax() const = 0;
    // A value of +DBL_MAX means that there is none.
    virtual void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                             double& dValue, QString& sText) = 0;
    virtual bool IsSelectionHighlighted(bool bCheckSimulation) const = 0;
    virtual bool IsPreviewHighlighted(bool bCheckSimulation) const = 0;
    virtual CGLItemTree* GetPickTree() = 0;
    virtual STransform GetGridTransform() const { return STransform(); }
    virtual void GetTransformedBounds(const STransform& t, DVector3D& dMin, DVector3D& dMax) const = 0;

    // True for a kind whose answers to GetRenderPass, IsVisible,
    // GetDisplayType, GetBaseDisplayType, GetAlpha, SettleEmptyDraw and the
    // highlight questions change only with its state stamp or the highlight
    // count (HighlightEpoch): a view may then keep how it grouped it from
    // frame to frame. A kind that answers from other state says false.
    virtual bool GroupsByStamp() const { return false; }
    // Changes whenever the drawable's own state changes (a setter, an
    // invalidation, a build or draw, a state read back): what is kept from
    // its state (a view's batches) holds while it is the same.
    quint32 GetStateStamp() const { return m_nStateStamp; }
    // How many times any drawable's stamp changed so far: while it is the
    // same, every stamp is.
    static quint64 StateTouches() { return s_nStateTouches.load(std::memory_order_relaxed); }
    // While one lives on this thread (the innermost counts), the touches
    // made on it are counted apart and added to StateTouches when it ends:
    // builds on pool threads add once a block, not once a touch (the
    // count's word went from core to core at each of them), and the thread
    // that waits for them reads the count they would have left.
    class CTouchesAddedLater
    {
    public:
        CTouchesAddedLater() : m_pOuter(t_pTouchesLater) { t_pTouchesLater = &m_nTouches; }
        ~CTouchesAddedLater()
        {
            t_pTouchesLater = m_pOuter;
            s_nStateTouches.fetch_add(m_nTouches, std::memory_order_relaxed);
        }
        CTouchesAddedLater(const CTouchesAddedLater&) = delete;
        CTouchesAddedLater& operator=(const CTouchesAddedLater&) = delete;

    private:
        quint64 m_nTouches = 0;
        quint64* m_pOuter;
    };

protected:
    void TouchState()
    {
        ++m_nStateStamp;
        if (quint64* p = t_pTouchesLater)
            ++*p;
        else
            s_nStateTouches.fetch_add(1, std::memory_order_relaxed);
    }

private:
    friend class CDrawableManager;
    quint32 m_nStateStamp = 0;
    // At most one: CDrawable::Withdraw withdraws a drawable once, and it
    // never returns to the registry. Bits of a byte, so that a kind's own
    // small members fill the rest of the base's last word.
    quint8 m_nPendingWithdrawals : 3;
    // 1 + the registry's index of the one view whose list holds the drawable
    // where no view's set holds it (CDrawableManager::m_viewDrawableSets:
    // the drawables of a large case, each listed once in its own view, take
    // no place in a set), 0 for none. Written by the registry only.
    quint8 m_nListedView : 5;
    static constexpr int MostListedView = 31;
public:
    IDrawable() : m_nPendingWithdrawals(0), m_nListedView(0) {}
    IDrawable(const IDrawable&) = delete;
    IDrawable& operator=(const IDrawable&) = delete;
private:
    static inline std::atomic<quint64> s_nStateTouches{0};
    static inline thread_local quint64* t_pTouchesLater = nullptr;
};

// A part of a drawable that many never use (GL buffers of a kind that is
// never drawn, say): made by the first -> or *, on the thread that draws.
template <class T>
class TMadeOnUse
{
public:
    T* operator->() { return &Made(); }
    T& operator*() { return Made(); }
    // The part if it was made, else null.
    T* Peek() const { return m_p.get(); }
    // Lets the part go; the next use makes a new one.
    void Reset() { m_p.reset(); }

private:
    T& Made()
    {
        if (!m_p)
            m_p = std::make_unique<T>();
        return *m_p;
    }
    std::unique_ptr<T> m_p;
};

// A drawable's model matrix: the identity, shared, until a build stores
// another one (most drawables are never built). Reads see a QMatrix4x4.
// Another matrix is shared with the drawables built under the same one on
// the same thread just before (the faces of one zone, one after another).
class CModelMatrix
{
public:
    CModelMatrix& operator=(const QMatrix4x4& q);
    operator const QMatrix4x4&() const { return m_p ? m_p->m_q : Identity(); }
    const QMatrix4x4& Matrix() const { return *this; }

private:
    static const QMatrix4x4& Identity()
    {
        static const QMatrix4x4 s_identity;
        return s_identity;
    }
    // One word: the count sits in the record.
    struct SRecord : QSharedData
    {
        explicit SRecord(const QMatrix4x4& q) : m_q(q) {}
        const QMatrix4x4 m_q;
    };
    QExplicitlySharedDataPointer<const SRecord> m_p;
};

// The display list ids of a drawable's slots (-1: none): a word until a
// list is first kept (most drawables of a large simulation never keep one,
// their view drawing them from batches), and again once every slot is -1.
class CDisplayListSlots
{
public:
    static constexpr int Count = 6;
    // A write of one slot; reads see the id.
    class CSlot
    {
    public:
        operator int() const { return m_r.Get(m_i); }
        CSlot& operator=(int n)
        {
            m_r.Set(m_i, n);
            return *this;
        }
        CSlot& operator=(const CSlot& o) { return *this = int(o); }

    private:
        friend class CDisplayListSlots;
        CSlot(CDisplayListSlots& r, int i) : m_r(r), m_i(i) {}
        CDisplayListSlots& m_r;
        const int m_i;
    };
    CSlot operator[](int i) { return CSlot(*this, i); }
    int operator[](int i) const { return Get(i); }
    int Get(int i) const { return m_nPlace ? Slots()[i] : -1; }
    void Set(int i, int n);
    // The ids in slot order, for reading (all -1 while none is kept).
    const int* begin() const { return m_nPlace ? Slots() : None(); }
    const int* end() const { return begin() + Count; }

private:
    static const int* None();
    // The slots' place in the process's pool of them (Slots), 0 for none:
    // half a word, so that the bounds and the flags around fill the base.
    const int* Slots() const;
    int* Slots();
    quint32 m_nPlace = 0;

public:
    CDisplayListSlots() = default;
    CDisplayListSlots(const CDisplayListSlots&) = delete;
    CDisplayListSlots& operator=(const CDisplayListSlots&) = delete;
    ~CDisplayListSlots();
};

// A drawable's revision: 32 bits where it fits, as a count from 1 does for
// a long while; a larger one (read back from a state) is kept in the
// process's table (NarrowIds). Reads see the number.
class CRevisionNumber
{
public:
    CRevisionNumber() = default;
    CRevisionNumber(const CRevisionNumber&) = delete;
    CRevisionNumber& operator=(const CRevisionNumber&) = delete;
    ~CRevisionNumber() { NarrowIds::Forget(m_nBits, this); }
    operator qint64() const { return NarrowIds::Read(m_nBits, this); }
    CRevisionNumber& operator=(qint64 n)
    {
        NarrowIds::Store(m_nBits, this, n);
        return *this;
    }
    CRevisionNumber& operator++()
    {
        if (m_nBits != NarrowIds::WideMark && m_nBits < std::numeric_limits<qint32>::max())
            ++m_nBits;
        else
            *this = qint64(*this) + 1;
        return *this;
    }

private:
    qint32 m_nBits = 1;
};

// A point held as three floats where each coordinate is one exactly (a
// float's infinity standing for DBL_MAX of that sign, the coordinate of
// empty bounds), as the points of most grids are, else in a block of its
// own that a NaN in the first float marks (the block's address in the
// bytes after it). Reads see the doubles. Half the bytes of a DVector3D in
// each drawable's bounds.
class CPackedPoint
{
public:
    CPackedPoint() = default;
    explicit CPackedPoint(const DVector3D& p) { Put(p); }
    CPackedPoint(const CPackedPoint& o) { Put(o.Get()); }
    CPackedPoint& operator=(const CPackedPoint& o)
    {
        if (this != &o)
            Put(o.Get());
        return *this;
    }
    CPackedPoint& operator=(const DVector3D& p)
    {
        Put(p);
        return *this;
    }
    ~CPackedPoint();
    DVector3D Get() const
    {
        if (IsWide())
            return *WidePoint();
        return DVector3D(Unpacked(m_f[0]), Unpacked(m_f[1]), Unpacked(m_f[2]));
    }
    operator DVector3D() const { return Get(); }

private:
    // The float that holds x, when it holds it exactly.
    static bool Packs(double x, float& f)
    {
        if (x == DBL_MAX || x == -DBL_MAX) {
            f = x > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
            return true;
        }
        if (!(std::fabs(x) <= double(std::numeric_limits<float>::max())))
            return false;
        f = float(x);
        return double(f) == x;
    }
    static double Unpacked(float f)
    {
        if (f == std::numeric_limits<float>::infinity())
            return DBL_MAX;
        if (f == -std::numeric_limits<float>::infinity())
            return -DBL_MAX;
        return double(f);
    }
    bool IsWide() const { return m_f[0] != m_f[0]; }
    DVector3D* WidePoint() const
    {
        DVector3D* p;
        std::memcpy(&p, &m_f[1], sizeof p);
        return p;
    }
    void Put(const DVector3D& p)
    {
        float f[3];
        if (Packs(p.x, f[0]) && Packs(p.y, f[1]) && Packs(p.z, f[2])) {
            if (IsWide())
                delete WidePoint();
            std::memcpy(m_f, f, sizeof f);
        } else if (IsWide()) {
            *WidePoint() = p;
        } else {
            PutWide(p);
        }
    }
    void PutWide(const DVector3D& p);
    // The origin to begin with.
    float m_f[3] = {0.0f, 0.0f, 0.0f};
    static_assert(sizeof(DVector3D*) <= 2 * sizeof(float), "a block's address fits after the mark");
};

// No QObject: every zone of a large simulation makes a few dozen drawables,
// and a kind that needs one (a QPointer to it) adds it itself.
class CDrawable : public IDrawable
{
public:
    CDrawable(int nRenderKind, qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CDrawable() override;

    void Destroy() override;
    // Ids for drawables a selectable makes only once they are needed: the n
    // ids they would have taken if made now (the first is returned), so that
    // every later drawable's id is the one it has when all are made at once
    // (n 0: the id the next drawable takes).
    static qint64 ReserveIds(int n);
    // While one lives, the next drawable made takes the reserved id nId, and
    // the registry lists it where a drawable of that id stands in id order
    // (CDrawableManager::RegisterInIdOrder): where it would stand if it had
    // been made when its id was reserved.
    class CMadeWithId
    {
    public:
        explicit CMadeWithId(qint64 nId);
        ~CMadeWithId();
        CMadeWithId(const CMadeWithId&) = delete;
        CMadeWithId& operator=(const CMadeWithId&) = delete;
    };
    // Takes the drawable out of the registry now (its owner is about to be
    // deleted); Destroy and the destructor then leave the registry alone.
    void Withdraw();
    void DeleteDisplayLists() override;
    bool IsComputationPending() const override { return false; }
    bool NeedsUpdate() override { return false; }
    void UpdateGeometry() override {}
    QByteArray SaveToByteArray() const override;
    QJsonObject WriteDisplayState() const override;
    void AppendDisplaySignature(QByteArray& q) const override;
    bool ReadDisplayState(const QJsonObject& qState, double dVersion) override;
    bool LoadFromByteArray(const QByteArray& qData, double dVersion) override;
    void SetId(qint64 nId) override;
    qint64 GetId() const override { return m_nIdBits != WideIdMark ? m_nIdBits : WideId(); }
    void SetViewId(qint64 nId) override
    {
        TouchState();
        SetOwner(m_pOwner->m_nSimulationId, nId, m_pOwner->m_nItemId);
    }
    qint64 GetViewId() const override { return m_pOwner->m_nViewId; }
    qint64 GetSimulationId() const override { return m_pOwner->m_nSimulationId; }
    qint64 GetItemId() const { return m_pOwner->m_nItemId; }
    void SetSelectable(ISelectable* pSelectable) override
    {
        TouchState();
        m_pSelectable = pSelectable;
        m_nHighlightEpoch = 0;
    }
    ISelectable* GetSelectable() const override { return m_pSelectable; }
    QList<ISelectable*> GetOwnerDescendants(qint64 nMask, bool b) const override;
    void SetVisible(bool b) override
    {
        TouchState();
        if (b != m_bVisible)
            NoteGeometryChange();
        m_bVisible = b;
    }
    bool IsVisible() const override { return m_bVisible && !m_bForceInvisible; }
    void SetForceInvisible(bool b) override
    {
        TouchState();
        if (b != m_bForceInvisible)
            NoteGeometryChange();
        m_bForceInvisible = b;
    }
    bool IsForceInvisible() const override { return m_bForceInvisible; }
    void SetNodeVisible(bool b) override { TouchState(); m_bNodeVisible = b; }
    bool IsNodeVisible() const override { return m_bNodeVisible; }
    void SetDisplayOnNodes(bool b) override;
    bool IsDisplayOnNodes() const override { return m_bDisplayOnNodes; }
    void SetDisplayType(int nType) override;
    void ApplyDisplayType(int nType) override;
    int GetDisplayType() const override { return m_nDisplayType; }
    int GetBaseDisplayType() const override;
    void SetDrawWireframe(bool b) override { TouchState(); m_bDrawWireframe = b; }
    bool IsDrawWireframe() const override { return m_bDrawWireframe; }
    void SetDrawShaded(bool b) override { TouchState(); m_bDrawShaded = b; }
    bool IsDrawShaded() const override { return m_bDrawShaded; }
    void SetDrawNodes(bool b) override { TouchState(); m_bDrawNodes = b; }
    bool IsDrawNodes() const override { return m_bDrawNodes; }
    void SetDrawOutlines(bool b) override { TouchState(); m_bDrawOutlines = b; }
    bool IsDrawOutlines() const override { return m_bDrawOutlines; }
    void SetShowHoles(bool b) override;
    bool IsShowHoles() const override { return m_bShowHoles; }
    void SetDrawContours(bool b) override { TouchState(); m_bDrawContours = b; }
    bool IsContourShown() const override;
    bool IsDrawContours() const override { return m_bDrawContours; }
    void SetDrawVectors(bool b) override { TouchState(); m_bDrawVectors = b; }
    bool IsVectorShown() const override;
    bool IsDrawVectors() const override { return m_bDrawVectors; }
    void SetContourCount(qint64 n) override;
    qint64 GetContourCount() const override { return Look().m_nContourCount; }
    void SetGeometricColor(bool b) override { TouchState(); m_bGeometricColor = b; }
    bool IsGeometricColor() const override { return m_bGeometricColor; }
    // The threshold channel is built only for an enabled threshold, so a
    // change of the flag asks for a rebuild of it.
    void SetThresholdEnable(bool b) override
    {
        TouchState();
        if (b != m_bThresholdEnable)
            InvalidateThreshold();
        m_bThresholdEnable = b;
    }
    bool IsThresholdEnable() const override { return m_bThresholdEnable; }
    void SetThresholdRange(double dMin, double dMax) override
    {
        TouchState();
        SetLook(&SLook::m_qThresholdRange, qMakePair(dMin, dMax));
    }
    QPair<double, double> GetThresholdRange() const override { return Look().m_qThresholdRange; }
    // The threshold as the geometry is built from it.
    SThresholdFilter GetThresholdFilter() const
    {
        return SThresholdFilter(m_bThresholdEnable, Look().m_nThresholdVariableId, Look().m_qThresholdRange.first,
                                Look().m_qThresholdRange.second);
    }
    void SetShadeColor(const QColor& q) override { TouchState(); SetLook(&SLook::m_qShadeColor, q); }
    QColor GetShadeColor() const override { return Look().m_qShadeColor; }
    void SetWireframeColor(const QColor& q) override { TouchState(); SetLook(&SLook::m_qWireframeColor, q); }
    QColor GetWireframeColor() const override { return Look().m_qWireframeColor; }
    void SetLineThickness(const double& d) override { TouchState(); SetLook(&SLook::m_dLineThickness, d); }
    double GetLineThickness() const override { return Look().m_dLineThickness; }
    void SetAlpha(double d) override { TouchState(); SetLook(&SLook::m_dAlphaValue, d); }
    double GetAlpha() const override { return Look().m_dAlphaValue; }
    void SetVectorPlane(const qint64& n) override { TouchState(); SetRare(&SRareState::m_nVectorPlane, n); }
    qint64 GetVectorPlane() const override { return Rare().m_nVectorPlane; }
    void SetVectorSkip(qint64 n) override { TouchState(); SetRare(&SRareState::m_nVectorSkip, n); }
    qint64 GetVectorSkip() const override { return Rare().m_nVectorSkip; }
    void SetVectorHeadScale(double d) override { TouchState(); SetRare(&SRareState::m_dVectorHeadScale, d); }
    double GetVectorHeadScale() const override { return Rare().m_dVectorHeadScale; }
    void SetVectorBodyScale(double d) override { TouchState(); SetRare(&SRareState::m_dVectorBodyScale, d); }
    double GetVectorBodyScale() const override { return Rare().m_dVectorBodyScale; }
    void SetMirrored(bool b) override { TouchState(); m_bMirrored = b; }
    bool IsMirrored() const { return m_bMirrored; }
    void SetMirrorTransform(const STransform& t) override;
    const STransform& GetMirrorTransform() const
    {
        const STransform* p = Rare().m_pMirrorTransform.get();
        return p ? *p : IdentityTransform();
    }
    bool IsScalarColored() const override;
    void SetColormap(const SColormap& q) override;
    SColormap GetColormap() const override { return Colormap(); }
    int GetColormapIndex() const override { return SharedColormap().m_nIndex; }
    void SetColormapRange(double dMin, double dMax) override;
    QPair<double, double> GetColormapRange() const override { return EffectiveColormapRange(); }
    QPair<double, double> GetScalarRange() override;
    void SaveColormap() override;
    void RestoreColormap() override;
    void SetColormapBindToLocal(bool b) override;
    bool IsColormapBindToLocal() const override { return SharedColormap().m_bBindToLocal; }
    CAnnotationColormap* GetAnnotationColormap() override;
    CAnnotationColormap* FindAnnotationColormap() override { return Legend(); }
    // How many drawables hold a legend now: while none does, every one
    // answers FindAnnotationColormap with null (what paints legends skips
    // the walk over a view's drawables).
    static int LegendCount();
    void SetScalarVariableId(qint64 nId) override;
    qint64 GetScalarVariableId() const override { return Look().m_nScalarVariableId; }
    qint64 GetColorVariableId() const override;
    void SetVectorVariableId(qint64 nId) override;
    qint64 GetVectorVariableId() const override { return Look().m_nVectorVariableId; }
    void SetThresholdVariableId(qint64 nId) override;
    qint64 GetThresholdVariableId() const override { return Look().m_nThresholdVariableId; }
    void InvalidateGeometry() override
    {
        TouchState();
        m_bGeometryBuilt = false;
        NoteGeometryChange();
    }
    void InvalidateScalarRange() override { TouchState(); m_bValuesBuilt = false; }
    void InvalidateThreshold() override { TouchState(); m_bThresholdBuilt = false; }
    void InvalidateVectors() override { TouchState(); m_bVectorsBuilt = false; }
    void InvalidateColormap() override { TouchState(); m_bColormapBuilt = false; }
    int GetRenderPass() const override;
    QPair<double, double> GetMinMaxValues() const override
    {
        return qMakePair(ValueExtremes().m_dMinValue, ValueExtremes().m_dMaxValue);
    }
    const DVector3D& GetMinValue(double& dValue) const override;
    const DVector3D& GetMaxValue(double& dValue) const override;
    DVector3D GetBoundsMin() const override { return m_boundsMin; }
    DVector3D GetBoundsMax() const override { return m_boundsMax; }
    bool IsSelectionHighlighted(bool bCheckSimulation) const override;
    bool IsPreviewHighlighted(bool bCheckSimulation) const override;
    CGLItemTree* GetPickTree() override { return &PickTree(); }
    void GetTransformedBounds(const STransform& t, DVector3D& dMin, DVector3D& dMax) const override;

    virtual void ExtendBoundsByPoint(const DVector3D& p);
    virtual void EmitVertex(const DVector3D& p);
    // One vertex of a GL-style primitive stream (0 points, 1 lines, 3 line
    // strip, 4 triangles, 5 triangle strip) turned into pick primitives.
    virtual void AddPickVertex(const DVector3D& dPosition, const IVector3D& nIndex, int nMode,
                               const STransform& transform, bool bHidden);
    virtual void AddPickPoint(const DVector3D& dPosition, const IVector3D& nIndex, const STransform& transform,
                              bool bHidden, double dValue);
    virtual void ResetPickAccumulator();
    // Vertices for indexed pick primitives (PickTree().InsertPoint, InsertLine,
    // InsertTriangle), each through the transform: the pick tree's number of
    // the first.
    quint32 AddPickVertices(const QVector<DVector3D>& qPositions, const QVector<IVector3D>& qPayloads,
                            const QVector<char>& qHidden, const STransform& transform);
    // The point through the transform.
    static DVector3D Transformed(const DVector3D& p, const STransform& t);

    // Built-state flags, read by the kinds and tests.
    bool IsGeometryBuilt() const { return m_bGeometryBuilt; }
    bool IsValuesBuilt() const { return m_bValuesBuilt; }
    bool IsThresholdBuilt() const { return m_bThresholdBuilt; }
    bool IsVectorsBuilt() const { return m_bVectorsBuilt; }
    bool IsColormapBuilt() const { return m_bColormapBuilt; }
    qint64 GetRevision() const { return qint64(m_nRevision); }
    // While one lives on this thread, the changes of what the drawable's
    // bounds take that its own build makes (its geometry invalidated for the
    // frame's time) are told to no CGeometryWatch: a build gives the points
    // the drawable's data gives at that time, which a fit takes from the
    // data or from the build alike.
    class COwnBuildScope
    {
    public:
        explicit COwnBuildScope(const CDrawable* pDrawable);
        ~COwnBuildScope();
        COwnBuildScope(const COwnBuildScope&) = delete;
        COwnBuildScope& operator=(const COwnBuildScope&) = delete;

    private:
        const CDrawable* m_pOuter;
    };
    double GetTimeCode() const { return m_pBuilt ? m_pBuilt->m_dTimeCode : -1.0; }
    const QMatrix4x4& GetModelMatrix() const { return m_modelMatrix; }
    const QVector<int>& GetAllowedDisplayTypes() const { return Look().m_allowedDisplayTypes; }

    // Largest contour count a display state may carry.
    static constexpr qint64 MaxContourCount = 1024;

    // While one lives, new drawables of its thread take the line-thickness
    // preference read when the outermost one was made instead of reading it
    // each (code that makes thousands of drawables at once; preferences do
    // not change meanwhile).
    class CDefaultsScope
    {
    public:
        CDefaultsScope();
        ~CDefaultsScope();
        CDefaultsScope(const CDefaultsScope&) = delete;
        CDefaultsScope& operator=(const CDefaultsScope&) = delete;
    };

    // While one lives on a thread (they nest; a view opens one for each
    // frame), the highlight answers (IsSelectionHighlighted,
    // IsPreviewHighlighted) are kept per owner and per simulation: the
    // selection and the switches do not change while a frame is drawn, and
    // each drawable was asked several times per frame, each answer making
    // the list of its owner's ancestors.
    class CHighlightScope
    {
    public:
        // nOwners: how many owners the frame may ask about (room made at once).
        explicit CHighlightScope(int nOwners = 0);
        ~CHighlightScope();
        CHighlightScope(const CHighlightScope&) = delete;
        CHighlightScope& operator=(const CHighlightScope&) = delete;
    };

protected:
    // The contour count's levels spread evenly over the colormap's effective
    // range, ends included (count + 1 levels); none below nFewestCount. A count
    // of 0 gives the one level 0 / 0, which is not a number and cuts nothing.
    QVector<double> EvenContourLevels(qint64 nFewestCount) const;
    // Called by a kind's geometry build with the extremes it computed for
    // display: sets the colormap's local range and, when the record is bound
    // to it and it is set, copies it into the range (the divisor stays).
    void UpdateColormapLocalRange(double dMin, double dMax);
    // Ends a geometry build: the bounds become those under the grid
    // transform, and the pick tree is emptied and spans them.
    void FinishPickBounds();
    // FinishPickBounds for a drawable whose tree is not made yet: the tree
    // is made, empty and spanning these bounds, when it is first used (a
    // shown surface is mostly never picked). A kind that calls it settles
    // the tree (SettlePickBounds) before its bounds change again. Given
    // pTransform (the grid transform its build read), it is not looked up
    // again.
    void FinishPickBoundsOnUse(const STransform* pTransform = nullptr);
    void SettlePickBounds()
    {
        if (m_bPickBoundsPending)
            MakePickTreeOfBounds();
    }
    void MakePickTreeOfBounds();
    CGLItemTree& MadePickTree()
    {
        std::unique_ptr<CGLItemTree>& p = RareForWrite().m_pPickTree;
        if (!p)
            p = std::make_unique<CGLItemTree>();
        return *p;
    }
    // Empties the pick tree; one not made yet stays so (it comes empty).
    void ClearPickTree()
    {
        if (m_bPickBoundsPending || PeekPickTree())
            PickTree().Clear();
    }
    // The pick tree, made on first use (most drawables are never shown).
    CGLItemTree& PickTree()
    {
        SettlePickBounds();
        return MadePickTree();
    }
    // The allowed display types of the kinds that also draw contours and
    // vectors (0, 2, 1, 3, 5, 4, 6), shared by every such drawable.
    void AllowScalarDisplayTypes();
    static const STransform& IdentityTransform();

    // The members are ordered so that nothing is left to the alignment:
    // the display type, the render kind, the highlight answers kept and the
    // flags a build writes fill the base's last word, the other flags come
    // last, and a kind's own flags follow them (every zone of a large
    // simulation makes a few dozen drawables).
    // 0 to MaxDisplayType: the setters take only the allowed types, and a
    // state read back only valid ones.
    qint8 m_nDisplayType = 0;
    // The render pass of the kind (GetRenderPass without arrows).
    qint8 m_nRenderKind;
public:
    // The highlight answers a frame found for the owner (bits 1 and 2 the
    // selection, 4 and 8 the preview) and the highlight count they hold
    // under (0: none kept): a frame of a view of many drawables asked each
    // its owner's ancestors again.
    mutable quint8 m_nHighlightKept = 0;
protected:
    // Flags a build writes, on whatever thread it runs: bytes of their own.
    bool m_bCellGridInUse = false;
    // The pick tree is to be made spanning the bounds (FinishPickBoundsOnUse).
    bool m_bPickBoundsPending = false;
    bool m_bGeometryBuilt = false;
    bool m_bValuesBuilt = false;
public:
    // The highlight count (HighlightEpoch) m_nHighlightKept holds under, while
    // it is below 2^32 (0: none kept; the count starts at 1). Past that no
    // answer is kept on the drawable (a frame's own memo still keeps them),
    // so a count that came round again never meets an old answer.
    mutable quint32 m_nHighlightEpoch = 0;
protected:
    CRevisionNumber m_nRevision;
    // The id (GetId): held here where it fits 32 bits, as every id the
    // process counter gives for a long while does, else WideIdMark and the
    // id in a table of the process (WideId), so that it fits beside the
    // revision.
    static constexpr qint32 WideIdMark = std::numeric_limits<qint32>::min();
    qint32 m_nIdBits;
    qint64 WideId() const;
    void StoreId(qint64 nId);
    // A change of what the bounds take: its geometry invalidated, its
    // visibility, its display modes (told to the watches of its view).
    void NoteGeometryChange()
    {
        if (s_nGeometryWatches.load(std::memory_order_relaxed) > 0)
            TellGeometryWatches();
    }
    void TellGeometryWatches() const;
    static inline std::atomic<int> s_nGeometryWatches{0};
    friend class CGeometryWatch;
    // The simulation, view and item the drawable shows: the record the
    // selectables of the same owner take too (SOwnerIds, its wide mask 0).
    QExplicitlySharedDataPointer<const SOwnerIds> m_pOwner;
    qint64 OwnerSimulationId() const { return m_pOwner->m_nSimulationId; }
    qint64 OwnerViewId() const { return m_pOwner->m_nViewId; }
    qint64 OwnerItemId() const { return m_pOwner->m_nItemId; }
    // Gives the drawable the record of these ids: its own if it holds them,
    // else one this thread made lately, or a new one.
    void SetOwner(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ISelectable* m_pSelectable = nullptr;
    // How the drawable is drawn where it does not differ from drawable to
    // drawable (colours, line thickness, alpha, contour count, threshold
    // range, the variables, the display types its kind allows): shared,
    // never changed in place. A write makes
    // a new record, or takes one this thread made just before with the same
    // values (the drawables of one owner get the same settings one after
    // another), so that a simulation of many zones holds a few records.
    struct SLook : QSharedData
    {
        qint64 m_nContourCount = 16;
        QPair<double, double> m_qThresholdRange{1.0, 0.0};
        QColor m_qShadeColor{Qt::gray};
        QColor m_qWireframeColor{Qt::green};
        double m_dLineThickness = 2.0;
        double m_dAlphaValue = 1.0;
        qint64 m_nScalarVariableId = -1;
        qint64 m_nVectorVariableId = -1;
        qint64 m_nThresholdVariableId = -1;
        QVector<int> m_allowedDisplayTypes;
        // The colormap but for its local range, which is the drawable's own
        // (its builds set it): its local fields stay at the defaults. In the
        // look's record, as the drawables of a simulation mostly show one
        // colormap (a record of its own took a word of every drawable).
        SColormap m_qColormap;
        // Bit for bit (a colour's padding included): records that compare
        // equal are interchangeable.
        bool SameAs(const SLook& o) const;
        // The colormap's fields but the local range, bit for bit.
        static bool SameColormap(const SColormap& a, const SColormap& b);
    };
    const SLook& Look() const { return *m_pLook; }
    // Gives the drawable a look with f applied to a copy of its own; nothing
    // changes when f changes nothing.
    template <class F>
    void EditLook(F f)
    {
        SLook q(*m_pLook);
        f(q);
        if (!q.SameAs(*m_pLook))
            m_pLook = SharedLook(q);
    }
    template <class T>
    void SetLook(T SLook::*pField, const T& x)
    {
        EditLook([&](SLook& q) { q.*pField = x; });
    }
    // A record equal to q: one this thread made lately, or a new one.
    static QExplicitlySharedDataPointer<SLook> SharedLook(const SLook& q);
    QExplicitlySharedDataPointer<SLook> m_pLook;
protected:
    // What few drawables hold other than the defaults (vector arrows, a
    // saved colormap, the accumulator of picks from primitive streams, a
    // mirror transform other than the identity, a legend, a pick tree): made
    // by the first write that changes a value; reads see the defaults until
    // then (every zone of a large simulation makes a few dozen drawables).
    struct SRareState
    {
        qint64 m_nVectorPlane = 0;
        qint64 m_nVectorSkip = 0;
        double m_dVectorHeadScale = 0.0;
        double m_dVectorBodyScale = 0.0;
        // What SaveColormap kept; null before the first save (a restore
        // then gives the default colormap and 16 contours).
        std::unique_ptr<SColormap> m_pSavedColormap;
        qint64 m_nSavedContourCount = 16;
        // Pick accumulator.
        qint64 m_nPickVertexCount = 0;
        qint64 m_nPickMode = -1;
        // The pick tree's vertices of the last primitive's corners.
        quint32 m_nPickVertices[3] = {0, 0, 0};
        qint64 m_nPickRingIndex = 0;
        // Null while the mirror transform is the identity.
        std::unique_ptr<STransform> m_pMirrorTransform;
        // The colour legend, made on first request (GetAnnotationColormap).
        std::unique_ptr<CAnnotationColormap> m_pLegend;
        // The pick tree, made on first use (PickTree(): most drawables are
        // never shown, and most shown ones never picked).
        std::unique_ptr<CGLItemTree> m_pPickTree;
    };
    const SRareState& Rare() const { return m_pRare ? *m_pRare : DefaultRare(); }
    SRareState& RareForWrite()
    {
        if (!m_pRare)
            m_pRare = std::make_unique<SRareState>();
        return *m_pRare;
    }
    // Stores x unless it equals (bit for bit) what the field holds.
    template <class T>
    void SetRare(T SRareState::*pField, T x)
    {
        if (std::memcmp(&(Rare().*pField), &x, sizeof(T)) != 0)
            RareForWrite().*pField = x;
    }
    static const SRareState& DefaultRare();
    // The legend if one was made, else null.
    CAnnotationColormap* Legend() const { return m_pRare ? m_pRare->m_pLegend.get() : nullptr; }
    std::unique_ptr<SRareState> m_pRare;
    CModelMatrix m_modelMatrix;
    // What its builds set: the time they read, the local range (the data
    // range of what it shows) and the colour range's extremes with their
    // points (SValueExtremes below). One shared record, never changed in
    // place, null while all hold their defaults (-1, (DBL_MAX, -DBL_MAX) and
    // no extremes), as they stay for every drawable of a case without
    // results; a face and the condition over all of it hold the same.
    struct SValueExtremes;
    struct SBuilt;
    QExplicitlySharedDataPointer<const SBuilt> m_pBuilt;
    double ColormapLocalMin() const;
    double ColormapLocalMax() const;
    // Store the local range, the time: bit for bit, the defaults dropping the
    // record, other values taking one this thread made lately with the same
    // bits, or a new one.
    void SetColormapLocalRange(double dMin, double dMax) { StoreBuilt(GetTimeCode(), dMin, dMax); }
    void StoreTimeCode(double t) { StoreBuilt(t, ColormapLocalMin(), ColormapLocalMax()); }
    void StoreBuilt(double dTimeCode, double dMin, double dMax);
    // Stores the three and the extremes q as above.
    void StoreBuilt(double dTimeCode, double dMin, double dMax, const SValueExtremes& q);
    // The look's colormap, without the local range (its local fields are
    // the defaults).
    const SColormap& SharedColormap() const { return Look().m_qColormap; }
    // The whole record, the local range filled in.
    SColormap Colormap() const
    {
        SColormap q = SharedColormap();
        q.m_dLocalMin = ColormapLocalMin();
        q.m_dLocalMax = ColormapLocalMax();
        return q;
    }
    // SColormap::GetEffectiveRange of Colormap().
    QPair<double, double> EffectiveColormapRange() const
    {
        if (SharedColormap().m_bBindToLocal && ColormapLocalMin() != DBL_MAX)
            return qMakePair(ColormapLocalMin(), ColormapLocalMax());
        return qMakePair(SharedColormap().m_dMin, SharedColormap().m_dMax);
    }
    // Gives the drawable the colormap q: its local range its own, the rest in
    // its look (a record this thread made lately with the same values, or a
    // new one).
    void StoreColormap(const SColormap& q);
    // Stores Colormap() with f applied to it.
    template <class F>
    void EditColormap(F f)
    {
        SColormap q = Colormap();
        f(q);
        StoreColormap(q);
    }
    CDisplayListSlots m_nDisplayLists;
    // The colour range's extremes a build found and the points it took them
    // at, kept in the built record (m_pBuilt; the defaults are (DBL_MAX,
    // -DBL_MAX) at the origin, as for every drawable never built with
    // values): a build works on a copy (ValueExtremes) and stores it back
    // (StoreValueExtremes).
    struct SValueExtremes
    {
        double m_dMinValue = DBL_MAX;
        DVector3D m_dMinPoint;
        double m_dMaxValue = -DBL_MAX;
        DVector3D m_dMaxPoint;
        // Widens the extremes to x, taken at p.
        void Take(double x, const DVector3D& p)
        {
            if (x < m_dMinValue) {
                m_dMinValue = x;
                m_dMinPoint = p;
            }
            if (x > m_dMaxValue) {
                m_dMaxValue = x;
                m_dMaxPoint = p;
            }
        }
        // The values back at (DBL_MAX, -DBL_MAX); the points stay (a build
        // that takes no value keeps those of before).
        void ResetValues()
        {
            m_dMinValue = DBL_MAX;
            m_dMaxValue = -DBL_MAX;
        }
        // Bit for bit.
        bool SameAs(const SValueExtremes& o) const;
    };
    SValueExtremes ValueExtremes() const;
    // Stores q, bit for bit, with the time and local range as they are
    // (StoreBuilt).
    void StoreValueExtremes(const SValueExtremes& q);
    // Sets the values back (SValueExtremes::ResetValues).
    void ResetValueExtremes()
    {
        if (m_pBuilt) {
            SValueExtremes q = ValueExtremes();
            q.ResetValues();
            StoreValueExtremes(q);
        }
    }
    static const SValueExtremes& NoValueExtremes();
    // The record of a plain colour (every value the same, the extremes at one
    // point, the local range that value): the time, the value and the point.
    // Any other is an SFullBuilt (m_bFull). (The plain colour's, one for each
    // of most drawables, takes an allocator step less.)
    struct SBuilt : QSharedData
    {
        virtual ~SBuilt() = default;
        bool m_bFull = false;
        double m_dTimeCode = -1.0;
        double m_dValue = 0.0;
        DVector3D m_dPoint;
        // Bit for bit.
        bool SameAs(double dTimeCode, double dMin, double dMax, const SValueExtremes& q) const;
        SValueExtremes Extremes() const;
        double LocalMin() const;
        double LocalMax() const;
    };
    struct SFullBuilt : SBuilt
    {
        double m_dMin = DBL_MAX;
        double m_dMax = -DBL_MAX;
        double m_dMaxValue = -DBL_MAX;
        DVector3D m_dMaxPoint;
    };
    // Floats where they hold them exactly (CPackedPoint).
    CPackedPoint m_boundsMin;
    CPackedPoint m_boundsMax;
    // The bounds under the transform t, as GetTransformedBounds gives them.
    void TransformBounds(const STransform& t)
    {
        DVector3D dMin = m_boundsMin, dMax = m_boundsMax;
        GetTransformedBounds(t, dMin, dMax);
        m_boundsMin = dMin;
        m_boundsMax = dMax;
    }
    // The pick tree if one was made, else null.
    CGLItemTree* PeekPickTree() const { return m_pRare ? m_pRare->m_pPickTree.get() : nullptr; }
    // The flags, last, so that a kind's own small members take up the room
    // after them. Those set only on the thread that shows the drawable (its
    // setters, a display state read back, the registry) share bytes, the
    // constructor giving them their defaults; those a build writes, on
    // whatever thread it runs, are bytes of their own.
    bool m_bVisible : 1;
    bool m_bForceInvisible : 1;
    bool m_bNodeVisible : 1;
    bool m_bDisplayOnNodes : 1;
    bool m_bDrawWireframe : 1;
    bool m_bDrawShaded : 1;
    bool m_bDrawNodes : 1;
    bool m_bDrawOutlines : 1;
    bool m_bShowHoles : 1;
    bool m_bDrawContours : 1;
    bool m_bDrawVectors : 1;
    bool m_bGeometricColor : 1;
    bool m_bThresholdEnable : 1;
    bool m_bMirrored : 1;
    bool m_bUnlisted : 1; // taken out of the drawable registry
public:
    bool m_bNoHighlight : 1;
protected:
    bool m_bThresholdBuilt = false;
    bool m_bVectorsBuilt = false;
    bool m_bColormapBuilt = false;

    // The legend's binary state; a legend never made writes what a fresh one would.
    QByteArray LegendState() const;
    // Reads a legend record as the legend's ReadDisplayState does. While no
    // legend is made, a record that leaves it as a fresh one would be makes
    // none: a restored drawable with an untouched legend stays without one.
    // (A null record reads as a fresh legend's.)
    bool ReadLegendState(const QByteArray& qData);
    // The legend's record in a drawable's binary state: null for a legend
    // never made or left as a fresh one is. A fresh legend's bytes were most
    // of each drawable's record, and a snapshot or display state of a case
    // of many zones writes one for each of their drawables.
    QByteArray LegendRecord() const;
    // The legend's record as display files keep it: without this run's
    // drawable id (a reader gives the legend its own drawable), so that the
    // same display writes the same bytes in every run.
    QByteArray LegendFileState() const;

private:
    // The six draw flags of a display type, through the virtual setters; stores the type.
    void SetDrawFlags(int nType);
};

// The drawables of one view whose bounds may have changed while it lives:
// their geometry invalidated, their visibility or display modes changed
// (not by their own build: CDrawable::COwnBuildScope). A fit of the view in
// rounds reads it between its rounds. It keeps a bounded number; past that
// it only tells that more changed. Safe to be told from any thread.
class CGeometryWatch
{
public:
    explicit CGeometryWatch(qint64 nViewId);
    ~CGeometryWatch();
    CGeometryWatch(const CGeometryWatch&) = delete;
    CGeometryWatch& operator=(const CGeometryWatch&) = delete;
    struct SChange
    {
        // Never read through: the drawable may be gone since. Its id tells
        // it from a drawable made later at the same address.
        const IDrawable* m_pDrawable;
        qint64 m_nDrawableId;
        qint64 m_nSimulationId;
    };
    // While one lives on this thread, no change made on it is told to any
    // watch: the builds of a fit's round, which give the bounds the fit
    // takes (from the data, or from the build alike).
    class CQuietScope
    {
    public:
        CQuietScope();
        ~CQuietScope();
        CQuietScope(const CQuietScope&) = delete;
        CQuietScope& operator=(const CQuietScope&) = delete;
    };
    // The changes told since the last Take (or Clear), which forget them;
    // false when more changed than were kept (any drawable of the view may
    // have).
    bool Take(std::vector<SChange>& qChanges);
    void Clear();
    // The most changes kept.
    static constexpr int Kept = 4096;

private:
    friend class CDrawable;
    void Tell(const IDrawable* pDrawable, qint64 nDrawableId, qint64 nSimulationId);
    const qint64 m_nViewId;
    std::vector<SChange> m_qChanges;
    bool m_bOverflow = false;
};
