// Every command of the main window on a Grusk simulation does its work, asks
// or says why not: the action sweep (support/actionsweep.h) over a new
// simulation with a CGNS block and over the results of a run, in each
// selection state.
#include "support/unstructuredsweep.h"

#include <QtTest>

class TestGruskSweep : public QObject
{
    Q_OBJECT

    CUnstructuredSweep m_qSweep{"Grusk"};

private slots:
    void initTestCase() { m_qSweep.InitTestCase(); }
    void cleanupTestCase() { m_qSweep.CleanupTestCase(); }
    void everyCommandActs_data() { m_qSweep.EveryCommandActsData(); }
    void everyCommandActs() { m_qSweep.EveryCommandActs(); }
};

QTEST_MAIN(TestGruskSweep)
#include "tst_grusksweep.moc"
