// The export text of an analysis item and its saving to a file: the block
// layout read back by Python's csv module, the choice of data sources, the
// padding of short columns, flattened names, and the file written exactly or
// a clear error.
#include "analysis/analyzeitemviewer.h"
#include "support/scriptedprompt.h"
#include "support/testanalysis.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestAnalysis;

namespace {

using Columns = QMap<qint64, QVector<double>>;

// A test filter whose columns carry given names and whose listed columns
// give fewer value texts than the filter has samples.
class CExportFilter : public CTestDataFilter
{
public:
    QString GetColumnName(qint64 nColumnId) const override
    {
        return m_qNames.contains(nColumnId) ? m_qNames[nColumnId] : CTestDataFilter::GetColumnName(nColumnId);
    }
    QStringList GetValueTexts(qint64 nColumnId, bool bVisibleOnly) const override
    {
        QStringList q = CTestDataFilter::GetValueTexts(nColumnId, bVisibleOnly);
        if (m_qShort.contains(nColumnId))
            q = q.mid(0, m_qShort[nColumnId]);
        return q;
    }
    QMap<qint64, QString> m_qNames;
    QMap<qint64, int> m_qShort;
};

} // namespace

class TestAnalysisExport : public QObject
{
    Q_OBJECT

private:
    // Two sources: A and B with four samples of which the range leaves
    // three, and C with two samples.
    CTestAnalyzeItem* MakeTwoSourceItem(CExportFilter*& f1, CExportFilter*& f2)
    {
        auto* pItem = new CTestAnalyzeItem;
        f1 = new CExportFilter;
        f1->m_qNames = {{1, "A"}, {2, "B"}};
        f1->SetPropertyString("Name", "filter 1");
        f1->SetColumns(Columns{{1, {1.5, 2.25, 1e-7, 99}}, {2, {123456789, -0.5, 3, 4}}});
        f1->SetRangeFilter(1, 0, 10);
        f2 = new CExportFilter;
        f2->m_qNames = {{5, "C"}};
        f2->SetPropertyString("Name", "filter 2");
        f2->SetColumns(Columns{{5, {0.333333333, 7e12}}});
        pItem->AddDataSource(SourceOn(pItem, f1, {1, 2}));
        pItem->AddDataSource(SourceOn(pItem, f2, {5}));
        pItem->SetName("item name");
        return pItem;
    }

private slots:
    void cleanup() { ClearRegistries(); }

    void layoutReadBackByCsv()
    {
        CScriptedAnalysisDialogs qDialogs;
        CScriptedPrompt qPrompt;
        CExportFilter* f1 = nullptr;
        CExportFilter* f2 = nullptr;
        CTestAnalyzeItem* pItem = MakeTwoSourceItem(f1, f2);
        qDialogs.m_qListAnswers << QVector<qint64>{0, 1};
        const QString sText = pItem->ExportData();
        QCOMPARE(qDialogs.m_qAsked,
                 QStringList{"list|Export Data|Select datasource to export|:/Icons/Export.png|filter 1,filter 2"});
        QCOMPARE(sText, QString("# item name | filter 1 : A\tB\n1.5\t1.23457e+08\n2.25\t-0.5\n1e-07\t3\n"
                                "# item name | filter 2 : C\n0.333333\n7e+12"));

        QTemporaryDir qDir;
        const QString sPath = qDir.filePath("export.txt");
        qPrompt.m_qFiles << sPath;
        QVERIFY(CAnalyzeItemViewer::SaveExportText(sText));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"S:Export Data::Export analyze data (*.*)"});
        QFile qFile(sPath);
        QVERIFY(qFile.open(QIODevice::ReadOnly));
        const QByteArray qBytes = qFile.readAll();
        QCOMPARE(qBytes, sText.toUtf8());
        QVERIFY(!qBytes.startsWith("\xef\xbb\xbf") && !qBytes.endsWith('\n') && !qBytes.contains('\r'));

        // Python's csv module splits the file; every value must be the
        // fixture's number as %g prints it.
        const QJsonArray qBlocks{
            QJsonObject{{"header", "# item name | filter 1 : A\tB"},
                        {"rows", QJsonArray{QJsonArray{1.5, 123456789}, QJsonArray{2.25, -0.5}, QJsonArray{1e-7, 3}}}},
            QJsonObject{{"header", "# item name | filter 2 : C"},
                        {"rows", QJsonArray{QJsonArray{0.333333333}, QJsonArray{7e12}}}}};
        const QString sExpected = qDir.filePath("expected.json");
        QFile qJson(sExpected);
        QVERIFY(qJson.open(QIODevice::WriteOnly));
        qJson.write(QJsonDocument(qBlocks).toJson());
        qJson.close();
        const char* szScript = R"(
import csv, json, sys
blocks = []
with open(sys.argv[1], newline='', encoding='utf-8') as f:
    for row in csv.reader(f, delimiter='\t'):
        if row and row[0].startswith('#'):
            blocks.append({'header': '\t'.join(row), 'rows': []})
        else:
            blocks[-1]['rows'].append(row)
expected = json.load(open(sys.argv[2]))
assert len(blocks) == len(expected), (blocks, expected)
for b, e in zip(blocks, expected):
    assert b['header'] == e['header'], (b['header'], e['header'])
    assert b['rows'] == [['%g' % v for v in r] for r in e['rows']], (b['rows'], e['rows'])
print('ok')
)";
        QProcess qPython;
        qPython.start("python3", {"-c", szScript, sPath, sExpected});
        QVERIFY(qPython.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(qPython.readAllStandardError()), QString());
        QCOMPARE(qPython.readAllStandardOutput().trimmed(), QByteArray("ok"));
    }

    void blockRules()
    {
        CScriptedAnalysisDialogs qDialogs;
        CExportFilter* f1 = nullptr;
        CExportFilter* f2 = nullptr;
        CTestAnalyzeItem* pItem = MakeTwoSourceItem(f1, f2);

        // A short column is padded with "-"; a range that leaves no sample
        // gives the header alone, followed by a blank line.
        f1->m_qShort.insert(2, 1);
        f2->SetRangeFilter(5, 100, 200);
        qDialogs.m_qListAnswers << QVector<qint64>{1, 0};
        QCOMPARE(pItem->ExportData(), QString("# item name | filter 2 : C\n\n# item name | filter 1 : A\tB\n"
                                              "1.5\t1.23457e+08\n2.25\t-\n1e-07\t-"));

        // Tabs and line breaks in names become spaces; an unnamed item
        // starts "# " then " | ".
        pItem->SetName("");
        f1->SetPropertyString("Name", "fil\tter\r1");
        f1->m_qNames.insert(1, "A\nx");
        qDialogs.m_qListAnswers << QVector<qint64>{0};
        QCOMPARE(pItem->ExportData().section('\n', 0, 0), QString("#  | fil ter 1 : A x\tB"));

        // Cancelled, or nothing ticked: no text.
        QCOMPARE(pItem->ExportData(), QString());
        qDialogs.m_qListAnswers << QVector<qint64>();
        QCOMPARE(pItem->ExportData(), QString());

        // A source whose filter is gone is listed as "-" and skipped; a
        // single source exports without asking.
        pItem->AddDataSource(SourceOn(pItem, nullptr, {1}));
        qDialogs.m_qAsked.clear();
        qDialogs.m_qListAnswers << QVector<qint64>{2};
        QCOMPARE(pItem->ExportData(), QString());
        QVERIFY(qDialogs.m_qAsked.first().endsWith(",-"));
        auto* pSingle = new CTestAnalyzeItem;
        pSingle->AddDataSource(SourceOn(pSingle, f2, {5}));
        f2->SetRangeFilter(5, 1, 0);
        qDialogs.m_qAsked.clear();
        QCOMPARE(pSingle->ExportData(), QString("#  | filter 2 : C\n0.333333\n7e+12"));
        QVERIFY(qDialogs.m_qAsked.isEmpty());
        QCOMPARE((new CTestAnalyzeItem)->ExportData(), QString());
    }

    void savingFailures()
    {
        CScriptedPrompt qPrompt;
        QTemporaryDir qDir;
        // An empty text opens no dialog; a cancelled dialog writes nothing.
        QVERIFY(!CAnalyzeItemViewer::SaveExportText(QString()));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        QVERIFY(!CAnalyzeItemViewer::SaveExportText("a"));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);

        // A file that cannot be opened, and a device that takes no bytes.
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles << qDir.filePath("missing/folder/export.txt") << "/dev/full";
        QVERIFY(!CAnalyzeItemViewer::SaveExportText("a\tb"));
        QVERIFY(!CAnalyzeItemViewer::SaveExportText("a\tb"));
        QCOMPARE(qPrompt.m_qMessages.size(), 4);
        QCOMPARE(qPrompt.m_qMessages[1], QString("C:Export Data:Failed to open the selected file for writing"));
        QCOMPARE(qPrompt.m_qMessages[3], QString("C:Export Data:Failed to write the selected file: /dev/full"));

        // A file written before is replaced whole.
        const QString sPath = qDir.filePath("old.txt");
        QFile qOld(sPath);
        QVERIFY(qOld.open(QIODevice::WriteOnly));
        qOld.write("a much longer text than the new one\r\n");
        qOld.close();
        qPrompt.m_qFiles << sPath;
        QVERIFY(CAnalyzeItemViewer::SaveExportText(QString::fromUtf8("# Wärme | f : T\n1")));
        QVERIFY(qOld.open(QIODevice::ReadOnly));
        QCOMPARE(qOld.readAll(), QString::fromUtf8("# Wärme | f : T\n1").toUtf8());
    }
};

QTEST_MAIN(TestAnalysisExport)
#include "tst_analysisexport.moc"
