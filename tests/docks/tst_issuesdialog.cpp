// The issues dialog: order of the files with issues, headlines, buttons and
// details for one and several items, the four ways of resolving an issue,
// and the opener's loop that keeps the dialog up while an issue remains.

#include "core/item.h"
#include "docks/issuesdialog.h"
#include "docks/listdialog.h"
#include "simulation/simulationmanager.h"
#include "support/gridfixture.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QCommandLinkButton>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Passed both when a simulation is added and when it is removed again, so the two calls speak of
// the same view.
constexpr qint64 IssuesView = 1;

// An item that counts how often it was asked to reload its grid, and can
// fail the reload.
class CReloadItem : public CItem
{
public:
    // Counts before it looks at the failure flag, so a failed reload is counted too. A failure
    // sets issue 0, which the dialog treats as a grid not found; -1 means no issue and 1 a
    // dimension mismatch.
    void ReloadGrid() override
    {
        ++m_nReloads;
        if (m_bReloadFails)
            SetGridIssue(0);
    }
    int m_nReloads = 0;
    bool m_bReloadFails = false;
};

QCommandLinkButton* Link(CIssuesDialog& q, const char* szName)
{
    return q.findChild<QCommandLinkButton*>(szName);
}

// The values in the details, such as m_pDetailFilePathE, are read through this as well, so they
// have to be labels and not edit fields.
QString Text(CIssuesDialog& q, const char* szName)
{
    return q.findChild<QLabel*>(szName)->text();
}

// The items' table, its details shown as a user shows them.
QTableWidget* ShownTable(CIssuesDialog& q)
{
    // Looked up as the button base class, so the test does not depend on which kind of checkable
    // button it is.
    auto* pDetails = q.findChild<QAbstractButton*>("m_pDetailsCB");
    // A click on a button already checked would hide the details again. It is clicked rather than
    // set, so that slots connected to its clicked signal run as they do for a user.
    if (!pDetails->isChecked())
        pDetails->click();
    return q.findChild<QTableWidget*>("m_pDetailsTable");
}
} // namespace

// Qt Test runs each private slot as a test, apart from initTestCase, init and cleanup, which it
// calls by name around them. Every test gets a new simulation, while the grid files are written
// once and shared, so no test may change them.
class TestIssuesDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    // Registered with the manager in init. It must not be used once the simulation has been
    // removed from its view, as closedSimulationAccepts does in the middle of its run.
    CTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    QString m_sTwoBlocks;  // blocks 3 x 4 x 5 and 6 x 7 x 8
    QString m_sOneBlock;   // block 2 x 2 x 2

    // Builds an item with its issue already set: -1 for none, 0 for not found, 1 for a mismatch.
    // The file is not read here, so a test can name one that does not exist. nIndex is the block
    // counted from 0. Grid type 2 stands for an unstructured grid, whose size is shown as a point
    // count.
    CReloadItem* AddItem(const QString& sName, qint64 nIssue, const QString& sFile, qint64 nIndex,
                         const IVector3D& nDimensions, qint64 nGridType = 1)
    {
        auto* p = new CReloadItem;
        p->SetText(0, sName);
        p->SetGridType(nGridType);
        p->SetDimensions(nDimensions);
        p->SetString("Grid.AbsoluteFileName", sFile, QString());
        p->SetInt("Grid.FileIndex", nIndex, -1);
        p->SetGridIssue(nIssue);
        m_pSimulation->AddItem(p);
        return p;
    }

private slots:
    void initTestCase()
    {
        m_sTwoBlocks = m_qDir.filePath("two.xyz");
        m_sOneBlock = m_qDir.filePath("one.xyz");
        // The order of the blocks matters: index 0 is 3 x 4 x 5 and index 1 is 6 x 7 x 8, and the
        // tests expect these sizes by index.
        QVERIFY(GridFixture::WritePlot3D(m_sTwoBlocks, {IVector3D(3, 4, 5), IVector3D(6, 7, 8)}));
        QVERIFY(GridFixture::WritePlot3D(m_sOneBlock, {IVector3D(2, 2, 2)}));
        // Has the extension of a grid file, so only its content can make the dialog refuse it. The
        // file is closed when qText leaves the scope.
        QFile qText(m_qDir.filePath("notes.xyz"));
        QVERIFY(qText.open(QIODevice::WriteOnly));
        qText.write("these are not grid points\n");
    }
    void init()
    {
        m_pSimulation = new CTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, IssuesView);
    }
    void cleanup()
    {
        // A test may have removed the simulation itself, so it is looked up before it is removed.
        if (CSimulationManager::Instance()->GetSimulation(m_nSimulation))
            CSimulationManager::Instance()->RemoveSimulationFromViewer(m_nSimulation, IssuesView);
        // Objects given to deleteLater wait for an event loop, which does not run between tests.
        // This deletes them now, before the next test starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The hook is static and would outlive the test that set it, also when that test stops
        // early at a failed check.
        CListDialog::SetRunHook({});
    }

    void withoutIssuesAcceptsAtOnce()
    {
        CScriptedPrompt qPrompt;
        AddItem("fine", -1, m_sOneBlock, 0, IVector3D(2, 2, 2));
        CIssuesDialog q;
        q.SetSimulation(m_nSimulation);
        QCOMPARE(q.result(), int(QDialog::Accepted));
        // The static entry gives the same answer without a dialog: with nothing to resolve it
        // returns true, and the empty message list shows that no prompt was run.
        QVERIFY(CIssuesDialog::ResolveIssues(m_nSimulation, false));
        QVERIFY(qPrompt.m_qMessages.isEmpty()); // never shown
    }

    // Missing files first, in the order of their first item, then mismatches.
    void walksTheFilesInOrder()
    {
        const QString sGone1 = m_qDir.filePath("gone1.xyz");
        const QString sGone2 = m_qDir.filePath("gone2.xyz");
        // Added first but expected last, which shows that the kind of issue counts before the
        // order of the items. A, C and B are mixed on purpose too: B has to join A under the first
        // file although C comes between them.
        CReloadItem* pMismatch = AddItem("Wing", 1, m_sTwoBlocks, 1, IVector3D(6, 7, 9));
        AddItem("A", 0, sGone1, 0, IVector3D(3, 4, 5));
        AddItem("C", 0, sGone2, 0, IVector3D(3, 4, 5));
        AddItem("B", 0, sGone1, 1, IVector3D(10, 1, 1), 2);
        CIssuesDialog q;
        q.SetSimulation(m_nSimulation);
        QCOMPARE(q.windowTitle(), QString("Grid Not Found"));
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("%1 was not found. 2 items effected.").arg(sGone1));
        // Every grid not found, by file in the order of its first item.
        QCOMPARE(q.findChild<QLabel*>("m_pMissingGridsT")->text(),
                 QString("Grids not found: A, B (%1); C (%2)").arg(sGone1, sGone2));
        // The dialog is never shown here, so isVisible would be false for every child. isHidden
        // tells whether the button itself was hidden.
        QVERIFY(Link(q, "m_pUpdateDimensionsB")->isHidden());
        QCOMPARE(Link(q, "m_pDiscardB")->text(), QString("Discard all items"));
        QCOMPARE(Link(q, "m_pDecideB")->text(), QString("Let me decide for each item..."));
        QTableWidget* pTable = ShownTable(q);
        QCOMPARE(q.findChild<QStackedWidget*>("m_pDetailsStackWidget")->currentIndex(), 0);
        QCOMPARE(pTable->rowCount(), 2);
        // Column 3 holds the dimensions found in the file, and a missing file has none to show.
        QVERIFY(pTable->isColumnHidden(3));
        QCOMPARE(pTable->item(1, 0)->text(), QString("B"));
        // The block is shown counted from 1, so index 1 reads 2.
        QCOMPARE(pTable->item(1, 1)->text(), QString("2"));
        QCOMPARE(pTable->item(1, 2)->text(), QString("(10 Points)"));
        QCOMPARE(pTable->item(0, 2)->text(), QString("(3 x 4 x 5)"));

        Link(q, "m_pDiscardB")->click();
        // Discarding acts on the whole file: A and B go, and of the four items C and Wing remain.
        QCOMPARE(m_pSimulation->GetItemCount(), 2);
        QCOMPARE(q.windowTitle(), QString("Grid Not Found"));
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("C grid was not found"));
        QCOMPARE(Link(q, "m_pDiscardB")->text(), QString("Discard item"));
        QCOMPARE(Link(q, "m_pDecideB")->text(), QString("Let me decide for each file..."));

        Link(q, "m_pDiscardB")->click();
        QCOMPARE(q.windowTitle(), QString("Dimension Mismatch"));
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("Wing dimensions mismatch"));
        QVERIFY(!Link(q, "m_pUpdateDimensionsB")->isHidden());
        QCOMPARE(Link(q, "m_pUpdateDimensionsB")->text(), QString("Update dimensions"));
        // Page 1 shows the fields of a single item, page 0 the table for several.
        QCOMPARE(q.findChild<QStackedWidget*>("m_pDetailsStackWidget")->currentIndex(), 1);
        QCOMPARE(Text(q, "m_pDetailFilePathE"), QString("%1 : 2").arg(m_sTwoBlocks));
        QCOMPARE(Text(q, "m_pDetailDimensionE"), QString("(6 x 7 x 9)"));
        QCOMPARE(Text(q, "m_pDetailFileDimensionE"), QString("(6 x 7 x 8)"));
        QVERIFY(!q.findChild<QLabel*>("m_pDetailFileDimensionT")->isHidden());
        // The dialog must stay open until its last issue is resolved; two discards alone do not
        // accept it.
        QVERIFY(q.result() != QDialog::Accepted);

        Link(q, "m_pUpdateDimensionsB")->click();
        QCOMPARE(q.result(), int(QDialog::Accepted));
        // The item takes the size of block 1 in the file, so 6 x 7 x 9 becomes 6 x 7 x 8. The
        // description follows, the issue is cleared, and the grid is loaded exactly once.
        QVERIFY(pMismatch->GetDimensions() == IVector3D(6, 7, 8));
        QCOMPARE(pMismatch->GetDescription(), QString("(6 x 7 x 8)"));
        QCOMPARE(pMismatch->GetGridIssue(), qint64(-1));
        QCOMPARE(pMismatch->m_nReloads, 1);
    }

    // Many grids not found: the line names the first items of the first
    // files and counts the rest; the table still lists every item.
    void manyMissingGridsAreCounted()
    {
        QStringList qFiles;
        for (int n = 0; n < 12; ++n)
            qFiles << m_qDir.filePath(QString("gone%1.xyz").arg(n));
        // 25 items share the first file and each of the other 11 files has one, so both limits of
        // the line are passed: 20 names for a file and 10 files.
        for (int n = 0; n < 25; ++n)
            AddItem(QString("Z%1").arg(n), 0, qFiles.at(0), n, IVector3D(3, 4, 5));
        for (int n = 1; n < 12; ++n)
            AddItem(QString("F%1").arg(n), 0, qFiles.at(n), 0, IVector3D(3, 4, 5));
        CIssuesDialog q;
        q.SetSimulation(m_nSimulation);
        QStringList qFirst;
        for (int n = 0; n < 20; ++n)
            qFirst << QString("Z%1").arg(n);
        // 25 items less the 20 named leave 5 more.
        QStringList qParts{QString("%1 and 5 more (%2)").arg(qFirst.join(", "), qFiles.at(0))};
        // Files 1 to 9 join file 0 to make the ten that are named, and 12 less 10 leaves 2 more
        // files.
        for (int n = 1; n < 10; ++n)
            qParts << QString("F%1 (%2)").arg(n).arg(qFiles.at(n));
        qParts << "and 2 more files";
        QCOMPARE(Text(q, "m_pMissingGridsT"), QString("Grids not found: %1").arg(qParts.join("; ")));
        // The table's rows are made when the details are first shown.
        QCOMPARE(q.findChild<QTableWidget*>("m_pDetailsTable")->rowCount(), 0);
        // Only the items of the file now asked about are listed: 25 rows, not all 36 items.
        QCOMPARE(ShownTable(q)->rowCount(), 25);
    }

    // A block the file does not have cannot take its dimensions: the item's
    // grid is then not found.
    void updateBeyondTheBlocksTurnsIntoNotFound()
    {
        // Three outcomes of one update: block 0 exists and loads, block 5 is beyond the two blocks
        // of the file, and block 1 exists but its reload is made to fail.
        CReloadItem* pIn = AddItem("in", 1, m_sTwoBlocks, 0, IVector3D(1, 1, 1));
        CReloadItem* pBeyond = AddItem("beyond", 1, m_sTwoBlocks, 5, IVector3D(1, 1, 1));
        CReloadItem* pFails = AddItem("fails", 1, m_sTwoBlocks, 1, IVector3D(1, 1, 1));
        pFails->m_bReloadFails = true;
        CIssuesDialog q;
        q.SetSimulation(m_nSimulation);
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("%1 has different dimensions for 3 items.").arg(m_sTwoBlocks));
        QTableWidget* pTable = ShownTable(q);
        QVERIFY(!pTable->isColumnHidden(3));
        // A block the file does not have is shown with zero sizes.
        QCOMPARE(pTable->item(1, 3)->text(), QString("(0 x 0 x 0)"));
        QCOMPARE(Link(q, "m_pUpdateDimensionsB")->text(), QString("Update all dimensions"));
        Link(q, "m_pUpdateDimensionsB")->click();
        QCOMPARE(pIn->GetGridIssue(), qint64(-1));
        QVERIFY(pIn->GetDimensions() == IVector3D(3, 4, 5));
        // Without a block to read, the item changes from mismatch to not found, keeps its old
        // dimensions and is not reloaded.
        QCOMPARE(pBeyond->GetGridIssue(), qint64(0));
        QVERIFY(pBeyond->GetDimensions() == IVector3D(1, 1, 1));
        QCOMPARE(pBeyond->m_nReloads, 0);
        QCOMPARE(pFails->GetGridIssue(), qint64(0)); // its reload failed again
        QCOMPARE(q.windowTitle(), QString("Grid Not Found"));
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("%1 was not found. 2 items effected.").arg(m_sTwoBlocks));
        // The details still shown list the next issue's items at once.
        QCOMPARE(pTable->rowCount(), 2);
        QCOMPARE(pTable->item(0, 0)->text(), QString("beyond"));
        QVERIFY(pTable->isColumnHidden(3));
    }

    void browseToAnotherFile()
    {
        CScriptedPrompt qPrompt;
        const QString sGone = m_qDir.filePath("gone.xyz");
        CReloadItem* pZone = AddItem("zone", 0, sGone, 1, IVector3D(3, 4, 5));
        CReloadItem* pBlock = AddItem("block", 0, sGone, 4, IVector3D(9, 1, 1), 2);
        CIssuesDialog q;
        q.SetSimulation(m_nSimulation);

        // Cancelled, then a file that is no grid: nothing changes.
        Link(q, "m_pBrowseB")->click();
        // No file was queued for the first click, which counts as a cancelled prompt. The file
        // queued here answers the second.
        qPrompt.m_qFiles << m_qDir.filePath("notes.xyz");
        Link(q, "m_pBrowseB")->click();
        // The cancelled click records one file prompt; the second click records a file prompt and
        // then the error, which is why the error is at index 2.
        QCOMPARE(qPrompt.m_qMessages.size(), 3);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("O:Select grid file:"));
        QVERIFY(qPrompt.m_qMessages[0].endsWith(":Grid Files (*.xyz *.x *.vrt);; All Files (*)"));
        QCOMPARE(qPrompt.m_qMessages[2], QString("C:Invalid Grid File:The selected file is not a valid grid file"));
        QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), sGone);
        QCOMPARE(pZone->GetGridIssue(), qint64(0));

        // Each item keeps its block; the unstructured one takes block 0.
        qPrompt.m_qFiles << m_sTwoBlocks;
        Link(q, "m_pBrowseB")->click();
        QCOMPARE(q.result(), int(QDialog::Accepted));
        QCOMPARE(pZone->GetString("Grid.AbsoluteFileName", QString()), m_sTwoBlocks);
        // The new file has a block at index 1, so the item keeps its index and takes 6 x 7 x 8.
        QCOMPARE(pZone->GetInt("Grid.FileIndex", -1), qint64(1));
        QVERIFY(pZone->GetDimensions() == IVector3D(6, 7, 8));
        // Index 4 is not kept for this item of grid type 2. It is set to 0, and the description
        // then gives the three sizes of that block instead of a point count.
        QCOMPARE(pBlock->GetInt("Grid.FileIndex", -1), qint64(0));
        QCOMPARE(pBlock->GetDescription(), QString("(3 x 4 x 5)"));
        QCOMPARE(pBlock->m_nReloads, 1);
    }

    void decideForEachItem()
    {
        CScriptedPrompt qPrompt;
        const QString sGone = m_qDir.filePath("gone.xyz");
        CReloadItem* pFirst = AddItem("first", 0, sGone, 0, IVector3D(3, 4, 5));
        CReloadItem* pSecond = AddItem("second", 0, sGone, 0, IVector3D(3, 4, 5));
        AddItem("third", 0, sGone, 0, IVector3D(3, 4, 5));
        CIssuesDialog q;
        q.SetSimulation(m_nSimulation);
        // Narrows the question from the file's three items to the first one, so the next answer
        // applies to that item alone.
        Link(q, "m_pDecideB")->click();
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("first grid was not found"));
        QCOMPARE(q.m_qItemIdList, QVector<qint64>{pFirst->GetId()});

        // The block of the new file is picked from the list of its blocks.
        CListDialog::SetRunHook([](CListDialog& qList) {
            // Rows count from 0 like the blocks, so row 1 picks the 6 x 7 x 8 block although the
            // item had index 0.
            qList.m_qSelectedRowList = {1};
            return int(QDialog::Accepted);
        });
        qPrompt.m_qFiles << m_sTwoBlocks;
        Link(q, "m_pBrowseB")->click();
        QCOMPARE(pFirst->GetInt("Grid.FileIndex", -1), qint64(1));
        QCOMPARE(pSecond->GetGridIssue(), qint64(0));
        // Resolving one item moves on to the next of the same file, still one at a time.
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("second grid was not found"));

        // The same button leads back to the whole file. The first item is resolved by now, so two
        // are left.
        Link(q, "m_pDecideB")->click();
        QCOMPARE(Text(q, "m_pHeadlineT"), QString("%1 was not found. 2 items effected.").arg(sGone));
    }

    void continueWithoutDisplay()
    {
        const QString sGone = m_qDir.filePath("gone.xyz");
        CReloadItem* p = AddItem("kept", 0, sGone, 0, IVector3D(3, 4, 5));
        CIssuesDialog q;
        QVERIFY(Link(q, "m_pDiscardDisplayB")->isHidden());
        // The button is hidden by default and has to be asked for; setting the simulation
        // afterwards must not hide it again.
        q.ShowDiscardDisplayButton();
        q.SetSimulation(m_nSimulation);
        QVERIFY(!Link(q, "m_pDiscardDisplayB")->isHidden());
        Link(q, "m_pDiscardDisplayB")->click();
        QCOMPARE(q.result(), int(QDialog::Accepted));
        QCOMPARE(m_pSimulation->GetItemCount(), 1);
        // Only the issue is cleared. The item keeps its file name and is not reloaded, so it stays
        // in the simulation without a grid being loaded.
        QCOMPARE(p->GetGridIssue(), qint64(-1));
        QCOMPARE(p->GetString("Grid.AbsoluteFileName", QString()), sGone);
        QCOMPARE(p->m_nReloads, 0);
    }

    // The opener's loop: a closed window opens again while issues remain.
    void cannotBeLeftWithIssues()
    {
        CScriptedPrompt qPrompt;
        AddItem("lost", 0, m_qDir.filePath("gone.xyz"), 0, IVector3D(3, 4, 5));
        // Each time a dialog is run the next runner answers: the first closes the window, the
        // second discards the item. The loop therefore ends in the second round.
        qPrompt.m_qDialogRunners << [](QDialog& q) {
            q.reject();
            return int(QDialog::Rejected);
        } << [](QDialog& q) {
            q.findChild<QCommandLinkButton*>("m_pDiscardB")->click();
            // Discarding the last item has already accepted the dialog, so its own result is
            // handed back.
            return q.result();
        };
        QVERIFY(CIssuesDialog::ResolveIssues(m_nSimulation, true));
        QCOMPARE(qPrompt.m_qMessages,
                 (QStringList{"R:CIssuesDialog:Grid Not Found", "R:CIssuesDialog:Grid Not Found"}));
        QCOMPARE(m_pSimulation->GetItemCount(), 0);

        // Where no dialog can be shown the issues stay and nothing blocks.
        AddItem("lost again", 1, m_sOneBlock, 0, IVector3D(3, 4, 5));
        // Both runners are used up, so no dialog can be run. The call has to return false here
        // instead of asking again without end.
        QVERIFY(!CIssuesDialog::ResolveIssues(m_nSimulation, false));
        QCOMPARE(m_pSimulation->GetItemCount(), 1);
    }

    // Asked while a progress box of the work is open, the question is that
    // box's child, so that it shows above it.
    void askedAboveAnOpenProgressBox()
    {
        CScriptedPrompt qPrompt;
        AddItem("lost", 0, m_qDir.filePath("gone.xyz"), 0, IVector3D(3, 4, 5));
        QProgressDialog qBox("Importing", "Cancel", 0, 10);
        qBox.setWindowModality(Qt::WindowModal);
        // A progress dialog normally waits a while before it appears, so it is shown by hand and
        // the test waits until it is on screen.
        qBox.show();
        QVERIFY(QTest::qWaitForWindowExposed(&qBox));
        bool bAbove = false;
        qPrompt.m_qDialogRunners << [&bAbove, &qBox](QDialog& q) {
            // Noted while the dialog is running and checked after the call, when the dialog may no
            // longer exist.
            bAbove = q.parentWidget() == &qBox;
            q.findChild<QCommandLinkButton*>("m_pDiscardB")->click();
            return q.result();
        };
        QVERIFY(CIssuesDialog::ResolveIssues(m_nSimulation, false));
        QVERIFY(bAbove);
    }

    void closedSimulationAccepts()
    {
        CScriptedPrompt qPrompt;
        AddItem("lost", 0, m_qDir.filePath("gone.xyz"), 0, IVector3D(3, 4, 5));
        // A local copy, so that the lambda captures the id alone and not the test object.
        const qint64 nSimulation = m_nSimulation;
        qPrompt.m_qDialogRunners << [nSimulation](QDialog& q) {
            // The simulation goes away while the question is still open. The click that follows
            // must then accept the dialog although there are no items left to work on.
            CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulation, IssuesView);
            q.findChild<QCommandLinkButton*>("m_pDiscardDisplayB")->click();
            return q.result();
        };
        QVERIFY(CIssuesDialog::ResolveIssues(m_nSimulation, true));
        QVERIFY(!CSimulationManager::Instance()->GetSimulation(nSimulation));
    }
};

// Creates the QApplication that widgets need. The moc include after it is required because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestIssuesDialog)
#include "tst_issuesdialog.moc"
