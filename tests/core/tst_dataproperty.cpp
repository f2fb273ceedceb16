// Property descriptions, pages and data series: stored attribute texts, the
// change hook, reading back by name, and keys instead of ids for series.
#include "analysis/analyzeitem.h"
#include "analysis/analyzeitemmanager.h"
#include "analysis/datafilter.h"
#include "analysis/datafiltermanager.h"
#include "core/datasource.h"
#include "core/datasourceservices.h"
#include "support/testanalysis.h"

#include <QDataStream>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A page that records its change hook.
class CRecordingPage : public CDataPropertyPack
{
public:
    // Records each call as name and key joined by a slash, such as "b/Value", and does nothing
    // else. A test can then compare how many calls came, in what order and for which attribute.
    void SetPropertyParameter(const QString& sName, const QString& sKey) override { m_qCalls << sName + "/" + sKey; }
    QStringList m_qCalls;
};

// Column keys are the column id with 1000 added, so that decoding is visible.
class CTestFilter : public CTestDataFilter
{
public:
    CTestFilter() : CTestDataFilter(0, -1, -1, -1, false) {}
    // The key is the shifted id in QDataStream's eight-byte form, so column 4 is written as 1004.
    // A raw id 4 run through the decoder below would come out as -996 and fail the comparison.
    QByteArray GetColumnKey(qint64 nColumnId) const override
    {
        QByteArray q;
        QDataStream s(&q, QIODevice::WriteOnly);
        s << nColumnId + 1000;
        return q;
    }
    // Undoes the shift, so a key holding 1004 gives column 4. An empty key leaves n at 0 and would
    // give -1000.
    qint64 FindColumnByKey(const QByteArray& qKey) const override
    {
        QDataStream s(qKey);
        qint64 n = 0;
        s >> n;
        return n - 1000;
    }
};

class CTestItem : public CTestAnalyzeItem
{
public:
    CTestItem() : CTestAnalyzeItem(4, {}, false) {}
};

// The marker text is returned when the key is not stored, which keeps a missing attribute apart
// from one stored as an empty text.
QString Raw(const CDataPack& p, const QString& sKey)
{
    return p.GetString(sKey, "<none>");
}

} // namespace

// Needed before the first addColumn or QFETCH of this type, and placed at global scope because it
// specializes a Qt template.
Q_DECLARE_METATYPE(CDataProperty)

class TestDataProperty : public QObject
{
    Q_OBJECT
private slots:
    // Each row builds one property, names one attribute and gives the text it must hold. The
    // argument types after the third text pick the constructor, so a changed type in a row can
    // silently test a different kind of property.
    void storedAttributeTexts_data()
    {
        QTest::addColumn<CDataProperty>("qProperty");
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sStored");
        // Code 12 is left out, while 0 in the next row is written as "0". A reader therefore has
        // to pass 12 as its own default, as the slider test below does.
        QTest::newRow("code 12 stores no editor code")
            << CDataProperty("c", "n", "t", 12, "v") << "Property" << "<none>";
        QTest::newRow("code 0 stores 0") << CDataProperty("c", "n", "t", 0, "v") << "Property" << "0";
        // Only the editable case is written out: true leaves IsReadOnly missing, and false in the
        // next row stores "0".
        QTest::newRow("read-only edit") << CDataProperty("c", "n", "t", true, "", "v", 999999) << "IsReadOnly"
                                        << "<none>";
        QTest::newRow("editable edit") << CDataProperty("c", "n", "t", false, "", "v", 999999) << "IsReadOnly"
                                       << "0";
        // 999999 stands for "no validator" and is not stored. A real number such as 2 in the next
        // row is kept as text.
        QTest::newRow("unset validator") << CDataProperty("c", "n", "t", false, "", "v", 999999) << "Validator"
                                         << "<none>";
        QTest::newRow("real validator") << CDataProperty("c", "n", "t", false, "x", "v", 2) << "Validator" << "2";
        // For a slider the same number does not drop the attribute but stores the word "Default"
        // in its place.
        QTest::newRow("slider at 999999") << CDataProperty("c", "n", "t", QPointF(0, 10), 999999.0, true) << "Value"
                                          << "Default";
        QTest::newRow("slider range") << CDataProperty("c", "n", "t", QPointF(0, 10), 2.5, false) << "Range"
                                      << "0,10";
        // A single text as the fourth argument selects the button constructor, which stores editor
        // code 6 by itself.
        QTest::newRow("button") << CDataProperty("c", "n", "t", ":/Icons/go.png") << "Property" << "6";
        QTest::newRow("icon edit") << CDataProperty("c", "n", "t", "type", ":/Icons/dir.png", "v", true, 999999)
                                   << "Icon" << ":/Icons/dir.png";
        QTest::newRow("spin box range") << CDataProperty("c", "n", "t", QPoint(1, 9), "auto", "3", true) << "Range"
                                        << "1,9";
        // Both points are flattened to "x,y" text, the minimum first: 0.25 and 0.5 become
        // "0.25,0.5".
        QTest::newRow("min max value") << CDataProperty("c", "n", "t", QPointF(0, 1), QPointF(0.25, 0.5), true, false)
                                       << "Value" << "0.25,0.5";
        QTest::newRow("min max spin boxes")
            << CDataProperty("c", "n", "t", QPointF(0, 1), QPointF(0.25, 0.5), true, false) << "IncludeSpinbox" << "0";
        QTest::newRow("choices") << CDataProperty("c", "n", "t", QStringList{"Lines", "Points"}, "1")
                                 << "PossibleValues" << "Lines,Points";
    }
    void storedAttributeTexts()
    {
        QFETCH(CDataProperty, qProperty);
        QFETCH(QString, sKey);
        QFETCH(QString, sStored);
        // The expected texts apply only while attributes are held as strings, so the mode is
        // checked before the value.
        QVERIFY(qProperty.IsStringMode());
        QCOMPARE(Raw(qProperty, sKey), sStored);
    }

    void sliderDefaultReadsAsReadersDefault()
    {
        CDataProperty qSlider("c", "n", "t", QPointF(0, 10), 999999.0, true);
        // The stored word "Default" is no number, so the caller's 4.5 comes back. Property is
        // stored as 9 here, so the default of 12 on the next line has no effect.
        QCOMPARE(qSlider.GetDouble("Value", 4.5), 4.5);
        QCOMPARE(qSlider.GetInt("Property", 12), qint64(9));
    }

    void pageReplacesByNameAndCallsHook()
    {
        CRecordingPage qPage;
        qPage.SetProperty(CDataProperty("g", "a", "A", 0, "1"));
        qPage.SetProperty(CDataProperty("g", "b", "B", 0, "2"));
        qPage.SetProperty(CDataProperty("g", "c", "C", 0, "3"));
        // The name alone identifies a description: category "h" differs from "g", yet this one
        // takes the place of the earlier "c" at index 2 and the count stays 3.
        qPage.SetProperty(CDataProperty("h", "c", "C2", 7, "1"));
        QCOMPARE(qPage.GetPropertyCount(), 3);
        QCOMPARE(Raw(qPage.GetPropertyAt(2), "Text"), QString("C2"));

        // "b" already holds "2", and writing an equal value must not reach the hook.
        qPage.SetPropertyString("b", "2");
        QVERIFY(qPage.m_qCalls.isEmpty());
        qPage.SetPropertyString("b", "two");
        qPage.SetPropertyInt("a", 5);
        qPage.SetPropertyVisible("c", false);
        // The second identical call changes nothing, so the four calls since the empty check leave
        // three records.
        qPage.SetPropertyVisible("c", false);
        QCOMPARE(qPage.m_qCalls, (QStringList{"b/Value", "a/Value", "c/IsVisible"}));
        QCOMPARE(qPage.GetPropertyString("b", ""), QString("two"));
        QCOMPARE(qPage.GetPropertyInt("a", 0), qint64(5));
        QCOMPARE(Raw(qPage.GetProperty("c"), "IsVisible"), QString("0"));

        // A name no description carries: the caller's default, nothing kept.
        qPage.SetPropertyString("missing", "x");
        QCOMPARE(qPage.GetPropertyString("missing", "dflt"), QString("dflt"));
        // Writing through the result for an unknown name must leave no trace. If unknown names
        // shared one lasting fallback object, the "y" written here would show up when "other" is
        // read next.
        qPage.GetProperty("missing").SetString("Value", "y", "");
        QCOMPARE(qPage.GetPropertyString("other", "dflt"), QString("dflt"));
        QCOMPARE(qPage.m_qCalls.size(), 3);
    }

    void readBackMatchesByName()
    {
        CDataPropertyPack qSaved;
        // An attribute of the page itself, not of a description; it has to survive the round trip
        // alongside them.
        qSaved.SetString("Own", "kept", "");
        qSaved.SetProperty(CDataProperty("g", "a", "A", 0, "saved a"));
        qSaved.SetProperty(CDataProperty("g", "b", "B", 0, "saved b"));
        qSaved.SetProperty(CDataProperty("g", "c", "C", 0, "saved c"));
        QByteArray qBytes = qSaved.Serialize();

        CDataPropertyPack qPage;
        // The page holds c before a and has no b, while the saved order is a, b, c. Matching by
        // position would put "saved a" into c. The page keeps its own order, and the saved b is
        // dropped.
        qPage.SetProperty(CDataProperty("g", "c", "C", 0, "new c"));
        qPage.SetProperty(CDataProperty("g", "a", "A", 0, "new a"));
        QVERIFY(qPage.Deserialize(qBytes, 1.0));
        QCOMPARE(qPage.GetPropertyCount(), 2);
        QCOMPARE(Raw(qPage.GetPropertyAt(0), "Value"), QString("saved c"));
        QCOMPARE(Raw(qPage.GetPropertyAt(1), "Value"), QString("saved a"));
        QCOMPARE(qPage.GetString("Own", ""), QString("kept"));

        // Cut in the middle of the descriptions, or an absurd count: what is
        // whole is read, the rest skipped.
        QByteArray qCut = qBytes.left(qBytes.size() - 10);
        CDataPropertyPack qOther;
        qOther.SetProperty(CDataProperty("g", "a", "A", 0, "mine"));
        qOther.SetProperty(CDataProperty("g", "c", "C", 0, "mine"));
        // The missing ten bytes belong to c, the last description. Reading still succeeds: a is
        // whole and is taken, c keeps "mine".
        QVERIFY(qOther.Deserialize(qCut, 1.0));
        QCOMPARE(qOther.GetPropertyString("a", ""), QString("saved a"));
        QCOMPARE(qOther.GetPropertyString("c", ""), QString("mine"));
        QByteArray qHuge = qBytes;
        // Finds the description count: a four-byte length, then the bytes of the base pack, then
        // the count. The qualified call is needed to get the base part without the descriptions.
        const int nCountAt = 4 + int(qSaved.CDataPack::Serialize().size());
        // Overwrites eight bytes with eight, so the rest of the layout stays put. The count is now
        // the largest qint64, and the read has to stop at the end of the data instead of trusting
        // it.
        qHuge.replace(nCountAt, 8, QByteArray::fromHex("7fffffffffffffff"));
        QVERIFY(qOther.Deserialize(qHuge, 1.0));
    }

    void storedIconsMustBeResources_data()
    {
        // Only a path starting with ":/" is taken over. The URL form "qrc:/" is refused as well.
        QTest::addColumn<QString>("sStored");
        QTest::addColumn<bool>("bTaken");
        QTest::newRow("resource") << ":/Icons/other.png" << true;
        QTest::newRow("absolute path") << "/dev/zero" << false;
        QTest::newRow("relative path") << "icons/x.png" << false;
        QTest::newRow("url") << "file:///etc/passwd" << false;
        QTest::newRow("qrc url") << "qrc:/Icons/x.png" << false;
    }
    void storedIconsMustBeResources()
    {
        QFETCH(QString, sStored);
        QFETCH(bool, bTaken);
        CDataPropertyPack qSaved;
        // The path is stored in two places: as the Icon attribute of the edit and as the value of
        // the button. Both must be checked on reading.
        qSaved.SetProperty(CDataProperty("g", "edit", "E", "", sStored, "v", true, 999999));
        qSaved.SetProperty(CDataProperty("g", "button", "B", sStored));
        QByteArray qBytes = qSaved.Serialize();

        CDataPropertyPack qPage;
        qPage.SetProperty(CDataProperty("g", "edit", "E", "", ":/Icons/dir.png", "", true, 999999));
        qPage.SetProperty(CDataProperty("g", "button", "B", ":/Icons/go.png"));
        QVERIFY(qPage.Deserialize(qBytes, 1.0));
        QCOMPARE(Raw(qPage.GetProperty("edit"), "Icon"), bTaken ? sStored : QString(":/Icons/dir.png"));
        QCOMPARE(qPage.GetPropertyString("button", ""), bTaken ? sStored : QString(":/Icons/go.png"));
        // Refusing an icon does not discard its description: the saved value "v" replaces the
        // page's empty one in every row.
        QCOMPARE(qPage.GetPropertyString("edit", ""), QString("v"));
    }

    void newDataSeries()
    {
        CDataSource qSource(3, 4);
        QCOMPARE(qSource.GetPropertyCount(), 2);
        QCOMPARE(Raw(qSource.GetProperty("Name"), "Value"), QString("<none>"));
        QCOMPARE(qSource.GetPropertyString("Color", ""), QString("#00aaff"));
        for (const char* szName : {"Name", "Color"}) {
            QCOMPARE(Raw(qSource.GetProperty(szName), "IsHiddenData"), QString("1"));
            QCOMPARE(Raw(qSource.GetProperty(szName), "Category"), QString("Hidden"));
        }
        // Setting list 2 first fills up lists 0 and 1 with empty ones. The negative index further
        // down is ignored.
        qSource.SetVariableIds({7}, 2);
        QCOMPARE(qSource.m_qVariableIds, (QVector<QVector<qint64>>{{}, {}, {7}}));
        qSource.SetVariableIds({8}, -1);
        QCOMPARE(qSource.m_qVariableIds.size(), 3);
    }

    void dataSeriesSavedByKeys()
    {
        auto* pFilter = new CTestFilter;
        // Filter and item must be registered while the series is saved and read, because ids are
        // turned into keys and back through them.
        CDataFilterManager::Instance()->Register(pFilter);
        auto* pItem = new CTestItem;
        CAnalyzeItemManager::Instance()->Register(pItem);

        CDataSource qSource(pItem->GetId(), pFilter->GetId());
        qSource.SetVariableIds({3, 5}, 0);
        qSource.SetVariableIds({9}, 1);
        qSource.SetPropertyString("Name", "Cp on wing");
        QByteArray qBytes = qSource.Serialize();

        CDataSource qRead;
        QVERIFY(qRead.Deserialize(qBytes, 1.0));
        QCOMPARE(qRead.m_nItemId, pItem->GetId());
        QCOMPARE(qRead.m_nFilterId, pFilter->GetId());
        QCOMPARE(qRead.m_qVariableIds, qSource.m_qVariableIds);
        QCOMPARE(qRead.GetPropertyString("Name", ""), QString("Cp on wing"));

        // An empty column key reads as -1.
        QByteArray qCrafted;
        {
            QDataStream s(&qCrafted, QIODevice::WriteOnly);
            // Builds the saved layout by hand: page, item key, filter key, number of lists, then
            // for each list its length and column keys. Here that is one list of two columns.
            s << CDataSource().CDataPropertyPack::Serialize() << QByteArray() << pFilter->SaveToByteArray()
              << qint64(1) << qint64(2) << QByteArray() << pFilter->GetColumnKey(4);
        }
        QVERIFY(qRead.Deserialize(qCrafted, 1.0));
        // An empty item key only leaves the item at -1, and the read still succeeds. An empty
        // filter key makes it fail, as shown below.
        QCOMPARE(qRead.m_nItemId, qint64(-1));
        QCOMPARE(qRead.m_qVariableIds, (QVector<QVector<qint64>>{{-1, 4}}));

        // The filter gone before saving: empty keys, and reading fails.
        CDataFilterManager::Instance()->RemoveFilter(pFilter->GetId());
        // Saving goes on without the filter. The list counts are still written, but column keys
        // come from the filter and so end up empty.
        QByteArray qOrphan = qSource.Serialize();
        {
            QDataStream s(qOrphan);
            QByteArray qPage, qItemKey, qFilterKey, qColumn;
            qint64 nLists = 0, nIds = 0;
            s >> qPage >> qItemKey >> qFilterKey >> nLists >> nIds >> qColumn;
            QVERIFY(!qItemKey.isEmpty());
            QVERIFY(qFilterKey.isEmpty());
            QCOMPARE(nLists, qint64(2));
            QCOMPARE(nIds, qint64(2));
            QVERIFY(qColumn.isEmpty());
        }
        QVERIFY(!qRead.Deserialize(qOrphan, 1.0));
        // The earlier reads had set a filter id in this object, so -1 shows that a failed read
        // clears it.
        QCOMPARE(qRead.m_nFilterId, qint64(-1));
        CAnalyzeItemManager::Instance()->DeleteItem(pItem->GetId());
    }

    void seriesTalksToItsItem()
    {
        auto* pItem = new CTestItem;
        CAnalyzeItemManager::Instance()->Register(pItem);
        pItem->AddDataSource(CDataSource(pItem->GetId(), -1));
        pItem->AddDataSource(CDataSource(pItem->GetId(), -1));
        QSignalSpy qSpy(pItem, &CAnalyzeItem::SignalDataSourcePropertyParameterChanged);

        pItem->GetDataSource(1)->SetPropertyString("Name", "second");
        QCOMPARE(qSpy.size(), 1);
        // The signal carries the position of the series in its item, then the property name and
        // the attribute key.
        QCOMPARE(qSpy[0][1].toLongLong(), qint64(1));
        QCOMPARE(qSpy[0][2].toString(), QString("Name"));
        QCOMPARE(qSpy[0][3].toString(), QString("Value"));

        pItem->GetDataSource(0)->TriggerPropertyAction("SelectData");
        CDataSource qLoose(pItem->GetId(), -1); // not one of the item's series
        // Sharing the item's id is not enough: the item gets the action only from a series it
        // holds, so this call leaves no record.
        qLoose.TriggerPropertyAction("UnifyData");
        QCOMPARE(pItem->m_qActions, QStringList{"0/SelectData"});

        // Without the managers behind the seam a series reaches no item and
        // saves no keys.
        const SDataSourceServices sSaved = DataSourceServices();
        DataSourceServices() = SDataSourceServices();
        pItem->GetDataSource(0)->TriggerPropertyAction("UnifyData");
        pItem->GetDataSource(1)->SetPropertyString("Name", "third");
        QByteArray qBytes = pItem->GetDataSource(0)->Serialize();
        CDataSource qRead;
        const bool bRead = qRead.Deserialize(qBytes, 1.0);
        // The services are shared by the whole program, so they are put back before any check. A
        // failing QCOMPARE returns at once and would leave later code without them, which is why
        // the read result is kept in bRead.
        DataSourceServices() = sSaved;
        QCOMPARE(pItem->m_qActions, QStringList{"0/SelectData"});
        QCOMPARE(qSpy.size(), 1);
        QVERIFY(!bRead);
        QCOMPARE(qRead.m_nItemId, qint64(-1));
        CAnalyzeItemManager::Instance()->DeleteItem(pItem->GetId());
    }
};

QTEST_GUILESS_MAIN(TestDataProperty)
#include "tst_dataproperty.moc"
