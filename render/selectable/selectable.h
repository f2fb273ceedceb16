#pragma once
// A selectable: the pickable, selectable and displayable representative of
// one part of a simulation in one 3-D view. ISelectable is the interface,
// CSelectable the base of every kind. A selectable keeps its settings in its
// own property pack, owns the drawables that show it, and is listed by the
// selectable manager while it is registered. Its display settings are those
// of its drawables: the setters hand a value to every drawable, the queries
// read or combine the drawables' answers.

#include "core/datapack.h"
#include "core/geometry.h"
#include "core/ownerids.h"
#include "render/colormap/colormap.h"
#include "render/selectable/drawablelist.h"

#include <QColor>
#include <QIcon>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointF>

#include <functional>
#include <memory>
#include <QVector>

#include <cfloat>
#include <limits>

class CAnnotationColormap;
class IDrawable;
class IGrid;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;

// Where a scalar is smallest and largest. Empty while minValue > maxValue.
struct SScalarExtreme
{
    double minValue = DBL_MAX;
    double maxValue = -DBL_MAX;
    DVector3D minPoint;
    DVector3D maxPoint;
    IVector3D minIJK;
    IVector3D maxIJK;
    qint64 minIndex = -1;
    qint64 maxIndex = -1;
    qint64 minSourceId = -1;
    qint64 maxSourceId = -1;

    SScalarExtreme() = default;
    explicit SScalarExtreme(qint64 nSourceId) : minSourceId(nSourceId), maxSourceId(nSourceId) {}
    bool IsEmpty() const { return minValue > maxValue; }
};

// The result of a flux integration. bValid is false when the integral could
// not be formed at all (a subject of the integration has gone); the sums are
// then zero and must not be shown as a result.
struct SFluxIntegrationData
{
    double area = 0.0;
    DVector3D scalarNormalIntegral;
    double flux = 0.0;
    double time = 0.0;
    bool bValid = true;
};

// Most segments a force integration is asked for: a larger boundary count
// is refused rather than allocated.
constexpr qint64 MaxForceSegmentCount = qint64(1) << 20;

// One segment of a force integration.
struct SForceIntegrationData
{
    DVector3D areaVector;
    DVector3D reservedVector;
    DVector3D pressureForce;
    DVector3D pressureMoment;
    DVector3D viscousForce;
    DVector3D viscousMoment;
    DVector3D centroid;
    double area = 0.0;
    double time = 0.0;
    qint64 selectableId = -1;
};

// A plain class: a zone's dozen selectables carry no QObject each. The
// kinds with slots of their own derive from CObjectSelectable.
class ISelectable : public CDataPack
{
public:
    ISelectable() = default;
    ~ISelectable() override = default;
    using CDataPack::CopyFrom;

    virtual void SetRegistered(bool bRegistered) = 0;
    virtual bool IsRegistered() const = 0;
    virtual QByteArray SaveDrawableStates() const = 0;
    virtual bool LoadDrawableStates(const QByteArray& qStates, double dVersion) = 0;
    virtual QByteArray EncodeItemData() const = 0;
    virtual bool MatchesItemData(const QByteArray& qData) const = 0;
    virtual void CopyFrom(ISelectable* pSource) = 0;

    // Relations. The relation operations keep both sides up to date.
    virtual ISelectable* GetParent() const = 0;
    virtual void SetParent(ISelectable* pParent, bool bAttached) = 0;
    virtual bool IsAttached() const = 0;
    virtual void SetAttached(bool bAttached) = 0;
    virtual QList<ISelectable*> GetParents() const = 0;
    virtual void AddParent(ISelectable* pParent) = 0;
    virtual void RemoveParent(ISelectable* pParent) = 0;
    virtual QList<ISelectable*> GetChildren() const = 0;
    virtual void AddChild(ISelectable* pChild, bool bAttached) = 0;
    virtual void RemoveChild(ISelectable* pChild) = 0;
    // This selectable (when its mask lies in nMask, -1 any) and those above it.
    virtual QList<ISelectable*> GetAncestors(qint64 nMask, bool bAcrossAttached) = 0;
    // Own drawables, then the children's, then (bWithAttached) the attached children's.
    virtual QList<IDrawable*> GetDrawables(bool bWithAttached) const = 0;
    // The first of GetDrawables, null when it is empty, and fn called for
    // each of them in its order, neither making the list (a selectable
    // with children made it of theirs). fn must not add or remove drawables
    // or children on the way.
    virtual IDrawable* GetFirstDrawable(bool bWithAttached) const = 0;
    virtual void VisitDrawables(bool bWithAttached, const std::function<void(IDrawable*)>& fn) const = 0;
    // As VisitDrawables, for the visible ones only (IDrawable::IsVisible);
    // a drawable put off that would not be visible is not made for it.
    virtual void VisitVisibleDrawables(bool bWithAttached, const std::function<void(IDrawable*)>& fn) const = 0;

    virtual bool IsMainSelectable() const = 0;
    virtual void SetMainSelectable(bool bMain) = 0;
    virtual bool IsSelected() const = 0;
    virtual void SetSelected(bool bSelected) = 0;
    virtual bool IsPreview() const = 0;
    virtual void SetPreview(bool bPreview) = 0;
    virtual void NotifyDoubleClicked() = 0;
    virtual qint64 GetItemOrder() const = 0;
    virtual void SetItemOrder(qint64 nOrder) = 0;
    virtual QString GetStatusbarString() const = 0;
    virtual void SetStatusbarString(const QString& sText) = 0;
    virtual void SetColumnCount(qint64 nCount) = 0;
    virtual qint64 GetColumnCount() const = 0;
    virtual QString GetColumnText(int nColumn) const;
    virtual void SetColumnText(int nColumn, const QString& sText);
    virtual qint64 GetMask() const { return -1000; }
    virtual void SetMask(qint64 nMask) = 0;
    virtual qint64 GetBaseMask() const { return -1000; }
    virtual void SetBaseMask(qint64 nMask) = 0;
    virtual void SetUnifyType(qint64 nType) = 0;
    virtual qint64 GetUnifyType() const = 0;
    virtual void CopyDisplaySettings(ISelectable* pTarget) = 0;
    virtual void ApplyDisplaySettingsToMask() = 0;
    virtual qint64 GetBaseDataDockMask() const = 0;
    virtual void SetBaseDataDockMask(qint64 nMask) = 0;
    virtual qint64 GetSimulationId() const = 0;
    virtual void SetSimulationId(qint64 nId) = 0;
    virtual qint64 GetViewId() const = 0;
    virtual void SetViewId(qint64 nId) = 0;
    virtual qint64 GetItemId() const = 0;
    virtual void SetItemId(qint64 nId) = 0;
    virtual qint64 GetId() const = 0;
    virtual void SetId(qint64 nId) = 0;
    // A registered copy of the same kind for another view and item.
    virtual ISelectable* Clone(qint64 nViewId, qint64 nItemId) const = 0;
    virtual bool IsInteractive() const = 0;
    virtual void SetInteractive(bool bInteractive) = 0;
    virtual QIcon GetIcon() const = 0;
    // Input hooks of an interactive selectable; true consumes the event.
    virtual bool KeyPressEvent(QKeyEvent* pEvent) = 0;
    virtual bool KeyReleaseEvent(QKeyEvent* pEvent) = 0;
    virtual bool MousePressEvent(QMouseEvent* pEvent) = 0;
    virtual bool MouseMoveEvent(QMouseEvent* pEvent) = 0;
    virtual bool MouseReleaseEvent(QMouseEvent* pEvent) = 0;
    virtual bool MouseDoubleClickEvent(QMouseEvent* pEvent) = 0;
    virtual bool WheelEvent(QWheelEvent* pEvent) = 0;

    // The simulation read its grids again (a Refresh, a reload, a display
    // file's data read): whatever this selectable made from the former
    // points is made again from the new ones. The base invalidates the own
    // drawables; the derived kinds also drop the cuts, surfaces, extremes
    // or lines they computed (CSelectableManager::NotifyGridReread calls it
    // on every selectable of the simulation).
    virtual void OnGridReread() = 0;

    // Display settings, handed to the drawables of GetDrawables(bWithAttached).
    virtual void Invalidate() = 0;
    virtual bool IsVisible(bool bWithAttached) const = 0;
    virtual void SetVisible(bool bVisible, bool bWithAttached) = 0;
    virtual void SetNodeVisible(bool bVisible, bool bWithAttached) = 0;
    virtual void SetDisplayOnNodes(bool bOnNodes, bool bWithAttached) = 0;
    virtual bool IsDisplayOnNodes() const = 0;
    virtual void SetDisplayType(int nType, bool bWithAttached) = 0;
    virtual int GetDisplayType() const = 0;
    virtual void SetAlpha(int nPercent, bool bWithAttached) = 0;
    virtual void SetDrawContours(bool bDraw, bool bWithAttached) = 0;
    virtual int IsDrawContours() const = 0;
    virtual void SetContourCount(int nCount, bool bWithAttached) = 0;
    virtual int GetContourCount() const = 0;
    virtual void SetScalarVariableId(qint64 nId, bool bWithAttached) = 0;
    virtual qint64 GetScalarVariableId() const = 0;
    virtual void SetVectorVariableId(qint64 nId, bool bWithAttached) = 0;
    virtual qint64 GetVectorVariableId() const = 0;
    virtual void SetVectorPlane(int nPlane, bool bWithAttached) = 0;
    virtual int GetVectorPlane() const = 0;
    virtual void SetVectorSkip(int nSkip, bool bWithAttached) = 0;
    virtual int GetVectorSkip() const = 0;
    virtual void SetVectorHeadScale(double dScale, bool bWithAttached) = 0;
    virtual double GetVectorHeadScale() const = 0;
    virtual void SetVectorBodyScale(double dScale, bool bWithAttached) = 0;
    virtual double GetVectorBodyScale() const = 0;
    virtual void SetThresholdEnable(bool bEnable, bool bWithAttached) = 0;
    virtual int IsThresholdEnable() const = 0;
    virtual void SetThresholdVariableId(qint64 nId, bool bWithAttached) = 0;
    virtual qint64 GetThresholdVariableId() const = 0;
    virtual void SetThresholdRange(double dMin, double dMax, bool bWithAttached) = 0;
    virtual QPair<double, double> GetThresholdRange() const = 0;
    virtual void SetGeometricColor(bool bGeometric, bool bWithAttached) = 0;
    virtual bool IsGeometricColor() const = 0;
    virtual QVector<qint64> GetVariableIds() const = 0;
    virtual QPair<double, double> GetMinMaxValues(bool* pValid) const = 0;
    virtual DVector3D GetMinValue(double* pValue) const = 0;
    virtual DVector3D GetMaxValue(double* pValue) const = 0;
    // The box of the visible drawables.
    virtual DVector3D GetBoundsMin() const = 0;
    virtual DVector3D GetBoundsMax() const = 0;
    // The box of all the own drawables, shown or hidden (a hidden one keeps
    // the geometry it built last): what the surface covers whatever is shown.
    virtual DVector3D GetExtentMin() const = 0;
    virtual DVector3D GetExtentMax() const = 0;
    virtual void SetShowHoles(bool bShow, bool bWithAttached) = 0;
    virtual void SetShadeColor(const QColor& qColor, bool bWithAttached) = 0;
    virtual QColor GetShadeColor() const = 0;
    virtual void SetWireframeColor(const QColor& qColor, bool bWithAttached) = 0;
    virtual QColor GetWireframeColor() const = 0;
    virtual void SetLineThickness(double dThickness, bool bWithAttached) = 0;
    virtual double GetLineThickness() const = 0;
    virtual void SetColormap(const SColormap& sColormap, bool bWithAttached) = 0;
    virtual SColormap GetColormap() const = 0;
    virtual int GetColormapIndex() const = 0;
    virtual void SetColormapRange(double dMin, double dMax, bool bWithAttached) = 0;
    virtual void SetColormapBindToLocal(bool bBind, bool bWithAttached) = 0;
    virtual int IsColormapBindToLocal() const = 0;
    virtual void SaveColormap() = 0;
    virtual void RestoreColormap() = 0;
    virtual QPair<double, double> GetScalarRange(bool bDataRange) const = 0;
    virtual void SetMirrored(bool bMirrored, bool bWithAttached) = 0;
    virtual void SetMirrorTransform(const STransform& sTransform) = 0;
    virtual CAnnotationColormap* GetAnnotationColormap() const = 0;
    virtual bool IsSupportAnnotationColormap() const = 0;

    // Grid computations and integrations.
    virtual SFluxIntegrationData integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                               double dTime) = 0;
    virtual QVector<SForceIntegrationData> integrateForce(const DVector3D& dDirection, QPointF qSegmentRange,
                                                          qint64 nBoundaryCount, const DVector3D& dPivot,
                                                          qint64 nPressureId, qint64 nUId, qint64 nVId, qint64 nWId,
                                                          qint64 nTemperatureId, qint64 nFactorId, double dTime) = 0;
    virtual SScalarExtreme CalculateScalarExtreme(qint64 nVariableId) = 0;
    virtual QVector<qint64> GetAnalyzeDataFilterList() const = 0;
    virtual void SetAnalyzeDataFilterList(const QVector<qint64>& qList) = 0;
    virtual bool IsPlaneIntersectionAvailable() const = 0;
    virtual bool CanCalculatePlaneIntersection() const = 0;
    virtual void SetCanCalculatePlaneIntersection(bool bCan) = 0;
    // The cut of the selectable's part of its grid by the plane
    // a x + b y + c z + d = 0 ((a, b, c) a unit vector) at a time: per point
    // its two grid nodes and the weight of the first; triangles as point
    // index triples; chains and line indices for drawing.
    virtual void CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints,
                                            QVector<IVector3D>& qNodesA, QVector<IVector3D>& qNodesB,
                                            QVector<double>& qWeights, double dTime, QVector<IVector3D>& qTriangles,
                                            QVector<QVector<qint64>>& qChains, QVector<qint64>& qLineIndices) = 0;
    // (min, max) of the projections on the direction; (1, 0) for none.
    virtual QPair<double, double> GetExtentAlongDirection(const DVector3D& dDirection, double dTime) = 0;
    virtual bool IsISOSurfaceAvailable() const = 0;
    virtual bool CanCalculateISOSurface() const = 0;
    virtual void SetCanCalculateISOSurface(bool bCan) = 0;
    virtual bool IsScalarExtremeAvailable() const = 0;
    virtual bool CanCalculateScalarExtreme() const = 0;
    virtual void SetCanCalculateScalarExtreme(bool bCan) = 0;
    virtual bool CanIntegrateScalar() const = 0;
    virtual void SetCanIntegrateScalar(bool bCan) = 0;
    virtual bool CanIntegrateForce() const = 0;
    virtual void SetCanIntegrateForce(bool bCan) = 0;
    virtual void SetSupportAnnotationColormap(bool bSupport) = 0;
};

class CSelectable : public ISelectable
{
public:
    // Takes the next serial selectable id. With bRegister the selectable
    // registers itself with the selectable manager as the last step; kinds
    // pass false and register themselves once they are complete.
    CSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    ~CSelectable() override;

    void SetRegistered(bool bRegistered) override { m_bRegistered = bRegistered; }
    bool IsRegistered() const override { return m_bRegistered; }
    QByteArray SaveDrawableStates() const override;
    bool LoadDrawableStates(const QByteArray& qStates, double dVersion) override;
    QByteArray EncodeItemData() const override;
    bool MatchesItemData(const QByteArray& qData) const override;
    void CopyFrom(ISelectable* pSource) override;
    // The pack-wide writes, and writes of the "BaseMask" key, keep the base
    // mask they leave (SelectableBaseMaskEverSet).
    void CopyFrom(const CDataPack& o) override;
    bool Deserialize(QByteArray& qData, double dVersion) override;
    void SetInt(const QString& sPath, qint64 nValue, qint64 nDefault) override;

    ISelectable* GetParent() const override { return Parent(); }
    void SetParent(ISelectable* pParent, bool bAttached) override;
    bool IsAttached() const override { return m_bAttached; }
    void SetAttached(bool bAttached) override;
    QList<ISelectable*> GetParents() const override { return Relations().m_qParents; }
    void AddParent(ISelectable* pParent) override;
    void RemoveParent(ISelectable* pParent) override;
    QList<ISelectable*> GetChildren() const override { return Relations().m_qChildren; }
    void AddChild(ISelectable* pChild, bool bAttached) override;
    void RemoveChild(ISelectable* pChild) override;
    QList<ISelectable*> GetAncestors(qint64 nMask, bool bAcrossAttached) override;
    QList<IDrawable*> GetDrawables(bool bWithAttached) const override;
    IDrawable* GetFirstDrawable(bool bWithAttached) const override;
    void VisitDrawables(bool bWithAttached, const std::function<void(IDrawable*)>& fn) const override;
    void VisitVisibleDrawables(bool bWithAttached, const std::function<void(IDrawable*)>& fn) const override;

    bool IsMainSelectable() const override;
    void SetMainSelectable(bool bMain) override;
    bool IsSelected() const override { return m_bSelected; }
    void SetSelected(bool bSelected) override;
    // How many selectables of any view are selected now: none lets a
    // question about the selection skip its walk over every selectable.
    static qint64 GetSelectedCount();
    // How many selectables are previewed now.
    static qint64 GetPreviewCount();
    // How many selectables live now (made and not yet deleted), of every
    // kind: what a close or a cancel still has to delete.
    static qint64 LiveCount();
    bool IsPreview() const override { return m_bPreview; }
    void SetPreview(bool bPreview) override;
    void NotifyDoubleClicked() override;
    qint64 GetItemOrder() const override;
    void SetItemOrder(qint64 nOrder) override;
    QString GetStatusbarString() const override;
    void SetStatusbarString(const QString& sText) override;
    void SetColumnCount(qint64 nCount) override;
    qint64 GetColumnCount() const override;
    qint64 GetMask() const override
    {
        return m_nMaskIndex != WideMaskIndex ? s_nMasks[m_nMaskIndex] : Ids().m_nWideMask;
    }
    void SetMask(qint64 nMask) override;
    qint64 GetBaseMask() const override;
    void SetBaseMask(qint64 nMask) override;
    void SetUnifyType(qint64 nType) override;
    qint64 GetUnifyType() const override;
    void CopyDisplaySettings(ISelectable* pTarget) override;
    void ApplyDisplaySettingsToMask() override;
    qint64 GetBaseDataDockMask() const override;
    void SetBaseDataDockMask(qint64 nMask) override;
    qint64 GetSimulationId() const override { return OwnSimulationId(); }
    void SetSimulationId(qint64 nId) override { SetOwnerIds(nId, OwnViewId(), OwnItemId()); }
    qint64 GetViewId() const override { return OwnViewId(); }
    void SetViewId(qint64 nId) override;
    qint64 GetItemId() const override { return OwnItemId(); }
    // A listed selectable is filed under its new item at once.
    void SetItemId(qint64 nId) override;
    qint64 GetId() const override { return m_nIdBits != WideIdMark ? m_nIdBits : WideId(); }
    void SetId(qint64 nId) override { StoreId(nId); }
    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override = 0;
    bool IsInteractive() const override { return m_bInteractive; }
    void SetInteractive(bool bInteractive) override { m_bInteractive = bInteractive; }
    QIcon GetIcon() const override { return QIcon(); }
    bool KeyPressEvent(QKeyEvent*) override { return false; }
    bool KeyReleaseEvent(QKeyEvent*) override { return false; }
    bool MousePressEvent(QMouseEvent*) override { return false; }
    bool MouseMoveEvent(QMouseEvent*) override { return false; }
    bool MouseReleaseEvent(QMouseEvent*) override { return false; }
    bool MouseDoubleClickEvent(QMouseEvent*) override { return false; }
    bool WheelEvent(QWheelEvent*) override { return false; }

    void OnGridReread() override { Invalidate(); }
    void Invalidate() override;
    bool IsVisible(bool bWithAttached) const override;
    void SetVisible(bool bVisible, bool bWithAttached) override;
    void SetNodeVisible(bool bVisible, bool bWithAttached) override;
    void SetDisplayOnNodes(bool, bool) override {}
    bool IsDisplayOnNodes() const override;
    void SetDisplayType(int nType, bool bWithAttached) override;
    int GetDisplayType() const override;
    void SetAlpha(int nPercent, bool bWithAttached) override;
    void SetDrawContours(bool bDraw, bool bWithAttached) override;
    int IsDrawContours() const override;
    void SetContourCount(int nCount, bool bWithAttached) override;
    int GetContourCount() const override;
    void SetScalarVariableId(qint64 nId, bool bWithAttached) override;
    qint64 GetScalarVariableId() const override;
    void SetVectorVariableId(qint64 nId, bool bWithAttached) override;
    qint64 GetVectorVariableId() const override;
    void SetVectorPlane(int nPlane, bool bWithAttached) override;
    int GetVectorPlane() const override;
    void SetVectorSkip(int nSkip, bool bWithAttached) override;
    int GetVectorSkip() const override;
    void SetVectorHeadScale(double dScale, bool bWithAttached) override;
    double GetVectorHeadScale() const override;
    void SetVectorBodyScale(double dScale, bool bWithAttached) override;
    double GetVectorBodyScale() const override;
    void SetThresholdEnable(bool bEnable, bool bWithAttached) override;
    int IsThresholdEnable() const override;
    void SetThresholdVariableId(qint64 nId, bool bWithAttached) override;
    qint64 GetThresholdVariableId() const override;
    void SetThresholdRange(double dMin, double dMax, bool bWithAttached) override;
    QPair<double, double> GetThresholdRange() const override;
    void SetGeometricColor(bool bGeometric, bool bWithAttached) override;
    bool IsGeometricColor() const override;
    QVector<qint64> GetVariableIds() const override;
    QPair<double, double> GetMinMaxValues(bool* pValid) const override;
    DVector3D GetMinValue(double* pValue) const override;
    DVector3D GetMaxValue(double* pValue) const override;
    DVector3D GetBoundsMin() const override;
    DVector3D GetBoundsMax() const override;
    DVector3D GetExtentMin() const override;
    DVector3D GetExtentMax() const override;
    void SetShowHoles(bool bShow, bool bWithAttached) override;
    void SetShadeColor(const QColor& qColor, bool bWithAttached) override;
    QColor GetShadeColor() const override;
    void SetWireframeColor(const QColor& qColor, bool bWithAttached) override;
    QColor GetWireframeColor() const override;
    void SetLineThickness(double dThickness, bool bWithAttached) override;
    double GetLineThickness() const override;
    void SetColormap(const SColormap& sColormap, bool bWithAttached) override;
    SColormap GetColormap() const override;
    int GetColormapIndex() const override;
    void SetColormapRange(double dMin, double dMax, bool bWithAttached) override;
    void SetColormapBindToLocal(bool bBind, bool bWithAttached) override;
    int IsColormapBindToLocal() const override;
    void SaveColormap() override;
    void RestoreColormap() override;
    QPair<double, double> GetScalarRange(bool bDataRange) const override;
    void SetMirrored(bool bMirrored, bool bWithAttached) override;
    void SetMirrorTransform(const STransform& sTransform) override;
    CAnnotationColormap* GetAnnotationColormap() const override;
    bool IsSupportAnnotationColormap() const override;

    SFluxIntegrationData integrateFlux(qint64 nScalarId, qint64 nUId, qint64 nVId, qint64 nWId,
                                       double dTime) override;
    QVector<SForceIntegrationData> integrateForce(const DVector3D& dDirection, QPointF qSegmentRange,
                                                  qint64 nBoundaryCount, const DVector3D& dPivot, qint64 nPressureId,
                                                  qint64 nUId, qint64 nVId, qint64 nWId, qint64 nTemperatureId,
                                                  qint64 nFactorId, double dTime) override;
    SScalarExtreme CalculateScalarExtreme(qint64 nVariableId) override;
    QVector<qint64> GetAnalyzeDataFilterList() const override;
    void SetAnalyzeDataFilterList(const QVector<qint64>& qList) override;
    bool IsPlaneIntersectionAvailable() const override;
    bool CanCalculatePlaneIntersection() const override;
    void SetCanCalculatePlaneIntersection(bool bCan) override;
    void CalculatePlaneIntersection(const double dPlane[4], QVector<DVector3D>& qPoints, QVector<IVector3D>& qNodesA,
                                    QVector<IVector3D>& qNodesB, QVector<double>& qWeights, double dTime,
                                    QVector<IVector3D>& qTriangles, QVector<QVector<qint64>>& qChains,
                                    QVector<qint64>& qLineIndices) override;
    QPair<double, double> GetExtentAlongDirection(const DVector3D& dDirection, double dTime) override;
    bool IsISOSurfaceAvailable() const override;
    bool CanCalculateISOSurface() const override;
    void SetCanCalculateISOSurface(bool bCan) override;
    bool IsScalarExtremeAvailable() const override;
    bool CanCalculateScalarExtreme() const override;
    void SetCanCalculateScalarExtreme(bool bCan) override;
    bool CanIntegrateScalar() const override;
    void SetCanIntegrateScalar(bool bCan) override;
    bool CanIntegrateForce() const override;
    void SetCanIntegrateForce(bool bCan) override;
    void SetSupportAnnotationColormap(bool bSupport) override;

    // Combined answers over several selectables, for the display tool bar.
    static qint64 GetCommonScalarVariableId(const QList<ISelectable*>& qList);
    static qint64 GetCommonVectorVariableId(const QList<ISelectable*>& qList);
    static qint64 GetCommonThresholdVariableId(const QList<ISelectable*>& qList);
    static int GetCommonThresholdEnable(const QList<ISelectable*>& qList);
    static QPair<double, double> GetCommonThresholdRange(const QList<ISelectable*>& qList);
    // The five above at once, in one walk of the list and of each one's
    // drawables (the tool bar's refresh after a select all of many zones
    // walked them five times).
    struct SCommonLook
    {
        qint64 m_nScalarVariableId = -1;
        qint64 m_nVectorVariableId = -1;
        qint64 m_nThresholdVariableId = -1;
        int m_nThresholdEnable = 0;
        QPair<double, double> m_qThresholdRange{1.0, 0.0};
    };
    static SCommonLook GetCommonLook(const QList<ISelectable*>& qList);
    // Equal within a relative 1e-12 (absolute when either is 0).
    static bool FuzzyEqual(double a, double b);

    // JSON forms of the drawable states: one display-state object per own
    // drawable; the reader applies an array only when its count agrees.
    static QJsonArray WriteDrawableStates(const ISelectable* pSelectable);
    static bool ReadDrawableStates(ISelectable* pSelectable, const QJsonArray& qStates, double dVersion);

    // The drawables this selectable owns and made so far, in list order: a
    // kind may put some off until they are needed (MakeDeferredDrawables);
    // those not made yet show nothing and hold what a fresh one holds.
    const CDrawableList& GetOwnDrawables() const { return m_qDrawables; }
    // All the drawables it owns, those put off made first: for a reader of
    // their states or a writer of any.
    const CDrawableList& Drawables() const
    {
        if (m_bDeferredDrawables)
            const_cast<CSelectable*>(this)->MakeDrawablesNow();
        return m_qDrawables;
    }
    const QList<ISelectable*>& GetAttachedChildren() const { return Relations().m_qAttachedChildren; }

    // Fetches into the cache what a walk over many selectables reads of
    // one (its kind, parent and flags), for a walk that asks for the
    // selectables a few ahead. (Every selectable is a CSelectable.)
    static void Prefetch(const ISelectable* p)
    {
#if defined(__GNUC__) || defined(__clang__)
        const auto* pSelectable = static_cast<const CSelectable*>(p);
        __builtin_prefetch(pSelectable);
        __builtin_prefetch(&pSelectable->m_nRelated);
        __builtin_prefetch(&pSelectable->m_nIdBits);
#else
        (void)p;
#endif
    }

    // Counts the changes of any selectable's selection flag.
    static quint64 SelectionChanges();
    // The selectables whose selection flag changed after the count nSince,
    // in the order of their changes; false when the kept ones no longer
    // reach back that far. A selectable given may have been deleted since:
    // the caller follows only those it still knows.
    static bool SelectionChangesSince(quint64 nSince, std::vector<const ISelectable*>& qChanged);

protected:
    // The first keys of a fresh selectable of one kind: the first one writes
    // them (fnWrite) and leaves a copy in *pShared, later ones take that
    // copy, its key lists shared until a selectable writes one, so the many of
    // one kind a large simulation makes cost no key lists of their own. With
    // a null pShared the keys are written and nothing is kept.
    template <typename Write>
    void TakeSharedKeys(std::unique_ptr<const CDataPack>* pShared, Write fnWrite)
    {
        if (pShared && *pShared) {
            CDataPack::operator=(**pShared);
            return;
        }
        fnWrite();
        if (pShared)
            *pShared = std::make_unique<const CDataPack>(*this);
    }
    // Takes ownership of a drawable and makes this selectable its owner.
    void AddDrawable(IDrawable* pDrawable);
    // A kind that puts drawables off sets the flag while some are not made,
    // and makes them (in their places in the list, with the ids reserved for
    // them) in MakeDeferredDrawables, which clears it.
    virtual void MakeDeferredDrawables() {}
    // Whether a drawable put off would be visible if made (then a walk over
    // the visible ones makes it).
    virtual bool DeferredDrawablesVisible() const { return true; }
    // The common look (GetCommonLook) the drawables put off give, all the
    // same, once it is known; false makes them for the answer.
    virtual bool DeferredLook(SCommonLook& qLook) const
    {
        Q_UNUSED(qLook);
        return false;
    }
    void SetDrawablesDeferred(bool bDeferred) { m_bDeferredDrawables = bDeferred; }
    bool AreDrawablesDeferred() const { return m_bDeferredDrawables; }
    // The pattern every kind's Clone ends with: copy the base settings and
    // the drawable states (version 1.7) onto a registered copy.
    void FinishClone(ISelectable* pClone) const;
    // Whether the owner item exists and has a grid (1 structured, 2 unstructured).
    bool HasGridItem(qint64* pGridType) const;
    // Cuts the index box [nLo, nHi] of a structured grid, or the cells of an
    // unstructured one, and trims the outputs to what the cut produced.
    static void CutGrid(IGrid* pGrid, qint64 nGridType, const IVector3D& nLo, const IVector3D& nHi,
                        const double dPlane[4], QVector<DVector3D>& qPoints, QVector<IVector3D>& qNodesA,
                        QVector<IVector3D>& qNodesB, QVector<double>& qWeights, QVector<IVector3D>& qTriangles,
                        QVector<QVector<qint64>>& qChains, QVector<qint64>& qLineIndices);
    // The lower (or upper) corner of the box of the drawables (the visible
    // ones only, or all); (+-DBL_MAX) when none counts.
    DVector3D DrawablesCorner(bool bVisibleOnly, bool bMax) const;
    // Keeps the selected count as one selectable's selection goes from bWas to bIs.
    static void CountSelection(bool bWas, bool bIs);
    static void CountPreview(bool bWas, bool bIs);

    // The relations beside the one parent, which few selectables have (a
    // zone's main one its faces, conditions and envelopes; one of several
    // parents): made by the first that is added, kept from then on, and
    // holding the parent and the owner ids from then on (the link's before).
    // Reads see them empty until then (a
    // zone of a large case makes a dozen selectables that have none).
    struct SRelations
    {
        QList<ISelectable*> m_qParents;
        QList<ISelectable*> m_qChildren;
        QList<ISelectable*> m_qAttachedChildren;
        ISelectable* m_pParent = nullptr;
        QExplicitlySharedDataPointer<const SOwnerIds> m_pIds;
    };
    // The owner ids and the parent of a selectable without relations: one
    // record, never changed in place, shared by the selectables of one owner
    // and one parent made one after another (the thirteen under a zone's
    // main selectable), held by the word of m_nRelated.
    struct SLink : QSharedData
    {
        QExplicitlySharedDataPointer<const SOwnerIds> m_pIds;
        ISelectable* m_pParent = nullptr;
    };
    // The link if the selectable has no relations, else null (null too
    // before its first owner ids).
    SLink* PeekLink() const { return (m_nRelated & 1) ? nullptr : reinterpret_cast<SLink*>(m_nRelated); }
    // Gives the selectable (without relations) the link of these: one this
    // thread made or used lately, or a new one.
    void StoreLink(const QExplicitlySharedDataPointer<const SOwnerIds>& pIds, ISelectable* pParent);
    void ReleaseLink();
    const SOwnerIds& Ids() const
    {
        const SRelations* p = PeekRelations();
        return p ? *p->m_pIds : *PeekLink()->m_pIds;
    }
    // The owner ids, null before the first.
    const SOwnerIds* PeekIds() const
    {
        if (const SRelations* p = PeekRelations())
            return p->m_pIds.data();
        const SLink* p = PeekLink();
        return p ? p->m_pIds.data() : nullptr;
    }
    // The relations if they were made, else null.
    SRelations* PeekRelations() const
    {
        return (m_nRelated & 1) ? reinterpret_cast<SRelations*>(m_nRelated & ~quintptr(1)) : nullptr;
    }
    const SRelations& Relations() const
    {
        const SRelations* p = PeekRelations();
        return p ? *p : NoRelations();
    }
    SRelations& RelationsForWrite();
    static const SRelations& NoRelations();
    ISelectable* Parent() const
    {
        if (const SRelations* p = PeekRelations())
            return p->m_pParent;
        const SLink* p = PeekLink();
        return p ? p->m_pParent : nullptr;
    }
    void StoreParent(ISelectable* pParent)
    {
        if (SRelations* p = PeekRelations())
            p->m_pParent = pParent;
        else if (const SLink* pLink = PeekLink(); pLink && pLink->m_pParent != pParent)
            StoreLink(pLink->m_pIds, pParent);
    }
    // The link (the low bit clear), or the relations (the low bit set; a
    // record's address leaves it free): one word in every selectable for its
    // parent, its relations and the simulation, view and item it belongs to
    // with its wide mask (see m_nMaskIndex; an SOwnerIds record, never
    // changed in place, shared by the selectables and drawables made one
    // after another for them: the fourteen selectables and eighteen
    // drawables of a zone).
    quintptr m_nRelated = 0;
    CDrawableList m_qDrawables;
    qint64 OwnSimulationId() const { return Ids().m_nSimulationId; }
    qint64 OwnViewId() const { return Ids().m_nViewId; }
    qint64 OwnItemId() const { return Ids().m_nItemId; }
    // Gives the selectable the record of these ids: one this thread made or
    // used lately, or a new one.
    // The wide mask is kept with them.
    void SetOwnerIds(qint64 nSimulationId, qint64 nViewId, qint64 nItemId) { SetOwnerIds(nSimulationId, nViewId, nItemId, WideMask()); }
    // Keeps the mask, telling no one (SetMask tells the manager).
    void StoreMask(qint64 nMask);
    // The id in 32 bits, as the serial ids of a process are: one that does
    // not fit, or this mark itself, is kept in a table of the process
    // (WideId) and the mark here. GetId reads both.
    static constexpr qint32 WideIdMark = std::numeric_limits<qint32>::min();
    qint32 m_nIdBits;
    // The masks selectables were given, each once, in the order they were
    // first given (a process has a few dozen kinds): a selectable keeps its
    // mask's place in the table. Past the table's room a mask is kept in
    // the owner record (m_nWideMask) and this mark here.
    static constexpr int MaskTableSize = 255;
    static constexpr quint8 WideMaskIndex = MaskTableSize;
    static qint64 s_nMasks[MaskTableSize];
    quint8 m_nMaskIndex;
    // The flags last, one bit each in the word of the id and mask (written
    // on the GUI thread only), so that the small members of the kinds fill
    // the rest of that word: a face selectable, a condition's and an
    // envelope's are 136 bytes (144 of the allocator), an item selectable
    // 128 (144).
    bool m_bRegistered : 1;
    bool m_bInteractive : 1;
    bool m_bSelected : 1;
    bool m_bPreview : 1;
    bool m_bAttached : 1;
    bool m_bDeferredDrawables : 1;

private:
    void MakeDrawablesNow();
    void SetOwnerIds(qint64 nSimulationId, qint64 nViewId, qint64 nItemId, qint64 nWideMask);
    qint64 WideMask() const
    {
        const SOwnerIds* p = PeekIds();
        return p ? p->m_nWideMask : 0;
    }
    qint64 WideId() const;
    void StoreId(qint64 nId);
};

// A selectable that is a QObject too, for the few kinds (made by the user, a
// few in a case) whose slots answer the managers' signals or that are
// guarded by a QPointer. The QObject is the first base, so that it is made
// before the selectable and goes after it, as before the split.
class CObjectSelectable : public QObject, public CSelectable
{
public:
    using CSelectable::CSelectable;
    // The kind's own parts are gone: no slot of it may answer the deletion
    // signal that unregistering sends.
    ~CObjectSelectable() override;
};

// Carried by queued signals and signal spies.
Q_DECLARE_METATYPE(ISelectable*)
