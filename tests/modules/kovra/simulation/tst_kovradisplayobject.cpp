// A display object read into a view of a Kovra simulation: which item each
// block entry reaches and how, the derived selectables reused, made and
// removed kind by kind, the plane keys of coordinate surfaces, absent and
// empty groups, damaged input, and a view written and read into another view.
#include "analysis/planeintersector.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "simulation/derivedselectablestate.h"
#include "support/kovrazoneworld.h"
#include "support/testselectable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace {

// The recorded calls spell these ids out: "json 1 a" expects ViewA to be 1 and "bytes 2 other"
// expects ViewB to be 2, so other values in the zone world would break those comparisons.
constexpr qint64 ViewA = CKovraZoneWorld::FirstView;
constexpr qint64 ViewB = CKovraZoneWorld::SecondView;

// The manager is one instance for the whole process, so lookups must also name the view and the
// simulation; SReaderWorld passes its own simulation number each time.
CSelectableManager* Selectables()
{
    return CSelectableManager::Instance();
}

// An item that records the display states it is handed.
class CRecordingItem : public CItem
{
public:
    // The name goes into column 0, the text that a block entry's "blockName" is matched against.
    explicit CRecordingItem(const QString& sName)
    {
        SetType(8);
        SetText(0, sName);
    }
    // Gives the same bytes for every view, so a case decides whether incoming bytes count as a
    // change by sending "current" or something else.
    QByteArray GetViewState(qint64) const override { return m_qBytes; }
    // Records the call but leaves m_qBytes alone, so the item still reports "current" after a new
    // state was handed to it. An empty state is recorded with a trailing blank, as in "bytes 1 ".
    bool SetViewState(qint64 nViewId, const QByteArray& qState) override
    {
        m_qCalls << QString("bytes %1 %2").arg(nViewId).arg(QString::fromLatin1(qState));
        return true;
    }
    // Keeps the view and the "tag" value, which is enough to tell which entry reached the item and
    // in which order.
    bool ReadDisplayState(const QJsonObject& qState, qint64 nViewId) override
    {
        m_qCalls << QString("json %1 %2").arg(nViewId).arg(qState.value("tag").toString());
        return true;
    }
    QByteArray m_qBytes = "current";
    // Calls of both kinds in order of arrival; the "json" or "bytes" prefix shows which of the two
    // routes an entry took.
    QStringList m_qCalls;
};

// Base64 text is pure ASCII, so the Latin-1 conversion loses nothing.
QString Base64(const QByteArray& q)
{
    return QString::fromLatin1(q.toBase64());
}

// The simulation of a Kovra zone world with two recording items, two zones
// and two bodies that have selectables in both views.
struct SReaderWorld
{
    // The texts given here are the names the cases look up. "Nope", "None" and "Missing 0" onwards
    // must stay unused, because the cases rely on them finding no item.
    SReaderWorld()
    {
        pWing = new CRecordingItem("Wing");
        pTail = new CRecordingItem("Tail");
        w.m_pSimulation->AddItem(pWing);
        w.m_pSimulation->AddItem(pTail);
        pZoneA = w.AddZone(IVector3D(3, 3, 3));
        pZoneA->SetText(0, "Zone A");
        pZoneB = w.AddZone(IVector3D(4, 3, 2));
        pZoneB->SetText(0, "Zone B");
        for (int n = 0; n < 2; ++n) {
            CKovraItem* pBody = w.AddItem(1);
            pBody->SetText(0, QString("Body %1").arg(n + 1));
            // BodySelectables() dereferences the main selectable of each body, so it has to exist
            // before a case asks for it.
            pBody->CreateMainSelectable(-1);
            qBodies << pBody;
        }
    }
    CKovraSimulation* Simulation() const { return w.m_pSimulation; }
    // Reads into view A unless told otherwise. The result is the reader's own; the cases expect
    // true even where entries are passed over.
    bool Read(const QJsonObject& o, qint64 nView = ViewA) { return w.m_pSimulation->ReadDisplayObject(o, nView, 1.0); }
    // Selects by mask in the manager, then drops whatever is not a T. The manager's order is kept,
    // and the cases depend on it: they compare the result by index with the order in which the
    // selectables were created. The masks in use are 2 for coordinate surfaces, 4 for
    // iso-surfaces, 8192 for extreme points and 524288 for streamlines.
    template <class T>
    QList<T*> Kind(qint64 nMask, qint64 nView = ViewA) const
    {
        QList<T*> q;
        for (ISelectable* p : Selectables()->GetSelectablesByMask(nView, w.m_nSimulation, nMask))
            if (T* t = dynamic_cast<T*>(p))
                q << t;
        return q;
    }
    // Creates nothing itself: it looks up an id that a Create call has just returned and casts the
    // result. The id must belong to a T in that same view, since the cast otherwise gives null and
    // the callers use the pointer at once.
    template <class T>
    T* Make(qint64 nId, qint64 nView = ViewA) const
    {
        return dynamic_cast<T*>(Selectables()->GetSelectable(nView, w.m_nSimulation, nId));
    }
    // The view is passed twice on purpose: the surface is created in it and must be looked up in
    // the same one.
    CCoordinateSurfaceSelectable* NewCut(qint64 nView = ViewA)
    {
        return Make<CCoordinateSurfaceSelectable>(w.m_pSimulation->CreateCoordinateSurface(nView, false), nView);
    }
    // Ids of the main selectables in the order of qBodies. They belong to one view, so a list made
    // for view A does not describe view B.
    QVector<qint64> BodySelectables(qint64 nView = ViewA) const
    {
        QVector<qint64> q;
        for (const CItem* p : qBodies)
            q << p->GetMainSelectable(nView)->GetId();
        return q;
    }

    // Declared first, so the world is complete before the constructor body adds items to it. The
    // pointers below are plain references into that world, and nothing here deletes them.
    CKovraZoneWorld w;
    CRecordingItem* pWing = nullptr;
    CRecordingItem* pTail = nullptr;
    CZone* pZoneA = nullptr;
    CZone* pZoneB = nullptr;
    QVector<CItem*> qBodies;
};

// Gives a nested brace list its type. The elements of a QJsonArray are QJsonValues, and a bare
// list of key and value pairs does not turn into an object there by itself.
QJsonObject Block(const QJsonObject& o)
{
    return o;
}

// A display state without the colour legends' bytes, which name their view.
QJsonValue Shown(const QJsonValue& v)
{
    // Arrays are rebuilt element by element, so legends inside lists of states are reached too:
    // [{"annotationColormap": "x", "b": 1}] becomes [{"b": 1}].
    if (v.isArray()) {
        QJsonArray a;
        for (const QJsonValue& e : v.toArray())
            a << Shown(e);
        return a;
    }
    if (!v.isObject())
        return v;
    QJsonObject o = v.toObject();
    o.remove("annotationColormap");
    // Only values are replaced and no key is added or removed during the walk, so the iterator
    // stays valid. The recursion removes the legend key at every depth.
    for (auto it = o.begin(); it != o.end(); ++it)
        it.value() = Shown(it.value());
    return o;
}

using SCase = std::pair<const char*, std::function<void()>>;

// Built once and used by both reader_data() and reader(), so a row's index means the same case in
// each. Every case creates its own SReaderWorld and can run alone or in any order. The lambdas
// return void because a failing QVERIFY or QCOMPARE leaves its function with a plain return.
const std::vector<SCase>& ReaderCases()
{
    static const std::vector<SCase> s_qCases{
        {"meshBlocks wins over blocks",
         [] {
             SReaderWorld r;
             // Both keys are present and name different items, so an entry taken from "blocks"
             // would show up in Tail's calls.
             QVERIFY(r.Read({{"meshBlocks", QJsonArray{Block({{"blockName", "Wing"}, {"disp", QJsonObject{{"tag", "a"}}}})}},
                             {"blocks", QJsonArray{Block({{"blockName", "Tail"}, {"disp", QJsonObject{{"tag", "b"}}}})}}}));
             QCOMPARE(r.pWing->m_qCalls, QStringList({"json 1 a"}));
             QVERIFY(r.pTail->m_qCalls.isEmpty());
             // The same "blocks" entry without "meshBlocks" now reaches Tail, so it was the other
             // key that kept it out before.
             QVERIFY(r.Read({{"blocks", QJsonArray{Block({{"blockName", "Tail"}, {"disp", QJsonObject{{"tag", "b"}}}})}}}));
             QCOMPARE(r.pTail->m_qCalls, QStringList({"json 1 b"}));
         }},
        {"a name that misses falls back to the identification",
         [] {
             SReaderWorld r;
             const QString sKey = Base64(r.pTail->GetKey());
             // The four entries cover the combinations: c has a wrong name and a good key, d a key
             // alone, e neither, f a wrong name alone. Only c and d arrive, in the order of the
             // array, and the two that miss do not make the read fail.
             QVERIFY(r.Read({{"meshBlocks",
                              QJsonArray{Block({{"blockName", "Nope"}, {"identification", sKey}, {"disp", QJsonObject{{"tag", "c"}}}}),
                                         Block({{"identification", sKey}, {"disp", QJsonObject{{"tag", "d"}}}}),
                                         Block({{"disp", QJsonObject{{"tag", "e"}}}}),
                                         Block({{"blockName", "Nope"}, {"disp", QJsonObject{{"tag", "f"}}}})}}}));
             QCOMPARE(r.pTail->m_qCalls, QStringList({"json 1 c", "json 1 d"}));
             QVERIFY(r.pWing->m_qCalls.isEmpty());
         }},
        {"view-state bytes equal to the current ones leave the item untouched",
         [] {
             SReaderWorld r;
             // A string in "disp" is decoded and goes to SetViewState(), where an object goes to
             // ReadDisplayState(). Wing gets exactly what its GetViewState() returns, so no call
             // is made; Tail's bytes differ and are applied in view 2.
             QVERIFY(r.Read({{"meshBlocks", QJsonArray{Block({{"blockName", "Wing"}, {"disp", Base64("current")}}),
                                                       Block({{"blockName", "Tail"}, {"disp", Base64("other")}})}}},
                            ViewB));
             QVERIFY(r.pWing->m_qCalls.isEmpty());
             QCOMPARE(r.pTail->m_qCalls, QStringList({"bytes 2 other"}));
             // A missing "disp" is empty bytes; text that is no Base64 is passed over.
             QVERIFY(r.Read({{"meshBlocks", QJsonArray{Block({{"blockName", "Wing"}}),
                                                       Block({{"blockName", "Tail"}, {"disp", "#not base64#"}})}}}));
             // Empty bytes differ from "current", so they are handed on as an empty state, hence
             // the trailing blank.
             QCOMPARE(r.pWing->m_qCalls, QStringList({"bytes 1 "}));
             // Still the one call from the first read: the undecodable text added none.
             QCOMPARE(r.pTail->m_qCalls.size(), 1);
         }},
        {"three coordinate surfaces, two entries",
         [] {
             SReaderWorld r;
             // The order of creation matters, because entries are matched to existing surfaces by
             // position.
             CCoordinateSurfaceSelectable* p[3] = {r.NewCut(), r.NewCut(), r.NewCut()};
             QVERIFY(r.Read({{"coordinateSurfaces",
                              QJsonArray{QJsonObject{{"planeNormal", QJsonArray{1, 0, 0}}, {"planeValue", 0.5}},
                                         QJsonObject{{"planeNormal", QJsonArray{0, 1, 0}}, {"planeValue", 1.5}}}}}));
             // Comparing pointers shows that the first two surfaces were reused and not made anew,
             // and that the third, which had no entry left, is gone.
             QCOMPARE(r.Kind<CCoordinateSurfaceSelectable>(2), QList<CCoordinateSurfaceSelectable*>({p[0], p[1]}));
             QCOMPARE(p[0]->GetPlaneIntersector()->GetNormal(), DVector3D(1, 0, 0));
             QCOMPARE(p[0]->GetPlaneIntersector()->GetValue(), 0.5);
             QCOMPARE(p[1]->GetPlaneIntersector()->GetValue(), 1.5);
             // Without subjects they cut the bodies.
             QCOMPARE(p[1]->GetPlaneIntersector()->GetItems(), r.BodySelectables());
         }},
        {"one coordinate surface, two entries",
         [] {
             SReaderWorld r;
             CCoordinateSurfaceSelectable* pFirst = r.NewCut();
             // An entry without any keys still counts as one surface: the first reuses pFirst and
             // the second has one made for it.
             QVERIFY(r.Read({{"coordinateSurfaces", QJsonArray{QJsonObject(), QJsonObject()}}}));
             const auto q = r.Kind<CCoordinateSurfaceSelectable>(2);
             QCOMPARE(q.size(), 2);
             QCOMPARE(q[0], pFirst);
         }},
        {"plane keys",
         [] {
             SReaderWorld r;
             CCoordinateSurfaceSelectable* p[5] = {r.NewCut(), r.NewCut(), r.NewCut(), r.NewCut(), r.NewCut()};
             for (CCoordinateSurfaceSelectable* c : p) {
                 // A known start of range -10 to 10 and value 5 on the x normal, so that each of
                 // the five entries shows what it replaces and what it leaves.
                 c->GetPlaneIntersector()->SetStoredRange(QPointF(-10, 10));
                 c->GetPlaneIntersector()->SetPlane(DVector3D(1, 0, 0), 5.0);
             }
             const QJsonArray qZ{0, 0, 1};
             QVERIFY(r.Read({{"coordinateSurfaces",
                              QJsonArray{QJsonObject{{"planeNormal", QJsonArray{0, 1}}},
                                         QJsonObject{{"planeNormal", qZ}, {"planeRange", QJsonArray{-1, 1}}},
                                         QJsonObject{{"planeNormal", qZ}, {"planeRange", QJsonArray{3}}},
                                         QJsonObject{{"planeRange", QJsonArray{-1, 1}}, {"planeValue", 0.25}},
                                         QJsonObject{{"planeNormal", QJsonArray{0.1, 0.2, 0.3}}, {"planeValue", "x"}}}}}));
             const auto fnPlane = [&](int n) { return p[n]->GetPlaneIntersector(); };
             // Two components do not make a normal, and the entry reads as the zero vector. With
             // no "planeValue" the old 5 stays.
             QCOMPARE(fnPlane(0)->GetNormal(), DVector3D(0, 0, 0));
             QCOMPARE(fnPlane(0)->GetValue(), 5.0);
             QCOMPARE(fnPlane(1)->GetNormal(), DVector3D(0, 0, 1));
             QCOMPARE(fnPlane(1)->GetStoredRange(), QPointF(-1, 1));
             // No value was given, and the old 5 lies outside the new range of -1 to 1, so it ends
             // at the upper limit 1.
             QCOMPARE(fnPlane(1)->GetValue(), 1.0);
             // A range with one number reads as 0 to 0, which also pulls the old value 5 down to
             // 0.
             QCOMPARE(fnPlane(2)->GetStoredRange(), QPointF(0, 0));
             QCOMPARE(fnPlane(2)->GetValue(), 0.0);
             // Range and value without a normal leave the plane.
             QCOMPARE(fnPlane(3)->GetNormal(), DVector3D(1, 0, 0));
             QCOMPARE(fnPlane(3)->GetStoredRange(), QPointF(-10, 10));
             QCOMPARE(fnPlane(3)->GetValue(), 5.0);
             // The normal is kept at single precision; a value that is no number reads 0.
             QCOMPARE(fnPlane(4)->GetNormal(), DVector3D(double(0.1f), double(0.2f), double(0.3f)));
             QCOMPARE(fnPlane(4)->GetValue(), 0.0);
         }},
        {"an iso-surface entry whose names all miss uses up nothing",
         [] {
             SReaderWorld r;
             // If the first entry, which names nothing known, took this surface, pIso could not
             // carry the second entry's subjects below.
             auto* pIso = r.Make<CISOSurfaceSelectable>(r.Simulation()->CreateIsoSurface(ViewA, false));
             QVERIFY(r.Read({{"isoSurfaces",
                              QJsonArray{QJsonObject{{"itemNames", QJsonArray{"Nope", "None"}}},
                                         QJsonObject{{"itemNames", QJsonArray{"Zone B", "Nope", "Zone A"}}},
                                         QJsonObject{{"itemIdentifications", QJsonArray{Base64(r.pZoneA->GetKey())}}}}}}));
             const auto q = r.Kind<CISOSurfaceSelectable>(4);
             QCOMPARE(q.size(), 2);
             QCOMPARE(q[0], pIso);
             // Subjects follow the order of the names, B before A, and the unknown name between
             // them is dropped.
             QCOMPARE(pIso->GetSubjectItemIds(), QVector<qint64>({r.pZoneB->GetId(), r.pZoneA->GetId()}));
             // Found by its key alone. The one existing surface was already taken, so this entry
             // got a new one.
             QCOMPARE(q[1]->GetSubjectItemIds(), QVector<qint64>({r.pZoneA->GetId()}));
         }},
        {"absent extreme points stay, an empty group removes them",
         [] {
             SReaderWorld r;
             r.Simulation()->CreateExtremePoint(ViewA, false);
             r.Simulation()->CreateExtremePoint(ViewA, false);
             // The object must hold some other group, so that it is read while "extremePoints" is
             // missing from it.
             QVERIFY(r.Read({{"coordinateSurfaces", QJsonArray()}}));
             QCOMPARE(r.Kind<CExtremePointSelectable>(8192).size(), 2);
             // From here the count follows the entries: one empty object leaves one of the two
             // points, and the empty array then leaves none.
             QVERIFY(r.Read({{"extremePoints", QJsonArray{QJsonObject()}}}));
             QCOMPARE(r.Kind<CExtremePointSelectable>(8192).size(), 1);
             QVERIFY(r.Read({{"extremePoints", QJsonArray()}}));
             QVERIFY(r.Kind<CExtremePointSelectable>(8192).isEmpty());
         }},
        {"damaged input",
         [] {
             SReaderWorld r;
             CCoordinateSurfaceSelectable* pCut = r.NewCut();
             // Starts from a finite plane, so a value that is not finite afterwards can only come
             // from the read.
             pCut->GetPlaneIntersector()->SetPlane(DVector3D(1, 0, 0), 2.0);
             // A file's text: a normal too large for single precision, values of
             // the wrong types.
             const QByteArray qText =
                 R"({"meshBlocks": 5, "blocks": [1, "x"], "streamlines": {"a": 1},
                     "coordinateSurfaces": [{"planeNormal": [1e308, "y", 1], "planeRange": "r",
                                             "planeValue": -1e308, "selectable": 7}, 3, "x"],
                     "isoSurfaces": [{"itemNames": "Zone A"}, {"itemIdentifications": ["%%%", 4]}, 5],
                     "extremePoints": [null, 1, {"subjects": "@@", "pointSize": "big"}]})";
             // 1e308 is a valid double and survives the parser, but the largest float is about
             // 3.4e38, so a plain narrowing to single precision would give infinity.
             const QJsonObject o = QJsonDocument::fromJson(qText).object();
             // Malformed text would parse to an empty object, and most checks below would then
             // pass without testing the damaged entries.
             QVERIFY(!o.isEmpty());
             QVERIFY(r.Read(o));
             // Of the three entries only the first is an object. The 3 and the "x" create nothing,
             // and pCut is reused for the damaged plane.
             QCOMPARE(r.Kind<CCoordinateSurfaceSelectable>(2), QList<CCoordinateSurfaceSelectable*>({pCut}));
             const DVector3D n = pCut->GetPlaneIntersector()->GetNormal();
             QVERIFY(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
             QVERIFY(std::isfinite(pCut->GetPlaneIntersector()->GetValue()));
             // A string in place of a list, an undecodable key, a number as a key and an entry
             // that is no object all yield no subject, so no surface is made.
             QVERIFY(r.Kind<CISOSurfaceSelectable>(4).isEmpty());
             // The null and the 1 are passed over, but the object counts as an entry even though
             // its subjects and size are unusable.
             QCOMPARE(r.Kind<CExtremePointSelectable>(8192).size(), 1);
             QVERIFY(r.pWing->m_qCalls.isEmpty());

             // Ten thousand entries naming nothing: all passed over.
             QJsonArray qBlocks;
             QJsonArray qIsos;
             // Each entry misses by name, and each block misses by key as well, so both lookups
             // are run for every block.
             for (int n = 0; n < 10000; ++n) {
                 qBlocks << QJsonObject{{"blockName", QString("Missing %1").arg(n)},
                                        {"identification", Base64(QByteArray("key") + QByteArray::number(n))}};
                 qIsos << QJsonObject{{"itemNames", QJsonArray{QString("Missing %1").arg(n)}}};
             }
             QVERIFY(r.Read({{"meshBlocks", qBlocks}, {"isoSurfaces", qIsos}}));
             QVERIFY(r.Kind<CISOSurfaceSelectable>(4).isEmpty());
             QVERIFY(r.pWing->m_qCalls.isEmpty() && r.pTail->m_qCalls.isEmpty());
         }},
    };
    return s_qCases;
}

} // namespace

// Runs the table of reader cases as data rows, then one full round trip from view A to view B.
class TestKovraDisplayObject : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before reader() because of the "_data" suffix. A row carries just the
    // index, since an int needs no metatype registration and a std::function would.
    void reader_data()
    {
        QTest::addColumn<int>("nCase");
        for (int n = 0; n < int(ReaderCases().size()); ++n)
            QTest::newRow(ReaderCases()[size_t(n)].first) << n;
    }
    // Runs once per row. A failed check returns only from the lambda, but Qt Test has already
    // recorded it against the current row.
    void reader()
    {
        QFETCH(int, nCase);
        ReaderCases()[size_t(nCase)].second();
    }

    // View A written (the blocks as the display file writes them, the
    // derived groups by the shared writer) and read into view B: the same
    // objects with the same drawable states.
    void viewIntoAnotherView()
    {
        SReaderWorld r;
        CKovraSimulation* p = r.Simulation();
        // Zone A's boundary faces shaded in view A only.
        for (ISelectable* s : Selectables()->GetSelectablesOfItem(ViewA, r.w.m_nSimulation, r.pZoneA->GetId(), 64))
            s->SetDisplayType(3, false);
        CCoordinateSurfaceSelectable* pCut = r.NewCut();
        // Subjects of a cut are selectable ids, which belong to view A here. The reader has to
        // translate them to view B's, which is checked further down.
        pCut->GetPlaneIntersector()->SetItems({r.pZoneA->GetMainSelectable(ViewA)->GetId()});
        // The range is set so that it contains the value 1.25; a value outside would be moved to a
        // limit, as the plane keys case shows.
        pCut->GetPlaneIntersector()->SetStoredRange(QPointF(0, 3));
        pCut->GetPlaneIntersector()->SetPlane(DVector3D(0, 0, 1), 1.25);
        pCut->SetLineThickness(4.0, false);
        // Differs from the first cut in subject, normal and value, so a swapped order would be
        // noticed when the two are compared by index.
        CCoordinateSurfaceSelectable* pSecondCut = r.NewCut();
        pSecondCut->GetPlaneIntersector()->SetItems({r.pZoneB->GetMainSelectable(ViewA)->GetId()});
        pSecondCut->GetPlaneIntersector()->SetPlane(DVector3D(1, 0, 0), 0.5);
        auto* pIso = r.Make<CISOSurfaceSelectable>(p->CreateIsoSurface(ViewA, false));
        // Takes item ids, not selectable ids, so the same number is expected in both views.
        pIso->UpdateSubjects({r.pZoneB->GetId()});
        pIso->SetAlpha(40, false);
        auto* pPoint = r.Make<CExtremePointSelectable>(p->CreateExtremePoint(ViewA, false));
        pPoint->SetSubjects({r.pZoneB->GetMainSelectable(ViewA)->GetId()});
        pPoint->SetPointSize(6.0);
        auto* pLine = r.Make<CStreamlineSelectable>(p->CreateStreamline(ViewA, false));
        pLine->AddSeed(DVector3D(0.5, 0.5, 0.5));
        pLine->SetSeedSphereScale(2.0);
        // View B starts with a surplus coordinate surface.
        r.NewCut(ViewB);

        QJsonObject qDisplay;
        QJsonArray qBlocks;
        // The entries carry a name and no identification, so view B has to find the zones through
        // "blockName".
        for (const CItem* pItem : {static_cast<const CItem*>(r.pZoneA), static_cast<const CItem*>(r.pZoneB)})
            qBlocks << QJsonObject{{"blockName", pItem->GetText(0)}, {"disp", pItem->WriteDisplayState(ViewA)}};
        qDisplay.insert("meshBlocks", qBlocks);
        // Adds the derived groups to the object that already holds the blocks, so one read
        // restores both.
        CDerivedSelectableState::WriteGroups(p, ViewA, SDerivedSelectableMasks::ForModule(0), qDisplay);
        // Through a file's text, as a display file is read.
        const QJsonObject qRead = QJsonDocument::fromJson(QJsonDocument(qDisplay).toJson()).object();
        // View B has one surface and the object has two entries, so the reader must reuse one and
        // make the other.
        QVERIFY(r.Read(qRead, ViewB));

        // Zone A was given display type 3 in view A alone, so the two views match only if the read
        // carried it over.
        QCOMPARE(Shown(r.pZoneA->WriteDisplayState(ViewB)), Shown(r.pZoneA->WriteDisplayState(ViewA)));
        QVERIFY(Shown(r.pZoneB->WriteDisplayState(ViewB)) == Shown(r.pZoneB->WriteDisplayState(ViewA)));
        // Both lists are in their view's own order, which lets the loop pair surface n of one with
        // surface n of the other.
        const auto qCutsA = r.Kind<CCoordinateSurfaceSelectable>(2, ViewA);
        const auto qCutsB = r.Kind<CCoordinateSurfaceSelectable>(2, ViewB);
        QCOMPARE(qCutsB.size(), 2);
        for (int n = 0; n < 2; ++n) {
            const CPlaneIntersector* a = qCutsA[n]->GetPlaneIntersector();
            const CPlaneIntersector* b = qCutsB[n]->GetPlaneIntersector();
            QCOMPARE(b->GetNormal(), a->GetNormal());
            QCOMPARE(b->GetValue(), a->GetValue());
            QCOMPARE(b->GetStoredRange(), a->GetStoredRange());
            QCOMPARE(Shown(CSelectable::WriteDrawableStates(qCutsB[n])),
                     Shown(CSelectable::WriteDrawableStates(qCutsA[n])));
        }
        // The written subject was view A's selectable of zone A; what arrives must be the
        // selectable of the same zone in view B.
        QCOMPARE(qCutsB[0]->GetPlaneIntersector()->GetItems(),
                 QVector<qint64>({r.pZoneA->GetMainSelectable(ViewB)->GetId()}));
        const auto qIsos = r.Kind<CISOSurfaceSelectable>(4, ViewB);
        QCOMPARE(qIsos.size(), 1);
        QCOMPARE(qIsos[0]->GetSubjectItemIds(), QVector<qint64>({r.pZoneB->GetId()}));
        QCOMPARE(Shown(CSelectable::WriteDrawableStates(qIsos[0])), Shown(CSelectable::WriteDrawableStates(pIso)));
        const auto qPoints = r.Kind<CExtremePointSelectable>(8192, ViewB);
        QCOMPARE(qPoints.size(), 1);
        QCOMPARE(qPoints[0]->GetSubjects(), QVector<qint64>({r.pZoneB->GetMainSelectable(ViewB)->GetId()}));
        QCOMPARE(qPoints[0]->GetPointSize(), 6.0);
        const auto qLines = r.Kind<CStreamlineSelectable>(524288, ViewB);
        QCOMPARE(qLines.size(), 1);
        // Checks the number of seeds, not their ids or positions.
        QCOMPARE(qLines[0]->GetSeedIds().size(), 1);
        QCOMPARE(qLines[0]->GetSeedSphereScale(), 2.0);

        // The view-state bytes of a zone, as older files carry them.
        for (ISelectable* s : Selectables()->GetSelectablesOfItem(ViewB, r.w.m_nSimulation, r.pZoneB->GetId(), 64))
            s->SetDisplayType(2, false);
        // Makes sure the views really differ before the read, or the final comparison would prove
        // nothing.
        QVERIFY(Shown(r.pZoneB->WriteDisplayState(ViewB)) != Shown(r.pZoneB->WriteDisplayState(ViewA)));
        // Takes the other route for a zone: "disp" is a string with view A's bytes, applied to
        // view B.
        QVERIFY(r.Read({{"blocks", QJsonArray{QJsonObject{{"blockName", "Zone B"},
                                                          {"disp", Base64(r.pZoneB->GetViewState(ViewA))}}}}},
                       ViewB));
        QVERIFY(Shown(r.pZoneB->WriteDisplayState(ViewB)) == Shown(r.pZoneB->WriteDisplayState(ViewA)));
    }
};

// Supplies main() with the application object. The moc output is included below it because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestKovraDisplayObject)
#include "tst_kovradisplayobject.moc"
