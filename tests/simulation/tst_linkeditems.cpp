// Linked items and multi-item editing of the simulation base: common values
// of several items, the link question and its answers, relinking after a
// cancel, and the rebuilding of the drawings of items that received data.
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testlinkitem.h"
#include "support/testselectable.h"
#include "support/testsimulation.h"

#include <QtTest>

namespace {

// One view number ties a test together: init() registers the simulation under it, linking() places
// its drawing in it and cleanup() removes the viewer by it, so these uses have to agree.
const qint64 s_nLinkView = 4;

} // namespace

// The test object outlives the single tests, so init() gives each one a new simulation and an
// empty record of questions. Add() fills the simulation, the test calls a multi-item method with
// ids, and the checks then read the items and m_qAsked. Literal ids work because the first added
// item gets id 1 and the next id 2; ids such as 77 or 99 stand for items that do not exist.
class TestLinkedItems : public QObject
{
    Q_OBJECT

    struct SAskedLink
    {
        // Holds the arguments of one call of the link question, so that tests can check both the
        // wording and how often it was asked.
        QString sTitle;
        QString sIcon;
        QString sText;
        QStringList qOptions;
    };

    // Valid only between init() and cleanup(); the tests use it and the items added to it without
    // deleting them.
    CTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    QVector<SAskedLink> m_qAsked;
    // Index into the offered options: 0 cancels, 1 and 2 unify, -1 is a rejected dialog. init()
    // does not reset it, so a test that expects a question must set it first.
    int m_nAnswer = 0;

    // Items of the link group "g" (and one of "h"), in list order.
    CTestLinkItem* Add(const QString& sGroup, const QString& sData, bool bLinked, const QString& sName = QString())
    {
        // The name goes into text column 0, which is where the title of the link question takes it
        // from.
        auto* pItem = new CTestLinkItem(sGroup, sData, bLinked);
        pItem->SetText(0, sName);
        m_pSimulation->AddItem(pItem);
        return pItem;
    }

private slots:
    void init()
    {
        m_pSimulation = new CTestSimulation;
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nLinkView);
        m_qAsked.clear();
        // The question belongs to the class and not to one simulation, and this lambda captures
        // the test object, so cleanup() has to take it out again.
        ISimulation::SetLinkQuestion([this](const QString& sTitle, const QString& sIcon, const QString& sText,
                                            const QStringList& qOptions) {
            m_qAsked.append(SAskedLink{sTitle, sIcon, sText, qOptions});
            return m_nAnswer;
        });
    }
    void cleanup()
    {
        ISimulation::SetLinkQuestion(ISimulation::LinkQuestion());
        CSimulationManager::Instance()->RemoveViewer(s_nLinkView);
        // Deferred deletions wait for an event loop. Sending them here, for all receivers,
        // finishes them before the next init() builds a new simulation.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // One table over every getter: no existing item gives the default, equal
    // values the value, different ones the different-value argument (texts:
    // "-Multiple-"); doubles compare exactly and missing ids are skipped.
    void commonValues_data()
    {
        QTest::addColumn<QVector<qint64>>("qIds");
        QTest::addColumn<double>("dFirst");
        QTest::addColumn<double>("dSecond");
        QTest::addColumn<int>("nExpected"); // 0 default, 1 common value, 2 different
        QTest::newRow("no existing item") << QVector<qint64>{98, 99} << 2.0 << 2.0 << 0;
        QTest::newRow("no id") << QVector<qint64>{} << 2.0 << 3.0 << 0;
        // Only item 2 is listed, so its 3.0 is the common value although item 1 holds 2.0.
        QTest::newRow("one item") << QVector<qint64>{2} << 2.0 << 3.0 << 1;
        QTest::newRow("equal values") << QVector<qint64>{1, 2} << 2.0 << 2.0 << 1;
        QTest::newRow("different values") << QVector<qint64>{1, 2} << 2.0 << 3.0 << 2;
        QTest::newRow("missing id between") << QVector<qint64>{1, 99, 2} << 5.0 << 5.0 << 1;
        // The two values lie about 14 representable steps apart. A fuzzy comparison would call
        // them equal, so this row fails if a getter compares with a tolerance.
        QTest::newRow("nearly equal doubles") << QVector<qint64>{1, 2} << 0.1 << 0.1 + 1e-16 * 2 << 2;
    }
    void commonValues()
    {
        QFETCH(QVector<qint64>, qIds);
        QFETCH(double, dFirst);
        QFETCH(double, dSecond);
        QFETCH(int, nExpected);
        const double dValues[2] = {dFirst, dSecond};
        // Both items exist in all rows, also where one or none is listed, so the result depends on
        // qIds and the two values alone.
        for (int n = 0; n < 2; ++n) {
            auto* pItem = Add("g", "x", false);
            const double d = dValues[n];
            // Seventeen significant digits keep different doubles different as text; with the
            // default six, both nearly equal values would read 0.1.
            pItem->SetText(0, QString::number(d, 'g', 17));
            pItem->SetString("S", QString::number(d, 'g', 17), QString());
            // The factor carries the tiny difference into the integers: 0.1 becomes 10^16 and its
            // neighbour about 20 more. 5.0 gives 5 * 10^17, which still fits; values above about
            // 92 would overflow.
            pItem->SetInt("I", qint64(d * 1e17), 0);
            pItem->SetDouble("D", d, 0.0);
            // The vectors differ in z alone, so a comparison that stops after x and y would be
            // noticed.
            pItem->SetDVector3D("V", DVector3D(1.0, 1.0, d), DVector3D());
        }
        const bool bCommon = nExpected == 1;
        // The value of the first existing listed item.
        const double d = qIds.contains(1) ? dFirst : dSecond;
        const QString sCommon = QString::number(d, 'g', 17);

        QCOMPARE(m_pSimulation->GetItemsText(qIds, 0),
                 nExpected == 0 ? QString() : bCommon ? sCommon : QString("-Multiple-"));
        QCOMPARE(m_pSimulation->GetItemsString(qIds, "S", "def", "diff"),
                 nExpected == 0 ? QString("def") : bCommon ? sCommon : QString("diff"));
        // The default and the different-value argument are distinct numbers, so returning the
        // wrong one of them cannot pass.
        QCOMPARE(m_pSimulation->GetItemsInteger(qIds, "I", -5, -7),
                 nExpected == 0 ? qint64(-5) : bCommon ? qint64(d * 1e17) : qint64(-7));
        QCOMPARE(m_pSimulation->GetItemsDouble(qIds, "D", 0.0, -1.0),
                 nExpected == 0 ? 0.0 : bCommon ? d : -1.0);
        const DVector3D dVector = m_pSimulation->GetItemsVector(qIds, "V", DVector3D(9, 9, 9), DVector3D(-1, -1, -1));
        const DVector3D dExpected =
            nExpected == 0 ? DVector3D(9, 9, 9) : bCommon ? DVector3D(1, 1, d) : DVector3D(-1, -1, -1);
        // Plain == demands exact components, whereas QCOMPARE accepts a small relative difference
        // between doubles.
        QVERIFY(dVector.x == dExpected.x && dVector.y == dExpected.y && dVector.z == dExpected.z);
    }

    void settersWriteEveryListedItem()
    {
        auto* a = Add("g", "x", false, "a");
        auto* b = Add("g", "x", false, "b");
        const QVector<qint64> qIds{a->GetId(), 77, b->GetId()};
        // Column 3 is written while the items have only column 0 set. The columns between must
        // then read as empty, column 0 must keep its text, and the missing id 77 must not stop the
        // write to b.
        m_pSimulation->SetItemsText(qIds, 3, "@3");
        QCOMPARE(a->GetText(0), QString("a"));
        QCOMPARE(a->GetText(1), QString());
        QCOMPARE(a->GetText(2), QString());
        QCOMPARE(m_pSimulation->GetItemsText(qIds, 3), QString("@3"));
        m_pSimulation->SetItemsDouble(qIds, "Flow.Mach", 0.8, 0.0);
        m_pSimulation->SetItemsInteger(qIds, "Count", 3, 0);
        m_pSimulation->SetItemsBool(qIds, "On", true, false);
        m_pSimulation->SetItemsString(qIds, "Name", "n", QString());
        QVERIFY(m_pSimulation->GetItemsBool(qIds, "On", false, false));
        a->SetBool("On", false, false);
        // Now a is off and b is on, so the last argument comes back, once as true and once as
        // false. With only a missing id listed, the argument before it is returned instead.
        QVERIFY(m_pSimulation->GetItemsBool(qIds, "On", false, true));
        QVERIFY(!m_pSimulation->GetItemsBool(qIds, "On", false, false));
        QVERIFY(m_pSimulation->GetItemsBool({77}, "On", true, false));
        QCOMPARE(b->GetDouble("Flow.Mach", 0.0), 0.8);
        QCOMPARE(b->GetInt("Count", 0), qint64(3));
        QVERIFY(b->GetBool("On", false));
        QCOMPARE(b->GetString("Name", QString()), QString("n"));
        // The default removes the key, as the pack does.
        m_pSimulation->SetItemsDouble(qIds, "Flow.Mach", 0.0, 0.0);
        // Flow.Mach is the only double b was given under Flow. The key list shows that the entry
        // is gone, while reading it would give 0.0 either way.
        QVERIFY(b->GetDoubleKeys("Flow").isEmpty());
    }

    void groups()
    {
        auto* a = Add("g", "x", true);
        auto* b = Add("g", "y", false);
        auto* c = Add("h", "x", true);
        auto* d = Add("", "x", true);
        // Membership depends on the group name, not on the linked flag, so the unlinked b is found
        // as well.
        QCOMPARE(m_pSimulation->GetLinkedItems(3, "g"), (QVector<CItem*>{a, b}));
        // An empty name is no group, although d carries one; asked by its id, d forms a group of
        // its own.
        QVERIFY(m_pSimulation->GetLinkedItems(3, "").isEmpty());
        QVERIFY(m_pSimulation->GetLinkedItems(4, "g").isEmpty());
        QCOMPARE(m_pSimulation->GetItemLinkGroup(b->GetId()), (QVector<CItem*>{a, b}));
        QCOMPARE(m_pSimulation->GetItemLinkGroup(d->GetId()), QVector<CItem*>{d});
        QVERIFY(m_pSimulation->GetItemLinkGroup(99).isEmpty());
        QCOMPARE(m_pSimulation->GetLinkedItemsEx(3, "g", true), QVector<CItem*>{a});
        // With the linked-only flag an unlinked item gets just itself and not the linked a;
        // without the flag it gets both.
        QCOMPARE(m_pSimulation->GetItemLinkGroupEx(b->GetId(), true), QVector<CItem*>{b});
        QCOMPARE(m_pSimulation->GetItemLinkGroupEx(b->GetId(), false), (QVector<CItem*>{a, b}));
        QCOMPARE(m_pSimulation->GetItemLinkGroupEx(c->GetId(), true), QVector<CItem*>{c});
        QCOMPARE(m_pSimulation->GetItemLinkGroupEx(d->GetId(), false), QVector<CItem*>{d});
    }

    // Item b joins the group of the linked item a (data x); c is in the group
    // too but neither linked nor listed. Cancel changes nothing; the two
    // unify choices copy one way or the other; equal data asks nothing.
    void linking_data()
    {
        QTest::addColumn<QString>("sDataB");
        QTest::addColumn<int>("nAnswer");
        QTest::addColumn<bool>("bResult");
        QTest::addColumn<bool>("bAsked");
        QTest::addColumn<QString>("sA");
        QTest::addColumn<QString>("sB");
        // The answer would cancel if it were used, so the true result also shows that nothing was
        // asked.
        QTest::newRow("keys agree") << "x" << 0 << true << false << "x" << "x";
        QTest::newRow("cancel link") << "y" << 0 << false << true << "x" << "y";
        QTest::newRow("dialog rejected") << "y" << -1 << false << true << "x" << "y";
        QTest::newRow("unify items to group") << "y" << 1 << true << true << "x" << "x";
        QTest::newRow("unify group to items") << "y" << 2 << true << true << "y" << "y";
    }
    void linking()
    {
        QFETCH(QString, sDataB);
        QFETCH(int, nAnswer);
        QFETCH(bool, bResult);
        QFETCH(bool, bAsked);
        QFETCH(QString, sA);
        QFETCH(QString, sB);
        auto* a = Add("g", "x", true, "Wing");
        auto* b = Add("g", sDataB, false, "Flap");
        auto* c = Add("g", "z", false, "Slat");
        // A drawing of b that must be rebuilt when b receives data.
        auto* pSelectable = new CTestSelectable(1, m_nSimulation, s_nLinkView, b->GetId());
        CTestDrawable* pDrawable = pSelectable->AddTestDrawable();
        // Starting from a fully built drawing makes a later rebuild request visible.
        pDrawable->MarkAllBuilt();

        m_nAnswer = nAnswer;
        // The missing id 99 is passed over and does not turn the result into a failure.
        QCOMPARE(m_pSimulation->LinkItems({b->GetId(), 99}, true), bResult);
        QCOMPARE(m_qAsked.size(), bAsked ? 1 : 0);
        if (bAsked) {
            // The title names the listed item that is to be linked, not the member that is linked
            // already.
            QCOMPARE(m_qAsked[0].sTitle, QString("Link Items: Flap"));
            QCOMPARE(m_qAsked[0].sIcon, QString(":/Icons/linked_item.png"));
            QCOMPARE(m_qAsked[0].sText,
                     QString("The data between the linked items must match. What would you like to do?"));
            QCOMPARE(m_qAsked[0].qOptions,
                     (QStringList{"Cancel link", "Unify items to group", "Unify group to items"}));
        }
        QCOMPARE(a->Data(), sA);
        QCOMPARE(b->Data(), sB);
        QCOMPARE(c->Data(), QString("z"));
        QVERIFY(a->IsLinked());
        QCOMPARE(b->IsLinked(), bResult);
        QVERIFY(!c->IsLinked());
        // The copy counters show the direction: answer 1 writes once into b, answer 2 once into a,
        // and the giving side is not written.
        QCOMPARE(b->m_nCopies, nAnswer == 1 ? 1 : 0);
        QCOMPARE(a->m_nCopies, nAnswer == 2 ? 1 : 0);
        // Only receiving data resets the drawing. With answer 2, b is the giver and its drawing
        // stays built.
        QCOMPARE(pDrawable->NoneBuilt(), nAnswer == 1);
        QCOMPARE(pDrawable->AllBuilt(), nAnswer != 1);
        // Items that received data have their main selectable in the view.
        if (nAnswer == 2)
            QVERIFY(a->GetMainSelectable(s_nLinkView));
    }

    void unlinkingNeverAsks()
    {
        auto* a = Add("g", "x", true);
        auto* b = Add("g", "y", true);
        // The data differ, which would raise the question when linking; unlinking leaves both
        // values as they are.
        QVERIFY(m_pSimulation->LinkItems({a->GetId(), b->GetId()}, false));
        QVERIFY(m_qAsked.isEmpty());
        QVERIFY(!a->IsLinked() && !b->IsLinked());
        QCOMPARE(b->Data(), QString("y"));
    }

    // Without an installed question the prompt layer asks; batch mode and a
    // closed box answer Cancel.
    void defaultQuestionGoesThroughThePrompt()
    {
        ISimulation::SetLinkQuestion(ISimulation::LinkQuestion());
        CScriptedPrompt qPrompt;
        Add("g", "x", true, "Wing");
        auto* b = Add("g", "y", false, "Flap");
        QVERIFY(!m_pSimulation->LinkItems({b->GetId()}, true));
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages[0].startsWith("B:Link Items: Flap:"));
        // Choice 1 is the second option, unifying the items to the group. The cancelled call left
        // b unlinked with its own data, so the same call asks again.
        qPrompt.m_qChoices = {1};
        QVERIFY(m_pSimulation->LinkItems({b->GetId()}, true));
        QCOMPARE(b->Data(), QString("x"));
    }

    // A cancel while relinking unlinks exactly the listed linked items.
    void relinkAfterCancel()
    {
        auto* a = Add("g", "x", true);
        auto* b = Add("g", "y", true);
        auto* c = Add("g", "w", false);
        auto* d = Add("h", "v", true);
        m_nAnswer = 0;
        // a and b are linked and disagree, c is listed but not linked, and d is linked but not
        // listed, so d has to stay linked.
        m_pSimulation->RelinkItems({a->GetId(), b->GetId(), c->GetId(), 99});
        QCOMPARE(m_qAsked.size(), 1);
        QVERIFY(!a->IsLinked() && !b->IsLinked() && !c->IsLinked());
        QVERIFY(d->IsLinked());
        QCOMPARE(a->Data(), QString("x"));
        QCOMPARE(b->Data(), QString("y"));

        // The walk over every group asks once for the group whose linked
        // data disagree and leaves a lone linked item alone.
        a->SetLinked(true);
        b->SetLinked(true);
        m_qAsked.clear();
        m_nAnswer = 1;
        m_pSimulation->CheckLinkGroups();
        QCOMPARE(m_qAsked.size(), 1);
        QVERIFY(a->IsLinked() && b->IsLinked() && d->IsLinked());
        QCOMPARE(b->Data(), QString("x"));
        // The first walk made a and b equal, so a second one finds nothing to ask, even though the
        // unlinked c still holds w.
        m_pSimulation->CheckLinkGroups();
        QCOMPARE(m_qAsked.size(), 1);
    }

    void propagation()
    {
        auto* a = Add("g", "x", true);
        auto* b = Add("g", "y", false);
        auto* c = Add("g", "x", true);
        auto* e = Add("g", "", true);
        // Propagation reaches the members of the group whether linked or not: b is unlinked and e
        // has no data yet, and both receive x without a question.
        m_pSimulation->PropagateLinkedData(a->GetId());
        QCOMPARE(b->Data(), QString("x"));
        QCOMPARE(c->m_nCopies, 0); // equal key: nothing to copy
        QCOMPARE(e->Data(), QString("x"));
        // An item without a key gives nothing; a missing id does nothing.
        b->SetString("Data", "q", QString());
        // The added item joins g with empty data; if that were copied, b would lose its q.
        m_pSimulation->PropagateLinkedData(Add("g", "", true)->GetId());
        m_pSimulation->PropagateLinkedData(99);
        QCOMPARE(b->Data(), QString("q"));
        QVERIFY(m_pSimulation->CheckLinkedData({99}));
        QVERIFY(m_pSimulation->CheckLinkedData({}));
    }
};

QTEST_MAIN(TestLinkedItems)
#include "tst_linkeditems.moc"
