#pragma once
// The OpenGL widget of a 3-D view: its OpenGL start-up, the redraw timer,
// the frame (background, surface pass, vector pass, selection outline, once
// per instance transform of every simulation shown), the orthographic camera
// and its operations, the offscreen render used by screenshots, the scene
// queries (point and rectangle picks, hover candidates, bounds) and the
// mouse and key handling that turns the bindings of the preferences into
// camera moves, selections, point picks and measurements.

#include "core/geometry.h"
#include "core/pointerhash.h"
#include "render/viewer/cameratypes.h"

#include <QBrush>
#include <QElapsedTimer>
#include <QMatrix3x3>
#include <QMatrix4x4>
#include <QMutex>
#include <QOpenGLFunctions>
#include <QOpenGLWidget>
#include <QPoint>
#include <QVector>

#include <memory>
#include <unordered_set>
#include <vector>

#include <cfloat>

class CAnnotationColormap;
class CDrawBatches;
class CGeometryWatch;
class CDrawableSet;
class CLineDrawable;
class CSurfaceShaderProgram;
class IDrawable;
class ISelectable;
class QOpenGLFramebufferObject;
class QPainter;
class QOpenGLTexture;
class QTimer;

class COpenGLDrawer : public QOpenGLWidget, protected QOpenGLFunctions
{
    Q_OBJECT

public:
    // The share of the fitted extent left free on each side by a fit.
    static constexpr double FitMargin = 0.025;
    // A scene whose centre lies farther from (0, 0, 0) than this many times
    // its size is drawn relative to an origin near it (OriginForBox).
    static constexpr double FarFromOriginSizes = 2048.0;

    explicit COpenGLDrawer(QWidget* pParent = nullptr);
    ~COpenGLDrawer() override;

    void SetViewId(qint64 nViewId) { m_nViewId = nViewId; }
    qint64 GetViewId() const { return m_nViewId; }

    // A full redraw: the next frame rebuilds out-of-date geometry.
    void Redraw(bool bImmediate);
    QString GetSystemInfo();
    // qSize, when valid, is the image's logical size (the view's own shape
    // at dScale within a pixel); else the view's size times dScale, rounded.
    QImage RenderImage(int nBackground, bool bAxes, bool bAnnotations, bool bScaling, double dScale,
                       const QSize& qSize = QSize());
    // While a recording holds the pictures (holds nest), a picture rendered
    // at a view's own size stays the view's picture and asks for no frame
    // of the view's own, and a redraw of the recorded view (nViewId) only
    // marks its geometry for the next picture: a recorded frame costs one
    // render. When the last hold ends, each view so held is redrawn.
    static void HoldPictures(bool bHold, qint64 nViewId = -1);
    QRectF PixelRectToView(const QRect& qRect) const;

    // Camera.
    SCameraState GetCameraOperator() const;
    void SetCameraOperator(const SCameraState& qState, qint64 nFitKind);
    void ZoomStep(qint64 nStep, double dX, double dY);
    void Pan(double dX, double dY);
    void RotateAbout(const DVector3D& dPoint, const DVector3D& dAxis, const double& dAngle);
    void RotateAboutViewAxis(const double& dAngle, const DVector3D& dPoint, int nRow);
    void RotateAroundScreen(int nRow, double dAngle);
    void SetViewMatrix(const QMatrix4x4& qMatrix);
    // A new view matrix that keeps the scene point under the view's centre
    // there (the camera operation that takes a matrix).
    void TurnViewMatrix(const QMatrix4x4& qMatrix);
    void FitBox(const DVector3D& dMin, const DVector3D& dMax);
    void ZoomToRect(const QRect& qRect);
    void SetRotationPoint(const DVector3D& dPoint);
    // The rotation point alone, as a restored view state sets it.
    void SetRotationPointQuiet(const DVector3D& dPoint) { m_dRotationPoint = dPoint; }

    // Scene queries. Rectangles are in widget pixels.
    void PickPoint(const QRect& qPixels);
    QVector<ISelectable*> PickSelectablesInRect(QPoint qA, QPoint qB);
    qint64 HitAnnotation(const QPoint& qPoint);
    void UpdateHoverCandidates();
    void PruneHoverCandidates();
    void CycleHoverCandidate();
    void SelectHoverCandidate();
    void ActivateHoverCandidate();
    bool IsSelectActionActive() const;
    void FitAll();
    void FitSelection();
    // FitAll for a view of many drawables whose geometry is not all built
    // (after an import of thousands of zones): the bounds are taken a slice
    // a round, with the event loop's rounds between (from the drawables'
    // data where they need no build, the rest built first), and the fit
    // follows the last slice, so that the camera is the one FitAll gives. Until
    // then the screen's frames show the background only; a grab, a press,
    // a wheel step or a key in the view, a resize, a camera operation and
    // the camera's getters finish the fit first, and a camera set replaces
    // it. A view of few drawables, or with nothing to build, fits at once.
    void FitAllInRounds();
    bool IsFitPending() const { return m_bFitPending; }
    // What the view's vertices are sent relative to (DrawingOrigin while its
    // context is current).
    const DVector3D& GetDrawingOrigin() const { return m_dOrigin; }
    // Fits the view to the scene, or to the selection of the active
    // simulation, with a small margin; out-of-date geometry is built first.
    void FitScene(bool bSelectedOnly);
    // The camera fitted to scene bounds (GetSceneBounds) as FitScene fits it.
    void FitToBounds(DVector3D dMin, DVector3D dMax, bool bSelectedOnly);
    // The bounds of the visible drawables in view coordinates, every
    // instance included; an empty box (min above max) when there are none.
    void GetSceneBounds(DVector3D& dMin, DVector3D& dMax, bool bSelectedOnly) const;
    // Widens [dMin, dMax] by the visible drawables of the selectables under
    // each transform (model coordinates); true when any contributed.
    bool AccumulateBounds(const QList<ISelectable*>& qSelectables, const QList<QMatrix4x4>& qTransforms,
                          DVector3D& dMin, DVector3D& dMax) const;

    // Input actions.
    void UpdateCursor();
    void ShowPointInfo();
    void EmitPointSelected();
    void SelectInBox();
    void SelectOnBox();
    void ChangeAxis();
    void FocusRotation();
    bool IsBoxActionActive() const;
    bool IsHoverWanted() const;
    bool IsPointInfoWanted() const;
    bool HasSeveralHoverCandidates() const { return m_qHoverCandidates.size() > 1; }
    // The frame counts as interactive (reduced overlays) while a drag moves
    // the camera or within 200 ms of a wheel step.
    bool IsInteracting() const;

    OglMouseMode_e GetMouseMode() const { return m_eMouseMode; }
    const QVector<ISelectable*>& GetHoverCandidates() const { return m_qHoverCandidates; }
    int GetHoverIndex() const { return m_nHoverIndex; }
    bool IsPointPicked() const { return m_bPointPicked; }
    const DVector3D& GetPickPosition() const { return m_dPickPosition; }
    const IVector3D& GetPickIJK() const { return m_nPickIJK; }
    const QRect& GetRubberBand() const { return m_qRubberBand; }
    CLineDrawable* GetMeasureLine() const { return m_pMeasureLine; }
    const QVector<int>& GetHeldKeys() const { return m_qHeldKeys; }
    qint64 GetPressedAnnotationId() const { return m_nPressedAnnotationId; }

    const QMatrix4x4& GetProjectionMatrix() const { SettleFit(); return m_qProjectionMatrix; }
    const QMatrix4x4& GetViewMatrix() const { SettleFit(); return m_qViewMatrix; }
    const DVector3D& GetRotationPoint() const { return m_dRotationPoint; }
    double GetLeft() const { SettleFit(); return m_dLeft; }
    double GetRight() const { SettleFit(); return m_dRight; }
    double GetTop() const { SettleFit(); return m_dTop; }
    double GetBottom() const { SettleFit(); return m_dBottom; }
    qint64 GetViewWidth() const { return m_nViewWidth; }
    qint64 GetViewHeight() const { return m_nViewHeight; }
    int GetRedrawKind() const { return m_nRedrawKind; }
    // Whether the last frame for the screen left geometry or lists to build
    // to the next frames (which it asked for).
    // A fit being built (FitAllInRounds) counts as builds left.
    // So does a frame being drawn in rounds.
    bool HasBuildsLeft() const { return m_bBuildsLeft || m_bFitPending || m_pRoundsFrame || m_bFrameAfterRounds; }
    // How the view draws while its camera is moved with the mouse: 0 as
    // usual, 1 as wireframe, 2 as bounding boxes.
    int GetDemotionMode() const { return m_nDemotionMode; }
    void SetDemotionMode(int nMode) { m_nDemotionMode = nMode; }
    int GetTimerInterval() const;
    const SCameraOperator& GetLastOperator() const { return m_LastOperator; }
    bool IsMaskTargetCreated() const { return m_pMaskTarget != nullptr; }
    QSize GetMaskTargetSize() const;
    // How many batches (runs of like drawables drawn from one list) the
    // view keeps from its last frame.
    size_t GetBatchCount() const;
    // Of them, those of the highlight sub-passes (the selected and the
    // previewed drawables).
    size_t GetHighlightBatchCount() const;
    // How many frames found their highlight changes in a few selectables'
    // drawables and sorted only those again.
    int GetHighlightRegroups() const { return m_nHighlightRegroups; }
    // How many frames (at once or in rounds) walked the view's drawables for
    // stale geometry.
    int GetStaleWalks() const { return m_nStaleWalks; }
    // How many frames (at once or in rounds) sorted the view's drawables
    // into their groups (the others took those kept from a frame or from
    // the rounds between frames).
    int GetGroupSorts() const { return m_nGroupSorts; }
    // Whether a round between frames is queued, and whether those rounds
    // keep the groups they plan for the next frame.
    bool IsBuildRoundQueued() const { return m_bBuildRoundQueued; }
    bool IsKeepingRoundsGroups() const;

    // From how many drawables a view's frames for the screen are drawn in
    // rounds, the time a round takes, and how many drawables a round's
    // chunk of a group holds at least (a comparison of pictures drawn in
    // rounds and at once sets them low); without arguments, as the program
    // draws.
    static constexpr int RoundsFromDrawables = 262144;
    static constexpr int RoundMilliseconds = 30;
    static constexpr int RoundChunkDrawables = 2048;
    static void SetRoundsFrames(int nFromDrawables = RoundsFromDrawables, int nRoundMilliseconds = RoundMilliseconds,
                                int nChunk = RoundChunkDrawables);
    // The first of those alone; answers the count before.
    static int SetRoundsFromDrawables(int nFromDrawables);
    // The milliseconds a frame for the screen drawn at once spends on builds
    // before it leaves the rest to the next frames (a task that paints the
    // views in its own rounds of events shortens them); answers the time
    // before. Without an argument, as the program draws.
    static constexpr int FrameBuildMilliseconds = 50;
    static int SetFrameBuildSlice(int nMilliseconds = FrameBuildMilliseconds);
    // Whether a frame drawn in rounds is being drawn or waits to be shown.
    bool IsFrameInRounds() const { return m_pRoundsFrame != nullptr; }
    // From how many drawables of its active simulation a view keeps the
    // boxes of their picks in an index (made while the view is idle, or by
    // the first pick that finds none), which rectangle picks ask instead of
    // walking every drawable; without an argument, as the program does.
    // Whether the view's index answers for the scene as it is now (its
    // boxes gathered, ordered or still being ordered).
    static constexpr int PickIndexFromDrawables = 65536;
    static void SetPickIndexFrom(int nFromDrawables = PickIndexFromDrawables);
    // A rectangle pick files the pick trees it reaches on as many of the
    // pool's threads as have this many trees each (for tests and benches).
    static constexpr int PickFilingPerThread = 64;
    static void SetPickFilingPerThread(int nTrees = PickFilingPerThread);
    bool HasPickIndex() const;
    // From how many drawables a frame for the screen whose only change
    // since the frame shown is a highlight (a selection or preview) redraws
    // only the rectangle the changed drawables cover (of the picture a
    // whole frame draws, pixel for pixel); without an argument, as the
    // program does. How many frames were so redrawn.
    static constexpr int DamageFromDrawables = 65536;
    static void SetDamageFrom(int nFromDrawables = DamageFromDrawables);
    int GetDamageFrames() const { return m_nDamageFrames; }
    bool IsLastFrameInPart() const { return m_bLastFrameInPart; }

    // The resize hook; public so that a layout-less caller can drive it.
    void resizeGL(int w, int h) override;

    // Overlays painted over the frame with its painter, in widget pixels.
    // The colour legends of every drawable and simulation of the view.
    void DrawAnnotations(QPainter& qPainter);
    // The axes triad of the view orientation in the lower left corner.
    void DrawAxes(QPainter& qPainter);
    void DrawAxesTriad(QPainter& qPainter, const QPoint& qOrigin, int nLength, bool bDot, double dScale);
    // A small triad at the rotation point.
    void DrawRotationMarker(QPainter& qPainter, const DVector3D& dPoint);
    // The length scale along the bottom.
    void DrawScaleBar(QPainter& qPainter);
    // The "Min" and "Max" marks of the extreme points.
    void DrawExtremeLabels(QPainter& qPainter);
    // The rectangle of a box action.
    void DrawRubberBand(QPainter& qPainter);
    // The widget pixel of a model point (depth ignored); false when the view
    // rectangle is degenerate or the pixel lies beyond any widget.
    bool ProjectToPixel(const DVector3D& dPoint, QPoint& qPixel) const;

    bool m_bActive = false;

signals:
    void SignalCameraChange(CameraOperator_e, SCameraOperator);
    void SignalMode(OglMouseMode_e);
    void SignalActivated();
    void SignalPopupMenu();
    void SignalPointSelected(DVector3D, IVector3D);

public slots:
    void SlotCameraChange(CameraOperator_e eKind, SCameraOperator qOperator);
    void SlotMode(OglMouseMode_e eMode);
    void SlotTimerUpdate();
    void SlotSelectableDeleted(ISelectable* pSelectable);
    void SlotSelectableCreated(ISelectable* pSelectable);

protected:
    // Mouse and key state, kept by the input handling and read by the timer.
    bool m_bHover = false;
    bool m_bLeftButton = false;
    bool m_bMiddleButton = false;
    bool m_bRightButton = false;
    // A click was let go of in the view: the frame that answers it (a
    // selection shown) is drawn at once, not in rounds.
    bool m_bAnswerClick = false;
    QVector<int> m_qHeldKeys;

    void initializeGL() override;
    void paintGL() override;
    void paintEvent(QPaintEvent* pEvent) override;
    void mousePressEvent(QMouseEvent* pEvent) override;
    void mouseReleaseEvent(QMouseEvent* pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
    void mouseMoveEvent(QMouseEvent* pEvent) override;
    void wheelEvent(QWheelEvent* pEvent) override;
    void keyPressEvent(QKeyEvent* pEvent) override;
    void keyReleaseEvent(QKeyEvent* pEvent) override;
    bool event(QEvent* pEvent) override;

    // Whether the mouse action (numbered as in the action-name table) is
    // held now: the binding of the current key preset against the buttons,
    // the drag direction and the held keys.
    virtual bool IsActionActive(int nAction) const;

    // False, drawing nothing, when a frame asked to redraw its damage
    // rectangle alone (m_bDamageFrame) finds more than the highlights changed.
    bool RenderFrame();
    // Texture unit 0 as the passes draw: the default 2-D texture and the
    // colormap's 1-D texture.
    void BindPassTextures();
    // The visible drawables of the pass, per simulation of the view in its
    // order (one walk over the registry finds those of both passes).
    using PassDrawables = std::vector<std::vector<IDrawable*>>;
    // The visible drawables of the surface pass (and of the line pass when
    // asked), each asked its pass once: for a frame less those it left to
    // build, between frames less those not built yet.
    // pGroupsByStamp: whether every drawable walked groups by its stamp.
    void CollectPasses(const QVector<qint64>& qSimulations, bool bBetweenFrames, PassDrawables& qSurfacePass,
                       PassDrawables* pLinePass, bool* pGroupsByStamp = nullptr) const;
    // nKept: the pass's place in the kept frame (0 surface, 1 line), whose
    // groups are drawn as they are when bKept, else sorted again.
    void DrawPass(int nProgramKind, bool bDrawMeasureLine, const QVector<qint64>& qSimulations,
                  const PassDrawables& qDrawables, int nKept, bool bKept);
    // What the last frame collected and sorted into groups, with what they
    // were made from: a frame finding all of it unchanged (the registry's
    // lists, no drawable's state changed, no highlight change, the same
    // switches, instances, display type order and drawing path) draws the
    // same groups without walking the drawables again.
    struct SKeptFrame;
    std::unique_ptr<SKeptFrame> m_pKeptFrame;
    void DrawHighlightOutline();
    // Runs of like small drawables drawn from one list each.
    std::unique_ptr<CDrawBatches> m_pBatches;
    // Sorts a pass's drawables into the groups DrawPass draws in turn (per
    // simulation: the opaque, then the translucent ones of each display
    // type of the order, then the selected and the previewed ones).
    void SortIntoGroups(const PassDrawables& qDrawables, const std::vector<bool>& qHasInstances, bool bOutlineMode,
                        std::vector<std::vector<IDrawable*>>& qGroups) const;
    // Whether the kept frame's groups of both passes are what sorting its
    // passes anew makes (for assertions).
    bool KeptGroupsAsSorted(const SKeptFrame& k) const;
    // The kept frame brought up to the highlight count nEpoch when the
    // changes since its own count were flags of a few selectables: the
    // drawables below them sorted again into the kept groups, in place and
    // in order, and the kept batch runs of the others carried to the new
    // count. False when the changes were of another kind or reached too
    // many drawables: the frame sorts them all.
    bool UpdateKeptHighlights(SKeptFrame& k, quint64 nEpoch);
    // What a kept frame is kept under for each simulation of the view: its
    // highlight switches and whether it is drawn in instances.
    void KeptFrameSwitches(const QVector<qint64>& qSimulations, std::vector<int>& qSwitches,
                           std::vector<bool>& qHasInstances) const;
    // Whether the kept frame's walk for builds, which found none, holds for
    // a frame of these simulations now; qTimes gets their times.
    bool KeptFrameNoneStale(const QVector<qint64>& qSimulations, std::vector<double>& qTimes) const;
    // Whether qLists (one per simulation of qSimulations) are still the
    // drawable registry's lists of the view, shared.
    bool ListsStillRegistered(const std::vector<QVector<IDrawable*>>& qLists, const QVector<qint64>& qSimulations) const;
    int m_nHighlightRegroups = 0;
    int m_nStaleWalks = 0;
    int m_nGroupSorts = 0;
    // The groups of one simulation of a pass (pGroups, nGroups of them)
    // sorted again for the drawables of qChanged, the others as they were;
    // the batch id blocks of the changed ones found in the pass are added
    // to qBlocks.
    void RegroupChanged(const std::vector<IDrawable*>& qPass, bool bHasInstances, bool bOutlineMode,
                        const CDrawableSet& qChanged, std::vector<IDrawable*>* pGroups,
                        std::vector<qint64>& qBlocks) const;
    // Between frames, once the geometry is built: the batches the next
    // frame's surface pass draws, compiled for the round's slice (the rest
    // by the next rounds), so that the frame after them draws them all.
    // The walk itself goes a slice of nMilliseconds (of qRound's clock) a
    // round, from where the last round left it (a walk of a hundred
    // thousand zones' drawables held the loop for seconds); whether it is
    // done.
    // qWalked: the drawables at nWalkedFrom and after of that list were
    // asked by the walk for builds just before, none built after them nor
    // anything else run since: those visible and not pending were found
    // built then and are not asked again (each ask reads a record of its
    // own, a tenth of the plan at 8,000 zones).
    bool PlanBatchesBetweenFrames(const QElapsedTimer& qRound, int nMilliseconds,
                                  const QVector<IDrawable*>& qWalked = QVector<IDrawable*>(), int nWalkedFrom = 0);
    bool m_bBatchesPlanned = false;
    // Where the rounds' walk stands, with what it was started from.
    struct SBatchPlanRounds;
    std::unique_ptr<SBatchPlanRounds> m_pPlanRounds;
    // Drawables looked at between two looks at the clock, and the end of a
    // chunk of a group from nAt: cut only between drawables of two id
    // blocks (no batch run spans them), so the runs planned chunk by chunk
    // are those of the whole group.
    static constexpr int PlanChunk = 2048;
    // The batches the plans between frames gather before they compile them
    // (CDrawBatches::CompileGathered): some 16,000 small drawables.
    static constexpr size_t GatheredBatches = 32;
    static size_t PlanChunkEnd(const std::vector<IDrawable*>& qGroup, size_t nAt, size_t nChunk);
    // The same walk for a frame drawn in rounds (pFrame: its own rounds,
    // which collect the line pass too and keep the groups once done, and
    // compile no batch; bLeaveStale: the frame left builds, and what is
    // stale is not drawn).
    bool PlanBatchesBetweenFrames(const QElapsedTimer& qRound, int nMilliseconds,
                                  std::unique_ptr<SBatchPlanRounds>* pFrame, bool bLeaveStale,
                                  const QVector<IDrawable*>& qWalked = QVector<IDrawable*>(), int nWalkedFrom = 0);

    // A frame for the screen of a view of very many drawables, drawn over
    // several event rounds (a whole frame of a hundred thousand zones held
    // the loop for seconds): its stale builds, its groups and its passes a
    // slice a round, into the view's own image, which the view shows once
    // complete; until then the screen keeps the last image shown. A frame
    // while the camera is moved with the mouse, a wheel step or a held key,
    // a grab and a view of fewer drawables draw at once, as before; a
    // change of the camera or the scene between two rounds starts the
    // rounds again. The image is that of the whole frame.
    struct SRoundsFrame;
    struct SRoundsScene;
    // The pick boxes' index and what it was made from (opengldrawerinput.cpp).
    struct SPickIndex;
    struct SPickOrder;
    std::shared_ptr<SPickIndex> m_pPickIndex;
    void QueuePickIndex();
    void PickIndexRound();
    // Whether the pick index's walk holds the loop's rounds or is about to
    // (not while a pool thread orders it).
    bool PickIndexUnderWay() const;
    // The places in qDrawables (the active simulation's list) of the
    // drawables a pick in the rectangle must ask, in order; false when the
    // index does not answer for the scene or nSimulation is not the active
    // one (then every drawable is asked).
    bool PickIndexPlaces(qint64 nSimulation, const QVector<IDrawable*>& qDrawables, const DMatrix4x4& m,
                         const DVector3D& dLow, const DVector3D& dHigh, std::vector<int>& qPlaces);
    // The index's steps: whether a walk may start (nothing left to build),
    // its start, its walk for a round (to the end when nMilliseconds < 0;
    // true once done), the ordering queued, and the ordered copy taken.
    bool PickIndexMayStart(qint64 nActive, const QVector<IDrawable*>& qList) const;
    void DropPickIndexWalk(SPickIndex& x);
    void StartPickIndexWalk(SPickIndex& x, qint64 nActive, const QVector<IDrawable*>& qList, quint64 nUnregistered);
    bool WalkPickIndex(SPickIndex& x, int nMilliseconds);
    void OrderPickIndex(SPickIndex& x);
    void AdoptOrderedPickIndex(SPickIndex& x);
    QTimer* PickIndexTimer(SPickIndex& x);
    // What the pick index's walk found of the drawables it asked: every one
    // of nSimulation's list draws within its grown box, at nTouches.
    void NoteAllWithinGrownBoxes(qint64 nSimulation, const QVector<IDrawable*>& qList, quint64 nTouches);
    std::unique_ptr<SRoundsFrame> m_pRoundsFrame;
    // The image the last frame in rounds was drawn into, for the next one
    // (a view's frames during an import made one each, of the view's size,
    // with its depth); let go of when the view goes idle.
    std::unique_ptr<QOpenGLFramebufferObject> m_pSpareRoundsTarget;
    // What the frame on screen was drawn from, when it is a whole frame of
    // the view (at once or in rounds) that left nothing to build, and a
    // view of many drawables: a frame whose only change since is a
    // highlight redraws the pixels the changed drawables cover, within a
    // rectangle (m_qDamage, in frame-buffer pixels from the lower left).
    struct SShownFrame;
    std::unique_ptr<SShownFrame> m_pShown;
    bool m_bDamageFrame = false;
    // Whether the redraw of the damage may pass over what misses it: every
    // drawable of the passes draws within its grown box and sets the state
    // it reads, so one left out changes nothing the others draw.
    bool m_bDamageSkips = false;
    QRect m_qDamage;
    QSize m_sDamagePixels;
    int m_nDamageFrames = 0;
    bool m_bLastFrameInPart = false;
    // The damage rectangle of the next frame for the screen; false when
    // the frame is to be drawn whole.
    bool FindDamage(QRect& qDamage);
    // After a frame for the screen: the frame on screen is whole and may be
    // redrawn in part (bWhole), or not.
    void NoteShownFrame(bool bWhole);
    // Walks the kept frame's passes for whether each draws within its grown
    // box for up to nMilliseconds (none: only sees whether the answer is
    // known); true once it is known.
    bool WalkSkips(SKeptFrame& k, int nMilliseconds);
    void SkipsRound();
    static constexpr int SkipsRoundMs = 5;
    bool m_bSkipsRoundQueued = false;
    // Whether a box (model coordinates of qModelView) with lines as thick as
    // dLineThickness, and points when bPoints, may put a fragment into the
    // damage rectangle.
    bool MeetsDamage(const DVector3D& dMin, const DVector3D& dMax, double dLineThickness, bool bPoints,
                     const QMatrix4x4& qProjectedModelView) const;
    bool DrawableMeetsDamage(const IDrawable* p, const QMatrix4x4& qProjectedModelView) const;
    // What the overlays are drawn from now, into s; false when they may
    // draw otherwise with nothing of it changed (legends, the marker that
    // shows for a while, extreme points, a box action), or the frame moves.
    bool StillOverlays(SShownFrame& s) const;
    // How far beyond its box a drawable's fragments may lie, in pixels (of
    // its lines, and its points when bPoints).
    double DamageGrowth(double dLineThickness, bool bPoints) const;
    bool m_bRoundsQueued = false;
    // The context whose driver has copied an image of the frame in rounds'
    // formats once (it makes its copy routine with the first copy).
    const void* m_pRoundsCopyWarmed = nullptr;
    // The widget's frame buffer was made anew (a resize): it shows nothing
    // to keep, and the frame in rounds shows the background meanwhile.
    bool m_bRoundsShownLost = false;
    // Whether the paint is one of such a frame's (started, held or shown).
    // The measuring line over the pass drawn with pProgram.
    void DrawMeasureLine(CSurfaceShaderProgram* pProgram, const QMatrix4x4& qView, double dScale);
    // The end of a frame shown on screen: what it left queued, the overlays.
    void FinishFrame(QPainter& qPainter, bool bInteracting, bool bBuildsLeft);
    bool PaintInRounds();
    SRoundsScene CurrentRoundsScene() const;
    void StartRoundsFrame();
    void QueueRoundsFrameRound();
    void RoundsFrameRound();
    // The slices of the frame's phases within the round; whether each is done.
    bool RoundsStaleSlice(const QElapsedTimer& qRound, int nMilliseconds);
    bool RoundsDrawSlice(const QElapsedTimer& qRound, int nMilliseconds);
    void ShowRoundsFrame();
    // A copy of a few pixels between two images of the frame in rounds'
    // formats, in an event round of its own.
    void WarmRoundsCopy();
    // The frame in rounds f, complete and shown, kept for the next frame as
    // a frame at once keeps its own (its passes, groups and what they were
    // made from), when it built all it met; otherwise the kept frame stays
    // as it was.
    void KeepRoundsFrame(SRoundsFrame& f);
    // The groups of the frame in rounds f taken from the kept frame, as a
    // frame at once takes them (brought to the highlight count when a few
    // selectables changed), when nothing they were made from changed and f
    // left no builds; whether they were. The kept frame lends them: it is
    // not taken again until the frame keeps them back.
    bool PlanFromKeptFrame(SRoundsFrame& f);
    void DropRoundsFrame();
    // The groups the rounds between frames collected for their batches, all
    // of the view's drawables built, kept for the frame after the rounds (at
    // once or in rounds) as a frame keeps its own, when they may serve it
    // (m_bKeep). The plan is let go of either way.
    void KeepBetweenFramesPlan();

private:
    struct SInstanceMatrices
    {
        QVector<QMatrix4x4> m_qModelView;
        QVector<QMatrix3x3> m_qNormal;
    };

    void MakeCurrentOnce();
    // The work drawables put off until the view is idle, in the view's
    // context (queued by the frame that asked for it).
    void BuildLateLists();
    bool m_bLateBuildQueued = false;
    // Builds the geometry of the view's drawables that is out of date; in a
    // frame's build slice, those left for a later frame are put in
    // m_qBuildsLeft (drawn by no pass until built).
    // Whether it found nothing to build.
    bool UpdateStaleGeometry();
    // Whether the frame being drawn is one of the screen's, painted from the
    // event loop (not a grab): it builds in slices.
    bool m_bScreenFrame = false;
    // The drawables whose stale geometry the frame left to a later one, and
    // whether a frame left any build (the next frame then looks again).
    // (A flat set: a frame after a fit of thousands of zones leaves most of
    // a hundred thousand drawables, each looked up again by the walk.)
    TPointerSet<const IDrawable*> m_qBuildsLeft;
    bool m_bBuildsLeft = false;
    // Builds, between frames, what a frame left (a slice a round), then
    // asks for the frame that draws it; the view's list the last round
    // walked (held, so that a list changed since is told by its data) and
    // how many of its drawables the rounds have looked at.
    void BuildBetweenFrames();
    // Starts those rounds from the view's first drawable, unless they are
    // under way.
    void QueueBuildRounds();
    bool m_bBuildRoundQueued = false;
    // Set at the end of a fit in rounds: the screen's frames show the
    // background until the rounds between frames have built what the fit
    // left (input in the view and camera operations end it,
    // DrawBuiltSoFar).
    bool m_bFrameAfterRounds = false;
    void DrawBuiltSoFar();
    // SetCameraOperator without it (the view's own camera changes: an
    // image's size, a camera set before the view had one).
    void SetCameraState(const SCameraState& qState, qint64 nFitKind);
    // Whether the screen's last frame showed only the background (a fit or
    // the builds it left under way).
    bool m_bShowsBackground = false;
    QVector<IDrawable*> m_qBuildRoundList;
    void DropBuildRoundList();
    int m_nBuildRoundCursor = 0;
    // The fit of FitAllInRounds: a slice of its builds and bounds a round,
    // and the fit itself after the last (what is left of them at once, when
    // something needs the fitted camera).
    void FitRound();
    void FinishPendingFit();
    // A slice of the fit's work (no longer than nMilliseconds, all of it
    // when negative); true once the fit is made.
    bool FitSlice(int nMilliseconds);
    // What the camera's readers (the getters among them) call first: the
    // fit a view asked for is made before its camera is read. A drawer is
    // never made const, so the const getters may finish it; and a fit is
    // never entered from within itself (a slice's own builds, its
    // FitToBounds, or an event loop run inside it that reads the camera
    // read it as it stands, and the rounds' timer waits for the slice).
    void SettleFit() const
    {
        if (m_bFitPending && !m_bFitSlicing)
            const_cast<COpenGLDrawer*>(this)->FinishPendingFit();
    }
    // Set while FitSlice runs.
    bool m_bFitSlicing = false;
    // Whether a visible drawable of the view has geometry to build.
    bool HasStaleGeometry() const;
    bool m_bFitPending = false;
    bool m_bFitRoundQueued = false;
    // Since the fit's last round ended (or the fit began): what the loop
    // spent meanwhile on other work.
    QElapsedTimer m_qSinceFitRound;
    // The shortened rounds in a row.
    int m_nFitShortRounds = 0;
    // The bounds taken so far, simulation by simulation of the view
    // (m_nFitSimulation the one at hand, m_nFitCursor its next selectable).
    void StartFitBounds();
    int m_nFitCursor = 0;
    int m_nFitSimulation = 0;
    double m_dFitMin[3] = {DBL_MAX, DBL_MAX, DBL_MAX};
    double m_dFitMax[3] = {-DBL_MAX, -DBL_MAX, -DBL_MAX};
    // The drawables the bounds so far took: a drawable that several
    // selectables share (a zone's faces are its envelope's too) adds
    // nothing the second time. An open-addressed set of (drawable, id), at
    // most three quarters full, whose places come in zeroed as they are
    // first touched: the set made for a view of millions of drawables when
    // a fit starts costs no wait for clearing it at once (it held the
    // window for a tenth of a second after an import of 100,000 zones).
    struct SCountedDrawables
    {
        // A drawable is found by its id first: the first one counted under
        // an id sits in a page of ids, 4,096 to a page, made when an id of
        // it is counted (ids are handed out in turn, and the fit's walk
        // meets them nearly in that order). A second drawable under an id
        // already taken (ids may be set), and an id past the pages' reach,
        // go to the table of pairs below. (A table of pairs alone, 4 MB for
        // the 144,000 faces of an 8,000-zone import, missed the cache for
        // nearly every drawable of the fit's walk.)
        static constexpr int PageBits = 12;
        static constexpr qint64 PageCount = qint64(1) << 16;
        std::vector<PointerHash::TZeroedArray<const IDrawable*>> m_qPages;
        struct SSlot
        {
            const IDrawable* m_pDrawable;
            qint64 m_nId;
        };
        PointerHash::TZeroedArray<SSlot> m_qSlots;
        size_t m_nCount = 0;
        // Whether it was not counted yet (it is now).
        bool Insert(const IDrawable* p, qint64 nId);
        // Room for n pairs in the table without growing.
        void Reserve(size_t n);
        bool Contains(const IDrawable* p, qint64 nId) const;
        void Clear();

    private:
        bool InsertPair(const IDrawable* p, qint64 nId);
        bool ContainsPair(const IDrawable* p, qint64 nId) const;
    };
    SCountedDrawables m_qFitCounted;
    // Set by selectables made, deleted or updated while the rounds run:
    // what they bounded may have changed, and the bounds start again (twice
    // at most; then they are taken at once). So does a change of what the
    // last round's bounds were taken under (CurrentFitScene), or of a
    // drawable they took (m_pFitWatch).
    bool m_bFitSceneChanged = false;
    struct SFitScene
    {
        QMatrix4x4 m_qView;
        QVector<qint64> m_qSimulations;
        QVector<QList<QMatrix4x4>> m_qTransforms;
        QVector<double> m_qTimes;
        bool operator==(const SFitScene& o) const;
    };
    // The view matrix, the view's simulations, their instance transforms
    // and times.
    SFitScene CurrentFitScene() const;
    SFitScene m_sFitScene;
    int m_nFitRestarts = 0;
    // The view's drawables whose bounds changed since the last round, while
    // a fit is pending (told from any thread, not by the rounds' own
    // builds); and whether one of them is among those the bounds so far
    // took (m_qFitCounted), or of a simulation before the one at hand.
    std::unique_ptr<CGeometryWatch> m_pFitWatch;
    bool FitTookChangedDrawable(const QVector<qint64>& qSimulations);
    // Hands back to the system what the view's frames, geometry builds and
    // list compiles left freed or held, once the view has drawn nothing for
    // a moment (after rotating, after a new surface's list) and nothing is
    // left to compile.
    void ReturnFreedMemory();
    // Notes the times of the view's simulations a frame for the screen
    // showed; a new time step of the same simulations holds the hand-back
    // of freed heap for a while (ReturnFreedMemory).
    void NoteShownTimes();
    QVector<qint64> m_qShownSimulations;
    std::vector<double> m_qShownTimes;
    bool m_bHeapHoldWaiting = false;
    // Lets the driver reuse, and so empty, every frame slot it keeps the
    // binned work of a queued frame in; no pixel changes.
    void RetireDriverFrames();
    QTimer* m_pIdleTimer = nullptr;
    // The timers of the fit's rounds, of the rounds between frames and of
    // the frame after them: single shot, as TurnTimer makes them, started
    // with no interval (a turn of the loop between two rounds, the window
    // system's events and the other timers handled first) or, for a round
    // that only waits, with a short one.
    QTimer* TurnTimer();
    QTimer* m_pFitRoundTimer = nullptr;
    QTimer* m_pBuildRoundTimer = nullptr;
    QTimer* m_pFrameAfterRoundsTimer = nullptr;
    void RebuildProjection();
    void CameraChanged();
    void Fatal(const QString& sMessage, const QString& sConsole);
    // Of the model-view sent (SentModelView).
    bool IsCulled(const IDrawable* pDrawable, const QMatrix4x4& qModelView) const;
    // Drawing relative to the view's origin (m_dOrigin, zero while the scene
    // lies near (0, 0, 0)): the projection sent is the view's rectangle about
    // its centre, and the model-view sent is T(-centre) * view * t * T(origin)
    // formed in double, so both stay small far from (0, 0, 0). With the
    // origin zero, today's matrices as they are.
    bool DrawsFromOrigin() const { return !(m_dOrigin == DVector3D(0.0, 0.0, 0.0)); }
    QMatrix4x4 SentProjection() const;
    QMatrix4x4 SentModelView(const QMatrix4x4& qView, const QMatrix4x4& t) const;
    // The origin for a fit to the box (view coordinates): zero while the box
    // lies near (0, 0, 0) for its size, else its centre rounded; the current
    // origin while it is still near the box.
    DVector3D OriginForBox(const DVector3D& dMin, const DVector3D& dMax) const;
    // A new origin: every drawable of the view built for the old one is built
    // again, the batches too.
    void SetOrigin(const DVector3D& dOrigin);
    // Steps 5 to 9 of a frame: legends, axes, rotation marker, scale bar,
    // extreme labels and rubber band, as the frame and the preferences ask.
    void DrawOverlays(QPainter& qPainter, bool bInteracting);
    // Turns the depth test off when the view's own context is current.
    void DisableDepthTestForOverlay();
    QBrush BackgroundBrush() const;

    // Input helpers.
    void ButtonsFrom(Qt::MouseButtons eButtons);
    // The current hover candidate when it takes input itself; null otherwise.
    ISelectable* InteractiveCandidate();
    ISelectable* CurrentHoverCandidate();
    void PixelsToView(const QPoint& qA, const QPoint& qB, DVector3D& dLow, DVector3D& dHigh) const;
    DMatrix4x4 PickProjection() const;
    void SelectCandidate(ISelectable* pCandidate, bool bToggle);
    void SetMeasureLineVisible(bool bVisible);
    void MeasurePress();
    void MeasureMove();
    QString DistanceText(const char* sFormat) const;
    QString PointInfoText() const;
    void SelectByBox(bool bWhollyInside);
    void ShowStatus(const QString& sText) const;
    void SetMouseMode(OglMouseMode_e eMode);

    QMutex m_qFrameMutex;
    qint64 m_nViewId = -1;
    OglMouseMode_e m_eMouseMode = MouseModeNormal;
    int m_nDemotionMode = 0;
    QTimer* m_pRedrawTimer = nullptr;
    QVector<int> m_qDisplayTypeOrder;

    qint64 m_nViewWidth = -1;
    qint64 m_nViewHeight = -1;
    double m_dLeft = -2.0;
    double m_dRight = 2.0;
    double m_dTop = 2.0;
    double m_dBottom = -2.0;
    double m_dNear = -2000.0;
    double m_dFar = 2000.0;
    QMatrix4x4 m_qProjectionMatrix;
    QMatrix4x4 m_qViewMatrix;
    QMatrix3x3 m_qNormalMatrix;
    DVector3D m_dOrigin{0.0, 0.0, 0.0};
    DVector3D m_dRotationPoint;
    DVector3D m_dRotationAxis;
    double m_dRotationSpeed = 0.0;
    double m_dScreenRotationSpeed = 0.0;
    double m_dPanVelocity[2] = {0.0, 0.0};
    bool m_bPendingCamera = false;
    SCameraState m_PendingCamera;
    qint64 m_nPendingFitKind = -1;

    QRect m_qRubberBand;
    QPoint m_qPointerPos;
    QPoint m_qPointerGlobalPos;
    QPoint m_qDragOrigin;
    SCameraOperator m_LastOperator;
    QVector<ISelectable*> m_qHoverCandidates;
    int m_nHoverIndex = -1;
    qint64 m_nPressedAnnotationId = -1;
    CAnnotationColormap* m_pPressedAnnotation = nullptr;
    CLineDrawable* m_pMeasureLine = nullptr;
    qint64 m_nMeasureEnd = -1;

    // The last point pick.
    bool m_bPointPicked = false;
    QString m_sPickLabel;
    DVector3D m_dPickPosition;
    IVector3D m_nPickIJK;
    QString m_sPickValueName;
    double m_dPickValue = DBL_MAX;
    QString m_sPickValueText;

    QOpenGLTexture* m_pDefaultTexture = nullptr;
    // The 1-D texture into which the drawables upload their colour tables,
    // bound on unit 0 with the default texture; 0 until initializeGL.
    quint32 m_nColormapTexture = 0;
    QOpenGLFramebufferObject* m_pMaskTarget = nullptr;
    bool m_bOffscreen = false;
    // A camera change that asks for no frame (a held picture's render).
    bool m_bQuietCamera = false;
    // Remembers the view for the redraw at the end of the holds; false when
    // no hold is on.
    bool KeepHeld();
    QBrush m_qOffscreenBrush;
    bool m_bOffscreenAxes = false;
    bool m_bOffscreenAnnotations = false;
    bool m_bOffscreenScaling = false;
    int m_nRedrawKind = 0;
    qint64 m_nLastWheelTime = 0;
    qint64 m_nMarkerTime = 0;
    bool m_bHasSimulation = false;
    bool m_bSimulationsChanged = true;
    // A repaint was asked for a deleted selectable since the last paint: the
    // selectables of a removal are told of one by one, and one ask will do.
    bool m_bRepaintAskedOnDeletion = false;
};
