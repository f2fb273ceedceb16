// The vector dialog: it shows the first value of each setting among the
// selected selectables (passing over those without drawables), filling it
// writes nothing, a change goes to every selected selectable and leaves
// their other settings; the main window's run of it is one undo step, also
// when it ends with Cancel.
#include "mainwindow/mainwindow.h"
#include "postprocessing/vectordialog.h"
#include "support/deriveddockworld.h"
#include "support/scriptedprompt.h"
#include "support/startupmain.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {
const qint64 View = CSelectableWorld::ViewId;

// Finds a dialog's control by its object name. It takes the parent as an argument, since some
// dialogs are made by the test and others are handed to a scripted runner.
template <class T>
T* Child(QWidget* p, const char* szName)
{
    return p->findChild<T*>(QString::fromLatin1(szName));
}
} // namespace

class TestVectorDialog : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;
    // Stands in for the user's settings folder. It is declared before the window and therefore
    // destroyed after it.
    QTemporaryDir m_qConfig;
    // One window for every case: the modules' tool bars join only one.
    std::unique_ptr<CMainWindow> m_pWindow;

private slots:
    // The window has to go while the application still exists. No event loop runs any more at this
    // point, so objects waiting for deleteLater() are deleted by hand.
    void cleanupTestCase()
    {
        m_pWindow.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // qA and qB differ in every setting, so each value shown tells whose it is. qBare comes first
    // in the selection but has no drawables, so the dialog must show the values of qA.
    void showsAndApplies()
    {
        CSelectableWorld w;
        CTestSelectable qBare(1, w.m_nSimulationId, View);
        CTestSelectable qA(1, w.m_nSimulationId, View);
        CTestSelectable qB(1, w.m_nSimulationId, View);
        qA.AddTestDrawable();
        qB.AddTestDrawable();
        qA.SetVectorBodyScale(2.5, false);
        qB.SetVectorBodyScale(4.0, false);
        qA.SetVectorHeadScale(1.5, false);
        qB.SetVectorHeadScale(2.0, false);
        qA.SetVectorSkip(0, false);
        qB.SetVectorSkip(5, false);
        qA.SetVectorPlane(2, false);
        qB.SetVectorPlane(3, false);
        CSelectableManager::Instance()->SetSelection(View, w.m_nSimulationId, {&qBare, &qA, &qB});
        CVectorDialog qDialog;
        qDialog.SetSimulation(View, w.m_nSimulationId);
        QCOMPARE(Child<QDoubleSpinBox>(&qDialog, "m_pBodyScaleE")->value(), 2.5);
        QCOMPARE(Child<QDoubleSpinBox>(&qDialog, "m_pHeadScaleE")->value(), 1.5);
        // The plane is stored as a number: 2 appears as "XZ", and "Surface" is written back as 4.
        QCOMPARE(Child<QComboBox>(&qDialog, "m_pProjectPlaneCB")->currentText(), QString("XZ"));
        // A skip of 0 is displayed as a word.
        QCOMPARE(Child<QSpinBox>(&qDialog, "m_pSkipE")->text(), QString("None"));
        // Filling wrote nothing.
        QCOMPARE(qB.GetVectorHeadScale(), 2.0);
        QCOMPARE(qB.GetVectorSkip(), 5);

        // setValue() sends the change signal, and the dialog applies it at once to the whole
        // selection without waiting for OK.
        Child<QDoubleSpinBox>(&qDialog, "m_pBodyScaleE")->setValue(3.0);
        QCOMPARE(qA.GetVectorBodyScale(), 3.0);
        QCOMPARE(qB.GetVectorBodyScale(), 3.0);
        // Only the changed setting is written: qB keeps its head scale of 2.0 and does not take
        // over the 1.5 on display.
        QCOMPARE(qB.GetVectorHeadScale(), 2.0);
        Child<QComboBox>(&qDialog, "m_pProjectPlaneCB")->setCurrentText("Surface");
        QCOMPARE(qA.GetVectorPlane(), 4);
        QCOMPARE(qB.GetVectorPlane(), 4);
        // The value is held to the upper limit of 10000 before it reaches the selectables. qBare
        // still reports -1 afterwards.
        Child<QSpinBox>(&qDialog, "m_pSkipE")->setValue(20000);
        QCOMPARE(qB.GetVectorSkip(), 10000);
        QCOMPARE(qBare.GetVectorSkip(), -1);
    }

    // Nothing selected: 1, 1, None, None; a simulation that is not open
    // leaves the dialog as it is.
    void emptySelection()
    {
        CSelectableWorld w;
        CVectorDialog qDialog;
        // A value that differs from the default shows whether SetSimulation() filled the dialog:
        // it stays 7 for the unknown id and becomes 1 for the real one.
        Child<QDoubleSpinBox>(&qDialog, "m_pBodyScaleE")->setValue(7.0);
        qDialog.SetSimulation(View, w.m_nSimulationId + 100);
        QCOMPARE(Child<QDoubleSpinBox>(&qDialog, "m_pBodyScaleE")->value(), 7.0);
        qDialog.SetSimulation(View, w.m_nSimulationId);
        QCOMPARE(Child<QDoubleSpinBox>(&qDialog, "m_pBodyScaleE")->value(), 1.0);
        QCOMPARE(Child<QDoubleSpinBox>(&qDialog, "m_pHeadScaleE")->value(), 1.0);
        QCOMPARE(Child<QComboBox>(&qDialog, "m_pProjectPlaneCB")->currentIndex(), 0);
        QCOMPARE(Child<QSpinBox>(&qDialog, "m_pSkipE")->value(), 0);
    }

    void windowRunIsOneUndoStep_data()
    {
        QTest::addColumn<int>("nResult");
        QTest::newRow("OK") << int(QDialog::Accepted);
        QTest::newRow("Cancel") << int(QDialog::Rejected);
    }
    // Both rows expect the same outcome, because the settings are applied while the dialog is open
    // and Cancel does not take them back.
    void windowRunIsOneUndoStep()
    {
        QFETCH(int, nResult);
        if (!m_pWindow) {
            // Must come before the window is made, so that QSettings uses the temporary folder and
            // not the user's own.
            qputenv("XDG_CONFIG_HOME", m_qConfig.path().toUtf8());
            m_pWindow = std::make_unique<CMainWindow>();
        }
        CMainWindow& qWindow = *m_pWindow;
        // Each row has its own simulation, so the undo count starts afresh while the window is
        // reused.
        auto* pSimulation = new CDerivedStateSimulation;
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, View);
        CSimulationManager::Instance()->SetActiveSimulationId(View, nSimulation);
        qWindow.SlotActiveSimulationChanged();
        {
            // The selectable lives in an inner block, so it is gone before its simulation is
            // discarded.
            CTestSelectable qA(1, nSimulation, View);
            qA.AddTestDrawable();
            CSelectableManager::Instance()->SetSelection(View, nSimulation, {&qA});
            // Takes the place of the user: makes two changes in the open dialog and ends it with
            // the result of the row.
            m_qPrompt.m_qDialogRunners << [nResult](QDialog& d) {
                Child<QDoubleSpinBox>(&d, "m_pBodyScaleE")->setValue(6.0);
                Child<QSpinBox>(&d, "m_pSkipE")->setValue(2);
                return nResult;
            };
            qWindow.SlotVectorDialog();
            QCOMPARE(qA.GetVectorBodyScale(), 6.0);
            QCOMPARE(qA.GetVectorSkip(), 2);
            // Two settings were changed, yet the run of the dialog adds a single undo step.
            QCOMPARE(pSimulation->GetUndoCount(), 1);
        }
        CSimulationManager::Instance()->DiscardSimulation(nSimulation);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

int main(int argc, char** argv)
{
    return RunStartupTest<TestVectorDialog>(argc, argv);
}
#include "tst_vectordialog.moc"
