// The item base: binary form, identity keys, the item tree with its cycle
// guards, and the main selectables per view.
#include "core/item.h"
#include "core/itemservices.h"
#include "render/selectable/selectable.h"
#include "render/selectable/selectablemanager.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Encodes with python3's struct module, independently of Qt's data stream.
QByteArray PythonBytes(const QString& sExpression)
{
    // findExecutable gives an empty path when the search path holds no python3. An empty result
    // here means no reference bytes could be had, and both callers skip on it.
    const QString sPython = QStandardPaths::findExecutable("python3");
    if (sPython.isEmpty())
        return QByteArray();
    // qs writes a string as QDataStream does: a 4-byte big-endian count of bytes, not characters,
    // then UTF-16 big-endian. "Zone 1" gives the count 12 and 12 bytes; None stands for a null
    // QString, which is the count 0xFFFFFFFF alone. The result travels as hex, so that no text
    // encoding or newline translation on standard output can alter it.
    const QString sScript = "import struct, sys\n"
                            "def qs(t):\n"
                            "    if t is None: return struct.pack('>I', 0xFFFFFFFF)\n"
                            "    b = t.encode('utf-16-be'); return struct.pack('>I', len(b)) + b\n"
                            "sys.stdout.write((" + sExpression + ").hex())\n";
    QProcess qProcess;
    qProcess.start(sPython, {"-c", sScript});
    // A script that takes longer than 20 seconds or exits with an error also ends as the empty
    // array.
    if (!qProcess.waitForFinished(20000) || qProcess.exitCode() != 0)
        return QByteArray();
    return QByteArray::fromHex(qProcess.readAllStandardOutput());
}

// Destroys at once the objects on which deleteLater was called, without waiting for an event loop
// to come round to them.
void ProcessDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A leaf whose link signature is given.
class CSignedItem : public CItem
{
public:
    explicit CSignedItem(const QByteArray& qSignature) : m_qSignature(qSignature) {}
    // Answers with the bytes given, so that a parent's signature can be computed from child
    // signatures of the caller's choosing.
    QByteArray GetLinkSignature() const override { return m_qSignature; }
    QByteArray m_qSignature;
};

// Records the hooks that item kinds override.
class CHookItem : public CItem
{
public:
    // Notes the call, then lets the base class do its work, so that the item still behaves as a
    // plain one. As the list grows with each call, a transform delivered twice would show as two
    // entries.
    void SetTransform(const STransform& sTransform, bool bFlag) override
    {
        m_qCalls << QString("transform %1").arg(bFlag);
        CItem::SetTransform(sTransform, bFlag);
    }
    // This hook and the next one only record; the base versions do not run.
    void FlipGridAxis(int nAxis) override { m_qCalls << QString("flip %1").arg(nAxis); }
    void OnDependencyChanged(qint64 nId, int nKind) override { m_qCalls << QString("depends %1 %2").arg(nId).arg(nKind); }
    QStringList m_qCalls;
};

} // namespace

// QtTest runs init before and cleanup after every test function, and for each data row too, so
// each starts with a new simulation shown in view 3. The tests reach items by id through that
// simulation, while views and selectables come from the managers, which are singletons and outlive
// a single test; cleanup therefore has to empty them.
class TestItem : public QObject
{
    Q_OBJECT

    CTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulationId = -1;
    const qint64 m_nView = 3;

    CItem* Item(qint64 nId) const { return m_pSimulation->FindItem(nId, -1); }
    // The first argument is the item type, here 0; tests that filter by type call CreateItem
    // themselves.
    qint64 NewItem() { return m_pSimulation->CreateItem(0, 0, false, -1, -1, 0); }

private slots:
    void init()
    {
        m_pSimulation = new CTestSimulation;
        // Being attached to a view is what lets the items have main selectables; the id returned
        // is needed to look these up in the selectable manager.
        m_nSimulationId = CSimulationManager::Instance()->AddSimulation(m_pSimulation, m_nView);
    }
    void cleanup()
    {
        CSimulationManager::Instance()->RemoveViewer(m_nView);
        // View 7 is opened by mainSelectablesPerView alone. Closing it here rather than there
        // covers a failed check, which returns from the test early.
        CSimulationManager::Instance()->RemoveViewer(7);
        // Runs after both viewers are gone, so that deletions they postponed do not spill over
        // into the next test.
        ProcessDeferredDeletes();
        m_pSimulation = nullptr;
    }

    void freshItemBytes()
    {
        // The layout in order: a byte array of 100 zeros behind its 4-byte length; simulation id,
        // id, inner id, type, subtype and selectable mask at 8 bytes each; a 4-byte text count;
        // then the column count and three dimensions. That is 104 + 48 + 4 + 32 = 188 bytes. Unset
        // ids and types are -1, but the inner id and the mask are 0, and a new item has one
        // column.
        const QByteArray qExpected = PythonBytes(
            "struct.pack('>I', 100) + bytes(100) + struct.pack('>qqqqqqIqqqq', -1, -1, 0, -1, -1, 0, 0, 1, 0, 0, 0)");
        if (qExpected.isEmpty())
            QSKIP("python3 is not available");
        QCOMPARE(CItem().Serialize(), qExpected);
    }

    void filledItemBytesAndReadBack()
    {
        CItem qItem;
        // Every number set here differs from its default and from its neighbours, so two fields
        // written in the wrong order would change the bytes.
        qItem.SetSimulationId(4);
        qItem.SetId(7);
        qItem.SetInnerId(2);
        qItem.SetType(3);
        qItem.SetSubType(5);
        qItem.SetSelectableMask(256);
        qItem.SetText(0, "Zone 1");
        // Column 1 is skipped on purpose: the text list grows to three entries and the gap must be
        // written as a null string, the qs(None) below. The two bytes are the UTF-8 form of
        // U+00DC, a character outside ASCII.
        qItem.SetText(2, QString::fromUtf8("\xc3\x9c"));
        qItem.SetColumnCount(3);
        qItem.SetDimensions(IVector3D(10, 20, 30));
        qItem.SetGridId(9); // not written
        // The doubled backslash leaves the escape for Python to resolve, so the script itself
        // stays plain ASCII.
        const QByteArray qExpected = PythonBytes(
            "struct.pack('>I', 100) + bytes(100) + struct.pack('>qqqqqq', 4, 7, 2, 3, 5, 256)"
            " + struct.pack('>I', 3) + qs('Zone 1') + qs(None) + qs('\\u00dc')"
            " + struct.pack('>qqqq', 3, 10, 20, 30)");
        if (qExpected.isEmpty())
            QSKIP("python3 is not available");
        QCOMPARE(qItem.Serialize(), qExpected);

        CItem qCopy;
        qCopy.CopyFrom(qItem);
        QCOMPARE(qCopy.GetId(), qint64(7));
        QCOMPARE(qCopy.GetInnerId(), qint64(2));
        QCOMPARE(qCopy.GetType(), qint64(3));
        QCOMPARE(qCopy.GetSubType(), qint64(5));
        QCOMPARE(qCopy.GetSelectableMask(), qint64(256));
        QCOMPARE(qCopy.GetDisplayText(), QString("Zone 1")); // stops at the empty column 1
        QCOMPARE(qCopy.GetText(2), QString::fromUtf8("\xc3\x9c"));
        QCOMPARE(qCopy.GetDimensions(), IVector3D(10, 20, 30));
        // The copy keeps the unset grid id although the source has 9: what the binary form omits,
        // CopyFrom does not carry over either.
        QCOMPARE(qCopy.GetGridId(), qint64(-1));
    }

    void damagedBytesReadSafely()
    {
        CItem qSource;
        qSource.SetId(7);
        qSource.SetText(0, "A");
        const QByteArray qWhole = qSource.Serialize();

        // Cut after the pack and the first two ids: the rest reads as zero.
        QByteArray qCut = qWhole.left(104 + 16);
        CItem qItem;
        // A type other than 0 beforehand, so that the 0 found after reading must come from
        // Deserialize and not from the old state.
        qItem.SetType(12);
        // Input that ends early is not reported as a failure: the call still returns true.
        QVERIFY(qItem.Deserialize(qCut, 1.0));
        QCOMPARE(qItem.GetId(), qint64(7));
        // Missing numbers become 0, not the -1 that a new item has.
        QCOMPARE(qItem.GetType(), qint64(0));
        QVERIFY(qItem.GetText(0).isEmpty());

        // An absurd text count must not size an allocation.
        QByteArray qHuge = qWhole;
        // Byte 152, the highest byte of the big-endian text count: it follows the 4 + 100 bytes of
        // the pack and six 8-byte numbers.
        const int nCountAt = 104 + 6 * 8;
        // The four bytes make the count 0x7fffffff, or 2147483647 texts, while the data holds a
        // single one.
        qHuge[nCountAt] = char(0x7f);
        qHuge[nCountAt + 1] = char(0xff);
        qHuge[nCountAt + 2] = char(0xff);
        qHuge[nCountAt + 3] = char(0xff);
        QVERIFY(qItem.Deserialize(qHuge, 1.0));
        // With a count that the data cannot satisfy no text is taken over, not even the "A" that
        // is really there.
        QVERIFY(qItem.GetText(0).isEmpty());
    }

    void displayTextAndKeys()
    {
        CItem qItem;
        qItem.SetText(0, "Zone 1");
        qItem.SetText(1, "Grid A");
        // Column 2 stays empty, so the display text ends before it: "X" in column 3 is left out
        // although the column count is 4.
        qItem.SetText(3, "X");
        qItem.SetColumnCount(4);
        // A negative column is ignored when set and reads as an empty string, with no access to
        // the list.
        qItem.SetText(-1, "ignored");
        QCOMPARE(qItem.GetDisplayText(), QString("Zone 1 @ Grid A"));
        QCOMPARE(qItem.GetText(-1), QString());

        qItem.SetId(2);
        qItem.SetType(6);
        // The key is taken at id 2 and type 6. After OffsetIds(10) the item has id 12, and
        // MatchesKey finds it when told to add the same 10 to the key's id; with offset 0 it
        // compares 2 with 12 and refuses. The type has to agree as well, as the change to 5 shows.
        const QByteArray qKey = qItem.GetKey();
        qItem.OffsetIds(10);
        QVERIFY(qItem.MatchesKey(qKey, 10));
        QVERIFY(!qItem.MatchesKey(qKey, 0));
        qItem.SetType(5);
        QVERIFY(!qItem.MatchesKey(qKey, 10));
    }

    void keysWithSetterDefaults()
    {
        CItem qItem;
        // The item's own id is shifted even from its unset value, -1 + 100 = 99, whereas a parent
        // id of -1 means no parent and stays as it is.
        qItem.OffsetIds(100);
        QCOMPARE(qItem.GetId(), qint64(99));
        QCOMPARE(qItem.GetParentId(), qint64(-1));
        QVERIFY(qItem.IsEmpty());

        qItem.SetCellPointTolerance(0.5);
        QCOMPARE(qItem.GetCellPointTolerance(), 0.5);
        // Setting 999999 takes the stored 0.5 away again: the getter falls back to 0.0, and the
        // item counts as empty at the end, which it could not with an entry left over.
        qItem.SetCellPointTolerance(999999);
        QCOMPARE(qItem.GetCellPointTolerance(), 0.0);
        qItem.SetParentId(999999, true);
        QCOMPARE(qItem.GetParentId(), qint64(-1));
        qItem.SetParentId(-1, true); // equal to the current: nothing stored
        QVERIFY(qItem.IsEmpty());
    }

    void addChildRefusesCycles_data()
    {
        // nWhich is an index into nCandidates below, so rows and array must keep the same order.
        QTest::addColumn<int>("nWhich");
        QTest::newRow("itself") << 0;
        QTest::newRow("its parent") << 1;
        QTest::newRow("its grandparent") << 2;
        QTest::newRow("a child it has") << 3;
        QTest::newRow("an id the simulation lacks") << 4;
    }
    void addChildRefusesCycles()
    {
        QFETCH(int, nWhich);
        CScriptedPrompt qPrompt;
        // The chain is root, middle, leaf, grandchild, each the parent of the next. The leaf tries
        // to adopt from within it, so candidates lie both above and below it.
        const qint64 nRoot = NewItem();
        const qint64 nMiddle = NewItem();
        const qint64 nLeaf = NewItem();
        const qint64 nGrandChild = NewItem();
        Item(nRoot)->AddChild(nMiddle, false);
        Item(nMiddle)->AddChild(nLeaf, false);
        Item(nLeaf)->AddChild(nGrandChild, false);
        QCOMPARE(Item(nMiddle)->GetParentId(), nRoot);

        const qint64 nCandidates[] = {nLeaf, nMiddle, nRoot, nGrandChild, 42};
        // Whole serialized items are compared, so a refused call may not leave even a half-made
        // change, such as a list entry without the matching parent id. The root is included
        // because it would lose the middle item if the leaf took that over.
        const QByteArray qBefore = Item(nLeaf)->Serialize();
        const QByteArray qRootBefore = Item(nRoot)->Serialize();
        Item(nLeaf)->AddChild(nCandidates[nWhich], false);
        QCOMPARE(Item(nLeaf)->Serialize(), qBefore);
        QCOMPARE(Item(nRoot)->Serialize(), qRootBefore);
        // Refusal is silent: unlike an item outside a simulation, a cycle or an unknown id raises
        // no message.
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    void treeOperations()
    {
        CScriptedPrompt qPrompt;
        const qint64 nBox = m_pSimulation->CreateItem(1, 0, false, -1, -1, 0);
        // As a container the box keeps its description in step with its child count, which the
        // checks on "Item(s)" follow.
        Item(nBox)->SetContainer(true);
        QVector<qint64> qKids;
        for (int i = 0; i < 3; ++i)
            qKids << m_pSimulation->CreateItem(i == 1 ? 2 : 0, 0, false, -1, -1, 0);
        for (qint64 n : qKids)
            Item(nBox)->AddChild(n, false);
        QCOMPARE(Item(nBox)->GetDescription(), QString("3 Item(s)"));
        QCOMPARE(Item(nBox)->GetChildIds(-1, false), qKids);
        // The first argument filters by type, with -1 for all types; only the middle child was
        // created with type 2.
        QCOMPARE(Item(nBox)->GetChildIds(2, false), QVector<qint64>{qKids[1]});
        // With true the walk starts at the item itself. The box has type 1 and so drops out under
        // the filter 0, while a leaf asked for all types answers with its own id.
        QCOMPARE(Item(nBox)->GetChildIds(0, true), (QVector<qint64>{qKids[0], qKids[2]}));
        QCOMPARE(Item(qKids[0])->GetChildIds(-1, true), QVector<qint64>{qKids[0]});

        // Moving a child to another parent takes it out of the old list.
        const qint64 nOther = NewItem();
        Item(nOther)->AddChild(qKids[2], false);
        QCOMPARE(Item(nBox)->GetChildIds(-1, false), (QVector<qint64>{qKids[0], qKids[1]}));
        QCOMPARE(Item(qKids[2])->GetParentId(), nOther);

        Item(nBox)->ClearChildren(false);
        QCOMPARE(Item(nBox)->GetDescription(), QString("0 Item(s)"));
        // Looks at the stored list directly, since GetChildIds alone would not show ids left
        // behind in it.
        QVERIFY(Item(nBox)->GetIntVector("#ChildIdList", {}).isEmpty());
        QCOMPARE(Item(qKids[0])->GetParentId(), qint64(-1));

        // Store-only parent: neither child list changes.
        Item(qKids[0])->SetParentId(nOther, true);
        QCOMPARE(Item(qKids[0])->GetParentId(), nOther);
        QCOMPARE(Item(nOther)->GetChildIds(-1, false), QVector<qint64>{qKids[2]});

        // Removing an item makes the others drop their references to it.
        Item(nOther)->AddDependedItemId(qKids[1]);
        m_pSimulation->RemoveItem(nOther, -1);
        QCOMPARE(Item(qKids[2])->GetParentId(), qint64(-1));
        // This item was on the depended list of the one just removed, so its removal must cope
        // with the holder of that reference being gone already.
        m_pSimulation->RemoveItem(qKids[1], -1);
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    // The batch forms leave the trees and descriptions that the same calls
    // one by one leave: ids named twice, already children, taken from
    // another parent, closing a cycle, of no item.
    void childrenInBatchesAsOneByOne()
    {
        CScriptedPrompt qPrompt;
        QVector<QStringList> qTrees;
        // Both rounds build their items in the same simulation, so the ids differ between them.
        // The trees are therefore written down with positions in q, where indexOf turns an unset
        // parent into -1.
        for (const bool bBatch : {false, true}) {
            // 0: the box, 1: another box, 2-7: leaves; 7 holds the box.
            QVector<qint64> q;
            for (int i = 0; i < 8; ++i)
                q << (i < 2 ? m_pSimulation->CreateItem(1, 0, false, -1, -1, 0) : NewItem());
            Item(q[0])->SetContainer(true);
            Item(q[1])->SetContainer(true);
            for (int i : {4, 5, 6})
                Item(q[1])->AddChild(q[i], false);
            Item(q[0])->AddChild(q[2], false);
            Item(q[7])->AddChild(q[0], false);
            // Traced from [2]: 3 is appended, 2 is there already, 4 comes over from the other box,
            // the second 3 changes nothing, 5 comes over, 7 is refused as it holds the box, and
            // 4242 is no item. That gives [2,3,4,5], and removing 4 and 2 leaves [3,5]; the other
            // box keeps [6].
            const QVector<qint64> qAdd{q[3], q[2], q[4], q[3], q[5], q[7], 4242};
            const QVector<qint64> qRemove{q[4], q[2], q[4], 4343};
            if (bBatch) {
                Item(q[0])->AddChildren(qAdd, false);
                Item(q[0])->RemoveChildren(qRemove);
            } else {
                for (qint64 n : qAdd)
                    Item(q[0])->AddChild(n, false);
                for (qint64 n : qRemove)
                    Item(q[0])->RemoveChild(n);
            }
            QStringList qTree;
            for (qint64 n : q) {
                QStringList qChildren;
                for (qint64 nChild : Item(n)->GetIntVector("#ChildIdList", {}))
                    qChildren << QString::number(q.indexOf(nChild));
                qTree << QString("%1 <- %2 [%3] %4")
                             .arg(q.indexOf(n))
                             .arg(q.indexOf(Item(n)->GetParentId()))
                             .arg(qChildren.join(','))
                             .arg(Item(n)->GetDescription());
            }
            // Emptied: every child's parent unset.
            Item(q[1])->ClearChildren(false);
            qTree << QString("cleared: %1 %2").arg(Item(q[6])->GetParentId()).arg(Item(q[1])->GetDescription());
            qTrees << qTree;
        }
        // Equality alone would also hold if both ways went wrong alike, so the lines after it pin
        // the expected trees. Entries 0 to 7 are the items and entry 8 is the cleared box.
        QCOMPARE(qTrees[1], qTrees[0]);
        QCOMPARE(qTrees[1].value(0), QString("0 <- 7 [3,5] 2 Item(s)"));
        QCOMPARE(qTrees[1].value(1), QString("1 <- -1 [6] 1 Item(s)"));
        QCOMPARE(qTrees[1].value(2), QString("2 <- -1 [] "));
        QCOMPARE(qTrees[1].value(4), QString("4 <- -1 [] "));
        QCOMPARE(qTrees[1].value(5), QString("5 <- 0 [] "));
        QCOMPARE(qTrees[1].value(8), QString("cleared: -1 0 Item(s)"));
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }

    void itemOutsideSimulation()
    {
        CScriptedPrompt qPrompt;
        CItem qItem;
        qItem.RemoveChild(5); // not in the list: silent
        QVERIFY(qPrompt.m_qMessages.isEmpty());
        // Adding needs the simulation to find the child, so outside of one it ends in a message.
        qItem.AddChild(5, false);
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Item Error:Item is not inside any simulation"});

        // The list is written directly because AddChild has just refused to fill it.
        qItem.SetIntVector("#ChildIdList", {5, 6}, {});
        // The id leaves the item's own list even though the child cannot be found; the second
        // message reports the missing simulation.
        qItem.RemoveChild(5);
        QCOMPARE(qItem.GetIntVector("#ChildIdList", {}), QVector<qint64>{6});
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        qItem.SetParentId(4, false);
        qItem.DetachFromParent();
        QCOMPARE(qPrompt.m_qMessages.size(), 4);
        // Of the whole tree only the item itself is left, under its unset id -1.
        QCOMPARE(qItem.GetChildIds(-1, true), QVector<qint64>{-1});
    }

    void cyclicChildListsFromFile()
    {
        // Two items naming each other as children, and one naming itself,
        // as a damaged file can hold them.
        CItem qA, qB, qSelf;
        // Written straight into the list, as AddChild would refuse such links. The ids 1, 2 and 3
        // are those the items receive further down.
        qA.SetIntVector("#ChildIdList", {2}, {});
        qB.SetIntVector("#ChildIdList", {1}, {});
        qSelf.SetIntVector("#ChildIdList", {3}, {});
        QByteArray qBytes[] = {qA.Serialize(), qB.Serialize(), qSelf.Serialize()};
        for (int i = 0; i < 3; ++i) {
            CItem* pItem = Item(m_pSimulation->CreateItem(0, 0, false, -1, -1, 0));
            QVERIFY(pItem->Deserialize(qBytes[i], 1.0));
            // Deserialize has replaced both ids with the source's -1, so they are set again: the
            // id to match the child lists, the simulation id so that the item can find its
            // relatives.
            pItem->SetId(i + 1);
            pItem->SetSimulationId(m_nSimulationId);
        }
        // From 1 the walk goes to 2, whose child 1 has been visited already, and stops there; each
        // id appears once.
        QCOMPARE(Item(1)->GetChildIds(-1, true), (QVector<qint64>{1, 2}));
        QCOMPARE(Item(3)->GetChildIds(-1, true), QVector<qint64>{3});
        // The signature and the transforms below also follow child lists, and without a guard
        // would go round for ever.
        QVERIFY(Item(1)->GetLinkSignature().isEmpty());
        STransform sTransform;
        Item(1)->SetTransform(sTransform, false);
        Item(3)->SetTransform(sTransform, false);
        // An item that names itself as its child can still be added to another parent.
        Item(2)->AddChild(3, false);
        QCOMPARE(Item(2)->GetChildIds(-1, false), (QVector<qint64>{1, 3}));
        for (qint64 n : {1, 2, 3})
            Item(n)->CreateMainSelectable(-1);
        QVERIFY(Item(1)->GetMainSelectable(m_nView));
    }

    void hooksReachItemKinds()
    {
        const qint64 nParent = NewItem();
        // The items are given to the simulation through AddItem, which returns the id; the raw
        // pointers are kept to read the recorded calls.
        auto* pChild = new CHookItem;
        auto* pGrandChild = new CHookItem;
        auto* pFollower = new CHookItem;
        Item(nParent)->AddChild(m_pSimulation->AddItem(pChild), false);
        pChild->AddChild(m_pSimulation->AddItem(pGrandChild), false);
        m_pSimulation->AddItem(pFollower);

        Item(nParent)->SetTransform(STransform(), true);
        QCOMPARE(pChild->m_qCalls, QStringList{"transform 1"});
        QCOMPARE(pGrandChild->m_qCalls, QStringList{"transform 1"});

        // The two flips come from this call, for the axes given 1 and not for the one given 2. The
        // next call passes false: it adds no flip, but its value is the one read back.
        pChild->SetGridConvert(IVector3D(1, 2, 1), true);
        pChild->SetGridConvert(IVector3D(1, 1, 1), false);
        QCOMPARE(pChild->m_qCalls, (QStringList{"transform 1", "flip 0", "flip 2"}));
        QCOMPARE(pChild->GetGridConvert(), IVector3D(1, 1, 1));

        Item(nParent)->AddDependedItemId(pFollower->GetId());
        // Naming the same item twice keeps one entry, so the follower is notified once. The id 77
        // stays in the list although notifying skips it.
        Item(nParent)->AddDependedItemId(pFollower->GetId());
        Item(nParent)->AddDependedItemId(77); // no such item: skipped
        Item(nParent)->NotifyDependedItems(5);
        QCOMPARE(pFollower->m_qCalls, QStringList{QString("depends %1 5").arg(nParent)});
        QCOMPARE(Item(nParent)->GetDependedItemIds(), (QVector<qint64>{pFollower->GetId(), 77}));

        // Removing the middle of the tree leaves its child without a parent.
        m_pSimulation->RemoveItem(pChild->GetId(), -1);
        QCOMPARE(pGrandChild->GetParentId(), qint64(-1));
        QVERIFY(Item(nParent)->GetChildIds(-1, false).isEmpty());
    }

    void linkSignatureIgnoresChildOrder()
    {
        // Builds a new parent over two children with the given signatures, added in that order,
        // and returns what the parent makes of them.
        auto Signature = [this](const QByteArray& a, const QByteArray& b) {
            const qint64 nParent = NewItem();
            const qint64 nFirst = m_pSimulation->AddItem(new CSignedItem(a));
            const qint64 nSecond = m_pSimulation->AddItem(new CSignedItem(b));
            Item(nParent)->AddChild(nFirst, false);
            Item(nParent)->AddChild(nSecond, false);
            return Item(nParent)->GetLinkSignature();
        };
        // The byte 0x80 is not ASCII and is negative as a signed char, so a comparison that treats
        // the signatures as text or as signed numbers has something to stumble over.
        const QByteArray qAB = Signature("A", "B\x80");
        QCOMPARE(Signature("B\x80", "A"), qAB);
        QVERIFY(!qAB.isEmpty());
        // One signature is a prefix of the other here, so the order has to be settled by length
        // once the common part is equal.
        QCOMPARE(Signature("AB", "A"), Signature("A", "AB"));
    }

    void mainSelectablesPerView()
    {
        CSimulationManager::Instance()->AddSimulationToViewer(m_nSimulationId, 7, -1);
        const qint64 nParent = NewItem();
        const qint64 nChild = NewItem();
        Item(nParent)->AddChild(nChild, false);
        // -1 stands for all views of the simulation. The parent goes first, so that the child's
        // selectable finds the one it is to hang under in the same view.
        Item(nParent)->CreateMainSelectable(-1);
        Item(nChild)->CreateMainSelectable(-1);
        CSelectableManager* pManager = CSelectableManager::Instance();
        for (qint64 nView : {m_nView, qint64(7)}) {
            ISelectable* pMain = Item(nChild)->GetMainSelectable(nView);
            QVERIFY(pMain);
            QCOMPARE(pMain->GetViewId(), nView);
            QCOMPARE(pMain->GetColumnCount(), qint64(2));
            QCOMPARE(pMain->GetParent(), Item(nParent)->GetMainSelectable(nView));
        }
        // A second call refreshes instead of creating another one.
        Item(nChild)->CreateMainSelectable(m_nView);
        // Two, one for each view: a repeated creation would have made three.
        QCOMPARE(pManager->GetSelectablesOfItem(-1, m_nSimulationId, nChild, -1).size(), 2);

        Item(nChild)->SelectMainSelectable(7);
        QVERIFY(Item(nChild)->GetMainSelectable(7)->IsSelected());

        // Taking the child out of the item tree also unhooks its selectable from the parent's,
        // without deleting it.
        Item(nParent)->RemoveChild(nChild);
        QCOMPARE(Item(nChild)->GetMainSelectable(m_nView)->GetParent(), nullptr);

        Item(nChild)->DeleteSelectables(7);
        QVERIFY(!Item(nChild)->GetMainSelectable(7));
        QVERIFY(Item(nChild)->GetMainSelectable(m_nView));
        m_pSimulation->RemoveItem(nChild, -1);
        QVERIFY(pManager->GetSelectablesOfItem(-1, m_nSimulationId, nChild, -1).isEmpty());
        // Lets postponed deletions run inside this test, where a failure in them belongs.
        ProcessDeferredDeletes();
    }

    // Without the simulation and selectable managers behind the seam (a
    // program of the data layer alone), an item finds no simulation, view or
    // selectable, and touches nothing around it.
    void uninstalledServicesGiveNeutralAnswers()
    {
        CScriptedPrompt qPrompt;
        const qint64 nParent = NewItem();
        const qint64 nChild = NewItem();
        CItem* pParent = Item(nParent);
        CItem* pChild = Item(nChild);
        // Made while the services are still installed; it is the witness that the calls below
        // leave existing selectables alone.
        pParent->CreateMainSelectable(m_nView);

        // A failing QVERIFY or QCOMPARE returns from the test function at once. No check may
        // therefore stand between here and the restoring line, or later tests would run without
        // services; results are kept in locals and judged afterwards.
        const SItemServices sSaved = ItemServices();
        ItemServices() = SItemServices();
        pParent->AddChild(nChild, false);
        pChild->CreateMainSelectable(-1);
        pChild->CreateMainSelectable(m_nView);
        const bool bParentMain = pParent->GetMainSelectable(m_nView) != nullptr;
        const QVector<qint64> qChildren = pParent->GetChildIds(-1, true);
        pParent->SetTransform(STransform(), false);
        pParent->RefreshSelectables(-1);
        pParent->DeleteSelectables(-1);
        pParent->DeleteSelectables(m_nView);
        {
            // Carries the ids of the real parent and is destroyed at the end of this block, still
            // without services. Its destructor must not reach the parent's selectable.
            CItem qLoose;
            qLoose.SetSimulationId(m_nSimulationId);
            qLoose.SetId(nParent);
        }
        ItemServices() = sSaved;

        // Only AddChild complains; the other calls find nothing to do and stay silent.
        QCOMPARE(qPrompt.m_qMessages, QStringList{"C:Item Error:Item is not inside any simulation"});
        QVERIFY(!bParentMain);
        QCOMPARE(qChildren, QVector<qint64>{nParent});
        QVERIFY(pParent->GetChildIds(-1, false).isEmpty());
        QVERIFY(!pChild->GetMainSelectable(m_nView));
        // Nothing was deleted behind the seam's back.
        QVERIFY(pParent->GetMainSelectable(m_nView));
    }
};

// Runs with a QCoreApplication and no window system, which is enough for the posted events and
// QProcess used above.
QTEST_GUILESS_MAIN(TestItem)
#include "tst_item.moc"
