// A view of Kovra zones draws runs of their like faces from one display
// list each: the picture is the one the faces' own lists draw, after the
// import and after a zone inside a run is hidden, selected, recoloured or
// shaded, wireframed, or clicked through the X server, and after a frame
// of one colour then another; with cells of 1 and of 1e-3, and
// with a second case of the module in the same view; the zone's own pixels
// show the change, its neighbours' do not. A frame drawn over several event
// rounds into the view's own image leaves the screen as it was until that
// image is complete, which is then the whole frame's, pixel for pixel. A
// frame after a selection or preview change of a few zones, which sorts
// only their drawables again into the kept groups, draws what a frame
// sorting all of them draws.
#include "core/preferences.h"
#include "render/drawable/drawablemanager.h"
#include "render/drawable/drawableservices.h"
#include "render/drawable/multiline.h"
#include "render/drawable/pointdrawable.h"
#include "mainwindow/mainwindow.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/simulation/kovrasimulation.h"
#include "modules/kovra/zones/zone.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "render/viewer/drawbatches.h"
#include "render/viewer/opengldrawer.h"
#include "simulation/moduleinterface.h"
#include "simulation/simulationmanager.h"
#include "core/item.h"
#include "support/glstartup.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"
#include "support/kovrawindowimport.h"
#include "support/windowpixels.h"
#include "support/xpointer.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <cmath>

#include <memory>

namespace {

constexpr int Zones = 7;
// The fixture's logs: their cell size, the offset of their zones in y and
// the angle (radians) they are turned by about z (faces off the axes: the
// batches' vertices go as floats, else their normals and whole positions
// as integers).
struct SFixture
{
    const char* szName;
    double dCell;
    double dOffsetY;
    double dTurn;
};
constexpr SFixture Fixtures[] = {
    {"zones", 1.0, 0.0, 0.0}, {"small", 1e-3, 0.0, 0.0}, {"beside", 1.0, 10.0, 0.0}, {"turned", 1.0, 0.0, 0.3}};
const SFixture& FixtureNamed(const QString& s)
{
    for (const SFixture& f : Fixtures)
        if (s == f.szName)
            return f;
    return Fixtures[0];
}
// Zone b's node (i, j, k), 1-based: zones of 3 x 4 x 5 cells of dCell side
// by side along x.
DVector3D Node(const SFixture& f, int b, double i, double j, double k)
{
    const double x = f.dCell * (6.0 * double(b) + (i - 1)), y = f.dCell * (j - 1) + f.dOffsetY;
    return DVector3D(x * std::cos(f.dTurn) - y * std::sin(f.dTurn), x * std::sin(f.dTurn) + y * std::cos(f.dTurn),
                     f.dCell * 0.5 * (k - 1));
}

} // namespace

class TestZoneBatchPixels : public QObject
{
    Q_OBJECT

    std::unique_ptr<CMainWindow> m_pWindow;
    QTemporaryDir m_qDir;
    CScriptedPrompt m_qPrompt;

    static CKovraModule* Module() { return KovraWindowImport::Module(); }
    // The zone's projected extent in Render's pixels, from the grid's nodes.
    QRect ZoneRect(const SFixture& f, int b) const
    {
        QRect q;
        for (double i : {1, 3})
            for (double j : {1, 4})
                for (double k : {1, 5})
                    q |= QRect(WindowPixels::Project(*m_pWindow, Node(f, b, i, j, k)), QSize(1, 1));
        return q;
    }
    // The pixels of a and b that differ.
    static int Differing(const QImage& a, const QImage& b, const QRect& r)
    {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        return n;
    }
    // A new Kovra case, the fixture's log imported into it.
    // The outline preference set, the case beside imported (when one is
    // named), then f: f's case, null when either import failed.
    CKovraSimulation* ImportCases(bool bOutline, const QString& sBeside, const SFixture& f, CKovraSimulation** ppBeside)
    {
        CPreferences::Instance().SetBool("Display.HighlightSelectOutline", bOutline, false);
        CPreferences::Instance().m_bHighlightSelectOutline = bOutline;
        *ppBeside = sBeside.isEmpty() ? nullptr : Import(FixtureNamed(sBeside));
        if (!sBeside.isEmpty() && !*ppBeside)
            return nullptr;
        return Import(f);
    }
    CKovraSimulation* Import(const SFixture& f)
    {
        return KovraWindowImport::Import(*m_pWindow, m_qPrompt, m_qDir.filePath(QString(f.szName) + ".log"));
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
        for (const SFixture& f : Fixtures) {
            const QString sGrid = m_qDir.filePath(QString(f.szName) + ".x");
            QVERIFY(GridFixture::WritePlot3D(
                sGrid, QVector<IVector3D>(Zones, IVector3D(3, 4, 5)),
                [&f](int b, qint64 i, qint64 j, qint64 k) { return Node(f, b, double(i), double(j), double(k)); }));
            QByteArray q = "##### Execution #####\n# Execution H-hour: last\n"
                           "###### boundary conditions and grid topology ######\n";
            for (int z = 0; z < Zones; ++z)
                q += "# zone block" + QByteArray::number(z) + "\n# zone size: 3 x 4 x 5\n# grid file: " +
                     sGrid.toUtf8() + ":" + QByteArray::number(z + 1) +
                     "\n# Imin; j=1,4; k=1,5; noslip\n# Imax; j=1,4; k=1,5; riemann\n"
                     "# Jmin; i=1,3; k=1,5; symmetry\n# Jmax; i=1,3; k=1,5; extrap\n"
                     "# Kmin; i=1,3; j=1,4; impermeable\n# Kmax; i=1,3; j=1,4; outlet\n";
            QFile qFile(m_qDir.filePath(QString(f.szName) + ".log"));
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            qFile.write(q + "#############\n");
        }
    }

    void cleanup()
    {
        CDrawBatches::SetEnabled(true);
        COpenGLDrawer::SetRoundsFrames();
        m_pWindow->resize(900, 700);
        // A change that asked no colour leaves none to the next row.
        m_qPrompt.m_qColors.clear();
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
        // The fixture changed, and the one imported before it into a case of
        // its own in the same view (none when empty).
        QTest::addColumn<QString>("sFixture");
        QTest::addColumn<QString>("sBeside");
        QTest::newRow("as imported") << "" << false << "zones" << "";
        QTest::newRow("a zone hidden") << "Display > Hide" << false << "zones" << "";
        QTest::newRow("a zone selected") << "select" << false << "zones" << "";
        QTest::newRow("a zone selected, outlined") << "select" << true << "zones" << "";
        QTest::newRow("a zone clicked through the X server") << "click" << false << "zones" << "";
        QTest::newRow("a zone recoloured") << "Display > Shade Color" << false << "zones" << "";
        QTest::newRow("a zone shaded") << "Display > Shaded" << false << "zones" << "";
        QTest::newRow("a zone wireframed") << "Display > Wireframe" << false << "zones" << "";
        // Drawn blended, its outlines over the same segments among them.
        QTest::newRow("a zone translucent") << "translucent" << false << "zones" << "";
        // Green, a frame drawn (the runs kept from it), then red: the next
        // frame shows the second change.
        QTest::newRow("a zone recoloured after a frame of another colour")
            << "Display > Shade Color, again" << false << "zones" << "";
        QTest::newRow("cells of 1e-3, a zone selected") << "select" << false << "small" << "";
        QTest::newRow("turned cells, a zone recoloured") << "Display > Shade Color" << false << "turned" << "";
        QTest::newRow("two cases, a zone of the second selected") << "select" << false << "zones" << "beside";
        QTest::newRow("cells of 1e-3, a zone hidden") << "Display > Hide" << false << "small" << "";
        QTest::newRow("cells of 1e-3, a zone recoloured") << "Display > Shade Color" << false << "small" << "";
        QTest::newRow("two cases, a zone of the second hidden") << "Display > Hide" << false << "zones" << "beside";
        QTest::newRow("two cases, a zone of the second recoloured")
            << "Display > Shade Color" << false << "zones" << "beside";
    }

    void keptFrameFollowsSelections_data()
    {
        // Steps: "select N" (zone N with its faces and conditions), "zones
        // N M ..." (those zones' own selectables alone: the ancestors of
        // their faces), "all" (every zone's own selectable), "preview N",
        // "none" (nothing selected or previewed), "discard" (the case with
        // its selection closed, the case beside it left).
        QTest::addColumn<QStringList>("qSteps");
        QTest::addColumn<bool>("bOutline");
        QTest::addColumn<QString>("sBeside");
        QTest::newRow("one zone, then another, then none")
            << QStringList{"select 3", "select 1", "select 5", "none"} << false << "";
        QTest::newRow("outlined, one zone, then another, then none")
            << QStringList{"select 3", "select 1", "preview 5", "none"} << true << "";
        QTest::newRow("zones through their ancestors, then all, then one")
            << QStringList{"zones 2", "zones 2 4", "all", "select 4", "none"} << false << "";
        QTest::newRow("previewed, then selected, then another previewed")
            << QStringList{"preview 3", "select 3", "preview 4", "none"} << false << "";
        QTest::newRow("two cases, a zone of the second selected, the second closed")
            << QStringList{"select 3", "select 2", "discard"} << false << "beside";
    }

    void keptFrameFollowsSelections()
    {
        QFETCH(QStringList, qSteps);
        QFETCH(bool, bOutline);
        QFETCH(QString, sBeside);
        const SFixture& f = FixtureNamed("zones");
        CKovraSimulation* pBeside = nullptr;
        CKovraSimulation* pSimulation = ImportCases(bOutline, sBeside, f, &pBeside);
        QVERIFY(pSimulation);
        const qint64 nSimulation = pSimulation->GetId();
        const qint64 nView = m_pWindow->GetActiveViewerId();
        const QVector<CItem*> qZones = pSimulation->GetItems(0);
        QCOMPARE(qZones.size(), Zones);
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        // Two frames: the second one keeps the first one's groups.
        WindowPixels::Render(*m_pWindow);
        const QImage qBefore = WindowPixels::Render(*m_pWindow);
        const auto fnOfZone = [&](int b, qint64 nMask) {
            return CSelectableManager::Instance()->GetSelectablesOfItem(nView, nSimulation, qZones[b]->GetId(), nMask);
        };
        QList<ISelectable*> qPreviewed;
        // The zones selected and the one previewed.
        QSet<int> qSelected;
        int nPreviewed = -1;
        for (const QString& sStep : qSteps) {
            QStringList q = sStep.split(' ');
            const QString sVerb = q.takeFirst();
            QSet<int> qNow = qSelected;
            const int nRegroups = pDrawer->GetHighlightRegroups();
            int nChanged = 0; // zones whose highlight changes
            if (sVerb == "select" || sVerb == "zones" || sVerb == "all") {
                qNow.clear();
                for (const QString& sZone : q)
                    qNow << sZone.toInt();
                for (int z = 0; sVerb == "all" && z < Zones; ++z)
                    qNow << z;
                QList<ISelectable*> qChosen;
                for (int z : qNow)
                    qChosen += fnOfZone(z, sVerb == "select" ? CZone::ZoneMask | CZone::FaceMask | CZone::BCMask
                                                             : CZone::ZoneMask);
                WindowPixels::Select(*m_pWindow, qChosen);
                nChanged = (qNow - qSelected).size() + (qSelected - qNow).size();
            } else if (sVerb == "preview") {
                for (ISelectable* p : qPreviewed)
                    p->SetPreview(false);
                nChanged = nPreviewed < 0 ? 1 : 2;
                nPreviewed = q[0].toInt();
                qPreviewed = fnOfZone(nPreviewed, CZone::ZoneMask);
                for (ISelectable* p : qPreviewed)
                    p->SetPreview(true);
                m_pWindow->RedrawViewers(nView, false, true);
            } else if (sVerb == "none") {
                for (ISelectable* p : qPreviewed)
                    p->SetPreview(false);
                nChanged = qSelected.size() + (nPreviewed < 0 ? 0 : 1);
                qPreviewed.clear();
                nPreviewed = -1;
                qNow.clear();
                WindowPixels::Select(*m_pWindow, {});
            } else if (sVerb == "discard") {
                CSimulationManager::Instance()->DiscardSimulation(nSimulation);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            qSelected = qNow;
            const QImage qKept = WindowPixels::Render(*m_pWindow);
            // A frame that keeps no highlight answer, group or run of the
            // frames before it draws the same.
            NoteHighlightChange();
            const QImage qFresh = WindowPixels::Render(*m_pWindow);
            QCOMPARE(qKept.size(), qFresh.size());
            QVERIFY2(Differing(qKept, qFresh, qKept.rect()) == 0, qPrintable(sStep));
            if (sVerb == "discard") {
                // The closed case's zones are gone, the one beside drawn as
                // before.
                for (int z = 0; z < Zones; ++z)
                    QVERIFY(Differing(qKept, qBefore, ZoneRect(f, z)) > 0);
                const QRect r = ZoneRect(FixtureNamed(sBeside), Zones / 2);
                QCOMPARE(qKept.copy(r), qBefore.copy(r));
                continue;
            }
            // A change of a zone or two is sorted for their drawables alone;
            // only the highlighted zones' pixels differ from the picture
            // before.
            if (nChanged <= 2)
                QVERIFY2(pDrawer->GetHighlightRegroups() == nRegroups + 1, qPrintable(sStep));
            // (An outline reaches beyond its zone.)
            for (int z = 0; z < Zones && !bOutline; ++z) {
                const int n = Differing(qKept, qBefore, ZoneRect(f, z));
                if (qSelected.contains(z) || z == nPreviewed)
                    QVERIFY2(n > 0, qPrintable(QString("%1: zone %2").arg(sStep).arg(z)));
                else
                    QVERIFY2(n == 0, qPrintable(QString("%1: zone %2").arg(sStep).arg(z)));
            }
            if (pBeside) {
                const QRect r = ZoneRect(FixtureNamed(sBeside), Zones / 2);
                QCOMPARE(qKept.copy(r), qBefore.copy(r));
            }
            if (sVerb == "none")
                QCOMPARE(qKept, qBefore);
        }
    }

    void batchesDrawWhatTheOwnListsDraw()
    {
        QFETCH(QString, sChange);
        QFETCH(bool, bOutline);
        QFETCH(QString, sFixture);
        QFETCH(QString, sBeside);
        const SFixture& f = FixtureNamed(sFixture);
        if (sChange == "click" && (!XPointer::Available() || QGuiApplication::platformName() != "xcb"))
            QSKIP("no X display or xdotool to click through");
        CKovraSimulation* pBeside = nullptr;
        CKovraSimulation* pSimulation = ImportCases(bOutline, sBeside, f, &pBeside);
        QVERIFY(pSimulation);
        const qint64 nSimulation = pSimulation->GetId();
        const QVector<CItem*> qZones = pSimulation->GetItems(0);
        QCOMPARE(qZones.size(), Zones);
        if (pBeside) {
            // Both cases in the one view, the first one's zones on screen.
            QCOMPARE(CSimulationManager::Instance()->GetSimulationIdsInViewer(m_pWindow->GetActiveViewerId()).size(), 2);
            QCOMPARE(pBeside->GetItems(0).size(), Zones);
            QVERIFY(QRect(QPoint(0, 0), WindowPixels::ActiveDrawer(*m_pWindow)->size())
                        .contains(ZoneRect(FixtureNamed(sBeside), Zones / 2)));
        }
        const QImage qBefore = WindowPixels::Render(*m_pWindow);
        QVERIFY(WindowPixels::ActiveDrawer(*m_pWindow)->GetBatchCount() > 0);

        // The middle zone changes, its neighbours in the same runs do not.
        const int nMiddle = Zones / 2;
        const qint64 nView = m_pWindow->GetActiveViewerId();
        const QList<ISelectable*> qMiddle = CSelectableManager::Instance()->GetSelectablesOfItem(
            nView, nSimulation, qZones[nMiddle]->GetId(), CZone::ZoneMask | CZone::FaceMask | CZone::BCMask);
        QVERIFY(!qMiddle.isEmpty());
        const QColor qChosen(255, 0, 0);
        if (sChange == "click") {
            // The pointer on the middle zone's top, clicked as a user does.
            COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
            const QPoint c = WindowPixels::Project(*m_pWindow, Node(f, nMiddle, 2, 2.5, 5));
            const QPoint g = pDrawer->mapToGlobal(c / pDrawer->devicePixelRatioF());
            QVERIFY(XPointer::MoveTo(g + QPoint(3, 0)) && XPointer::MoveTo(g) && XPointer::Click(1));
            // The server has the click; a loaded machine may hand it over
            // later than the click's settling time.
            QVERIFY(QTest::qWaitFor(
                [&] { return !CSelectableManager::Instance()->GetSelectedSelectables(nView, nSimulation, -1).isEmpty(); },
                10000));
        } else if (sChange == "translucent") {
            for (ISelectable* p : qMiddle)
                p->VisitDrawables(false, [](IDrawable* d) { d->SetAlpha(0.5); });
        } else if (!sChange.isEmpty()) {
            WindowPixels::Select(*m_pWindow, qMiddle);
            if (sChange == "Display > Shade Color, again") {
                m_qPrompt.m_qColors << QColor(0, 255, 0);
                QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shade Color"));
                WindowPixels::Select(*m_pWindow, {});
                const QImage qGreen = WindowPixels::Render(*m_pWindow);
                const QRect r = ZoneRect(f, nMiddle);
                QVERIFY(qGreen.copy(r) != qBefore.copy(r));
                WindowPixels::Select(*m_pWindow, qMiddle);
                m_qPrompt.m_qColors << qChosen;
                QVERIFY(WindowPixels::Command(*m_pWindow, "Display > Shade Color"));
                WindowPixels::Select(*m_pWindow, {});
            } else if (sChange != "select") {
                m_qPrompt.m_qColors << qChosen;
                QVERIFY(WindowPixels::Command(*m_pWindow, sChange));
                WindowPixels::Select(*m_pWindow, {});
            }
        }
        const QImage qBatched = WindowPixels::Render(*m_pWindow);
        QVERIFY(WindowPixels::ActiveDrawer(*m_pWindow)->GetBatchCount() > 0);
        // The selected zone's faces are drawn together too, in the
        // highlight sub-pass (an outline shows them in their type's turn; a
        // click selects one face, drawn alone).
        if (sChange == "select")
            QCOMPARE(WindowPixels::ActiveDrawer(*m_pWindow)->GetHighlightBatchCount() > 0, !bOutline);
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
            const QRect r = ZoneRect(f, b);
            QCOMPARE(qBatched.copy(r), qBefore.copy(r));
        }
        if (pBeside) {
            const QRect r = ZoneRect(FixtureNamed(sBeside), nMiddle);
            QCOMPARE(qBatched.copy(r), qBefore.copy(r));
        }
        const QRect r = ZoneRect(f, nMiddle);
        const int nDiffered = [&] {
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x)
                    n += qBatched.pixel(x, y) != qBefore.pixel(x, y) ? 1 : 0;
            return n;
        }();
        if (!bOutline)
            QCOMPARE(nDiffered > 0, !sChange.isEmpty());
        if (sChange.startsWith("Display > Shade Color")) {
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
            QCOMPARE(fnReds(ZoneRect(f, nMiddle - 1)), 0);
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

    void keptFrameAfterFrameInRounds_data()
    {
        // Whether the frame after the selection is drawn in rounds too.
        QTest::addColumn<bool>("bInRounds");
        QTest::addColumn<bool>("bOutline");
        QTest::addColumn<QString>("sBeside");
        QTest::newRow("one case") << false << false << "";
        QTest::newRow("one case, in rounds") << true << false << "";
        QTest::newRow("outlined") << false << true << "";
        QTest::newRow("outlined, in rounds") << true << true << "";
        QTest::newRow("two cases") << false << false << "beside";
        QTest::newRow("two cases, in rounds") << true << false << "beside";
    }

    // A frame in rounds shown keeps its groups as a frame at once does: the
    // next frame after a zone is selected sorts that zone's drawables alone,
    // and draws what a frame that keeps nothing draws.
    void keptFrameAfterFrameInRounds()
    {
        QFETCH(bool, bInRounds);
        QFETCH(bool, bOutline);
        QFETCH(QString, sBeside);
        COpenGLDrawer::SetRoundsFrames(1, 0, 1);
        CKovraSimulation* pBeside = nullptr;
        CKovraSimulation* pSimulation = ImportCases(bOutline, sBeside, FixtureNamed("zones"), &pBeside);
        QVERIFY(pSimulation);
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        // The first frame draws the zones a first time (which changes their
        // state, as in a frame at once); the second one is kept.
        for (int nFrame = 0; nFrame < 2; ++nFrame) {
            pDrawer->update();
            QTRY_VERIFY_WITH_TIMEOUT(pDrawer->IsFrameInRounds(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->IsFrameInRounds() && !pDrawer->HasBuildsLeft(), 20000);
        }
        const QImage qBefore = WindowPixels::Shown(*m_pWindow);
        // Otherwise the frames from here on drawn at once, as while a button
        // is held.
        if (!bInRounds)
            COpenGLDrawer::SetRoundsFrames();
        const int nRegroups = pDrawer->GetHighlightRegroups();
        const qint64 nView = m_pWindow->GetActiveViewerId();
        WindowPixels::Select(*m_pWindow, CSelectableManager::Instance()->GetSelectablesOfItem(
                                             nView, pSimulation->GetId(), pSimulation->GetItems(0)[Zones / 2]->GetId(),
                                             CZone::ZoneMask | CZone::FaceMask | CZone::BCMask));
        QImage qKept;
        if (bInRounds) {
            pDrawer->update();
            QTRY_VERIFY_WITH_TIMEOUT(pDrawer->IsFrameInRounds(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->IsFrameInRounds() && !pDrawer->HasBuildsLeft(), 20000);
            QCOMPARE(pDrawer->GetHighlightRegroups(), nRegroups + 1);
            qKept = WindowPixels::Shown(*m_pWindow);
            // A later frame in rounds keeps what that one took.
            pDrawer->update();
            QTRY_VERIFY_WITH_TIMEOUT(pDrawer->IsFrameInRounds(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->IsFrameInRounds() && !pDrawer->HasBuildsLeft(), 20000);
            QCOMPARE(WindowPixels::Shown(*m_pWindow), qKept);
        } else {
            // The walk of the frame in rounds found nothing to build, and
            // nothing changed since but the selection: no walk again.
            const int nWalks = pDrawer->GetStaleWalks();
            qKept = WindowPixels::Render(*m_pWindow);
            QCOMPARE(pDrawer->GetStaleWalks(), nWalks);
        }
        QCOMPARE(pDrawer->GetHighlightRegroups(), nRegroups + 1);
        qKept = qKept.convertToFormat(QImage::Format_RGB32);
        NoteHighlightChange();
        const QImage qFresh = WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(qKept.size(), qFresh.size());
        QCOMPARE(Differing(qKept, qFresh, qKept.rect()), 0);
        QVERIFY(Differing(qKept, qBefore, qBefore.rect()) > 0);
        if (!bInRounds) {
            // A drawable touched since: the next frame walks again, and
            // draws the same picture.
            const QVector<IDrawable*> qDrawables = CDrawableManager::Instance()->GetDrawables(nView, pSimulation->GetId());
            QVERIFY(!qDrawables.isEmpty());
            IDrawable* pTouched = qDrawables.front();
            const int nWalks = pDrawer->GetStaleWalks();
            pTouched->SetVisible(pTouched->IsVisible());
            const QImage qAgain = WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32);
            QVERIFY(pDrawer->GetStaleWalks() > nWalks);
            QCOMPARE(Differing(qAgain, qFresh, qFresh.rect()), 0);
        }
    }

    void frameInRoundsIsTheWholeFrame_data()
    {
        QTest::addColumn<QString>("sChange");
        QTest::addColumn<bool>("bOutline");
        QTest::addColumn<QString>("sBeside");
        QTest::newRow("as imported") << "" << false << "";
        QTest::newRow("a zone selected") << "select" << false << "";
        QTest::newRow("a zone selected, outlined") << "select" << true << "";
        // A zone hidden after a frame in rounds: the next frame draws into
        // the image the last one was drawn into, and shows none of it.
        QTest::newRow("a zone hidden") << "hide" << false << "";
        QTest::newRow("two cases") << "" << false << "beside";
        // The camera turned while the frame is drawn: the rounds start again.
        QTest::newRow("turned between rounds") << "turn" << false << "";
        // A grab draws the whole frame at once and drops the rounds; a
        // resize starts them again at the new size.
        QTest::newRow("grabbed between rounds") << "grab" << false << "";
        QTest::newRow("resized between rounds") << "resize" << false << "";
        // The case beside touched every event round (as another view's
        // builds do): the frame starts again a few times, then is drawn at
        // once.
        QTest::newRow("the case beside touched every round") << "touch" << false << "beside";
    }

    // Every frame of the view drawn in rounds, a chunk of a group at most a
    // round: the screen keeps the last image until the new one is complete,
    // and that one is the whole frame's, pixel for pixel.
    void frameInRoundsIsTheWholeFrame()
    {
        QFETCH(QString, sChange);
        QFETCH(bool, bOutline);
        QFETCH(QString, sBeside);
        COpenGLDrawer::SetRoundsFrames(1, 0, 1);
        const SFixture& f = FixtureNamed("zones");
        CKovraSimulation* pBeside = nullptr;
        CKovraSimulation* pSimulation = ImportCases(bOutline, sBeside, f, &pBeside);
        QVERIFY(pSimulation);
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        // The rounds of each frame, the event loop's turns between them, and
        // what the screen showed while they ran.
        int nTurns = 0;
        QVector<QImage> qHeld;
        QTimer qTurns;
        qTurns.setInterval(0);
        QObject::connect(&qTurns, &QTimer::timeout, [&] { nTurns += pDrawer->IsFrameInRounds() ? 1 : 0; });
        qTurns.start();
        const QMetaObject::Connection qFrames = QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&] {
            if (pDrawer->IsFrameInRounds())
                qHeld << WindowPixels::Shown(*m_pWindow);
        });
        const auto fnSettle = [&] {
            pDrawer->update();
            QTRY_VERIFY_WITH_TIMEOUT(pDrawer->IsFrameInRounds(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->IsFrameInRounds() && !pDrawer->HasBuildsLeft(), 20000);
        };
        fnSettle();
        const QImage qFirst = WindowPixels::Shown(*m_pWindow);
        const QRgb cBackground = qFirst.pixel(2, 2);
        const QRect r = ZoneRect(f, Zones / 2);
        QVERIFY(qFirst.pixel(r.center()) != cBackground);

        qHeld.clear();
        nTurns = 0;
        QTimer qTouch;
        qTouch.setInterval(0);
        if (sChange == "touch") {
            const QVector<IDrawable*> qBeside =
                CDrawableManager::Instance()->GetDrawables(m_pWindow->GetActiveViewerId(), pBeside->GetId());
            QVERIFY(!qBeside.isEmpty());
            IDrawable* pTouched = qBeside.front();
            QObject::connect(&qTouch, &QTimer::timeout, [pTouched] { pTouched->SetVisible(pTouched->IsVisible()); });
            qTouch.start();
        }
        if (sChange == "select") {
            const qint64 nView = m_pWindow->GetActiveViewerId();
            WindowPixels::Select(*m_pWindow, CSelectableManager::Instance()->GetSelectablesOfItem(
                                                 nView, pSimulation->GetId(), pSimulation->GetItems(0)[Zones / 2]->GetId(),
                                                 CZone::ZoneMask | CZone::FaceMask | CZone::BCMask));
        } else if (sChange == "hide") {
            const qint64 nView = m_pWindow->GetActiveViewerId();
            for (ISelectable* p : CSelectableManager::Instance()->GetSelectablesOfItem(
                     nView, pSimulation->GetId(), pSimulation->GetItems(0)[Zones / 2]->GetId(), -1))
                p->SetVisible(false, true);
        } else if (!sChange.isEmpty() && sChange != "touch") {
            pDrawer->update();
            QTRY_VERIFY_WITH_TIMEOUT(pDrawer->IsFrameInRounds(), 10000);
            if (sChange == "turn") {
                QMatrix4x4 qTurned = pDrawer->GetViewMatrix();
                qTurned.rotate(30.0f, 0.0f, 1.0f, 0.0f);
                pDrawer->SetViewMatrix(qTurned);
            } else if (sChange == "grab") {
                QCOMPARE(WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32), qFirst);
                QVERIFY(!pDrawer->IsFrameInRounds());
            } else {
                m_pWindow->resize(m_pWindow->width() + 40, m_pWindow->height());
            }
        }
        fnSettle();
        QObject::disconnect(qFrames);
        QVERIFY(nTurns >= 2);
        // The screen showed the last image throughout (after a resize, what
        // the new frame buffer shows, the background).
        QVERIFY(!qHeld.isEmpty());
        for (const QImage& q : qAsConst(qHeld))
            if (sChange != "resize")
                QCOMPARE(q, qFirst);
        const QImage qShown = WindowPixels::Shown(*m_pWindow);
        if (!sChange.isEmpty() && sChange != "grab" && sChange != "touch" && !bOutline)
            QVERIFY(qShown != qFirst);
        if (sChange == "hide")
            QVERIFY(qShown.pixel(r.center()) != qFirst.pixel(r.center()));
        const QImage qWhole = WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32);
        QCOMPARE(qShown.size(), qWhole.size());
        int nDiffer = 0;
        for (int y = 0; y < qWhole.height(); ++y)
            for (int x = 0; x < qWhole.width(); ++x)
                nDiffer += qShown.pixel(x, y) != qWhole.pixel(x, y) ? 1 : 0;
        QCOMPARE(nDiffer, 0);
    }

    void damageRedrawIsTheWholeFrame_data()
    {
        QTest::addColumn<bool>("bOutline");
        QTest::addColumn<QString>("sBeside");
        // The zone clicked first, then the other one.
        QTest::addColumn<int>("nFirst");
        QTest::addColumn<int>("nSecond");
        // The size of a point drawn just right of the zone clicked first
        // (none when 0): its pixels reach over the zone's rectangle.
        QTest::addColumn<double>("dPointSize");
        // A streamline animated above the zones: its marks move with every
        // frame, unseen by the drawables' state, so every frame is whole.
        QTest::addColumn<bool>("bAnimated");
        // The nodes of every zone shown: points, drawn in batches of their
        // own, which reach beyond a zone's box by the point size.
        QTest::addColumn<bool>("bNodes");
        // The view's pick index made (its threshold lowered too): the walk
        // that makes it also tells whether every drawable draws within its
        // grown box, which the first redraw in part would walk for.
        QTest::addColumn<bool>("bPickIndex");
        QTest::newRow("one case") << false << "" << Zones / 2 << Zones / 2 - 2 << 0.0 << false << false << false;
        QTest::newRow("one case, pick index") << false << "" << Zones / 2 << Zones / 2 - 2 << 0.0 << false << false
                                              << true;
        QTest::newRow("nodes shown") << false << "" << Zones / 2 << Zones / 2 - 2 << 0.0 << false << true << false;
        QTest::newRow("two cases") << false << "beside" << Zones / 2 << Zones / 2 - 2 << 0.0 << false << false
                                   << false;
        // The zones at the lower left of the view, the second case above
        // them: a rectangle mirrored in either axis misses them.
        QTest::newRow("two cases, zones at a corner") << false << "beside" << 0 << 1 << 0.0 << false << false << false;
        QTest::newRow("a large point beside the zone") << false << "" << 1 << 0 << 60.0 << false << false << false;
        QTest::newRow("a large point beside the zone, pick index") << false << "" << 1 << 0 << 60.0 << false << false
                                                                   << true;
        // Outlines of the selection are drawn over the whole frame: no
        // frame is redrawn in part.
        QTest::newRow("outlined") << true << "" << Zones / 2 << Zones / 2 - 2 << 0.0 << false << false << false;
        QTest::newRow("an animated streamline") << false << "" << Zones / 2 << Zones / 2 - 2 << 0.0 << true << false
                                                << false;
    }

    // A frame whose only change since the frame shown is a selection or
    // preview redraws the rectangle the changed zones cover: what the
    // screen shows then is the whole frame's, pixel for pixel, after a
    // zone is clicked through the X server (the hover's preview before),
    // another zone clicked, and the selection emptied. (The view has fewer
    // drawables than the program redraws in part from: the threshold is
    // lowered.)
    void damageRedrawIsTheWholeFrame()
    {
        QFETCH(bool, bOutline);
        QFETCH(QString, sBeside);
        QFETCH(int, nFirst);
        QFETCH(int, nSecond);
        QFETCH(double, dPointSize);
        QFETCH(bool, bAnimated);
        QFETCH(bool, bNodes);
        QFETCH(bool, bPickIndex);
        if (!XPointer::Available() || QGuiApplication::platformName() != "xcb")
            QSKIP("no X display or xdotool to click through");
        COpenGLDrawer::SetDamageFrom(1);
        if (bPickIndex)
            COpenGLDrawer::SetPickIndexFrom(1);
        const auto qRestore = qScopeGuard([] {
            COpenGLDrawer::SetDamageFrom();
            COpenGLDrawer::SetPickIndexFrom();
        });
        const SFixture& f = FixtureNamed("zones");
        CKovraSimulation* pBeside = nullptr;
        CKovraSimulation* pSimulation = ImportCases(bOutline, sBeside, f, &pBeside);
        QVERIFY(pSimulation);
        const qint64 nView = m_pWindow->GetActiveViewerId();
        const qint64 nSimulation = pSimulation->GetId();
        COpenGLDrawer* pDrawer = WindowPixels::ActiveDrawer(*m_pWindow);
        QVERIFY(pDrawer);
        if (bNodes)
            for (IDrawable* p : CDrawableManager::Instance()->GetDrawables(nView, nSimulation))
                if (auto* d = dynamic_cast<CDrawable*>(p))
                    d->SetDrawNodes(true);
        std::unique_ptr<CPointDrawable> pPoint;
        if (dPointSize > 0.0) {
            pPoint = std::make_unique<CPointDrawable>(nSimulation, nView, -1);
            pPoint->SetPosition(Node(f, nFirst, 4.0, 2.5, 3));
            pPoint->SetPointSize(dPointSize);
            pPoint->SetWireframeColor(Qt::magenta);
        }
        std::unique_ptr<CMultiLineDrawable> pLine;
        if (bAnimated) {
            pLine = std::make_unique<CMultiLineDrawable>(nSimulation, nView, -1);
            SLine qLine;
            for (int i = 0; i <= 8; ++i)
                qLine << SLinePoint(Node(f, nFirst - 2 + i / 2, 1.0 + 2.0 * (i % 2), 4.5, 3), qMakePair(qint64(-1), qint64(-1)));
            pLine->SetLines({qLine});
            pLine->SetDrawWireframe(true);
            pLine->SetWireframeColor(Qt::magenta);
            pLine->SetLineThickness(3.0);
            pLine->SetAnimated(true);
        }
        int nSwaps = 0;
        const QMetaObject::Connection qFrames =
            QObject::connect(pDrawer, &QOpenGLWidget::frameSwapped, [&] { ++nSwaps; });
        const auto qDisconnect = qScopeGuard([&] { QObject::disconnect(qFrames); });
        // A whole frame on screen, nothing left to build (the frame after
        // the first draw of new lists, which settles them, again).
        const auto fnWholeShown = [&] {
            for (int i = 0; i < 2; ++i) {
                QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->HasBuildsLeft(), 20000);
                const int n = nSwaps;
                pDrawer->update();
                QTRY_VERIFY_WITH_TIMEOUT(nSwaps > n, 10000);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->HasBuildsLeft(), 20000);
            QVERIFY(!pDrawer->IsLastFrameInPart());
        };
        const auto fnSelected = [&] { return CSelectableManager::Instance()->GetSelectedSelectables(nView, nSimulation, -1); };
        const auto fnClick = [&](int nZone) {
            const QPoint c = WindowPixels::Project(*m_pWindow, Node(f, nZone, 2, 2.5, 5));
            const QPoint g = pDrawer->mapToGlobal(c / pDrawer->devicePixelRatioF());
            return XPointer::MoveTo(g + QPoint(3, 0)) && XPointer::MoveTo(g) && XPointer::Click(1);
        };
        fnWholeShown();
        QImage qLast = WindowPixels::Shown(*m_pWindow);
        for (const QString& sStep : {QString("click"), QString("another"), QString("none")}) {
            const int nZone = sStep == "click" ? nFirst : nSecond;
            if (sStep == "none") {
                // The hover's preview on a third zone, then no selection:
                // the zone selected last looks as before it was.
                const QPoint c = WindowPixels::Project(*m_pWindow, Node(f, Zones / 2 + 2, 2, 2.5, 5));
                QVERIFY(XPointer::MoveTo(pDrawer->mapToGlobal(c / pDrawer->devicePixelRatioF())));
                QTest::qWait(300);
                WindowPixels::Select(*m_pWindow, {});
            } else {
                QVERIFY(fnClick(nZone));
                // The server has the click; a loaded machine may hand it
                // over later than the click's settling time.
                QVERIFY(QTest::qWaitFor(
                    [&] {
                        const qint64 nItem = pSimulation->GetItems(0)[nZone]->GetId();
                        const auto q = fnSelected();
                        return !q.isEmpty()
                            && std::all_of(q.begin(), q.end(), [nItem](const ISelectable* p) { return p->GetItemId() == nItem; });
                    },
                    10000));
            }
            // The frames the change asked for, drawn.
            const int n = nSwaps;
            QTRY_VERIFY_WITH_TIMEOUT(nSwaps > n || !pDrawer->HasBuildsLeft(), 10000);
            QTest::qWait(300);
            QTRY_VERIFY_WITH_TIMEOUT(!pDrawer->HasBuildsLeft(), 20000);
            // (With the point, in part or whole: either way the whole
            // frame's pixels.)
            if (!pPoint)
                QCOMPARE(pDrawer->IsLastFrameInPart(), !bOutline && !bAnimated);
            // The line shows above the zones.
            if (pLine) {
                int nLine = 0;
                for (int y = 0; y < qLast.height(); ++y)
                    for (int x = 0; x < qLast.width(); ++x)
                        nLine += qLast.pixelColor(x, y) == QColor(Qt::magenta) ? 1 : 0;
                QVERIFY(nLine > 100);
            }
            // The point shows beside the zone.
            if (pPoint)
                QVERIFY(qLast.pixelColor(WindowPixels::Project(*m_pWindow, pPoint->GetPosition())) == QColor(Qt::magenta));
            const QImage qShown = WindowPixels::Shown(*m_pWindow);
            const QImage qWhole = WindowPixels::Render(*m_pWindow).convertToFormat(QImage::Format_RGB32);
            QCOMPARE(qShown.size(), qWhole.size());
            QCOMPARE(Differing(qShown, qWhole, qWhole.rect()), 0);
            // The change shows where the zones are.
            QVERIFY2(Differing(qShown, qLast, ZoneRect(f, nZone)) > 0 || bOutline, qPrintable(sStep));
            if (pBeside) {
                const QRect r = ZoneRect(FixtureNamed(sBeside), Zones / 2);
                QCOMPARE(qShown.copy(r), qLast.copy(r));
            }
            qLast = qShown;
            // The grab drew over what the screen shows: a whole frame again.
            fnWholeShown();
            QCOMPARE(Differing(WindowPixels::Shown(*m_pWindow), qWhole, qWhole.rect()), 0);
        }
    }
};

int main(int argc, char** argv)
{
    // The click row's pointer comes through the X server: the xcb platform
    // where there is one.
    if (XPointer::Available())
        qputenv("QT_QPA_PLATFORM", "xcb");
    return RunStartupGlTest<TestZoneBatchPixels>(argc, argv, true);
}

#include "tst_zonebatchpixels.moc"
