// The display-state groups of coordinate surfaces, iso-surfaces, extreme
// points and streamlines: a round trip through JSON text that Python reads,
// on a PLOT3D simulation and on a test simulation with the unstructured
// solvers' masks; the pairing, deletion and resolution cases; the older
// forms; failures that end the read; the default subjects per module; and
// damaged values that must be read as far as they are valid.
#include "core/item.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/drawable/coordinatesurface.h"
#include "render/drawable/drawableservices.h"
#include "render/selectable/coordinatesurfaceselectable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/isosurfaceselectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/streamlineselectable.h"
#include "analysis/planeintersector.h"
#include "simulation/derivedselectablestate.h"
#include "simulation/simulationmanager.h"
#include "support/testsimulation.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

// The two views play fixed roles. Items, selectables and written state start in View, and
// OtherView is the empty target into which a test reads them back. OtherView knows the simulation
// only after ShowInOtherView.
const qint64 View = 1;
const qint64 OtherView = 2;
// The ids are made up and only have to differ from each other and from -1, which means no
// variable. Files carry the names, so the callbacks set in the CDerivedWorld constructor translate
// in both directions.
const qint64 F = 41, G = 42;

// One simulation shown in view 1 (and, when asked, view 2), with named items
// whose main selectables are the subjects. PLOT3D: block items (type 0, main
// mask 16); otherwise a test simulation of the given module with plain items
// (type 0, main mask 1). Variables "F" (found at data location 1) and "G"
// (location 2).
class CDerivedWorld
{
public:
    // bStandIn: a test simulation in place of a PLOT3D one (module 1).
    explicit CDerivedWorld(qint64 nModuleId, bool bStandIn = false)
        : m_nModuleId(nModuleId)
        , m_bPlot3D(nModuleId == 1 && !bStandIn)
        , m_sMasks(SDerivedSelectableMasks::ForModule(nModuleId))
    {
        // The choice made here must agree with m_bPlot3D for the life of the object, because
        // AddItem casts m_pSimulation statically to one of these two classes on the strength of
        // that flag.
        if (m_bPlot3D)
            m_pSimulation = new CPlot3DSimulation;
        else
            m_pSimulation = new CTestSimulation(int(nModuleId));
        // The id returned here is the key for all later selectable lookups, so it must be stored
        // before any New function or Kind is called. The simulation starts in View only.
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, View);
        SDrawableServices& d = DrawableServices();
        // The services are one global object. Assigning a default one first drops callbacks that
        // are not set again below, so a world starts with exactly these two.
        d = SDrawableServices();
        d.m_fnVariableName = [](qint64 n) { return n == F ? QString("F") : n == G ? QString("G") : QString(); };
        // Both the name and the data location must match. For example, "F" at location 1 gives 41,
        // while "F" at location 2 falls through both tests and gives -1.
        d.m_fnFindVariableId = [](qint64, const QString& s, int nLocation) {
            return s == "F" && nLocation == 1 ? F : s == "G" && nLocation == 2 ? G : -1;
        };
    }
    ~CDerivedWorld()
    {
        // Both views are cleared whether or not ShowInOtherView was called, so that no selectable
        // of this simulation stays behind in the global managers for the next test.
        for (qint64 nView : {View, OtherView})
            CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulationId, nView);
        // The callbacks are dropped only after the simulation has left its views, so they are
        // still in place while its removal runs.
        DrawableServices() = SDrawableServices();
        // Objects given to deleteLater would otherwise wait for an event loop. Sending the
        // deferred deletions here, with a null receiver for all objects, finishes them before the
        // next world is built.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    qint64 AddItem(const QString& sName, qint64 nType = 0, qint64 nMask = 1)
    {
        qint64 nId = -1;
        if (m_bPlot3D) {
            // The block branch ignores nType and nMask. The item count before the addition is
            // passed along, so it differs from one block to the next as items are added.
            nId = static_cast<CPlot3DSimulation*>(m_pSimulation)
                      ->AddBlockItem(QString(), m_pSimulation->GetItemCount(), IVector3D(2, 2, 2));
        } else {
            auto* pItem = new CItem;
            pItem->SetType(nType);
            pItem->SetSelectableMask(nMask);
            nId = static_cast<CTestSimulation*>(m_pSimulation)->AddItem(pItem);
        }
        // The item is looked up again by id so that both branches share the naming below. The main
        // selectable is requested for View alone, so tests that read into OtherView add their
        // items first and call ShowInOtherView afterwards.
        CItem* pItem = m_pSimulation->FindItem(nId, -1);
        pItem->SetText(0, sName);
        pItem->CreateMainSelectable(View);
        return nId;
    }
    // The item must exist, since the result of FindItem is used directly; pass an id that AddItem
    // returned. The view matters because an item has a main selectable per view.
    ISelectable* Main(qint64 nItem, qint64 nView = View) const
    {
        return m_pSimulation->FindItem(nItem, -1)->GetMainSelectable(nView);
    }
    // This holds for items added with the default mask. A test that passes its own mask to
    // AddItem, as DefaultSubjects does, must not use it.
    qint64 MainMask() const { return m_bPlot3D ? 16 : 1; }
    void ShowInOtherView() { CSimulationManager::Instance()->AddSimulationToViewer(m_nSimulationId, OtherView, -1); }

    template <typename T>
    QList<T*> Kind(DerivedSelectableKind_e eKind, qint64 nView = View) const
    {
        // The mask picks the candidates and the cast keeps those of the wanted class. The tests
        // index the result and compare it with lists in creation order, so they depend on the
        // manager returning selectables in that order.
        QList<T*> q;
        for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesByMask(nView, m_nSimulationId,
                                                                                  m_sMasks.Mask(eKind), false))
            if (T* t = dynamic_cast<T*>(p))
                q << t;
        return q;
    }
    CCoordinateSurfaceSelectable* NewSurface(qint64 nView = View)
    {
        // The last argument registers the selectable with the manager, which is what lets Kind and
        // a read find it. LookupFailures passes false there to get a selectable whose id leads
        // nowhere. The same holds for the three functions below.
        return new CCoordinateSurfaceSelectable(m_sMasks.nCoordinateSurfaceMask, m_nSimulationId, nView, -1, true);
    }
    CISOSurfaceSelectable* NewIso(qint64 nView = View)
    {
        return new CISOSurfaceSelectable(m_sMasks.nIsoSurfaceMask, m_nSimulationId, nView, -1, true);
    }
    CExtremePointSelectable* NewExtreme(qint64 nView = View)
    {
        return new CExtremePointSelectable(m_sMasks.nExtremePointMask, m_nSimulationId, nView, -1, true);
    }
    CStreamlineSelectable* NewStreamline(qint64 nView = View)
    {
        return new CStreamlineSelectable(m_sMasks.nStreamlineMask, m_nSimulationId, nView, -1, true);
    }
    bool Read(const QJsonObject& qDisplay, qint64 nView = View)
    {
        // The masks are taken from the member at the time of the call, so a test can change
        // m_sMasks, for instance its fnCreate, and the next read uses the change. The result is
        // false when a failed lookup ended the read.
        return CDerivedSelectableState::ReadGroups(m_pSimulation, nView, m_sMasks, qDisplay, 1.0);
    }
    // Tests ask this about pointers that a read may have deleted. Ask here first, and do not
    // dereference such a pointer when the answer is false.
    bool IsRegistered(ISelectable* p) const { return CSelectableManager::Instance()->IsRegistered(p); }

    // The item names of selectable ids.
    QStringList Names(const QVector<qint64>& qIds, qint64 nView) const
    {
        // The result has one entry per id, in the same order. An id that leads to no selectable or
        // no item gives "?" instead of being left out, so a stale id shows up as a mismatch.
        // Comparing names lets a test compare subjects across two views.
        QStringList q;
        for (qint64 nId : qIds) {
            ISelectable* p = CSelectableManager::Instance()->GetSelectable(nView, m_nSimulationId, nId);
            const CItem* pItem = p ? m_pSimulation->FindItem(p->GetItemId(), -1) : nullptr;
            q << (pItem ? pItem->GetText(0) : QString("?"));
        }
        return q;
    }

    qint64 m_nModuleId;
    bool m_bPlot3D;
    // Left public and changeable on purpose of the tests: LookupFailures replaces fnCreate in it,
    // and Read hands it on with each call.
    SDerivedSelectableMasks m_sMasks;
    // This class does not delete the simulation itself. It hands it to the simulation manager in
    // the constructor and takes it out of the views in the destructor.
    ISimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
};

QJsonObject Group(const char* szKey, const QJsonArray& qElements)
{
    // The display object holds this one group. The other three are absent, and an absent group
    // leaves its kind untouched, so a test can study one kind alone.
    return QJsonObject{{QLatin1String(szKey), qElements}};
}

QJsonObject SurfaceElement(const QJsonObject& qSelectable)
{
    // In a group, the state of a coordinate surface sits one level down under "selectable". Tests
    // that call ReadCoordinateSurface directly pass the inner object without this wrapper.
    return QJsonObject{{"selectable", qSelectable}};
}

QJsonObject Reference(qint64 nMask, const QString& sName)
{
    // JSON numbers are doubles, and the small masks used here, as well as -1, are represented
    // exactly.
    return QJsonObject{{"mask", double(nMask)}, {"name", sName}};
}

QVector<qint64> SeedZones(const CStreamlineSelectable* p)
{
    QVector<qint64> q;
    // The properties are keyed by seed id and not by position in the list, so the loop goes
    // through GetSeedIds. A seed that was never given a zone reports -1 and still keeps its place
    // in the result.
    for (int n : p->GetSeedIds())
        q << p->GetInt(QString("Seed.%1.ZoneId").arg(n), -1);
    return q;
}

QVector<IVector3D> SeedCells(const CStreamlineSelectable* p)
{
    QVector<IVector3D> q;
    // A seed without a cell reports (-1, -1, -1), so the result stays aligned with SeedZones and
    // GetSeedPoints entry by entry.
    for (int n : p->GetSeedIds())
        q << p->GetIVector3D(QString("Seed.%1.IJK").arg(n), IVector3D(-1, -1, -1));
    return q;
}

QString Base64(const QByteArray& q)
{
    // Base64 text is plain ASCII, so the conversion from Latin-1 loses nothing.
    return QString::fromLatin1(q.toBase64());
}

} // namespace

// Each test builds its own CDerivedWorld. Two must not be alive at once, because the constructor
// and destructor both reset the global drawable services.
class TestDerivedSelectableState : public QObject
{
    Q_OBJECT

private slots:
    // Two of each kind written in view 1, the text read by Python, then read
    // into view 2 of the same simulation.
    void RoundTrip_data()
    {
        QTest::addColumn<qint64>("nModule");
        // Module 1 runs against a real PLOT3D simulation with block items, and module 2 against
        // the test simulation with plain items, so both branches of AddItem and both main masks
        // are covered.
        QTest::newRow("plot3d") << qint64(1);
        QTest::newRow("tirsa masks") << qint64(2);
    }
    void RoundTrip()
    {
        QFETCH(qint64, nModule);
        CDerivedWorld w(nModule);
        const qint64 nWing = w.AddItem("Wing");
        const qint64 nTail = w.AddItem("Tail");
        const qint64 nBody = w.AddItem("Body");

        CCoordinateSurfaceSelectable* pCut1 = w.NewSurface();
        // Coordinate surfaces and extreme points hold the ids of selectables, which belong to a
        // view. Iso-surfaces hold item ids, as UpdateSubjects below shows. Mixing the two up would
        // name the wrong subjects.
        pCut1->GetPlaneIntersector()->SetItems({w.Main(nWing)->GetId(), w.Main(nBody)->GetId()});
        pCut1->GetPlaneIntersector()->SetStoredRange(QPointF(0.0, 1.0));
        // Both test values lie inside their stored ranges, 0.25 in 0 to 1 and -2 in -3 to 3, so
        // clamping to the range cannot hide or cause a difference.
        pCut1->GetPlaneIntersector()->SetPlane(DVector3D(0, 0, 1), 0.25);
        pCut1->SetLineThickness(3.5, false);
        CCoordinateSurfaceSelectable* pCut2 = w.NewSurface();
        pCut2->GetPlaneIntersector()->SetItems({w.Main(nTail)->GetId()});
        pCut2->GetPlaneIntersector()->SetStoredRange(QPointF(-3.0, 3.0));
        // This normal already has length one, since 0.36 + 0.64 = 1, so it would come through a
        // normalisation with the same components.
        pCut2->GetPlaneIntersector()->SetPlane(DVector3D(0.6, 0.8, 0), -2.0);

        CISOSurfaceSelectable* pIso1 = w.NewIso();
        pIso1->UpdateSubjects({nWing, nTail});
        pIso1->SetIsoVariableId(F);
        pIso1->SetIsoValue(0.5);
        CISOSurfaceSelectable* pIso2 = w.NewIso();
        pIso2->UpdateSubjects({nBody});
        pIso2->SetIsoVariableId(G);
        pIso2->SetIsoValue(-1.25);

        CExtremePointSelectable* pExt1 = w.NewExtreme();
        // Tail is put before Wing, against the order in which the items were added, so the check
        // in view 2 shows that the order of the subjects survives and not just the set.
        pExt1->SetSubjects({w.Main(nTail)->GetId(), w.Main(nWing)->GetId()});
        pExt1->SetVariable(G);
        pExt1->SetOperator(3);
        pExt1->SetPointSize(7.0);
        pExt1->SetMinColor(QColor(255, 0, 0));
        // The alpha of 128 differs from the opaque default, which shows that the fourth colour
        // component is carried as well.
        pExt1->SetMaxColor(QColor(0, 0, 255, 128));
        pExt1->SetShowLabel(false);
        pExt1->SetShowMin(false);
        CExtremePointSelectable* pExt2 = w.NewExtreme();
        // The remaining settings of this point stay at their defaults, so it also covers a state
        // in which only the subject and the variable were chosen.
        pExt2->SetSubjects({w.Main(nBody)->GetId()});
        pExt2->SetVariable(F);

        CStreamlineSelectable* pLine1 = w.NewStreamline();
        pLine1->AddSeedInZone(DVector3D(1, 2, 3), nWing, IVector3D(4, 5, 6));
        // This seed has no zone or cell while the one before it has both. The written cell lists
        // must therefore keep a place for the unset entry, or later cells would move to the wrong
        // seed.
        pLine1->AddSeed(DVector3D(-1, 0.5, 0));
        pLine1->SetShowSeeds(false);
        pLine1->SetSeedSphereScale(2.5);
        pLine1->SetAnimSphereScale(0.75);
        CStreamlineSelectable* pLine2 = w.NewStreamline();
        pLine2->AddSeedInZone(DVector3D(0, 0, 9), nTail, IVector3D(1, 1, 2));

        QJsonObject qDisplay;
        CDerivedSelectableState::WriteGroups(w.m_pSimulation, View, w.m_sMasks, qDisplay);

        // Python reads the text and sees the groups in their written forms
        // (only the current forms are written).
        QTemporaryDir qDir;
        QVERIFY(qDir.isValid());
        const QString sPath = qDir.filePath("groups.json");
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        qFile.write(QJsonDocument(qDisplay).toJson());
        // Closing flushes the buffered text to disk. Without it Python could find an empty or
        // partial file.
        qFile.close();
        QProcess qPython;
        // Any failed assertion in the script ends Python with a non-zero exit code. The printed
        // line gives the counts in the order surfaces, streamlines, iso-surfaces, extreme points,
        // then one sample from each of three groups.
        qPython.start("python3",
                      {"-c", "import json, sys\n"
                             "d = json.load(open(sys.argv[1]))\n"
                             "c, s, i, e = (d[k] for k in ('coordinateSurfaces', 'streamlines', 'isoSurfaces', "
                             "'extremePoints'))\n"
                             "assert all(set(x) == {'selectable'} and isinstance(x['selectable']['subjects'], list)"
                             " for x in c)\n"
                             "assert all(isinstance(x, dict) for x in s)\n"
                             "assert all('itemNames' in x and 'itemIdentifications' not in x for x in i)\n"
                             "assert all(isinstance(x['subjects'], list) for x in e)\n"
                             "print(len(c), len(s), len(i), len(e), c[0]['selectable']['subjects'][1]['name'],"
                             " s[0]['seedIJKs'][0], e[0]['extremeVariable'])\n",
                       sPath});
        // This is false as well when python3 cannot be started, so the test needs that command on
        // the path. The exit code and output mean something only once it has returned true.
        QVERIFY(qPython.waitForFinished(30000));
        QCOMPARE(qPython.exitCode(), 0);
        // Body is the second subject of the first surface, [4, 5, 6] the cell of the first seed,
        // and G the variable of the first extreme point, written as its name and not as 42.
        QCOMPARE(QString::fromUtf8(qPython.readAllStandardOutput()).trimmed(), QString("2 2 2 2 Body [4, 5, 6] G"));

        // View 2 must show the simulation before the read, because the subject references are
        // resolved against the selectables of the view being read into.
        w.ShowInOtherView();
        // The object is turned into text and parsed again, so the read sees only what JSON can
        // carry and nothing that lived in the original object.
        QVERIFY(w.Read(QJsonDocument::fromJson(QJsonDocument(qDisplay).toJson()).object(), OtherView));

        const auto qCuts = w.Kind<CCoordinateSurfaceSelectable>(DerivedCoordinateSurface, OtherView);
        QCOMPARE(qCuts.size(), 2);
        // Results are matched with their sources by position. That works because view 2 had none
        // of these selectables, so the read made one for each element in turn.
        const CCoordinateSurfaceSelectable* pCuts[2] = {pCut1, pCut2};
        for (int i = 0; i < 2; ++i) {
            const CPlaneIntersector* a = pCuts[i]->GetPlaneIntersector();
            const CPlaneIntersector* b = qCuts[i]->GetPlaneIntersector();
            QCOMPARE(b->GetNormal().x, a->GetNormal().x);
            QCOMPARE(b->GetNormal().y, a->GetNormal().y);
            QCOMPARE(b->GetNormal().z, a->GetNormal().z);
            QCOMPARE(b->GetValue(), a->GetValue());
            QCOMPARE(b->GetStoredRange(), a->GetStoredRange());
            // The two lists hold ids looked up in different views, so they are compared through
            // the item names.
            QCOMPARE(w.Names(b->GetItems(), OtherView), w.Names(a->GetItems(), View));
        }
        QCOMPARE(qCuts[0]->GetLineThickness(), 3.5);

        const auto qIsos = w.Kind<CISOSurfaceSelectable>(DerivedIsoSurface, OtherView);
        QCOMPARE(qIsos.size(), 2);
        // Items belong to the simulation and are shared by its views, so these ids can be compared
        // directly.
        QCOMPARE(qIsos[0]->GetSubjectItemIds(), QVector<qint64>({nWing, nTail}));
        QCOMPARE(qIsos[0]->GetIsoVariableId(), F);
        QCOMPARE(qIsos[0]->GetIsoValue(), 0.5);
        QCOMPARE(qIsos[1]->GetSubjectItemIds(), QVector<qint64>({nBody}));
        QCOMPARE(qIsos[1]->GetIsoVariableId(), G);
        QCOMPARE(qIsos[1]->GetIsoValue(), -1.25);

        const auto qExts = w.Kind<CExtremePointSelectable>(DerivedExtremePoint, OtherView);
        QCOMPARE(qExts.size(), 2);
        QCOMPARE(w.Names(qExts[0]->GetSubjects(), OtherView), QStringList({"Tail", "Wing"}));
        QCOMPARE(qExts[0]->GetVariable(), G);
        QCOMPARE(qExts[0]->GetOperator(), 3);
        QCOMPARE(qExts[0]->GetPointSize(), 7.0);
        QCOMPARE(qExts[0]->GetMinColor(), QColor(255, 0, 0));
        QCOMPARE(qExts[0]->GetMaxColor(), QColor(0, 0, 255, 128));
        QVERIFY(!qExts[0]->IsShowLabel());
        QVERIFY(!qExts[0]->IsShowMin());
        // The maximum was never switched off, which shows that hiding the minimum does not touch
        // its neighbour.
        QVERIFY(qExts[0]->IsShowMax());
        QCOMPARE(w.Names(qExts[1]->GetSubjects(), OtherView), QStringList({"Body"}));
        QCOMPARE(qExts[1]->GetVariable(), F);

        const auto qLines = w.Kind<CStreamlineSelectable>(DerivedStreamline, OtherView);
        QCOMPARE(qLines.size(), 2);
        QCOMPARE(qLines[0]->GetSeedPoints(), pLine1->GetSeedPoints());
        QCOMPARE(SeedZones(qLines[0]), QVector<qint64>({nWing, -1}));
        QCOMPARE(SeedCells(qLines[0]), QVector<IVector3D>({IVector3D(4, 5, 6), IVector3D(-1, -1, -1)}));
        QVERIFY(!qLines[0]->IsShowSeeds());
        QCOMPARE(qLines[0]->GetSeedSphereScale(), 2.5);
        QCOMPARE(qLines[0]->GetAnimSphereScale(), 0.75);
        QCOMPARE(qLines[1]->GetSeedPoints(), pLine2->GetSeedPoints());
        QCOMPARE(SeedCells(qLines[1]), QVector<IVector3D>({IVector3D(1, 1, 2)}));

        // Written again from view 2, the groups are the same.
        QJsonObject qAgain;
        // Writing from the restored view catches values that the getters above do not cover.
        // Streamlines are not part of this comparison and rest on the checks above.
        CDerivedSelectableState::WriteGroups(w.m_pSimulation, OtherView, w.m_sMasks, qAgain);
        for (const char* szKey : {"coordinateSurfaces", "isoSurfaces", "extremePoints"})
            for (int i = 0; i < 2; ++i) {
                QJsonObject a = qDisplay.value(szKey).toArray().at(i).toObject();
                QJsonObject b = qAgain.value(szKey).toArray().at(i).toObject();
                // Drawable states carry the legend's record, which names its drawable.
                a.remove("drawables");
                b.remove("drawables");
                if (a.contains("selectable")) {
                    QJsonObject sa = a.value("selectable").toObject(), sb = b.value("selectable").toObject();
                    sa.remove("drawables");
                    sb.remove("drawables");
                    // QJsonObject is a value type, so the changes to sa and sb reach the outer
                    // objects only when they are put back. Only surface elements have this inner
                    // level.
                    a.insert("selectable", sa);
                    b.insert("selectable", sb);
                }
                QCOMPARE(b, a);
            }
    }

    // The cases of pairing, resolution and reading, one row each.
    void Cases_data()
    {
        QTest::addColumn<int>("nCase");
        // A row carries just the index of its case, and the table supplies the name. Adding an
        // entry to CaseTable is enough to get a new row.
        for (int i = 0; i < int(CaseTable().size()); ++i)
            QTest::newRow(CaseTable()[size_t(i)].first) << i;
    }
    void Cases()
    {
        QFETCH(int, nCase);
        // A failing QVERIFY or QCOMPARE returns from the case's lambda and not from this function.
        // Qt Test still records the failure for the row, and nothing may follow here that relies
        // on success.
        CaseTable()[size_t(nCase)].second();
    }

    // Forms of older files, built from their description.
    void OlderForms()
    {
        CDerivedWorld w(1);
        const qint64 nWing = w.AddItem("Wing");
        const qint64 nTail = w.AddItem("Tail");
        // This streamline lives in view 1 only to produce a binary record. The read into view 2
        // has to make its own from that record.
        CStreamlineSelectable* pSource = w.NewStreamline();
        pSource->AddSeeds({DVector3D(1, 2, 3), DVector3D(4, 5, 6)});
        pSource->SetSeedSphereScale(3.0);
        const QByteArray qSeedBytes = pSource->SaveDrawableStates();
        // The subjects are encoded with Tail first, and the ids are those of view 1. The checks in
        // view 2 then show that the encoded form resolves in another view and keeps its order.
        const QByteArray qSubjects =
            CSelectableManager::Instance()->EncodeSelectables({w.Main(nTail)->GetId(), w.Main(nWing)->GetId()});
        const QByteArray qTailKey = w.m_pSimulation->FindItem(nTail, -1)->GetKey();
        w.ShowInOtherView();

        QJsonObject qDisplay;
        // Here the plane keys sit beside "selectable" and not inside it, and the subjects are one
        // Base64 text where the current form has a list.
        qDisplay.insert("coordinateSurfaces",
                        QJsonArray{QJsonObject{{"planeNormal", QJsonArray{0.1, 0.2, 0.3}},
                                               {"planeRange", QJsonArray{0.0, 1.0}},
                                               {"planeValue", 0.5},
                                               {"selectable", QJsonObject{{"subjects", Base64(qSubjects)}}}}});
        qDisplay.insert("streamlines", QJsonArray{Base64(qSeedBytes)});
        // The second key is valid Base64 but belongs to no item. It is dropped, and the
        // iso-surface is still made from the key of Tail.
        qDisplay.insert("isoSurfaces", QJsonArray{QJsonObject{{"itemIdentifications",
                                                                QJsonArray{Base64(qTailKey), Base64("no item")}}}});
        qDisplay.insert("extremePoints", QJsonArray{QJsonObject{{"subjects", Base64(qSubjects)}}});
        QVERIFY(w.Read(qDisplay, OtherView));

        const auto qCuts = w.Kind<CCoordinateSurfaceSelectable>(DerivedCoordinateSurface, OtherView);
        QCOMPARE(qCuts.size(), 1);
        const CPlaneIntersector* pPlane = qCuts[0]->GetPlaneIntersector();
        // In this form the normal passes through single precision: 0.1 comes back as about
        // 0.1000000015. The value 0.5 below is exact in both precisions, so it is unchanged either
        // way.
        QCOMPARE(pPlane->GetNormal().x, double(0.1f));
        QCOMPARE(pPlane->GetNormal().z, double(0.3f));
        QVERIFY(pPlane->GetNormal().x != 0.1);
        QCOMPARE(pPlane->GetValue(), 0.5);
        QCOMPARE(w.Names(pPlane->GetItems(), OtherView), QStringList({"Tail", "Wing"}));

        const auto qLines = w.Kind<CStreamlineSelectable>(DerivedStreamline, OtherView);
        QCOMPARE(qLines.size(), 1);
        QCOMPARE(qLines[0]->GetSeedPoints(), pSource->GetSeedPoints());
        QCOMPARE(qLines[0]->GetSeedSphereScale(), 3.0);

        const auto qIsos = w.Kind<CISOSurfaceSelectable>(DerivedIsoSurface, OtherView);
        QCOMPARE(qIsos.size(), 1);
        QCOMPARE(qIsos[0]->GetSubjectItemIds(), QVector<qint64>({nTail}));

        const auto qExts = w.Kind<CExtremePointSelectable>(DerivedExtremePoint, OtherView);
        QCOMPARE(qExts.size(), 1);
        QCOMPARE(w.Names(qExts[0]->GetSubjects(), OtherView), QStringList({"Tail", "Wing"}));
    }

    // A group that is absent or not an array leaves its kind alone; an empty
    // one deletes the kind's selectables.
    void AbsentAndEmptyGroups()
    {
        CDerivedWorld w(2);
        CCoordinateSurfaceSelectable* pCut = w.NewSurface();
        CISOSurfaceSelectable* pIso = w.NewIso();
        CExtremePointSelectable* pExt = w.NewExtreme();
        CStreamlineSelectable* pLine = w.NewStreamline();
        // A text and an object stand where arrays belong, and two groups are missing. None of this
        // counts as a failure, so the read still returns true.
        QVERIFY(w.Read(QJsonObject{{"coordinateSurfaces", "none"}, {"isoSurfaces", QJsonObject()}}));
        for (ISelectable* p : QList<ISelectable*>{pCut, pIso, pExt, pLine})
            QVERIFY(w.IsRegistered(p));
        // Only two groups are present and empty. The checks below alternate between kept and
        // removed kinds, so a deletion that spread to another kind would be noticed.
        QVERIFY(w.Read(QJsonObject{{"isoSurfaces", QJsonArray()}, {"streamlines", QJsonArray()}}));
        QVERIFY(w.IsRegistered(pCut));
        QVERIFY(!w.IsRegistered(pIso));
        QVERIFY(w.IsRegistered(pExt));
        QVERIFY(!w.IsRegistered(pLine));
        QCOMPARE(w.Kind<CISOSurfaceSelectable>(DerivedIsoSurface).size(), 0);
    }

    // A coordinate surface, streamline or iso-surface that cannot be found
    // ends the read before the later groups and deletions; an extreme point
    // that cannot be found is skipped.
    void LookupFailures_data()
    {
        // The kind travels as an int, which Qt Test can store in a column without registering the
        // enumeration as a metatype.
        QTest::addColumn<int>("eKind");
        QTest::addColumn<bool>("bResult");
        QTest::newRow("coordinate surface") << int(DerivedCoordinateSurface) << false;
        QTest::newRow("streamline") << int(DerivedStreamline) << false;
        QTest::newRow("iso-surface") << int(DerivedIsoSurface) << false;
        QTest::newRow("extreme point") << int(DerivedExtremePoint) << true;
    }
    void LookupFailures()
    {
        QFETCH(int, eKind);
        QFETCH(bool, bResult);
        CDerivedWorld w(1);
        w.AddItem("Wing");
        // The failing kind is made and left unregistered: its id is unknown
        // to the selectable manager.
        QList<ISelectable*> qUnregistered;
        // This replaces the factory that the read uses when an element has no selectable to pair
        // with. The read gets back only an id and must look it up, which fails for the kind under
        // test.
        w.m_sMasks.fnCreate = [&](DerivedSelectableKind_e e, qint64 nView) -> qint64 {
            ISelectable* p = nullptr;
            const qint64 nMask = w.m_sMasks.Mask(e);
            if (e == DerivedCoordinateSurface)
                p = new CCoordinateSurfaceSelectable(nMask, w.m_nSimulationId, nView, -1, e != eKind);
            else if (e == DerivedStreamline)
                p = new CStreamlineSelectable(nMask, w.m_nSimulationId, nView, -1, e != eKind);
            else if (e == DerivedIsoSurface)
                p = new CISOSurfaceSelectable(nMask, w.m_nSimulationId, nView, -1, e != eKind);
            else
                p = new CExtremePointSelectable(nMask, w.m_nSimulationId, nView, -1, e != eKind);
            if (e == eKind)
                qUnregistered << p;
            return p->GetId();
        };
        // One surplus extreme point that the last group would delete.
        CExtremePointSelectable* pSurplus = w.NewExtreme();
        pSurplus->SetSubjects({});
        const QJsonArray qOne{QJsonObject{{"itemNames", QJsonArray{"Wing"}}}};
        const QJsonArray qTwo{QJsonObject{{"itemNames", QJsonArray{"Wing"}}}, QJsonObject{{"itemNames", QJsonArray{"Wing"}}}};
        // The read takes the groups as surfaces, streamlines, iso-surfaces, then extreme points,
        // as the counts below show. The order written here has no influence, since QJsonObject
        // keeps its keys sorted.
        QJsonObject qDisplay{{"coordinateSurfaces", QJsonArray{QJsonObject{}}},
                             {"streamlines", QJsonArray{QJsonObject{}}},
                             {"isoSurfaces", qOne},
                             {"extremePoints", qTwo}};
        QCOMPARE(w.Read(qDisplay), bResult);
        // The extreme points: the surplus one was paired with the first
        // element; the second one was made unregistered and skipped.
        QCOMPARE(w.IsRegistered(pSurplus), true);
        // The count is 1 in all four rows for two reasons. After an early failure the last group
        // is not reached and only the surplus point exists. In the extreme point row the second
        // one is made but unregistered. Reading the last group after a failure would give 2.
        QCOMPARE(w.Kind<CExtremePointSelectable>(DerivedExtremePoint).size(), 1);
        // A failing surface ends the read before the streamlines, and a failing streamline is
        // itself unregistered, so both give 0. In the other two rows the streamline was already
        // made and stays.
        QCOMPARE(w.Kind<CStreamlineSelectable>(DerivedStreamline).size(),
                 eKind == DerivedCoordinateSurface || eKind == DerivedStreamline ? 0 : 1);
        // Only the extreme point row gets past the iso-surfaces with a registered one. The two
        // earlier failures never reach them.
        QCOMPARE(w.Kind<CISOSurfaceSelectable>(DerivedIsoSurface).size(), bResult ? 1 : 0);
        qDeleteAll(qUnregistered);
    }

    // A coordinate surface that a state leaves without subjects: Kovra gives
    // it the first mask-256 selectable of each type-1 item, PLOT3D the first
    // mask-16 selectable of each type-0 item, the unstructured solvers none.
    void DefaultSubjects_data()
    {
        QTest::addColumn<qint64>("nModule");
        QTest::addColumn<QStringList>("qExpected");
        QTest::newRow("kovra") << qint64(0) << QStringList({"Zone A", "Zone B"});
        QTest::newRow("plot3d") << qint64(1) << QStringList({"Block"});
        QTest::newRow("tirsa") << qint64(2) << QStringList();
        QTest::newRow("grusk") << qint64(3) << QStringList();
    }
    void DefaultSubjects()
    {
        QFETCH(qint64, nModule);
        QFETCH(QStringList, qExpected);
        // The second argument forces the test simulation for module 1 too, because block items
        // would ignore the types and masks given below.
        CDerivedWorld w(nModule, true);
        w.AddItem("Zone A", 1, 256);
        w.AddItem("Block", 0, 16);
        // This item has the mask that Kovra looks for but the wrong type, so it must not appear in
        // the Kovra row. It shows that type and mask are both checked.
        w.AddItem("Other", 2, 256);
        w.AddItem("Zone B", 1, 256);
        // No surface exists yet, so the read makes one. Its empty subject list is what brings in
        // the module's defaults.
        QVERIFY(w.Read(Group("coordinateSurfaces", QJsonArray{SurfaceElement({{"subjects", QJsonArray()}})})));
        const auto qCuts = w.Kind<CCoordinateSurfaceSelectable>(DerivedCoordinateSurface);
        QCOMPARE(qCuts.size(), 1);
        QCOMPARE(w.Names(qCuts[0]->GetPlaneIntersector()->GetItems(), View), qExpected);
    }

    // Wrong types, odd lengths, damaged Base64 and numbers out of range: each
    // value is read as far as it is valid.
    void DamagedValues()
    {
        CDerivedWorld w(2);
        const qint64 nWing = w.AddItem("Wing");
        const qint64 nTail = w.AddItem("Tail");
        const qint64 nWingMain = w.Main(nWing)->GetId();
        CCoordinateSurfaceSelectable* pCut = w.NewSurface();
        CPlaneIntersector* pPlane = pCut->GetPlaneIntersector();
        // The surface starts with known values, so the checks can tell a value that was kept from
        // one that was replaced.
        pPlane->SetItems({nWingMain});
        pPlane->SetPlane(DVector3D(1, 0, 0), 2.0);
        // The object goes straight to the reader, because infinity and NaN cannot be written as
        // JSON text. In the normal, infinity and "y" become 0, 1.0 is taken and the fourth entry
        // is ignored, which gives (0, 0, 1).
        CDerivedSelectableState::ReadCoordinateSurface(
            pCut,
            {{"drawables", "x"},
             {"subjects", "not*base64"},
             {"planeNormal", QJsonArray{qInf(), "y", 1.0, 7.0}},
             {"planeRange", QJsonObject()},
             {"planeValue", qQNaN()}},
            1.0);
        // Text that is not Base64 leaves the subjects of a surface as they were. The truncated but
        // decodable text below replaces them with an empty list.
        QCOMPARE(pPlane->GetItems(), QVector<qint64>({nWingMain}));
        QCOMPARE(pPlane->GetNormal().x, 0.0);
        QCOMPARE(pPlane->GetNormal().y, 0.0);
        QCOMPARE(pPlane->GetNormal().z, 1.0);
        // A NaN value and a range that is not an array are both passed over, so the value set
        // before the read remains.
        QCOMPARE(pPlane->GetValue(), 2.0);
        // Truncated encoded subjects resolve to what can be read; a mask of
        // 0 or of the wrong type, and names of the wrong type, to nothing.
        const QByteArray qEncoded = CSelectableManager::Instance()->EncodeSelectables({nWingMain});
        CDerivedSelectableState::ReadCoordinateSurface(pCut, {{"subjects", Base64(qEncoded.left(9))}}, 1.0);
        QCOMPARE(pPlane->GetItems(), QVector<qint64>());
        // Of the five entries only the last resolves. Mask 0, mask "1" as text, the number 5 as a
        // name and the bare 3 each give nothing, whereas a name with no mask at all is enough to
        // find Tail.
        CDerivedSelectableState::ReadCoordinateSurface(
            pCut,
            {{"subjects", QJsonArray{QJsonObject{{"mask", 0}, {"name", "Wing"}}, QJsonObject{{"mask", "1"}, {"name", "Wing"}},
                                     QJsonObject{{"mask", 1}, {"name", 5}}, 3, QJsonObject{{"name", "Tail"}}}}},
            1.0);
        QCOMPARE(w.Names(pPlane->GetItems(), View), QStringList({"Tail"}));

        CExtremePointSelectable* pExt = w.NewExtreme();
        pExt->SetSubjects({nWingMain});
        pExt->SetOperator(2);
        pExt->SetPointSize(4.0);
        // Among the subjects, mask -1 with an index, index -1, index 1e300 and index 0.5 each
        // resolve to nothing. Index 1 is the second item, Tail. The operator is 2 to the power 32,
        // which does not fit a 32-bit integer.
        const QJsonObject qBadExtreme{
            {"subjects", QJsonArray{QJsonObject{{"mask", -1}, {"index", 0}}, QJsonObject{{"mask", 1}, {"index", -1}},
                                    QJsonObject{{"mask", 1}, {"index", 1e300}}, QJsonObject{{"mask", 1}, {"index", 0.5}},
                                    QJsonObject{{"mask", 1}, {"index", 1}}}},
            {"extremeVariable", QJsonArray()},
            {"extremeOperator", 4294967296.0},
            {"pointSize", qInf()},
            {"minPointColor", QJsonArray{qQNaN(), 1.0, 2.0, 1.0}},
            {"maxPointColor", "blue"},
            {"showLabel", 1}};
        CDerivedSelectableState::ReadExtremePoint(pExt, qBadExtreme, 1.0);
        QCOMPARE(w.Names(pExt->GetSubjects(), View), QStringList({"Tail"}));
        QCOMPARE(pExt->GetVariable(), qint64(-1));
        // The damaged values are not all treated alike. The operator falls back to 0 although it
        // was 2, while the infinite point size leaves the earlier 4.0 in place.
        QCOMPARE(pExt->GetOperator(), 0);
        QCOMPARE(pExt->GetPointSize(), 4.0);
        // NaN becomes 0 and 2.0 is limited to 1, so a list of four entries still gives a valid
        // colour. A text in place of the list gives the invalid colour.
        QCOMPARE(pExt->GetMinColor(), QColor::fromRgbF(0.0, 1.0, 1.0, 1.0));
        QVERIFY(!pExt->GetMaxColor().isValid());
        // The number 1 is not a JSON boolean, so the label setting keeps its default of true.
        QVERIFY(pExt->IsShowLabel());
        CDerivedSelectableState::ReadExtremePoint(pExt, {{"subjects", "%%"}, {"extremeOperator", 2.5}}, 1.0);
        // Here text that is not Base64 clears the subjects, unlike the coordinate surface above,
        // which keeps them.
        QVERIFY(pExt->GetSubjects().isEmpty());
        QCOMPARE(pExt->GetOperator(), 0);

        CStreamlineSelectable* pLine = w.NewStreamline();
        pLine->AddSeed(DVector3D(1, 1, 1));
        pLine->SetSeedSphereScale(2.0);
        // The record is taken while the streamline has one seed. A cut-off piece of it serves as
        // the damaged text in the group read at the end.
        const QByteArray qState = pLine->SaveDrawableStates();
        CDerivedSelectableState::ReadStreamline(pLine,
                                                {{"streamlineDrawable", "x"},
                                                 {"seedDrawable", QJsonArray()},
                                                 {"showSeeds", "yes"},
                                                 {"seedSphereScale", qInf()},
                                                 {"animSphereScale", QJsonObject()},
                                                 {"seedZoneIds", QJsonArray{1, 2}},
                                                 {"seedIJKs", "x"}},
                                                1.0);
        // The zone list was well formed, but no seed was added by that state, so there was nothing
        // to apply it to and the existing seed stays as it was.
        QCOMPARE(pLine->GetSeedPoints(), QVector<DVector3D>({DVector3D(1, 1, 1)}));
        QCOMPARE(pLine->GetSeedSphereScale(), 2.0);
        QVERIFY(pLine->IsShowSeeds());
        // Seed cells whose numbers are not whole or finite read as unset.
        CDerivedSelectableState::ReadStreamline(
            pLine,
            {{"seedDrawable", QJsonObject{{"xyzList", QJsonArray{QJsonArray{0, 0, 0}, QJsonArray{1, 0, 0}}}}},
             {"seedZoneIds", QJsonArray{"z", 1e300}},
             {"seedIJKs", QJsonArray{QJsonArray{1.9, qInf(), "k"}, QJsonArray{-2.5, 3, 1e30}}}},
            1.0);
        // The first entry is the older seed, which the new state does not touch. Both new zones, a
        // text and 1e300, come out as -1.
        QCOMPARE(SeedZones(pLine), QVector<qint64>({-1, -1, -1}));
        // Fractions are cut toward zero, so 1.9 gives 1 and -2.5 gives -2. Infinity, the text "k"
        // and 1e30, which is too large for an integer, give -1, each in its own component only.
        QCOMPARE(SeedCells(pLine), QVector<IVector3D>({IVector3D(-1, -1, -1), IVector3D(1, -1, -1),
                                                       IVector3D(-2, 3, -1)}));

        // Group elements of the wrong type and streamline texts that are no
        // Base64 neither pair nor make anything; a truncated record pairs
        // and changes nothing.
        QVERIFY(w.Read({{"coordinateSurfaces", QJsonArray{5, "x", QJsonObject{}}},
                        {"streamlines", QJsonArray{7, "%%", Base64(qState.left(11))}},
                        {"isoSurfaces", QJsonArray{"Wing", QJsonObject{{"itemNames", "Wing"}},
                                                   QJsonObject{{"itemNames", QJsonArray{3, "Tail"}}, {"drawables", 1}}}},
                        {"extremePoints", QJsonArray{QJsonArray(), QJsonObject{}}}}));
        // Comparing pointers shows that the existing surface was paired with the one valid
        // element. Had 5 or "x" used up a place, a further surface would have been made and the
        // list would be longer.
        QCOMPARE(w.Kind<CCoordinateSurfaceSelectable>(DerivedCoordinateSurface), QList<CCoordinateSurfaceSelectable*>{pCut});
        QCOMPARE(w.Kind<CStreamlineSelectable>(DerivedStreamline), QList<CStreamlineSelectable*>{pLine});
        // The third streamline element decodes to 11 bytes of the record. It pairs, which saves
        // the streamline from deletion, but adds no seed.
        QCOMPARE(pLine->GetSeedIds().size(), 3);
        const auto qIsos = w.Kind<CISOSurfaceSelectable>(DerivedIsoSurface);
        QCOMPARE(qIsos.size(), 1);
        // Only the third element gives a subject: its 3 is skipped and "Tail" is found. A plain
        // text for "itemNames" is not taken as a list of one name.
        QCOMPARE(qIsos[0]->GetSubjectItemIds(), QVector<qint64>({nTail}));
        QCOMPARE(w.Kind<CExtremePointSelectable>(DerivedExtremePoint), QList<CExtremePointSelectable*>{pExt});
    }

private:
    using SCase = std::pair<const char*, std::function<void()>>;
    // The table is kept outside the private slots, since Qt Test runs those as tests.
    static const std::vector<SCase>& CaseTable();
};

const std::vector<TestDerivedSelectableState::SCase>& TestDerivedSelectableState::CaseTable()
{
    // The table is built once, on the first call, so the index stored in a row refers to the same
    // entry when the case runs. The lambdas capture nothing, and each one builds its own world.
    static const std::vector<SCase> s_qCases{
        {"two surface elements into three surfaces",
         [] {
             CDerivedWorld w(1);
             CCoordinateSurfaceSelectable* p[3] = {w.NewSurface(), w.NewSurface(), w.NewSurface()};
             QVERIFY(w.Read(Group("coordinateSurfaces", QJsonArray{SurfaceElement({{"planeValue", 7.0}}),
                                                                   SurfaceElement({{"planeValue", 8.0}})})));
             // Elements are paired by position with the surfaces already there: 7 goes to the
             // first and 8 to the second. The third has no element left and is removed.
             QCOMPARE(w.Kind<CCoordinateSurfaceSelectable>(DerivedCoordinateSurface),
                      QList<CCoordinateSurfaceSelectable*>({p[0], p[1]}));
             QCOMPARE(p[0]->GetPlaneIntersector()->GetValue(), 7.0);
             QCOMPARE(p[1]->GetPlaneIntersector()->GetValue(), 8.0);
             QVERIFY(!w.IsRegistered(p[2]));
         }},
        {"iso entry without matching names uses up nothing",
         [] {
             CDerivedWorld w(2);
             const qint64 nWing = w.AddItem("Wing");
             CISOSurfaceSelectable* p[2] = {w.NewIso(), w.NewIso()};
             QVERIFY(w.Read(Group("isoSurfaces", QJsonArray{QJsonObject{{"itemNames", QJsonArray{"Nope", "None"}}},
                                                            QJsonObject{{"itemNames", QJsonArray{"Wing"}}}})));
             // The first entry finds no item and is passed over without taking p[0]. The second
             // entry then pairs with p[0], and p[1] is left over and removed.
             QCOMPARE(w.Kind<CISOSurfaceSelectable>(DerivedIsoSurface), QList<CISOSurfaceSelectable*>({p[0]}));
             QCOMPARE(p[0]->GetSubjectItemIds(), QVector<qint64>({nWing}));
             QVERIFY(!w.IsRegistered(p[1]));
         }},
        {"equal item names resolve to the earliest",
         [] {
             CDerivedWorld w(2);
             const qint64 nFirst = w.AddItem("Twin");
             w.AddItem("Twin");
             // The same doubled name is resolved along three paths: a surface reference with mask
             // -1, an iso-surface name and an extreme point reference with the main mask. All must
             // settle on the item added first.
             QVERIFY(w.Read({{"coordinateSurfaces",
                              QJsonArray{SurfaceElement({{"subjects", QJsonArray{Reference(-1, "Twin")}}})}},
                             {"isoSurfaces", QJsonArray{QJsonObject{{"itemNames", QJsonArray{"Twin"}}}}},
                             {"extremePoints",
                              QJsonArray{QJsonObject{{"subjects", QJsonArray{Reference(w.MainMask(), "Twin")}}}}}}));
             const QVector<qint64> qFirst{w.Main(nFirst)->GetId()};
             QCOMPARE(w.Kind<CCoordinateSurfaceSelectable>(DerivedCoordinateSurface)[0]->GetPlaneIntersector()->GetItems(),
                      qFirst);
             QCOMPARE(w.Kind<CISOSurfaceSelectable>(DerivedIsoSurface)[0]->GetSubjectItemIds(),
                      QVector<qint64>({nFirst}));
             QCOMPARE(w.Kind<CExtremePointSelectable>(DerivedExtremePoint)[0]->GetSubjects(), qFirst);
         }},
        {"a stored plane value wins over the range",
         [] {
             CDerivedWorld w(1);
             CCoordinateSurfaceSelectable* p = w.NewSurface();
             CPlaneIntersector* pPlane = p->GetPlaneIntersector();
             pPlane->SetPlane(DVector3D(0, 0, 1), 0.5);
             // The range is 0 to 1 and the value 5 lies outside it. Both are kept as stored, so a
             // range applied after the value, which would give 1, breaks this case.
             CDerivedSelectableState::ReadCoordinateSurface(p, {{"planeRange", QJsonArray{0, 1}}, {"planeValue", 5}}, 1.0);
             QCOMPARE(pPlane->GetStoredRange(), QPointF(0, 1));
             QCOMPARE(pPlane->GetValue(), 5.0);
             // Without a value the range clamps; a short range is (0, 0) with value 0.
             CDerivedSelectableState::ReadCoordinateSurface(p, {{"planeRange", QJsonArray{-1, 2}}}, 1.0);
             // The value was 5 from the read before, and the new range of -1 to 2 brings it down
             // to its upper end.
             QCOMPARE(pPlane->GetValue(), 2.0);
             CDerivedSelectableState::ReadCoordinateSurface(p, {{"planeRange", QJsonArray{3}}}, 1.0);
             QCOMPARE(pPlane->GetStoredRange(), QPointF(0, 0));
             QCOMPARE(pPlane->GetValue(), 0.0);
             // None of the three states had a normal, so the one set at the start is still there.
             QCOMPARE(pPlane->GetNormal().z, 1.0);
         }},
        {"an extreme subject by index takes the reading view's position",
         [] {
             CDerivedWorld w(1);
             w.AddItem("A");
             const qint64 nB = w.AddItem("B");
             w.AddItem("C");
             CExtremePointSelectable* p = w.NewExtreme();
             // The positions are A 0, B 1 and C 2. Index 1 therefore gives B, and index 3 in the
             // second reference lies past the end and is dropped.
             const QJsonObject qByIndex{{"mask", double(w.MainMask())}, {"index", 1}};
             CDerivedSelectableState::ReadExtremePoint(
                 p, {{"subjects", QJsonArray{qByIndex, QJsonObject{{"mask", double(w.MainMask())}, {"index", 3}}}}}, 1.0);
             QCOMPARE(p->GetSubjects(), QVector<qint64>({w.Main(nB)->GetId()}));
             // A reference with a name resolves by the name alone.
             CDerivedSelectableState::ReadExtremePoint(
                 p, {{"subjects", QJsonArray{QJsonObject{{"mask", 16}, {"index", 0}, {"name", "Nope"}}}}}, 1.0);
             // Index 0 alone would give A. Since the name is present and matches nothing, the
             // index is not used as a fallback.
             QVERIFY(p->GetSubjects().isEmpty());
         }},
        {"streamline seeds are appended and the cells go to the new ones",
         [] {
             CDerivedWorld w(2);
             CStreamlineSelectable* p = w.NewStreamline();
             // This seed exists before the read and must keep zone 3 and cell (7, 7, 7). Cells
             // applied from the start of the whole seed list would overwrite it.
             p->AddSeedInZone(DVector3D(9, 9, 9), 3, IVector3D(7, 7, 7));
             CDerivedSelectableState::ReadStreamline(
                 p,
                 {{"seedDrawable", QJsonObject{{"xyzList", QJsonArray{QJsonArray{1, 0, 0}, QJsonArray{2, 0, 0}}}}},
                  {"seedZoneIds", QJsonArray{5, 6, 8}},
                  {"seedIJKs", QJsonArray{QJsonArray{1, 2, 3}, QJsonArray{4, 5, 6}, QJsonArray{7, 8, 9}}}},
                 1.0);
             QCOMPARE(p->GetSeedPoints(), QVector<DVector3D>({DVector3D(9, 9, 9), DVector3D(1, 0, 0), DVector3D(2, 0, 0)}));
             // The two new seeds take zones 5 and 6. The third zone and cell have no seed to go to
             // and are ignored.
             QCOMPARE(SeedZones(p), QVector<qint64>({3, 5, 6}));
             QCOMPARE(SeedCells(p),
                      QVector<IVector3D>({IVector3D(7, 7, 7), IVector3D(1, 2, 3), IVector3D(4, 5, 6)}));
             // Without seed states nothing is added, whatever the cells say.
             CDerivedSelectableState::ReadStreamline(p, {{"seedZoneIds", QJsonArray{1}}, {"seedIJKs", QJsonArray{QJsonArray{1, 1, 1}}}}, 1.0);
             QCOMPARE(p->GetSeedIds().size(), 3);
             QCOMPARE(SeedZones(p), QVector<qint64>({3, 5, 6}));
         }},
        {"a seed cell of two numbers leaves that cell alone",
         [] {
             CDerivedWorld w(2);
             CStreamlineSelectable* p = w.NewStreamline();
             CDerivedSelectableState::ReadStreamline(
                 p,
                 {{"seedDrawable", QJsonObject{{"xyzList", QJsonArray{QJsonArray{1, 0, 0}, QJsonArray{2, 0, 0}}}}},
                  {"seedZoneIds", QJsonArray{5, 6}},
                  {"seedIJKs", QJsonArray{QJsonArray{1, 2}, QJsonArray{4, 5, 6}}}},
                 1.0);
             // The first cell list has two numbers, so its zone 5 is not stored either: zone and
             // cell are set together or not at all. The second seed still gets its own entries,
             // because the skipped one keeps its position.
             QCOMPARE(SeedZones(p), QVector<qint64>({-1, 6}));
             QCOMPARE(SeedCells(p), QVector<IVector3D>({IVector3D(-1, -1, -1), IVector3D(4, 5, 6)}));
         }},
        {"a colour of three entries is the invalid colour",
         [] {
             CDerivedWorld w(1);
             CExtremePointSelectable* p = w.NewExtreme();
             CDerivedSelectableState::ReadExtremePoint(
                 p, {{"minPointColor", QJsonArray{1, 0, 0}}, {"maxPointColor", QJsonArray{0, 1, 0, 0.5}}}, 1.0);
             // A colour needs four entries with components from 0 to 1. Three are not completed
             // with an opaque alpha but give an invalid colour, even though the values themselves
             // are fine.
             QVERIFY(!p->GetMinColor().isValid());
             QCOMPARE(p->GetMaxColor(), QColor::fromRgbF(0, 1, 0, 0.5));
             // A missing variable clears the variable; other missing keys keep their values.
             p->SetVariable(F);
             p->SetPointSize(3.0);
             CDerivedSelectableState::ReadExtremePoint(p, QJsonObject(), 1.0);
             // Reading an empty state is therefore not without effect on an extreme point: the
             // variable goes from 41 to -1, while the point size stays at 3.
             QCOMPARE(p->GetVariable(), qint64(-1));
             QCOMPARE(p->GetPointSize(), 3.0);
         }},
    };
    return s_qCases;
}

// The macro supplies main with the application object that the event handling in the CDerivedWorld
// destructor needs. The moc include after it is required because the Q_OBJECT class is defined in
// a source file.
QTEST_MAIN(TestDerivedSelectableState)
#include "tst_derivedselectablestate.moc"
