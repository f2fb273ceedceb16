// The run-instruction dialog: the lines composed from the checked rows, the
// numbers it refuses and the one message it shows, and check boxes that
// enable their fields without losing what was typed.
#include "modules/kovra/runs/instructiondialog.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

// The check boxes in row order, and the three text fields.
const char* const s_aChecks[] = {"m_pCFLCB", "m_pTurbCFLCB", "m_pTimeStepCB", "m_pIterationsCB", "m_pStepsCB", "m_pP3DCB"};
// Entry n belongs to check box n of s_aChecks, and compose() relies on that when it pairs the two
// by index. The iteration and step counts are spin boxes, and the last row has no field, so the
// list stops after three.
const char* const s_aFields[] = {"m_pCFLE", "m_pTurbCFLE", "m_pTimeStepE"};

// Looks a widget up by its object name. The pointer is usable only if the name and the class T
// both match, so renaming a widget in the dialog means changing the strings here as well.
template<typename T>
T* Child(const CInstructionDialog& qDialog, const char* szName)
{
    return qDialog.findChild<T*>(szName);
}

// Goes through click(), so the button's own signal runs the dialog's checks. The click is handled
// before this returns, and the caller can look at the result at once.
void PressOK(const CInstructionDialog& qDialog)
{
    Child<QPushButton>(qDialog, "m_pOKB")->click();
}

} // namespace

// The slots share no state: each builds its own dialog and drives it through its widgets by name,
// without showing it or entering its event loop.
class TestInstructionDialog : public QObject
{
    Q_OBJECT
private slots:
    void opensEmpty()
    {
        CInstructionDialog qDialog;
        QCOMPARE(qDialog.windowTitle(), QString("Simulation Instructions"));
        for (const char* sz : s_aChecks)
            QVERIFY(!Child<QCheckBox>(qDialog, sz)->isChecked());
        for (const char* sz : s_aFields) {
            QVERIFY(!Child<QLineEdit>(qDialog, sz)->isEnabled());
            QVERIFY(Child<QLineEdit>(qDialog, sz)->text().isEmpty());
        }
        // A minimum of 1 means that these two rows hold a valid number as soon as they are
        // checked. That is why compose() expects "iters 1" and "steps 1" without typing anything.
        for (const char* sz : {"m_pIterationsE", "m_pStepsE"}) {
            auto* pSpin = Child<QSpinBox>(qDialog, sz);
            QVERIFY(!pSpin->isEnabled());
            QCOMPARE(pSpin->value(), 1);
            QCOMPARE(pSpin->minimum(), 1);
            QCOMPARE(pSpin->maximum(), 10000000);
        }
        QVERIFY(Child<QPushButton>(qDialog, "m_pOKB")->isDefault());
        QVERIFY(qDialog.GetInstructions().isEmpty());
    }

    void compose_data()
    {
        // For example 8 is 1 << 3, the iterations row alone, and 63 sets all six bits.
        QTest::addColumn<int>("nChecked"); // bit n: row n of s_aChecks
        QTest::addColumn<QStringList>("qTexts");
        QTest::addColumn<bool>("bAccepted");
        QTest::addColumn<QStringList>("qLines");
        QTest::addColumn<QString>("sMessage");

        const QString sCFL = "Please enter a valid CFL value";
        QTest::newRow("nothing checked") << 0 << QStringList{"", "", ""} << true << QStringList() << "";
        QTest::newRow("0 is valid in all three fields")
            << 7 << QStringList{"0", "0", "0"} << true << QStringList{"cfl 0", "cfl.tu 0", "dt 0"} << "";
        QTest::newRow("-1 is no CFL") << 1 << QStringList{"-1", "", ""} << false << QStringList() << sCFL;
        QTest::newRow("abc is no turbulence CFL") << 2 << QStringList{"", "abc", ""} << false << QStringList()
                                                  << "Please enter a valid turbulence CFL value";
        QTest::newRow("an empty time step") << 4 << QStringList{"", "", ""} << false << QStringList()
                                            << "Please enter a valid time step value";
        // The line carries the typed text, not the parsed number, which could come out as 0.001.
        QTest::newRow("1e-3 is written as typed") << 4 << QStringList{"", "", "1e-3"} << true
                                                  << QStringList{"dt 1e-3"} << "";
        // One blank comes from the "cfl " prefix and one from the text, hence two before 2.5.
        QTest::newRow("blanks around a number are kept") << 1 << QStringList{" 2.5 ", "", ""} << true
                                                         << QStringList{"cfl  2.5 "} << "";
        QTest::newRow("an unchecked row is ignored") << 8 << QStringList{"abc", "-1", ""} << true
                                                     << QStringList{"iters 1"} << "";
        QTest::newRow("all six rows in order")
            << 63 << QStringList{"2.5", "0.5", "1e-4"} << true
            << QStringList{"cfl 2.5", "cfl.tu 0.5", "dt 1e-4", "iters 1", "steps 1", "p3d"} << "";
        for (const char* sz : {"inf", "nan", "1e999", "1,5", "0x1p3", "2.5\nstop"})
            QTest::newRow(qPrintable(QString("%1 is no number").arg(QString(sz).replace(QLatin1Char('\n'), "\\n"))))
                << 1 << QStringList{sz, "", ""} << false << QStringList() << sCFL;
    }

    void compose()
    {
        QFETCH(int, nChecked);
        QFETCH(QStringList, qTexts);
        QFETCH(bool, bAccepted);
        QFETCH(QStringList, qLines);
        QFETCH(QString, sMessage);
        CScriptedPrompt qPrompt;
        CInstructionDialog qDialog;
        // The dialog is not run with exec(), so the signal shows whether OK accepted it.
        QSignalSpy qAccepted(&qDialog, &QDialog::accepted);
        for (int n = 0; n < 6; ++n)
            if (nChecked & (1 << n))
                Child<QCheckBox>(qDialog, s_aChecks[n])->click();
        // setText also fills a disabled field. This is how the row with mask 8 leaves "abc" and
        // "-1" in unchecked rows.
        for (int n = 0; n < 3; ++n)
            Child<QLineEdit>(qDialog, s_aFields[n])->setText(qTexts[n]);
        PressOK(qDialog);
        QCOMPARE(qAccepted.count(), bAccepted ? 1 : 0);
        if (bAccepted)
            QCOMPARE(qDialog.GetInstructions(), qLines);
        // Compares the whole list, so a second message fails the test just as a missing one does.
        QCOMPARE(qPrompt.m_qMessages,
                 sMessage.isEmpty() ? QStringList() : QStringList{"C:Invalid Data:" + sMessage});
    }

    void correctAndToggle()
    {
        CScriptedPrompt qPrompt;
        CInstructionDialog qDialog;
        QSignalSpy qAccepted(&qDialog, &QDialog::accepted);
        auto* pCFL = Child<QLineEdit>(qDialog, "m_pCFLE");
        auto* pTimeStep = Child<QLineEdit>(qDialog, "m_pTimeStepE");
        Child<QCheckBox>(qDialog, "m_pCFLCB")->click();
        Child<QCheckBox>(qDialog, "m_pTimeStepCB")->click();
        QVERIFY(pCFL->isEnabled() && pTimeStep->isEnabled());
        pCFL->setText("x");
        pTimeStep->setText("-2");
        // Only the first invalid row is reported; the entries stay.
        PressOK(qDialog);
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Invalid Data:Please enter a valid CFL value"});
        QCOMPARE(pCFL->text(), QString("x"));
        pCFL->setText("3");
        // The CFL value is valid now, so the check gets as far as the time step, still "-2".
        PressOK(qDialog);
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Invalid Data:Please enter a valid time step value"));
        QCOMPARE(qAccepted.count(), 0);

        // Unchecking disables the field and keeps its text; checking it again
        // makes the text count.
        Child<QCheckBox>(qDialog, "m_pTimeStepCB")->click();
        QVERIFY(!pTimeStep->isEnabled());
        QCOMPARE(pTimeStep->text(), QString("-2"));
        auto* pSteps = Child<QSpinBox>(qDialog, "m_pStepsE");
        Child<QCheckBox>(qDialog, "m_pStepsCB")->click();
        pSteps->setValue(40);
        // The unchecked time step no longer counts, so its "-2" does not stop this OK.
        PressOK(qDialog);
        QCOMPARE(qDialog.GetInstructions(), QStringList({"cfl 3", "steps 40"}));
        // Typed while the field is disabled, and it counts once the box is checked again. The "dt"
        // line then stands before "steps", although its box was checked later: the order follows
        // the rows, not the clicks.
        pTimeStep->setText("0.5");
        Child<QCheckBox>(qDialog, "m_pTimeStepCB")->click();
        QVERIFY(pTimeStep->isEnabled());
        PressOK(qDialog);
        QCOMPARE(qDialog.GetInstructions(), QStringList({"cfl 3", "dt 0.5", "steps 40"}));
        // Four presses of OK in all: two refused with one message each, then two accepted.
        QCOMPARE(qAccepted.count(), 2);
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
    }
};

QTEST_MAIN(TestInstructionDialog)
#include "tst_instructiondialog.moc"
