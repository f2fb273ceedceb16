// The column dialog: picks in order with role labels, the largest and
// smallest counts, undo, the text filter, and its candidates and rules taken
// from a data filter and an analysis item, run through the dialog layer.
#include "analysis/datasourcedialog.h"
#include "analysis/scatter2ditem.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

using namespace TestAnalysis;

// Widgets are looked up by object name, so a rename in the dialog must be repeated here and in
// Run.
QTreeWidget* Tree(CDataSourceDialog& q)
{
    return q.findChild<QTreeWidget*>("m_pDataTree");
}

// The nodes' texts, a "+" after each checked one, visible nodes only.
QString Nodes(CDataSourceDialog& q)
{
    QStringList qTexts;
    // Only top-level nodes are read. Hidden ones are left out of the text but still keep their
    // index, and it is that index that "cN" in a script refers to.
    for (int i = 0; i < Tree(q)->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* p = Tree(q)->topLevelItem(i);
        if (!p->isHidden())
            qTexts << p->text(0) + (p->checkState(0) == Qt::Checked ? "+" : "");
    }
    return qTexts.join('|');
}

// Runs a script of blank-separated steps: "cN" clicks node N's box, "U" undo,
// "O" OK, "f=text" types a filter text.
void Run(CDataSourceDialog& q, const QString& sScript)
{
    // Splitting at blanks means a filter text cannot contain one, and skipping empty parts makes
    // an empty script run no step at all.
    for (const QString& sStep : sScript.split(' ', Qt::SkipEmptyParts)) {
        if (sStep.startsWith('c')) {
            QTreeWidgetItem* p = Tree(q)->topLevelItem(sStep.mid(1).toInt());
            // Toggling the check state in code makes the tree report an item change without a
            // mouse event, so the dialog has to react to that change for a step to count.
            p->setCheckState(0, p->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        } else if (sStep == "U") {
            // click() does nothing on a disabled button, so such a step would leave the dialog as
            // it was.
            q.findChild<QPushButton*>("m_pUndoB")->click();
        } else if (sStep == "O") {
            q.findChild<QPushButton*>("m_pOKB")->click();
        } else if (sStep.startsWith("f=")) {
            // setText() emits textChanged but not textEdited, so the filter must follow the
            // former. A bare "f=" sets an empty text and clears the filter.
            q.findChild<QLineEdit*>("m_pFilterE")->setText(sStep.mid(2));
        }
    }
}

} // namespace

// The dialog gets no event loop in these tests: steps are run directly on it and checked right
// after, so each change must take effect synchronously.
class TestDataSourceDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs after each data row as well as after each plain test, so filters and items registered
    // by one do not reach the next.
    void cleanup() { ClearRegistries(); }

    // A largest count of -1 means no limit. The expected title names the role or number of the
    // next pick and loses its suffix once the largest count is reached. Results 0 and 1 are
    // QDialog's Rejected and Accepted.
    void picks_data()
    {
        QTest::addColumn<QStringList>("qRoles");
        QTest::addColumn<int>("nMin");
        QTest::addColumn<int>("nMax");
        QTest::addColumn<QList<qint64>>("qInitial");
        QTest::addColumn<QString>("sScript");
        QTest::addColumn<QList<qint64>>("qSet");
        QTest::addColumn<QString>("sNodes");
        QTest::addColumn<QString>("sTitle");
        QTest::addColumn<QStringList>("qMessages");
        QTest::addColumn<int>("nResult");
        const QStringList qXY{"X", "Y"};
        const QStringList qNone;
        // Roles follow the order of picking, not the place in the tree: the last node is picked
        // first and becomes X.
        QTest::newRow("X/Y first pick") << qXY << 2 << 2 << QList<qint64>{} << "c2" << QList<qint64>{30}
                                        << "Pressure|Mach|Density (X)+" << "Pick - Y" << qNone << 0;
        QTest::newRow("X/Y two picks") << qXY << 2 << 2 << QList<qint64>{} << "c2 c0" << QList<qint64>{30, 10}
                                       << "Pressure (Y)+|Mach|Density (X)+" << "Pick" << qNone << 0;
        // With the largest count at 2, a third click changes nothing and its box ends up unchecked
        // again.
        QTest::newRow("X/Y third refused") << qXY << 2 << 2 << QList<qint64>{} << "c2 c0 c1"
                                           << QList<qint64>{30, 10} << "Pressure (Y)+|Mach|Density (X)+" << "Pick"
                                           << qNone << 0;
        // Removing the first pick moves the rest up: 30 goes, 10 turns from Y into X, and the
        // title asks for Y again.
        QTest::newRow("X/Y uncheck X") << qXY << 2 << 2 << QList<qint64>{} << "c2 c0 c2" << QList<qint64>{10}
                                       << "Pressure (X)+|Mach|Density" << "Pick - Y" << qNone << 0;
        // With a largest count of 1 a second click replaces the pick instead of being refused.
        QTest::newRow("largest 1 moves") << qNone << 1 << 1 << QList<qint64>{10} << "c1"
                                         << QList<qint64>{20} << "Pressure|Mach (1)+|Density" << "Pick" << qNone << 0;
        QTest::newRow("largest 1 unchecks") << qNone << 1 << 1 << QList<qint64>{10} << "c0" << QList<qint64>{}
                                            << "Pressure|Mach|Density" << "Pick - 1" << qNone << 0;
        // Without role names the labels are numbers from 1. With no limit the title keeps asking,
        // here for number 4 after three picks.
        QTest::newRow("no limit, numbers") << qNone << 1 << -1 << QList<qint64>{} << "c1 c0 c2"
                                           << QList<qint64>{20, 10, 30} << "Pressure (2)+|Mach (1)+|Density (3)+"
                                           << "Pick - 4" << qNone << 0;
        QTest::newRow("largest 0") << qNone << 0 << 0 << QList<qint64>{} << "c0 c1" << QList<qint64>{}
                                   << "Pressure|Mach|Density" << "Pick" << qNone << 0;
        // Ids that are not candidates are dropped only from the end: 98 and 97 go, while 99 stays
        // because 20 follows it. It holds place 2 without a node, so Mach is third and, with just
        // two role names, is labelled by number.
        QTest::newRow("trailing non-candidates") << qXY << 2 << 2 << QList<qint64>{10, 99, 20, 98, 97} << ""
                                                 << QList<qint64>{10, 99, 20} << "Pressure (X)+|Mach (3)+|Density"
                                                 << "Pick - 4" << qNone << 0;
        QTest::newRow("undo third pick") << qNone << 1 << -1 << QList<qint64>{} << "c0 c1 c2 U"
                                         << QList<qint64>{10, 20} << "Pressure (1)+|Mach (2)+|Density" << "Pick - 3"
                                         << qNone << 0;
        QTest::newRow("undo on empty set") << qXY << 2 << 2 << QList<qint64>{} << "U" << QList<qint64>{}
                                           << "Pressure|Mach|Density" << "Pick - X" << qNone << 0;
        // Too few picks bring a message and leave both the pick and the result as they were.
        QTest::newRow("OK with too few") << qXY << 2 << 2 << QList<qint64>{} << "c0 O" << QList<qint64>{10}
                                         << "Pressure (X)+|Mach|Density" << "Pick - Y"
                                         << QStringList{"C:No Selection:Not enough data was selected"} << 0;
        QTest::newRow("OK accepts") << qXY << 2 << 2 << QList<qint64>{} << "c0 c1 O" << QList<qint64>{10, 20}
                                    << "Pressure (X)+|Mach (Y)+|Density" << "Pick" << qNone << 1;
        QTest::newRow("smallest 0 accepts empty") << qNone << 0 << -1 << QList<qint64>{} << "O" << QList<qint64>{}
                                                  << "Pressure|Mach|Density" << "Pick - 1" << qNone << 1;
        // Filtering hides nodes but does not touch the picks, so Mach keeps its X label.
        QTest::newRow("filter ignores case") << qXY << 2 << 2 << QList<qint64>{20} << "f=MAC"
                                             << QList<qint64>{20} << "Mach (X)+" << "Pick - Y" << qNone << 0;
        QTest::newRow("filter cleared") << qXY << 2 << 2 << QList<qint64>{20} << "f=MAC f="
                                        << QList<qint64>{20} << "Pressure|Mach (X)+|Density" << "Pick - Y" << qNone
                                        << 0;
    }
    void picks()
    {
        QFETCH(QStringList, qRoles);
        QFETCH(int, nMin);
        QFETCH(int, nMax);
        QFETCH(QList<qint64>, qInitial);
        QFETCH(QString, sScript);
        QFETCH(QList<qint64>, qSet);
        QFETCH(QString, sNodes);
        QFETCH(QString, sTitle);
        QFETCH(QStringList, qMessages);
        QFETCH(int, nResult);
        // Created before the dialog so that it is there to record the message an OK with too few
        // picks raises.
        CScriptedPrompt qPrompt;
        CDataSourceDialog q;
        q.SetTitle("Pick");
        q.SetSources({10, 20, 30}, {"Pressure", "Mach", "Density"}, {}, qRoles, nMin, nMax, qInitial);
        Run(q, sScript);
        // value(0) gives an empty list when there is no set, so this line alone does not tell no
        // set from an empty one.
        QCOMPARE(q.GetSelections().value(0), qSet);
        QCOMPARE(Nodes(q), sNodes);
        QCOMPARE(q.windowTitle(), sTitle);
        QCOMPARE(qPrompt.m_qMessages, qMessages);
        QCOMPARE(q.result(), nResult);
    }

    // Several sets: OK steps to the next set once the current one holds
    // enough, Undo on an empty set steps back to the previous one with its
    // picks, OK on the last set accepts.
    void severalSets()
    {
        CScriptedPrompt qPrompt;
        CDataSourceDialog q;
        q.SetTitle("Pick");
        q.SetSources({10, 20, 30}, {"Pressure", "Mach", "Density"}, {}, {"X", "Y"}, 2, 2, {});
        q.SetSelectionSetCount(2);
        // Two picks meet the smallest count, so OK moves on to the empty second set and the result
        // stays 0.
        Run(q, "c0 c1 O");
        QCOMPARE(q.result(), 0);
        QCOMPARE(Nodes(q), QString("Pressure|Mach|Density"));
        Run(q, "U");
        QCOMPARE(Nodes(q), QString("Pressure (X)+|Mach (Y)+|Density"));
        // The first OK leaves the restored first set unchanged; the picks after it go to the
        // second set as {30, 10}.
        Run(q, "O c2 c0 O");
        QCOMPARE(q.result(), int(QDialog::Accepted));
        QCOMPARE(q.GetSelections(), (QList<QList<qint64>>{{10, 20}, {30, 10}}));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // Without a base title the suffix alone is the title.
    void noBaseTitle()
    {
        CDataSourceDialog q;
        q.SetSources({10, 20}, {"Pressure", "Mach"}, {}, {"X", "Y"}, 2, 2, {});
        Run(q, "c1");
        QCOMPARE(q.windowTitle(), QString(" - Y"));
    }

    // Candidates from a filter, rules from an item; an unknown filter keeps
    // the candidates and an unknown item rejects the dialog.
    void filterAndItem()
    {
        auto* pFilter = new CTestDataFilter(7, 1);
        pFilter->SetColumns({{0, {1.0}}, {3, {2.0}}});
        auto* pItem = static_cast<CScatter2DItem*>(Items()->CreateItem(4));
        CDataSourceDialog q;
        q.SelectFilter(pFilter->GetId(), true);
        QCOMPARE(Nodes(q), QString("Var0|Var3"));
        q.SelectFilter(pFilter->GetId(), false);
        // With false as second argument two more nodes, "Filter Type" and one without text, come
        // before the columns, which shifts the column indices by two.
        QCOMPARE(Nodes(q), QString("Filter Type||Var0|Var3"));
        // The flag is ignored along with the unknown id: the two leading nodes stay although true
        // is passed.
        q.SelectFilter(-5, true);
        QCOMPARE(Nodes(q), QString("Filter Type||Var0|Var3"));
        q.SetTitle("Select data coordinates");
        CDataSource qSource(pItem->GetId(), pFilter->GetId());
        qSource.SetVariableIds({3}, 0);
        // Brings in the roles of the item and the picks of the source together: column 3 becomes X
        // and the title asks for Y.
        q.SetDataSource(qSource);
        QCOMPARE(Nodes(q), QString("Filter Type||Var0|Var3 (X)+"));
        QCOMPARE(q.windowTitle(), QString("Select data coordinates - Y"));
        QCOMPARE(q.result(), int(QDialog::Rejected));
        // The result is already Rejected, so it is set to Accepted first; otherwise the check
        // after the unknown item would prove nothing.
        q.setResult(QDialog::Accepted);
        q.SetAnalyzeItem(424242, {0});
        QCOMPARE(q.result(), int(QDialog::Rejected));
        QCOMPARE(q.GetSelections().value(0), QList<qint64>{3});
    }

    // The program's own column question runs the dialog through the prompt
    // layer and answers the first set; cancelled or for a gone item, nothing.
    void columnQuestion()
    {
        CScriptedPrompt qPrompt;
        auto* pFilter = new CTestDataFilter(7, 1);
        pFilter->SetColumns({{0, {1.0}}, {3, {2.0}}, {5, {3.0}}});
        CAnalyzeItem* pItem = Items()->CreateItem(4);
        // Serves one dialog only. The second question below finds no runner left and counts as
        // cancelled.
        qPrompt.m_qDialogRunners << [](QDialog& qDialog) {
            auto& q = static_cast<CDataSourceDialog&>(qDialog);
            Run(q, "c1 O");
            return q.result();
        };
        // Passed in as the initial pick and overwritten with the answer: 5 is already X, the
        // script adds node 1, column 3, as Y.
        QVector<qint64> qColumns{5};
        QVERIFY(AnalysisDialogs()->SelectColumns("Select data coordinates", pFilter->GetId(), true, pItem->GetId(),
                                                 qColumns));
        QCOMPARE(qColumns, (QVector<qint64>{5, 3}));
        // The title is recorded before the runner's click, when only column 5 is picked, hence the
        // suffix for Y.
        QCOMPARE(qPrompt.m_qMessages.first(), QString("R:CDataSourceDialog:Select data coordinates - Y"));
        QVERIFY(!AnalysisDialogs()->SelectColumns("Select data coordinates", pFilter->GetId(), true, pItem->GetId(),
                                                  qColumns));
        QCOMPARE(qColumns, (QVector<qint64>{5, 3}));
        QVERIFY(!AnalysisDialogs()->SelectColumns("Select data coordinates", pFilter->GetId(), true, 424242,
                                                  qColumns));
        // One message for each of the first two questions; the unknown item is turned down before
        // a dialog is run.
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestDataSourceDialog)
#include "tst_datasourcedialog.moc"
