// The selectables of the five phantom shapes: a clone for another view
// draws the shape its source's drawable holds (not the phantom's keys) with
// the same display states and is registered under that view; the status and
// column texts follow a rename of the phantom at once.
#include "modules/kovra/phantoms/phantom.h"
#include "modules/kovra/phantoms/phantomselectable.h"
#include "render/drawable/phantomdrawable.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "support/kovrazoneworld.h"

#include <QtTest>

#include <typeinfo>

namespace {

// The class name of a phantom selectable, empty for another kind.
QString KindOf(const ISelectable* p)
{
    // The table pairs exact dynamic types with their names. Unlike dynamic_cast, typeid does not
    // match a base class, so a clone of a related but different class gives another result. The
    // pointers stay valid because type_info objects live until the program ends.
    static const std::pair<const std::type_info*, const char*> sKinds[] = {
        {&typeid(CRegionSelectable), "CRegionSelectable"},     {&typeid(CEllipseSelectable), "CEllipseSelectable"},
        {&typeid(CEllipsoidSelectable), "CEllipsoidSelectable"}, {&typeid(CCylinderSelectable), "CCylinderSelectable"},
        {&typeid(CFanSelectable), "CFanSelectable"}};
    // typeid of a dereferenced null pointer throws std::bad_typeid, so the caller checks the
    // pointer first.
    for (const auto& k : sKinds)
        if (typeid(*p) == *k.first)
            return k.second;
    return QString();
}

// The shape values the selectable's drawable holds; empty for another kind.
QVector<double> ShapeOf(ISelectable* p)
{
    // dynamic_cast also succeeds for derived classes, so the order of the branches decides the
    // result if one shape class derives from another.
    if (auto* q = dynamic_cast<CCylinderSelectable*>(p)) {
        const CCylinderDrawable* d = q->GetShapeDrawable();
        return {d->GetStartInnerRadius(), d->GetStartOuterRadius(), d->GetEndInnerRadius(), d->GetEndOuterRadius(),
                d->GetSpan()};
    }
    if (auto* q = dynamic_cast<CEllipsoidSelectable*>(p))
        return {q->GetShapeDrawable()->GetSemiAxisA(), q->GetShapeDrawable()->GetSemiAxisB()};
    if (auto* q = dynamic_cast<CEllipseSelectable*>(p))
        return {q->GetShapeDrawable()->GetSemiAxisA(), q->GetShapeDrawable()->GetSemiAxisB(),
                q->GetShapeDrawable()->GetSpan()};
    if (auto* q = dynamic_cast<CFanSelectable*>(p)) {
        // The span comes first, then three numbers per point: three points give 1 + 3 * 3 = 10
        // values, and a lost or reordered point changes the vector.
        QVector<double> qValues{q->GetShapeDrawable()->GetSpan()};
        for (const DVector3D& d : q->GetShapeDrawable()->GetPoints())
            qValues << d.x << d.y << d.z;
        return qValues;
    }
    if (auto* q = dynamic_cast<CRegionSelectable*>(p)) {
        const DVector3D a = q->GetShapeDrawable()->GetStart();
        const DVector3D b = q->GetShapeDrawable()->GetEnd();
        return {a.x, a.y, a.z, b.x, b.y, b.z};
    }
    // The caller rejects an empty result; otherwise two unknown kinds would compare as equal
    // shapes.
    return {};
}

// Gives the drawable a shape of its own, as a phantom change does.
void Reshape(ISelectable* p)
{
    // The values go to the drawable and not to the phantom, so a clone built from the phantom's
    // keys would differ in ShapeOf. The four radii differ from one another, which exposes an
    // exchanged pair.
    if (auto* q = dynamic_cast<CCylinderSelectable*>(p)) {
        q->GetShapeDrawable()->SetStartInnerRadius(0.1);
        q->GetShapeDrawable()->SetStartOuterRadius(0.7);
        q->GetShapeDrawable()->SetEndInnerRadius(0.2);
        q->GetShapeDrawable()->SetEndOuterRadius(0.9);
        q->GetShapeDrawable()->SetSpan(2.5);
    } else if (auto* q = dynamic_cast<CEllipsoidSelectable*>(p)) {
        q->GetShapeDrawable()->SetSemiAxisA(1.5);
        q->GetShapeDrawable()->SetSemiAxisB(0.375);
    } else if (auto* q = dynamic_cast<CEllipseSelectable*>(p)) {
        q->GetShapeDrawable()->SetSemiAxisA(1.25);
        q->GetShapeDrawable()->SetSemiAxisB(0.5);
        // A negative span shows whether the sign survives the cloning.
        q->GetShapeDrawable()->SetSpan(-2.0);
    } else if (auto* q = dynamic_cast<CFanSelectable*>(p)) {
        q->GetShapeDrawable()->SetPoints({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(0, 2, 0)});
        q->GetShapeDrawable()->SetSpan(0.75);
    } else if (auto* q = dynamic_cast<CRegionSelectable*>(p)) {
        q->GetShapeDrawable()->SetStartEnd(DVector3D(-1, -2, -3), DVector3D(4, 5, 6));
    }
}

} // namespace

class TestPhantomSelectable : public QObject
{
    Q_OBJECT

private slots:
    // deleteLater takes effect when its event is delivered. Sending these events after every data
    // row destroys that row's objects before the next one starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void cloneAndTexts_data()
    {
        // Column names and types must match the QFETCH lines in cloneAndTexts.
        QTest::addColumn<int>("nShape");
        QTest::addColumn<QString>("sClass");
        QTest::newRow("region") << 0 << "CRegionSelectable";
        QTest::newRow("ellipse") << 1 << "CEllipseSelectable";
        QTest::newRow("ellipsoid") << 2 << "CEllipsoidSelectable";
        QTest::newRow("cylinder") << 3 << "CCylinderSelectable";
        QTest::newRow("fan") << 4 << "CFanSelectable";
    }

    void cloneAndTexts()
    {
        QFETCH(int, nShape);
        QFETCH(QString, sClass);
        CKovraZoneWorld qWorld(false);
        const qint64 nId = qWorld.m_pSimulation->CreateItem(3, nShape, true, -1, -1, 0);
        CItem* pPhantom = qWorld.m_pSimulation->FindItem(nId, -1);
        QVERIFY(pPhantom);
        ISelectable* pMain = pPhantom->GetMainSelectable(CKovraZoneWorld::FirstView);
        QVERIFY(pMain);
        QCOMPARE(KindOf(pMain), sClass);
        QCOMPARE(pMain->GetMask(), qint64(32));
        QCOMPARE(pMain->GetColumnCount(), qint64(2));

        // Shape and display states are changed before Clone, since the comparisons below are about
        // what the source holds at that moment.
        Reshape(pMain);
        const QVector<double> qShape = ShapeOf(pMain);
        QVERIFY(!qShape.isEmpty());
        pMain->SetDisplayType(1, false);
        pMain->SetShadeColor(QColor(10, 20, 30), false);
        const qint64 nOther = 7;
        ISelectable* pClone = pMain->Clone(nOther, nId);
        QVERIFY(pClone);
        QCOMPARE(KindOf(pClone), sClass);
        QCOMPARE(pClone->GetViewId(), nOther);
        QCOMPARE(pClone->GetMask(), qint64(32));
        QCOMPARE(ShapeOf(pClone), qShape);
        QCOMPARE(pClone->GetDisplayType(), 1);
        QCOMPARE(pClone->GetShadeColor(), QColor(10, 20, 30));
        // The lookup is limited to view 7 and mask 32, so it fails if the clone exists but was not
        // registered for its own view.
        QVERIFY(CSelectableManager::Instance()->GetSelectablesOfItem(nOther, qWorld.m_nSimulation, nId, 32)
                    .contains(pClone));

        // The hook supplies the part before the colon: type 3 becomes "Phantom", which with the
        // text "Inlet" reads "Phantom: Inlet". It is state outside qWorld, hence the reset at the
        // end.
        SelectableServices().m_fnItemTypeName = [](qint64, qint64 nType) {
            return nType == 3 ? QString("Phantom") : QString();
        };
        pPhantom->SetText(0, "Inlet");
        QCOMPARE(pMain->GetStatusbarString(), QString("Phantom: Inlet"));
        QCOMPARE(pClone->GetStatusbarString(), QString("Phantom: Inlet"));
        // A second name shows that the texts follow the phantom and were not fixed by the first
        // rename.
        pPhantom->SetText(0, "Outlet");
        QCOMPARE(pMain->GetStatusbarString(), QString("Phantom: Outlet"));
        QCOMPARE(pClone->GetColumnText(0), QString("Outlet"));
        // The two columns are 0 and 1; an index past them gives a single space, not an empty
        // string.
        QCOMPARE(pClone->GetColumnText(2), QString(" "));
        SelectableServices().m_fnItemTypeName = nullptr;
        // The manager outlives the row, so the clone made here is taken out of it while qWorld
        // still exists.
        CSelectableManager::Instance()->UnregisterSelectable(pClone, true);
    }
};

QTEST_MAIN(TestPhantomSelectable)
#include "tst_phantomselectable.moc"
