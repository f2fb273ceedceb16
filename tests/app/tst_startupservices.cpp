// The services the start-up installs, answered by the real managers: a
// view's time (steady, transient, forced) and instance transforms, the time
// steps of the active simulation, highlight switches, variables by id, name,
// key (through the simulation's identity) and kind with the blanking variable, and surface fields read from a PLOT3D
// function file that the test writes byte by byte; the linked items of a
// simulation.
#include "app/startup.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/surfaceservices.h"
#include "render/selectable/selectableservices.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "solution/variableservices.h"
#include "support/solutionfixture.h"
#include "support/testlinkitem.h"
#include "support/testsimulation.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

// The one view the simulation is added to. Tests use s_nView + 1 as a view that does not show it,
// so no simulation may be added there.
const qint64 s_nView = 3;

// A simulation with time steps and an identity of its own.
class CTimedSimulation : public CTestSimulation
{
public:
    // Four differs from the single step that ActiveTimeCount answers for a view without an active
    // simulation, so the test can tell the two answers apart.
    int GetTimeCount() const override { return 4; }
    QByteArray GetIdentity() const override { return "timed"; }
    bool MatchesIdentity(const QByteArray& q) const override { return q == "timed"; }
};

} // namespace

// The slots share one simulation and the process-wide managers. Qt Test runs them in the order
// written: initTestCase installs the services and registers the simulation, and a test that
// changes something a later one depends on puts it back.
class TestStartupServices : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    CTimedSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        Startup::InstallServices();
        // Kept as a raw pointer for CreateItem and AddItem; nothing here deletes it. It must not
        // be used once cleanupTestCase has discarded the simulation by its id.
        m_pSimulation = new CTimedSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nView);
        QVERIFY(m_nSimulation > 0);
    }

    void timeOfAView()
    {
        CSimulationManager* pManager = CSimulationManager::Instance();
        pManager->SetTime(s_nView, m_nSimulation, 2.5);
        // The time is stored before the view is made steady, so the -1.0 below comes from the
        // steady flag and not from a missing time.
        pManager->SetTransient(s_nView, m_nSimulation, false);
        // Steady: no time, unless forced.
        QCOMPARE(SurfaceServices().Time(s_nView, m_nSimulation), -1.0);
        QCOMPARE(SelectableServices().GetTime(s_nView, m_nSimulation), -1.0);
        QCOMPARE(VariableServices().GetTime(s_nView, m_nSimulation, false), -1.0);
        QCOMPARE(VariableServices().GetTime(s_nView, m_nSimulation, true), 2.5);
        pManager->SetTransient(s_nView, m_nSimulation, true);
        QCOMPARE(SurfaceServices().Time(s_nView, m_nSimulation), 2.5);
        QCOMPARE(SelectableServices().GetTime(s_nView, m_nSimulation), 2.5);
        QCOMPARE(VariableServices().GetTime(s_nView, m_nSimulation, false), 2.5);
        // Another view does not show the simulation.
        QCOMPARE(SurfaceServices().Time(s_nView + 1, m_nSimulation), -1.0);
        // Steady again for the later tests: variablesAndFields stores its solution for time -1.0
        // and asks for a value range in this same view.
        pManager->SetTransient(s_nView, m_nSimulation, false);
    }

    void instancesStepsAndHighlights()
    {
        QMatrix4x4 qMirror;
        // Differs from the identity, so the comparison below covers both the content and the order
        // of the list.
        qMirror.scale(-1, 1, 1);
        CSimulationManager::Instance()->SetInstanceTransforms(s_nView, m_nSimulation, {QMatrix4x4(), qMirror});
        QCOMPARE(ViewerServices().InstanceTransforms(s_nView, m_nSimulation), (QList<QMatrix4x4>{QMatrix4x4(), qMirror}));
        // A view without the simulation still draws it once, unmoved.
        QCOMPARE(ViewerServices().InstanceTransforms(s_nView + 1, m_nSimulation), QList<QMatrix4x4>{QMatrix4x4()});

        CSimulationManager::Instance()->SetActiveSimulationId(s_nView, m_nSimulation);
        QCOMPARE(COglViewer::ActiveTimeCount()(s_nView), qint64(4));
        QCOMPARE(COglViewer::ActiveTimeCount()(s_nView + 1), qint64(1));

        QCOMPARE(DrawableServices().SelectHighlightEnabled(m_nSimulation), 1);
        QCOMPARE(DrawableServices().PreviewHighlightEnabled(m_nSimulation), 1);
        QCOMPARE(DrawableServices().SelectHighlightEnabled(m_nSimulation + 100), -1);
    }

    void variablesAndFields()
    {
        CVariableManager* pVariables = CVariableManager::Instance();
        // Constructing a variable is enough to register it: no add call follows, yet the services
        // find it by id, name and key. RemoveVariable at the end takes it out again.
        auto* pPressure = new IVariable(m_nSimulation, true);
        pPressure->SetName("P");
        auto* pHole = new IVariable(m_nSimulation, true);
        pHole->SetName("Hole");
        // Location 2 together with the blanking flag is what BlankingVariable and FindHoleVariable
        // match on. Asked for location 1, BlankingVariable finds nothing and answers -1.
        pHole->SetLocation(2);
        pHole->SetBlanking(true);
        const qint64 nP = pPressure->GetId();

        QCOMPARE(DrawableServices().VariableName(nP), QString("P"));
        QCOMPARE(DrawableServices().FindVariableId(m_nSimulation, "P", 1), nP);
        QCOMPARE(DrawableServices().FindVariableIdByKey(DrawableServices().VariableKey(nP)), nP);
        QCOMPARE(SurfaceServices().VariableIndex(nP), 1);
        QCOMPARE(SelectableServices().VariableDataLocation(pHole->GetId()), 2);
        QCOMPARE(SelectableServices().VariableDataLocation(nP + 1000), -1);
        QCOMPARE(SurfaceServices().BlankingVariable(m_nSimulation, 2), pHole->GetId());
        QCOMPARE(SurfaceServices().BlankingVariable(m_nSimulation, 1), qint64(-1));
        QCOMPARE(SelectableServices().FindHoleVariable(m_nSimulation, 2), pHole->GetId());
        QVERIFY(!SurfaceServices().IsItemIdVariable(nP));

        // Node values of P on a 3 x 2 x 2 item, from a function file.
        const IVector3D n(3, 2, 2);
        const QString sFile = m_qDir.filePath("p.f");
        // Indices start at 1 and each decimal digit names one of them, so a mix-up of axes shows
        // in the value: node (2, 1, 2) holds 2 + 10 + 200 = 212.
        QVERIFY(SolutionFixture::WriteFunctionFile(sFile, {n}, 1, [](int, int, qint64 i, qint64 j, qint64 k) {
            return double(i + 10 * j + 100 * k);
        }));
        const qint64 nItem = m_pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        m_pSimulation->FindItem(nItem, -1)->SetInt("#GridType", 1, 0);
        CSolutionManager::Instance()->AddStructuredSolution(m_nSimulation, nItem, nP, sFile, 0, 0, -1.0, n,
                                                            IVector3D(1, 1, 1), false);
        QVERIFY(DrawableServices().HasSolution(nP, m_nSimulation, nItem, -1.0));
        QVERIFY(!DrawableServices().HasSolution(pHole->GetId(), m_nSimulation, nItem, -1.0));
        std::unique_ptr<ISurfaceField> pField =
            SurfaceServices().GetField(nP, m_nSimulation, nItem, IVector3D(1, 1, 1), n, -1.0);
        QVERIFY(pField);
        QCOMPARE(pField->ScalarAt(2, 1, 2), 212.0);
        // P is a single scalar, and read as a vector it repeats in the three components: 3 + 20 +
        // 100 = 123.
        QCOMPARE(pField->VectorAt(3, 2, 1), DVector3D(123, 123, 123));
        QVERIFY(!SurfaceServices().GetField(pHole->GetId(), m_nSimulation, nItem, IVector3D(1, 1, 1), n, -1.0));
        // The field is dropped before the solutions it was made from are removed below.
        pField.reset();
        const QPair<double, double> qRange = SelectableServices().VariableValueRange(nP, s_nView, m_nSimulation);
        // The first node (1, 1, 1) gives 1 + 10 + 100 = 111, and the last node (3, 2, 2) gives 3 +
        // 20 + 200 = 223.
        QCOMPARE(qRange.first, 111.0);
        QCOMPARE(qRange.second, 223.0);

        CSolutionManager::Instance()->RemoveItemSolutions(m_nSimulation, -1, -1);
        pVariables->RemoveVariable(pHole->GetId());
        pVariables->RemoveVariable(nP);
    }

    // The variables reach the simulation's linked items, in item order.
    void linkedItems()
    {
        const qint64 nFirst = m_pSimulation->AddItem(new CTestLinkItem("g", "x", true));
        m_pSimulation->AddItem(new CTestLinkItem("h", "x", true));
        // Differs from the first item in the other two arguments and is still expected in the
        // result, so "g" alone selects; the item between them has "h" and is left out.
        const qint64 nThird = m_pSimulation->AddItem(new CTestLinkItem("g", "y", false));
        QCOMPARE(VariableServices().LinkedItemIds(m_pSimulation, 3, "g"), (QVector<qint64>{nFirst, nThird}));
        QVERIFY(VariableServices().LinkedItemIds(m_pSimulation, 3, QByteArray()).isEmpty());
    }

    void cleanupTestCase() { CSimulationManager::Instance()->DiscardSimulation(m_nSimulation); }
};

QTEST_MAIN(TestStartupServices)

#include "tst_startupservices.moc"
