// The grid-surface dock: node and cell counts, the letters of the two
// clipping directions, the ranges that keep a start below its end, and which
// edits are undo steps (direction, index, clipping, display location) and
// which are not (line thickness, contours, transparency).
#include "postprocessing/surfacedatadock.h"
#include "support/deriveddockworld.h"
#include "support/scriptedprompt.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <QtTest>

namespace {
const qint64 View = CSelectableWorld::ViewId;

// Finds a widget by object name and type at any depth below the dock, and gives null when either
// does not match. The names in the tests must therefore follow those set in the dock.
template <class T>
T* Child(QWidget* pDock, const char* szName)
{
    return pDock->findChild<T*>(QString::fromLatin1(szName));
}
} // namespace

class TestSurfaceDock : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;

private slots:
    void countsAndLetters_data()
    {
        QTest::addColumn<int>("nDirection");
        QTest::addColumn<bool>("bNodes");
        QTest::addColumn<QString>("sDimensions");
        QTest::addColumn<QString>("sM");
        QTest::addColumn<QString>("sN");
        QTest::newRow("K on nodes") << 2 << true << "5 x 1 x 4 [nodes]" << "I [5]" << "J [1]";
        QTest::newRow("I on cells") << 0 << false << "4 x 1 x 3 [cells]" << "J [1]" << "K [3]";
        QTest::newRow("J on cells") << 1 << false << "4 x 1 x 3 [cells]" << "K [3]" << "I [4]";
    }
    // A direction of one node has one cell.
    void countsAndLetters()
    {
        QFETCH(int, nDirection);
        QFETCH(bool, bNodes);
        QFETCH(QString, sDimensions);
        QFETCH(QString, sM);
        QFETCH(QString, sN);
        // Declared ahead of the dock and the surface because locals are destroyed in reverse
        // order: the world then outlives both objects that refer to its simulation.
        CSelectableWorld w(new CDerivedStateSimulation);
        const qint64 nZone = w.AddZone(5, 1, 4, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        CSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        // Indices are one-based and the range includes both ends, so (1, 1, 1) to (5, 1, 4) covers
        // the whole zone.
        CSurfaceSelectable qSurface(1, w.m_nSimulationId, View, nZone, nDirection, 1, IVector3D(1, 1, 1),
                                    IVector3D(5, 1, 4), true);
        qSurface.SetDisplayOnNodes(bNodes, false);
        // The double click is what brings the surface into the dock, so it has to follow Wire. The
        // display location is set before it, so the labels must come from the surface's state and
        // not from an edit in the dock.
        qSurface.NotifyDoubleClicked();
        QCOMPARE(Child<QLabel>(&qDock, "m_pDimensionE")->text(), sDimensions);
        QCOMPARE(Child<QLabel>(&qDock, "m_pMDirectionT")->text(), sM);
        QCOMPARE(Child<QLabel>(&qDock, "m_pNDirectionT")->text(), sN);
        QCOMPARE(Child<QComboBox>(&qDock, "m_pDisplayOnCB")->currentIndex(), bNodes ? 0 : 1);
        QCOMPARE(qDock.windowTitle(), QString("Surface: [Zone Zone 1]"));
    }

    void undoSteps()
    {
        CSelectableWorld w(new CDerivedStateSimulation);
        const qint64 nZone = w.AddZone(5, 4, 3, [](qint64 i, qint64 j, qint64 k) { return DVector3D(i, j, k); });
        CSurfaceDataDock qDock;
        DerivedDocks::Wire(&qDock);
        CSurfaceSelectable qSurface(1, w.m_nSimulationId, View, nZone, 2, 1, IVector3D(1, 1, 1), IVector3D(5, 4, 3),
                                    true);
        qSurface.NotifyDoubleClicked();
        CTestSimulation* pSimulation = w.m_pSimulation;

        // Display settings: no step.
        Child<QDoubleSpinBox>(&qDock, "m_pLineThicknessSurfaceE")->setValue(4.0);
        Child<QSpinBox>(&qDock, "m_pContoursE")->setValue(30);
        Child<QSpinBox>(&qDock, "m_pTransparencySpinBox")->setValue(20);
        QCOMPARE(qSurface.GetLineThickness(), 4.0);
        QCOMPARE(qSurface.GetContourCount(), 30);
        // Checked after all three edits together, so a step recorded by any one of them shows
        // here. The counts further down build on this zero.
        QCOMPARE(pSimulation->GetUndoCount(), 0);

        Child<QSpinBox>(&qDock, "m_pConstValueE")->setValue(3);
        QCOMPARE(qSurface.GetPosition(2), qint64(3));
        QCOMPARE(pSimulation->GetUndoCount(), 1);

        // The start box ends at the current end, the end box starts at the start.
        auto* pStart = Child<QSpinBox>(&qDock, "m_pMDirectionStartE");
        auto* pEnd = Child<QSpinBox>(&qDock, "m_pMDirectionEndE");
        pEnd->setValue(4);
        QCOMPARE(qSurface.GetRangeMaxIJK().i, qint64(4));
        QCOMPARE(pStart->maximum(), 4);
        pStart->setValue(2);
        QCOMPARE(qSurface.GetRangeMinIJK().i, qint64(2));
        QCOMPARE(pEnd->minimum(), 2);
        // One step for the index and one for each end of the range. Adjusting the limit of the
        // opposite box must not add a step of its own.
        QCOMPARE(pSimulation->GetUndoCount(), 3);

        Child<QComboBox>(&qDock, "m_pConstDirectionCB")->setCurrentIndex(0);
        QCOMPARE(qSurface.GetDirection(), 0);
        QCOMPARE(Child<QLabel>(&qDock, "m_pMDirectionT")->text(), QString("J [4]"));
        QCOMPARE(pSimulation->GetUndoCount(), 4);

        // Entry 1 shows the surface on cells, and the 5 x 4 x 3 nodes read as 4 x 3 x 2. Unlike
        // the thickness and contour edits above, this is one undo step, the fifth.
        Child<QComboBox>(&qDock, "m_pDisplayOnCB")->setCurrentIndex(1);
        QVERIFY(!qSurface.IsDisplayOnNodes());
        QCOMPARE(Child<QLabel>(&qDock, "m_pDimensionE")->text(), QString("4 x 3 x 2 [cells]"));
        QCOMPARE(pSimulation->GetUndoCount(), 5);

        // Once the simulation is closed, SetItem with its id closes the dock.
        qDock.SetItem(View, w.m_nSimulationId + 100);
        QVERIFY(!qDock.isVisible());
    }
};

QTEST_MAIN(TestSurfaceDock)
#include "tst_surfacedock.moc"
