// The selectable base and the item selectable: relations, ancestors and
// drawable lists, identity bytes and drawable states, capability predicates,
// display settings combined over drawables and over selectables, texts, and
// the grid computations of a whole grid item.
#include "render/selectable/basemasks.h"
#include "render/selectable/itemselectable.h"
#include "render/selectable/selectableservices.h"
#include "support/selectableworld.h"
#include "support/testselectable.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Drives selectables built on the stack or on a small simulated world, and checks their answers
// against values worked out by hand. Most tests build a parent and child tree, hang test drawables
// on it, change one thing and read the effect back through the other members. The selectables
// register with one CSelectableManager for the whole process, so its signals, the id counter and
// the record of masks carry over from test to test. Qt Test runs the slots in the order they are
// declared, and two groups depend on that shared state: base masks must be new to the process, and
// the table of masks stays full once filled.
const qint64 View = CSelectableWorld::ViewId;

DVector3D UnitPoint(qint64 i, qint64 j, qint64 k)
{
    return DVector3D(double(i), double(j), double(k));
}

// Masks of one bit, at the ends of 32 bits and past them.
QList<qint64> MaskValues()
{
    // The two 32-bit limits are the last values that fit a qint32, and the 40-bit ones of either
    // sign would lose their bits if cut to 32. MasksPastTheTable adds 7 to each, which carries the
    // upper limit just past 32 bits.
    return {qint64(0x40000), qint64(std::numeric_limits<qint32>::max()), qint64(std::numeric_limits<qint32>::min()),
            qint64(1) << 40, qint64(-1), -(qint64(1) << 40)};
}

// A mask given to one of three selectables of an item (so sharing their
// owner record) and to the third at its making: the other keeps its own
// through the writes, the ids move and a clone takes it along.
void CheckMaskKeptApart(qint64 nMask)
{
    // A failed QCOMPARE returns from this helper only, so the calling test goes on with its next
    // mask.
    CSelectableWorld w;
    const qint64 nZone = w.AddZone(2, 2, 2, UnitPoint);
    CTestSelectable a(64, w.m_nSimulationId, View, nZone), b(64, w.m_nSimulationId, View, nZone);
    CTestSelectable c(nMask, w.m_nSimulationId, View, nZone);
    // The spy starts after the three constructors, so it counts nothing but the SetMask calls
    // below.
    QSignalSpy qChanged(CSelectableManager::Instance(), &CSelectableManager::SignalSelectableMaskChanged);
    a.SetMask(nMask);
    // Both a and b start with mask 64, so giving 64 again would be no change and send no signal.
    // The repeated call below must not raise the count for any mask.
    QCOMPARE(qChanged.count(), nMask == 64 ? 0 : 1);
    a.SetMask(nMask);
    QCOMPARE(qChanged.count(), nMask == 64 ? 0 : 1);
    for (const CTestSelectable* p : {&a, &c}) {
        QCOMPARE(p->GetMask(), nMask);
        QCOMPARE(p->GetItemId(), nZone);
        QCOMPARE(p->GetViewId(), View);
    }
    QCOMPARE(b.GetMask(), qint64(64));
    // The bytes of c fit a because simulation, item and mask agree. Those of b differ in the mask
    // alone, which is enough to refuse them.
    QVERIFY(a.MatchesItemData(c.EncodeItemData()));
    QCOMPARE(a.MatchesItemData(b.EncodeItemData()), nMask == 64);
    // This also runs with mask 0, which shares no bit with anything: a selectable must still be
    // found by its own exact mask.
    QCOMPARE(a.GetAncestors(nMask, true).size(), 1);

    // Moving a to another item must take its mask along, even where the mask is kept in the record
    // it shared with b and c.
    a.SetItemId(-1);
    QCOMPARE(a.GetMask(), nMask);
    QCOMPARE(a.GetItemId(), qint64(-1));
    // Clone hands over a new object that the caller owns. It is made before a gets mask 8, so the
    // check at the end shows that the clone does not follow later writes to a.
    std::unique_ptr<ISelectable> pClone(a.Clone(3, nZone));
    QCOMPARE(pClone->GetMask(), nMask);
    a.SetMask(8);
    QCOMPARE(a.GetMask(), qint64(8));
    QCOMPARE(a.GetItemId(), qint64(-1));
    QCOMPARE(c.GetMask(), nMask);
    QCOMPARE(b.GetMask(), qint64(64));
    QCOMPARE(pClone->GetMask(), nMask);
}

} // namespace

// Each private slot is one test, and a slot whose name ends in _data supplies the rows for the
// slot of the same name without the ending.
class TestSelectable : public QObject
{
    Q_OBJECT

private slots:
    void Relations()
    {
        QSignalSpy qUpdates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
        CTestSelectable p(1, 1, View), q(1, 1, View), c(2, 1, View);
        c.SetParent(&q, false);
        // Drops what the first SetParent sent, so that the count shows a move from one parent to
        // another as one update and not as a removal plus an addition.
        qUpdates.clear();
        c.SetParent(&p, false);
        QCOMPARE(qUpdates.count(), 1);
        QVERIFY(q.GetChildren().isEmpty());
        QCOMPARE(p.GetChildren(), QList<ISelectable*>({&c}));
        // With true the child is attached: it leaves p, yet it does not show in GetChildren of q,
        // which lists ordinary children only. Attached ones come from GetAttachedChildren.
        c.SetParent(&q, true);
        QVERIFY(p.GetChildren().isEmpty());
        QVERIFY(q.GetChildren().isEmpty());
        QVERIFY(c.IsAttached());
        QCOMPARE(c.GetParent(), &q);
        // A selectable made its own parent would turn each walk up the tree into an endless loop,
        // so the call has to leave the old parent in place.
        c.SetParent(&c, false);
        QCOMPARE(c.GetParent(), &q);

        // Extra parents: recorded, and the parent gets the child.
        CTestSelectable x(4, 1, View);
        x.AddParent(&p);
        // Adding the same parent twice must leave one entry on both sides, as the single
        // RemoveParent below has to clear the link completely.
        x.AddParent(&p);
        QCOMPARE(x.GetParents(), QList<ISelectable*>({&p}));
        QCOMPARE(p.GetChildren(), QList<ISelectable*>({&x}));
        x.RemoveParent(&p);
        QVERIFY(p.GetChildren().isEmpty());

        // Deleting a parent frees its children; an attached child stays attached.
        auto* pParent = new CTestSelectable(1, 1, View);
        CTestSelectable a(1, 1, View), b(1, 1, View);
        a.SetParent(pParent, false);
        b.SetParent(pParent, true);
        // Both children outlive the parent, so its destructor must clear their parent pointers or
        // they would point to freed memory.
        delete pParent;
        QVERIFY(!a.GetParent() && !b.GetParent());
        QVERIFY(!a.IsAttached());
        QVERIFY(b.IsAttached());

        // Children keep their order through the lists' growth, also after
        // some at the front and within left.
        CTestSelectable top(1, 1, View);
        std::vector<std::unique_ptr<CTestSelectable>> qKids;
        // Indexed by the attached flag: 0 holds the ordinary children, 1 the attached ones. It
        // repeats by hand each change made to top.
        QList<ISelectable*> qExpected[2];
        for (int i = 0; i < 40; ++i) {
            qKids.push_back(std::make_unique<CTestSelectable>(2, 1, View));
            const bool bAttached = i % 3 == 0;
            top.AddChild(qKids.back().get(), bAttached);
            qExpected[bAttached].append(qKids.back().get());
            // At i = 2 the lists are {1, 2} and {0}, and the three removals empty both. At i = 8
            // they are {4, 5, 7, 8} and {3, 6}: 4 and 3 go from the front, then 7 from the middle
            // of {5, 7, 8}. In the end 20 ordinary and 11 attached children are left.
            if (i == 2 || i == 8 || i == 21) {
                for (int nList = 0; nList < 2; ++nList)
                    top.RemoveChild(qExpected[nList].takeFirst());
                top.RemoveChild(qExpected[0].takeAt(qExpected[0].size() / 2));
            }
        }
        QCOMPARE(top.GetChildren(), qExpected[0]);
        QCOMPARE(top.GetAttachedChildren(), qExpected[1]);

        // Siblings of one owner and parent, made one after another, share
        // what holds their ids and parent: a change of one's parent, item or
        // mask leaves the others as they were, also for a wide mask and
        // the relations one of them gains.
        CTestSelectable zone(1, 1, View, 7);
        // All four have simulation 1, view 1's worth of equal ids and item 7, so each of the next
        // three writes must split one sibling off without touching the rest.
        CTestSelectable s1(2, 1, View, 7), s2(2, 1, View, 7), s3(2, 1, View, 7);
        for (CTestSelectable* pKid : {&s1, &s2, &s3})
            zone.AddChild(pKid, false);
        s1.SetParent(&top, false);
        s2.SetItemId(8);
        s3.SetMask(987654);
        CTestSelectable grandChild(2, 1, View, 7);
        // The grandchild has the ids of s3 but another parent, so s3 must keep zone as its own
        // parent after gaining a child.
        s3.AddChild(&grandChild, true);
        QCOMPARE(s1.GetParent(), &top);
        QCOMPARE(s2.GetParent(), &zone);
        QCOMPARE(s3.GetParent(), &zone);
        QCOMPARE(grandChild.GetParent(), &s3);
        QCOMPARE(zone.GetChildren(), QList<ISelectable*>({&s2, &s3}));
        QCOMPARE(s1.GetItemId(), qint64(7));
        QCOMPARE(s2.GetItemId(), qint64(8));
        QCOMPARE(s3.GetItemId(), qint64(7));
        QCOMPARE(s3.GetMask(), qint64(987654));
        QCOMPARE(s2.GetMask(), qint64(2));
        QCOMPARE(zone.GetItemId(), qint64(7));
        // Clearing the parent must not clear the ids kept beside it, hence the check of the
        // simulation id.
        s1.SetParent(nullptr, false);
        QVERIFY(!s1.GetParent());
        QCOMPARE(s1.GetSimulationId(), qint64(1));
    }

    void AncestorsAndDrawables()
    {
        CTestSelectable top(1, 1, View), mid(2, 1, View), leaf(4, 1, View), attached(8, 1, View);
        mid.SetParent(&top, false);
        leaf.SetParent(&mid, false);
        attached.SetParent(&mid, true);
        // The list starts with the selectable itself. With false the walk upwards ends at an
        // attached link, so nothing above it is reported.
        QCOMPARE(attached.GetAncestors(-1, false), QList<ISelectable*>({&attached}));
        QCOMPARE(attached.GetAncestors(-1, true), QList<ISelectable*>({&attached, &mid, &top}));
        // The mask filters what is listed, not how far the walk goes: mid with mask 2 is left out,
        // but top behind it is still reached.
        QCOMPARE(leaf.GetAncestors(1 | 4, false), QList<ISelectable*>({&leaf, &top}));
        QCOMPARE(leaf.GetAncestors(1, false), QList<ISelectable*>({&top}));

        CTestDrawable* pTop = top.AddTestDrawable();
        CTestDrawable* pMid = mid.AddTestDrawable();
        CTestDrawable* pLeaf = leaf.AddTestDrawable();
        CTestDrawable* pAttached = attached.AddTestDrawable();
        // A selectable's own drawables come first, then those of its children in depth. Attached
        // children join only when asked for, and here they come after the ordinary ones.
        QCOMPARE(top.GetDrawables(false), QList<IDrawable*>({pTop, pMid, pLeaf}));
        QCOMPARE(top.GetDrawables(true), QList<IDrawable*>({pTop, pMid, pLeaf, pAttached}));
        // The walk goes upwards from the owner of the drawable, in the same order as GetAncestors.
        QCOMPARE(pLeaf->GetOwnerDescendants(-1, true), QList<ISelectable*>({&leaf, &mid, &top}));
        // The second argument decides whether attached children follow. With false the one below
        // mid stays shown although everything else in the tree is hidden.
        top.SetVisible(false, false);
        QVERIFY(!pLeaf->IsVisible() && pAttached->IsVisible());
        top.SetVisible(false, true);
        QVERIFY(!pAttached->IsVisible());
        // With all four hidden the minimum keeps DBL_MAX, a start value that any real coordinate
        // would lower.
        QCOMPARE(top.GetBoundsMin(), DVector3D(DBL_MAX, DBL_MAX, DBL_MAX));
    }

    // The first drawable and the visit follow GetDrawables' order without
    // making its list, for selectables with and without drawables of their
    // own, their attached children taken or not.
    void VisitsDrawablesInListOrder()
    {
        // The tree is top, then bare, with leaf as an ordinary and attached as an attached child
        // of bare. Nothing belongs to lone, which covers the empty answers.
        CTestSelectable top(1, 1, View), bare(2, 1, View), leaf(4, 1, View), attached(8, 1, View),
            lone(16, 1, View);
        bare.SetParent(&top, false);
        attached.SetParent(&bare, true);
        leaf.SetParent(&bare, false);
        CTestDrawable* pAttached = attached.AddTestDrawable();
        // At this point only the attached child has a drawable, so the flag alone decides between
        // null and that drawable.
        QCOMPARE(bare.GetFirstDrawable(false), static_cast<IDrawable*>(nullptr));
        QCOMPARE(bare.GetFirstDrawable(true), static_cast<IDrawable*>(pAttached));
        leaf.AddTestDrawable();
        leaf.AddTestDrawable();
        top.AddTestDrawable();
        for (const CTestSelectable* p : {&top, &bare, &leaf, &attached, &lone})
            for (bool bAttached : {false, true}) {
                const QList<IDrawable*> qList = p->GetDrawables(bAttached);
                QList<IDrawable*> qVisited;
                p->VisitDrawables(bAttached, [&qVisited](IDrawable* d) { qVisited.append(d); });
                QCOMPARE(qVisited, qList);
                QCOMPARE(p->GetFirstDrawable(bAttached), qList.isEmpty() ? nullptr : qList.first());
            }
        // One drawable of top, two of leaf and one of the attached child.
        QCOMPARE(top.GetDrawables(true).size(), 4);
        // A selectable without drawables of its own shows as its first one does.
        leaf.GetDrawables(false).first()->SetVisible(false);
        // The first drawable of bare is now the hidden one of leaf, with or without attached
        // children, since ordinary children come first. The second drawable of leaf and the
        // attached one are still shown but do not count. The answer of top rests on its own
        // drawable.
        QVERIFY(!bare.IsVisible(false) && !bare.IsVisible(true) && top.IsVisible(false) && !leaf.IsVisible(true));
        QVERIFY(!lone.IsVisible(true));
    }

    // A selectable's own drawables keep the order they came in, one held in
    // place and more in a block that grows (or was given room ahead); one
    // added again is not listed twice.
    void OwnDrawablesKeepTheirOrder_data()
    {
        QTest::addColumn<int>("nCount");
        QTest::addColumn<int>("nReserved");
        for (int n : {0, 1, 2, 4, 5, 9})
            QTest::newRow(qPrintable(QString("%1 drawables").arg(n))) << n << 0;
        // With room for 6, the counts cover a list left empty, partly filled, filled exactly and
        // grown past the room made.
        for (int n : {0, 1, 6, 9})
            QTest::newRow(qPrintable(QString("%1 drawables, room for 6").arg(n))) << n << 6;
    }
    void OwnDrawablesKeepTheirOrder()
    {
        QFETCH(int, nCount);
        QFETCH(int, nReserved);
        CTestSelectable p(1, 1, View);
        p.ReserveDrawables(nReserved);
        QList<IDrawable*> qAdded;
        for (int i = 0; i < nCount; ++i)
            qAdded << p.AddTestDrawable();
        // This is a reference to the live list, so the later checks see what the repeated
        // AddDrawable did to it.
        const CDrawableList& q = p.GetOwnDrawables();
        QCOMPARE(q.size(), nCount);
        QCOMPARE(q.isEmpty(), nCount == 0);
        QCOMPARE(q.ToList(), qAdded);
        QCOMPARE(p.GetDrawables(false), qAdded);
        QCOMPARE(p.GetFirstDrawable(false), qAdded.value(0, nullptr));
        for (int i = 0; i < nCount; ++i) {
            QCOMPARE(q.at(i), qAdded[i]);
            QVERIFY(q.contains(qAdded[i]));
        }
        // One past the end and -1 are both out of range, and value must answer null for them.
        QCOMPARE(q.value(nCount), static_cast<IDrawable*>(nullptr));
        QCOMPARE(q.value(-1), static_cast<IDrawable*>(nullptr));
        if (nCount > 0) {
            QCOMPARE(q.first(), qAdded.first());
            p.AddDrawable(qAdded.last());
            QCOMPARE(q.ToList(), qAdded);
        }
        CTestSelectable other(1, 1, View);
        QVERIFY(!q.contains(other.AddTestDrawable()));
    }

    void KeysAndFlags()
    {
        CTestSelectable s(1, 1, View, 42);
        // An order equal to the item id is not stored as a key, and GetItemOrder then answers 42
        // from the item id. Only a differing order such as 7 needs the key.
        s.SetItemOrder(42);
        QVERIFY(!s.GetPackKeys(QString()).contains("ItemOrder"));
        QCOMPARE(s.GetItemOrder(), qint64(42));
        s.SetItemOrder(7);
        QCOMPARE(s.GetItemOrder(), qint64(7));
        QCOMPARE(s.GetUnifyType(), qint64(-1));
        QCOMPARE(s.GetColumnCount(), qint64(1));
        // Text can be kept for column 3 even though the column count is 1.
        s.SetColumnText(3, "three");
        QCOMPARE(s.GetColumnText(3), QString("three"));

        int nRows = 0;
        // Counts only refreshes that leave the texts alone. The second SetPreview(true) changes
        // nothing and must not ask for another.
        SelectableServices().m_fnPanelRefreshRow = [&](ISelectable*, bool bTexts) { nRows += bTexts ? 0 : 1; };
        s.SetPreview(true);
        s.SetPreview(true);
        QCOMPARE(nRows, 1);
        // The callback holds a reference to the local nRows, so it has to be taken out before this
        // function returns.
        SelectableServices() = SSelectableServices();

        QSignalSpy qDouble(CSelectableManager::Instance(),
                           QOverload<ISelectable*>::of(&CSelectableManager::SignalSelectableDoubleClicked));
        s.NotifyDoubleClicked();
        QCOMPARE(qDouble.count(), 1);
    }

    void BaseMaskKeptByEveryWrite_data()
    {
        // Each way of giving a selectable a base mask, with a mask of its own
        // that no other selectable of the process has.
        QTest::addColumn<int>("nWay");
        // A mask counts as given for the rest of the process, so 40 to 43 must not be used as base
        // masks by earlier tests or rows. The values 50 to 53 must stay unused as well, because
        // the last check asks for the mask plus 10.
        QTest::addColumn<qint64>("nMask");
        QTest::newRow("property written") << 0 << qint64(40);
        QTest::newRow("pack copied in") << 1 << qint64(41);
        QTest::newRow("pack read in") << 2 << qint64(42);
        QTest::newRow("pack assigned before registering") << 3 << qint64(43);
    }
    void BaseMaskKeptByEveryWrite()
    {
        // A frame skips looking for a kind of selectable no selectable was
        // given, so every way the "BaseMask" key is written must be kept.
        QFETCH(int, nWay);
        QFETCH(qint64, nMask);
        QVERIFY(!SelectableBaseMaskEverSet(nMask));
        CDataPack qPack;
        qPack.SetInt("BaseMask", nMask, 0);
        // The last argument keeps the fourth way out of the manager's lists, so that its pack can
        // be filled before it is registered.
        CTestSelectable s(1, 1, View, 42, nWay != 3);
        if (nWay == 0) {
            s.SetInt("BaseMask", nMask, 0);
        } else if (nWay == 1) {
            s.CopyFrom(qPack);
        } else if (nWay == 2) {
            QByteArray qBytes = qPack.Serialize();
            QVERIFY(s.Deserialize(qBytes, 1.7));
        } else {
            // The qualified call uses the assignment of the pack itself. The key is therefore
            // already in place when RegisterSelectable first sees the selectable.
            s.CDataPack::operator=(qPack);
            CSelectableManager::Instance()->RegisterSelectable(&s);
        }
        QCOMPARE(s.GetBaseMask(), nMask);
        QVERIFY(SelectableBaseMaskEverSet(nMask));
        QVERIFY(!SelectableBaseMaskEverSet(nMask + 10));
    }

    void IdentityAndStates()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(2, 2, 2, UnitPoint);
        CTestSelectable a(64, w.m_nSimulationId, View, nZone), b(128, w.m_nSimulationId, View, nZone);
        QVERIFY(a.MatchesItemData(a.EncodeItemData()));
        QVERIFY(!a.MatchesItemData(b.EncodeItemData()));
        // Two bytes are too few for an identity and must be refused, not read past their end.
        QVERIFY(!a.MatchesItemData(QByteArray("\x00\x00", 2)));
        CTestSelectable noItem(64, w.m_nSimulationId, View, -1);
        QVERIFY(noItem.MatchesItemData(noItem.EncodeItemData()));
        QVERIFY(!noItem.MatchesItemData(a.EncodeItemData()));

        CTestDrawable* pFirst = a.AddTestDrawable();
        a.AddTestDrawable();
        const QByteArray qStates = a.SaveDrawableStates();
        QVERIFY(a.LoadDrawableStates(qStates, 1.7));
        // The bytes were saved with a contour count of 16, so loading them again must undo this 5.
        pFirst->SetContourCount(5);
        QVERIFY(a.LoadDrawableStates(qStates, 1.7));
        QCOMPARE(pFirst->GetContourCount(), qint64(16));
        // The states belong to two drawables and b has none, so loading must report failure. Bytes
        // that end 3 short must fail too.
        QVERIFY(!b.LoadDrawableStates(qStates, 1.7));
        QVERIFY(!a.LoadDrawableStates(qStates.left(qStates.size() - 3), 1.7));

        // Clones carry mask and main flag into another view.
        a.SetMainSelectable(true);
        a.SetAlpha(40, false);
        ISelectable* pClone = a.Clone(2, nZone);
        QCOMPARE(pClone->GetViewId(), qint64(2));
        QCOMPARE(pClone->GetMask(), qint64(64));
        QVERIFY(pClone->IsMainSelectable());
        delete pClone;
    }

    void MasksOfAnyWidth_data()
    {
        QTest::addColumn<qint64>("nMask");
        for (qint64 n : MaskValues())
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }
    void MasksOfAnyWidth()
    {
        QFETCH(qint64, nMask);
        CheckMaskKeptApart(nMask);
    }

    void IdsOfAnyWidth()
    {
        // Ids past 32 bits are kept for their selectable alone, and let go
        // of with it.
        CTestSelectable a(1, 1, View), b(1, 1, View);
        const qint64 nB = b.GetId();
        // Ids are handed out one after another, which the expected id of c further down relies on.
        QCOMPARE(nB, a.GetId() + 1);
        for (qint64 nId : {qint64(1) << 40, qint64(std::numeric_limits<qint32>::min()), qint64(-1),
                           qint64(std::numeric_limits<qint32>::max()), -(qint64(1) << 40), qint64(7)}) {
            a.SetId(nId);
            QCOMPARE(a.GetId(), nId);
            QCOMPARE(b.GetId(), nB);
        }
        auto* pWide = new CTestSelectable(1, 1, View);
        // Writing an id must not move the counter, and deleting must not give an id back. The
        // constructor of pWide took nB + 1, so c gets nB + 2 whatever pWide was renumbered to.
        pWide->SetId(qint64(1) << 41);
        delete pWide;
        CTestSelectable c(1, 1, View);
        QCOMPARE(c.GetId(), nB + 2);
        QCOMPARE(a.GetId(), qint64(7));
    }

    // Last: the table of masks is full from here on, and every new mask is
    // kept in the owner record of its item's selectables.
    void MasksPastTheTable()
    {
        // Of a simulation no world makes (the worlds delete their own).
        const qint64 nOther = 12345;
        CTestSelectable s(1, nOther, View);
        // Gives 300 different masks, 5000 to 5299, to one selectable. Each is new to the process
        // and uses up room in the table. The tests declared after this one then run with the table
        // full.
        for (int i = 0; i < 300; ++i) {
            s.SetMask(5000 + i);
            QCOMPARE(s.GetMask(), qint64(5000 + i));
        }
        for (qint64 n : MaskValues())
            CheckMaskKeptApart(n + 7);
        // Mask 0 has no bits, so it must be told apart from a mask that was never stored.
        CheckMaskKeptApart(0);
        CTestSelectable t(4999, nOther, View);
        QCOMPARE(t.GetMask(), qint64(4999));
        QCOMPARE(s.GetMask(), qint64(5299));
    }

    void PlaneCutOfferedThroughChildItems()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(2, 2, 2, UnitPoint);
        const qint64 nBody = w.AddContainer({nZone});
        // The container has no grid of its own and answers through its child zone. That holds for
        // the plane cut but not for the surface query below.
        QVERIFY(w.Main(nBody)->IsPlaneIntersectionAvailable());
        QVERIFY(!w.Main(nBody)->IsISOSurfaceAvailable());
        // In a view without the child's selectable nothing answers.
        w.m_pSimulation->FindItem(nBody, -1)->CreateMainSelectable(2);
        QVERIFY(!w.m_pSimulation->FindItem(nBody, -1)->GetMainSelectable(2)->IsPlaneIntersectionAvailable());
    }

    // Combining queries over drawables: common value, mixed marker, empty answer.
    void CombinedDisplayAnswers()
    {
        CTestSelectable s(1, 1, View);
        // The block below fixes the answers without drawables: -1 for ids, 0 for counts, and
        // ranges whose first value exceeds the second, (1, 0) or (DBL_MAX, -DBL_MAX), to mean
        // empty.
        QCOMPARE(s.GetScalarVariableId(), qint64(-1));
        QCOMPARE(s.GetContourCount(), 0);
        QCOMPARE(s.IsDrawContours(), 0);
        QCOMPARE(s.GetThresholdRange(), qMakePair(1.0, 0.0));
        QCOMPARE(s.GetDisplayType(), 1);
        QVERIFY(s.IsDisplayOnNodes());
        QCOMPARE(s.GetScalarRange(true), qMakePair(DBL_MAX, -DBL_MAX));
        CTestDrawable* a = s.AddTestDrawable();
        CTestDrawable* b = s.AddTestDrawable();
        a->SetScalarVariableId(3);
        b->SetScalarVariableId(5);
        // Differing variables give -2, which stays apart from -1 for no variable. GetVariableIds
        // lists them one by one instead.
        QCOMPARE(s.GetScalarVariableId(), qint64(-2));
        QCOMPARE(s.GetVariableIds(), QVector<qint64>({3, 5}));
        b->SetScalarVariableId(3);
        QCOMPARE(s.GetScalarVariableId(), qint64(3));
        b->SetContourCount(8);
        // The other drawable still has 16 contours, and differing counts are reported as -1.
        QCOMPARE(s.GetContourCount(), -1);
        a->SetDrawContours(true);
        // Three answers are possible: 0 when no drawable draws contours, 1 when some do and 2 when
        // all do.
        QCOMPARE(s.IsDrawContours(), 1);
        b->SetDrawContours(true);
        QCOMPARE(s.IsDrawContours(), 2);
        a->SetThresholdRange(0.1, 1);
        // A difference of 1e-14 is rounding noise and must not count as mixed. Mixed ranges give
        // (-2, 0), which differs from the empty (1, 0).
        b->SetThresholdRange(0.1 + 1e-14, 1);
        QCOMPARE(s.GetThresholdRange(), qMakePair(0.1, 1.0));
        a->SetThresholdRange(0, 1);
        b->SetThresholdRange(0, 2);
        QCOMPARE(s.GetThresholdRange(), qMakePair(-2.0, 0.0));

        // The selectable takes alpha in percent and the drawable holds a fraction, so 50 becomes
        // 0.5.
        s.SetAlpha(50, false);
        QCOMPARE(a->GetAlpha(), 0.5);
        a->SetAlpha(0.333);
        CTestSelectable t(1, 1, View);
        CTestDrawable* c = t.AddTestDrawable();
        c->SetVectorHeadScale(9.0);
        s.CopyDisplaySettings(&t);
        // Alpha comes from the first drawable and passes through whole percent: 0.333 becomes 33
        // and arrives as 0.33. The head scale of 9.0 is not part of what is copied and stays.
        QCOMPARE(c->GetAlpha(), 0.33);
        QCOMPARE(c->GetScalarVariableId(), qint64(3));
        QCOMPARE(c->GetVectorHeadScale(), 9.0);
        // Contour counts: none from drawables that differ or from a
        // selectable without drawables, the common one otherwise.
        QCOMPARE(int(c->GetContourCount()), 16);
        CTestSelectable qBare(1, 1, View);
        qBare.CopyDisplaySettings(&t);
        QCOMPARE(int(c->GetContourCount()), 16);
        a->SetContourCount(8);
        s.CopyDisplaySettings(&t);
        QCOMPARE(int(c->GetContourCount()), 8);

        // The scalar range counts visible drawables that show a variable.
        a->SetValues(1, 4);
        b->SetValues(-2, 3);
        // Without a variable b no longer counts for the scalar range, but GetMinMaxValues still
        // joins both drawables, 1 to 4 and -2 to 3, into -2 to 4.
        b->SetScalarVariableId(-1);
        QCOMPARE(s.GetScalarRange(true).first, a->GetScalarRange().first);
        bool bValid = false;
        QCOMPARE(s.GetMinMaxValues(&bValid), qMakePair(-2.0, 4.0));
        QVERIFY(bValid);

        QSignalSpy qUpdates(CSelectableManager::Instance(), &CSelectableManager::SignalUpdateSelectable);
        // The first call changes b from -1 to 3 and sends one update, the repeat sends none and
        // the contour count sends the second.
        s.SetScalarVariableId(3, false);
        s.SetScalarVariableId(3, false);
        s.SetContourCount(4, false);
        QCOMPARE(qUpdates.count(), 2);
    }

    void CommonAnswersOverSelectables()
    {
        CTestSelectable a(1, 1, View), b(1, 1, View), none(1, 1, View);
        a.AddTestDrawable()->SetThresholdRange(0, 1);
        b.AddTestDrawable()->SetThresholdRange(0, 2);
        QCOMPARE(CSelectable::GetCommonThresholdRange({}), qMakePair(1.0, 0.0));
        QCOMPARE(CSelectable::GetCommonThresholdRange({&a, &b}), qMakePair(-2.0, 0.0));
        QCOMPARE(CSelectable::GetCommonThresholdRange({&a, &a}), qMakePair(0.0, 1.0));
        // A selectable without drawables takes part with -1. That agrees with a while a shows no
        // variable, and becomes mixed (-2) once a shows variable 4.
        QCOMPARE(CSelectable::GetCommonScalarVariableId({&a, &none}), qint64(-1));
        a.SetScalarVariableId(4, false);
        QCOMPARE(CSelectable::GetCommonScalarVariableId({&a, &none}), qint64(-2));
        QCOMPARE(CSelectable::GetCommonThresholdEnable({}), 0);
        a.SetThresholdEnable(true, false);
        QCOMPARE(CSelectable::GetCommonThresholdEnable({&a, &a}), 2);
        QCOMPARE(CSelectable::GetCommonThresholdEnable({&a, &b}), 1);

        // The five at once give what each gives alone, over lists of
        // selectables alike, mixed, empty and mixed within one selectable.
        CTestSelectable c(1, 1, View);
        c.AddTestDrawable()->SetThresholdRange(0, 1);
        c.AddTestDrawable()->SetThresholdRange(0, 1);
        // Some lists hold the same selectables in another order, because a mixed selectable may
        // come before or after one that is uniform in itself.
        const QList<QList<ISelectable*>> qLists{
            {}, {&a}, {&a, &a}, {&a, &b}, {&b, &a, &none}, {&none}, {&none, &none}, {&c}, {&c, &a}, {&a, &c}};
        const auto fnCheck = [&] {
            for (const QList<ISelectable*>& q : qLists) {
                const CSelectable::SCommonLook s = CSelectable::GetCommonLook(q);
                QCOMPARE(s.m_nScalarVariableId, CSelectable::GetCommonScalarVariableId(q));
                QCOMPARE(s.m_nVectorVariableId, CSelectable::GetCommonVectorVariableId(q));
                QCOMPARE(s.m_nThresholdVariableId, CSelectable::GetCommonThresholdVariableId(q));
                QCOMPARE(s.m_nThresholdEnable, CSelectable::GetCommonThresholdEnable(q));
                QCOMPARE(s.m_qThresholdRange, CSelectable::GetCommonThresholdRange(q));
            }
        };
        fnCheck();
        // Now c differs within itself, so a combined walk must also report mixed for the list that
        // holds c alone.
        c.GetDrawables(false).last()->SetScalarVariableId(7);
        c.GetDrawables(false).last()->SetThresholdRange(0, 3);
        b.SetVectorVariableId(5, false);
        b.SetThresholdVariableId(6, false);
        fnCheck();
        a.SetThresholdEnable(false, false);
        c.SetThresholdEnable(true, false);
        fnCheck();
    }

    void ApplyToMaskStaysInViewAndSimulation()
    {
        CTestSelectable src(16, 1, View), same(16, 1, View), otherView(16, 1, 2), otherMask(32, 1, View);
        for (CTestSelectable* p : {&src, &same, &otherView, &otherMask})
            p->AddTestDrawable();
        // Line thickness starts at 2.0, so a selectable still at 2.0 afterwards was not reached.
        // One differs from src in its view, one in its mask.
        src.SetLineThickness(7.0, false);
        src.ApplyDisplaySettingsToMask();
        QCOMPARE(same.GetLineThickness(), 7.0);
        QCOMPARE(otherView.GetLineThickness(), 2.0);
        QCOMPARE(otherMask.GetLineThickness(), 2.0);
    }

    void ItemSelectableTexts()
    {
        CSelectableWorld w;
        SelectableServices().m_fnItemTypeName = [](qint64, qint64 nType) { return QString("Type%1").arg(nType); };
        auto* pItem = new CItem;
        pItem->SetType(3);
        pItem->SetText(0, "Wing");
        const qint64 nItem = w.m_pSimulation->AddItem(pItem);
        CItemSelectable s(1, w.m_nSimulationId, View, nItem, true);
        QCOMPARE(s.GetColumnCount(), qint64(2));
        QCOMPARE(s.GetStatusbarString(), QString("Type3: Wing"));
        QCOMPARE(s.GetColumnText(0), QString("Wing"));
        // An existing column whose description is empty gives an empty text, while a column past
        // the two gives a single blank.
        QCOMPARE(s.GetColumnText(1), QString(""));
        QCOMPARE(s.GetColumnText(2), QString(" "));
        pItem->SetDescription("left");
        QCOMPARE(s.GetColumnText(1), QString("left"));
        // The selectable outlives its item and must answer without it, and pItem is not used from
        // here on.
        w.m_pSimulation->RemoveItem(nItem, -1);
        QCOMPARE(s.GetStatusbarString(), QString());
        QCOMPARE(s.GetColumnText(0), QString(" "));
    }

    void VertexPosition()
    {
        CSelectableWorld w;
        QVector<DVector3D> qPlaced;
        // Both callbacks have to be set before the vertex is made, because its constructor already
        // creates and places its point. The first check expects exactly one placement, at the
        // origin.
        SelectableServices().m_fnCreatePointDrawable = [](qint64 nSim, qint64 nView, qint64 nItem) -> IDrawable* {
            return new CTestDrawable(nSim, nView, nItem);
        };
        SelectableServices().m_fnPlacePointDrawable = [&](IDrawable*, const DVector3D& p) { qPlaced << p; };
        CVertexSelectable v(4096, w.m_nSimulationId, View, -1, true);
        QCOMPARE(qPlaced, QVector<DVector3D>({DVector3D()}));
        QCOMPARE(v.GetDrawables(false).size(), 1);
        v.SetXYZ(DVector3D(1, 2, 3));
        QCOMPARE(v.GetXYZ(), DVector3D(1, 2, 3));
        QCOMPARE(qPlaced.last(), DVector3D(1, 2, 3));
        v.SetMainSelectable(true);
        std::unique_ptr<ISelectable> pClone(v.Clone(2, -1));
        auto* pVertex = dynamic_cast<CVertexSelectable*>(pClone.get());
        QVERIFY(pVertex && pVertex->IsMainSelectable());
        QCOMPARE(pVertex->GetXYZ(), DVector3D(1, 2, 3));
        QCOMPARE(pVertex->GetMask(), qint64(4096));
        // These coordinates leave no XYZ key in the pack, so GetXYZ answers the origin, although
        // the point drawable is still placed at the values passed in.
        v.SetXYZ(DVector3D(999999, 999999, 999999));
        QVERIFY(!v.GetPackKeys(QString()).contains("XYZ"));
        QCOMPARE(v.GetXYZ(), DVector3D());
        QCOMPARE(qPlaced.last(), DVector3D(999999, 999999, 999999));
    }

    // Extremes over a whole structured zone: first of equal values in I, J, K
    // order; hole values exclude points; children first.
    void ScalarExtremeOfZone()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 3, 3, UnitPoint);
        ISelectable* pMain = w.Main(nZone);
        pMain->SetCanCalculateScalarExtreme(true);
        w.SetFieldIJK(11, nZone, [](qint64 i, qint64 j, qint64 k) { return (i == 3 && j == 1) || k == 3 ? -1.0 : double(i + j); });
        SScalarExtreme e = pMain->CalculateScalarExtreme(11);
        QCOMPARE(e.minValue, -1.0);
        QCOMPARE(e.minIJK, IVector3D(1, 1, 3));
        QCOMPARE(e.maxValue, 6.0);
        QCOMPARE(e.maxPoint, DVector3D(2, 2, 0));
        QCOMPARE(e.minSourceId, pMain->GetId());
        QVERIFY(pMain->CalculateScalarExtreme(99).IsEmpty());

        // Points where the hole variable is 0 are left out. Only (2, 3, 1) remains, so minimum and
        // maximum are both 2 + 3 = 5 at that point.
        w.SetFieldIJK(12, nZone, [](qint64 i, qint64 j, qint64 k) { return i == 2 && j == 3 && k == 1 ? 1.0 : 0.0; });
        w.m_nHoleVariable = 12;
        e = pMain->CalculateScalarExtreme(11);
        QCOMPARE(e.minIJK, IVector3D(2, 3, 1));
        QCOMPARE(e.maxIJK, IVector3D(2, 3, 1));

        // A parent without the key answers with its children's extremes.
        CTestSelectable qParent(1, w.m_nSimulationId, View, -1);
        pMain->SetParent(&qParent, false);
        e = qParent.CalculateScalarExtreme(11);
        QCOMPARE(e.minValue, 5.0);
        QCOMPARE(e.minSourceId, pMain->GetId());
        // Unlinks the zone's selectable from the parent on the stack, which goes away before the
        // world does.
        pMain->SetParent(nullptr, false);
    }

    void ExtentAndCutNeedAMainGridSelectable()
    {
        CSelectableWorld w;
        const qint64 nZone = w.AddZone(3, 2, 2, UnitPoint);
        ISelectable* pMain = w.Main(nZone);
        QCOMPARE(pMain->GetExtentAlongDirection(DVector3D(1, 0, 0), -1), qMakePair(0.0, 2.0));
        CTestSelectable qPart(1, w.m_nSimulationId, View, nZone);
        // A selectable of the same zone that is not the main one answers with the empty range (1,
        // 0).
        QCOMPARE(qPart.GetExtentAlongDirection(DVector3D(1, 0, 0), -1), qMakePair(1.0, 0.0));

        QVector<DVector3D> qPoints;
        QVector<IVector3D> qA, qB, qTriangles;
        QVector<double> qW;
        QVector<QVector<qint64>> qChains;
        QVector<qint64> qLines;
        // The four numbers are a, b, c and d of ax + by + cz + d = 0. This plane is x = 5, beyond
        // the zone's end at x = 2, and must leave the result lists empty.
        const double dMiss[4] = {1, 0, 0, -5};
        pMain->CalculatePlaneIntersection(dMiss, qPoints, qA, qB, qW, -1, qTriangles, qChains, qLines);
        QVERIFY(qPoints.isEmpty() && qA.isEmpty() && qB.isEmpty() && qW.isEmpty() && qLines.isEmpty());
        QVERIFY(qTriangles.isEmpty());
        const double dHit[4] = {1, 0, 0, -0.5};
        pMain->CalculatePlaneIntersection(dHit, qPoints, qA, qB, qW, -1, qTriangles, qChains, qLines);
        QCOMPARE(qPoints.size(), 4);
        QCOMPARE(qA.size(), 4);
        QCOMPARE(qW.size(), 4);
        QCOMPARE(qTriangles.size(), 2);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so its generated meta-object code has to be included
// after it, as the next line does.
QTEST_MAIN(TestSelectable)
#include "tst_selectable.moc"
