// The extreme-point selectable: markers at the closed-form extremes of a
// field over two grid surfaces, the choice among subjects' results (ties,
// empty and not-a-number results, bounds), the texts, shown flags kept
// across recomputes, what recomputes and what does not, the state bytes and
// clones.
#include "render/drawable/drawableservices.h"
#include "render/drawable/pointdrawable.h"
#include "render/selectable/extremepointselectable.h"
#include "render/selectable/surfaceselectable.h"
#include "support/selectableworld.h"
#include "support/testselectable.h"

#include <QtTest>

#include <cfloat>
#include <cmath>

namespace {

const qint64 View = CSelectableWorld::ViewId;
const qint64 F = 41, G = 42;
const qint64 Mask = 8192;

// A subject whose search answers a preset record, counting the searches.
class CFixedExtreme : public CTestSelectable
{
public:
    CFixedExtreme(qint64 nMask, qint64 nSimulationId, double dMin, double dMax, const DVector3D& dMinPoint,
                  const DVector3D& dMaxPoint)
        : CTestSelectable(nMask, nSimulationId, View)
    {
        m_sResult.minValue = dMin;
        m_sResult.maxValue = dMax;
        m_sResult.minPoint = dMinPoint;
        m_sResult.maxPoint = dMaxPoint;
    }
    SScalarExtreme CalculateScalarExtreme(qint64) override
    {
        ++m_nSearches;
        return m_sResult;
    }
    SScalarExtreme m_sResult;
    int m_nSearches = 0;
};

// The state bytes after the base selectable's (whose drawable records
// carry the drawables' own ids).
QByteArray OwnStateBytes(const QByteArray& qBytes)
{
    QDataStream s(qBytes);
    QByteArray qBase;
    s >> qBase;
    return qBytes.mid(int(s.device()->pos()));
}

// Variables named "F" and "G", keyed by their names.
void InstallVariables()
{
    SDrawableServices& d = DrawableServices();
    d.m_fnVariableName = [](qint64 n) { return n == F ? QString("F") : n == G ? QString("G") : QString(); };
    d.m_fnVariableKey = [](qint64 n) { return n == F ? QByteArray("F") : n == G ? QByteArray("G") : QByteArray(); };
    d.m_fnFindVariableIdByKey = [](const QByteArray& q) { return q == "F" ? F : q == "G" ? G : -1; };
}

} // namespace

class TestExtremePointSelectable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { DrawableServices() = SDrawableServices(); }

    // f = x + 2y - z over a cube of 3 unit cells: on the face z = 0 it
    // ranges over [0, 9], on z = 3 over [-3, 6].
    void MarkersAtTheClosedFormExtremes()
    {
        CSelectableWorld w;
        InstallVariables();
        const qint64 nZone = w.AddZone(4, 4, 4, [](qint64 i, qint64 j, qint64 k) {
            return DVector3D(double(i), double(j), double(k));
        });
        w.SetField(F, nZone, [](const DVector3D& p) { return p.x + 2.0 * p.y - p.z; });
        CFaceSelectable qLow(64, w.m_nSimulationId, View, nZone, 4, true);
        CFaceSelectable qHigh(64, w.m_nSimulationId, View, nZone, 5, true);
        CExtremePointSelectable e(Mask, w.m_nSimulationId, View, -1, true);
        QCOMPARE(e.GetBaseMask(), qint64(4));
        QCOMPARE(e.GetBaseDataDockMask(), qint64(4));
        QCOMPARE(e.GetColumnCount(), qint64(2));
        QCOMPARE(e.GetOwnDrawables().size(), 2);
        QVERIFY(e.GetMinMarker()->IsForceInvisible() && e.GetMaxMarker()->IsForceInvisible());
        QCOMPARE(e.GetColumnText(0), QString("MIN+MAX(Not Set)"));
        QCOMPARE(e.GetColumnText(1), QString("- / -"));

        e.SetSubjects({qLow.GetId(), qHigh.GetId(), qLow.GetId()});
        QCOMPARE(e.GetSubjects(), QVector<qint64>({qLow.GetId(), qHigh.GetId()}));
        // No variable: nothing is found.
        QVERIFY(e.GetMinMarker()->IsForceInvisible());
        e.SetVariable(F);
        QCOMPARE(e.FindExtremeIndex(0), 1);
        QCOMPARE(e.FindExtremeIndex(1), 0);
        QCOMPARE(e.GetMinMarker()->GetPosition(), DVector3D(0, 0, 3));
        QCOMPARE(e.GetMaxMarker()->GetPosition(), DVector3D(3, 3, 0));
        QVERIFY(!e.GetMinMarker()->IsForceInvisible() && !e.GetMaxMarker()->IsForceInvisible());
        QCOMPARE(e.GetMinMarker()->GetWireframeColor(), QColor(Qt::red));
        QCOMPARE(e.GetMaxMarker()->GetWireframeColor(), QColor(Qt::blue));
        QCOMPARE(e.GetColumnText(0), QString("MIN+MAX(F)"));
        QCOMPARE(e.GetColumnText(1), QString("-3 / 9"));
        QCOMPARE(e.GetStatusbarString(), QString("MIN+MAX(F) -3 / 9"));

        // A variable the zone has no values of finds nothing.
        w.m_qVariables.insert(G);
        e.SetVariable(G);
        QCOMPARE(e.GetColumnText(0), QString("MIN+MAX(G)"));
        QCOMPARE(e.GetColumnText(1), QString("- / -"));
        QVERIFY(e.GetMinMarker()->IsForceInvisible() && e.GetMaxMarker()->IsForceInvisible());
        e.SetVariable(F);

        // A subject that goes leaves the list at once.
        {
            CFaceSelectable qMiddle(64, w.m_nSimulationId, View, nZone, 0, true);
            e.AddSubject(qMiddle.GetId());
            QCOMPARE(e.GetSubjects().size(), 3);
        }
        QCOMPARE(e.GetSubjects(), QVector<qint64>({qLow.GetId(), qHigh.GetId()}));
        e.RemoveSubject(qHigh.GetId());
        QCOMPARE(e.GetMinMarker()->GetPosition(), DVector3D(0, 0, 0));
        QCOMPARE(e.GetColumnText(1), QString("0 / 9"));
    }

    // Which subject holds each extreme: the first of equal values, never an
    // empty or not-a-number result, never an infinite bound.
    void ChoiceAmongSubjects_data()
    {
        QTest::addColumn<QVector<double>>("qValues"); // (min, max) per subject
        QTest::addColumn<int>("nMin");
        QTest::addColumn<int>("nMax");
        QTest::addColumn<QString>("sText");
        QTest::newRow("ties to the first") << QVector<double>{1, 5, 1, 5} << 0 << 0 << "1 / 5";
        QTest::newRow("later strictly better") << QVector<double>{1, 5, 0.5, 6} << 1 << 1 << "0.5 / 6";
        QTest::newRow("empty alone") << QVector<double>{DBL_MAX, -DBL_MAX} << -1 << -1 << "- / -";
        QTest::newRow("empty never wins") << QVector<double>{3, 2, 4, 4.5} << 1 << 1 << "4 / 4.5";
        QTest::newRow("not a number") << QVector<double>{NAN, 9, 2, 3} << 1 << 1 << "2 / 3";
        QTest::newRow("bound of DBL_MAX") << QVector<double>{DBL_MAX, DBL_MAX, 2, 3} << 1 << 0 << "2 / -";
    }
    void ChoiceAmongSubjects()
    {
        QFETCH(QVector<double>, qValues);
        QFETCH(int, nMin);
        QFETCH(int, nMax);
        QFETCH(QString, sText);
        CSelectableWorld w;
        QList<CFixedExtreme*> qSubjects;
        QVector<qint64> qIds;
        for (int n = 0; n < qValues.size(); n += 2) {
            qSubjects << new CFixedExtreme(1 << n, w.m_nSimulationId, qValues[n], qValues[n + 1], DVector3D(n, 0, 0),
                                           DVector3D(n, 1, 0));
            qIds << qSubjects.last()->GetId();
        }
        CExtremePointSelectable e(Mask, w.m_nSimulationId, View, -1, true);
        e.SetSubjects(qIds);
        QCOMPARE(e.FindExtremeIndex(0), nMin);
        QCOMPARE(e.FindExtremeIndex(1), nMax);
        QCOMPARE(e.GetColumnText(1), sText);
        QCOMPARE(e.GetMinMarker()->IsForceInvisible(), nMin == -1);
        QCOMPARE(e.GetMaxMarker()->IsForceInvisible(), nMax == -1);
        if (nMin != -1)
            QCOMPARE(e.GetMinMarker()->GetPosition(), DVector3D(2 * nMin, 0, 0));
        qDeleteAll(qSubjects);
    }

    // Hidden extremes stay hidden across recomputes; what does and does not
    // search again.
    void ShownFlagsAndRecomputes()
    {
        CSelectableWorld w;
        CFixedExtreme a(1, w.m_nSimulationId, 1, 2, DVector3D(1, 0, 0), DVector3D(2, 0, 0));
        CFixedExtreme b(2, w.m_nSimulationId, DBL_MAX, -DBL_MAX, DVector3D(), DVector3D());
        CExtremePointSelectable e(Mask, w.m_nSimulationId, View, -1, true);
        e.SetSubjects({a.GetId()});
        QCOMPARE(a.m_nSearches, 1);
        e.AddSubject(a.GetId());
        e.SetVariable(-1);
        QCOMPARE(a.m_nSearches, 1);

        e.SetShowMin(false);
        QVERIFY(e.GetMinMarker()->IsForceInvisible());
        QVERIFY(!e.GetMaxMarker()->IsForceInvisible());
        e.SetVariable(F);
        e.SetSubjects({a.GetId(), b.GetId()});
        QVERIFY(e.GetMinMarker()->IsForceInvisible());
        // An update of a subject searches it alone again.
        const int nSearches = a.m_nSearches;
        CSelectableManager::Instance()->UpdateSelectable(&a);
        QCOMPARE(a.m_nSearches, nSearches + 1);
        QCOMPARE(b.m_nSearches, 1);
        QVERIFY(e.GetMinMarker()->IsForceInvisible());
        e.SetShowMin(true);
        QVERIFY(!e.GetMinMarker()->IsForceInvisible());

        // Showing it again while there is no minimum leaves it hidden.
        e.RemoveSubjects({a.GetId(), b.GetId()});
        e.SetShowMin(false);
        e.SetShowMin(true);
        QVERIFY(e.GetMinMarker()->IsForceInvisible());

        // Handlers reach the markers; visibility is kept as the shown flag.
        e.SetPointSize(12.0);
        e.SetMinColor(Qt::yellow);
        QCOMPARE(e.GetMinMarker()->GetPointSize(), 12.0);
        QCOMPARE(e.GetMaxMarker()->GetPointSize(), 12.0);
        QCOMPARE(e.GetMinMarker()->GetWireframeColor(), QColor(Qt::yellow));
        e.SetVisible(false, false);
        QVERIFY(!e.IsShown());
        QVERIFY(!e.IsVisible(false));
    }

    // Every setting survives the state bytes; a selectable given its own
    // bytes searches nothing again; older, shorter bytes keep or clear
    // settings as far as they go; a clone in another view keeps them all.
    void StateBytes()
    {
        CSelectableWorld w;
        InstallVariables();
        w.m_qVariables << F;
        CFixedExtreme a(1, w.m_nSimulationId, 1, 2, DVector3D(1, 0, 0), DVector3D(2, 0, 0));
        CFixedExtreme b(2, w.m_nSimulationId, -1, 3, DVector3D(0, 1, 0), DVector3D(0, 2, 0));
        CExtremePointSelectable e(Mask, w.m_nSimulationId, View, -1, true);
        e.SetSubjects({b.GetId(), a.GetId()});
        e.SetVariable(F);
        e.SetOperator(3);
        e.SetPointSize(7.5);
        e.SetMinColor(QColor(1, 2, 3));
        e.SetMaxColor(QColor(4, 5, 6));
        e.SetShowLabel(false);
        e.SetShowMax(false);
        const QByteArray qBytes = e.SaveDrawableStates();

        const int nSearches = a.m_nSearches;
        QVERIFY(e.LoadDrawableStates(qBytes, 1.7));
        QCOMPARE(a.m_nSearches, nSearches);

        CExtremePointSelectable f(Mask, w.m_nSimulationId, View, -1, true);
        QVERIFY(f.LoadDrawableStates(qBytes, 1.7));
        QCOMPARE(f.GetSubjects(), QVector<qint64>({b.GetId(), a.GetId()}));
        QCOMPARE(f.GetVariable(), F);
        QCOMPARE(f.GetOperator(), 3);
        QCOMPARE(f.GetPointSize(), 7.5);
        QCOMPARE(f.GetMinColor(), QColor(1, 2, 3));
        QCOMPARE(f.GetMaxColor(), QColor(4, 5, 6));
        QVERIFY(!f.IsShowLabel() && f.IsShowMin() && !f.IsShowMax());
        QCOMPARE(f.GetMinMarker()->GetPointSize(), 7.5);
        QCOMPARE(f.GetMinMarker()->GetWireframeColor(), QColor(1, 2, 3));
        QCOMPARE(f.GetMinMarker()->GetPosition(), DVector3D(0, 1, 0));
        QVERIFY(!f.GetMinMarker()->IsForceInvisible() && f.GetMaxMarker()->IsForceInvisible());
        QCOMPARE(OwnStateBytes(f.SaveDrawableStates()), OwnStateBytes(qBytes));

        // The same bytes as an older, shorter form: cut after the labels
        // flag, both shown flags read as false; cut before the operator, the
        // operator reads as 0 and the rest keeps its values.
        const int nCut = qBytes.size() - 2;
        CExtremePointSelectable g(Mask, w.m_nSimulationId, View, -1, true);
        QVERIFY(g.LoadDrawableStates(qBytes.left(nCut), 1.7));
        QCOMPARE(g.GetPointSize(), 7.5);
        QVERIFY(!g.IsShowMin() && !g.IsShowMax());
        QVERIFY(g.GetMinMarker()->IsForceInvisible());
        QByteArray qTail;
        QDataStream t(&qTail, QIODevice::WriteOnly);
        t << qint32(0) << 0.0 << QColor() << QColor() << false << false << false;
        CExtremePointSelectable h(Mask, w.m_nSimulationId, View, -1, true);
        h.SetPointSize(3.0);
        QVERIFY(h.LoadDrawableStates(qBytes.left(qBytes.size() - qTail.size() + 2), 1.7));
        QCOMPARE(h.GetOperator(), 0);
        QCOMPARE(h.GetPointSize(), 3.0);
        QVERIFY(h.IsShowMin() && h.IsShowMax());
        QCOMPARE(h.GetVariable(), F);
        // Bytes that are not a state at all are refused.
        QVERIFY(!h.LoadDrawableStates(QByteArray("\x01", 1), 1.7));

        QScopedPointer<ISelectable> pClone(e.Clone(View, 99));
        auto* c = dynamic_cast<CExtremePointSelectable*>(pClone.data());
        QVERIFY(c);
        QCOMPARE(c->GetItemId(), qint64(-1));
        QCOMPARE(c->GetSubjects(), e.GetSubjects());
        QCOMPARE(c->FindExtremeIndex(0), 0);
        QCOMPARE(c->GetMinMarker()->GetPosition(), DVector3D(0, 1, 0));
        QCOMPARE(OwnStateBytes(c->SaveDrawableStates()), OwnStateBytes(qBytes));
    }
};

QTEST_MAIN(TestExtremePointSelectable)
#include "tst_extremepointselectable.moc"
