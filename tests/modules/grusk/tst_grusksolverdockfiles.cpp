// The output, table and log pages of the Grusk solver dock: adding and
// removing files with their undo steps, the table type's fields, the
// parameters set in the scope dialog and removed by row, drops, and a case
// edited through the dock written as the Grusk input file.
#include "modules/grusk/grusksolverdatadock.h"

#include "mainwindow/tablewidget.h"
#include "modules/grusk/gruskscopedialog.h"
#include "support/gruskdockworld.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextStream>
#include <QTreeWidgetItem>
#include <QtTest>

namespace {
const qint64 s_nGruskFilesAny = 999999;
}

class TestGruskSolverDockFiles : public QObject, public CGruskDockFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { SetGruskTestKeywords(); }
    void init() { Start(); }
    void cleanup() { Stop(); }

    // Adding to an empty list lists "NONAME", selects it and enables the
    // tabs; removing the selected file keeps the other ids and selects row 0
    // again, or disables the tabs of an empty list.
    void addingAndRemovingFiles()
    {
        Solver().RemovePack("Output");
        m_pDock->RefreshAll();
        QVERIFY(!Child("m_pOutputTabWidget")->isEnabled());
        for (int i = 0; i < 3; ++i)
            Child<QPushButton>("m_pAddOutputFileB")->click();
        QCOMPARE(Column("m_pOutputFilesTable", 0), QStringList({"NONAME", "NONAME", "NONAME"}));
        QCOMPARE(Table("m_pOutputFilesTable")->currentRow(), 2);
        QVERIFY(Child("m_pOutputTabWidget")->isEnabled());
        QCOMPARE(Undos(), 3);

        Table("m_pOutputFilesTable")->item(1, 0)->setText("surface");
        QCOMPARE(Solver().GetString("Output.1.Name", QString()), QString("surface"));
        Table("m_pOutputFilesTable")->item(1, 0)->setText("");
        QCOMPARE(Column("m_pOutputFilesTable", 0).value(1), QString("surface"));
        QCOMPARE(Undos(), 4);

        Table("m_pOutputFilesTable")->setCurrentCell(1, 0);
        Child<QPushButton>("m_pRemoveOutputFileB")->click();
        QCOMPARE(Solver().GetPackKeyIds("Output"), QVector<qint64>({0, 2}));
        QCOMPARE(Table("m_pOutputFilesTable")->currentRow(), 0);
        QCOMPARE(Undos(), 5);
        for (int i = 0; i < 2; ++i) {
            Table("m_pOutputFilesTable")->setCurrentCell(0, 0);
            Child<QPushButton>("m_pRemoveOutputFileB")->click();
        }
        QCOMPARE(Table("m_pOutputFilesTable")->rowCount(), 0);
        QVERIFY(!Child("m_pOutputTabWidget")->isEnabled());
    }

    // Two selected logs go in one undo step.
    void removingTwoLogs()
    {
        Child<QPushButton>("m_pAddLogFileB")->click();
        Child<QPushButton>("m_pAddLogFileB")->click();
        const int nUndos = Undos();
        QTableWidget* pLogs = Table("m_pLogFilesTable");
        pLogs->clearSelection();
        pLogs->item(0, 0)->setSelected(true);
        pLogs->item(2, 0)->setSelected(true);
        Child<QPushButton>("m_pRemoveLogFileB")->click();
        QCOMPARE(Solver().GetPackKeyIds("Log"), QVector<qint64>{1});
        QCOMPARE(Undos(), nUndos + 1);
        m_pSimulation->Undo();
        QCOMPARE(Solver().GetPackKeyIds("Log"), QVector<qint64>({0, 1, 2}));
    }

    // The table's type shows its fields; the settings of the file are stored
    // as typed, a cleared coordinate with its flag removed.
    void tableFileFields()
    {
        auto* pType = Child<QComboBox>("m_pTableTypeCB");
        pType->setCurrentIndex(2);
        QCOMPARE(Solver().GetInt("Table.0.Type", 0), qint64(2));
        for (const char* sz : {"m_pStartingPointXE", "m_pEndPointZE", "m_pStartingPointT", "m_pTableXT"})
            QVERIFY2(Child(sz)->isHidden(), sz);
        QVERIFY(!Child("m_pBCNameE")->isHidden());
        pType->setCurrentIndex(1);
        QCOMPARE(Child<QLabel>("m_pEndPointT")->text(), QString("Normal"));
        QVERIFY(!Child("m_pStartingPointXE")->isHidden());
        pType->setCurrentIndex(0);
        QVERIFY(Child("m_pBCNameE")->isHidden());
        QCOMPARE(Child<QLabel>("m_pStartingPointT")->text(), QString("Starting Point"));

        auto* pX = Child<QLineEdit>("m_pStartingPointXE");
        pX->selectAll();
        QTest::keyClicks(pX, "2.5");
        QCOMPARE(Solver().GetDouble("Table.0.StartingPointX", 0), 2.5);
        QVERIFY(Solver().GetBool("Table.0.ExistStartingPointX", false));
        pX->selectAll();
        QTest::keyClick(pX, Qt::Key_Backspace);
        QVERIFY(!PackHasKey(Solver(), "Table.0.StartingPointX"));
        QVERIFY(!PackHasKey(Solver(), "Table.0.ExistStartingPointX"));
        m_pDock->RefreshAll();
        QCOMPARE(pX->text(), QString("0"));

        Child<QComboBox>("m_pOutputFileFormatCB")->setCurrentIndex(1);
        QCOMPARE(Solver().GetInt("Output.0.Type", 0), qint64(1));
        Child<QComboBox>("m_pLogWriteToTerminalCB")->setCurrentIndex(0);
        QVERIFY(!PackHasKey(Solver(), "Log.0.WriteToScreen"));
    }

    // Parameters chosen in the scope dialog; a stale entry stays hidden and
    // a row's deletion removes exactly the entry the row shows; drops change
    // nothing; nothing ticked clears both lists.
    void parametersByScope()
    {
        CUnsBlock* pWing = CGruskDockWorld::AddBlock(*m_pSimulation, "wing", {"skin"});
        CUnsBlock* pTail = CGruskDockWorld::AddBlock(*m_pSimulation, "tail");
        m_pDock->RefreshAll();
        TickInScopeDialog(*m_pPrompt, {"temperature@" + pTail->GetDisplayText(), "heat.flux@skin", "iter@Solve"});
        Child<QPushButton>("m_pAddOutputParameterB")->click();
        QCOMPARE(m_pPrompt->m_qMessages.value(0), QString("R:CGruskScopeDialog:Select Desired Data"));
        QCOMPARE(Solver().GetOutputParameterList(0), QStringList({"iter", "heat.flux", "temperature"}));
        QCOMPARE(Column("m_pOutputParametersTable", 0), QStringList({"Solver", "skin", pTail->GetDisplayText()}));
        QCOMPARE(Column("m_pOutputParametersTable", 2).value(1), QString("heat.flux text"));
        QCOMPARE(Undos(), 1);

        // An entry of a block that is gone is not shown but stays stored.
        Solver().SetOutputParameterList(0, {"temperature", "iter", "heat.flux"});
        Solver().SetOutputScopeInfoList(0, {{0, 77, s_nGruskFilesAny},
                                            {2, s_nGruskFilesAny, s_nGruskFilesAny},
                                            {1, pWing->GetId(), 1}});
        m_pDock->RefreshAll();
        QCOMPARE(Column("m_pOutputParametersTable", 1), QStringList({"iter", "heat.flux", ""}));
        QTableWidget* pParameters = Table("m_pOutputParametersTable");
        m_pDock->SlotDeleteItem({pParameters->item(0, 1)}, 1);
        QCOMPARE(Solver().GetOutputParameterList(0), QStringList({"temperature", "heat.flux"}));
        QCOMPARE(Column("m_pOutputParametersTable", 1), QStringList({"heat.flux", ""}));

        QMimeData qData;
        qData.setText("wing");
        const QByteArray qBefore = Solver().Serialize();
        m_pDock->DropMimeData(1, &qData);
        m_pDock->DropMimeData(5, &qData);
        QCOMPARE(Solver().Serialize(), qBefore);

        TickInScopeDialog(*m_pPrompt, {});
        Child<QPushButton>("m_pAddOutputParameterB")->click();
        QVERIFY(!PackHasKey(Solver(), "Output.0.ParameterList"));
        QVERIFY(!PackHasKey(Solver(), "Output.0.ScopeInfoList"));
    }

    // A case edited through the dock writes its material and scoped
    // parameter lines where the blocks' sections carry them.
    void editedCaseInTheInputFile()
    {
        CUnsBlock* pWing = CGruskDockWorld::AddBlock(*m_pSimulation, "wing");
        CUnsBlock* pTail = CGruskDockWorld::AddBlock(*m_pSimulation, "tail");
        m_pDock->RefreshAll();
        auto* pCount = Child<QLineEdit>("m_pMaterialCountE");
        pCount->selectAll();
        QTest::keyClicks(pCount, "2");
        QTest::keyClick(pCount, Qt::Key_Return);
        Table("m_pMaterialBlocksTable")->item(1, 0)->setText("carbon");
        for (int nRow : {0, 1}) {
            const QString sBlock = (nRow == 0 ? pWing : pTail)->GetDisplayText();
            m_pPrompt->m_qDialogRunners << [sBlock](QDialog& qDialog) {
                for (QCheckBox* pBox : qDialog.findChildren<QCheckBox*>())
                    pBox->setChecked(pBox->text() == sBlock);
                return int(QDialog::Accepted);
            };
            m_pDock->on_m_pMaterialBlocksTable_cellDoubleClicked(nRow, 1);
        }
        TickInScopeDialog(*m_pPrompt, {"density@" + pWing->GetDisplayText()});
        Child<QPushButton>("m_pAddOutputParameterB")->click();
        TickInScopeDialog(*m_pPrompt, {"exec.time@Solve"});
        Child<QPushButton>("m_pAddLogParameterB")->click();

        QString sText;
        QTextStream qStream(&sText);
        QVERIFY(m_pSimulation->WriteInputFile(qStream));
        qStream.flush();
        QVERIFY2(sText.contains(QRegularExpression("--uns\n\t-name wing\n[^\n]*\n\t-material Material 1\n"
                                                   "\t-plot plot density\n")),
                 qPrintable(sText));
        QVERIFY2(sText.contains(QRegularExpression("--uns\n\t-name tail\n[^\n]*\n\t-material carbon\n(?!\t-plot)")),
                 qPrintable(sText));
        QVERIFY(sText.contains("--material\n\t-name carbon\n\t-uns tail\n"));
        QVERIFY(sText.contains("\t-log convergence exec.time\n"));
    }
};

QTEST_MAIN(TestGruskSolverDockFiles)
#include "tst_grusksolverdockfiles.moc"
