// The batch prompt: each message becomes one line "Title: text" on standard
// error, every question is answered as Cancel or No, no dialog is shown, and
// the prompt it replaced is back when it goes.
#include "core/batchprompt.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QColor>
#include <QDialog>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

class TestBatchPrompt : public QObject
{
    Q_OBJECT
private slots:
    void messagesGoToStandardErrorAsOneLineEach()
    {
        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("stderr.txt");
        // Text still buffered belongs to the old target, so it goes out before the stream is
        // redirected.
        std::fflush(stderr);
        // A duplicate of the descriptor is kept because freopen closes the stream's old file; dup2
        // puts it back at the end.
        const int nSaved = dup(fileno(stderr));
        QVERIFY(std::freopen(qPrintable(sPath), "w", stderr));
        {
            // Takes over as UserPrompt() for this block; leaving the block restores the previous
            // prompt before the file is read.
            CBatchPrompt qPrompt;
            UserPrompt()->Critical("Save Simulation", "Failed to open the selected file\n/x/case.orvik\nNo space");
            UserPrompt()->Information("Export Input File", "Written");
            QVERIFY(!UserPrompt()->Question("Unify Data", "Would you like to unify?"));
            QDialog qDialog;
            qDialog.setWindowTitle("Import Grids");
            QCOMPARE(UserPrompt()->RunDialog(qDialog), -1);
            // A dialog with a message writes what the window would show:
            // its labels, not the hidden ones.
            QDialog qMessage;
            qMessage.setWindowTitle("Grid Not Found");
            auto* pHeadline = new QLabel("wing grid was not found", &qMessage);
            auto* pDetails = new QWidget(&qMessage);
            // The label itself is not hidden, but its parent is, so its text must be missing from
            // the line expected below.
            new QLabel("File Path:", pDetails);
            pDetails->hide();
            new QLabel("Choose another file", &qMessage);
            Q_UNUSED(pHeadline);
            QCOMPARE(UserPrompt()->RunDialog(qMessage), -1);
        }
        // The redirected text must reach the file before dup2 swaps the descriptor, or the
        // buffered part would go to the restored stream.
        std::fflush(stderr);
        dup2(nSaved, fileno(stderr));
        close(nSaved);
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(qFile.readAll()),
                 QString("Save Simulation: Failed to open the selected file /x/case.orvik No space\n"
                         "Export Input File: Written\n"
                         "Unify Data: Would you like to unify?\n"
                         "Import Grids: not shown in batch mode\n"
                         "Grid Not Found: wing grid was not found Choose another file\n"));
    }

    void questionsAreAnsweredAsCancel()
    {
        CScriptedPrompt qScripted;
        // Would say yes and hand out a file, so a question that slipped past the batch prompt to
        // this one would show in the results below.
        qScripted.m_bAnswerYes = true;
        qScripted.m_qFiles << "/never.orvik";
        {
            CBatchPrompt qPrompt;
            // A cancelled question must leave the caller's variable as it was; dValue and its
            // check below do the same for numbers.
            QString sText = "kept";
            QVERIFY(!UserPrompt()->GetText("T", "L", sText, false));
            QCOMPARE(sText, QString("kept"));
            QCOMPARE(UserPrompt()->Choose("T", "Which?", {"A", "B"}), -1);
            QVERIFY(!UserPrompt()->WarningYesCancel("Invalid (I,J,K)", "Outside.", "Use the nearest?"));
            QVERIFY(UserPrompt()->GetOpenFileName("Open", QString(), "*").isEmpty());
            QVERIFY(UserPrompt()->GetExistingDirectory("Folder", QString()).isEmpty());
            double dValue = 2.0;
            QVERIFY(!UserPrompt()->GetDouble("T", "L", dValue, 0, 5, 2));
            QCOMPARE(dValue, 2.0);
            QCOMPARE(UserPrompt()->ChooseFromMenu({"Load", "Reload"}, QPoint()), -1);
            QColor qColor(Qt::red);
            QVERIFY(!UserPrompt()->GetColor("T", qColor));
        }
        // The scripted prompt is in force again.
        QVERIFY(UserPrompt()->Question("T", "Again?"));
        // The file queued at the start is still there, so no question in the block took it from
        // the list.
        QCOMPARE(UserPrompt()->GetOpenFileName("Open", QString(), "*"), QString("/never.orvik"));
    }
};

int main(int argc, char** argv)
{
    // QDialog and QLabel need a living QApplication, so it is created before the tests run.
    QApplication qApplication(argc, argv);
    TestBatchPrompt qTest;
    return QTest::qExec(&qTest, argc, argv);
}
#include "tst_batchprompt.moc"
