// The renaming dialog: unique names before OK, refused empty cells.

#include "docks/multiplerenamingdialog.h"
#include "support/scriptedprompt.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Each slot builds its own dialog, never shows it, and finds the widgets by object name. If
// "m_pTable" or "m_pOKB" is renamed, findChild returns null and the next use of the pointer
// crashes.
class TestMultipleRenamingDialog : public QObject
{
    Q_OBJECT

private slots:
    void okNeedsUniqueNames()
    {
        CScriptedPrompt qPrompt;
        CMultipleRenamingDialog qDialog;
        qDialog.SetNames({"p", "P", "p"}); // given with a repeat
        QTableWidget* pTable = qDialog.findChild<QTableWidget*>("m_pTable");
        QPushButton* pOK = qDialog.findChild<QPushButton*>("m_pOKB");
        QCOMPARE(pTable->rowCount(), 3);
        QCOMPARE(pTable->horizontalHeaderItem(0)->text(), QString(" Names"));
        pOK->click();
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Unique Names:Please set unique name"});
        // Rejected is 0, also the result of a dialog nobody has closed, so this only shows that
        // the click did not accept.
        QCOMPARE(qDialog.result(), int(QDialog::Rejected));
        pTable->item(2, 0)->setText("q"); // letter case alone already differs
        pOK->click();
        // The list is not cleared between clicks, so a size still at 1 means the second click
        // added no message.
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        QCOMPARE(qDialog.GetNames(), (QStringList{"p", "P", "q"}));
    }

    void clearedCellKeepsItsName()
    {
        CMultipleRenamingDialog qDialog;
        qDialog.SetNames({"a", "b"});
        QTableWidget* pTable = qDialog.findChild<QTableWidget*>("m_pTable");
        pTable->item(1, 0)->setText("");
        // No event loop runs in between, so the old name must be back before setText returns.
        QCOMPARE(pTable->item(1, 0)->text(), QString("b"));
        pTable->item(0, 0)->setText("x");
        QCOMPARE(qDialog.GetNames(), (QStringList{"x", "b"}));
    }

    void emptyListAccepts()
    {
        CScriptedPrompt qPrompt;
        CMultipleRenamingDialog qDialog;
        qDialog.SetNames({});
        qDialog.findChild<QPushButton*>("m_pOKB")->click();
        // Accepted is 1 and a new dialog starts at 0, so the click itself must have set it.
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }
};

QTEST_MAIN(TestMultipleRenamingDialog)
#include "tst_multiplerenamingdialog.moc"
