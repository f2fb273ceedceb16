#pragma once
// Phantoms: solid shapes in space that cut holes in, revive or initialise the
// items of a Kovra simulation (item type 3, one sub type per shape).
//
// A phantom keeps two subject lists ("Subject.<list>.<item id>.Data", list 0
// the items it kills, list 1 those it revives), the inside/outside choice
// ("External") and initial flow values ("Parameter.<name>", 999999 when not
// set). Its geometry keys are stored values; the point getters return them
// placed by the placement transform, what was applied to the item as a whole.
// The shapes that have a frame of their own (ellipse, ellipsoid, cylinder)
// build a shape transform from their keys; the drawables are placed with the
// combined transform, placement x shape.
//
// Editing operations that start from placed values (the component setters,
// SetSemiAxisA, the fan's SetPoint, SetPointComponent and AddPoint) store
// their result through the inverse placement, so that an edit never moves the
// shape by the placement once more. The whole-value setters (SetP0, SetA1,
// SetStart, SetPoints ...) store what they are given.

#include "modules/kovra/simulation/kovraitem.h"

#include <QList>
#include <QPointF>
#include <QVector>

class CDataPack;
class ISelectable;
class QJsonObject;

class CPhantom : public CKovraItem
{
public:
    // Shape indexes, the phantom's sub type.
    enum Shape_e { Region = 0, Ellipse = 1, Ellipsoid = 2, Cylinder = 3, Fan = 4 };
    // The mask of phantoms and of their selectables.
    static constexpr qint64 PhantomMask = 32;
    // The value of a parameter or coordinate that is not set.
    static constexpr double NotSet = 999999.0;

    explicit CPhantom(Shape_e eShape);
    ~CPhantom() override;

    // The shape line of one mode (0 kill, 1 revive, 2 shape), "-revive" after
    // a revive line.
    virtual bool WriteShapeCommands(QTextStream& qStream, int nMode) = 0;
    // The "-vertex" lines that name the points the shape line uses.
    virtual bool WriteVertexCommands(QTextStream& qStream) = 0;
    virtual int GetShapeType() const { return int(GetSubType()); }
    virtual STransform GetShapeTransform() const { return m_sShape; }
    virtual void SetPlacementTransform(const STransform& sTransform);
    virtual STransform GetPlacementTransform() const { return m_sPlacement; }
    // Rebuilds the shape transform where the shape has one, then hands the
    // shape's values to the drawables of the item's selectables in every view.
    virtual void UpdateDrawables();
    // Rebuilds the shape transform from the geometry keys and the combined
    // transform; nothing for the region and the fan.
    virtual void UpdateShapeTransform() {}

    // The phantom's block of the input file: banner, kill, revive and shape
    // blocks; subjects in qWrittenIds are left out. False without simulation.
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;
    // The hole-cutting lines of one subject list (0 kill, 1 revive).
    virtual bool WriteHoleCutting(QTextStream& qStream, int nList, const QVector<qint64>& qExcludedIds);
    // False when the placement reverses handedness.
    bool KeepsOrientation() const;
    // "-init u = ..., ..." from the set parameters; empty when none is written.
    QString GetInitialValueLine() const;

    // The item's bytes, then the combined, shape and placement matrices.
    QByteArray Serialize() const override;
    // False, with the transforms unchanged, when the item part or one of the
    // three matrices cannot be read whole. Bytes of the item alone (saved
    // before phantoms kept transforms) read with the shape frame rebuilt.
    bool Deserialize(QByteArray& qData, double dVersion) override;
    QByteArray GetViewState(qint64 nViewId) const override;
    bool SetViewState(qint64 nViewId, const QByteArray& qState) override;
    bool SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion);
    QJsonObject WriteDisplayState(qint64 nViewId) const override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId) override;
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion);
    // The combined transform.
    DMatrix4x4 GetGridTransform() const override;
    // Sets the combined transform only.
    void SetGridTransform(const DMatrix4x4& dMatrix) override;
    // Placement := t x placement (compose) or t, then the item behaviour.
    void SetTransform(const STransform& sTransform, bool bCompose) override;
    void CreateMainSelectable(qint64 nViewId) override;
    // Forgets a deleted item in both subject lists, then the item behaviour.
    void RemoveReferences(qint64 nId) override;
    void RemoveReferencesTo(const QSet<qint64>& qIds) override;
    // Shifts the subject ids with the other item ids.
    void OffsetIds(qint64 nOffset) override;

    // The placed form of a stored point, and the stored form of a placed
    // one (through the inverse placement; a placement that cannot be
    // inverted stores the point as given and says so on the debug stream).
    DVector3D Placed(const DVector3D& dStored) const;
    DVector3D Stored(const DVector3D& dPlaced) const;

protected:
    // A new main selectable of the shape in the view, registered.
    virtual ISelectable* NewShapeSelectable(qint64 nViewId) = 0;
    // Hands the shape's current values to the drawable of a selectable.
    virtual void ApplyShapeValues(ISelectable* pSelectable) = 0;

    // combined := placement x shape.
    void RecomputeCombined();
    // "<mode word>_<input name>", with an optional suffix on the input name.
    QString ObjectName(int nMode, const QString& sSuffix = QString()) const;
    static QString CommandWord(int nMode);
    // "outside" or "inside".
    QString SideWord() const;
    // The subject ids of a list that are not excluded.
    QVector<qint64> WrittenSubjects(int nList, const QVector<qint64>& qExcludedIds) const;
    // "-revive" after a revive line.
    static void WriteReviveLine(QTextStream& qStream, int nMode);
    // The banner line; advances the simulation's phantom counter.
    void WriteBanner(QTextStream& qStream);
    // The critical "Input Error" box.
    static void ReportInputError(const QString& sText);

    STransform m_sCombined;
    STransform m_sShape;
    STransform m_sPlacement;
};

// The subject lists and parameters of a phantom.
// The double at "Parameter.<name>", 999999 when absent.
double GetPhantomParameter(const CDataPack* pPhantom, const QString& sName);
// The item ids of a subject list (0 kill, 1 revive), in the order they were added.
QVector<qint64> GetPhantomSubjects(const CDataPack* pPhantom, int nList);
// Puts the item in that list and takes it out of the other.
void AddPhantomSubject(CDataPack* pPhantom, qint64 nItemId, int nList);
// Takes the item out of that list.
void RemovePhantomSubject(CDataPack* pPhantom, qint64 nItemId, int nList);

class CRegionPhantom : public CPhantom
{
public:
    CRegionPhantom();

    bool WriteShapeCommands(QTextStream& qStream, int nMode) override;
    bool WriteVertexCommands(QTextStream& qStream) override;
    void SetStart(const DVector3D& dStart);
    void SetEnd(const DVector3D& dEnd);
    DVector3D GetStart() const;
    DVector3D GetEnd() const;

protected:
    ISelectable* NewShapeSelectable(qint64 nViewId) override;
    void ApplyShapeValues(ISelectable* pSelectable) override;
};

// The part the ellipse and the ellipsoid share: an axis from A1 to A2 and a
// second semi-axis B.
class CAxisPhantom : public CPhantom
{
public:
    DVector3D GetA1() const;
    DVector3D GetA2() const;
    void SetA1Component(int nComponent, double dValue);
    void SetA2Component(int nComponent, double dValue);
    void SetSemiAxisA(double dA);
    void SetB(double dB);
    double GetB() const;
    // Half the distance between the placed axis ends.
    double GetSemiAxisA() const;
    virtual void SetA1(const DVector3D& dPoint) = 0;
    virtual void SetA2(const DVector3D& dPoint) = 0;
    // The point the "b" vertex names.
    virtual DVector3D GetPointB() const = 0;
    // The a1, a2 and b lines.
    bool WriteVertexCommands(QTextStream& qStream) override;

protected:
    explicit CAxisPhantom(Shape_e eShape) : CPhantom(eShape) {}
    // The message of a negative semi-axis.
    virtual QString SemiAxisMessage() const = 0;
    // The shape frame with a roll about the x axis (radians) before the move.
    void BuildAxisFrame(double dRoll);
};

class CEllipsePhantom : public CAxisPhantom
{
public:
    CEllipsePhantom();

    bool WriteShapeCommands(QTextStream& qStream, int nMode) override;
    void UpdateShapeTransform() override;
    void SetA1(const DVector3D& dPoint) override;
    void SetA2(const DVector3D& dPoint) override;
    void SetSpan(double dSpan);
    double GetSpan() const;
    // "Span", negative under a placement that mirrors.
    double GetSignedSpan() const;
    void SetAngleDeg(double dDegrees);
    double GetAngleDeg() const;
    // (0, B, 0) through the combined transform.
    DVector3D GetPointB() const override;

protected:
    ISelectable* NewShapeSelectable(qint64 nViewId) override;
    void ApplyShapeValues(ISelectable* pSelectable) override;
    QString SemiAxisMessage() const override;
};

class CEllipsoidPhantom : public CAxisPhantom
{
public:
    CEllipsoidPhantom();

    bool WriteShapeCommands(QTextStream& qStream, int nMode) override;
    void UpdateShapeTransform() override;
    // Nothing when equal to the placed end.
    void SetA1(const DVector3D& dPoint) override;
    void SetA2(const DVector3D& dPoint) override;
    // The axis midpoint moved by B across the axis.
    DVector3D GetPointB() const override;

protected:
    ISelectable* NewShapeSelectable(qint64 nViewId) override;
    void ApplyShapeValues(ISelectable* pSelectable) override;
    QString SemiAxisMessage() const override;
};

class CCylinderPhantom : public CPhantom
{
public:
    CCylinderPhantom();

    bool WriteShapeCommands(QTextStream& qStream, int nMode) override;
    bool WriteVertexCommands(QTextStream& qStream) override;
    void UpdateShapeTransform() override;
    // (inner, outer) radii at P0 and at P1; false for a negative radius or an
    // inner radius above the outer one, with a message when asked.
    bool SetR0(bool bShowMessage, double dInner, double dOuter);
    bool SetR1(bool bShowMessage, double dInner, double dOuter);
    QPointF GetR0() const;
    QPointF GetR1() const;
    void SetP0(const DVector3D& dPoint);
    void SetP1(const DVector3D& dPoint);
    DVector3D GetP0() const;
    DVector3D GetP1() const;
    void SetP0Component(int nComponent, double dValue);
    void SetP1Component(int nComponent, double dValue);
    double GetSpan() const;

protected:
    ISelectable* NewShapeSelectable(qint64 nViewId) override;
    void ApplyShapeValues(ISelectable* pSelectable) override;

private:
    bool SetRadii(const char* szKey, bool bShowMessage, double dInner, double dOuter);
};

class CFanPhantom : public CPhantom
{
public:
    CFanPhantom();

    // Splits a non-convex outline into triangles; otherwise the common block.
    bool WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds) override;
    bool WriteShapeCommands(QTextStream& qStream, int nMode) override;
    bool WriteVertexCommands(QTextStream& qStream) override;
    void UpdateDrawables() override;

    qint64 GetPointCount() const;
    DVector3D GetPoint(int i) const;
    QVector<DVector3D> GetStoredPoints() const;
    QVector<DVector3D> GetPoints() const;
    void SetPoints(const QVector<DVector3D>& qPoints);
    DVector3D AddPoint(const DVector3D& dPoint);
    void RemovePoint(int i);
    void SetPoint(int i, const DVector3D& dPoint);
    void SetPointComponent(int i, int nComponent, double dValue);
    void SwapPoints(int i, int j);
    void SetSpan(double dSpan);
    double GetSpan() const;
    // Moves every point after the third onto the plane of the first three.
    static QVector<DVector3D> FlattenOutline(const QVector<DVector3D>& qPoints);

protected:
    ISelectable* NewShapeSelectable(qint64 nViewId) override;
    void ApplyShapeValues(ISelectable* pSelectable) override;

private:
    // The shape line over the 1-based point numbers, with its object name.
    void WriteFanLine(QTextStream& qStream, int nMode, const QString& sObjectName, const QVector<qint64>& qNumbers,
                      const QVector<DVector3D>& qPoints);
};
