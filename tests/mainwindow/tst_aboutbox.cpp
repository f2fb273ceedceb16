// Help > About in the main window with a 3-D view: the box shows the view's
// OpenGL lines whole at its default size (the extension list wraps within
// the text column), and never grows beyond its largest size. Exits 77
// without an OpenGL context.
#include "mainwindow/mainwindow.h"
#include "render/viewer/oglviewer.h"
#include "render/viewer/opengldrawer.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <memory>

// Opens the About box from a real main window and measures it while it is on screen. The view's
// system text is read first; a scripted runner then shows the dialog, records its size, text and
// clipped widgets in local variables, and rejects it. The checks follow once the triggered action
// has returned.
class TestAboutBox : public QObject
{
    Q_OBJECT

private slots:
    void openGlLinesShowWhole()
    {
        CMainWindow qWindow;
        qWindow.resize(900, 640);
        qWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qWindow));
        QVERIFY(qWindow.GetActiveViewer() && qWindow.GetActiveViewer()->GetDrawer());
        const QString sSystem = qWindow.GetActiveViewer()->GetDrawer()->GetSystemInfo();
        QVERIFY(sSystem.startsWith("System Info:\nOpenGL Vendor: "));

        CScriptedPrompt qPrompt;
        QString sShown;
        QStringList qClipped;
        QSize qBox;
        // The runner returns an int, so QVERIFY, which returns nothing, cannot be used inside;
        // findings go out through the captured variables.
        qPrompt.m_qDialogRunners << [&](QDialog& qDialog) {
            qDialog.show();
            QTest::qWaitForWindowExposed(&qDialog);
            // Sizes are read only after the layout has had time to settle.
            QTest::qWait(50);
            qBox = qDialog.size();
            const QRect qInside = qDialog.rect();
            for (const char* szName : {"m_pOrvikVersionT", "m_pCopyrightT", "m_pCompatibleArea"}) {
                auto* pWidget = qDialog.findChild<QWidget*>(szName);
                // Leaving early keeps sShown empty, so the comparison with the system text fails.
                if (!pWidget)
                    return int(QDialog::Rejected);
                // A widget may sit inside another one, so its position is mapped to the dialog's
                // coordinates first.
                const QRect qArea(pWidget->mapTo(&qDialog, QPoint(0, 0)), pWidget->size());
                auto* pLabel = qobject_cast<QLabel*>(pWidget);
                if (!qInside.contains(qArea) ||
                    (pLabel && (pLabel->width() < pLabel->sizeHint().width() ||
                                pLabel->height() < pLabel->sizeHint().height())))
                    qClipped << szName;
            }
            // The OpenGL lines wrap to the width they are given, and what
            // does not fit the box scrolls.
            auto* pArea = qDialog.findChild<QScrollArea*>("m_pCompatibleArea");
            auto* pLines = qDialog.findChild<QLabel*>("m_pCompatibleT");
            if (!pArea || !pLines || pArea->widget() != pLines)
                return int(QDialog::Rejected);
            // The text must not be wider than the viewport, must have the height its wrapped lines
            // need, and needs a visible scroll bar once it is taller than the viewport: 300 high
            // in a viewport of 200 passes only with the bar.
            if (pLines->width() > pArea->viewport()->width() ||
                pLines->height() < pLines->heightForWidth(pLines->width()) ||
                (pLines->height() > pArea->viewport()->height() && !pArea->verticalScrollBar()->isVisible()))
                qClipped << "m_pCompatibleT";
            sShown = qDialog.findChild<QLabel*>("m_pCompatibleT")->text();
            // Saves a picture only on request; the result does not depend on it.
            if (qEnvironmentVariableIsSet("ORVIK_ABOUT_PNG")) qDialog.grab().save(qEnvironmentVariable("ORVIK_ABOUT_PNG"));
            qDialog.reject();
            return int(QDialog::Rejected);
        };
        QAction* pAbout = qWindow.GetAction("About");
        QVERIFY(pAbout);
        pAbout->trigger();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"R:CAboutDialog:About"});
        QCOMPARE(sShown, sSystem);
        QVERIFY2(qClipped.isEmpty(), qPrintable(qClipped.join(", ")));
        // An unset QSize is -1 by -1 and would pass, so this relies on the text comparison above
        // to prove that the runner ran.
        QVERIFY(qBox.width() <= 600 && qBox.height() <= 500);
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestAboutBox>(argc, argv);
}

#include "tst_aboutbox.moc"
