/*
 * Implements the phantom shapes: regions, ellipses, ellipsoids, cylinders and fans that kill or
 * revive zones, or set initial values, inside or outside a volume. Values live as keys in the
 * item's data pack. A setter stores its key and calls UpdateDrawables, which rebuilds the shape
 * frame where the shape has one and pushes the sizes to the selectables. The shape frame is
 * combined with a placement that moves the whole phantom, so points exist as stored and as placed
 * coordinates. WriteInput writes the command block through the virtual vertex and shape writers,
 * vertices first because the shapes name them.
 */
#include "modules/kovra/phantoms/phantom.h"

#include "core/debuglog.h"
#include "core/geometryhelpers.h"
#include "core/inputtext.h"
#include "core/nametables.h"
#include "core/userprompt.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/simulation/kovratables.h"
#include "modules/kovra/phantoms/phantomselectable.h"
#include "modules/kovra/phantoms/phantomstore.h"
#include "modules/kovra/zones/zone.h"
#include "render/drawable/phantomdrawable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointF>
#include <QTextStream>

#include <cmath>

namespace {

// The flow parameters of the initial-value line, in their order.
const char* const s_aszPhantomParameterNames[] = {"Vx",          "Vy",          "Vz",           "Pressure",
                                                  "Temperature", "GasFraction", "VaporFraction"};

// Stands for a point with no component set. Region bounds and fan points use it as the default of
// their keys.
const DVector3D s_dPhantomUnsetPoint(CPhantom::NotSet, CPhantom::NotSet, CPhantom::NotSet);

QString TrPhantom(const char* szText)
{
    return QCoreApplication::translate("CPhantom", szText);
}

QString PhantomShapeNumber(double d)
{
    // Six digits serve for sizes, spans and initial values; vertices go through WritePhantomVertex
    // with 15.
    return FormatInputNumber(d, 6);
}

// "-vertex <name> x y z" with 15 significant digits, after an indent.
void WritePhantomVertex(QTextStream& qStream, const char* szIndent, const QString& sName, const DVector3D& d)
{
    qStream << szIndent << "-vertex " << sName << " " << FormatInputNumber(d.x, 15) << " "
            << FormatInputNumber(d.y, 15) << " " << FormatInputNumber(d.z, 15) << "\n";
}

// Equal within 1e-12 relative (absolute next to 0).
bool PhantomFuzzyEqual(double a, double b)
{
    // The difference is measured against the smaller magnitude: 0.5 and 0.5 + 1e-13 scale to 0.1,
    // which is below 0.5, so they are equal. Next to 0 a relative test could not succeed, hence
    // the absolute one below.
    if (a != 0.0 && b != 0.0)
        return std::fabs(a - b) * 1e12 <= std::min(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) <= 1e-12;
}

// The selectables of the item in a view with the phantom mask.
QList<ISelectable*> PhantomSelectables(qint64 nViewId, qint64 nSimulationId, qint64 nItemId, qint64 nMask)
{
    return CSelectableManager::Instance()->GetSelectablesOfItem(nViewId, nSimulationId, nItemId, nMask);
}

// List 0 holds the zones to kill and list 1 those to revive. Item 12 in list 0 has the key
// Subject.0.12.Data; OffsetIds and RemoveReferencesTo rely on the id standing in that place.
QString PhantomSubjectKey(int nList, qint64 nItemId)
{
    return QString("Subject.%1.%2.Data").arg(nList).arg(nItemId);
}

// ((c - a) x (b - a)) normalised: the normal the fan's spans are signed by.
DVector3D FanPartNormal(const DVector3D& a, const DVector3D& b, const DVector3D& c)
{
    // For points that run counter-clockwise in the xy plane this points along -z. That does no
    // harm as long as the result is compared with another normal made here, as WriteFanLine does.
    return (c - a).Cross(b - a).Normalized();
}

// The frame that carries the local origin to dFirst and the local x axis
// along dSecond - dFirst, with a roll (radians) about the coordinate x axis
// after the alignment: T(first) x Rx(roll) x Ry(-alpha) x Rz(beta).
DMatrix4x4 PhantomAxisFrame(const DVector3D& dFirst, const DVector3D& dSecond, double dRoll)
{
    const DVector3D e = dSecond - dFirst;
    // Turning e about y by alpha brings it into the xy plane, where beta is its angle from x. For
    // e = (0, 0, 1) alpha is 90 degrees, the turned vector is (1, 0, 0) and beta is 0. Two equal
    // points give 0 for both angles, which leaves a plain translation.
    const double dAlpha = std::atan2(e.z, e.x);
    const DVector3D eTurned = RotatePointAboutAxis(1, e, dAlpha);
    const double dBeta = std::atan2(eTurned.y, eTurned.x);
    DMatrix4x4 m;
    // The calls run in the order the turns act on a point, so the translation has to be last;
    // placed earlier, the first point itself would be rotated.
    m.Rotate(DVector3D(0, 0, 1), dBeta);
    m.Rotate(DVector3D(0, 1, 0), -dAlpha);
    if (dRoll != 0.0)
        m.Rotate(DVector3D(1, 0, 0), dRoll);
    m.Translate(dFirst);
    return m;
}

// Replaces one component of a placed point; false for a component out of
// range or a value it already has.
bool ReplacePhantomComponent(DVector3D& dPlaced, int nComponent, double dValue)
{
    // A false result tells the setters that there is nothing to store and no drawable to update.
    if (nComponent < 0 || nComponent > 2 || dPlaced[nComponent] == dValue)
        return false;
    dPlaced[nComponent] = dValue;
    return true;
}

// Whether the bytes read whole as the item part of a phantom.
bool ArePhantomItemBytes(const QByteArray& qBytes, double dVersion)
{
    CItem qProbe;
    // Deserialize takes its bytes by non-const reference, so the probe works on a copy and the
    // caller can still read the original. Type 3 is the one the CPhantom constructor sets.
    QByteArray qCopy = qBytes;
    const bool bPhantom = qProbe.Deserialize(qCopy, dVersion) && qProbe.GetType() == 3;
    // An item lets go of the selectables of its ids when it goes; the probe
    // holds no selectables of its own.
    qProbe.SetSimulationId(-1);
    qProbe.SetId(-1);
    return bPhantom;
}

} // namespace

// ---------------------------------------------------------------------------
// Subject lists and parameters

double GetPhantomParameter(const CDataPack* pPhantom, const QString& sName)
{
    return pPhantom ? pPhantom->GetDouble(QString("Parameter.%1").arg(sName), CPhantom::NotSet) : CPhantom::NotSet;
}

QVector<qint64> GetPhantomSubjects(const CDataPack* pPhantom, int nList)
{
    return pPhantom ? pPhantom->GetPackKeyIds(QString("Subject.%1").arg(nList)) : QVector<qint64>();
}

// An item is in one list at most: entering list 0 clears it from (0 + 1) % 2 = 1, and entering
// list 1 clears it from 0. Removal stores false, which is also the default passed.
void AddPhantomSubject(CDataPack* pPhantom, qint64 nItemId, int nList)
{
    if (!pPhantom)
        return;
    pPhantom->SetBool(PhantomSubjectKey(nList, nItemId), true, false);
    pPhantom->SetBool(PhantomSubjectKey((nList + 1) % 2, nItemId), false, false);
}

void RemovePhantomSubject(CDataPack* pPhantom, qint64 nItemId, int nList)
{
    if (pPhantom)
        pPhantom->SetBool(PhantomSubjectKey(nList, nItemId), false, false);
}

// ---------------------------------------------------------------------------
// CPhantom

CPhantom::CPhantom(Shape_e eShape)
{
    // ArePhantomItemBytes refuses bytes with another type, so this number is part of the stored
    // format.
    SetType(3);
    SetSelectableMask(PhantomMask);
    SetSubType(eShape);
    SetDescription(GetPhantomShapeNames().value(int(eShape)));
}

CPhantom::~CPhantom() = default;

// The shape frame acts first and the placement second. This has to run after a change to either
// matrix, or the combined frame stays at the old position.
void CPhantom::RecomputeCombined()
{
    m_sCombined.m_dMatrix = m_sPlacement.m_dMatrix * m_sShape.m_dMatrix;
    m_sCombined.Refresh();
}

// Replaces the placement without telling the base class or the drawables; the caller has to update
// those when the phantom is already shown.
void CPhantom::SetPlacementTransform(const STransform& sTransform)
{
    m_sPlacement = sTransform;
    m_sPlacement.Refresh();
    RecomputeCombined();
}

DMatrix4x4 CPhantom::GetGridTransform() const
{
    return m_sCombined.m_dMatrix;
}

// Sets the combined frame alone. The next RecomputeCombined, which a shape or placement change
// brings about, replaces it with the product again.
void CPhantom::SetGridTransform(const DMatrix4x4& dMatrix)
{
    m_sCombined.m_dMatrix = dMatrix;
    m_sCombined.Refresh();
}

void CPhantom::SetTransform(const STransform& sTransform, bool bCompose)
{
    // Composing puts the new transform after the placement so far: a shift of 2 along x on top of
    // a shift of 1 gives 3, while without composing it gives 2. The base class gets the transform
    // as passed, not the product.
    m_sPlacement.m_dMatrix =
        bCompose ? sTransform.m_dMatrix * m_sPlacement.m_dMatrix : sTransform.m_dMatrix;
    m_sPlacement.Refresh();
    RecomputeCombined();
    CKovraItem::SetTransform(sTransform, bCompose);
}

DVector3D CPhantom::Placed(const DVector3D& dStored) const
{
    // The identity case hands the stored numbers back without arithmetic, so the setters' exact
    // comparisons see no rounding.
    return m_sPlacement.m_bIdentity ? dStored : m_sPlacement.m_dMatrix.Map(dStored);
}

DVector3D CPhantom::Stored(const DVector3D& dPlaced) const
{
    if (m_sPlacement.m_bIdentity)
        return dPlaced;
    DMatrix4x4 dInverse;
    // A placement that flattens space has no inverse. The point is then kept as given, with a log
    // entry, so that an edit is not lost.
    if (!InvertAffineMatrix(m_sPlacement.m_dMatrix, dInverse)) {
        LogError(QString("Phantom %1: the placement cannot be inverted; the point is stored as given")
                     .arg(GetDisplayText()));
        return dPlaced;
    }
    return dInverse.Map(dPlaced);
}

// Tests the sign of the determinant from the images of the three unit axes; subtracting the image
// of the origin removes the translation. For a mirror x to -x the axes give (-1, 0, 0), (0, 1, 0),
// (0, 0, 1) and the product -1, so the result is false. A product of 0 counts as keeping the
// orientation.
bool CPhantom::KeepsOrientation() const
{
    const DMatrix4x4& m = m_sPlacement.m_dMatrix;
    const DVector3D o = m.Map(DVector3D(0, 0, 0));
    const DVector3D a = m.Map(DVector3D(1, 0, 0)) - o;
    const DVector3D b = m.Map(DVector3D(0, 1, 0)) - o;
    const DVector3D c = m.Map(DVector3D(0, 0, 1)) - o;
    return !(a.Cross(b).Dot(c) < 0.0);
}

void CPhantom::UpdateDrawables()
{
    // Copied before UpdateShapeTransform overwrites it; the copy is what shows whether the frame
    // moved.
    const DMatrix4x4 dBefore = m_sCombined.m_dMatrix;
    UpdateShapeTransform();
    const bool bMoved = dBefore != m_sCombined.m_dMatrix;
    for (ISelectable* p : PhantomSelectables(-1, GetSimulationId(), GetId(), -1)) {
        ApplyShapeValues(p);
        // The drawables read the frame when they rebuild; a frame that moved
        // while the sizes stayed must rebuild too.
        if (bMoved)
            p->Invalidate();
    }
}

// View -1 stands for the simulation's viewers. A view that already has a main selectable gets the
// current values instead of a second one, so repeated calls are harmless.
void CPhantom::CreateMainSelectable(qint64 nViewId)
{
    if (nViewId == -1) {
        for (qint64 nView : CSimulationManager::Instance()->GetViewerIdsOfSimulation(GetSimulationId()))
            if (nView != -1)
                CreateMainSelectable(nView);
        return;
    }
    if (ISelectable* pMain = GetMainSelectable(nViewId)) {
        ApplyShapeValues(pMain);
        RefreshSelectables(-1);
    } else if (ISelectable* pNew = NewShapeSelectable(nViewId)) {
        pNew->SetMainSelectable(true);
    }
    ConnectMainSelectable(nViewId);
}

void CPhantom::RemoveReferences(qint64 nId)
{
    RemovePhantomSubject(this, nId, 1);
    RemovePhantomSubject(this, nId, 0);
    CKovraItem::RemoveReferences(nId);
}

void CPhantom::RemoveReferencesTo(const QSet<qint64>& qIds)
{
    if (qIds.isEmpty())
        return;
    // Walks the keys that exist instead of the ids passed, so a large set costs one lookup per
    // subject. Keys that are not numbers are left alone.
    for (int nList : {1, 0})
        for (const QString& sKey : GetPackKeys(QStringLiteral("Subject.%1").arg(nList))) {
            bool bNumber = false;
            const qint64 nId = sKey.toLongLong(&bNumber);
            if (bNumber && qIds.contains(nId))
                RemovePhantomSubject(this, nId, nList);
        }
    CKovraItem::RemoveReferencesTo(qIds);
}

void CPhantom::OffsetIds(qint64 nOffset)
{
    if (nOffset == 0)
        return;
    // The last part of the pattern is the item id, so the subjects of both lists follow when ids
    // are renumbered. The base class shifts its own references afterwards.
    ShiftNumericPackKeys("Subject.*.*", nOffset);
    CKovraItem::OffsetIds(nOffset);
}

// ---------------------------------------------------------------------------
// Storage and view state

QByteArray CPhantom::Serialize() const
{
    // The combined matrix is stored beside its two factors because SetGridTransform can make it
    // differ from their product.
    SPhantomBytes sBytes;
    sBytes.qItem = CKovraItem::Serialize();
    sBytes.dCombined = m_sCombined.m_dMatrix;
    sBytes.dShape = m_sShape.m_dMatrix;
    sBytes.dPlacement = m_sPlacement.m_dMatrix;
    return WritePhantomBytes(sBytes);
}

bool CPhantom::Deserialize(QByteArray& qData, double dVersion)
{
    // Read whole and checked first: bytes that end inside the matrices
    // change nothing.
    SPhantomBytes sBytes;
    // Both parts have to pass before the first member is written. The three matrices are then
    // taken as read, without RecomputeCombined, which would discard a combined frame set through
    // SetGridTransform.
    if (ReadPhantomBytes(qData, sBytes) && ArePhantomItemBytes(sBytes.qItem, dVersion)) {
        CKovraItem::Deserialize(sBytes.qItem, dVersion);
        m_sCombined.m_dMatrix = sBytes.dCombined;
        m_sCombined.Refresh();
        m_sShape.m_dMatrix = sBytes.dShape;
        m_sShape.Refresh();
        m_sPlacement.m_dMatrix = sBytes.dPlacement;
        m_sPlacement.Refresh();
        return true;
    }
    // Files saved before phantoms kept their transforms hold the item alone;
    // the shape frame is built again from its keys.
    if (!ArePhantomItemBytes(qData, dVersion))
        return false;
    CKovraItem::Deserialize(qData, dVersion);
    UpdateShapeTransform();
    return true;
}

QByteArray CPhantom::GetViewState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QByteArray();
    const QList<ISelectable*> qSelectables = PhantomSelectables(nViewId, GetSimulationId(), GetId(), PhantomMask);
    QByteArray qState;
    QDataStream s(&qState, QIODevice::WriteOnly);
    // The count comes first so that SetViewState can tell whether the view still has the same
    // number of selectables. The states follow in selectable order and carry no ids.
    s << qint64(qSelectables.size());
    for (ISelectable* p : qSelectables)
        s << p->SaveDrawableStates();
    return qState;
}

bool CPhantom::SetViewState(qint64 nViewId, const QByteArray& qState)
{
    return SetViewState(qState, nViewId, 1.0);
}

bool CPhantom::SetViewState(const QByteArray& qState, qint64 nViewId, double dVersion)
{
    const QList<ISelectable*> qSelectables = PhantomSelectables(nViewId, GetSimulationId(), GetId(), PhantomMask);
    QDataStream s(qState);
    qint64 nCount = -1;
    s >> nCount;
    // States are matched by position, so a different count rejects the whole block before anything
    // is applied. A failure further on returns false, with the selectables before it already
    // loaded.
    if (s.status() != QDataStream::Ok || nCount != qint64(qSelectables.size()))
        return false;
    for (ISelectable* p : qSelectables) {
        QByteArray qStates;
        s >> qStates;
        if (s.status() != QDataStream::Ok || !p->LoadDrawableStates(qStates, dVersion))
            return false;
    }
    return true;
}

QJsonObject CPhantom::WriteDisplayState(qint64 nViewId) const
{
    if (nViewId == -1)
        return QJsonObject();
    QJsonArray qArray;
    // As in GetViewState, the position in the array is the link to the selectable; the reader
    // depends on the same order.
    for (ISelectable* p : PhantomSelectables(nViewId, GetSimulationId(), GetId(), PhantomMask))
        qArray.append(CSelectable::WriteDrawableStates(p));
    QJsonObject qState;
    qState["selectables"] = qArray;
    return qState;
}

bool CPhantom::ReadDisplayState(const QJsonObject& qState, qint64 nViewId)
{
    return ReadDisplayState(qState, nViewId, 1.0);
}

bool CPhantom::ReadDisplayState(const QJsonObject& qState, qint64 nViewId, double dVersion)
{
    if (nViewId == -1)
        return false;
    const QList<ISelectable*> qSelectables = PhantomSelectables(nViewId, GetSimulationId(), GetId(), PhantomMask);
    const QJsonArray qArray = qState.value("selectables").toArray();
    // A missing or malformed "selectables" entry reads as an empty array, which is accepted only
    // when the view has no phantom selectables.
    if (qArray.size() != qSelectables.size())
        return false;
    for (int i = 0; i < qSelectables.size(); ++i)
        if (!CSelectable::ReadDrawableStates(qSelectables[i], qArray[i].toArray(), dVersion))
            return false;
    return true;
}

// ---------------------------------------------------------------------------
// The input-file block

QString CPhantom::CommandWord(int nMode)
{
    // Modes are 0 for kill, 1 for revive and 2 for a shape that carries initial values; the first
    // two share one command and differ by the line from WriteReviveLine.
    return nMode == 2 ? QStringLiteral("-shape") : QStringLiteral("-phantom");
}

// Mode 1 with the input name P1 and the suffix _Triangle2 gives revive_P1_Triangle2. The mode
// prefix keeps the objects of one phantom apart, since a block can hold all three modes.
QString CPhantom::ObjectName(int nMode, const QString& sSuffix) const
{
    static const char* const aszWords[] = {"kill", "revive", "shape"};
    return QString("%1_%2%3").arg(QLatin1String(aszWords[qBound(0, nMode, 2)]), GetInputName(-1), sSuffix);
}

QString CPhantom::SideWord() const
{
    return GetBool("External", false) ? QStringLiteral("outside") : QStringLiteral("inside");
}

// Keeps the list's order and drops the ids the caller excludes. The result decides whether
// WriteInput writes a mode at all.
QVector<qint64> CPhantom::WrittenSubjects(int nList, const QVector<qint64>& qExcludedIds) const
{
    QVector<qint64> qIds;
    for (qint64 nId : GetPhantomSubjects(this, nList))
        if (!qExcludedIds.contains(nId))
            qIds.append(nId);
    return qIds;
}

void CPhantom::WriteReviveLine(QTextStream& qStream, int nMode)
{
    if (nMode == 1)
        qStream << "-revive\n";
}

void CPhantom::WriteBanner(QTextStream& qStream)
{
    auto* pSimulation = dynamic_cast<CKovraSimulation*>(GetSimulation());
    // The number is taken from the simulation, so this belongs in a block once. A simulation of
    // another kind gives 0.
    const qint64 nNumber = pSimulation ? pSimulation->TakeItemNumber(3) : 0;
    qStream << "# Phantom: " << GetDisplayText() << " (" << nNumber << ")\n";
}

void CPhantom::ReportInputError(const QString& sText)
{
    UserPrompt()->Critical(TrPhantom("Input Error"), sText);
}

QString CPhantom::GetInitialValueLine() const
{
    const auto* pSimulation = dynamic_cast<const CKovraSimulation*>(GetSimulation());
    const bool bGas = pSimulation && pSimulation->GetSolver().GetBool("Flow.SolveGas", false);
    const bool bVapor = pSimulation && pSimulation->GetSolver().GetBool("Flow.SolveVapor", false);
    QString sLine;
    for (const char* szName : s_aszPhantomParameterNames) {
        const QString sName = QLatin1String(szName);
        const double dValue = GetPhantomParameter(this, sName);
        // A parameter is left out when it is unset, when it is a fraction of gas or vapor that the
        // solver does not solve for, or, below, when it has no keyword.
        if (dValue == NotSet || (sName == QLatin1String("GasFraction") && !bGas) ||
            (sName == QLatin1String("VaporFraction") && !bVapor))
            continue;
        const QString sKeyword = GetKovraBCParameterKeyword(sName);
        if (sKeyword.isEmpty())
            continue;
        const QString sItem = QString("%1 = %2").arg(sKeyword, PhantomShapeNumber(dValue));
        // The first item opens the line with -init and later ones are joined by commas, as in
        // "-init a = 1, b = 5". With no item the line stays empty, which callers take as no
        // initial values.
        sLine = sLine.isEmpty() ? QString("-init %1").arg(sItem) : QString("%1, %2").arg(sLine, sItem);
    }
    return sLine;
}

bool CPhantom::WriteHoleCutting(QTextStream& qStream, int nList, const QVector<qint64>& qExcludedIds)
{
    const ISimulation* pSimulation = GetSimulation();
    if (!pSimulation)
        return false;
    // Hole cutting is first switched off for all zones and then on for the subjects. With no
    // subjects the first line stands alone and the phantom cuts nothing.
    qStream << "-chimera do.not.cut.holes.in all\n";
    for (qint64 nId : WrittenSubjects(nList, qExcludedIds)) {
        const auto* pItem = dynamic_cast<const CKovraItem*>(pSimulation->FindItem(nId, -1));
        // A subject whose item is gone is skipped and does not fail the block. One named NONAME is
        // logged but still written.
        if (!pItem)
            continue;
        if (pItem->GetInputName(-1) == QLatin1String("NONAME"))
            LogError(QString("Phantom %1: subject %2 of type %3 has no name")
                         .arg(GetDisplayText(), pItem->GetDisplayText())
                         .arg(pItem->GetType()));
        CZone::WriteNamePerPiece(qStream, QStringLiteral("\t-chimera cut.holes.in "), pItem);
    }
    return true;
}

// Writes up to three parts, kill, revive and initial values, that share one set of vertices. For a
// phantom with one revived zone and initial values the order is vertices, revive shape, hole
// cutting, -shape command, -init line. The ids passed in are only read here, as subjects to leave
// out.
bool CPhantom::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    if (!GetSimulation())
        return false;
    WriteBanner(qStream);
    const QVector<qint64> qKill = WrittenSubjects(0, qWrittenIds);
    const QVector<qint64> qRevive = WrittenSubjects(1, qWrittenIds);
    bool bWritten = false;
    bool bOk = true;
    if (!qKill.isEmpty()) {
        bOk = WriteVertexCommands(qStream) && WriteShapeCommands(qStream, 0) &&
              WriteHoleCutting(qStream, 0, qWrittenIds);
        bWritten = true;
    }
    if (bOk && !qRevive.isEmpty()) {
        // The short circuit keeps the vertices from being written twice when the kill part has
        // already done so. After a failure this part is skipped.
        bOk = (bWritten || WriteVertexCommands(qStream)) && WriteShapeCommands(qStream, 1) &&
              WriteHoleCutting(qStream, 1, qWrittenIds);
        bWritten = true;
    }
    const QString sInit = GetInitialValueLine();
    if (!sInit.isEmpty()) {
        if (bOk)
            bOk = (bWritten || WriteVertexCommands(qStream)) && WriteShapeCommands(qStream, 2);
        // The values apply to the shape command just written, so nothing may come between the two.
        qStream << sInit << "\n";
        bWritten = true;
    }
    // A phantom without subjects or values still appears in the file, as a kill shape. Its kill
    // list is empty here, so the hole cutting ends after the line that switches it off.
    if (!bWritten)
        bOk = WriteVertexCommands(qStream) && WriteShapeCommands(qStream, 0) &&
              WriteHoleCutting(qStream, 0, qWrittenIds);
    return bOk;
}

// ---------------------------------------------------------------------------
// Region

CRegionPhantom::CRegionPhantom() : CPhantom(Region)
{
}

// The corners are returned as stored; a region does not go through Placed. A component equal to
// NotSet leaves that side open.
DVector3D CRegionPhantom::GetStart() const
{
    return GetDVector3D("Start", s_dPhantomUnsetPoint);
}

DVector3D CRegionPhantom::GetEnd() const
{
    return GetDVector3D("End", s_dPhantomUnsetPoint);
}

void CRegionPhantom::SetStart(const DVector3D& dStart)
{
    SetDVector3D("Start", dStart, s_dPhantomUnsetPoint);
    UpdateDrawables();
}

void CRegionPhantom::SetEnd(const DVector3D& dEnd)
{
    SetDVector3D("End", dEnd, s_dPhantomUnsetPoint);
    UpdateDrawables();
}

bool CRegionPhantom::WriteShapeCommands(QTextStream& qStream, int nMode)
{
    static const char* const aszAxes[] = {"x", "y", "z"};
    const DVector3D dStart = GetStart();
    const DVector3D dEnd = GetEnd();
    QString sTerms;
    for (int nAxis = 0; nAxis < 3; ++nAxis) {
        double s = dStart[nAxis];
        double e = dEnd[nAxis];
        // Bounds are put in order only when both are set, and only for the output. Start (2,
        // NotSet, 0) and end (1, 5, NotSet) give "x > 1 x < 2 y < 5 z > 0".
        if (s != NotSet && e != NotSet && s > e)
            std::swap(s, e);
        if (s != NotSet)
            sTerms += QString(" %1 > %2").arg(QLatin1String(aszAxes[nAxis]), PhantomShapeNumber(s));
        if (e != NotSet)
            sTerms += QString(" %1 < %2").arg(QLatin1String(aszAxes[nAxis]), PhantomShapeNumber(e));
    }
    qStream << CommandWord(nMode) << " " << ObjectName(nMode) << " region" << sTerms << " " << SideWord() << "\n";
    WriteReviveLine(qStream, nMode);
    return true;
}

// The bounds stand in the shape command itself, so there is nothing to declare. True lets the &&
// chain in WriteInput go on.
bool CRegionPhantom::WriteVertexCommands(QTextStream&)
{
    return true;
}

ISelectable* CRegionPhantom::NewShapeSelectable(qint64 nViewId)
{
    return new CRegionSelectable(PhantomMask, GetSimulationId(), nViewId, GetId(), GetStart(), GetEnd());
}

void CRegionPhantom::ApplyShapeValues(ISelectable* pSelectable)
{
    // UpdateDrawables passes every selectable it finds for the item, so one of another class has
    // to be passed over.
    if (auto* p = dynamic_cast<CRegionSelectable*>(pSelectable))
        p->GetShapeDrawable()->SetStartEnd(GetStart(), GetEnd());
}

// ---------------------------------------------------------------------------
// Ellipse and ellipsoid

DVector3D CAxisPhantom::GetA1() const
{
    return Placed(GetDVector3D("A1", DVector3D(0, 0, 0)));
}

DVector3D CAxisPhantom::GetA2() const
{
    return Placed(GetDVector3D("A2", DVector3D(1, 0, 0)));
}

double CAxisPhantom::GetB() const
{
    return GetDouble("B", 0.25);
}

// Measured between the placed ends, so a placement that scales changes it. The default ends (0, 0,
// 0) and (1, 0, 0) give 0.5.
double CAxisPhantom::GetSemiAxisA() const
{
    return (GetA2() - GetA1()).Length() * 0.5;
}

// The edit is made in placed coordinates, as the user sees them, and then carried back. Under a
// rotated placement a change of x alone can alter several stored components, so the whole point is
// stored.
void CAxisPhantom::SetA1Component(int nComponent, double dValue)
{
    DVector3D d = GetA1();
    if (!ReplacePhantomComponent(d, nComponent, dValue))
        return;
    SetDVector3D("A1", Stored(d), DVector3D(0, 0, 0));
    UpdateDrawables();
}

void CAxisPhantom::SetA2Component(int nComponent, double dValue)
{
    DVector3D d = GetA2();
    if (!ReplacePhantomComponent(d, nComponent, dValue))
        return;
    SetDVector3D("A2", Stored(d), DVector3D(1, 0, 0));
    UpdateDrawables();
}

void CAxisPhantom::SetSemiAxisA(double dA)
{
    if (dA == GetSemiAxisA())
        return;
    if (dA < 0.0) {
        ReportInputError(SemiAxisMessage());
        return;
    }
    const DVector3D p1 = GetA1();
    const DVector3D p2 = GetA2();
    // With both ends at one point there is no direction to normalise, so the x axis stands in;
    // this is the state that a semi-axis of 0 leaves behind.
    const DVector3D d = p1 == p2 ? DVector3D(1, 0, 0) : (p2 - p1).Normalized();
    const DVector3D m = (p1 + p2) * 0.5;
    // Centre and direction stay while the ends move: (0, 0, 0) and (1, 0, 0) with 2 become (-1.5,
    // 0, 0) and (2.5, 0, 0). Both ends were read before the first store, so the second does not
    // see a half-changed axis.
    SetDVector3D("A1", Stored(m - d * dA), DVector3D(0, 0, 0));
    SetDVector3D("A2", Stored(m + d * dA), DVector3D(1, 0, 0));
    UpdateDrawables();
}

// A negative value is reported and the old one kept; 0 passes.
void CAxisPhantom::SetB(double dB)
{
    if (dB == GetB())
        return;
    if (dB < 0.0) {
        ReportInputError(SemiAxisMessage());
        return;
    }
    SetDouble("B", dB, 0.25);
    UpdateDrawables();
}

void CAxisPhantom::BuildAxisFrame(double dRoll)
{
    // Takes the stored ends. GetA1 and GetA2 already include the placement, and RecomputeCombined
    // would then apply it a second time.
    m_sShape.m_dMatrix = PhantomAxisFrame(GetDVector3D("A1", DVector3D(0, 0, 0)),
                                          GetDVector3D("A2", DVector3D(1, 0, 0)), dRoll);
    m_sShape.Refresh();
    RecomputeCombined();
}

bool CAxisPhantom::WriteVertexCommands(QTextStream& qStream)
{
    const QString sName = GetInputName(-1);
    // The shape commands refer to these names, so the suffixes here and there have to match.
    WritePhantomVertex(qStream, "", sName + ".a1", GetA1());
    WritePhantomVertex(qStream, "", sName + ".a2", GetA2());
    // The b name keeps a trailing blank.
    WritePhantomVertex(qStream, "", sName + ".b ", GetPointB());
    return true;
}

CEllipsePhantom::CEllipsePhantom() : CAxisPhantom(Ellipse)
{
    // Called from this constructor because a virtual call in a base constructor would not reach
    // this class's version.
    UpdateShapeTransform();
}

QString CEllipsePhantom::SemiAxisMessage() const
{
    return TrPhantom("Ellipse semi-axis must be positive");
}

void CEllipsePhantom::UpdateShapeTransform()
{
    // The roll has the opposite sign to the angle and is in radians: 90 degrees becomes about
    // -1.5708.
    BuildAxisFrame(-GetAngleDeg() * 3.14159265358979323846 / 180.0);
}

// Expects stored coordinates and does no conversion, unlike SetA1Component, which takes a placed
// value.
void CEllipsePhantom::SetA1(const DVector3D& dPoint)
{
    SetDVector3D("A1", dPoint, DVector3D(0, 0, 0));
    UpdateDrawables();
}

void CEllipsePhantom::SetA2(const DVector3D& dPoint)
{
    SetDVector3D("A2", dPoint, DVector3D(1, 0, 0));
    UpdateDrawables();
}

void CEllipsePhantom::SetSpan(double dSpan)
{
    SetDouble("Span", dSpan, 1.0);
    UpdateDrawables();
}

double CEllipsePhantom::GetSpan() const
{
    return GetDouble("Span", 1.0);
}

// A mirroring placement reverses the direction the ellipse is swept in, so the sign turns for the
// drawing and the input file. GetSpan keeps returning the stored value.
double CEllipsePhantom::GetSignedSpan() const
{
    return KeepsOrientation() ? GetSpan() : -GetSpan();
}

void CEllipsePhantom::SetAngleDeg(double dDegrees)
{
    // Both limits are allowed. Outside them the user is told and the angle stays as it was.
    if (dDegrees < -360.0 || dDegrees > 360.0) {
        ReportInputError(TrPhantom("Ellipse angle outside range [-360, 360]"));
        return;
    }
    SetDouble("AngleDeg", dDegrees, 0.0);
    UpdateDrawables();
}

double CEllipsePhantom::GetAngleDeg() const
{
    return GetDouble("AngleDeg", 0.0);
}

// Multiplies the two factors instead of using m_sCombined, so a frame set through SetGridTransform
// does not move the point written to the file.
DVector3D CEllipsePhantom::GetPointB() const
{
    // Through the combined transform, so that a placed ellipse keeps its b
    // point at distance B from its placed axis.
    return (m_sPlacement.m_dMatrix * m_sShape.m_dMatrix).Map(DVector3D(0, GetB(), 0));
}

bool CEllipsePhantom::WriteShapeCommands(QTextStream& qStream, int nMode)
{
    const QString sName = GetInputName(-1);
    qStream << CommandWord(nMode) << " " << ObjectName(nMode) << " ellipse a1 " << sName << ".a1 a2 " << sName
            << ".a2 b " << sName << ".b span " << PhantomShapeNumber(GetSignedSpan()) << " " << SideWord() << "\n";
    WriteReviveLine(qStream, nMode);
    return true;
}

ISelectable* CEllipsePhantom::NewShapeSelectable(qint64 nViewId)
{
    return new CEllipseSelectable(PhantomMask, GetSimulationId(), nViewId, GetId(), GetSemiAxisA(), GetB(),
                                  GetSignedSpan());
}

void CEllipsePhantom::ApplyShapeValues(ISelectable* pSelectable)
{
    if (auto* p = dynamic_cast<CEllipseSelectable*>(pSelectable)) {
        p->GetShapeDrawable()->SetSemiAxisA(GetSemiAxisA());
        p->GetShapeDrawable()->SetSemiAxisB(GetB());
        // Has to be the signed span, as in NewShapeSelectable; otherwise a mirrored ellipse would
        // change sides at its first update.
        p->GetShapeDrawable()->SetSpan(GetSignedSpan());
    }
}

CEllipsoidPhantom::CEllipsoidPhantom() : CAxisPhantom(Ellipsoid)
{
    UpdateShapeTransform();
}

QString CEllipsoidPhantom::SemiAxisMessage() const
{
    return TrPhantom("Ellipsoid semi-axis must be positive");
}

void CEllipsoidPhantom::UpdateShapeTransform()
{
    // No roll is needed: one semi-axis B serves for both directions across the axis, so the body
    // is round about it.
    BuildAxisFrame(0.0);
}

void CEllipsoidPhantom::SetA1(const DVector3D& dPoint)
{
    if (dPoint == GetA1())
        return;
    SetDVector3D("A1", dPoint, DVector3D(0, 0, 0));
    UpdateDrawables();
}

void CEllipsoidPhantom::SetA2(const DVector3D& dPoint)
{
    if (dPoint == GetA2())
        return;
    SetDVector3D("A2", dPoint, DVector3D(1, 0, 0));
    UpdateDrawables();
}

DVector3D CEllipsoidPhantom::GetPointB() const
{
    const DVector3D a1 = GetA1();
    const DVector3D a2 = GetA2();
    // Being round, the body can use a b point in whichever direction lies across the axis, and the
    // cross product finds one. The fixed vector is oblique, so axes along x, y and z give a usable
    // result: for x it is (0, -23.12, 19.7) before normalising.
    const DVector3D n = (a2 - a1).Cross(DVector3D(3.4, 19.7, 23.12)).Normalized();
    return (a1 + a2) * 0.5 + n * GetB();
}

bool CEllipsoidPhantom::WriteShapeCommands(QTextStream& qStream, int nMode)
{
    const QString sName = GetInputName(-1);
    // There is no span here, unlike the ellipse; three points describe the body in full.
    qStream << CommandWord(nMode) << " " << ObjectName(nMode) << " ellipsoid a1 " << sName << ".a1 a2 " << sName
            << ".a2 b " << sName << ".b " << SideWord() << "\n";
    WriteReviveLine(qStream, nMode);
    return true;
}

ISelectable* CEllipsoidPhantom::NewShapeSelectable(qint64 nViewId)
{
    return new CEllipsoidSelectable(PhantomMask, GetSimulationId(), nViewId, GetId(), GetSemiAxisA(), GetB());
}

void CEllipsoidPhantom::ApplyShapeValues(ISelectable* pSelectable)
{
    if (auto* p = dynamic_cast<CEllipsoidSelectable*>(pSelectable)) {
        p->GetShapeDrawable()->SetSemiAxisA(GetSemiAxisA());
        p->GetShapeDrawable()->SetSemiAxisB(GetB());
    }
}

// ---------------------------------------------------------------------------
// Cylinder

CCylinderPhantom::CCylinderPhantom() : CPhantom(Cylinder)
{
    UpdateShapeTransform();
}

// The point is a pair of radii, not a position: x is the inner and y the outer one. The same holds
// for R1 at the other end.
QPointF CCylinderPhantom::GetR0() const
{
    return GetPointF("R0", QPointF(0, 0.5));
}

QPointF CCylinderPhantom::GetR1() const
{
    return GetPointF("R1", QPointF(0, 0.5));
}

bool CCylinderPhantom::SetR0(bool bShowMessage, double dInner, double dOuter)
{
    return SetRadii("R0", bShowMessage, dInner, dOuter);
}

bool CCylinderPhantom::SetR1(bool bShowMessage, double dInner, double dOuter)
{
    return SetRadii("R1", bShowMessage, dInner, dOuter);
}

bool CCylinderPhantom::SetRadii(const char* szKey, bool bShowMessage, double dInner, double dOuter)
{
    const QPointF qStored = GetPointF(QLatin1String(szKey), QPointF(0, 0.5));
    // Unchanged radii count as success and skip the update. The comparison is fuzzy, so a value
    // that went through text and back is not taken for an edit.
    if (PhantomFuzzyEqual(dInner, qStored.x()) && PhantomFuzzyEqual(dOuter, qStored.y()))
        return true;
    if (dInner < 0.0 || dOuter < 0.0) {
        if (bShowMessage)
            ReportInputError(TrPhantom("Cylinder radius must be positive"));
        return false;
    }
    // Equal radii are allowed. A refused pair leaves the key untouched: (0.6, 0.5) returns false,
    // with a message only when bShowMessage asks for it.
    if (dInner > dOuter) {
        if (bShowMessage)
            ReportInputError(TrPhantom("Inner radius must be smaller or equal to outer radius"));
        return false;
    }
    SetPointF(QLatin1String(szKey), QPointF(dInner, dOuter), QPointF(0, 0.5));
    UpdateDrawables();
    return true;
}

// Takes stored coordinates, while GetP0 returns placed ones. A value from GetP0 has to pass
// through Stored first, as SetP0Component does.
void CCylinderPhantom::SetP0(const DVector3D& dPoint)
{
    SetDVector3D("P0", dPoint, DVector3D(0, 0, 0));
    UpdateDrawables();
}

void CCylinderPhantom::SetP1(const DVector3D& dPoint)
{
    SetDVector3D("P1", dPoint, DVector3D(1, 0, 0));
    UpdateDrawables();
}

DVector3D CCylinderPhantom::GetP0() const
{
    return Placed(GetDVector3D("P0", DVector3D(0, 0, 0)));
}

DVector3D CCylinderPhantom::GetP1() const
{
    return Placed(GetDVector3D("P1", DVector3D(1, 0, 0)));
}

void CCylinderPhantom::SetP0Component(int nComponent, double dValue)
{
    DVector3D d = GetP0();
    if (ReplacePhantomComponent(d, nComponent, dValue))
        SetP0(Stored(d));
}

void CCylinderPhantom::SetP1Component(int nComponent, double dValue)
{
    DVector3D d = GetP1();
    if (ReplacePhantomComponent(d, nComponent, dValue))
        SetP1(Stored(d));
}

double CCylinderPhantom::GetSpan() const
{
    return GetDouble("Span", 1.0);
}

void CCylinderPhantom::UpdateShapeTransform()
{
    const DVector3D dFirst = GetDVector3D("P0", DVector3D(0, 0, 0));
    const DVector3D dSecond = GetDVector3D("P1", DVector3D(1, 0, 0));
    // Span is derived here from the stored ends, so a value written to the key by other means
    // lasts until the next update. Ends (0, 0, 0) and (3, 4, 0) give 5. The placement is left out
    // because the combined frame adds it.
    SetDouble("Span", (dSecond - dFirst).Length(), 1.0);
    m_sShape.m_dMatrix = PhantomAxisFrame(dFirst, dSecond, 0.0);
    m_sShape.Refresh();
    RecomputeCombined();
}

bool CCylinderPhantom::WriteShapeCommands(QTextStream& qStream, int nMode)
{
    const QString sName = GetInputName(-1);
    const QPointF r0 = GetR0();
    const QPointF r1 = GetR1();
    qStream << CommandWord(nMode) << " " << ObjectName(nMode) << " cylinder c1 " << sName << ".c1 c2 " << sName
            << ".c2 rmax1 " << PhantomShapeNumber(r0.y()) << " rmax2 " << PhantomShapeNumber(r1.y()) << " rmin1 "
            << PhantomShapeNumber(r0.x()) << " rmin2 " << PhantomShapeNumber(r1.x())
            << (GetBool("External", false) ? " outside\n" : "\n");
    WriteReviveLine(qStream, nMode);
    return true;
}

bool CCylinderPhantom::WriteVertexCommands(QTextStream& qStream)
{
    const QString sName = GetInputName(-1);
    // c1 goes with R0 and c2 with R1; exchanging the ends here would also exchange the radii of a
    // cone.
    WritePhantomVertex(qStream, "", sName + ".c1", GetP0());
    WritePhantomVertex(qStream, "", sName + ".c2", GetP1());
    return true;
}

ISelectable* CCylinderPhantom::NewShapeSelectable(qint64 nViewId)
{
    const QPointF r0 = GetR0();
    const QPointF r1 = GetR1();
    return new CCylinderSelectable(PhantomMask, GetSimulationId(), nViewId, GetId(), r0.x(), r0.y(), r1.x(), r1.y(),
                                   GetSpan());
}

void CCylinderPhantom::ApplyShapeValues(ISelectable* pSelectable)
{
    if (auto* p = dynamic_cast<CCylinderSelectable*>(pSelectable)) {
        const QPointF r0 = GetR0();
        const QPointF r1 = GetR1();
        p->GetShapeDrawable()->SetR0(r0.x(), r0.y());
        p->GetShapeDrawable()->SetR1(r1.x(), r1.y());
        p->GetShapeDrawable()->SetSpan(GetSpan());
    }
}

// ---------------------------------------------------------------------------
// Fan

CFanPhantom::CFanPhantom() : CPhantom(Fan)
{
    // The default outline is the unit square in the xy plane. SetPoints also stores the count,
    // which would otherwise read as 0.
    SetPoints({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0)});
}

qint64 CFanPhantom::GetPointCount() const
{
    return GetInt("PointCount", 0);
}

DVector3D CFanPhantom::GetPoint(int i) const
{
    return Placed(GetDVector3D(QString("Points.%1").arg(i), s_dPhantomUnsetPoint));
}

QVector<DVector3D> CFanPhantom::GetStoredPoints() const
{
    return ReadFanStoredPoints(*this);
}

QVector<DVector3D> CFanPhantom::GetPoints() const
{
    QVector<DVector3D> qPoints = GetStoredPoints();
    for (DVector3D& d : qPoints)
        d = Placed(d);
    return qPoints;
}

// The first three points define the plane and later ones are moved onto it along its normal. For
// (0, 0, 0), (1, 0, 0), (1, 1, 0) and (0, 1, 0.2) the normal is z and the last point becomes (0,
// 1, 0). Up to three points need no change.
QVector<DVector3D> CFanPhantom::FlattenOutline(const QVector<DVector3D>& qPoints)
{
    QVector<DVector3D> qFlat = qPoints;
    if (qFlat.size() <= 3)
        return qFlat;
    const DVector3D p0 = qFlat[0];
    const DVector3D h = (qFlat[1] - p0).Cross(qFlat[2] - p0).Normalized();
    for (int i = 3; i < qFlat.size(); ++i)
        qFlat[i] = qFlat[i] - h * (qFlat[i] - p0).Dot(h);
    return qFlat;
}

void CFanPhantom::SetPoints(const QVector<DVector3D>& qPoints)
{
    // Old points go first, since a shorter outline would otherwise leave the keys beyond its end
    // behind.
    RemovePack("Points");
    const QVector<DVector3D> qFlat = FlattenOutline(qPoints);
    for (int i = 0; i < qFlat.size(); ++i)
        SetDVector3D(QString("Points.%1").arg(i), qFlat[i], s_dPhantomUnsetPoint);
    SetInt("PointCount", qFlat.size(), 0);
    UpdateDrawables();
}

// Takes a placed point and returns it as kept. Flattening can shift it, so the result may differ
// from what was passed.
DVector3D CFanPhantom::AddPoint(const DVector3D& dPoint)
{
    QVector<DVector3D> qPoints = GetStoredPoints();
    qPoints.append(Stored(dPoint));
    SetPoints(qPoints);
    return GetPoint(int(GetPointCount()) - 1);
}

void CFanPhantom::RemovePoint(int i)
{
    QVector<DVector3D> qPoints = GetStoredPoints();
    if (i < 0 || i >= qPoints.size())
        return;
    // Removing one of the first three points changes the plane, and SetPoints then flattens the
    // rest onto the new one.
    qPoints.remove(i);
    SetPoints(qPoints);
}

void CFanPhantom::SetPoint(int i, const DVector3D& dPoint)
{
    QVector<DVector3D> qPoints = GetStoredPoints();
    // Compared in placed coordinates, the ones the caller works in; an equal point skips the
    // rewrite of the outline.
    if (i < 0 || i >= qPoints.size() || Placed(qPoints[i]) == dPoint)
        return;
    qPoints[i] = Stored(dPoint);
    SetPoints(qPoints);
}

void CFanPhantom::SetPointComponent(int i, int nComponent, double dValue)
{
    // The index is checked before GetPoint, which returns the unset point for a missing one.
    if (i < 0 || i >= GetPointCount() || nComponent < 0 || nComponent > 2)
        return;
    DVector3D d = GetPoint(i);
    if (ReplacePhantomComponent(d, nComponent, dValue))
        SetPoint(i, d);
}

void CFanPhantom::SwapPoints(int i, int j)
{
    QVector<DVector3D> qPoints = GetStoredPoints();
    if (i < 0 || j < 0 || i >= qPoints.size() || j >= qPoints.size())
        return;
    // Order matters beyond the numbering: the first three points set the plane and the outline's
    // normal.
    std::swap(qPoints[i], qPoints[j]);
    SetPoints(qPoints);
}

void CFanPhantom::SetSpan(double dSpan)
{
    SetDouble("Span", dSpan, 1.0);
    UpdateDrawables();
}

double CFanPhantom::GetSpan() const
{
    return GetDouble("Span", 1.0);
}

// A fan builds no shape frame here; its points carry its position, so only points and span are
// pushed.
void CFanPhantom::UpdateDrawables()
{
    for (ISelectable* p : PhantomSelectables(-1, GetSimulationId(), GetId(), -1)) {
        if (!dynamic_cast<CFanSelectable*>(p)) {
            LogTrace("The selectable is not CFanSelectable");
            continue;
        }
        ApplyShapeValues(p);
    }
}

ISelectable* CFanPhantom::NewShapeSelectable(qint64 nViewId)
{
    // The drawable gets stored points, while the written vertices are the placed ones from
    // GetPoints.
    return new CFanSelectable(PhantomMask, GetSimulationId(), nViewId, GetId(), GetStoredPoints(), GetSpan());
}

void CFanPhantom::ApplyShapeValues(ISelectable* pSelectable)
{
    if (auto* p = dynamic_cast<CFanSelectable*>(pSelectable)) {
        p->GetShapeDrawable()->SetPoints(GetStoredPoints());
        p->GetShapeDrawable()->SetSpan(GetSpan());
    }
}

// Point numbers are 1-based as in the vertex names, while qPoints is 0-based, hence the - 1 below.
void CFanPhantom::WriteFanLine(QTextStream& qStream, int nMode, const QString& sObjectName,
                               const QVector<qint64>& qNumbers, const QVector<DVector3D>& qPoints)
{
    const QString sName = GetInputName(-1);
    QStringList qList;
    for (qint64 n : qNumbers)
        qList << QString("np %1.p%2").arg(sName).arg(n);
    // The whole outline runs the normal on its first point three times and
    // so always keeps the span's sign; a triangle against the outline's
    // orientation turns it.
    DVector3D dOutline(0, 0, 1);
    DVector3D dPart(0, 0, 1);
    if (qPoints.size() > 2) {
        dOutline = FanPartNormal(qPoints[0], qPoints[1], qPoints[2]);
        if (qNumbers.size() == 3 && qNumbers.size() != qPoints.size())
            dPart = FanPartNormal(qPoints.value(int(qNumbers[0] - 1)), qPoints.value(int(qNumbers[1] - 1)),
                                  qPoints.value(int(qNumbers[2] - 1)));
        else
            dPart = DVector3D(0, 0, 0);
    }
    // For the unit square and triangle 1, 3, 2 the normals are -z and +z, so the product is -1 and
    // the span is written negative. This keeps a triangle extending to the same side as the
    // outline it was cut from.
    const double dSpan = dPart.Dot(dOutline) < 0.0 ? -GetSpan() : GetSpan();
    qStream << CommandWord(nMode) << " " << sObjectName << " fan.cylinder " << qList.join(' ') << " span "
            << PhantomShapeNumber(dSpan) << " " << SideWord() << "\n";
    WriteReviveLine(qStream, nMode);
}

bool CFanPhantom::WriteShapeCommands(QTextStream& qStream, int nMode)
{
    const QVector<DVector3D> qPoints = GetPoints();
    QVector<qint64> qNumbers;
    for (int i = 0; i < qPoints.size(); ++i)
        qNumbers.append(i + 1);
    WriteFanLine(qStream, nMode, ObjectName(nMode), qNumbers, qPoints);
    return true;
}

bool CFanPhantom::WriteVertexCommands(QTextStream& qStream)
{
    const QString sName = GetInputName(-1);
    const QVector<DVector3D> qPoints = GetPoints();
    // The vertices are numbered from 1, the numbers WriteFanLine refers to as p1, p2 and so on.
    for (int k = 1; k <= qPoints.size(); ++k)
        WritePhantomVertex(qStream, "    ", QString("%1.p%2").arg(sName).arg(k), qPoints[k - 1]);
    return true;
}

bool CFanPhantom::WriteInput(QTextStream& qStream, QVector<qint64>& qWrittenIds)
{
    const QVector<DVector3D> qPoints = GetPoints();
    const QVector<DVector3D> qFlat = ProjectPolygonToPlane2D(qPoints);
    // A convex outline fits in one command, so the common path writes it. This comes before
    // WriteBanner, because CPhantom::WriteInput writes the banner itself and takes a number for
    // it.
    if (IsConvexPolygon2D(qFlat))
        return CPhantom::WriteInput(qStream, qWrittenIds);
    if (!GetSimulation())
        return false;
    WriteBanner(qStream);
    const QVector<qint64> qKill = WrittenSubjects(0, qWrittenIds);
    const QVector<qint64> qRevive = WrittenSubjects(1, qWrittenIds);
    const QString sInit = GetInitialValueLine();

    const QVector<qint64> qLabels = SplitPolygonRecursive(qFlat, QVector<qint64>());
    bool bWritten = false;
    bool bOk = true;
    if (qLabels.size() >= 3) {
        // Labels are 0-based point indices in groups of three; twelve labels make four triangles.
        // At t = 3 the suffix is _Triangle2, which keeps the object names distinct.
        for (int t = 0; t + 2 < qLabels.size(); t += 3) {
            const QVector<qint64> qNumbers{qLabels[t] + 1, qLabels[t + 1] + 1, qLabels[t + 2] + 1};
            const QString sSuffix = QString("_Triangle%1").arg(t / 3 + 1);
            // Vertices are written once, just before the first command that names them, and the
            // triangles share them.
            const auto fStart = [&]() {
                if (!bWritten)
                    WriteVertexCommands(qStream);
                bWritten = true;
            };
            if (!qKill.isEmpty()) {
                fStart();
                WriteFanLine(qStream, 0, ObjectName(0, sSuffix), qNumbers, qPoints);
                // The call stands before && bOk so that it runs after an earlier failure too; the
                // triangles stay complete and the failure is still returned.
                bOk = WriteHoleCutting(qStream, 0, qWrittenIds) && bOk;
            }
            if (!qRevive.isEmpty()) {
                fStart();
                WriteFanLine(qStream, 1, ObjectName(1, sSuffix), qNumbers, qPoints);
                bOk = WriteHoleCutting(qStream, 1, qWrittenIds) && bOk;
            }
            if (!sInit.isEmpty()) {
                fStart();
                WriteFanLine(qStream, 2, ObjectName(2, sSuffix), qNumbers, qPoints);
                qStream << sInit << "\n";
            }
        }
        if (bWritten)
            return bOk;
    }
    // Reached when there were no subjects and no initial values, or fewer than three labels. The
    // whole outline is then written as one kill shape, the same fallback as in
    // CPhantom::WriteInput.
    WriteVertexCommands(qStream);
    WriteShapeCommands(qStream, 0);
    return WriteHoleCutting(qStream, 0, qWrittenIds);
}
