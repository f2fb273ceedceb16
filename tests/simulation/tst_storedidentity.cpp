// Stored identities of the PLOT3D, Kovra and Tirsa simulations when their
// simulation file travels: an identity written under the file's former name
// names the simulation while it reads its own file and not otherwise; one
// of other data never does; and an open simulation that has the former name
// leaves the identities of the same data to the simulation reading its file.
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "modules/tirsa/tirsasimulation.h"
#include "simulation/simulationmanager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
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

    // A PLOT3D case whose folder moved: while it reads its own file, a
    // record of its former place names it (data files gone, of the names it
    // uses now; the folder they were in); not otherwise, and not when a
    // file of the record is another one or still exists.
    void identityOfMovedData()
    {
        QTemporaryDir qDir;
        const QString sNew = qDir.filePath("moved");
        QVERIFY(QDir().mkpath(sNew));
        for (const char* sz : {"/box.xyz", "/box.q", "/other.xyz"})
            QVERIFY(QFile(sNew + sz).open(QIODevice::WriteOnly));
        const QString sGone = qDir.filePath("gone");
        const auto fnRecord = [](const QString& sFolder, const QString& sGrid, const QString& sQ) {
            CPlot3DSimulation q;
            q.SetFileName("/cases/saved.orvik");
            q.SetString("Directory", sFolder, QString());
            q.SetGridFile(sGrid);
            q.SetQFile(sQ);
            return q.GetIdentity();
        };
        CPlot3DSimulation qMoved;
        qMoved.SetFileName(sNew + "/saved.orvik");
        qMoved.SetString("Directory", sNew, QString());
        qMoved.SetGridFile(sNew + "/box.xyz");
        qMoved.SetQFile(sNew + "/box.q");
        const QByteArray qFormer = fnRecord(sGone, sGone + "/box.xyz", sGone + "/box.q");
        QVERIFY(!qMoved.MatchesIdentity(qFormer));
        ISimulation::SReadingOwnFile qReading(&qMoved);
        QVERIFY(qMoved.MatchesIdentity(qFormer));
        QVERIFY(!qMoved.MatchesIdentity(fnRecord(sGone, sGone + "/flipped.xyz", sGone + "/box.q")));
        QVERIFY(!qMoved.MatchesIdentity(fnRecord(sGone, sGone + "/box.xyz", sGone + "/other.q")));
        QVERIFY(!qMoved.MatchesIdentity(fnRecord(sGone, sNew + "/other.xyz", sGone + "/box.q")));
        QVERIFY(!qMoved.MatchesIdentity(fnRecord(qDir.filePath("elsewhere"), sGone + "/box.xyz", sGone + "/box.q")));
    }
};

QTEST_MAIN(TestStoredIdentity)

#include "tst_storedidentity.moc"
