// The choose and multi-choice dialogs: the index given back after OK or
// Cancel, with and without a click.

#include "docks/choosedialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

namespace {
// The option buttons in the order of their rows in the dialog's layout.
QList<QRadioButton*> Options(QDialog& q, const char* szLayout)
{
    QList<QRadioButton*> qButtons;
    // The layout is found by its object name and used without a check, so szLayout must name a
    // QGridLayout inside the dialog.
    auto* pLayout = q.findChild<QGridLayout*>(szLayout);
    // An unfilled cell gives a null item and a widget of another kind fails the cast. Both are
    // skipped, so a dialog without options yields an empty list.
    for (int nRow = 0; nRow < pLayout->rowCount(); ++nRow)
        if (QLayoutItem* pItem = pLayout->itemAtPosition(nRow, 0))
            if (auto* pButton = qobject_cast<QRadioButton*>(pItem->widget()))
                qButtons << pButton;
    return qButtons;
}
} // namespace

// Qt Test runs a slot once for each row that the slot of the same name plus "_data" has filled in.
class TestChooseDialog : public QObject
{
    Q_OBJECT

private slots:
    // Options, the option clicked (-1 none), the button pressed, the result
    // and the index read afterwards.
    void chooseDialog_data()
    {
        // Column names and types must match the QFETCH lines of chooseDialog(). That is why the
        // rows below cast the dialog code to int and the indices to qint64.
        QTest::addColumn<QStringList>("qOptions");
        QTest::addColumn<int>("nClick");
        QTest::addColumn<bool>("bOK");
        QTest::addColumn<int>("nResult");
        QTest::addColumn<qint64>("nIndex");
        const QStringList qLink{"Cancel link", "Unify items to group", "Unify group to items"};
        // With nothing to choose, OK still accepts the dialog, and the index stays at -1.
        QTest::newRow("no options") << QStringList() << -1 << true << int(QDialog::Accepted) << qint64(-1);
        QTest::newRow("OK keeps the first") << qLink << -1 << true << int(QDialog::Accepted) << qint64(0);
        QTest::newRow("third, OK") << qLink << 2 << true << int(QDialog::Accepted) << qint64(2);
        // Cancel changes just the result code here: the index still reads 2. CMultiChoiceDialog
        // differs, as its "cancel" row expects -1.
        QTest::newRow("third, Cancel keeps it") << qLink << 2 << false << int(QDialog::Rejected) << qint64(2);
    }
    void chooseDialog()
    {
        QFETCH(QStringList, qOptions);
        QFETCH(int, nClick);
        QFETCH(bool, bOK);
        QFETCH(int, nResult);
        QFETCH(qint64, nIndex);
        CChooseDialog q;
        q.SetTitle("The data between the linked items must match. What would you like to do?");
        q.SetOptions(qOptions);
        // show() returns at once, where exec() would block in its own event loop before the test
        // could press a button.
        q.show();
        QCOMPARE(q.findChild<QLabel*>("m_pTitle")->text(),
                 QString("The data between the linked items must match. What would you like to do?"));
        const QList<QRadioButton*> qButtons = Options(q, "m_pLayout");
        // A failed QCOMPARE leaves the function, so a wrong number of buttons stops the test
        // before nClick is used as an index.
        QCOMPARE(qButtons.size(), qOptions.size());
        if (nClick >= 0) {
            qButtons[nClick]->click();
            for (int i = 0; i < qButtons.size(); ++i)
                QCOMPARE(qButtons[i]->isChecked(), i == nClick);
            qButtons[nClick]->click(); // a second click keeps it
            QVERIFY(qButtons[nClick]->isChecked());
        } else if (!qButtons.isEmpty()) {
            // The first option is checked before any click, which is why OK alone gives 0.
            QVERIFY(qButtons[0]->isChecked());
        }
        q.findChild<QPushButton*>(bOK ? "m_pOKB" : "m_pCancelB")->click();
        QCOMPARE(q.result(), nResult);
        QCOMPARE(q.GetChosenIndex(), nIndex);
    }

    void multiChoiceDialog_data()
    {
        QTest::addColumn<qint64>("nCount");
        QTest::addColumn<QStringList>("qTexts");
        QTest::addColumn<int>("nClick");
        QTest::addColumn<bool>("bOK");
        QTest::addColumn<qint64>("nChoice");
        QTest::addColumn<QStringList>("qShown");
        const QStringList qSpecies{"Append species", "Replace species", "Ignore"};
        QTest::newRow("no choices") << qint64(0) << QStringList() << -1 << true << qint64(-1) << QStringList();
        // A negative count acts like zero: no buttons are made and the choice stays -1.
        QTest::newRow("negative count") << qint64(-3) << QStringList() << -1 << true << qint64(-1) << QStringList();
        QTest::newRow("OK keeps the first") << qint64(3) << qSpecies << -1 << true << qint64(0) << qSpecies;
        QTest::newRow("replace") << qint64(3) << qSpecies << 1 << true << qint64(1) << qSpecies;
        // Choice 1 is clicked, yet Cancel discards it and -1 comes back.
        QTest::newRow("cancel") << qint64(3) << qSpecies << 1 << false << qint64(-1) << qSpecies;
        // Two texts cannot label three choices, so neither is used and the buttons show default
        // texts numbered from 1, while the index still counts from 0.
        QTest::newRow("texts of the wrong count") << qint64(3) << QStringList{"a", "b"} << -1 << true << qint64(0)
                                                  << QStringList{"Choice 1", "Choice 2", "Choice 3"};
    }
    void multiChoiceDialog()
    {
        QFETCH(qint64, nCount);
        QFETCH(QStringList, qTexts);
        QFETCH(int, nClick);
        QFETCH(bool, bOK);
        QFETCH(qint64, nChoice);
        QFETCH(QStringList, qShown);
        CMultiChoiceDialog q;
        QCOMPARE(q.windowTitle(), QString("Choose Desired Option"));
        q.SetTitle("The selected reaction file contains 4 species. What would you like to do?");
        // The count is set before the texts, so the last data row hands over two texts when three
        // choices are already asked for.
        q.SetChoiceCount(nCount);
        q.SetChoiceTexts(qTexts);
        q.show();
        const QList<QRadioButton*> qButtons = Options(q, "m_pChoiceLayout");
        QStringList qTextsShown;
        for (QRadioButton* p : qButtons)
            qTextsShown << p->text();
        // Comparing the whole list also checks the number of buttons, so nClick is a valid index
        // below.
        QCOMPARE(qTextsShown, qShown);
        if (nClick >= 0) {
            qButtons[nClick]->click();
            // The first decision sticks: the other choices are disabled.
            for (int i = 0; i < qButtons.size(); ++i)
                QCOMPARE(qButtons[i]->isEnabled(), i == nClick);
        }
        q.findChild<QPushButton*>(bOK ? "m_pOKB" : "m_pCancelB")->click();
        // QCOMPARE needs both sides to have one type, and result() returns an int, hence the cast
        // of the enum.
        QCOMPARE(q.result(), int(bOK ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(q.GetChoice(), nChoice);
    }

    void enableOnlyChoice()
    {
        CMultiChoiceDialog q;
        q.SetChoiceCount(2);
        // No choice has the index -1, so both buttons must end up disabled.
        q.EnableOnlyChoice(-1);
        for (QRadioButton* p : q.findChildren<QRadioButton*>())
            QVERIFY(!p->isEnabled());
    }
};

// Widgets need a QApplication, which this macro creates before it runs the slots.
QTEST_MAIN(TestChooseDialog)
#include "tst_choosedialog.moc"
