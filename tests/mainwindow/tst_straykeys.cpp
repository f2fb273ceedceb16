// Text typed into the main window while no dialog is open: no key of it
// starts a command that no menu shows with that shortcut (a new simulation
// least of all), wherever the focus was left by the window's own controls.
#include "mainwindow/mainwindow.h"
#include "simulation/simulationmanager.h"
#include "support/glstartup.h"
#include "support/scriptedprompt.h"
#include "support/windowpixels.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

class TestStrayKeys : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QTemporaryDir m_qConfig;
    std::unique_ptr<CMainWindow> m_pWindow;

private slots:
    void initTestCase()
    {
        m_pWindow = WindowPixels::StartTest(m_qDir, m_qConfig, nullptr);
        QVERIFY(m_pWindow);
    }
    void cleanupTestCase()
    {
        m_pWindow.reset();
    }

    // Each widget of the window that takes the focus holds it in turn (as
    // after a click on it), then a sentence of letters, blanks and a return
    // is typed; with no simulation and with a Tirsa or a Kovra one open.
    void typedTextStartsNothing_data()
    {
        QTest::addColumn<QString>("sOpen");
        QTest::newRow("no simulation") << QString();
        QTest::newRow("a Tirsa simulation") << "File > New Simulation... > Tirsa";
        QTest::newRow("a Kovra simulation") << "File > New Simulation... > Kovra";
    }
    void typedTextStartsNothing()
    {
        QFETCH(QString, sOpen);
        CScriptedPrompt qPrompt;
        WindowPixels::DiscardSimulations();
        if (!sOpen.isEmpty())
            QVERIFY(WindowPixels::Command(*m_pWindow, sOpen));
        const QVector<qint64> qBefore = CSimulationManager::Instance()->GetSimulationIds();
        QList<QWidget*> qFocusable{m_pWindow.get()};
        for (QWidget* p : m_pWindow->findChildren<QWidget*>())
            if (p->isVisible() && p->focusPolicy() != Qt::NoFocus)
                qFocusable << p;
        QVERIFY(qFocusable.size() > 5);
        const QString sText = "A Kovra case, then Tirsa + Grusk: analyze it now.\r";
        for (QWidget* pFocus : qFocusable) {
            if (!pFocus->isVisible() || !pFocus->isEnabled())
                continue;
            pFocus->setFocus(Qt::OtherFocusReason);
            // Each key goes where the program sends it (an open pop-up menu
            // first), through the window's shortcut handling as a key of the
            // keyboard does; the next key is scheduled before a key is sent,
            // so a command that opens a menu or dialog with its own event
            // loop does not stop the typing.
            int nNext = 0;
            std::function<void()> fTypeNext;
            fTypeNext = [&] {
                if (nNext >= sText.size()) {
                    // Typed: a menu the keys opened is closed, ending its loop.
                    if (QWidget* pPopup = QApplication::activePopupWidget()) {
                        pPopup->close();
                        QTimer::singleShot(5, fTypeNext);
                    }
                    return;
                }
                QWidget* pTo = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                                                                  : QApplication::focusWidget();
                if (!pTo)
                    pTo = m_pWindow.get();
                const QChar c = sText[nNext++];
                QTimer::singleShot(5, fTypeNext);
                QTest::keyClick(pTo, c.toLatin1(), c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier);
            };
            QTimer::singleShot(0, fTypeNext);
            QTRY_VERIFY_WITH_TIMEOUT(nNext >= sText.size() && !QApplication::activePopupWidget(), 20000);
            QTest::qWait(50);
            while (QWidget* pPopup = QApplication::activePopupWidget())
                pPopup->close();
            QTest::qWait(20);
            QVERIFY2(CSimulationManager::Instance()->GetSimulationIds() == qBefore,
                     qPrintable(QString("typing into %1 (%2) made a simulation")
                                    .arg(pFocus->objectName(), pFocus->metaObject()->className())));
        }
        QVERIFY2(qPrompt.m_qMessages.isEmpty(), qPrintable(qPrompt.m_qMessages.join('\n')));
    }
};

int main(int argc, char** argv)
{
    return RunStartupGlTest<TestStrayKeys>(argc, argv);
}

#include "tst_straykeys.moc"
