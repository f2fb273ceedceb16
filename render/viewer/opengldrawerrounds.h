#pragma once
// What a view's walks and frames in rounds keep from one event round to the
// next (COpenGLDrawer's own: its frame code alone includes this).

#include "render/viewer/opengldrawer.h"

#include <QBrush>
#include <QColor>
#include <QList>
#include <QMatrix4x4>
#include <qopengl.h>
#include <QSize>
#include <QVector>

#include <memory>
#include <vector>

class QOpenGLFramebufferObject;

// What a frame in rounds is drawn from: a change to any of it between two
// rounds starts the frame again.
struct COpenGLDrawer::SRoundsScene
{
    QVector<qint64> m_qSimulations;
    std::vector<QVector<IDrawable*>> m_qLists;
    quint64 m_nTouches = 0;
    quint64 m_nHighlightEpoch = 0;
    quint64 m_nUnregistered = 0;
    std::vector<double> m_qTimes;
    std::vector<int> m_qSwitches;
    QVector<QList<QMatrix4x4>> m_qTransforms;
    QVector<int> m_qTypeOrder;
    bool m_bOutlineMode = false;
    bool m_bDisplayLists = false;
    bool m_bLegacy = false;
    bool m_bMeasureLine = false;
    QMatrix4x4 m_qProjection;
    QMatrix4x4 m_qView;
    QSize m_qPixels;
    double m_dScale = 1.0;
    QBrush m_qBackground;
    bool Same(const SRoundsScene& o) const;
};

struct COpenGLDrawer::SBatchPlanRounds
{
    // What the walk was started from: a change to any of it starts it
    // again (a drawable let go of, a list changed, another order or mode).
    QVector<qint64> m_qSimulations;
    std::vector<QVector<IDrawable*>> m_qLists;
    quint64 m_nUnregistered = 0;
    QVector<int> m_qTypeOrder;
    bool m_bOutlineMode = false;
    std::vector<bool> m_qHasInstances;
    // The groups as DrawPass sorts them, filled while collecting.
    std::vector<std::vector<IDrawable*>> m_qGroups;
    // For a frame in rounds: the line pass's groups too.
    bool m_bForFrame = false;
    bool m_bLeaveStale = false;
    std::vector<std::vector<IDrawable*>> m_qLineGroups;
    // For a frame in rounds: the drawables of both passes of each simulation
    // the groups were sorted from (CollectPasses's), and whether every
    // drawable of the lists answers by its stamp.
    PassDrawables m_qPasses[2];
    bool m_bByStamp = true;
    // Between frames: whether the groups may serve the frame after the
    // rounds as its own (the line pass and both passes collected too), while
    // no drawable met was stale and nothing changed between two rounds but
    // what the rounds themselves did; the scene at the last round's end.
    bool m_bKeep = false;
    SRoundsScene m_sScene;
    // Collecting: the simulation and the place in its list; then planning:
    // the group and the place in it.
    size_t m_nSim = 0;
    int m_nAt = 0;
    size_t m_nGroup = 0;
    size_t m_nGroupAt = 0;
};


// The frame on screen, whole: its scene and what its overlays were drawn
// from.
struct COpenGLDrawer::SShownFrame
{
    SRoundsScene m_sScene;
    struct SOverlays
    {
        bool m_bShowAxes = false;
        bool m_bShowScaling = false;
        int m_nRotationAxis = 0;
        qint64 m_nPointSize = 0;
        float m_fLineThickness = 0.0f;
        QColor m_qColors[5];
        bool m_bUseOutlineColor = false;
        DVector3D m_dRotationPoint;
        bool operator==(const SOverlays& o) const;
    } m_sOverlays;
};

struct COpenGLDrawer::SRoundsFrame
{
    // Drain: the draws are all sent; the frame is shown once the driver
    // has carried them out (m_pDrawn signalled), so that the paint that shows
    // it does not wait for a software rasterizer's backlog of every round.
    enum Phase_e { Stale, Collect, Draw, Drain, Done };
    Phase_e m_ePhase = Stale;
    GLsync m_pDrawn = nullptr;
    // The redraw kind the frame took (given back when it is dropped).
    int m_nRedrawKind = 0;
    // The times the frame was started again; past a few (a scene that keeps
    // changing, as another view's builds touch drawables every round) the
    // next paint draws the frame at once.
    int m_nRestarts = 0;
    bool m_bAtOnce = false;
    SRoundsScene m_sScene;
    // Stale builds: the simulation and the place in its list, the time
    // spent building (a frame's build slice in all), and whether a build was
    // left to later frames (what is stale after them is then not drawn, and
    // no batch compiled, as a frame at once that left builds).
    int m_nStaleSim = 0;
    int m_nStaleAt = 0;
    qint64 m_nBuildNs = 0;
    bool m_bDeferred = false;
    // Whether the walk went through every list finding nothing to build (no
    // computation pending, nothing visible stale), and the count of state
    // changes when it ended: the frame kept then needs no walk while that
    // count holds (as a frame at once whose walk found none).
    bool m_bStaleMet = false;
    bool m_bStaleWalked = false;
    quint64 m_nStaleWalkedTouches = 0;
    // The groups of both passes, collected and sorted in rounds.
    std::unique_ptr<SBatchPlanRounds> m_pPlan;
    // Whether the groups are done, and the count of state changes and the
    // highlight count then: the frame shown keeps them with its groups for
    // the next frame (KeepRoundsFrame).
    bool m_bCollected = false;
    quint64 m_nCollectTouches = 0;
    quint64 m_nCollectEpoch = 0;
    // The draws in order (DrawPass's): pass, sub-pass, group of the
    // simulation (-1: the measuring line after the surface pass); and
    // where the rounds stand: the step, the instance, the place in the group.
    struct SStep
    {
        int m_nPass;
        int m_nSub;
        int m_nGroup;
        int m_nSim;
    };
    std::vector<SStep> m_qSteps;
    size_t m_nStep = 0;
    int m_nInstance = 0;
    size_t m_nAt = 0;
    bool m_bStarted = false;
    // The image drawn into (the widget's format and samples, with depth).
    std::unique_ptr<QOpenGLFramebufferObject> m_pTarget;
};
