// The scalar flux filter on stand-in surfaces: its columns and values per
// record, a record that could not be formed, the coordinate roles handed to
// the surfaces and its dialog, and its state through the framework.
#include "analysis/integration/fluxdatafilter.h"
#include "support/integrationworld.h"

#include <QtTest>

namespace {

using namespace TestAnalysis;

const qint64 View = CSelectableWorld::ViewId;

} // namespace

class TestFluxFilter : public QObject
{
    Q_OBJECT

private slots:
    // Two surfaces over the three times: flux, area and S n dA of each
    // record, the time columns, and the names of the columns.
    void columnsAndValues()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        CStandInSurface* b = w.AddSurface(2);
        auto* f = new CFluxDataFilter(w.m_nSimulationId, View, true);
        f->SetPropertyString("BindToCurrentTime", "0");
        f->SetSelectables({a->GetId(), b->GetId()});
        QCOMPARE(f->GetColumnIds(), QList<qint64>({-16, -11, -12, -13, -14, -15, -8, -9, -10}));
        QCOMPARE(f->GetColumnNames(), QStringList({"Subject", "Flux", "Area", "Int(S * Nx)", "Int(S * Ny)",
                                                   "Int(S * Nz)", "Time Index", "Time Step", "Physical Time"}));
        QCOMPARE(f->GetSampleCount(), qint64(6));
        QCOMPARE(f->GetValues(-11, false), QVector<double>({100.5, 200.5, 101, 201, 101.5, 201.5}));
        QCOMPARE(f->GetValue(3, -12), 3.0);
        QCOMPARE(f->GetValue(3, -13), 2.0);
        QCOMPARE(f->GetValue(3, -14), -2.0);
        QCOMPARE(f->GetValue(3, -15), 1.0);
        QCOMPARE(f->GetValue(3, -8), 2.0);
        QCOMPARE(f->GetValue(3, -9), 200.0);
        QCOMPARE(f->GetValue(3, -16), double(b->GetId()));
        QCOMPARE(f->GetValueText(3, -16), b->GetColumnText(0) + " " + b->GetColumnText(1));
        QCOMPARE(f->GetValue(0, 3), 999999.0);

        // A record the surface could not form reads as missing, its time stays.
        a->m_bValid = false;
        CSelectableManager::Instance()->UpdateSelectable(a);
        for (qint64 nColumn : {-11, -12, -13, -14, -15}) {
            QCOMPARE(f->GetValue(0, nColumn), 999999.0);
            QCOMPARE(f->GetValueText(0, nColumn), QString("-"));
        }
        QCOMPARE(f->GetValue(0, -10), 0.5);
        QCOMPARE(f->GetValue(1, -11), 200.5);
    }

    // The roles scalar, U, V and W go to the surfaces, -1 where unset; the
    // dialog offers four roles; only scalar-capable surfaces are offered.
    void coordinatesAndDialogs()
    {
        CIntegrationWorld w;
        CScriptedAnalysisDialogs qDialogs;
        CStandInSurface* a = w.AddSurface(1, false, true);
        w.AddSurface(2, true, false);
        const qint64 nS = w.AddVariable("S");
        const qint64 nU = w.AddVariable("U");
        auto* f = new CFluxDataFilter(w.m_nSimulationId, View, true);
        qDialogs.m_qCandidateAnswers << QVector<qint64>{a->GetId()};
        f->TriggerPropertyAction("EvaluatedItems");
        QVERIFY(qDialogs.m_qAsked.last().endsWith(QString("|%1").arg(a->GetId())));
        QCOMPARE(f->GetSelectables(), QVector<qint64>({a->GetId()}));

        qDialogs.m_qVariableAnswers << QVector<qint64>{nS, nU};
        f->TriggerPropertyAction("SelectData");
        QCOMPARE(qDialogs.m_qAsked.last(),
                 QString("variables|Select flux coordinates|%1,%2|S,U|Scalar,U,V,W|2|1..4|").arg(nS).arg(nU));
        QCOMPARE(a->m_qFluxCalls.last().m_qVariables, QVector<qint64>({nS, nU, -1, -1}));
        QCOMPARE(a->m_qFluxCalls.last().m_dTime, 1.0);
        QCOMPARE(f->GetPropertyString("Scalar", QString()), QString("S"));
        QCOMPARE(f->GetPropertyString("U", QString()), QString("U"));
        QVERIFY(f->GetPropertyString("V", QString()).isEmpty());
        // Cancelled: the choice stays.
        f->TriggerPropertyAction("SelectData");
        QCOMPARE(f->GetCoordinateVariables(), QVector<qint64>({nS, nU}));
    }

    // Saved and loaded through the framework: subjects, coordinate roles and
    // rows come back; a state with more coordinates than roles does not.
    void saveAndReload()
    {
        CIntegrationWorld w;
        CStandInSurface* a = w.AddSurface(1);
        const qint64 nS = w.AddVariable("S");
        auto* f = new CFluxDataFilter(w.m_nSimulationId, View, true);
        f->SetSelectables({a->GetId()});
        f->SetCoordinateVariables({nS});
        f->SetPropertyString("BindToCurrentTime", "0");
        const QByteArray qKey = f->SaveToByteArray();
        const QByteArray qBytes = Filters()->SaveFilters();
        Filters()->RemoveFilter(f->GetId());
        QVERIFY(Filters()->LoadFilters(qBytes, {View}, {View}, 1.7));
        auto* g = qobject_cast<CFluxDataFilter*>(Filters()->FindFilterByKey(qKey));
        QVERIFY(g);
        QCOMPARE(g->GetSelectables(), QVector<qint64>({a->GetId()}));
        QCOMPARE(g->GetCoordinateVariables(), QVector<qint64>({nS}));
        QCOMPARE(g->GetSampleCount(), qint64(3));

        QByteArray qState;
        QDataStream s(&qState, QIODevice::WriteOnly);
        s << g->CDataFilter::SaveState() << qint64(5);
        for (int i = 0; i < 5; ++i)
            s << CIntegrationDataFilter::EncodeVariable(nS);
        s << QVector<qint64>() << QByteArray();
        QVERIFY(!g->RestoreState(qState, 1.7));
    }
};

QTEST_MAIN(TestFluxFilter)
#include "tst_fluxfilter.moc"
