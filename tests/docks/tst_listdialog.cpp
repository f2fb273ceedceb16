// The list dialog is answered through the prompt layer: a scripted answer
// reaches the caller, batch mode answers Cancel.

#include "core/batchprompt.h"
#include "docks/listdialog.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"

#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

class TestListDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_qDir.isValid());
        m_sGrid = m_qDir.filePath("grid.xyz");
        QVERIFY(GridFixture::WritePlot3D(m_sGrid, {IVector3D(2, 2, 2), IVector3D(3, 2, 2), IVector3D(2, 3, 2)}));
    }

    void scriptedAnswerReachesTheCaller()
    {
        CScriptedPrompt qPrompt;
        QStringList qOffered;
        qPrompt.m_qDialogRunners << [&qOffered](QDialog& qDialog) {
            auto& qList = static_cast<CListDialog&>(qDialog);
            qOffered << QString::number(qList.GetTable()->rowCount());
            qList.m_qSelectedRowList = {2};
            return int(QDialog::Accepted);
        };
        QCOMPARE(SelectZoneGrid(m_sGrid, IVector3D(0, 0, 0)), qint64(2));
        QCOMPARE(qOffered, QStringList{"3"});
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY2(qPrompt.m_qMessages[0].startsWith("R:CListDialog:"), qPrintable(qPrompt.m_qMessages[0]));

        // A prompt that gives no answer cancels, as the user's Cancel would.
        QCOMPARE(SelectZoneGrid(m_sGrid, IVector3D(0, 0, 0)), qint64(-1));
        QVERIFY(SelectGridFromFile(m_sGrid).isEmpty());
    }

    void batchModeAnswersCancel()
    {
        CBatchPrompt qBatch;
        CListDialog qDialog;
        qDialog.SetColumnTexts({"a", "b"}, 0, false);
        qDialog.SetSelectedRows({0});
        QCOMPARE(qDialog.Run(), int(QDialog::Rejected));
        QCOMPARE(SelectZoneGrid(m_sGrid, IVector3D(0, 0, 0)), qint64(-1));
        QVERIFY(SelectGridFromFile(m_sGrid).isEmpty());
    }

private:
    QTemporaryDir m_qDir;
    QString m_sGrid;
};

QTEST_MAIN(TestListDialog)
#include "tst_listdialog.moc"
