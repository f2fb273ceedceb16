// The release-notes window: how a block of note lines is formatted, the
// blank paragraph between blocks, and the window as it opens.
#include "mainwindow/whatsnew.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {

// One line per paragraph: its text, "|b" when bold.
QStringList Paragraphs(const QTextEdit& qEdit)
{
    // Returns the paragraphs in document order, with blank ones as empty strings, so a test can
    // compare the whole layout with one list.
    QStringList q;
    for (QTextBlock b = qEdit.document()->begin(); b.isValid(); b = b.next()) {
        // An empty paragraph has no fragments, so begin() equals end() and must be tested before
        // the first fragment is read. Only that first fragment decides the mark.
        const bool bBold = b.begin() != b.end() && b.begin().fragment().charFormat().fontWeight() == QFont::Bold;
        q << b.text() + (bBold ? "|b" : "");
    }
    return q;
}

} // namespace

class TestWhatsNew : public QObject
{
    Q_OBJECT
private slots:
    void formatsBlocks()
    {
        QTextEdit qEdit;
        // The first line of a block gains a colon and turns bold: "v1.9" becomes "v1.9:". Later
        // lines that end in a colon are bold as they stand, and trailing blanks go, so "  fixed:
        // " gives "  fixed:". Other lines get a dash after their indent: "    faster grids"
        // becomes "    - faster grids".
        CWhatsNew::FillReleaseNoteView(&qEdit, {{"v2.0 (Released May 2030)", "Meshes:", "  Pre-processing:",
                                                 "    faster grids", "  two blanks", "no blanks"},
                                                {"v1.9", "  fixed:  ", "one"}});
        QCOMPARE(Paragraphs(qEdit), QStringList({"v2.0 (Released May 2030):|b", "Meshes:|b", "  Pre-processing:|b",
                                                 "    - faster grids", "  - two blanks", "- no blanks", "",
                                                 "v1.9:|b", "  fixed:|b", "- one"}));
        // Filling must leave the cursor at the start, so that the view does not open at its end.
        QCOMPARE(qEdit.textCursor().position(), 0);
    }

    void opensOnTheFeatures()
    {
        CWhatsNew qDialog;
        QCOMPARE(qDialog.windowTitle(), QString("Whats New"));
        auto* pStack = qDialog.findChild<QTabWidget*>("m_pStack");
        QCOMPARE(pStack->currentIndex(), 0);
        QCOMPARE(pStack->tabText(0), QString("Features"));
        QCOMPARE(pStack->tabText(1), QString("Bug Fixes"));
        auto* pFeatures = qDialog.findChild<QTextEdit*>("m_pFeaturesT");
        QVERIFY(pFeatures->isReadOnly());
        QCOMPARE(pFeatures->textCursor().position(), 0);
        // This release's heading, in the newest form, and nothing after the last block.
        const QStringList qLines = Paragraphs(*pFeatures);
        QVERIFY(qLines.first().startsWith("v0.1 (Released "));
        QVERIFY(qLines.first().endsWith("):|b"));
        QVERIFY(!qLines.last().isEmpty());
        QVERIFY(!qDialog.findChild<QTextEdit*>("m_pBugsT")->isReadOnly());
        qDialog.show();
        // A dialog that was never finished has the result 0, which is Rejected, so Accepted can
        // only come from this click.
        qDialog.findChild<QPushButton*>("m_pCloseB")->click();
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
    }
};

QTEST_MAIN(TestWhatsNew)
#include "tst_whatsnew.moc"
