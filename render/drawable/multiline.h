#pragma once
// CMultiLineDrawable: a set of polylines with a colour value at every point,
// the streamlines of one streamline selectable. The lines are shown as
// points, smooth GL lines or lit tubes, coloured by the scalar variable or
// in the wireframe colour; chosen lines are drawn highlighted on top, and
// the lines can be animated with streaks, dots or spheres that move along
// them (downstream or upstream) as the animation tick advances.
//
// Static geometry is compiled into two display lists (points, once shown, and lines or
// tubes); highlighted lines and the animation are sent in immediate mode at
// every frame. The animation of a drawable depends only on its tick and its
// settings, so a frame always draws the same picture for the same tick.

#include "render/drawable/drawable.h"

#include <QPair>
#include <QSet>
#include <QVector>

#include <memory>

class CSurfaceRawModel;
class CSurfaceShaderProgram;

// A line point: its position and (zone item id, cell index of that zone's grid).
typedef QPair<DVector3D, QPair<qint64, qint64>> SLinePoint;
typedef QVector<SLinePoint> SLine;
typedef QVector<SLine> SLineList;

// The moving frame of a tube along a polyline: unit tangents, and normals
// and binormals carried along by parallel transport (no twist).
struct STubeFrames
{
    QVector<DVector3D> m_qTangents;
    QVector<DVector3D> m_qNormals;
    QVector<DVector3D> m_qBinormals;
};

void ComputeTubeFrames(const DVector3D* pPoints, int n, STubeFrames& sFrames);
// Ring vertex (i, j) at index i * nSides + j: the point i plus R times the
// unit direction cos_j N_i + sin_j B_i, which is also its normal.
void ComputeTubeRings(const DVector3D* pPoints, int n, int nSides, double dRadius, const STubeFrames& sFrames,
                      QVector<DVector3D>& qPositions, QVector<DVector3D>& qNormals);
// One lit tube of nSides sides and radius R around the polyline, as
// triangles; pValues (one per point) colour it when given.
void DrawTube(CSurfaceShaderProgram* pProgram, const DVector3D* pPoints, const float* pValues, int n, int nSides,
              double dRadius);

// Where the marks of one animation frame lie along the lines.
struct SAnimationPhase
{
    qint64 m_nPeriod = 2;   // ticks after which the pattern repeats
    double m_dSpacing = 0;  // arc length between consecutive marks
    double m_dStreak = 0;   // arc length of one streak
    qint64 m_nPhase = 0;    // 0 .. period (period only upstream)
    double m_dOffset = 0;   // arc length the pattern has moved
};

// A QObject, so that the streamline dock can hold a QPointer to it.
class CMultiLineDrawable : public QObject, public CDrawable
{
public:
    CMultiLineDrawable(qint64 nSimulationId, qint64 nViewId, qint64 nItemId);
    ~CMultiLineDrawable() override;

    bool NeedsUpdate() override;
    void UpdateGeometry() override;
    bool HasSilhouette() const override { return false; }
    void SetLineThickness(const double& d) override;
    void Draw(bool bPass) override;
    void ExtendBounds(double* pMin, double* pMax, const QMatrix4x4& qView) override;
    virtual void SetShaderUniforms();
    void GetPickInfo(const SPickHit& qHit, DVector3D& dPosition, IVector3D& nIndex, QString& sVariable,
                     double& dValue, QString& sText) override;
    // Takes the lines (no copy when they are the ones held), recomputes the
    // lengths (ComputeLineLengths) and invalidates everything.
    virtual void SetLines(const SLineList& qLines);
    virtual const SLineList& GetLines() const { return m_qLines; }
    // Erases one line; the caller refreshes.
    virtual void RemoveLine(int nIndex);

    // The longest line's length, the lines' extent and the tube divisor;
    // the lengths at the points are made again on their next use.
    void ComputeLineLengths();
    // Enters or leaves the list of animated drawables.
    void SetAnimated(bool bOn);
    bool IsAnimated() const { return m_bAnimated; }
    qint64 CountPoints() const;
    void BuildLineGeometry();
    void BuildLineValues();
    void BuildNodeList();
    void BuildLineList();
    // Draws the marks of the current tick in immediate mode.
    void Animate();

    // The drawables now animating, in the order they started; the dock's
    // timer walks it. Not owning.
    static const QVector<CMultiLineDrawable*>& GetAnimatedDrawables();

    // The arc length at every point of every line, computed on first use
    // (the animation's): lines only drawn hold none.
    const QVector<QVector<double>>& GetLineLengths() const;
    double GetLongestLength() const { return m_dLongestLength; }
    double GetExtent() const { return m_dExtent; }
    double GetTubeDivisor() const { return m_dTubeDivisor; }
    const QVector<float>& GetPointValues() const { return m_qPointValues; }
    // Radius of the static tubes: the line thickness (2 when not above 0)
    // times the extent over the divisor, at least 1e-6.
    double GetTubeRadius() const;

    // The animation arithmetic of the current settings and tick.
    SAnimationPhase GetAnimationPhase() const;
    // Arc lengths of the dot or sphere marks of one line (types 3 and 4).
    QVector<double> GetMarkPositions(int nLine) const;
    // (start, end) arc lengths of the streaks of one line (type 1).
    QVector<QPair<double, double>> GetStreakSpans(int nLine) const;
    // Arc length of the travelling sphere of one line (type 2).
    double GetSpherePosition(int nLine) const;
    // Radius of the animated spheres for a projection.
    double GetAnimationSphereRadius(const QMatrix4x4& qProjection) const;
    // The point at arc length s on a line, and its value when bValues.
    DVector3D PointAtLength(int nLine, double s, float* pValue) const;

    // Animation settings, line style and highlighted lines: written directly
    // by the streamline dock.
    QSet<qint64> m_qHighlightedLines;
    int m_nAnimationType = 0;
    qint64 m_nStreakDivisions = 50;
    qint64 m_nAnimationSpeed = 8;
    qint64 m_nStreakGap = 40;
    bool m_bDownstream = true;
    qint64 m_nAnimationTick = 0;
    double m_dSphereScale = 1.0;
    bool m_bTubes = false;

private:
    // Whether a line can carry marks: two points or more and a length.
    bool IsAnimatable(int nLine) const;
    // The mark slots -1 .. K - 1 of a line: K, with the phase and the
    // line's length; 0 when the line carries no mark.
    qint64 MarkSlots(int nLine, SAnimationPhase& s, double& dTotal) const;
    // Opens a display list for compiling, outline flag off: its name, 0
    // without a program, GL or lines.
    unsigned int OpenList();
    // Index of the first point of each line in the point values.
    qint64 FirstPointIndex(int nLine) const;
    bool HasValues() const;
    // Point and value at arc length s between the points a and b of a line.
    void Interpolate(int nLine, int a, int b, double s, DVector3D& dPoint, float& fValue) const;
    void DrawStreaks(CSurfaceShaderProgram* pProgram, int nLine, bool bColoured);
    void CallList(int nSlot);
    // One glBegin/glEnd of the mode per line of at least nMinPoints points,
    // with the point values when bValues.
    void EmitLines(unsigned int eMode, int nMinPoints, bool bValues);

    std::unique_ptr<CSurfaceRawModel> m_pRawModel;
    SLineList m_qLines;
    QVector<float> m_qPointValues;
    bool m_bAnimated = false;
    mutable QVector<QVector<double>> m_qLineLengths;
    mutable bool m_bLengthsHeld = false;
    double m_dLongestLength = 0.0;
    double m_dExtent = 0.0;
    double m_dTubeDivisor = 40000.0;
};
