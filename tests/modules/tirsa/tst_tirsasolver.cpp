// The Tirsa solver settings: the entries a new case starts with (from the
// shipped keyword help text), the id rule of added entries, scope matching
// with the 999999 wildcard, scope removal and the removal of an item's
// scopes.
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasolver.h"

#include <QtTest>

// Exercises CTirsaSolver on its own, with no dock or simulation around it, through the keyed store
// it keeps under names such as Output.0.ParameterList. An item holds two parallel lists, where
// parameter i belongs to scope i, and the tests write both, then query or remove by scope and read
// the stored lists back. Each test builds its own solver, but the help text that LoadTirsaHelpText
// reads stays loaded for the whole run. Qt Test runs slots in the order they are declared, so the
// test that needs it absent has to stay first.
Q_DECLARE_METATYPE(IVector3D)

namespace {

const qint64 Any = 999999;

} // namespace

class TestTirsaSolver : public QObject
{
    Q_OBJECT
private slots:
    // Before the help text is loaded a new case keeps no default parameter.
    void defaultsWithoutHelpText()
    {
        CTirsaSolver q;
        q.SetDefaults();
        QCOMPARE(q.GetOutputName(0), QString("plot"));
        QCOMPARE(q.GetLogName(0), QString("convergence"));
        QVERIFY(q.GetOutputParameters(0, IVector3D(Any, Any, Any)).isEmpty());
        QVERIFY(q.GetLogParameters(0, IVector3D(Any, Any, Any)).isEmpty());
        QVERIFY(q.GetIntVector("Output.0.ScopeInfoList", {}).isEmpty());
    }

    void defaults()
    {
        LoadTirsaHelpText();
        // The argument is the first field of a scope: keywords asked for with 3 and 4 come back
        // below under the scopes {3, Any, Any} and {4, Any, Any}.
        for (const char* szKeyword : {"velocity", "p", "mach"})
            QVERIFY(GetTirsaPlotParameterKeywords(3).contains(szKeyword));
        QVERIFY(GetTirsaPlotParameterKeywords(4).contains("mt"));
        QVERIFY(GetTirsaLogParameterKeywords(2).contains("exec.time"));
        QVERIFY(GetTirsaLogParameterKeywords(4).contains("max(mt)"));

        CTirsaSolver q;
        q.SetDefaults();
        QCOMPARE(q.GetOutputCount(), 1);
        QCOMPARE(q.GetLogCount(), 1);
        QCOMPARE(q.GetTableCount(), 1);
        QCOMPARE(q.GetOutputId(0), qint64(0));
        QCOMPARE(q.GetLogId(0), qint64(0));
        QCOMPARE(q.GetTableId(0), qint64(0));
        QCOMPARE(q.GetOutputName(0), QString("plot"));
        QCOMPARE(q.GetLogName(0), QString("convergence"));
        QCOMPARE(q.GetTableName(0), QString("table"));
        QVERIFY(q.GetBool("Log.0.WriteToScreen", false));
        QCOMPARE(q.GetStringList("Output.0.ParameterList", {}), QStringList({"velocity", "p", "mach", "mt"}));
        QCOMPARE(q.GetIVector3DList("Output.0.ScopeInfoList", {}),
                 QVector<IVector3D>({{3, Any, Any}, {3, Any, Any}, {3, Any, Any}, {4, Any, Any}}));
        // A keyword may be listed once per scope, so cfl stands here twice. The query for scope 4
        // below returns one of the two sets together with max(mt).
        QCOMPARE(q.GetStringList("Log.0.ParameterList", {}),
                 QStringList({"cfl", "residual", "log.residual", "iter", "exec.time", "cfl", "residual", "log.residual",
                              "max(mt)"}));
        QCOMPARE(q.GetLogParameters(0, IVector3D(4, Any, Any)),
                 QStringList({"cfl", "residual", "log.residual", "max(mt)"}));
        QVERIFY(q.GetTableParameters(0, IVector3D(Any, Any, Any)).isEmpty());
        // Indexes outside a group.
        QCOMPARE(q.GetOutputId(1), qint64(-1));
        // An index outside the group is answered, not refused, and the answer depends on the
        // getter: -1 for an id, NONAME for a log name, an empty string here.
        QCOMPARE(q.GetLogName(-1), QString("NONAME"));
        QCOMPARE(q.GetTableBCName(3), QString());
        // Typed getters give their defaults.
        QCOMPARE(q.GetTimeStep(), 0.1);
        QCOMPARE(q.GetFlowR(), 999999.0);
        QCOMPARE(q.GetExplicitMultiStage(), qint64(-1));
        QCOMPARE(q.GetRefMomentPoint(), DVector3D(999999, 999999, 999999));
    }

    void addedIdsFollowTheLastEntry()
    {
        CTirsaSolver q;
        // The return value is the position in the group, while GetOutputId gives the number used
        // in the keys. The two agree until an entry is removed.
        QCOMPARE(q.AddOutput(), 0);
        QCOMPARE(q.AddOutput(), 1);
        q.RemovePack("Output.0");
        QCOMPARE(q.GetOutputCount(), 1);
        // The entry left over has position 0 but id 1. The new one gets position 1 and id 2, one
        // above the last id; numbering by count would give 1 again and mix its keys with those of
        // the entry already there.
        QCOMPARE(q.AddOutput(), 1);
        QCOMPARE(q.GetOutputId(1), qint64(2));
        QCOMPARE(q.GetString("Output.2.Junk", QString()), QString("Junk"));
        q.RemovePack("Output");
        QCOMPARE(q.AddOutput(), 0);
        QCOMPARE(q.GetOutputId(0), qint64(0));
    }

    void scopeMatching_data()
    {
        QTest::addColumn<IVector3D>("nScope");
        QTest::addColumn<QStringList>("qExpected");
        // The test stores {3, Any, Any} for p and {1, 7, 2} for mach. Here 1 and 7 agree and the
        // wildcard covers the 2, while p fails on 3 against 1.
        QTest::newRow("the BC's block, any BC") << IVector3D(1, 7, Any) << QStringList{"mach"};
        QTest::newRow("another block") << IVector3D(1, 8, 2) << QStringList();
        // Now the wildcards sit in the stored scope and not in the query, and p matches all the
        // same.
        QTest::newRow("mean flow, places ignored") << IVector3D(3, 5, 5) << QStringList{"p"};
        QTest::newRow("everything") << IVector3D(Any, Any, Any) << QStringList{"p", "mach"};
    }
    void scopeMatching()
    {
        QFETCH(IVector3D, nScope);
        QFETCH(QStringList, qExpected);
        CTirsaSolver q;
        q.AddOutput();
        q.SetOutputParameterList(0, {"p", "mach"});
        q.SetOutputScopeInfoList(0, {{3, Any, Any}, {1, 7, 2}});
        QCOMPARE(q.GetOutputParameters(0, nScope), qExpected);
    }

    void removeScopeTrimsUnequalLists()
    {
        CTirsaSolver q;
        q.AddLog();
        q.SetLogParameterList(0, {"a", "b", "c", "d"});
        q.SetLogScopeInfoList(0, {{2, Any, Any}, {3, Any, Any}, {2, Any, Any}});
        // Four parameters, three scopes: read up to the shorter list.
        QCOMPARE(q.GetLogParameters(0, IVector3D(2, Any, Any)), QStringList({"a", "c"}));
        // Nothing matches, yet the extra parameter goes and the lists are stored.
        q.RemoveLogScope(0, IVector3D(4, Any, Any));
        QCOMPARE(q.GetStringList("Log.0.ParameterList", {}), QStringList({"a", "b", "c"}));
        // Three scopes of three fields are stored as one flat run of nine integers.
        QCOMPARE(q.GetIntVector("Log.0.ScopeInfoList", {}).size(), 9);
        q.RemoveLogScope(0, IVector3D(2, 1, 1));
        QCOMPARE(q.GetStringList("Log.0.ParameterList", {}), QStringList({"b"}));
        QCOMPARE(q.GetIVector3DList("Log.0.ScopeInfoList", {}), QVector<IVector3D>({{3, Any, Any}}));
        // More scopes than parameters: the extra scopes go.
        q.AddOutput();
        q.SetOutputParameterList(0, {"x"});
        q.SetOutputScopeInfoList(0, {{0, 1, Any}, {0, 2, Any}});
        q.RemoveOutputScope(0, IVector3D(4, Any, Any));
        QCOMPARE(q.GetIntVector("Output.0.ScopeInfoList", {}), QVector<qint64>({0, 1, Any}));
        QCOMPARE(q.GetOutputCount(), 1);
    }

    void removeItemScopes()
    {
        CTirsaSolver q;
        q.AddOutput();
        q.AddLog();
        q.AddTable();
        const QStringList qParameters{"p", "mach", "cp", "vol"};
        const QVector<IVector3D> qScopes{{3, Any, Any}, {1, 7, 2}, {1, 8, 1}, {0, 7, Any}};
        q.SetOutputParameterList(0, qParameters);
        q.SetOutputScopeInfoList(0, qScopes);
        q.SetLogParameterList(0, qParameters);
        q.SetLogScopeInfoList(0, qScopes);
        q.SetStringList("Table.0.ParameterList", qParameters, {});
        q.SetIVector3DList("Table.0.ScopeInfoList", qScopes, {});
        // The 7 is compared with the second field, so {1, 7, 2} and {0, 7, Any} go, and mach and
        // vol with them. {3, Any, Any} stays: a stored wildcard does not count as item 7 here.
        q.RemoveItemScopes(7);
        for (const char* szGroup : {"Output", "Log"}) {
            QCOMPARE(q.GetStringList(QString("%1.0.ParameterList").arg(szGroup), {}), QStringList({"p", "cp"}));
            QCOMPARE(q.GetIVector3DList(QString("%1.0.ScopeInfoList").arg(szGroup), {}),
                     QVector<IVector3D>({{3, Any, Any}, {1, 8, 1}}));
        }
        // Tables are left as they were, with mach and vol still listed.
        QCOMPARE(q.GetStringList("Table.0.ParameterList", {}), qParameters);
        QCOMPARE(q.GetIVector3DList("Table.0.ScopeInfoList", {}), qScopes);
    }
};

QTEST_GUILESS_MAIN(TestTirsaSolver)
#include "tst_tirsasolver.moc"
