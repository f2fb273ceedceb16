// A zone's boundary conditions and chimera envelopes with their selectables
// in two views, the conversion of reversed index directions, the component
// fractions, and the per-view state of the zone's selectables in its binary
// and JSON forms, including what a damaged simulation file may hold.
#include "modules/kovra/zones/kovrabcselectable.h"
#include "modules/kovra/zones/kovraenvelopeselectable.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/drawable/drawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/surfaceselectable.h"
#include "support/kovrazoneworld.h"

#include <QDataStream>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

// Runs a Qt Test class whose slots each build their own zone, either alone or inside a small
// simulation world, change it through the zone's methods, and then compare the stored keys with
// the selectables found through the manager. The helpers ahead of the class fetch those
// selectables by view, simulation id and zone id, so they serve zones that belong to a simulation.
// Saved states are taken from one view, the zone or its grid is altered, and the state is read
// back into the same view or the other one. The metatype declaration lets IVector3D serve as a
// column type in the data-driven tests.
Q_DECLARE_METATYPE(IVector3D)

namespace {

const qint64 s_nViews[2] = {CKovraZoneWorld::FirstView, CKovraZoneWorld::SecondView};

// The lookup goes by the ids of the simulation and the zone, not by the zone pointer, so what it
// finds is what the manager holds at the time of the call.
QList<ISelectable*> Selectables(const CZone* pZone, qint64 nView, qint64 nMask)
{
    return CSelectableManager::Instance()->GetSelectablesOfItem(nView, pZone->GetSimulationId(), pZone->GetId(), nMask);
}

QList<CSurfaceSelectable*> Surfaces(const CZone* pZone, qint64 nView, qint64 nMask)
{
    QList<CSurfaceSelectable*> qList;
    // A selectable of another class would enter the list as a null pointer instead of being
    // dropped. The list size therefore still equals the number the manager returned, and the size
    // checks stay exact.
    for (ISelectable* p : Selectables(pZone, nView, nMask))
        qList << dynamic_cast<CSurfaceSelectable*>(p);
    return qList;
}

// Returns null for no match and also for more than one, so a plain check for non-null proves that
// exactly one selectable exists for this id in this view. A duplicate left by a wrong update fails
// the same check as a missing one.
CKovraBCSelectable* BCSelectable(const CZone* pZone, qint64 nView, qint64 nId)
{
    const QList<ISelectable*> q = pZone->GetBCSelectables(nView, nId);
    return q.size() == 1 ? static_cast<CKovraBCSelectable*>(q.first()) : nullptr;
}

// Follows the same rule as the condition lookup: null unless exactly one envelope selectable
// carries the id in the view.
CKovraEnvelopeSelectable* EnvelopeSelectable(const CZone* pZone, qint64 nView, qint64 nId)
{
    const QList<ISelectable*> q = pZone->GetEnvelopeSelectables(nView, nId);
    return q.size() == 1 ? static_cast<CKovraEnvelopeSelectable*>(q.first()) : nullptr;
}

double Alpha(ISelectable* p)
{
    // Reads the first drawable only and needs at least one to be there. The value is a fraction,
    // while SetAlpha on a selectable takes percent: 40 set there is read here as 0.4.
    return p->GetDrawables(false).first()->GetAlpha();
}

// A surface added by the user in the first view.
CSurfaceSelectable* AddSurface(const CZone* pZone, int nDirection, qint64 nIndex, const IVector3D& nMin,
                               const IVector3D& nMax)
{
    // The new surface can be found through the manager without a further call, which is why some
    // tests ignore the returned pointer. For direction 2 and index 30 the range must hold K = 30
    // at both ends, as in (1, 1, 30) to (10, 20, 30).
    return new CSurfaceSelectable(CZone::SurfaceMask, pZone->GetSimulationId(), CKovraZoneWorld::FirstView,
                                  pZone->GetId(), nDirection, nIndex, nMin, nMax, true);
}

// A forcing that records the index reversals it is told about.
class CRecordingForcing : public CKovraItem
{
public:
    CRecordingForcing() { SetType(5); }
    void ReverseZoneIndex(qint64 nZoneId, int nAxis) override { m_qCalls << QString("%1:%2").arg(nZoneId).arg(nAxis); }
    QStringList m_qCalls;
};

} // namespace

// Each private slot is one test, and a slot ending in _data supplies the rows for the slot of the
// same name. Apart from the component list loaded at the start, the tests pass no objects to one
// another, so they can be run singly.
class TestZoneBoundary : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the first test. The fractions test looks up O2 and N2 by their position in
    // the component list and needs that list filled.
    void initTestCase() { LoadMulvComponents(); }
    // Runs after each test. Objects handed to deleteLater are destroyed only when their
    // deferred-delete event is delivered, and no event loop runs between the tests to do so.
    // Sending the events here for all receivers keeps one test's leftovers from reaching into the
    // next.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Works on a zone without a simulation and passes false as the last argument of the add calls.
    // What is checked is the numbering of the ids and which keys the add calls write, not any
    // selectable.
    void idsAndSubTypes()
    {
        CZone qZone;
        qZone.SetDimensions(IVector3D(5, 5, 5));
        QCOMPARE(qZone.AddBC(4, 0, false), qint64(1));
        // The arguments are face, then type, and the subtype written depends on the type: type 0
        // gets 2, types 1 and 6 get 0, and type 2, added further down, gets no subtype key at all.
        QCOMPARE(qZone.GetInt("BC.1.BCSubType", -1), qint64(2));
        QCOMPARE(qZone.GetBCFace(1), qint64(4));
        QCOMPARE(qZone.AddBC(0, 1, false), qint64(2));
        QCOMPARE(qZone.GetInt("BC.2.BCSubType", -1), qint64(0));
        QCOMPARE(qZone.GetBCType(2), qint64(1));
        // Face 0 is the face setter's value, not its default: the group exists.
        QCOMPARE(qZone.GetInt("BC.2.FaceIndex", 999999), qint64(0));
        // Setting a face creates the condition if its id is new, so 5 appears in the id list.
        // Setting a type does not, as the calls for id 9 below show, so the face has to be set
        // first here.
        qZone.SetBCFace(5, 3);
        qZone.SetBCType(5, 6);
        QCOMPARE(qZone.GetBCIds(), (QVector<qint64>{1, 2, 5}));
        // The next id is one more than the largest in use, not the first gap: with 1, 2 and 5
        // present the result is 6, although 3 and 4 are free.
        QCOMPARE(qZone.AddBC(3, 6, false), qint64(6));
        QCOMPARE(qZone.GetInt("BC.6.BCSubType", -1), qint64(0));
        qZone.DeleteBC(6);
        qZone.DeleteBC(5);
        // With 6 and 5 deleted the largest id is 2, so the next one is 3. Ids of deleted
        // conditions can thus be given out again.
        QCOMPARE(qZone.AddBC(2, 2, false), qint64(3));
        QVERIFY(!qZone.GetPackKeys("BC.3").contains("BCSubType"));
        QCOMPARE(qZone.GetInt("BC.3.BCSubType", -1), qint64(-1));
        // Operations on an id the zone does not have change nothing.
        qZone.SetBCType(9, 1);
        qZone.SetBCRange(9, IVector3D(2, 2, 2), IVector3D(3, 3, 3));
        QCOMPARE(qZone.DuplicateBC(9), qint64(-1));
        QCOMPARE(qZone.GetBCIds(), (QVector<qint64>{1, 2, 3}));

        QCOMPARE(qZone.AddEnvelope(IVector3D(1, 1, 1), IVector3D(5, 5, 5), false), qint64(1));
        QCOMPARE(qZone.GetInt("Envelope.1.Usage", 999999), qint64(0));
        QCOMPARE(qZone.AddEnvelope(IVector3D(2, 1, 1), IVector3D(3, 5, 5), false), qint64(2));
        // The search compares both corners. Envelope 1 covers the whole zone and so contains this
        // range, yet it is not a match.
        QCOMPARE(qZone.FindEnvelope(IVector3D(2, 1, 1), IVector3D(3, 5, 5)), qint64(2));
        QCOMPARE(qZone.GetInt("Envelope.2.IStart", 0), qint64(2));
        QCOMPARE(qZone.GetInt("Envelope.2.IEnd", 0), qint64(3));
        QCOMPARE(qZone.GetInt("Envelope.2.JEnd", 0), qint64(0));
    }

    // Adding, duplicating, re-ranging and deleting keep the selectables of
    // both views in step with the keys.
    void conditionsInTwoViews()
    {
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(10, 8, 6));
        const qint64 nBC = pZone->AddBC(4, 0, true);
        // These four values sit in different places: two directly in the condition's group, one in
        // its Parameter subgroup, and one in the separate BCComp group. The duplicate made later
        // shows which of them are copied.
        pZone->SetInt(QString("BC.%1.Priority").arg(nBC), 2, 0);
        pZone->SetBool(QString("BC.%1.IsForce").arg(nBC), false, true);
        pZone->SetDouble(QString("BC.%1.Parameter.Temperature").arg(nBC), 300.0, 999999);
        pZone->SetDouble(QString("BCComp.%1.3.Data").arg(nBC), 12.0, 999999);
        for (qint64 nView : s_nViews) {
            CKovraBCSelectable* p = BCSelectable(pZone, nView, nBC);
            QVERIFY(p);
            QCOMPARE(p->GetMask(), qint64(16));
            QCOMPARE(p->GetFaceCode(), qint64(4));
            QCOMPARE(p->GetBCType(), 0);
            // No range has been set yet, so the upper corner is the zone's full size (10, 8, 6),
            // whichever face the condition is on.
            QCOMPARE(p->GetRangeMaxIJK(), IVector3D(10, 8, 6));
            QCOMPARE(p->GetParent(), pZone->GetMainSelectable(nView));
        }

        pZone->SetBCRange(nBC, IVector3D(2, 3, 1), IVector3D(7, 8, 6));
        // The range is kept as plain values of the condition's group, so Parameter remains the
        // only subgroup listed. Of the ends, I = 7 lies inside the zone and is read as 7, while J
        // = 8 equals the dimension and reads as 0.
        QCOMPARE(pZone->GetPackKeys(QString("BC.%1").arg(nBC)), QStringList{"Parameter"});
        QCOMPARE(pZone->GetInt(QString("BC.%1.IEnd").arg(nBC), 0), qint64(7));
        QCOMPARE(pZone->GetInt(QString("BC.%1.JEnd").arg(nBC), 0), qint64(0));
        for (qint64 nView : s_nViews) {
            QCOMPARE(BCSelectable(pZone, nView, nBC)->GetRangeMinIJK(), IVector3D(2, 3, 1));
            QCOMPARE(BCSelectable(pZone, nView, nBC)->GetRangeMaxIJK(), IVector3D(7, 8, 6));
        }
        // The same range again touches no selectable.
        QSignalSpy qUpdates(CSelectableManager::Instance(), SIGNAL(SignalUpdateSelectable(ISelectable*)));
        // The spy is made after the first call with this range, so it counts only what the two
        // repeated calls cause. Both the setter of the whole range and the one for the upper
        // corner must notice that nothing changes.
        pZone->SetBCRange(nBC, IVector3D(2, 3, 1), IVector3D(7, 8, 6));
        pZone->SetBCIJKMax(nBC, IVector3D(7, 8, 6));
        QCOMPARE(qUpdates.count(), 0);
        // A range that lies past the old one reaches the selectables whole.
        pZone->SetBCRange(nBC, IVector3D(8, 1, 1), IVector3D(9, 2, 2));
        QCOMPARE(BCSelectable(pZone, CKovraZoneWorld::SecondView, nBC)->GetRangeMinIJK(), IVector3D(8, 1, 1));
        pZone->SetBCType(nBC, 4);
        pZone->SetBCFace(nBC, 1);
        QCOMPARE(BCSelectable(pZone, CKovraZoneWorld::SecondView, nBC)->GetBCType(), 4);
        QCOMPARE(BCSelectable(pZone, CKovraZoneWorld::SecondView, nBC)->GetFaceCode(), qint64(1));

        const qint64 nCopy = pZone->DuplicateBC(nBC);
        // Comparing the serialized groups covers type, face, range and parameters in one step,
        // including keys this test does not name.
        QCOMPARE(pZone->GetPack(QString("BC.%1").arg(nCopy)).Serialize(),
                 pZone->GetPack(QString("BC.%1").arg(nBC)).Serialize());
        QCOMPARE(pZone->GetBCParameter(nCopy, "Temperature"), 300.0);
        QCOMPARE(pZone->GetBCPriority(nCopy), qint64(2));
        // The default comes back, so the copy has no fraction of its own. BCComp is keyed by
        // condition id outside the BC group, and duplicating a condition leaves it alone.
        QCOMPARE(pZone->GetDouble(QString("BCComp.%1.3.Data").arg(nCopy), 999999), 999999.0);
        for (qint64 nView : s_nViews)
            QCOMPARE(BCSelectable(pZone, nView, nCopy)->GetRangeMaxIJK(), IVector3D(9, 2, 2));

        // Deletion must take the condition's selectable out of both views and leave the copy's in
        // place, though the two share the same face and range.
        pZone->DeleteBC(nBC);
        for (qint64 nView : s_nViews) {
            QVERIFY(pZone->GetBCSelectables(nView, nBC).isEmpty());
            QVERIFY(BCSelectable(pZone, nView, nCopy));
        }
        // The fractions of a deleted condition stay.
        QCOMPARE(pZone->GetDouble(QString("BCComp.%1.3.Data").arg(nBC), 999999), 12.0);
    }

    void envelopesInTwoViews()
    {
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(10, 8, 6));
        const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(2, 2, 2), IVector3D(5, 8, 6), true);
        // Puts an entry into a nested group of the envelope, to show below that duplication copies
        // subgroups and not just the range.
        pZone->SetInt(QString("Envelope.%1.SubjectIdList.7.Data").arg(nEnvelope), 1, 0);
        for (qint64 nView : s_nViews) {
            CKovraEnvelopeSelectable* p = EnvelopeSelectable(pZone, nView, nEnvelope);
            QVERIFY(p);
            QCOMPARE(p->GetMask(), qint64(8));
            QCOMPARE(p->GetIJKMin(), IVector3D(2, 2, 2));
            QCOMPARE(p->GetIJKMax(), IVector3D(5, 8, 6));
            QCOMPARE(p->GetParent(), pZone->GetMainSelectable(nView));
        }
        pZone->SetEnvelopeIJKMax(nEnvelope, IVector3D(6, 7, 6));
        QCOMPARE(EnvelopeSelectable(pZone, CKovraZoneWorld::SecondView, nEnvelope)->GetIJKMax(), IVector3D(6, 7, 6));
        const qint64 nCopy = pZone->DuplicateEnvelope(nEnvelope);
        QCOMPARE(pZone->GetPackKeyIds(QString("Envelope.%1.SubjectIdList").arg(nCopy)), QVector<qint64>{7});
        QCOMPARE(EnvelopeSelectable(pZone, CKovraZoneWorld::SecondView, nCopy)->GetIJKMin(), IVector3D(2, 2, 2));
        pZone->DeleteEnvelope(nEnvelope);
        for (qint64 nView : s_nViews) {
            QVERIFY(pZone->GetEnvelopeSelectables(nView, nEnvelope).isEmpty());
            QVERIFY(EnvelopeSelectable(pZone, nView, nCopy));
        }
        // The source envelope was deleted just above, so there is nothing to copy and -1 is
        // returned, as for an unknown condition.
        QCOMPARE(pZone->DuplicateEnvelope(nEnvelope), qint64(-1));
    }

    // After a grid change the main selectable's creation drops the stale
    // condition and envelope selectables and resets the six faces.
    void createMainSelectableAfterGridChange()
    {
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(10, 8, 6));
        const qint64 nKept = pZone->AddBC(0, 0, true);
        const qint64 nGone = pZone->AddBC(1, 1, true);
        const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(3, 3, 3), true);
        // These pointers are kept to show at the end that the faces are updated in place and not
        // made anew.
        QList<CSurfaceSelectable*> qFaces = Surfaces(pZone, CKovraZoneWorld::SecondView, CZone::FaceMask);
        QCOMPARE(qFaces.size(), 6);
        // Shrinks the range of one face by hand. Without this, a reset that only adjusted
        // untouched faces would pass as well.
        qFaces[5]->SetRangeMaxIJK(IVector3D(2, 2, 6));

        // Keys changed behind the zone's back, as a reload of the data does.
        pZone->RemovePack(QString("BC.%1").arg(nGone));
        // Removing the groups directly bypasses DeleteBC and DeleteEnvelope, so the selectables
        // stay behind with no keys to match. CreateMainSelectable has to find and drop them.
        pZone->RemovePack(QString("Envelope.%1").arg(nEnvelope));
        pZone->SetDimensions(IVector3D(12, 8, 4));
        // The dimensions must be set before this call, because the faces take their range from
        // them. With -1 the call works on both views, which the loop below checks.
        pZone->CreateMainSelectable(-1);

        for (qint64 nView : s_nViews) {
            QCOMPARE(Selectables(pZone, nView, CZone::BCMask).size(), 1);
            QVERIFY(BCSelectable(pZone, nView, nKept));
            QVERIFY(Selectables(pZone, nView, CZone::EnvelopeMask).isEmpty());
            const QList<CSurfaceSelectable*> qNow = Surfaces(pZone, nView, CZone::FaceMask);
            QCOMPARE(qNow.size(), 6);
            for (CSurfaceSelectable* p : qNow) {
                QCOMPARE(p->GetRangeMinIJK(), IVector3D(1, 1, 1));
                QCOMPARE(p->GetRangeMaxIJK(), IVector3D(12, 8, 4));
                QCOMPARE(p->GetParent(), pZone->GetMainSelectable(nView));
            }
            // A face's fixed plane has to follow the grid along with its range: for the last face
            // it moves from K = 6 to K = 4.
            QCOMPARE(qNow[5]->GetConstantValue().k, qint64(4));
        }
        // Compares pointers and their order, so code that still holds a face selectable keeps a
        // valid one after the grid change.
        QCOMPARE(Surfaces(pZone, CKovraZoneWorld::SecondView, CZone::FaceMask), qFaces);
        ISelectable* pMain = pZone->GetMainSelectable(CKovraZoneWorld::FirstView);
        QVERIFY(pMain->CanCalculateISOSurface());
        QVERIFY(pMain->CanCalculatePlaneIntersection());
        QVERIFY(pMain->CanCalculateScalarExtreme());
    }

    // I reversed on a zone 10 points wide: a Jmin condition over I 2..4 goes
    // to I 7..9, an Imin condition becomes an Imax one over the same range;
    // forcings and output ranges that name the zone follow.
    void reversedIndexDirections()
    {
        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(IVector3D(10, 8, 6));
        auto* pForcing = new CRecordingForcing;
        // The forcing must belong to the simulation before the conversion, since that is where the
        // zone finds the items to tell.
        qWorld.m_pSimulation->AddItem(pForcing);
        const qint64 nJmin = pZone->AddBC(2, 0, true);
        pZone->SetBCRange(nJmin, IVector3D(2, 1, 1), IVector3D(4, 1, 6));
        const qint64 nImin = pZone->AddBC(0, 1, true);
        pZone->SetBCRange(nImin, IVector3D(1, 2, 3), IVector3D(1, 5, 6));
        const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(1, 2, 1), IVector3D(3, 8, 6), true);
        CSolver& qSolver = qWorld.m_pSimulation->GetSolver();
        const int nOutput = qSolver.AddOutput(true);
        // Builds the key path of the first data group of the new output. The group's ScopeId, set
        // next, ties its index range to this zone.
        const QString sData = QString("Output.%1.Data.%2").arg(qSolver.GetOutputId(nOutput)).arg(
            qSolver.GetOutputDataId(nOutput, 0));
        qSolver.SetInt(sData + ".ScopeId", pZone->GetId(), -1);
        qSolver.SetIVector3D(sData + ".IJKMin", IVector3D(1, 1, 1), IVector3D(1, 1, 1));
        qSolver.SetIVector3D(sData + ".IJKMax", IVector3D(3, 8, 6), IVector3D(1, 1, 1));

        // No direction has been marked as reversed yet, so the call must leave the ranges alone
        // and must not notify the forcing.
        pZone->ConvertBoundaryIndices(true); // nothing to convert
        QCOMPARE(pZone->GetBCIJKMin(nJmin), IVector3D(2, 1, 1));
        QVERIFY(pForcing->m_qCalls.isEmpty());

        pZone->SetGridConvert(IVector3D(1, 0, 0), false);
        pZone->ConvertBoundaryIndices(true);
        // An index n on an axis of size N becomes N + 1 - n, and the ends change places to keep
        // minimum before maximum. With N = 10, I 2..4 gives 11 - 4 = 7 and 11 - 2 = 9. The face
        // stays Jmin because J is not reversed.
        QCOMPARE(pZone->GetBCIJKMin(nJmin), IVector3D(7, 1, 1));
        QCOMPARE(pZone->GetBCIJKMax(nJmin), IVector3D(9, 1, 6));
        QCOMPARE(pZone->GetBCFace(nJmin), qint64(2));
        QCOMPARE(pZone->GetBCFace(nImin), qint64(1));
        QCOMPARE(pZone->GetBCIJKMin(nImin), IVector3D(1, 2, 3));
        QCOMPARE(pZone->GetBCIJKMax(nImin), IVector3D(1, 5, 6));
        QCOMPARE(BCSelectable(pZone, CKovraZoneWorld::FirstView, nImin)->GetFaceCode(), qint64(1));
        // The envelope is mirrored by the same rule: I 1..3 becomes 8..10, with J and K untouched.
        QCOMPARE(pZone->GetEnvelopeIJKMin(nEnvelope), IVector3D(8, 2, 1));
        QCOMPARE(pZone->GetEnvelopeIJKMax(nEnvelope), IVector3D(10, 8, 6));
        // Exactly one call, for axis 0. The directions that are not reversed must not be reported,
        // or a forcing would flip indices that did not change.
        QCOMPARE(pForcing->m_qCalls, QStringList{QString("%1:0").arg(pZone->GetId())});
        QCOMPARE(qSolver.GetIVector3D(sData + ".IJKMin", IVector3D()), IVector3D(8, 1, 1));
        QCOMPARE(qSolver.GetIVector3D(sData + ".IJKMax", IVector3D()), IVector3D(10, 8, 6));

        // Outside a simulation nothing happens.
        CZone qLoose;
        qLoose.SetDimensions(IVector3D(10, 1, 1));
        qLoose.AddBC(0, 0, false);
        qLoose.SetGridConvert(IVector3D(1, 1, 1), false);
        qLoose.ConvertBoundaryIndices(true);
        // All three directions are marked as reversed, yet face 0 remains 0, because the zone
        // belongs to no simulation.
        QCOMPARE(qLoose.GetBCFace(1), qint64(0));
    }

    void componentFractionsFromTheFreeStream()
    {
        CKovraZoneWorld qWorld(false);
        const QStringList& qComponents = GetMulvComponentList();
        // The position in the component list also serves as the component's id in the solver calls
        // and in the BCComp keys.
        const qint64 nO2 = qComponents.indexOf("O2");
        const qint64 nN2 = qComponents.indexOf("N2");
        QVERIFY(nO2 >= 0 && nN2 >= 0);
        CSolver& qSolver = qWorld.m_pSimulation->GetSolver();
        // Clears whatever is active from the start, so the result depends only on the two
        // components switched on next.
        for (qint64 n : qSolver.GetMulvActiveIds())
            qSolver.SetMulvComponentActive(n, false);
        qSolver.SetMulvComponentActive(nN2, true);
        qSolver.SetMulvComponentActive(nO2, true);
        CZone* pZone = qWorld.AddZone(IVector3D(4, 4, 4));
        const qint64 nBC = pZone->AddBC(0, 1, false);
        pZone->ResetBCComponentFractions(nBC);
        // No fraction has been set by the test at this point. O2 then gets 22 and N2 gets 1e-5.
        QCOMPARE(pZone->GetDouble(QString("BCComp.%1.%2.Data").arg(nBC).arg(nO2), 0), 22.0);
        QCOMPARE(pZone->GetDouble(QString("BCComp.%1.%2.Data").arg(nBC).arg(nN2), 0), 1e-5);
        qSolver.SetMulvComponentFraction(nN2, 78.0);
        // The fractions are copied at the time of the reset, so it has to be called again for the
        // new N2 value of 78 to reach the condition.
        pZone->ResetBCComponentFractions(nBC);
        QCOMPARE(pZone->GetDouble(QString("BCComp.%1.%2.Data").arg(nBC).arg(nN2), 0), 78.0);
        // This id does not exist in the zone. The reset must not create a fraction group for it.
        pZone->ResetBCComponentFractions(nBC + 1);
        QVERIFY(pZone->GetPackKeyIds(QString("BCComp.%1").arg(nBC + 1)).isEmpty());
    }

    // Written, then read back in both forms: the same drawable states.
    void viewStateRoundTrip_data()
    {
        QTest::addColumn<bool>("bJson");
        QTest::newRow("binary") << false;
        QTest::newRow("JSON") << true;
    }

    void viewStateRoundTrip()
    {
        QFETCH(bool, bJson);
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(10, 20, 30));
        const qint64 nBC = pZone->AddBC(2, 0, true);
        pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(3, 3, 3), true);
        CSurfaceSelectable* pSurface = AddSurface(pZone, 2, 30, IVector3D(1, 1, 30), IVector3D(10, 20, 30));
        CSurfaceSelectable* pFace = Surfaces(pZone, CKovraZoneWorld::FirstView, CZone::FaceMask)[3];
        CKovraBCSelectable* pBC = BCSelectable(pZone, CKovraZoneWorld::FirstView, nBC);
        // Three different values are used, so a state restored to the wrong selectable would show
        // up.
        pFace->SetAlpha(40, false);
        pBC->SetAlpha(70, false);
        pSurface->SetAlpha(20, false);
        const QByteArray qState = pZone->GetViewState(CKovraZoneWorld::FirstView);
        const QJsonObject qJson = pZone->WriteDisplayState(CKovraZoneWorld::FirstView);
        QCOMPARE(qJson.value("bcs").toArray().size(), 1);
        QCOMPARE(qJson.value("envelopes").toArray().size(), 1);
        QCOMPARE(qJson.value("faces").toArray().size(), 6);

        // Overwrites all three values after saving. Otherwise a restore that did nothing would
        // pass.
        pFace->SetAlpha(100, false);
        pBC->SetAlpha(100, false);
        pSurface->SetAlpha(100, false);
        // The zone and drawable calls take the state first and the view second here; the
        // two-argument overload of SetViewState used below takes them the other way round.
        QVERIFY(bJson ? pZone->ReadDisplayState(qJson, CKovraZoneWorld::FirstView, 1.0)
                      : pZone->SetViewState(qState, CKovraZoneWorld::FirstView, 1.0));
        QCOMPARE(Alpha(pFace), 0.4);
        QCOMPARE(Alpha(pBC), 0.7);
        QCOMPARE(Alpha(pSurface), 0.2);
        QCOMPARE(Surfaces(pZone, CKovraZoneWorld::FirstView, CZone::SurfaceMask).size(), 1);
        // Saving again gives the same bytes, which covers the parts of the state that are not
        // compared one by one above.
        QCOMPARE(pZone->GetViewState(CKovraZoneWorld::FirstView), qState);
        // The state of one view goes to another view of the same zone.
        QVERIFY(pZone->SetViewState(CKovraZoneWorld::SecondView, qState));
        // The surface was added in the first view only, so the one found here was made by the
        // restore.
        QCOMPARE(Surfaces(pZone, CKovraZoneWorld::SecondView, CZone::SurfaceMask).size(), 1);
        QCOMPARE(Alpha(BCSelectable(pZone, CKovraZoneWorld::SecondView, nBC)), 0.7);

        QVERIFY(pZone->GetViewState(-1).isEmpty());
        QVERIFY(pZone->WriteDisplayState(-1).isEmpty());
        // A view of -1 is accepted by neither form: the writers return something empty and the
        // readers return false.
        QVERIFY(!pZone->SetViewState(qState, -1, 1.0));
        QVERIFY(!pZone->ReadDisplayState(qJson, -1, 1.0));
    }

    // A surface at K = 30 of a 10 x 20 x 30 zone follows the last plane to
    // K = 40 and is pulled back to K = 25; without stored dimensions every
    // index is limited and a 0 becomes the current dimension.
    void surfacesFollowTheGrid_data()
    {
        QTest::addColumn<bool>("bJson");
        QTest::addColumn<bool>("bDimensions");
        QTest::addColumn<IVector3D>("nNow");
        QTest::addColumn<IVector3D>("nValue");
        QTest::addColumn<IVector3D>("nMin");
        QTest::addColumn<IVector3D>("nMax");
        QTest::newRow("grown, binary") << false << true << IVector3D(10, 20, 40) << IVector3D(1, 1, 40)
                                       << IVector3D(1, 1, 40) << IVector3D(10, 20, 40);
        QTest::newRow("grown, JSON") << true << true << IVector3D(10, 20, 40) << IVector3D(1, 1, 40)
                                     << IVector3D(1, 1, 40) << IVector3D(10, 20, 40);
        QTest::newRow("shrunk, binary") << false << true << IVector3D(10, 20, 25) << IVector3D(1, 1, 25)
                                        << IVector3D(1, 1, 25) << IVector3D(10, 20, 25);
        QTest::newRow("shrunk, JSON") << true << true << IVector3D(10, 20, 25) << IVector3D(1, 1, 25)
                                      << IVector3D(1, 1, 25) << IVector3D(10, 20, 25);
        // Without stored dimensions there is no telling that K = 30 was the last plane, so indices
        // are only cut to the present grid: I 10 to 8 and K 30 to 25. The row exists for JSON
        // alone, because the test drops the dimensions by removing a JSON key.
        QTest::newRow("JSON without dimensions") << true << false << IVector3D(8, 20, 25) << IVector3D(1, 1, 25)
                                                 << IVector3D(1, 1, 25) << IVector3D(8, 20, 25);
    }

    void surfacesFollowTheGrid()
    {
        QFETCH(bool, bJson);
        QFETCH(bool, bDimensions);
        QFETCH(IVector3D, nNow);
        QFETCH(IVector3D, nValue);
        QFETCH(IVector3D, nMin);
        QFETCH(IVector3D, nMax);
        CKovraZoneWorld qWorld(false);
        CZone* pZone = qWorld.AddZone(IVector3D(10, 20, 30));
        CSurfaceSelectable* pSurface = AddSurface(pZone, 2, 30, IVector3D(1, 1, 30), IVector3D(10, 20, 30));
        // Both forms are saved while the zone still has 30 planes in K. The dimensions kept in the
        // state are what later identifies K = 30 as the last plane.
        const QByteArray qState = pZone->GetViewState(CKovraZoneWorld::FirstView);
        QJsonObject qJson = pZone->WriteDisplayState(CKovraZoneWorld::FirstView);
        if (!bDimensions)
            qJson.remove("dimensions");
        pZone->SetDimensions(nNow);
        // Brings the main selectable and the faces to the new grid before the state is read, so
        // the restore meets a zone that is already consistent.
        pZone->CreateMainSelectable(-1);
        QVERIFY(bJson ? pZone->ReadDisplayState(qJson, CKovraZoneWorld::FirstView)
                      : pZone->SetViewState(CKovraZoneWorld::FirstView, qState));
        const QList<CSurfaceSelectable*> qSurfaces = Surfaces(pZone, CKovraZoneWorld::FirstView, CZone::SurfaceMask);
        // The same object must still be there: the restore moves the present surface and does not
        // replace it with a new one.
        QCOMPARE(qSurfaces, QList<CSurfaceSelectable*>{pSurface});
        QCOMPARE(pSurface->GetConstantValue(), nValue);
        QCOMPARE(pSurface->GetRangeMinIJK(), nMin);
        QCOMPARE(pSurface->GetRangeMaxIJK(), nMax);
    }

    // A condition added after the state was saved loses its selectable; two
    // stored surfaces over four present update two and delete the last two;
    // surfaces that are missing are made.
    void restoreRemovesWhatTheStateDoesNotName()
    {
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(10, 20, 30));
        const qint64 nOld = pZone->AddBC(0, 0, true);
        AddSurface(pZone, 0, 2, IVector3D(2, 1, 1), IVector3D(2, 20, 30));
        AddSurface(pZone, 1, 3, IVector3D(1, 3, 1), IVector3D(10, 3, 30));
        const QByteArray qState = pZone->GetViewState(CKovraZoneWorld::FirstView);
        const qint64 nNew = pZone->AddBC(1, 0, true);
        const qint64 nEnvelope = pZone->AddEnvelope(IVector3D(1, 1, 1), IVector3D(2, 2, 2), true);
        QList<CSurfaceSelectable*> qSurfaces = Surfaces(pZone, CKovraZoneWorld::FirstView, CZone::SurfaceMask);
        qSurfaces[0]->SetConstantDirection(2);
        qSurfaces << AddSurface(pZone, 2, 4, IVector3D(1, 1, 4), IVector3D(10, 20, 4));
        qSurfaces << AddSurface(pZone, 2, 5, IVector3D(1, 1, 5), IVector3D(10, 20, 5));

        QVERIFY(pZone->SetViewState(CKovraZoneWorld::FirstView, qState));
        QVERIFY(BCSelectable(pZone, CKovraZoneWorld::FirstView, nOld));
        QVERIFY(pZone->GetBCSelectables(CKovraZoneWorld::FirstView, nNew).isEmpty());
        QVERIFY(pZone->GetEnvelopeSelectables(CKovraZoneWorld::FirstView, nEnvelope).isEmpty());
        // Only the restored view changed.
        QVERIFY(BCSelectable(pZone, CKovraZoneWorld::SecondView, nNew));
        const QList<CSurfaceSelectable*> qNow = Surfaces(pZone, CKovraZoneWorld::FirstView, CZone::SurfaceMask);
        // Surfaces are matched by their order, not by their position in the grid. The first two
        // objects stay and take the stored values, and the two added after saving are deleted.
        QCOMPARE(qNow, qSurfaces.mid(0, 2));
        QCOMPARE(qNow[0]->GetConstantDirection(), 0);
        QCOMPARE(qNow[0]->GetConstantValue().i, qint64(2));

        // Into the second view, which has no surfaces: they are made.
        QVERIFY(pZone->SetViewState(CKovraZoneWorld::SecondView, qState));
        const QList<CSurfaceSelectable*> qMade = Surfaces(pZone, CKovraZoneWorld::SecondView, CZone::SurfaceMask);
        QCOMPARE(qMade.size(), 2);
        QCOMPARE(qMade[1]->GetConstantDirection(), 1);
        // The surface made in the second view gets the full stored range, with J fixed at 3 at
        // this end.
        QCOMPARE(qMade[1]->GetRangeMaxIJK(), IVector3D(10, 3, 30));
    }

    // Bytes from a damaged file: false, never a crash, nothing sized from a
    // count; a face the zone does not have, or drawable states that do not
    // fit, stop the restore.
    void damagedViewStatesAreRefused()
    {
        CKovraZoneWorld qWorld;
        CZone* pZone = qWorld.AddZone(IVector3D(4, 5, 6));
        pZone->AddBC(0, 0, true);
        AddSurface(pZone, 0, 2, IVector3D(2, 1, 1), IVector3D(2, 5, 6));
        const QByteArray qGood = pZone->GetViewState(CKovraZoneWorld::FirstView);
        // Tries prefixes of 0, 7, 14 and so on bytes, always shorter than the whole state, so each
        // one ends before the data is complete and must be refused.
        for (int nCut = 0; nCut < qGood.size(); nCut += 7)
            QVERIFY(!pZone->SetViewState(CKovraZoneWorld::FirstView, qGood.left(nCut)));
        // Nothing changed on the way: one surface still.
        QCOMPARE(Surfaces(pZone, CKovraZoneWorld::FirstView, CZone::SurfaceMask).size(), 1);
        // The uncut state is accepted, so the refusals above come from the missing bytes alone.
        QVERIFY(pZone->SetViewState(CKovraZoneWorld::FirstView, qGood));

        // Writes a state by hand in the order the zone reads it: dimensions, number of faces, the
        // face entry, then a zero count for each of the three other lists. The face entry is
        // written only for a count of 1, so with a huge or negative count nothing follows that
        // would match it.
        const auto State = [](qint64 nFaces, qint64 nFaceIndex, const QByteArray& qDrawables) {
            QByteArray q;
            QDataStream s(&q, QIODevice::WriteOnly);
            s << IVector3D(4, 5, 6) << nFaces;
            if (nFaces == 1)
                s << nFaceIndex << qDrawables;
            s << qint64(0) << qint64(0) << qint64(0);
            return q;
        };
        // A state that names no faces is valid. It serves as the reference for the next four, each
        // of which differs from it in the face part only.
        QVERIFY(pZone->SetViewState(CKovraZoneWorld::FirstView, State(0, 0, QByteArray())));
        QVERIFY(!pZone->SetViewState(CKovraZoneWorld::FirstView, State(qint64(1) << 62, 0, QByteArray())));
        QVERIFY(!pZone->SetViewState(CKovraZoneWorld::FirstView, State(-3, 0, QByteArray())));
        QVERIFY(!pZone->SetViewState(CKovraZoneWorld::FirstView, State(1, 9, QByteArray())));
        // Face 2 exists, so the refusal here must come from the drawable bytes, whereas face 9 in
        // the line before is outside the zone's six faces.
        QVERIFY(!pZone->SetViewState(CKovraZoneWorld::FirstView, State(1, 2, QByteArray("junk"))));

        QJsonObject qJson = pZone->WriteDisplayState(CKovraZoneWorld::FirstView);
        // The unchanged object is accepted first, so that a later refusal can be put down to the
        // one value altered.
        QVERIFY(pZone->ReadDisplayState(qJson, CKovraZoneWorld::FirstView));
        QJsonArray qFaces = qJson.value("faces").toArray();
        QJsonObject qFace = qFaces[0].toObject();
        qFace["face"] = 1e300;
        // The Qt JSON classes hand out copies, so the changed face has to be put back into the
        // array and the array back into the object, or the edit would be lost.
        qFaces[0] = qFace;
        qJson["faces"] = qFaces;
        QVERIFY(!pZone->ReadDisplayState(qJson, CKovraZoneWorld::FirstView));
        // Returns the face to a valid index, so that only the malformed drawables are left to
        // cause the refusal.
        qFace["face"] = 2;
        qFace["drawables"] = QJsonArray{1, 2, 3};
        qFaces[0] = qFace;
        qJson["faces"] = qFaces;
        QVERIFY(!pZone->ReadDisplayState(qJson, CKovraZoneWorld::FirstView));
        // Nonsense in the other lists is passed over or bounded.
        QJsonObject qOdd;
        // Each entry has a value of the wrong kind or far out of range: text, a number no integer
        // can hold and a negative size for the dimensions, text for an index, and a plain number
        // where a vector is expected. The call has to return false and not fail on the
        // conversions.
        qOdd["dimensions"] = QJsonArray{"x", 1e300, -7};
        qOdd["bcs"] = QJsonArray{QJsonObject{{"bcIndex", "none"}}};
        qOdd["surfaces"] = QJsonArray{QJsonObject{{"constantDirection", 99}, {"ijkMin", 5}}};
        QVERIFY(!pZone->ReadDisplayState(qOdd, CKovraZoneWorld::FirstView));
    }
};

// Supplies main with an application object, which the event delivery in cleanup relies on. The moc
// output is included after it because a class with Q_OBJECT declared in a source file needs its
// generated code in that same file.
QTEST_MAIN(TestZoneBoundary)
#include "tst_zoneboundary.moc"
