// Pictures of the main window read back pixel by pixel: one view alone at
// its own shape, the expanded view whatever the target, and the whole
// window at twice its width with every 3-D view drawn again in a frame of
// the view background. Runs under Xvfb; exits 77 without OpenGL.
#include "core/preferences.h"
#include "mainwindow/mainwindow.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "render/viewer/viewerservices.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/testmodule.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

const QColor s_qFrame(0, 160, 0);  // the view background, all three stops
const QColor s_qCustom(200, 0, 0); // the "Custom" background of the images

bool Near(QRgb c, const QColor& q, int nAlpha = 255)
{
    return qAbs(qRed(c) - q.red()) <= 3 && qAbs(qGreen(c) - q.green()) <= 3 && qAbs(qBlue(c) - q.blue()) <= 3 &&
           qAbs(qAlpha(c) - nAlpha) <= 3;
}

QString Pixel(QRgb c)
{
    return QString("(%1,%2,%3,%4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

} // namespace

class TestScreenshot : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

private slots:
    void initTestCase()
    {
        QVERIFY(m_qConfig.isValid());
        qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
        CModuleInterface::GetModuleList() << new CTestModule(0, "Kovra", true, false);
        QSettings(QSettings::UserScope, "Tamrel", "Orvik").clear();
        CPreferences q;
        for (int i = 0; i < 3; ++i)
            q.SetColor(QString("Color.BG.%1").arg(i), s_qFrame, QColor());
        q.SetColor("Color.BG.3", s_qCustom, QColor());
        q.SetBool("Display.ShowAxes", false, true);
        q.SetInt("Display.RotationAxisVisibility", 0, 1);
        q.Save("Tamrel", "Orvik");
    }

    void init()
    {
        m_pWindow = std::make_unique<CMainWindow>();
        m_pWindow->resize(900, 640);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
        m_pWindow->SlotViewerSplit(1, Qt::Horizontal, ViewSplitEmpty, 0);
        m_pWindow->SlotViewerSplit(2, Qt::Vertical, ViewSplitEmpty, 0);
        QCoreApplication::processEvents();
    }

    void cleanup()
    {
        m_pWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void oneViewKeepsItsShape()
    {
        COglViewer* pActive = m_pWindow->GetActiveViewer();
        QCOMPARE(pActive->GetViewKey(), qint64(3));
        // The scale is the requested width over the drawer's (the drawing
        // area the dialogs offer); the image is the drawer's shape at that
        // scale, the requested width exactly.
        const QSize qDrawer = pActive->GetDrawer()->size();
        const double dScale = 400.0 / qDrawer.width();
        for (int nHeight : {10, 5000}) {
            // Reached the way the screenshot dialog reaches it.
            const QImage q = ViewerServices().RenderScreenshot(400, nHeight, 1, false, false, false, true);
            QCOMPARE(q.width(), 400);
            QVERIFY2(qAbs(q.height() - qDrawer.height() * dScale) <= 1,
                     qPrintable(QString("%1 x %2 for a drawer of %3 x %4")
                                    .arg(q.width()).arg(q.height()).arg(qDrawer.width()).arg(qDrawer.height())));
            QVERIFY2(Near(q.pixel(q.width() / 2, q.height() / 2), s_qCustom), qPrintable(Pixel(q.pixel(200, 10))));
        }
        // A size of the drawer's shape, as the dialog's boxes give it
        // (the height truncated), is the image's size.
        for (const int nWidth : {qDrawer.width(), 401, 2 * qDrawer.width() + 1}) {
            const int nHeight = int(double(nWidth) / qDrawer.width() * qDrawer.height());
            const QImage q = ViewerServices().RenderScreenshot(nWidth, nHeight, 1, false, false, false, true);
            QCOMPARE(q.size(), QSize(nWidth, nHeight));
        }

        // An expanded view alone, whatever the target.
        COglViewer* pFirst = m_pWindow->FindViewerByKey(1);
        m_pWindow->SlotViewerExpand(1, true);
        QCoreApplication::processEvents();
        QCOMPARE(ViewerServices().ExpandedPaneKind(), 0);
        const QSize qExpanded = pFirst->GetDrawer()->size();
        const double dExpanded = 300.0 / qExpanded.width();
        const QImage q = m_pWindow->RenderScreenshot(300, 50, 2, false, false, false, false);
        QCOMPARE(q.width(), 300);
        QVERIFY(qAbs(q.height() - qExpanded.height() * dExpanded) <= 1);
        QCOMPARE(qAlpha(q.pixel(150, q.height() / 2)), 0);
        QVERIFY(m_pWindow->RenderScreenshot(0, 50, 0, false, false, false, false).isNull());
    }

    void wholeWindowAtTwiceItsWidth()
    {
        const QSize qWindow = m_pWindow->size();
        const QImage qPlain = m_pWindow->grab().toImage();
        for (int nBackground : {1, 2}) {
            const QImage q = m_pWindow->RenderScreenshot(2 * qWindow.width(), 2 * qWindow.height(), nBackground, false,
                                                         false, false, false);
            QCOMPARE(q.size(), 2 * qWindow);
            QCOMPARE(q.devicePixelRatio(), 1.0);
            for (COglViewer* pViewer : m_pWindow->GetViewers()) {
                const COpenGLDrawer* pDrawer = pViewer->GetDrawer();
                const QPoint p = pDrawer->mapTo(m_pWindow.get(), QPoint(0, 0)) * 2;
                const QRect r(p, pDrawer->size() * 2);
                const QPoint qInside = r.center();
                if (nBackground == 1)
                    QVERIFY2(Near(q.pixel(qInside), s_qCustom), qPrintable(Pixel(q.pixel(qInside))));
                else
                    QCOMPARE(qAlpha(q.pixel(qInside)), 0);
                // The frame one pixel outside the view, in the view background.
                const QPoint qFrame(r.left() - 1, r.center().y());
                QVERIFY2(Near(q.pixel(qFrame), s_qFrame), qPrintable(Pixel(q.pixel(qFrame))));
                // The view reaches twice its width.
                const QPoint qEdge(r.right() - 1, r.center().y());
                QVERIFY(nBackground == 2 || Near(q.pixel(qEdge), s_qCustom));
            }
            // The menu bar keeps its own size in the top-left corner.
            const QPoint qMenu(3, 3);
            QCOMPARE(Pixel(q.pixel(qMenu)), Pixel(qPlain.pixel(qMenu)));
        }
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestScreenshot>(argc, argv, true);
}

#include "tst_screenshot.moc"
