// Drags over a freshly shaded block in the real main window, sent through
// the X server as a user's pointer is (XTest, by xdotool): the first drag
// turns or pans the view from its first moves, in each direction, and
// paints turned frames while the button is held. The block is the sample
// PLOT3D case opened through the PLOT3D module; the default key preset
// (Ctrl + right drag turns, Shift + right drag pans). Runs on the xcb
// platform under the suite's X server; skipped without it or xdotool.
#include "core/item.h"
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "modules/plot3d/plot3dsimulation.h"
#include "render/selectable/selectable.h"
#include "render/viewer/opengldrawer.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"

#include <QMatrix4x4>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Row r of the upper 3 x 3 of the view matrix: the screen's axis r in the
// world's frame.
QVector3D Row(const QMatrix4x4& m, int r)
{
    return QVector3D(m(r, 0), m(r, 1), m(r, 2));
}

bool Same(const QVector3D& a, const QVector3D& b)
{
    return (a - b).length() < 1e-4f;
}

} // namespace

class TestXServerDrag : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qSettings;
    std::unique_ptr<CMainWindow> m_pWindow;
    CScriptedPrompt m_qPrompt;

    COpenGLDrawer* Drawer() const { return WindowPixels::ActiveDrawer(*m_pWindow); }

    // The sample block opened afresh, shaded by R, nothing selected, its
    // first shaded frame painted and the pointer resting at the view's
    // centre (put there before the block was opened: no hover before the
    // drag).
    bool OpenShaded()
    {
        WindowPixels::DiscardSimulations();
        COpenGLDrawer* pDrawer = Drawer();
        if (!pDrawer || !XPointer::MoveTo(pDrawer->mapToGlobal(QPoint(pDrawer->width() / 2, pDrawer->height() / 2))))
            return false;
        CPlot3DSimulation* pSimulation = WindowPixels::OpenPlot3D(
            *m_pWindow, {TestEnv::SourcePath("examples/sample.xyz"), TestEnv::SourcePath("examples/sample.q")});
        if (!pSimulation || pSimulation->GetBlockItems().isEmpty())
            return false;
        QList<ISelectable*> qBlocks;
        for (CItem* pItem : pSimulation->GetBlockItems())
            qBlocks << pItem->GetMainSelectable(m_pWindow->GetActiveViewerId());
        if (!WindowPixels::ShadeBy(*m_pWindow, qBlocks.value(0), "R"))
            return false;
        WindowPixels::Fit(*m_pWindow);
        WindowPixels::Render(*m_pWindow);
        return true;
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_CONFIG_HOME", m_qSettings.path().toUtf8());
        m_pWindow = WindowPixels::NewWindow(800, 640);
        QVERIFY(m_pWindow);
        CPreferences::Instance().m_nKeyPreset = 0;
    }

    void cleanupTestCase()
    {
        WindowPixels::DiscardSimulations();
        m_pWindow.reset();
    }

    void firstDrag_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QPoint>("qStep");
        QTest::newRow("turn right") << "ctrl" << QPoint(2, 0);
        QTest::newRow("turn left") << "ctrl" << QPoint(-2, 0);
        QTest::newRow("turn down") << "ctrl" << QPoint(0, 2);
        QTest::newRow("turn up") << "ctrl" << QPoint(0, -2);
        QTest::newRow("turn down and right") << "ctrl" << QPoint(2, 1);
        QTest::newRow("pan right") << "shift" << QPoint(2, 0);
        QTest::newRow("pan up") << "shift" << QPoint(0, -2);
    }

    // A short first drag (25 moves of 2 px over 1.7 s): the view turns
    // (or pans) about the axis the direction names, and frames painted
    // while the button is held show it.
    void firstDrag()
    {
        QFETCH(QString, sKey);
        QFETCH(QPoint, qStep);
        QVERIFY(OpenShaded());
        COpenGLDrawer* pDrawer = Drawer();
        const QMatrix4x4 qBefore = pDrawer->GetViewMatrix();
        const double dLeft = pDrawer->GetLeft(), dTop = pDrawer->GetTop();
        int nChangedFrames = 0;
        bool bHeld = true;
        const QMetaObject::Connection qSwapped = connect(pDrawer, &QOpenGLWidget::frameSwapped, [&]() {
            if (bHeld && (!qFuzzyCompare(pDrawer->GetViewMatrix(), qBefore) || pDrawer->GetLeft() != dLeft
                          || pDrawer->GetTop() != dTop))
                ++nChangedFrames;
        });
        XPointer::SStroke qStroke;
        qStroke.qKeys = QStringList{sKey};
        qStroke.qStep = qStep;
        const bool bSent = XPointer::Drag(qStroke, 0);
        bHeld = false;
        QTest::qWait(300);
        disconnect(qSwapped);
        QVERIFY2(bSent, "xdotool could not send the drag");
        const QMatrix4x4 qAfter = pDrawer->GetViewMatrix();
        QVERIFY2(nChangedFrames >= 1, "no frame painted during the drag showed it");
        if (sKey == "ctrl") {
            QVERIFY(!qFuzzyCompare(qAfter, qBefore));
            // A sideways drag turns about the screen's vertical axis, an
            // upright one about its horizontal axis.
            if (qStep.y() == 0)
                QVERIFY(Same(Row(qAfter, 1), Row(qBefore, 1)) && !Same(Row(qAfter, 0), Row(qBefore, 0)));
            if (qStep.x() == 0)
                QVERIFY(Same(Row(qAfter, 0), Row(qBefore, 0)) && !Same(Row(qAfter, 1), Row(qBefore, 1)));
        } else {
            QVERIFY(qFuzzyCompare(qAfter, qBefore));
            QCOMPARE(pDrawer->GetLeft() != dLeft, qStep.x() != 0);
            QCOMPARE(pDrawer->GetTop() != dTop, qStep.y() != 0);
        }
    }
};

int main(int argc, char** argv)
{
    // The pointer's events come from the X server: the xcb platform.
    if (!XPointer::Available()) {
        std::fprintf(stderr, "Skipped: needs DISPLAY and xdotool\n");
        return TestEnv::SkipExitCode;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    return RunStartupGlTest<TestXServerDrag>(argc, argv);
}

#include "tst_xserverdrag.moc"
