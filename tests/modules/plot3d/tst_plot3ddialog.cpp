// The PLOT3D data dialog driven through its buttons, with scripted file and
// block choosers: a file set with a Q file series, the checks of OK, and the
// list dialog that the block choice uses.

#include "docks/listdialog.h"
#include "grid/gridmanager.h"
#include "modules/plot3d/plot3ddialog.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

// Builds small PLOT3D files once with a Python script, then calls the dialogs' slots directly,
// without showing a dialog or running its event loop. Questions to the user go through static
// hooks: the file chooser takes its answers from m_qFiles, and a CListDialog run hook, set and
// cleared by the test that needs it, stands in for the block list. A CScriptedPrompt collects
// messages as "kind:title:text". A test of the data dialog therefore queues its answers first,
// clicks, and then compares the file packs, the dialog's result and the last message.
class TestPlot3DDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QStringList m_qFiles; // answers of the file chooser, in order
    // Captions the chooser was called with; the list grows across tests, so look at last() rather
    // than at its size.
    QStringList m_qCaptions;

private slots:
    // Qt Test runs this once before the tests, and a failure here keeps them from running. Each
    // record in the files has its byte count as a 4-byte little-endian integer before and after
    // it. All coordinates are 1.0, so the blocks differ by their dimensions alone.
    void initTestCase()
    {
        // Three blocks, the last one flat; a Q series of the first two
        // blocks' grid; a Q file of another grid.
        const char* szScript = R"(
import struct, sys
def rec(f, b): f.write(struct.pack('<i', len(b)) + b + struct.pack('<i', len(b)))
def grid(name, dims):
    with open(name, 'wb') as f:
        rec(f, struct.pack('<i', len(dims)))
        rec(f, struct.pack('<%di' % (3 * len(dims)), *[n for d in dims for n in d]))
        for d in dims:
            n = d[0] * d[1] * d[2]
            rec(f, struct.pack('<%df' % (3 * n), *([1.0] * 3 * n)))
def q(name, dims):
    with open(name, 'wb') as f:
        rec(f, struct.pack('<i', len(dims)))
        rec(f, struct.pack('<%di' % (3 * len(dims)), *[n for d in dims for n in d]))
        for d in dims:
            n = d[0] * d[1] * d[2]
            rec(f, struct.pack('<4f', 0.5, 1.0, 1e6, 0.0))
            rec(f, struct.pack('<%df' % (5 * n), *([1.0] * 5 * n)))
g = [(3, 2, 2), (2, 2, 2), (4, 3, 1)]
grid('grid.xyz', g)
q('run.1.q', g); q('run.2.q', g)
q('other.q', [(3, 2, 2)])
)";
        QFile qScript(m_qDir.filePath("make.py"));
        QVERIFY(qScript.open(QIODevice::WriteOnly));
        qScript.write(szScript);
        // Closing flushes the script to disk before Python opens it.
        qScript.close();
        QProcess qProcess;
        // The script opens its files by bare names, so the working directory decides where they
        // land.
        qProcess.setWorkingDirectory(m_qDir.path());
        qProcess.start("python3", {"make.py"});
        QVERIFY(qProcess.waitForFinished() && qProcess.exitCode() == 0);

        // An exhausted queue answers with an empty name, as a cancelled file dialog does.
        CPlot3DDialog::SetFileChooser([this](const QString& sCaption, const QString&, const QString&) {
            m_qCaptions << sCaption;
            return m_qFiles.isEmpty() ? QString() : m_qFiles.takeFirst();
        });
    }

    // Walks one dialog through its states in order; each step builds on the file set the previous
    // one left.
    void buildsFileSetsAndChecksThemOnOK()
    {
        CScriptedPrompt qPrompt;
        // The block chooser keeps the first two (3-D) blocks.
        CListDialog::SetRunHook([](CListDialog& qDialog) {
            // Rows 0 and 1 are the blocks 3x2x2 and 2x2x2. Row 2 is 4x3x1, and taking it too would
            // mix flat and 3-D blocks, which the block choice refuses.
            qDialog.SetSelectedRows({0, 1});
            // The OK slot is what turns the table's selection into m_qSelectedRowList; returning
            // Accepted alone would not fill it.
            qDialog.on_m_pOKB_clicked();
            return int(QDialog::Accepted);
        });
        CPlot3DDialog qDialog;
        // One answer per click, in this order: the grid for the first click, the Q file for the
        // next.
        m_qFiles = QStringList{m_qDir.filePath("grid.xyz"), m_qDir.filePath("other.q")};
        qDialog.SlotPushButtonClicked(QPoint(0, -1), 0);
        QCOMPARE(m_qCaptions.last(), QString("Select Grid File"));
        QCOMPARE(qDialog.m_qGridFilePacks.size(), 1);
        QCOMPARE(qDialog.m_qGridFilePacks[0].GetIntVector("FileIndexList", {}), (QVector<qint64>{0, 1}));
        QCOMPARE(CPlot3DDialog::RowText(qDialog.m_qGridFilePacks[0], 0),
                 m_qDir.filePath("grid.xyz") + "\t(2 / 3 grids)");
        // The first set gets id 1, and the later clicks pass that id as the y of their QPoint; y =
        // -1 above asked for a new set.
        QCOMPARE(qDialog.m_qSetIds, QVector<qint64>{1});

        // A Q file of another grid is refused on OK; the dialog stays open.
        qDialog.SlotPushButtonClicked(QPoint(1, 1), 1);
        qDialog.on_m_pOKB_clicked();
        // A QDialog's result starts as Rejected, so this only shows that OK did not accept; the
        // message below shows why.
        QCOMPARE(qDialog.result(), int(QDialog::Rejected));
        QCOMPARE(qPrompt.m_qMessages.last(), "C:Dimensions Mismatch:Q file " + m_qDir.filePath("other.q") +
                                                 " does not match its grid file");

        // The series of the grid's own Q file offers transient reading.
        m_qFiles = QStringList{m_qDir.filePath("run.1.q")};
        // Replaces other.q in the same set. Only run.1.q is named; the dialog finds run.2.q
        // itself, hence the 2 files in the check box text.
        qDialog.SlotPushButtonClicked(QPoint(1, 1), 1);
        // isHidden() is used because isVisible() would be false for any child of a dialog that was
        // never shown.
        QVERIFY(!qDialog.GetTransientCheckBox()->isHidden());
        QCOMPARE(qDialog.GetTransientCheckBox()->text(), QString("Read transient data (2 files)"));
        qDialog.GetTransientCheckBox()->setChecked(true);
        qDialog.on_m_pOKB_clicked();
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        QVERIFY(qDialog.m_bReadTransient);

        // Removing the set leaves no valid grid: OK refuses.
        qDialog.setResult(QDialog::Rejected);
        qDialog.SlotPushButtonClicked(QPoint(0, 1), 0);
        QVERIFY(qDialog.m_qGridFilePacks.isEmpty());
        qDialog.on_m_pOKB_clicked();
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Grid File:Please select a valid grid file"));
        // Meaningful only because the result was put back to Rejected after the earlier OK had
        // accepted.
        QCOMPARE(qDialog.result(), int(QDialog::Rejected));

        // A file that is no grid at all is refused when chosen.
        m_qFiles = QStringList{m_qDir.filePath("make.py")};
        qDialog.SlotPushButtonClicked(QPoint(0, -1), 0);
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Invalid file:The selected file could not be identified"));
        // The hook is static and would otherwise answer the block lists of later tests.
        CListDialog::SetRunHook({});
    }

    // A hand-edited display file's block index that is no whole number from
    // 0 up (huge, negative, a fraction, text) becomes a wrong index, which
    // OK refuses; it never turns into some other block.
    void displayFileBlockIndexes_data()
    {
        // sIndex is pasted into the file as raw JSON, so quotes in it make a JSON string; nRead is
        // the index expected in the pack.
        QTest::addColumn<QString>("sIndex");
        QTest::addColumn<qint64>("nRead");
        QTest::addRow("one") << "1" << qint64(1);
        QTest::addRow("1e300") << "1e300" << qint64(-1);
        QTest::addRow("-1e300") << "-1e300" << qint64(-1);
        // Cut down to 64 bits this value would be 0, a valid block, so a wrapping conversion would
        // go unnoticed by OK.
        QTest::addRow("2^64") << "18446744073709551616" << qint64(-1);
        // Truncation would give 1, the block of the valid row.
        QTest::addRow("a fraction") << "1.5" << qint64(-1);
        QTest::addRow("text") << "\"1\"" << qint64(-1);
        // Qt's default conversion of a JSON null to a number gives 0, again a valid block.
        QTest::addRow("null") << "null" << qint64(-1);
    }
    // The first index is a valid 0 in each row, so the second alone decides. With 1 the set holds
    // two 3-D blocks and OK accepts it.
    void displayFileBlockIndexes()
    {
        QFETCH(QString, sIndex);
        QFETCH(qint64, nRead);
        CScriptedPrompt qPrompt;
        const QString sGrid = m_qDir.filePath("grid.xyz");
        const QString sDisplay = m_qDir.filePath("index.disp");
        QFile qFile(sDisplay);
        QVERIFY(qFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The two-argument arg() fills both places in one pass, so a percent sign in the path is
        // not taken for a placeholder.
        qFile.write(QString("{\"version\": 1, \"userCustomSettings\": {\"dataFiles.gridFile\": \"%1\", "
                            "\"dataFiles.gridFileIndexList\": [0, %2]}}")
                        .arg(sGrid, sIndex)
                        .toUtf8());
        qFile.close();
        CPlot3DDialog qDialog;
        m_qFiles = QStringList{sDisplay};
        qDialog.SlotPushButtonClicked(QPoint(4, 0), 0);
        // A wrong index does not stop the set from being added; it is kept as -1 and refused at
        // OK.
        QCOMPARE(qDialog.m_qGridFilePacks.size(), 1);
        QCOMPARE(qDialog.m_qGridFilePacks[0].GetIntVector("FileIndexList", {}), (QVector<qint64>{0, nRead}));
        qDialog.on_m_pOKB_clicked();
        if (nRead < 0) {
            QCOMPARE(qDialog.result(), int(QDialog::Rejected));
            QCOMPARE(qPrompt.m_qMessages.last(), "C:Grid File:Block index exceeds grid size in " + sGrid);
        } else {
            QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        }
    }

    // A display file naming a key twice, or keys that hold raw NUL bytes
    // (which Qt takes for one key), is refused here as it is when read for
    // the view: neither names data files.
    void ambiguousDisplayFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("qSettings");
        static const char s_szNulKeys[] = "{\"dataFiles.gridFile\": \"%1\", \"a\0x\": 1, \"a\0y\": 2}";
        // Both entries get the same path, so it is the repeated key that counts, not a conflict of
        // values.
        QTest::addRow("repeated key") << QByteArray("{\"dataFiles.gridFile\": \"%1\", \"dataFiles.gridFile\": \"%1\"}");
        // The length is passed because the text holds NUL bytes, at which the constructor would
        // otherwise stop; the minus one drops the literal's own terminator.
        QTest::addRow("raw NUL keys") << QByteArray(s_szNulKeys, int(sizeof s_szNulKeys) - 1);
    }
    void ambiguousDisplayFileIsRefused()
    {
        QFETCH(QByteArray, qSettings);
        CScriptedPrompt qPrompt;
        const QString sDisplay = m_qDir.filePath("ambiguous.disp");
        QFile qFile(sDisplay);
        QVERIFY(qFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Written as a QByteArray, which carries its length, so the NUL bytes reach the file.
        // replace() fills every %1, both of them in the repeated-key row.
        qFile.write("{\"version\": 1, \"userCustomSettings\": "
                    + qSettings.replace("%1", m_qDir.filePath("grid.xyz").toUtf8()) + "}");
        qFile.close();
        CPlot3DDialog qDialog;
        m_qFiles = QStringList{sDisplay};
        qDialog.SlotPushButtonClicked(QPoint(4, 0), 0);
        QVERIFY(qDialog.m_qGridFilePacks.isEmpty());
        QCOMPARE(qPrompt.m_qMessages.last(), QString("W:Display File:Invalid display file format:\n") + sDisplay);
    }

    // A display file whose grid is nowhere (not where it names it, not
    // beside it), or that names none: the message names the display file
    // and the grid it looked for.
    void displayFileWithoutItsGridIsNamed_data()
    {
        QTest::addColumn<QByteArray>("qSettings");
        QTest::addColumn<QString>("sReason");
        // No combxyz.bin lies in the temporary directory either, so looking beside the display
        // file fails too.
        QTest::addRow("grid gone") << QByteArray("{\"dataFiles.gridFile\": \"/gone/away/combxyz.bin\"}")
                                   << QString("/gone/away/combxyz.bin was not found");
        QTest::addRow("no grid") << QByteArray("{}") << QString("it names none");
    }
    void displayFileWithoutItsGridIsNamed()
    {
        QFETCH(QByteArray, qSettings);
        QFETCH(QString, sReason);
        CScriptedPrompt qPrompt;
        const QString sDisplay = m_qDir.filePath("gridless.disp");
        QFile qFile(sDisplay);
        QVERIFY(qFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        qFile.write("{\"version\": 1, \"userCustomSettings\": " + qSettings + "}");
        qFile.close();
        CPlot3DDialog qDialog;
        m_qFiles = QStringList{sDisplay};
        qDialog.SlotPushButtonClicked(QPoint(4, 0), 0);
        QVERIFY(qDialog.m_qGridFilePacks.isEmpty());
        QCOMPARE(qPrompt.m_qMessages.last(), QString("W:Display File:Display file %1 does not reference an accessible "
                                                     "grid file: %2.")
                                                 .arg(sDisplay, sReason));
    }

    // Accepting the three preselected rows mixes two 3-D blocks with a flat one, so
    // SelectGridFromFile returns nothing although the list itself was accepted.
    void blockChoiceOfMixedDimensionalityIsRefused()
    {
        CScriptedPrompt qPrompt;
        CListDialog::SetRunHook([](CListDialog& qDialog) {
            qDialog.on_m_pOKB_clicked(); // all rows are pre-selected
            return int(QDialog::Accepted);
        });
        QVERIFY(SelectGridFromFile(m_qDir.filePath("grid.xyz")).isEmpty());
        QCOMPARE(qPrompt.m_qMessages.last(),
                 QString("C:Dimensionality Mismatch:The dimensionality of the grids in the selected file is inconsistent."));
        QVERIFY(SelectGridFromFile(QString()).isEmpty());
        QVERIFY(SelectGridFromFile(m_qDir.filePath("other.q")).isEmpty());
        QCOMPARE(qPrompt.m_qMessages.last(), QString("C:Grid File Error:The selected file is not valid grid file"));
        // SelectZoneGrid looks a block up by its dimensions and returns its index from 0: 2x2x2 is
        // the second of the file, hence 1, and dimensions that no block has give -1.
        QCOMPARE(SelectZoneGrid(m_qDir.filePath("grid.xyz"), IVector3D(2, 2, 2)), qint64(1));
        QCOMPARE(SelectZoneGrid(m_qDir.filePath("grid.xyz"), IVector3D(9, 9, 9)), qint64(-1));
        CListDialog::SetRunHook({});
    }

    void listDialogRowsFilterAndResult()
    {
        CListDialog qDialog;
        QStringList qPaths{"/a/1.disp", "/a/2.disp", "/a/3.disp", "/a/4.disp", "/a/5.disp"};
        QStringList qNames{"1.disp", "2.disp", "3.disp", "4.disp", "5.disp"};
        // SetItems changes the caller's lists: the current entry moves to the front and the others
        // keep their order.
        qDialog.SetItems(qPaths, qNames, "/a/4.disp");
        QCOMPARE(qNames, (QStringList{"4.disp", "1.disp", "2.disp", "3.disp", "5.disp"}));
        // 75 is QFont::Bold on the 0 to 99 weight scale; the current entry is drawn bold.
        QCOMPARE(qDialog.GetTable()->item(0, 0)->font().weight(), 75);
        // A current path that is not in the list is added in front, shown by its file name with
        // the full path as tool tip.
        qDialog.SetItems(qPaths, qNames, "/b/new.disp");
        QCOMPARE(qNames.first(), QString("new.disp"));
        QCOMPARE(qDialog.GetTable()->item(0, 0)->toolTip(), QString("/b/new.disp"));

        qDialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
        qDialog.SetSelectedRows({1, 2});
        qDialog.SetFilterVisible(true, Qt::CaseSensitive);
        qDialog.GetFilterEdit()->setText("1.DISP");
        // The names are in lower case, so a case-sensitive "1.DISP" matches none of them.
        QVERIFY(qDialog.GetTable()->isRowHidden(1));
        qDialog.SetFilterVisible(true, Qt::CaseInsensitive);
        qDialog.GetFilterEdit()->setText("3.disp");
        qDialog.on_m_pOKB_clicked();
        // Neither selected row matches "3.disp". Rows hidden by the filter are left out of the
        // result but stay selected, so clearing the filter brings 1 and 2 back on the next OK.
        QCOMPARE(qDialog.m_qSelectedRowList, QVector<qint64>{});
        qDialog.GetFilterEdit()->setText("");
        qDialog.on_m_pOKB_clicked();
        QCOMPARE(qDialog.m_qSelectedRowList, (QVector<qint64>{1, 2}));
        QVERIFY(!qDialog.IsCheckBoxChecked());
    }
};

// The QApplication has to exist before any widget is made. Qt Test gets the arguments too, so a
// single test can be named on the command line.
int main(int argc, char** argv)
{
    QApplication qApplication(argc, argv);
    TestPlot3DDialog qTest;
    return QTest::qExec(&qTest, argc, argv);
}
#include "tst_plot3ddialog.moc"
