// A view of Kovra zones draws runs of their like faces from one display
// list each: the picture is the one the faces' own lists draw, after the
// import and after a zone inside a run is hidden, selected, recoloured or
// shaded; the zone's own pixels show the change, its neighbours' do not.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/drawbatches.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "core/item.h"
#include "support/glstartup.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

constexpr int Zones = 7;
// Zone b's node (i, j, k), 1-based: zones of 3 x 4 x 5 side by side along x.
DVector3D Node(int b, qint64 i, qint64 j, qint64 k)
{
    return DVector3D(6.0 * double(b) + double(i - 1), double(j - 1), 0.5 * double(k - 1));
}

} // namespace

class TestZoneBatchPixels : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    QTemporaryDir m_qDir;
    CScriptedPrompt m_qPrompt;

    CKovraModule* Module() const
    {
        return dynamic_cast<CKovraModule*>(CModuleInterface::FindModuleById(CModuleInterface::GetModuleList(), 0));
    }
    // The zone's projected extent in Render's pixels, from the grid's nodes.
    QRect ZoneRect(int b) const
    {
        QRect q;
        for (qint64 i : {1, 3})
            for (qint64 j : {1, 4})
                for (qint64 k : {1, 5})
                    q |= QRect(WindowPixels::Project(*m_pWindow, Node(b, i, j, k)), QSize(1, 1));
        return q;
    }
private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        QVERIFY(Module() && Module()->GetAction("Global.log..."));
        const QString sGrid = m_qDir.filePath("zones.x");
        QVERIFY(GridFixture::WritePlot3D(sGrid, QVector<IVector3D>(Zones, IVector3D(3, 4, 5)),
                                         [](int b, qint64 i, qint64 j, qint64 k) { return Node(b, i, j, k); }));
        QByteArray q = "##### Execution #####\n# Execution H-hour: last\n"
                       "###### boundary conditions and grid topology ######\n";
        for (int z = 0; z < Zones; ++z)
            q += "# zone block" + QByteArray::number(z) + "\n# zone size: 3 x 4 x 5\n# grid file: " + sGrid.toUtf8() +
                 ":" + QByteArray::number(z + 1) +
                 "\n# Imin; j=1,4; k=1,5; noslip\n# Imax; j=1,4; k=1,5; riemann\n"
                 "# Jmin; i=1,3; k=1,5; symmetry\n# Jmax; i=1,3; k=1,5; extrap\n"
                 "# Kmin; i=1,3; j=1,4; impermeable\n# Kmax; i=1,3; j=1,4; outlet\n";
        QFile qFile(m_qDir.filePath("zones.log"));
        QVERIFY(qFile.open(QIODevice::WriteOnly));
        qFile.write(q + "#############\n");
    }

    void cleanup()
    {
        CDrawBatches::SetEnabled(true);
        CPreferences::Instance().SetBool("Display.HighlightSelectOutline", false, false);
        CPreferences::Instance().m_bHighlightSelectOutline = false;
        WindowPixels::DiscardSimulations();
    }

    void batchesDrawWhatTheOwnListsDraw_data()
    {
        QTest::addColumn<QString>("sChange");
        // Whether the selection shows as an outline around what is selected
        // (its faces then drawn in their own type's turn).
        QTest::addColumn<bool>("bOutline");
        QTest::newRow("as imported") << "" << false;
        QTest::newRow("a zone hidden") << "Display > Hide" << false;
        QTest::newRow("a zone selected") << "select" << false;
        QTest::newRow("a zone selected, outlined") << "select" << true;
        QTest::newRow("a zone recoloured") << "Display > Shade Color" << false;
        QTest::newRow("a zone shaded") << "Display > Shaded" << false;
    }

    void batchesDrawWhatTheOwnListsDraw()
    {
        QFETCH(QString, sChange);
        QFETCH(bool, bOutline);
        CPreferences::Instance().SetBool("Display.HighlightSelectOutline", bOutline, false);
        CPreferences::Instance().m_bHighlightSelectOutline = bOutline;
        QVERIFY(WindowPixels::Command(*m_pWindow, "File > New Simulation... > Kovra"));
        const qint64 nSimulation = m_pWindow->GetActiveSimulationId();
        CKovraSimulation* pSimulation = CKovraModule::FindKovraSimulation(nSimulation);
        QVERIFY(pSimulation);
        m_qPrompt.m_qFiles << m_qDir.filePath("zones.log");
        Module()->GetAction("Global.log...")->trigger();
        const QVector<CItem*> qZones = pSimulation->GetItems(0);
        QCOMPARE(qZones.size(), Zones);
        const QImage qBefore = WindowPixels::Render(*m_pWindow);
        QVERIFY(WindowPixels::ActiveDrawer(*m_pWindow)->GetBatchCount() > 0);

        // The middle zone changes, its neighbours in the same runs do not.
        const int nMiddle = Zones / 2;
        const qint64 nView = m_pWindow->GetActiveViewerId();
        const QList<ISelectable*> qMiddle = CSelectableManager::Instance()->GetSelectablesOfItem(
            nView, nSimulation, qZones[nMiddle]->GetId(), CZone::ZoneMask | CZone::FaceMask | CZone::BCMask);
        QVERIFY(!qMiddle.isEmpty());
        const QColor qChosen(255, 0, 0);
        if (!sChange.isEmpty()) {
            WindowPixels::Select(*m_pWindow, qMiddle);
            if (sChange != "select") {
                m_qPrompt.m_qColors << qChosen;
                QVERIFY(WindowPixels::Command(*m_pWindow, sChange));
                WindowPixels::Select(*m_pWindow, {});
            }
        }
        const QImage qBatched = WindowPixels::Render(*m_pWindow);
        QVERIFY(WindowPixels::ActiveDrawer(*m_pWindow)->GetBatchCount() > 0);
        CDrawBatches::SetEnabled(false);
        const QImage qOwn = WindowPixels::Render(*m_pWindow);
        CDrawBatches::SetEnabled(true);
        QCOMPARE(qBatched.size(), qOwn.size());
        int nDiffer = 0;
        for (int y = 0; y < qOwn.height(); ++y)
            for (int x = 0; x < qOwn.width(); ++x)
                nDiffer += qBatched.pixel(x, y) != qOwn.pixel(x, y) ? 1 : 0;
        QCOMPARE(nDiffer, 0);

        // Against the files' nodes: the neighbours look as before; the
        // middle zone as its change says.
        for (int b : {nMiddle - 1, nMiddle + 1}) {
            const QRect r = ZoneRect(b);
            QCOMPARE(qBatched.copy(r), qBefore.copy(r));
        }
        const QRect r = ZoneRect(nMiddle);
        const int nDiffered = [&] {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += qBatched.pixel(x, y) != qBefore.pixel(x, y) ? 1 : 0;
            return n;
        }();
        if (!bOutline)
            QCOMPARE(nDiffered > 0, !sChange.isEmpty());
        if (sChange == "Display > Shade Color") {
            // Lit red: red well above green and blue.
            const auto fnReds = [&qBatched](const QRect& q) {
                int n = 0;
                for (int y = q.top(); y <= q.bottom(); ++y)
                    for (int x = q.left(); x <= q.right(); ++x) {
                        const QRgb c = qBatched.pixel(x, y);
                        n += qRed(c) > 2 * qGreen(c) + 20 && qRed(c) > 2 * qBlue(c) + 20 ? 1 : 0;
                    }
                return n;
            };
            QVERIFY(fnReds(r) > 0);
            QCOMPARE(fnReds(ZoneRect(nMiddle - 1)), 0);
        }
        if (sChange == "Display > Hide") {
            // Nothing of the zone is left: no grey of its shaded faces (the
            // background is blue throughout), where there was before.
            const auto fnGreys = [&r](const QImage& qImage) {
                int n = 0;
                for (int y = r.top(); y <= r.bottom(); ++y)
                    for (int x = r.left(); x <= r.right(); ++x) {
                        const QRgb c = qImage.pixel(x, y);
                        n += std::abs(qRed(c) - qBlue(c)) < 12 && std::abs(qGreen(c) - qBlue(c)) < 12 ? 1 : 0;
                    }
                return n;
            };
            QVERIFY(fnGreys(qBefore) > r.width() * r.height() / 2);
            QCOMPARE(fnGreys(qBatched), 0);
        }
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestZoneBatchPixels>(argc, argv, true);
}

#include "tst_zonebatchpixels.moc"
