// Stored identities of the PLOT3D, Kovra and Tirsa simulations when their
// simulation file travels: an identity written under the file's former name
// names the simulation while it reads its own file and not otherwise; one
// of other data never does; and an open simulation that has the former name
// leaves the identities of the same data to the simulation reading its file.
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace {

using SimulationFactory = std::function<ISimulation*()>;

} // namespace
Q_DECLARE_METATYPE(SimulationFactory)

class TestStoredIdentity : public QObject
{
    Q_OBJECT

private slots:
    void identityOfAMovedFile_data()
    {
        QTest::addColumn<SimulationFactory>("fMake");
        QTest::newRow("PLOT3D") << SimulationFactory([] {
            auto* p = new CPlot3DSimulation;
            p->SetGridFile("/data/box.xyz");
            p->SetQFile("/data/box.q");
            return p;
        });
        QTest::newRow("Kovra") << SimulationFactory([] { return new CKovraSimulation; });
        QTest::newRow("Tirsa") << SimulationFactory([] { return new CTirsaSimulation; });
    }

    void identityOfAMovedFile()
    {
        QFETCH(SimulationFactory, fMake);
        std::unique_ptr<ISimulation> pReading(fMake());
        std::unique_ptr<ISimulation> pOther(fMake());
        for (ISimulation* p : {pReading.get(), pOther.get()})
            p->SetString("Directory", "/data", QString());

        pReading->SetFileName("/cases/saved.orvik");
        const QByteArray qSaved = pReading->GetIdentity();
        pReading->SetString("Directory", "/elsewhere", QString());
        const QByteArray qOtherData = pReading->GetIdentity();
        pReading->SetString("Directory", "/data", QString());

        // Copied and renamed: the stored name is not its own.
        pReading->SetFileName("/mail/colleague.orvik");
        QVERIFY(!pReading->MatchesIdentity(qSaved));
        QVERIFY(!pReading->AcceptsStoredIdentity(qSaved));
        {
            ISimulation::SReadingOwnFile qReading(pReading.get());
            QVERIFY(pReading->MatchesIdentity(qSaved));
            QVERIFY(pReading->AcceptsStoredIdentity(qSaved));
            QVERIFY(!pReading->AcceptsStoredIdentity(qOtherData));
            QVERIFY(!pReading->AcceptsStoredIdentity(QByteArray()));
            QVERIFY(!pReading->AcceptsStoredIdentity(QByteArray("\x01\x02", 2)));
        }
        QVERIFY(!pReading->AcceptsStoredIdentity(qSaved));

        // The original is open beside the copy that reads its file: the
        // copy takes the identities of its own data, the original keeps
        // them otherwise.
        pOther->SetFileName("/cases/saved.orvik");
        QVERIFY(pOther->AcceptsStoredIdentity(qSaved));
        {
            ISimulation::SReadingOwnFile qReading(pReading.get());
            QVERIFY(pReading->AcceptsStoredIdentity(qSaved));
            QVERIFY(!pOther->AcceptsStoredIdentity(qSaved));
            pOther->SetString("Directory", "/elsewhere", QString());
            QVERIFY(pOther->AcceptsStoredIdentity(qOtherData));
            QVERIFY(!pReading->AcceptsStoredIdentity(qOtherData));
        }
        // A reading simulation that goes away ends its claim.
        {
            ISimulation::SReadingOwnFile qReading(pReading.get());
            pReading.reset();
            QVERIFY(pOther->AcceptsStoredIdentity(qOtherData));
        }
    }
};

QTEST_MAIN(TestStoredIdentity)

#include "tst_storedidentity.moc"
